// The saved state reaching back for the manager: the check finds it (and, once the manager
// is no longer listed as a layer with unrefused cycles, refuses it).
#include "TQManager.h"
