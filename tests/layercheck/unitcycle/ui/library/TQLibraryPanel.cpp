#include "TQLibraryPanel.h"
#include "TQPresetList.h"
