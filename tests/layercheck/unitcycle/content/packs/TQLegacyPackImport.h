#pragma once

// The branch of an import reaching back for the import that runs it: the check must refuse it.
#include "TQPackImport.h"
