#include "TQPresetRow.h"
#include "TQPresetComponent.h"
