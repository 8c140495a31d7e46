#include "TQPresetList.h"
#include "TQPresetRow.h"
