/*
 * Computes new patterns by value: the rolls that return a pattern work on a copy, so the one
 * passed in stays as it was until the caller stores the result. A main roll runs preparePreset
 * first, then rollAll, which sends the preset through applyPreset and may remix the outcome.
 * Infinity works as a pair: prepareInfinityRemix fills the variation ahead of time and
 * infinityRemix uses it up. Main rolls draw from `random`, the infinity pair from infinityRandom,
 * the lane and steps rolls from the dice.
 */
#include "TQTrackRolls.h"

#include "TQComplexity.h"
#include "TQPatternEditor.h"

TQTrackRolls::TQTrackRolls()
{
    random.setSeedRandomly();
    infinityRandom.setSeedRandomly();
}

TQTrackRolls::Pattern TQTrackRolls::rollLane (TQSequencerMode lane, const Pattern& steps, TQDice& dice)
{
    std::array<std::uint8_t, numSteps> values {};
    // Every lane ends up in this signed array, because pan values go below zero and would not
    // survive in the unsigned one.
    std::array<int, numSteps> signedValues {};

    switch (lane)
    {
        case TQSequencerMode::density:
            dice.generateDensities (values.data());
            for (int i = 0; i < numSteps; ++i) signedValues[(size_t) i] = values[(size_t) i];
            break;

        case TQSequencerMode::pitch:
            // The dice get the present pitches in the array they write to, so it must be filled
            // before the call.
            for (int i = 0; i < numSteps; ++i) values[(size_t) i] = steps[(size_t) i].pitch;
            dice.generatePitches (values.data());
            for (int i = 0; i < numSteps; ++i) signedValues[(size_t) i] = values[(size_t) i];
            break;

        case TQSequencerMode::volume:
        case TQSequencerMode::pan:
        {
            const auto li = TQDice::laneIndex (lane);
            const bool fixed = dice.isFixedValueActive ((TQSequencerMode) li);
            const auto& row = lane == TQSequencerMode::volume
                                  ? TQComplexity::rangeForComplexityStep (TQComplexity::volumeRanges, dice.getComplexityStep())
                                  : TQComplexity::rangeForComplexityStep (TQComplexity::panRanges, dice.getComplexityStep());

            // Values are drawn for locked steps too and dropped further down, so the number of
            // draws does not depend on the locks.
            for (int i = 0; i < numSteps; ++i)
                signedValues[(size_t) i] = fixed ? (int) dice.getFixedValue ((TQSequencerMode) li) : dice.draw (row.min, row.max);
            break;
        }

        case TQSequencerMode::steps:
            // Leaves before the write loop, so its own case there has nothing to do.
            return steps;
    }

    auto rolled = steps;

    for (int i = 0; i < numSteps; ++i)
    {
        auto& s = rolled[(size_t) i];

        if (s.lock)
            continue;

        const int v = signedValues[(size_t) i];

        switch (lane)
        {
            // The limits hold before the narrowing cast: a volume of 140 becomes 127 and a pan of
            // -60 becomes -50, where a bare cast could wrap.
            case TQSequencerMode::density: s.density = (std::uint8_t) juce::jlimit (0, 5, v); break;
            case TQSequencerMode::pitch:   s.pitch = (std::uint8_t) juce::jlimit (0, 127, v); break;
            case TQSequencerMode::volume:  s.volume = (std::uint8_t) juce::jlimit (0, 127, v); break;
            case TQSequencerMode::pan:     s.pan = (std::int8_t) juce::jlimit (-50, 50, v); break;
            case TQSequencerMode::steps:   break;
        }
    }

    return rolled;
}

TQTrackRolls::Pattern TQTrackRolls::rollSteps (const Pattern& steps, TQDice& dice, bool linearGroup)
{
    std::uint32_t mask = 0;
    dice.generateStepMask (mask, linearGroup);

    auto rolled = steps;
    TQPatternEditor::applyStepMask (rolled, mask);
    return rolled;
}

void TQTrackRolls::remixPattern (Step* stepsToRemix, std::uint32_t availabilityMask, bool linearGroup)
{
    if (stepsToRemix != nullptr)
        TQPatternEditor::remixPattern (stepsToRemix, availabilityMask, linearGroup, random);
}

void TQTrackRolls::generateTripletTemplate (Step* stepsToFill, std::uint8_t trackIndex)
{
    TQPatternEditor::generateTripletTemplate (stepsToFill, trackIndex, random);
}

