#pragma once
// The engine reaching up to the manager: the layer check must refuse this tree.
#include "TQPaths.h"
#include "TQManager.h"
