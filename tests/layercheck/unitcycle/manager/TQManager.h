#pragma once

#include "TQProjectState.h"
