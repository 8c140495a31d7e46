#pragma once

// A part of the sample library reaching for the facade it belongs to: the check must refuse it.
#include "TQSampleManager.h"
