// Reads arbitrary bytes as the MIDI mapping file, then plays MIDI through the bindings read.

#include "TQFuzzRig.h"
#include "TQMidiLearnManager.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& rig = tqfuzz::rig();
    const auto file = rig.scratchFile ("MidiMappings.tqx", data, size);

    {
        // The inner scope destroys the manager before the last settle. The first settle delivers
        // posted work while it still exists, the second whatever remains, before the next input
        // reuses the shared rig.
        TQMidiLearnManager learn (rig.manager().getPopups(), file);

        for (int slot = 0; slot < TQMidiLearnManager::numSlots; ++slot)
            (void) learn.getMapping (slot);

        // Steps of 7 sample 19 numbers, from 0 to 126, as controllers and as notes.
        for (int number = 0; number < 128; number += 7)
        {
            learn.handleIncomingMidi (juce::MidiMessage::controllerEvent (1, number, 127));
            learn.handleIncomingMidi (juce::MidiMessage::noteOn (1, number, (juce::uint8) 100));
            learn.handleIncomingMidi (juce::MidiMessage::noteOff (1, number));
        }

        rig.settle();
    }

    rig.settle();
    return 0;
}
