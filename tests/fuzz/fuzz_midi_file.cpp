// Imports arbitrary bytes as a MIDI file into the sequencer, then renders a block of it.

#include "TQFuzzRig.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& rig = tqfuzz::rig();
    const auto file = rig.scratchFile ("import.mid", data, size);
    rig.manager().importMidiFile (file);
    rig.settle();
    rig.renderBlock();
    return 0;
}
