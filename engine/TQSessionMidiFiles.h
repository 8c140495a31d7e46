#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

class TQTrackHost;

/** Standard MIDI files in and out of the session's tracks: import of hits by the tracks'
    import notes, and export of one track or of every unmuted track at 960 ticks per quarter. */
class TQSessionMidiFiles
{
public:
    /** Replaces the patterns of the unlocked tracks with the file's hits. A file that cannot
        be read, uses SMPTE timing or has fewer than 4 ticks per quarter changes nothing. */
    static void importFile (TQTrackHost& manager, const juce::File& file);

    /** Writes the export; true when the whole file was written. The old file at the path is
        replaced only by a complete new one; a folder at the path is never touched. */
    static bool exportFile (TQTrackHost& manager, const juce::File& file, std::uint8_t trackIndex);

    /** The export sequence without writing it, ended at its loop's end (the longest loop of
        its tracks); false for a tempo the transport cannot run at
        or a track index above 8. Runs under the processor's callback lock. */
    static bool buildSequence (TQTrackHost& manager, std::uint8_t trackIndex, juce::MidiMessageSequence& out);
};
