#pragma once

#include "TQDiceMode.h"
#include "TQGenerationSelection.h"
#include "TQSequencerMode.h"
#include "TQTrackBase.h"
#include "TQTrackRoll.h"

#include <juce_core/juce_core.h>

class TQTrack;

/** The rolls of a live track: the lane rolls, the steps roll, the main roll (REMIX, or the
    pattern and sound of a preset, see TQTrackRoll) and infinity's remix. Each works out a
    new pattern from the track's pattern, its dice and the values it is given, puts it in
    place under the track lock (whose release hands it to the render) and announces it. It
    belongs to its track and keeps the generators of the rolls and the variation infinity
    has prepared. */
class TQTrackRolls
{
public:
    using Step = TQTrackBase::Step;
    using Pattern = TQTrackBase::Pattern;
    static constexpr int numSteps = TQTrackBase::numSteps;

    explicit TQTrackRolls (TQTrack& owner);

    /** Rolls one lane of the unlocked steps (density, pitch, volume or pan); nothing on a
        locked track, nor for pitch while the MIDI output notes are fixed. */
    void rollLane (TQSequencerMode lane, bool notify);

    /** Rolls which steps play. */
    void randomizeSteps (bool notifyRandomized);

    /** A REMIX of the given steps, in place, with the roll generator. */
    void remixPattern (Step* stepsToRemix, std::uint32_t availabilityMask);
    void generateTripletTemplate (Step* stepsToFill, std::uint8_t trackIndex);

    /** See TQTrack::randomizeAll, generateFromPreset, applyPresetPattern and
        requestPresetSample. */
    void randomizeAll (TQDiceMode mode, TQGenerationSelection selection);
    void generateFromPreset (TQGenerationSelection selection, TQDiceMode mode, std::uint32_t availabilityMask);
    void applyPresetPattern (const TQTrackRoll::PreparedPreset& prepared, std::uint32_t availabilityMask);
    void requestPresetSample (const TQTrackRoll::PreparedPreset& prepared);

    /** See TQTrack::availabilityMask and resetKeepingLockedSteps. */
    std::uint32_t availabilityMask() const;
    void resetKeepingLockedSteps();

    /** Works out the REMIX that infinity plays at the next loop restart (message thread). */
    void prepareInfinityRemix();

    /** The infinity re-roll at a loop restart (the render holds the track lock). */
    void applyInfinityRemix();

private:
    friend struct TQTrackTestAccess;

    /** The reset of resetKeepingLockedSteps without its notification; the caller holds the
        track lock. */
    void resetPatternKeepingLocks();

    /** A REMIX of the track's own pattern, written back in place (the caller holds the
        track lock). */
    void remixOwnPattern (std::uint32_t mask);

    /** availabilityMask from the other grouped tracks' patterns as the render plays them:
        takes no lock (renderer only). */
    std::uint32_t playedAvailabilityMask() const noexcept;

    /** The steps that no other grouped track plays, from each one's active steps as given. */
    template <typename ActiveSteps> std::uint32_t groupMask (ActiveSteps&& stepsOf) const;
    static std::uint32_t activeStepsOf (const Pattern& pattern) noexcept;

    TQTrack& track;

    juce::Random random;

    /** The generator of infinity's remixes, used only under the track lock: by the message
        thread working out the next variation and by the render when it must roll one itself,
        so that either gives the same draw. The other rolls use `random`, without that lock. */
    juce::Random infinityRandom;

    // The prepared variation and what it was worked out from, under the track lock.
    Pattern preparedRemix;
    Pattern preparedFrom;
    std::uint32_t preparedMask = 0;
    bool remixPrepared = false;

    JUCE_DECLARE_NON_COPYABLE (TQTrackRolls)
};
