#pragma once

#include "TQLibraryBrowser.h"
#include "TQPackHeader.h"
