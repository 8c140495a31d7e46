#pragma once

// Three units in a ring (list, row, component, list): the check must refuse it.
#include "TQPresetList.h"
