/*
 * Rolls random step masks, densities and pitches for one track, and holds the fixed values, locks
 * and scale of its lanes. The generate methods turn the manager's global complexity into a row of
 * a range table, draw from it and write to the caller's mask or buffer, not to the track. An
 * active fixed value for steps, density or pitch replaces that lane's random value. The fixed
 * value setters store first, then write to the track's steps if asked, and call the listeners
 * last. Locks are stored and announced here; the generate methods do not read them.
 */
#include "TQDice.h"

#include "TQSession.h"
#include "TQComplexity.h"
#include "TQScales.h"

#include <algorithm>
#include <random>
#include <vector>

namespace
{
    // The track index counts as whole seconds, so dice made in the same millisecond for different
    // tracks start from different seeds: at 5 s 250 ms, track 2 gets (5 + 2) * 1000 + 250 = 7250.
    juce::int64 diceSeed (std::uint8_t trackIndex)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto seconds = now.toMilliseconds() / 1000;
        return (seconds + trackIndex) * 1000 + now.getMilliseconds();
    }
}

TQDice::TQDice (TQTrackHost& m, std::uint8_t index, Track& t)
    : manager (m),
      track (t),
      trackIndex (index),
      random (diceSeed (index))
{
    for (std::size_t i = 0; i < numLanes; ++i)
        fixedValues[i] = defaultFixedValues[i];

    // Set before reset, which leaves the pitch alone while the manager locks the output notes; the
    // track's own default would otherwise be missing in that case.
    fixedValues[laneIndex (TQSequencerMode::pitch)] = defaultTrackPitches[index % 8];
    reset();
}

int TQDice::getComplexityStep() const
{
    return TQComplexity::complexityStep ((float) manager.getGlobalComplexityPercentage());
}

// Both ends can come up: the end of a juce::Range is exclusive, hence hi + 1. An empty or reversed
// range gives lo and uses up no random number.
int TQDice::draw (int lo, int hi)
{
    if (hi - lo > 0)
        return random.nextInt (juce::Range<int> (lo, hi + 1));

    return lo;
}

bool TQDice::scaleContains (int note) const noexcept
{
    // The second modulo is for notes below the root, where % gives a negative result: note 1 with
    // root 3 gives -2, then 10.
    const int pitchClass = ((note - (int) scaleRoot.load()) % 12 + 12) % 12;
    return pitchScale.degrees.contains (pitchClass);
}

//==============================================================================
void TQDice::reset()
{
    const auto index = trackIndex.load();

    auto setValue = [this, index] (TQSequencerMode lane, std::int32_t value)
    {
        fixedValues[laneIndex (lane)] = value;
        listeners.call ([index, lane, value] (Listener& l) { l.fixedValueChanged (index, lane, value, false); });
    };

    auto setActive = [this, index] (TQSequencerMode lane)
    {
        fixedValueActive[laneIndex (lane)] = false;
        listeners.call ([index, lane] (Listener& l) { l.fixedValueActiveChanged (index, lane, false, false); });
    };

    setValue (TQSequencerMode::density, 2);
    setValue (TQSequencerMode::steps, 3);
    setValue (TQSequencerMode::volume, 100);
    setValue (TQSequencerMode::pan, 0);

    // While the output notes are locked, the pitch lane keeps both its value and its active flag.
    if (! manager.getLockMidiOutputNotes())
    {
        setValue (TQSequencerMode::pitch, defaultTrackPitches[index % 8]);
        setActive (TQSequencerMode::pitch);
    }

    for (auto lane : { TQSequencerMode::density, TQSequencerMode::pan, TQSequencerMode::steps, TQSequencerMode::volume })
        setActive (lane);

    for (auto lane : { TQSequencerMode::steps, TQSequencerMode::density, TQSequencerMode::pitch,
                       TQSequencerMode::volume, TQSequencerMode::pan })
    {
        // Unlike the values above, a lock is announced only if it was set.
        if (locks[laneIndex (lane)].load())
        {
            locks[laneIndex (lane)] = false;
            listeners.call ([index, lane] (Listener& l) { l.lockChanged (index, lane, false); });
        }
    }
}