TQTrackRoll::PreparedPreset TQTrackRolls::preparePreset (TQTrackHost& session, std::uint8_t trackIndex,
                                                         TQGenerationSelection selection, TQDiceMode mode)
{
    return TQTrackRoll::preparePreset (session, random, trackIndex, selection, mode);
}

//==============================================================================
void TQTrackRolls::prepareInfinityRemix (const Pattern& steps, std::uint32_t mask, bool linearGroup)
{
    // Repeated calls with an unchanged pattern and mask cost only this comparison and draw nothing
    // from the generator.
    if (remixPrepared && preparedFrom == steps && preparedMask == mask)
        return;

    // The source is kept beside the result, so that infinityRemix can tell whether the pattern was
    // edited in between.
    preparedFrom = steps;
    preparedMask = mask;
    preparedRemix = steps;
    TQPatternEditor::remixPattern (preparedRemix.data(), mask, linearGroup, infinityRandom);
    remixPrepared = true;
}

TQTrackRolls::Pattern TQTrackRolls::infinityRemix (const Pattern& steps, std::uint32_t mask, bool linearGroup) noexcept
{
    // The variation worked out ahead is played when the pattern and the group are still what
    // it was made from; an edit in the last moments before the restart rolls it here, with
    // infinity's own generator (never the one the message thread rolls with unlocked).
    auto rolled = steps;

    if (remixPrepared && preparedFrom == steps && preparedMask == mask)
        rolled = preparedRemix;
    else
        TQPatternEditor::remixPattern (rolled.data(), mask, linearGroup, infinityRandom);

    // A variation is used once. Clearing the flag on both paths makes the next
    // prepareInfinityRemix draw afresh, even for the same steps and mask.
    remixPrepared = false;
    return rolled;
}

//==============================================================================
TQTrackRolls::PatternState TQTrackRolls::resetKeepingLocks (const PatternState& current, const Values& v)
{
    // Eight groups of 4 cover steps 0 to 31; in triplet mode eight groups of 3 cover 0 to 23, so
    // group 2 is steps 6 to 8.
    const int size = v.triplet ? 3 : 4;
    const auto& old = current.steps;
    // Starting from a copy is what keeps the locked steps: the loops below simply skip them.
    auto reset = current;

    auto lockedIn = [&old] (int first, int count)
    {
        for (int i = first; i < first + count && i < numSteps; ++i)
            if (old[(size_t) i].lock)
                return true;

        return false;
    };

    auto freshStep = [&v, &old] (int i)
    {
        auto s = TQPatternEditor::defaultStep (v.trackIndex, (std::uint8_t) i);

        // The fixed pitch goes in before the lane locks are applied, so a locked pitch lane still
        // wins with the old pitch.
        if (v.fixedNotes)
            s.pitch = v.dice.fixedPitch();

        TQTrackRoll::keepLockedLanes (v.dice, s, old[(size_t) i]);
        return s;
    };

    // A group holding a locked step keeps its join: its other steps become default steps
    // joined as before, the locked ones stay whole. The other groups take the default join.
    reset.joinGroups = TQTrackBase::defaultJoinGroups;

    for (size_t g = 0; g < 8; ++g)
        if (lockedIn ((int) g * size, size))
            for (size_t row = 0; row < reset.joinGroups.size(); ++row)
                reset.joinGroups[row][g] = current.joinGroups[row][g];

    for (std::uint8_t g = 0; g < 8; ++g)
    {
        const bool keepJoin = lockedIn (g * size, size);

        for (int i = g * size; i < g * size + size; ++i)
        {
            const auto& was = old[(size_t) i];

            if (was.lock)
                continue;

            auto s = freshStep (i);

            if (keepJoin)
            {
                s.joinStart = was.joinStart;
                s.joinEnd = was.joinEnd;
            }

            reset.steps[(size_t) i] = s;
        }

        // Comes after the group's steps are written, since it works on the new steps and join
        // groups together. No step of such a group is locked, so all of them are fresh here.
        if (! keepJoin)
            TQPatternEditor::cycleJoin (reset.steps, reset.joinGroups, v.triplet, g, false, [] {});
    }

    // Steps beyond the groups (the last ones in triplet mode).
    for (int i = 8 * size; i < numSteps; ++i)
        if (! old[(size_t) i].lock)
            reset.steps[(size_t) i] = freshStep (i);

    return reset;
}

