// Loads arbitrary bytes as an in-memory element tree, expands it, edits it and
// writes it back; what it writes must load again.

#include "TqkDocumentWalk.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    tqkwalk::walkElementTree (data, size);
    return 0;
}
