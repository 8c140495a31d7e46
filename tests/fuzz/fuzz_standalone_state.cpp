// Reads arbitrary bytes as the standalone program's state file, hands its MIDI part to the
// MIDI manager and applies its output notes, as the program does when it starts.

#include "TQFuzzRig.h"
#include "TQStandaloneState.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& rig = tqfuzz::rig();
    auto& manager = rig.manager();
    const auto file = rig.scratchFile ("state.tqx", data, size);

    TQStandaloneState::Content content;

    if (TQStandaloneState::read (file, content, [&manager] (tqk::Reader& midi) { manager.getMidiManager().loadState (midi); }))
        TQStandaloneState::applyOutputNotes (content, manager);

    rig.settle();
    rig.renderBlock();
    return 0;
}
