#include "TQTrackRoll.h"

#include "TQDocumentFile.h"
#include "TQPatternEditor.h"
#include "TQSession.h"
#include "TQTrackState.h"
#include "tqkReader.h"

namespace
{
    using Step = TQTrackBase::Step;

    void notifyPattern (TQTrack& track)
    {
        track.listeners.call ([] (TQTrack::Listener& l) { l.patternChanged (true); });
    }

    /** Takes back from the old step the lanes that the dice keep locked. */
    void keepLockedLanes (const TQTrack& track, Step& now, const Step& old)
    {
        const auto& dice = track.dice;

        if (dice.isLaneLocked (TQSequencerMode::steps))
            now.active = old.active;

        if (dice.isLaneLocked (TQSequencerMode::density))
            now.density = old.density;

        if (dice.isLaneLocked (TQSequencerMode::pitch))
            now.pitch = old.pitch;

        if (dice.isLaneLocked (TQSequencerMode::volume))
            now.volume = old.volume;

        if (dice.isLaneLocked (TQSequencerMode::pan))
            now.pan = old.pan;
    }
}

void TQTrackRoll::resetPatternKeepingLocks (TQTrack& track)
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
        auto steps = track.getSteps();

        for (int i = g * size; i < g * size + size; ++i)
        {
            const auto& was = old[(size_t) i];

            if (was.lock)
                continue;

            auto s = TQPatternEditor::defaultStep (track.getIndex(), (std::uint8_t) i);

            if (fixedNotes)
                s.pitch = track.dice.fixedPitch();

            keepLockedLanes (track, s, was);

            if (keepJoin)
            {
                s.joinStart = was.joinStart;
                s.joinEnd = was.joinEnd;
            }

            steps[(size_t) i] = s;
        }

        track.setStepsQuietly (steps);

        if (! keepJoin)
            track.cycleStepJoin (g, false);
    }

    // Steps beyond the groups (the last ones in triplet mode).
    auto steps = track.getSteps();

    for (int i = 8 * size; i < TQTrackBase::numSteps; ++i)
    {
        if (old[(size_t) i].lock)
            continue;

        auto s = TQPatternEditor::defaultStep (track.getIndex(), (std::uint8_t) i);

        if (fixedNotes)
            s.pitch = track.dice.fixedPitch();

        keepLockedLanes (track, s, old[(size_t) i]);
        steps[(size_t) i] = s;
    }

    track.setStepsQuietly (steps);
}

namespace
{
    /** Takes back from the old step what the locks protect; the new step's own lock clears. */
    void mergeStep (const TQTrack& track, Step& now, const Step& old, bool stepFree)
    {
        if (old.lock)
        {
            now = old;
            return;
        }

        now.lock = false;
        keepLockedLanes (track, now, old);

        if (! stepFree)
            now.active = old.active;

        if (track.manager->getLockMidiOutputNotes())
            now.pitch = old.pitch;
    }
}

//==============================================================================
std::optional<TQTrackRoll::PresetTrack> TQTrackRoll::readPresetTrack (const juce::File& presetFile, std::uint8_t trackIndex,
                                                                      bool withPattern)
{
    juce::MemoryBlock data;

    if (trackIndex >= TQTrackState::trackElementIds.size() || ! readWholeDocumentFile (presetFile, data))
        return std::nullopt;

    try
    {
        juce::MemoryInputStream in (data, false);
        tqk::Reader root (in);
        auto element = root.openContainer (TQTrackState::trackElementIds[trackIndex]);

        PresetTrack result;
        result.samplePath = element.readOr (TQTrackState::samplePathId, juce::String());

        if (withPattern)
        {
            auto stored = TQTrackState::read (element, LoadingMode::allButSample, trackIndex);
            const auto q = (int) stored.quantization;
            result.triplet = q != 0 && q % 2 == 0;
            result.joinGroups = stored.joinGroups;
            result.steps = stored.steps;
            result.numStoredSteps = stored.numStoredSteps;
        }

        return result;
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

std::uint32_t TQTrackRoll::availabilityMask (const TQTrackHost& manager, const TQTrack& track)
{
    if (! track.getSettings().isLinearGroupActive())
        return 0;

    std::uint32_t mask = 0xffffffffu;

    for (int i = 0; i < TQSession::numTracks; ++i)
    {
        auto* other = manager.getTrack (i);

        if (other == nullptr || other == &track || ! other->getSettings().isLinearGroupActive())
            continue;

        // One track lock at a time, before the rolling track's own is taken.
        const TQRenderLock::ScopedLockType sl (other->lock);

        for (int s = 0; s < TQTrackBase::numSteps; ++s)
            if (other->getStep (s).active)
                mask &= ~(1u << s);
    }

    return mask;
}

void TQTrackRoll::resetKeepingLockedSteps (TQTrack& track)
{
    if (track.getSettings().isTrackLocked())
        return;

    {
        const TQRenderLock::ScopedLockType sl (track.lock);
        resetPatternKeepingLocks (track);
    }

    notifyPattern (track);
}

TQTrackRoll::PreparedPreset TQTrackRoll::preparePreset (TQTrack& track, TQGenerationSelection selection, TQDiceMode mode)
{
    PreparedPreset prepared;
    auto& manager = *track.manager;
    auto choice = manager.takePresetForRoll (mode, track.random);

    if (choice.key.isEmpty())
        return prepared;

    prepared.key = choice.key;
    prepared.presetFile = choice.file;
    prepared.fewCandidates = choice.fewCandidates;
    prepared.wantPattern = selection != TQGenerationSelection::sounds;
    prepared.wantSample = selection != TQGenerationSelection::pattern;
    prepared.complexityZero = manager.getGlobalComplexityPercentage() == 0;

    // Everything is read first, before any lock; a preset that fails half-way changes nothing.
    prepared.stored = readPresetTrack (prepared.presetFile, track.getIndex(),
                                       prepared.wantPattern && ! prepared.complexityZero);
    return prepared;
}

void TQTrackRoll::applyPresetPattern (TQTrack& track, const PreparedPreset& prepared, std::uint32_t mask)
{
    if (! prepared.stored || ! prepared.wantPattern)
        return;

    if (prepared.complexityZero)
    {
        resetPatternKeepingLocks (track);
        return;
    }

    const auto& stored = *prepared.stored;
    const auto index = track.getIndex();
    const auto oldSteps = track.getSteps();
    const auto oldGroups = track.getJoinGroups();
    const bool triplet = track.getSettings().isTripletMode();

    track.setJoinGroupsQuietly (stored.joinGroups);

    if (triplet && ! stored.triplet && index <= 1 && track.random.nextInt (5) != 0)
    {
        auto steps = track.getSteps();
        track.generateTripletTemplate (steps.data(), index);
        track.setStepsQuietly (steps);
    }
    else
    {
        auto steps = track.getSteps();

        for (int i = 0; i < stored.numStoredSteps; ++i)
            steps[(size_t) i] = (*stored.steps)[(size_t) i];

        track.setStepsQuietly (steps);

        if (triplet != stored.triplet)
            for (std::uint8_t g = 0; g < 8; ++g)
                track.cycleStepJoin (g, false);
    }

    const int size = triplet ? 3 : 4;
    const auto row = (size_t) (triplet ? 1 : 0);
    const bool linear = track.getSettings().isLinearGroupActive();

    auto stepFree = [linear, mask] (int i) { return ! linear || ((mask >> i) & 1u) != 0; };
    auto steps = track.getSteps();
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
                steps[(size_t) i] = oldSteps[(size_t) i];

            continue;
        }

        for (int i = g * size; i < g * size + size; ++i)
            mergeStep (track, steps[(size_t) i], oldSteps[(size_t) i], stepFree (i));
    }

    // The steps after the last group of a triplet track follow the same step rules.
    for (int i = 8 * size; i < TQTrackBase::numSteps; ++i)
        mergeStep (track, steps[(size_t) i], oldSteps[(size_t) i], stepFree (i));

    track.setStepsQuietly (steps);
    track.setJoinGroupsQuietly (groups);
}

