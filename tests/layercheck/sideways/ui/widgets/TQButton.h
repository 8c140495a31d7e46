#pragma once

// A shared widget that reaches up into the library: refused.
#include "TQLibraryPanel.h"
