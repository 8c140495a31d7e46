// Every typed read, list, array and child lookup of tqk::Reader, cached and
// uncached, over arbitrary bytes.

#include "TqkDocumentWalk.h"
#include "TqkSampleDocuments.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto fieldIds = tqksample::recordFieldIds();
    tqkwalk::walkDocument (data, size, fieldIds);
    return 0;
}
