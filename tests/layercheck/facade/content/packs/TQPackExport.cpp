// A part of the preset library reaching for the facade it belongs to: the check must refuse it.
#include "TQPresetManager.h"
