#pragma once

#include "tqkReader.h"
#include "tqkWriter.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>

class TQManager;

/** The standalone program's own settings file, "state.tqx": the lock on the tracks' MIDI
    output notes, each track's fixed output note, the audio device and the enabled MIDI
    inputs, followed by the MIDI manager's state. No pattern is kept between runs. */
class TQStandaloneState
{
public:
    static constexpr std::uint32_t versionId = 0xFD7EC41C;
    static constexpr std::uint32_t lockMidiOutputNotesId = 0xB07E25AA;
    static constexpr std::uint32_t outputNotesId = 0xDED90D35;
    static constexpr std::uint32_t audioDeviceId = 0x54CBB636;
    static constexpr std::uint32_t midiInputsId = 0x0BD12A5E;
    static constexpr std::uint32_t midiManagerId = 0xEF98A0FB;

    static constexpr std::uint8_t version = 1;
    static constexpr int numTracks = 8;

    /** Larger files are not state files of this program: they are ignored unread. */
    static constexpr juce::int64 maxFileSize = 1 << 20;

    struct OutputNote
    {
        bool active = false;
        std::int32_t note = 60;

        bool operator== (const OutputNote& o) const noexcept   { return active == o.active && note == o.note; }
    };

    struct Content
    {
        bool lockMidiOutputNotes = false;
        /** Only read from a file whose lock flag is set. */
        bool hasOutputNotes = false;
        std::array<OutputNote, numTracks> outputNotes {};
        /** The audio device's name; empty when the file names none. */
        juce::String audioDevice;
        /** Identifiers of the enabled MIDI inputs. */
        juce::StringArray midiInputs;

        bool operator== (const Content& o) const
        {
            return lockMidiOutputNotes == o.lockMidiOutputNotes && hasOutputNotes == o.hasOutputNotes
                   && outputNotes == o.outputNotes && audioDevice == o.audioDevice && midiInputs == o.midiInputs;
        }
    };

    /** Writes the file through a temporary sibling that replaces it only when the whole document
        was written; the folder is created first. midiState writes the MIDI manager's container.
        False (the old file kept) when it could not be written. */
    static bool write (const juce::File& file, const Content& content,
                       const std::function<void (tqk::Writer&)>& midiState);

    /** Reads and checks the whole file. A missing, damaged or oversized file, or one of version
        2 or later, returns false and leaves content as it was. Otherwise content is replaced and
        midiState, when given, is handed the MIDI manager's container if the file holds one. */
    static bool read (const juce::File& file, Content& content,
                      const std::function<void (tqk::Reader&)>& midiState = {});

    /** What the manager and its tracks hold of a state. */
    static Content capture (TQManager& manager);

    /** Applies the lock flag and, while it is set, the tracks' fixed output notes: each note
        goes to the pitch lane of the track's dice, bounded to 0..127, and a switched-on note
        that lies in that range is written into every unlocked step of an unlocked track. */
    static void applyOutputNotes (const Content& content, TQManager& manager);
};