TQTrackRolls::PatternState TQTrackRolls::applyPreset (const PatternState& current, const TQTrackRoll::PreparedPreset& prepared,
                                                      const Values& v, std::uint32_t mask)
{
    // Covers a missing or damaged preset and a roll of the sounds alone: the pattern goes back
    // unchanged.
    if (! prepared.stored || ! prepared.wantPattern)
        return current;

    // Has to come before the stored steps are used, as they were not read at complexity zero and
    // the optional is empty.
    if (prepared.complexityZero)
        return resetKeepingLocks (current, v);

    const auto& stored = *prepared.stored;
    const auto& oldSteps = current.steps;
    const auto& oldGroups = current.joinGroups;
    auto rolled = current;
    rolled.joinGroups = stored.joinGroups;

    // For the first two tracks a preset without triplets gives way to a triplet template in four
    // of five rolls. The draw stands last, so the generator advances only when the other
    // conditions hold.
    if (v.triplet && ! stored.triplet && v.trackIndex <= 1 && random.nextInt (5) != 0)
    {
        generateTripletTemplate (rolled.steps.data(), v.trackIndex);
    }
    else
    {
        // Steps past the stored count keep their current values: with 16 stored, step 16 and later
        // stay as they were.
        for (int i = 0; i < stored.numStoredSteps; ++i)
            rolled.steps[(size_t) i] = (*stored.steps)[(size_t) i];

        if (v.triplet != stored.triplet)
            TQPatternEditor::rejoinAllGroups (rolled.steps, rolled.joinGroups, v.triplet);
    }

    const int size = v.triplet ? 3 : 4;
    const auto row = (size_t) (v.triplet ? 1 : 0);
    // Outside a linear group every step is free. Inside one, bit i decides: with mask 5 steps 0
    // and 2 are free, and step 1 keeps its old on/off state.
    auto stepFree = [&v, mask] (int i) { return ! v.linearGroup || ((mask >> i) & 1u) != 0; };
    auto& steps = rolled.steps;
    auto& groups = rolled.joinGroups;

    for (int g = 0; g < 8; ++g)
    {
        bool anyLocked = false;

        for (int i = g * size; i < g * size + size; ++i)
            anyLocked |= oldSteps[(size_t) i].lock;

        // A locked step carries join marks that fit only its old group. When the preset joins the
        // group differently, the old join and all its steps return, the unlocked ones too; with an
        // equal join the steps are merged one by one.
        if (groups[row][(size_t) g] != oldGroups[row][(size_t) g] && anyLocked)
        {
            groups[row][(size_t) g] = oldGroups[row][(size_t) g];

            for (int i = g * size; i < g * size + size; ++i)
                steps[(size_t) i] = oldSteps[(size_t) i];

            continue;
        }

        for (int i = g * size; i < g * size + size; ++i)
            TQTrackRoll::mergeStep (v.dice, v.fixedNotes, steps[(size_t) i], oldSteps[(size_t) i], stepFree (i));
    }

    // The steps after the last group of a triplet track follow the same step rules.
    for (int i = 8 * size; i < numSteps; ++i)
        TQTrackRoll::mergeStep (v.dice, v.fixedNotes, steps[(size_t) i], oldSteps[(size_t) i], stepFree (i));

    return rolled;
}

TQTrackRolls::PatternState TQTrackRolls::rollAll (const PatternState& current, const TQTrackRoll::PreparedPreset* prepared,
                                                  TQGenerationSelection selection, const Values& v, std::uint32_t mask)
{
    auto rolled = current;

    // A null preset means REMIX, whereas a prepared one without a key leaves the pattern as it is:
    // it has no stored track and its fewCandidates flag is false.
    if (prepared != nullptr)
        rolled = applyPreset (current, *prepared, v, mask);

    // A locked steps lane keeps its on/off states through the variation too.
    if (prepared == nullptr
         || (prepared->fewCandidates && selection != TQGenerationSelection::sounds && ! v.dice.isLaneLocked (TQSequencerMode::steps)))
        remixPattern (rolled.steps.data(), mask, v.linearGroup);

    return rolled;
}

std::uint32_t TQTrackRolls::activeStepsOf (const Pattern& pattern) noexcept
{
    std::uint32_t bits = 0;

    for (int s = 0; s < numSteps; ++s)
        if (pattern[(size_t) s].active)
            bits |= 1u << s;

    return bits;
}
