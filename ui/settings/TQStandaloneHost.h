#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** What the settings page needs of the standalone program's audio host: its device manager
    and the switch of one MIDI input together with the program's MIDI collector. The
    standalone holder implements it; the plug-ins have none. */
class TQStandaloneHost
{
public:
    virtual ~TQStandaloneHost() = default;

    virtual juce::AudioDeviceManager& getDeviceManager() noexcept = 0;

    /** Enables or disables the input and adds or removes the program's collector as its callback. */
    virtual void setMidiInputEnabled (const juce::String& identifier, bool enabled) = 0;
};
