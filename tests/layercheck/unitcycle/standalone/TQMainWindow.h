#pragma once

#include "TQStandaloneApp.h"
