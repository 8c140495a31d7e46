#pragma once

#include "TQDice.h"
#include "TQDiceMode.h"
#include "TQGenerationSelection.h"
#include "TQTrackBase.h"

#include <juce_core/juce_core.h>

#include <optional>

class TQTrackHost;

/** The parts of a track's main roll that work on the values they are given: the preset
    track a RANDOM or SMART roll takes (the next picked preset in RANDOM mode, a random smart
    preset in SMART mode), read before any lock, and the rules by which a rolled step keeps
    what the locks protect. The track composes them into its rolls. */
class TQTrackRoll
{
public:
    using Step = TQTrackBase::Step;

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

    /** Picks the preset of the track at that index (the next picked key, or a random smart
        one) and reads it; no lock is taken. */
    static PreparedPreset preparePreset (TQTrackHost& manager, juce::Random& random, std::uint8_t trackIndex,
                                         TQGenerationSelection selection, TQDiceMode mode);

    /** Takes back from the old step the lanes that the dice keep locked. */
    static void keepLockedLanes (const TQDice& dice, Step& now, const Step& old);

    /** Takes back from the old step what the locks protect (and its pitch with fixedNotes);
        the new step's own lock clears. Outside stepFree the old on/off state stays. */
    static void mergeStep (const TQDice& dice, bool fixedNotes, Step& now, const Step& old, bool stepFree);
};