void TQDice::setLaneLock (TQSequencerMode lane, bool locked)
{
    auto& flag = locks[laneIndex (lane)];

    if (flag.load() == locked)
        return;

    flag = locked;
    const auto index = trackIndex.load();
    listeners.call ([index, lane, locked] (Listener& l) { l.lockChanged (index, lane, locked); });
}

void TQDice::setLockUnit (TQSequencerMode lane, bool locked)
{
    // A lane number from numLanes up has no flag to store, so it is only announced.
    if ((std::size_t) lane < numLanes)
        setLaneLock (lane, locked);

    const auto index = trackIndex.load();
    listeners.call ([index, lane, locked] (Listener& l) { l.lockChanged (index, lane, locked); });
}

void TQDice::setScaleRoot (std::uint8_t root)
{
    if (scaleRoot.load() == root)
        return;

    scaleRoot = root;
    const auto index = trackIndex.load();
    listeners.call ([index, root] (Listener& l) { l.scaleRootChanged (index, root); });
}

void TQDice::setPitchScaleId (std::uint16_t id)
{
    if (id == pitchScale.id)
        return;

    // An unknown id keeps the current scale, and the listeners are then sent that one.
    if (auto* row = TQScales::findScaleById (id))
        pitchScale = *row;

    const auto index = trackIndex.load();
    const auto scale = pitchScale;
    listeners.call ([index, scale] (Listener& l) { l.pitchScaleChanged (index, scale); });
}

//==============================================================================
void TQDice::writeFixedValueToSteps (TQSequencerMode lane, std::int32_t value, bool pitchAllowed)
{
    if (lane == TQSequencerMode::steps)
        return;

    for (std::uint8_t i = 0; i < TQTrackBase::numSteps; ++i)
    {
        // Asked again before each step: a lock that comes on partway stops the writing, and steps
        // already written keep the new value.
        if (track.isTrackLockedForDice())
            return;

        const auto& step = track.getStepForDice (i);
        bool condition = false;

        // A value outside the lane's range is skipped, not clamped: a pan of 60 changes no step.
        // This also keeps the narrowing casts below exact. Pitch alone is written even where the
        // step already has it.
        switch (lane)
        {
            case TQSequencerMode::density: condition = value >= 0 && value <= 5 && value != step.density; break;
            case TQSequencerMode::pitch:   condition = pitchAllowed && value >= 0 && value <= 127; break;
            case TQSequencerMode::volume:  condition = value >= 0 && value <= 127 && value != step.volume; break;
            case TQSequencerMode::pan:     condition = value >= -50 && value <= 50 && value != step.pan; break;
            case TQSequencerMode::steps:   break;
        }

        if (! condition)
            continue;

        // The track's step setters leave a locked step alone and announce the change.
        switch (lane)
        {
            case TQSequencerMode::density: track.setStepDensity (i, (std::uint8_t) value); break;
            case TQSequencerMode::pitch:   track.setStepPitch (i, (std::uint8_t) value); break;
            case TQSequencerMode::volume:  track.setStepVolume (i, (std::uint8_t) value); break;
            case TQSequencerMode::pan:     track.setStepPan (i, (std::int8_t) value); break;
            case TQSequencerMode::steps:   break;
        }
    }
}

// Switching a lane off does not bring back the step values that were there before it was switched
// on.
void TQDice::setFixedValueActive (TQSequencerMode lane, bool active, bool applyToSteps, bool fromOutputNoteSettings)
{
    const auto li = laneIndex (lane);
    fixedValueActive[li] = active;

    if (active && applyToSteps)
    {
        const bool pitchAllowed = ! manager.getLockMidiOutputNotes() || fromOutputNoteSettings;
        writeFixedValueToSteps (lane, fixedValues[li].load(), pitchAllowed);
    }

    const auto index = trackIndex.load();
    listeners.call ([index, lane, active, fromOutputNoteSettings] (Listener& l)
                    { l.fixedValueActiveChanged (index, lane, active, fromOutputNoteSettings); });
}

