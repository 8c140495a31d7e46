// Imports arbitrary bytes as a pack archive, whole: its index (the current "packV4.tqx" or
// the earlier XML "pack.tqx"), its samples, image and presets.

#include "TQFuzzRig.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& rig = tqfuzz::rig();
    rig.importPack (rig.scratchFile ("fuzzed.tqpack", data, size));
    return 0;
}
