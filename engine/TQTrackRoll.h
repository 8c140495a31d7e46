#pragma once

#include "TQDiceMode.h"
#include "TQGenerationSelection.h"
#include "TQTrack.h"

#include <optional>

class TQTrackHost;

/** The main roll of a track: a REMIX variation of its pattern, or its pattern and sound taken
    from a preset of the library (the next picked preset in RANDOM mode, a random smart
    preset in SMART mode). Also the roll of several tracks in one undo step, as the dice
    entry points run it. */
class TQTrackRoll
{
public:
    /** One track's roll. A locked track, and REMIX on a track whose steps lane is locked,
        are left alone without a notification. The preset is read before the track lock is
        taken and the sample requested after it is released; the caller holds no lock that
        the render takes, except for REMIX (which reads nothing and waits for nothing). */
    static void randomizeAll (TQTrack& track, TQDiceMode mode, TQGenerationSelection selection);

    /** Takes the track's pattern and/or sample from a preset: read first, applied under the
        track lock, the sample requested after it. The caller holds no lock that the render
        takes. A preset that cannot be read whole leaves the track exactly as it was. */
    static void generateFromPreset (TQTrack& track, TQGenerationSelection selection, TQDiceMode mode,
                                    std::uint32_t availabilityMask);

    /** Bit i set when step i is free for this track: empty outside the linear group, else
        every step that no other grouped track plays. */
    static std::uint32_t availabilityMask (const TQTrackHost& manager, const TQTrack& track);

    /** Default steps and joins for a fresh pattern, keeping every locked step whole and the
        values of every lane the dice lock; a join group holding a locked step keeps its join.
        Nothing on a locked track. */
    static void resetKeepingLockedSteps (TQTrack& track);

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

    /** A RANDOM or SMART roll's preset track, read before any lock is taken. */
    struct PreparedPreset
    {
        std::optional<PresetTrack> stored;   // empty without a key, or for a damaged preset
        juce::String key;
        juce::File presetFile;
        bool wantPattern = false;
        bool wantSample = false;
        bool complexityZero = false;
        bool fewCandidates = false;   // the picker had few presets to choose from
    };

    /** Picks the track's preset (the next picked key, or a random smart one) and reads it. */
    static PreparedPreset preparePreset (TQTrack& track, TQGenerationSelection selection, TQDiceMode mode);

    /** Applies the prepared pattern; the caller holds the track lock. Bounded work on the
        track's own arrays: no file, no pool, no allocation. */
    static void applyPresetPattern (TQTrack& track, const PreparedPreset& prepared, std::uint32_t availabilityMask);

    /** Requests the prepared sample, unless the track's sound is locked; no render lock held. */
    static void requestPresetSample (TQTrack& track, const PreparedPreset& prepared);

private:
    /** The reset without its notification; the caller holds the track lock. Locked steps
        stay whole and locked lanes keep their values, as in every other roll. */
    static void resetPatternKeepingLocks (TQTrack& track);
};
