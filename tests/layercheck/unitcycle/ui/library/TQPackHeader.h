#pragma once

// A part that sees its owner through an interface of its own: one direction, no cycle.
#include "TQLibraryBrowser.h"
