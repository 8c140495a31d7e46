#pragma once

// Two units of one layer that include each other, the header of one the header of the other:
// the check must refuse it, in a subfolder as well.
#include "tqkZip.h"
