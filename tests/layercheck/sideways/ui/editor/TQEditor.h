#pragma once

#include "TQButton.h"
#include "TQLibraryPanel.h"
