#pragma once

#include "tqkReader.h"
