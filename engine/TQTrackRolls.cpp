#include "TQTrackRolls.h"

#include "TQComplexity.h"
#include "TQPatternEditor.h"
#include "TQSession.h"
#include "TQTrack.h"
#include "TQTrackState.h"

#include <optional>

TQTrackRolls::TQTrackRolls (TQTrack& owner)
    : track (owner)
{
    random.setSeedRandomly();
    infinityRandom.setSeedRandomly();
}

void TQTrackRolls::rollLane (TQSequencerMode lane, bool shouldNotify)
{
    if (track.settings.isTrackLocked())
        return;

    if (lane == TQSequencerMode::pitch && track.manager->getLockMidiOutputNotes())
        return;

    const TQRenderLock::ScopedLockType sl (track.lock);
    std::array<std::uint8_t, numSteps> values {};
    std::array<int, numSteps> signedValues {};

    switch (lane)
    {
        case TQSequencerMode::density:
            track.dice.generateDensities (values.data());
            for (int i = 0; i < numSteps; ++i) signedValues[(size_t) i] = values[(size_t) i];
            break;

        case TQSequencerMode::pitch:
            for (int i = 0; i < numSteps; ++i) values[(size_t) i] = track.steps[(size_t) i].pitch;
            track.dice.generatePitches (values.data());
            for (int i = 0; i < numSteps; ++i) signedValues[(size_t) i] = values[(size_t) i];
            break;

        case TQSequencerMode::volume:
        case TQSequencerMode::pan:
        {
            const auto li = TQDice::laneIndex (lane);
            const bool fixed = track.dice.isFixedValueActive ((TQSequencerMode) li);
            const auto& row = lane == TQSequencerMode::volume
                                  ? TQComplexity::rangeForComplexityStep (TQComplexity::volumeRanges, track.dice.getComplexityStep())
                                  : TQComplexity::rangeForComplexityStep (TQComplexity::panRanges, track.dice.getComplexityStep());

            for (int i = 0; i < numSteps; ++i)
                signedValues[(size_t) i] = fixed ? (int) track.dice.getFixedValue ((TQSequencerMode) li) : track.dice.draw (row.min, row.max);
            break;
        }

        case TQSequencerMode::steps:
            return;
    }

    for (int i = 0; i < numSteps; ++i)
    {
        auto& s = track.steps[(size_t) i];

        if (s.lock)
            continue;

        const int v = signedValues[(size_t) i];

        switch (lane)
        {
            case TQSequencerMode::density: s.density = (std::uint8_t) juce::jlimit (0, 5, v); break;
            case TQSequencerMode::pitch:   s.pitch = (std::uint8_t) juce::jlimit (0, 127, v); break;
            case TQSequencerMode::volume:  s.volume = (std::uint8_t) juce::jlimit (0, 127, v); break;
            case TQSequencerMode::pan:     s.pan = (std::int8_t) juce::jlimit (-50, 50, v); break;
            case TQSequencerMode::steps:   break;
        }
    }

    track.notify ([] (TQTrack::Listener& l) { l.patternChanged (false); });

    if (! shouldNotify)
        return;

    switch (lane)
    {
        case TQSequencerMode::density: track.notify ([this] (TQTrack::Listener& l) { l.densityRandomized (track.index.load()); }); break;
        case TQSequencerMode::pitch:   track.notify ([this] (TQTrack::Listener& l) { l.pitchRandomized (track.index.load()); }); break;
        case TQSequencerMode::volume:  track.notify ([this] (TQTrack::Listener& l) { l.volumeRandomized (track.index.load()); }); break;
        case TQSequencerMode::pan:     track.notify ([this] (TQTrack::Listener& l) { l.panRandomized (track.index.load()); }); break;
        case TQSequencerMode::steps:   break;
    }
}


