#include "TQMidiManager.h"

TQMidiManager::TQMidiManager (TQManager& owner)
    : manager (owner)
{
    for (size_t i = 0; i < outputs.size(); ++i)
        outputs[i].channel = (std::uint8_t) (i + 1);
}

void TQMidiManager::processIncomingMidi (const juce::MidiMessage&, int)
{
    const juce::ScopedLock sl (lock);
    juce::ignoreUnused (manager);
}
