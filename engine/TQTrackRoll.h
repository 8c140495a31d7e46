#pragma once

#include "TQDiceMode.h"
#include "TQGenerationSelection.h"
#include "TQTrack.h"

#include <optional>

class TQManager;

/** The main roll of a track: a REMIX variation of its pattern, or its pattern and sound taken
    from a preset of the library (the next picked preset in RANDOM mode, a random smart
    preset in SMART mode). Also the roll of several tracks in one undo step, as the dice
    entry points run it. */
class TQTrackRoll
{
public:
    /** One track's roll. A locked track, and REMIX on a track whose steps lane is locked,
        are left alone without a notification. */
    static void randomizeAll (TQTrack& track, TQDiceMode mode, TQGenerationSelection selection);

    /** Takes the track's pattern and/or sample from a preset; the caller holds the track
        lock. A preset that cannot be read whole leaves the track exactly as it was. */
    static void generateFromPreset (TQTrack& track, TQGenerationSelection selection, TQDiceMode mode,
                                    std::uint32_t availabilityMask);

    /** Bit i set when step i is free for this track: empty outside the linear group, else
        every step that no other grouped track plays. */
    static std::uint32_t availabilityMask (const TQManager& manager, const TQTrack& track);

    /** Default steps and joins for a fresh pattern, keeping every locked step whole and the
        values of every lane the dice lock; a join group holding a locked step keeps its join.
        Nothing on a locked track. */
    static void resetKeepingLockedSteps (TQTrack& track);

    /** Rolls one track (1 to 8) or all (0) in one undo step, as the dice entry points do:
        in RANDOM mode the source presets are picked first and nothing happens when none
        was found. Returns whether a roll took place. */
    static bool rollTracks (TQManager& manager, std::uint8_t trackNumber, bool useAi, TQDiceMode mode,
                            TQGenerationSelection selection);

    /** The stored parts of a preset track that a roll takes. */
    struct PresetTrack
    {
        std::optional<TQTrackBase::Pattern> steps;   // present when the pattern was read
        int numStoredSteps = 0;
        std::array<std::array<std::uint8_t, 8>, 2> joinGroups {};
        bool triplet = false;
        juce::String samplePath;
    };

    /** Reads one track of a preset file whole; nullopt when the file is missing or damaged. */
    static std::optional<PresetTrack> readPresetTrack (const juce::File& presetFile, std::uint8_t trackIndex, bool withPattern);
};