void TQTrackRolls::prepareInfinityRemix()
{
    if (! track.settings.isInfinityOn() || track.settings.isTrackLocked() || track.dice.isLaneLocked (TQSequencerMode::steps))
        return;

    // The other grouped tracks' locks are taken one at a time, before this track's own.
    const auto mask = availabilityMask();
    const TQRenderLock::ScopedLockType sl (track.lock);

    if (remixPrepared && preparedFrom == track.steps && preparedMask == mask)
        return;

    preparedFrom = track.steps;
    preparedMask = mask;
    preparedRemix = track.steps;
    TQPatternEditor::remixPattern (preparedRemix.data(), mask, track.settings.isLinearGroupActive(), infinityRandom);
    remixPrepared = true;
}

void TQTrackRolls::applyInfinityRemix()
{
    if (track.settings.isTrackLocked() || track.dice.isLaneLocked (TQSequencerMode::steps))
        return;

    // The render holds this track's lock and takes no other: the group is read from what
    // the other tracks play.
    const auto mask = playedAvailabilityMask();

    // The variation worked out ahead is played when the pattern and the group are still what
    // it was made from; an edit in the last moments before the restart rolls it here, with
    // infinity's own generator (never the one the message thread rolls with unlocked).
    if (remixPrepared && preparedFrom == track.steps && preparedMask == mask)
        track.steps = preparedRemix;
    else
        TQPatternEditor::remixPattern (track.steps.data(), mask, track.settings.isLinearGroupActive(), infinityRandom);

    remixPrepared = false;
    track.notify ([] (TQTrack::Listener& l) { l.patternChanged (true); });
}

void TQTrackRolls::randomizeSteps (bool notifyRandomized)
{
    if (track.settings.isTrackLocked())
        return;

    const TQRenderLock::ScopedLockType sl (track.lock);
    std::uint32_t mask = 0;
    track.dice.generateStepMask (mask, track.settings.isLinearGroupActive());

    auto pattern = track.getSteps();
    TQPatternEditor::applyStepMask (pattern, mask);

    track.setStepsQuietly (pattern);
    track.notifyPattern();

    if (notifyRandomized)
        track.notify ([this] (TQTrack::Listener& l) { l.stepsRandomized (track.getIndex()); });
}

void TQTrackRolls::remixPattern (Step* stepsToRemix, std::uint32_t availabilityMask)
{
    if (track.settings.isTrackLocked() || stepsToRemix == nullptr)
        return;

    TQPatternEditor::remixPattern (stepsToRemix, availabilityMask, track.settings.isLinearGroupActive(), random);
}

void TQTrackRolls::generateTripletTemplate (Step* stepsToFill, std::uint8_t trackIndex)
{
    TQPatternEditor::generateTripletTemplate (stepsToFill, trackIndex, random);
}

void TQTrackRolls::resetPatternKeepingLocks()
{
    const bool triplet = track.getSettings().isTripletMode();
    const int size = triplet ? 3 : 4;
    const auto old = track.getSteps();
    const bool fixedNotes = track.manager->getLockMidiOutputNotes();

    auto lockedIn = [&old] (int first, int count)
    {
        for (int i = first; i < first + count && i < TQTrackBase::numSteps; ++i)
            if (old[(size_t) i].lock)
                return true;

        return false;
    };

    // A group holding a locked step keeps its join: its other steps become default steps
    // joined as before, the locked ones stay whole. The other groups take the default join.
    const auto kept = track.getJoinGroups();
    auto groups = TQTrackBase::defaultJoinGroups;

    for (size_t g = 0; g < 8; ++g)
        if (lockedIn ((int) g * size, size))
            for (size_t row = 0; row < groups.size(); ++row)
                groups[row][g] = kept[row][g];

    track.setJoinGroupsQuietly (groups);

    for (std::uint8_t g = 0; g < 8; ++g)
    {
        const bool keepJoin = lockedIn (g * size, size);
        auto pattern = track.getSteps();

        for (int i = g * size; i < g * size + size; ++i)
        {
            const auto& was = old[(size_t) i];

            if (was.lock)
                continue;

            auto s = TQPatternEditor::defaultStep (track.getIndex(), (std::uint8_t) i);

            if (fixedNotes)
                s.pitch = track.dice.fixedPitch();

            TQTrackRoll::keepLockedLanes (track.dice, s, was);

            if (keepJoin)
            {
                s.joinStart = was.joinStart;
                s.joinEnd = was.joinEnd;
            }

            pattern[(size_t) i] = s;
        }

        track.setStepsQuietly (pattern);

        if (! keepJoin)
            track.cycleStepJoin (g, false);
    }

    // Steps beyond the groups (the last ones in triplet mode).
    auto pattern = track.getSteps();

    for (int i = 8 * size; i < TQTrackBase::numSteps; ++i)
    {
        if (old[(size_t) i].lock)
            continue;

        auto s = TQPatternEditor::defaultStep (track.getIndex(), (std::uint8_t) i);

        if (fixedNotes)
            s.pitch = track.dice.fixedPitch();

        TQTrackRoll::keepLockedLanes (track.dice, s, old[(size_t) i]);
        pattern[(size_t) i] = s;
    }

    track.setStepsQuietly (pattern);
}

