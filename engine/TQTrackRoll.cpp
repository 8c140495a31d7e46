/*
 * Reads what a preset roll needs from disk and settles, step by step, what the old pattern keeps.
 * preparePreset picks the preset and has readPresetTrack turn its track into plain values; later
 * mergeStep weighs each new step against the old one, leaving the lanes to keepLockedLanes. No
 * state is held here, so a failed read shows only as an empty optional in the prepared value.
 */
#include "TQTrackRoll.h"

#include "TQDocumentFile.h"
#include "TQSession.h"
#include "TQTrackState.h"
#include "tqkReader.h"

void TQTrackRoll::keepLockedLanes (const TQDice& dice, Step& now, const Step& old)
{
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

void TQTrackRoll::mergeStep (const TQDice& dice, bool fixedNotes, Step& now, const Step& old, bool stepFree)
{
    // A locked step comes back whole, its lock included, so the lane rules below need not look at
    // it.
    if (old.lock)
    {
        now = old;
        return;
    }

    // A lock that came with the new step must not carry over into the track.
    now.lock = false;
    keepLockedLanes (dice, now, old);

    if (! stepFree)
        now.active = old.active;

    if (fixedNotes)
        now.pitch = old.pitch;
}

//==============================================================================
std::optional<TQTrackRoll::PresetTrack> TQTrackRoll::readPresetTrack (const juce::File& presetFile, std::uint8_t trackIndex,
                                                                      bool withPattern)
{
    juce::MemoryBlock data;

    // The index is tested first, as it selects the element id below; a bad one opens no file.
    if (trackIndex >= TQTrackState::trackElementIds.size() || ! readWholeDocumentFile (presetFile, data))
        return std::nullopt;

    try
    {
        // The stream reads the block in place without a copy, so the block has to outlive it.
        juce::MemoryInputStream in (data, false);
        tqk::Reader root (in);
        auto element = root.openContainer (TQTrackState::trackElementIds[trackIndex]);

        PresetTrack result;
        result.samplePath = element.readOr (TQTrackState::samplePathId, juce::String());

        if (withPattern)
        {
            auto stored = TQTrackState::read (element, LoadingMode::allButSample, trackIndex);
            const auto q = (int) stored.quantization;
            // Even values other than 0 count as triplet: 4 does, 0 and 3 do not.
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

TQTrackRoll::PreparedPreset TQTrackRoll::preparePreset (TQTrackHost& manager, juce::Random& random, std::uint8_t trackIndex,
                                                      TQGenerationSelection selection, TQDiceMode mode)
{
    PreparedPreset prepared;
    auto choice = manager.takePresetForRoll (mode, random);

    // Without a key all flags stay false and the stored track empty, which a roll takes as "change
    // nothing".
    if (choice.key.isEmpty())
        return prepared;

    prepared.key = choice.key;
    prepared.presetFile = choice.file;
    prepared.fewCandidates = choice.fewCandidates;
    prepared.wantPattern = selection != TQGenerationSelection::sounds;
    prepared.wantSample = selection != TQGenerationSelection::pattern;
    // At zero the steps stay unread, so applyPreset must test this flag before it touches them.
    prepared.complexityZero = manager.getGlobalComplexityPercentage() == 0;

    // Everything is read first, before any lock; a preset that fails half-way changes nothing.
    prepared.stored = readPresetTrack (prepared.presetFile, trackIndex,
                                       prepared.wantPattern && ! prepared.complexityZero);
    return prepared;
}
