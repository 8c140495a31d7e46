#pragma once

#include "TQSession.h"
#include "TQStepClock.h"
#include "TQTrackBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <optional>

/** Standard MIDI files and patterns, on the values they are given: the hits of a file by the
    tracks' import notes, one track's pattern as MIDI events at 960 ticks per quarter, and
    the file written from a sequence. */
class TQMidiFileTransfer
{
public:
    static constexpr int ticksPerQuarter = TQStepClock::ticksPerQuarter;
    static constexpr int numTracks = TQTracks::numTracks;

    using Patterns = std::array<TQTrackBase::Pattern, numTracks>;
    using ImportNotes = std::array<std::uint8_t, numTracks>;

    /** The file's hits as one pattern per track, by the tracks' import notes (a step's
        volume is its hit's velocity); nullopt for a file that cannot be read, uses SMPTE
        timing or has fewer than 4 ticks per quarter. */
    static std::optional<Patterns> readFile (const juce::File& file, const ImportNotes& importNotes);

    /** Starts an export sequence with its tempo; false for a tempo the transport cannot run at. */
    static bool startSequence (double tempo, juce::MidiMessageSequence& out);

    /** Adds a pattern's steps inside its range as MIDI events on that channel (1 to 16), at
        the settings' note length, swing and delay and the playhead's tempo. Returns the
        length of the loop that the range plays, in ticks: its steps at the note length. */
    static int createTrackSequence (const TQTrackBase::Pattern& steps, const TQTrackRange& range,
                                     const TQTrackSettings& settings, const TQPlayhead& playhead,
                                     int midiChannel, juce::MidiMessageSequence& sequence);

    /** Ends the export sequence at the end of its loop, so that a host that loops the file
        repeats it in time: what a track's delay pushed past the end sounds at the loop's
        start, as it does when the loop repeats, a note is cut at the end, and the
        end-of-track event stands there. */
    static void endAtLoop (juce::MidiMessageSequence& sequence, int loopTicks);

    /** Writes the sequence as a file of that format; true when the whole file was written.
        The old file at the path is replaced only by a complete new one. */
    static bool writeFile (const juce::File& file, const juce::MidiMessageSequence& sequence, int format);
};