template <typename ActiveSteps>
std::uint32_t TQTrackRolls::groupMask (ActiveSteps&& stepsOf) const
{
    if (! track.getSettings().isLinearGroupActive())
        return 0;

    std::uint32_t mask = 0xffffffffu;

    for (int i = 0; i < TQSession::numTracks; ++i)
    {
        auto* other = track.manager->getTrack (i);

        if (other != nullptr && other != &track && other->getSettings().isLinearGroupActive())
            mask &= ~stepsOf (*other);
    }

    return mask;
}

std::uint32_t TQTrackRolls::activeStepsOf (const Pattern& pattern) noexcept
{
    std::uint32_t bits = 0;

    for (int s = 0; s < TQTrackBase::numSteps; ++s)
        if (pattern[(size_t) s].active)
            bits |= 1u << s;

    return bits;
}

std::uint32_t TQTrackRolls::availabilityMask() const
{
    return groupMask ([] (const TQTrack& other)
    {
        // One track lock at a time, before the rolling track's own is taken.
        const TQRenderLock::ScopedLockType sl (other.lock);
        return activeStepsOf (other.getSteps());
    });
}

std::uint32_t TQTrackRolls::playedAvailabilityMask() const noexcept
{
    return groupMask ([] (const TQTrack& other) { return activeStepsOf (other.getPlayedPattern().steps); });
}

void TQTrackRolls::resetKeepingLockedSteps()
{
    if (track.getSettings().isTrackLocked())
        return;

    {
        const TQRenderLock::ScopedLockType sl (track.lock);
        resetPatternKeepingLocks();
    }

    track.notifyPattern();
}

