#include "TQComplexitySlider.h"
#include "TQControlPanel.h"
#include "TQDesktopWindow.h"
#include "TQEditor.h"
#include "TQMessageLoop.h"
#include "TQProcessor.h"
#include "TQResources.h"

#include <gtest/gtest.h>

