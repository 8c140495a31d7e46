#pragma once

#include "TQDice.h"
#include "TQDiceMode.h"
#include "TQGenerationSelection.h"
#include "TQSequencerMode.h"
#include "TQTrackBase.h"
#include "TQTrackRoll.h"

#include <juce_core/juce_core.h>

class TQTrackHost;

/** The rolls of a live track: the lane rolls, the steps roll, the main roll (REMIX, or the
    pattern of a preset, see TQTrackRoll) and infinity's remix. Each works out a new pattern
    from the pattern it is given, the dice it draws from and the values it reads, and returns
    it: the track puts it in place under its lock (whose release hands it to the render) and
    announces it. It keeps the generators of the rolls and the variation infinity has
    prepared, both used only while the track's lock is held or, for `random`, by the thread
    that rolls. */
class TQTrackRolls
{
public:
    using Step = TQTrackBase::Step;
    using Pattern = TQTrackBase::Pattern;
    using PatternState = TQTrackBase::PatternState;
    static constexpr int numSteps = TQTrackBase::numSteps;

    /** What a roll reads of its track beyond the pattern: the dice (whose generator the lane
        and steps rolls draw from), its position and flags, and whether the session fixes the
        notes of the MIDI output. */
    struct Values
    {
        TQDice& dice;
        std::uint8_t trackIndex;
        bool linearGroup;
        bool triplet;
        bool fixedNotes;
    };

    TQTrackRolls();

    /** The steps with one lane of the unlocked ones rolled (density, pitch, volume or pan);
        the steps lane leaves them as they are. */
    static Pattern rollLane (TQSequencerMode lane, const Pattern& steps, TQDice& dice);

    /** The steps with a new on/off lane from the dice; locked steps keep their state. */
    static Pattern rollSteps (const Pattern& steps, TQDice& dice, bool linearGroup);

    /** A REMIX of the given steps, in place, with the roll generator (with linearGroup only
        the places of the availability mask are free). */
    void remixPattern (Step* stepsToRemix, std::uint32_t availabilityMask, bool linearGroup);
    void generateTripletTemplate (Step* stepsToFill, std::uint8_t trackIndex);

    /** Picks and reads the preset that a RANDOM or SMART roll of the track at that index
        takes, with the roll generator; no lock is taken. */
    TQTrackRoll::PreparedPreset preparePreset (TQTrackHost& session, std::uint8_t trackIndex,
                                               TQGenerationSelection selection, TQDiceMode mode);

    /** The pattern a main roll leaves: without a preset a REMIX of it; with one, the
        preset's pattern merged into it, and a REMIX on top when the picker had few presets
        to choose from (unless the sounds alone were rolled or the steps lane is locked). */
    PatternState rollAll (const PatternState& current, const TQTrackRoll::PreparedPreset* prepared,
                          TQGenerationSelection selection, const Values& values, std::uint32_t availabilityMask);

    /** The pattern with a prepared preset's pattern taken in (see TQTrack::applyPresetPattern):
        as it is for a preset without a pattern, the default pattern for a roll at complexity
        zero. */
    PatternState applyPreset (const PatternState& current, const TQTrackRoll::PreparedPreset& prepared,
                              const Values& values, std::uint32_t availabilityMask);

    /** Default steps and joins for a fresh pattern, keeping every locked step whole and the
        values of every lane the dice lock; a join group holding a locked step keeps its join. */
    static PatternState resetKeepingLocks (const PatternState& current, const Values& values);

    /** Works out the REMIX that infinity plays at the next loop restart, unless one is
        prepared already from these steps and this mask (the caller holds the track lock). */
    void prepareInfinityRemix (const Pattern& steps, std::uint32_t availabilityMask, bool linearGroup);

    /** The steps after infinity's re-roll at a loop restart: the prepared variation when it
        was made from these steps and this mask, else one rolled now with infinity's own
        generator (the render, holding the track lock: no allocation, no lock). */
    Pattern infinityRemix (const Pattern& steps, std::uint32_t availabilityMask, bool linearGroup) noexcept;

    /** Bit i set for each active step. */
    static std::uint32_t activeStepsOf (const Pattern& pattern) noexcept;

private:
    friend struct TQTrackTestAccess;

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
