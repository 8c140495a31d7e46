#include "TQRenderTrack.h"

// A part reaching back for its owner from its source: the check must refuse it.
#include "TQOfflineProcessor.h"
