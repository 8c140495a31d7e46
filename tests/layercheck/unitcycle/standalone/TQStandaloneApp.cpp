#include "TQMainWindow.h"