void TQDice::setFixedValueStepper (TQSequencerMode lane, std::int32_t value, bool applyToSteps,
                                   bool fromOutputNoteSettings, bool forcePitch)
{
    const auto li = laneIndex (lane);
    // Stored as given and even while the lane is inactive, so a later setFixedValueActive can
    // apply it.
    fixedValues[li] = value;

    if (fixedValueActive[li].load() && applyToSteps)
    {
        // Any one of the three lets a pitch through; forcePitch is not passed on to the listeners.
        const bool pitchAllowed = ! manager.getLockMidiOutputNotes() || fromOutputNoteSettings || forcePitch;
        writeFixedValueToSteps (lane, value, pitchAllowed);
    }

    const auto index = trackIndex.load();
    listeners.call ([index, lane, value, fromOutputNoteSettings] (Listener& l)
                    { l.fixedValueChanged (index, lane, value, fromOutputNoteSettings); });
}

void TQDice::setFixedPitchRangeActive (bool active, bool flag)
{
    fixedPitchRangeActive = active;
    const auto index = trackIndex.load();
    listeners.call ([index, active, flag] (Listener& l) { l.fixedPitchRangeActiveChanged (index, active, flag); });
}

void TQDice::setFixedPitchRangeStepper (juce::Range<int> newRange, bool flag)
{
    fixedPitchRange = newRange;
    const auto index = trackIndex.load();
    listeners.call ([index, newRange, flag] (Listener& l) { l.fixedPitchRangeChanged (index, newRange, flag); });
}

//==============================================================================
void TQDice::generateStepMask (std::uint32_t& mask, bool linearGroup)
{
    const int c = getComplexityStep();
    const auto stepsLane = laneIndex (TQSequencerMode::steps);
    int n = fixedValueActive[stepsLane].load() ? (int) fixedValues[stepsLane].load()
                                               : [this, c] { const auto& r = TQComplexity::rangeForComplexityStep (TQComplexity::stepCountRanges, c); return draw (r.min, r.max); }();

    // A pattern has 32 steps: a larger count would never be reached.
    n = juce::jlimit (0, TQTrackBase::numSteps, n);

    if (! linearGroup)
    {
        // Bits already in the mask count towards n: with 3 set and n = 5, two are added. A draw
        // that hits a set bit changes nothing and is repeated.
        while (juce::countNumberOfBits (mask) < n)
            mask |= (std::uint32_t) 1 << random.nextInt (TQTrackBase::numSteps);

        return;
    }

    // Starting values for the call below: all 32 steps free and a group of one.
    std::uint32_t freeSteps = 0xffffffffu;
    int groupSize = 1;
    track.getLinearGroupSteps (freeSteps, groupSize);

    std::array<std::uint8_t, TQTrackBase::numSteps> list {};
    int listSize = 0;

    for (int i = 0; i < TQTrackBase::numSteps; ++i)
        if ((freeSteps >> i) & 1u)
            list[(size_t) listSize++] = (std::uint8_t) i;

    std::mt19937 twister ((std::uint32_t) random.nextInt());

    // A Fisher-Yates shuffle, so the first n entries are a random choice without repeats.
    for (int i = listSize - 1; i > 0; --i)
    {
        std::uniform_int_distribution<int> pick (0, i);
        std::swap (list[(size_t) i], list[(size_t) pick (twister)]);
    }

    // An even share of the pattern: a group of 5 allows at most 32 / 5 = 6 steps. The group size
    // must not be 0 here.
    if (manager.getSelectedTrack() == 0)
        n = juce::jmin (n, TQTrackBase::numSteps / groupSize);

    // Here bits already in the mask do not count towards n, and too few free steps simply give
    // fewer.
    for (int i = 0; i < juce::jmin (n, listSize); ++i)
        mask |= (std::uint32_t) 1 << list[(size_t) i];
}

