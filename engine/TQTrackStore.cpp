#include "TQTrackStore.h"

#include "TQDiceState.h"
#include "TQMidiFileTransfer.h"
#include "TQSession.h"
#include "TQTrack.h"

void TQTrackStore::loadSampleFile (juce::String path)
{
    if (path.isEmpty())
    {
        track.sample.clearFile();
        return;
    }

    const auto found = TQTrackState::resolveStoredSample (path, track.getIndex());
    const auto& resolved = found.file;
    const bool unresolved = found.unresolved, climbs = found.climbs;

    // The file loaded already stays, as loadFile would keep it: its sound is in memory, so the
    // disk is not asked again. The reference (with its URL) is only built for a file that is
    // really requested.
    if (! unresolved && ! climbs && track.sample.isLoadedFromPath (resolved.getFullPathName()))
        return;

    if (unresolved || climbs || ! TQSample::isRegularFile (resolved))
    {
        track.manager->getPopups().addPopupMessage (TQPopupType::missingSamples,
                                              unresolved ? path : resolved.getFullPathName());
        return;
    }

    track.sample.loadFile (tqk::File (resolved), false);
}

void TQTrackStore::saveState (tqk::Writer& writer)
{
    // The pattern and the sound are copied under the lock (plain values and shared strings:
    // no allocation) and written after it, since the writer allocates; the settings are
    // atomics, read as they are written.
    TQTrackState::Copied copied;

    {
        const TQRenderLock::ScopedLockType sl (track.lock);
        copied.path = track.sample.getPathToSave();
        copied.steps = track.getSteps();
        copied.range = track.getRange();
        copied.joinGroups = track.getJoinGroups();
        copied.startPosition = track.sample.getStartPosition();
        copied.endPosition = track.sample.getEndPosition();
        copied.fadeIn = track.sample.getFadeIn();
        copied.fadeOut = track.sample.getFadeOut();
        copied.reversed = track.sample.isReversed();
    }

    TQTrackState::save (writer, copied, track.settings, track.sample, track.dice);
}

void TQTrackStore::loadState (tqk::Reader& reader, LoadingMode mode)
{
    // Read and checked whole first, so that a damaged element changes nothing.
    const auto data = TQTrackState::read (reader, mode, track.index.load());

    // The render hears the loaded pattern whole, never a part of it.
    const TQTrackBase::PatternBatch batch (track);
    applyStoredSample (data, mode);
    applyStoredSettings (data, mode);
}

void TQTrackStore::applyStoredSample (const TQTrackState::Data& d, LoadingMode mode)
{
    if (mode == LoadingMode::allButSample)
        return;

    loadSampleFile (d.samplePath);

    applySound ({ d.startPosition, d.endPosition, d.fadeIn, d.fadeOut, d.reverse, d.lockParams, d.tune,
                  d.cutoff, d.resonance, (std::uint8_t) d.filterType, d.filterActive });
}

void TQTrackStore::applySound (const TQTrackState::Sound& s)
{
    // Lifted without a word: only the stored lock, set at the end, is news.
    const bool wasLocked = track.sample.liftLockParamsQuietly();

    track.sample.setWindow (s.start, s.end);
    track.sample.setFades (s.fadeIn, s.fadeOut);
    track.sample.setReverse (s.reverse);
    track.setTune (s.tune);

    track.setFilterFrequency (s.cutoff, true, false);
    track.setFilterResonance (s.resonance, true, false);
    track.setFilterType ((TQFilterType) juce::jmin<std::uint8_t> ((std::uint8_t) s.filterType, 2), true);
    track.setFilterActive (s.filterActive, true, false);

    track.sample.restoreLockParamsQuietly (wasLocked);
    track.sample.setLockParams (s.lockParams);
}

void TQTrackStore::applyStoredSettings (const TQTrackState::Data& d, LoadingMode mode)
{
    if (mode == LoadingMode::samplePartOnly)
        return;

    if (mode != LoadingMode::allButSample && d.dice)
        TQDiceState::apply (track.dice, *d.dice, track.manager->getLockMidiOutputNotes());

    track.setMute (d.mute);
    track.setSolo (d.solo);

    // The stored note length, shuffle and delay belong to the stored track whether or not
    // it is locked: lift a current lock while they are applied, then set the stored one.
    const bool wasLocked = track.getSettings().isTrackLocked();

    {
        const TQRenderLock::ScopedLockType sl (track.lock);
        track.setLockTrackQuietly (false);
    }

    track.setQuantization (d.quantization, true, false);
    track.setShuffle (d.shuffle);
    track.setVolume (d.volume);
    track.setPan (d.pan);
    track.setLinearGroupActive (d.linearGroupActive);
    track.setDelay (d.delay);
    track.setChokeGroup (d.chokeGroup);
    track.setInfinity (d.infinity, true);
    track.setInfinityTimes (d.infinityTimes, true);
    track.setBypass (TQSequencerMode::density, d.densityBypass);
    track.setBypass (TQSequencerMode::pan, d.panBypass);

    track.setIconName (d.iconName);
    track.setColourIndex (d.colourIndex);

    {
        const TQRenderLock::ScopedLockType sl (track.lock);
        track.setJoinGroupsQuietly (d.joinGroups);

        // The groups join the steps kept from before; a stored whole pattern replaces every
        // step below, joins included, so for it there is nothing to rebuild.
        if (d.numStoredSteps < TQTrackBase::numSteps)
            for (std::uint8_t g = 0; g < 8; ++g)
                track.cycleStepJoin (g, false);
    }

    // Limited to what the current mode plays.
    track.setRange (d.range);

    {
        const TQRenderLock::ScopedLockType sl (track.lock);
        track.setLockTrackQuietly (wasLocked);
    }

    track.setLockTrack (d.lockTrack);

    const TQRenderLock::ScopedLockType sl (track.lock);

    auto pattern = track.getSteps();

    for (int i = 0; i < d.numStoredSteps; ++i)
        pattern[(size_t) i] = d.steps[(size_t) i];

    if (track.manager->getLockMidiOutputNotes())
    {
        const auto note = track.dice.fixedPitch();

        for (auto& s : pattern)
            s.pitch = note;
    }

    track.setStepsQuietly (pattern);

    track.notifyPattern();
}

int TQTrackStore::createMidiSequence (juce::MidiMessageSequence& sequence)
{
    // Read before the track lock.
    const int channel = juce::jlimit (0, 15, track.manager->getMidiOutputChannel (track.getIndex() % 8) - 1);

    // The pattern and its range copied under the track lock; the sequence, which allocates,
    // is built after it.
    TQTrackBase::Pattern pattern;
    TQTrackRange playRange;

    {
        const TQRenderLock::ScopedLockType sl (track.lock);
        pattern = track.getSteps();
        playRange = track.getRange();
    }

    return TQMidiFileTransfer::createTrackSequence (pattern, playRange, track.settings, *track.playhead, channel + 1, sequence);
}