void TQTrackRoll::requestPresetSample (TQTrack& track, const PreparedPreset& prepared)
{
    // A locked sound stays; the load cancels the track's pending one and starts a pool job,
    // so it runs with no render lock held.
    if (prepared.stored && prepared.wantSample && prepared.stored->samplePath.isNotEmpty() && ! track.getSettings().isSampleLocked())
    {
        // A pack preset's samples resolve inside the library or the pack's own folder.
        const TQTrackState::PackSampleScope sampleScope (prepared.key, prepared.presetFile);
        TQTrackState::loadSampleFile (track, prepared.stored->samplePath);
    }
}

void TQTrackRoll::generateFromPreset (TQTrack& track, TQGenerationSelection selection, TQDiceMode mode,
                                      std::uint32_t mask)
{
    if (track.getSettings().isTrackLocked())
        return;

    const auto prepared = preparePreset (track, selection, mode);

    {
        const TQRenderLock::ScopedLockType sl (track.lock);
        applyPresetPattern (track, prepared, mask);
    }

    requestPresetSample (track, prepared);
}

namespace
{
    /** A REMIX of the track's own pattern, written back in place (the caller holds the
        track lock). */
    void remixOwnPattern (TQTrack& track, std::uint32_t mask)
    {
        auto steps = track.getSteps();
        track.remixPattern (steps.data(), mask);
        track.setStepsQuietly (steps);
    }
}

void TQTrackRoll::randomizeAll (TQTrack& track, TQDiceMode mode, TQGenerationSelection selection)
{
    if (track.getSettings().isTrackLocked())
        return;

    const bool stepsLocked = track.dice.isLaneLocked (TQSequencerMode::steps);

    if (mode == TQDiceMode::remix && stepsLocked)
        return;

    const auto mask = availabilityMask (*track.manager, track);

    // The preset is picked and read before the track lock; under it only the prepared
    // pattern is applied.
    std::optional<PreparedPreset> prepared;

    if (mode != TQDiceMode::remix)
        prepared = preparePreset (track, selection, mode);

    {
        const TQRenderLock::ScopedLockType sl (track.lock);

        if (! prepared)
        {
            remixOwnPattern (track, mask);
        }
        else
        {
            if (track.isRunning() && selection != TQGenerationSelection::pattern)
                track.requestVoiceFadeOut();

            applyPresetPattern (track, *prepared, mask);

            // A locked steps lane keeps its on/off states through the variation too.
            if (prepared->fewCandidates && selection != TQGenerationSelection::sounds && ! stepsLocked)
                remixOwnPattern (track, mask);
        }
    }

    notifyPattern (track);

    if (prepared)
        requestPresetSample (track, *prepared);
}

//==============================================================================
void TQTrack::randomizeAll (TQDiceMode mode, TQGenerationSelection selection)
{
    TQTrackRoll::randomizeAll (*this, mode, selection);
}

void TQTrack::generateFromPreset (TQGenerationSelection selection, TQDiceMode mode, std::uint32_t availabilityMask)
{
    TQTrackRoll::generateFromPreset (*this, selection, mode, availabilityMask);
}
