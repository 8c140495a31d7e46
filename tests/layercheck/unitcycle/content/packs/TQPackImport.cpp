#include "TQPackImport.h"
#include "TQLegacyPackImport.h"
