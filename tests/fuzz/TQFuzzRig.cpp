// The start of every target over the whole program: libFuzzer calls it once, before the
// first input, and the rig is built there.

#include "TQFuzzRig.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    tqfuzz::rig();
    return 0;
}