void TQTrackRolls::applyPresetPattern (const TQTrackRoll::PreparedPreset& prepared, std::uint32_t mask)
{
    if (! prepared.stored || ! prepared.wantPattern)
        return;

    if (prepared.complexityZero)
    {
        resetPatternKeepingLocks();
        return;
    }

    const auto& stored = *prepared.stored;
    const auto trackIndex = track.getIndex();
    const auto oldSteps = track.getSteps();
    const auto oldGroups = track.getJoinGroups();
    const bool triplet = track.getSettings().isTripletMode();

    track.setJoinGroupsQuietly (stored.joinGroups);

    if (triplet && ! stored.triplet && trackIndex <= 1 && random.nextInt (5) != 0)
    {
        auto pattern = track.getSteps();
        generateTripletTemplate (pattern.data(), trackIndex);
        track.setStepsQuietly (pattern);
    }
    else
    {
        auto pattern = track.getSteps();

        for (int i = 0; i < stored.numStoredSteps; ++i)
            pattern[(size_t) i] = (*stored.steps)[(size_t) i];

        track.setStepsQuietly (pattern);

        if (triplet != stored.triplet)
            for (std::uint8_t g = 0; g < 8; ++g)
                track.cycleStepJoin (g, false);
    }

    const int size = triplet ? 3 : 4;
    const auto row = (size_t) (triplet ? 1 : 0);
    const bool linear = track.getSettings().isLinearGroupActive();

    auto stepFree = [linear, mask] (int i) { return ! linear || ((mask >> i) & 1u) != 0; };
    auto pattern = track.getSteps();
    auto groups = track.getJoinGroups();

    for (int g = 0; g < 8; ++g)
    {
        bool anyLocked = false;

        for (int i = g * size; i < g * size + size; ++i)
            anyLocked |= oldSteps[(size_t) i].lock;

        if (groups[row][(size_t) g] != oldGroups[row][(size_t) g] && anyLocked)
        {
            groups[row][(size_t) g] = oldGroups[row][(size_t) g];

            for (int i = g * size; i < g * size + size; ++i)
                pattern[(size_t) i] = oldSteps[(size_t) i];

            continue;
        }

        for (int i = g * size; i < g * size + size; ++i)
            TQTrackRoll::mergeStep (track.dice, track.manager->getLockMidiOutputNotes(), pattern[(size_t) i], oldSteps[(size_t) i], stepFree (i));
    }

    // The steps after the last group of a triplet track follow the same step rules.
    for (int i = 8 * size; i < TQTrackBase::numSteps; ++i)
        TQTrackRoll::mergeStep (track.dice, track.manager->getLockMidiOutputNotes(), pattern[(size_t) i], oldSteps[(size_t) i], stepFree (i));

    track.setStepsQuietly (pattern);
    track.setJoinGroupsQuietly (groups);
}

void TQTrackRolls::requestPresetSample (const TQTrackRoll::PreparedPreset& prepared)
{
    // A locked sound stays; the load cancels the track's pending one and starts a pool job,
    // so it runs with no render lock held.
    if (prepared.stored && prepared.wantSample && prepared.stored->samplePath.isNotEmpty() && ! track.getSettings().isSampleLocked())
    {
        // A pack preset's samples resolve inside the library or the pack's own folder.
        const TQTrackState::PackSampleScope sampleScope (prepared.key, prepared.presetFile);
        track.loadSampleFile (prepared.stored->samplePath);
    }
}

void TQTrackRolls::generateFromPreset (TQGenerationSelection selection, TQDiceMode mode, std::uint32_t mask)
{
    if (track.getSettings().isTrackLocked())
        return;

    const auto prepared = TQTrackRoll::preparePreset (*track.manager, random, track.getIndex(), selection, mode);

    {
        const TQRenderLock::ScopedLockType sl (track.lock);
        applyPresetPattern (prepared, mask);
    }

    requestPresetSample (prepared);
}

void TQTrackRolls::remixOwnPattern (std::uint32_t mask)
{
    auto pattern = track.getSteps();
    remixPattern (pattern.data(), mask);
    track.setStepsQuietly (pattern);
}

void TQTrackRolls::randomizeAll (TQDiceMode mode, TQGenerationSelection selection)
{
    if (track.getSettings().isTrackLocked())
        return;

    const bool stepsLocked = track.dice.isLaneLocked (TQSequencerMode::steps);

    if (mode == TQDiceMode::remix && stepsLocked)
        return;

    const auto mask = availabilityMask();

    // The preset is picked and read before the track lock; under it only the prepared
    // pattern is applied.
    std::optional<TQTrackRoll::PreparedPreset> prepared;

    if (mode != TQDiceMode::remix)
        prepared = TQTrackRoll::preparePreset (*track.manager, random, track.getIndex(), selection, mode);

    {
        const TQRenderLock::ScopedLockType sl (track.lock);

        if (! prepared)
        {
            remixOwnPattern (mask);
        }
        else
        {
            if (track.isRunning() && selection != TQGenerationSelection::pattern)
                track.requestVoiceFadeOut();

            applyPresetPattern (*prepared, mask);

            // A locked steps lane keeps its on/off states through the variation too.
            if (prepared->fewCandidates && selection != TQGenerationSelection::sounds && ! stepsLocked)
                remixOwnPattern (mask);
        }
    }

    track.notifyPattern();

    if (prepared)
        requestPresetSample (*prepared);
}