void TQDice::generateDensities (std::uint8_t* out)
{
    std::fill (out, out + TQTrackBase::numSteps, (std::uint8_t) 0);

    const int c = getComplexityStep();
    const auto& row = TQComplexity::rangeForComplexityStep (TQComplexity::densityRanges, c);

    // Complexity steps 0 and 1 both land here (7 * 1 / 10 = 0), leaving every density 0 even with
    // an active fixed density.
    if (row.max == 0)
        return;

    // How many steps get a draw. A draw may itself be 0, so fewer can end up above 0.
    const int m = densityStepCounts[(size_t) ((densityStepCounts.size() - 1) * (size_t) c / 10)];
    std::array<std::uint8_t, TQTrackBase::numSteps> candidates {};
    int numCandidates = TQTrackBase::numSteps;

    for (int i = 0; i < numCandidates; ++i)
        candidates[(size_t) i] = (std::uint8_t) i;

    const auto densityLane = laneIndex (TQSequencerMode::density);

    for (int k = 0; k < m && numCandidates > 0; ++k)
    {
        const int j = random.nextInt (numCandidates);
        const int d = fixedValueActive[densityLane].load() ? juce::jlimit (0, 5, (int) fixedValues[densityLane].load())
                                                           : juce::jlimit (0, 5, draw (row.min, row.max));
        out[candidates[(size_t) j]] = (std::uint8_t) d;
        // Closes the gap so that no step is picked twice: taking index 1 from 0, 1, 2, 3 leaves 0,
        // 2, 3.
        std::copy (candidates.begin() + j + 1, candidates.begin() + numCandidates, candidates.begin() + j);
        --numCandidates;
    }
}

void TQDice::generatePitches (std::uint8_t* buffer)
{
    int lo, hi;

    if (fixedPitchRangeActive.load())
    {
        lo = fixedPitchRange.getStart();
        // The end counts as part of the range, as the draw below adds 1 to the span.
        hi = fixedPitchRange.getEnd();
    }
    else
    {
        const auto& row = TQComplexity::rangeForComplexityStep (TQComplexity::pitchRanges, getComplexityStep());
        lo = row.min;
        hi = row.max;
    }

    const auto pitchLane = laneIndex (TQSequencerMode::pitch);

    // A fixed pitch wins over both the pitch range and the scale.
    if (fixedValueActive[pitchLane].load())
    {
        std::fill (buffer, buffer + TQTrackBase::numSteps, (std::uint8_t) (fixedValues[pitchLane].load() & 0xff));
        return;
    }

    lo = juce::jlimit (0, 127, lo);
    hi = juce::jlimit (0, 127, hi);

    if (hi < lo)
        return;

    // The search below ends only if some note in lo .. hi is in the scale. If none is, the buffer
    // is left untouched, so the caller's contents stand.
    bool anyInScale = false;

    for (int note = lo; note <= hi && ! anyInScale; ++note)
        anyInScale = scaleContains (note);

    if (! anyInScale)
        return;

    for (int i = 0; i < TQTrackBase::numSteps; ++i)
    {
        const int o = lo + random.nextInt (hi - lo + 1);
        int candidate = o;

        // Tries o + 1, o - 1, o + 2, o - 2 and so on, so the nearest scale note wins and a tie
        // goes up. Clamping keeps it in range: with lo = 60, hi = 61 and only 60 in the scale, o =
        // 61 tries 62, clamped to 61, then finds 60.
        for (int k = 1; ! scaleContains (candidate); ++k)
        {
            const int offset = (k % 2 == 1) ? (k + 1) / 2 : -(k / 2);
            candidate = juce::jlimit (lo, hi, o + offset);
        }

        buffer[i] = (std::uint8_t) candidate;
    }
}
