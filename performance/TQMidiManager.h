#pragma once

#include "tqkReader.h"
#include "tqkWriter.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class TQSession;

/** The program's MIDI devices, the per-track outputs and the MIDI import notes. */
class TQMidiManager
{
public:
    struct OutputSlot
    {
        juce::MidiDeviceInfo device;
        std::atomic<std::uint8_t> channel { 1 };   // read by the render without the lock
        std::unique_ptr<juce::MidiOutput> output;
    };

    static constexpr std::uint8_t allTracksOutput = 8;

    explicit TQMidiManager (TQSession& owner);

    /** Handles one incoming event on the audio thread. */
    void processIncomingMidi (const juce::MidiMessage& message, int samplePosition);

    /** The MIDI settings inside their container of a stored state. The load reads the whole
        container first: a damaged one changes nothing. */
    void saveState (tqk::Writer& writer);
    void loadState (tqk::Reader& reader);

    struct PerformanceRow
    {
        std::uint8_t channel = 0;
        std::uint8_t octave = 3;
    };

    std::atomic<std::uint8_t> learnChannel { 0 };
    std::array<PerformanceRow, 4> performanceRows { { { 0, 3 }, { 0, 4 }, { 0, 5 }, { 0, 6 } } };
    std::array<juce::String, 8> outputNames;   // device name of each track output, "" for none

    juce::CriticalSection lock;
    double sampleRate = 44100.0;

    bool hasPendingHostMessage = false;
    juce::MidiMessage pendingHostMessage;
    std::atomic<bool> allNotesOffRequested { false };
    std::atomic<std::uint8_t> pluginMidiOutput { allTracksOutput };

    std::array<OutputSlot, 8> outputs;
    std::array<std::uint8_t, 8> importNotes { 24, 25, 26, 27, 28, 29, 30, 31 };

private:
    TQSession& manager;

    JUCE_DECLARE_NON_COPYABLE (TQMidiManager)
};
