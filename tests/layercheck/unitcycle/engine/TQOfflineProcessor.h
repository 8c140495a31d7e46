#pragma once

#include "TQRenderTrack.h"
