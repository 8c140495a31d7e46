#include "TQProcessor.h"

#include "TQEditor.h"
#include "TQSpanOps.h"
#include "tqkMidiRoom.h"
#include "tqkReader.h"
#include "tqkRealtimeScope.h"
#include "tqkWriter.h"
#include "TQTrack.h"
#include "TQVolumeMeterView.h"

#include <cmath>
#include <optional>

juce::AudioProcessor::BusesProperties TQProcessor::makeBusesProperties()
{
    auto props = BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true);

    for (int i = 1; i <= numTracks; ++i)
        props = props.withOutput ("Track " + juce::String (i), juce::AudioChannelSet::stereo(), true);

    return props;
}

TQProcessor::TQProcessor (bool withHostParameters)
    : juce::AudioProcessor (makeBusesProperties()),
      playhead (&callbackLock),
      manager (callbackLock, playhead, editorState.getPopupController()),
      midiManager (&manager.getMidiManager()),
      performanceManager (&manager.getPerformanceManager())
{
    manager.setLowerPanel (&editorState);
    manager.getMidiLearnActions().setPanels (&learnedPanels);
    manager.setPerformanceFlags (this);

    if (withHostParameters)
        hostParameters = std::make_unique<TQHostParameterSet> (*this, manager);
}

TQProcessor::~TQProcessor()
{
    // The flags go before the manager does.
    manager.setPerformanceFlags (nullptr);
}

const juce::String TQProcessor::getName() const
{
    return "Tactera 4";
}

juce::AudioProcessorEditor* TQProcessor::createEditor()
{
    return new TQEditor (*this, manager, editorState);
}

bool TQProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    if (! layout.inputBuses.isEmpty())
        return false;

    for (int i = 0; i < layout.outputBuses.size(); ++i)
    {
        const auto& set = layout.outputBuses.getReference (i);

        if (set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo())
            continue;

        if (i == 0 || ! set.isDisabled())
            return false;
    }

    return true;
}

void TQProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    samplesPerBlock = juce::jmax (1, samplesPerBlock);

    playhead.setSampleRate (sampleRate);

    for (auto& track : manager.getTracks())
        track->prepareToPlay (samplesPerBlock);

    if (scratchBuffer.getNumChannels() != 2 * numTracks || scratchBuffer.getNumSamples() != samplesPerBlock)
        scratchBuffer.setSize (2 * numTracks, samplesPerBlock);

    // The block's output is built in whichever of these buffers its storage comes from (they
    // swap it with the host's buffer and with each other), so each has room for all of it: the
    // host's own messages passed through, every track's notes and the MIDI manager's note-offs.
    const int hostMessages = hostMessagesPassedThrough + numTracks * TQTrackBase::maxMessagesPerBlock
                           + TQMidiManager::maxOwnHostMessagesPerBlock;

    for (auto* m : { &incomingMidi, &chunkMidi, &chunkOutMidi })
        tqk::reserveMidiMessages (*m, hostMessages);

    for (auto& m : spareMidi)
        tqk::reserveMidiMessages (m, hostMessages);

    size_t known = 0;

    for (auto* m : { &incomingMidi, &chunkMidi, &chunkOutMidi, &spareMidi[0], &spareMidi[1] })
        preparedMidiStorage[known++] = m->data.begin();

    nextSpareMidi = 0;

    for (auto& m : trackMidi)
        tqk::reserveMidiMessages (m, TQTrackBase::maxMessagesPerBlock);

    midiManager->setSampleRate (sampleRate);

    manager.getPreviewPlayer().prepareToPlay (samplesPerBlock, playhead.getSampleRate());
    preparedBlockSize = samplesPerBlock;
}

void TQProcessor::releaseResources()
{
    for (auto& track : manager.getTracks())
        track->releaseResources();

    manager.getPreviewPlayer().releaseResources();

    if (scratchBuffer.getNumChannels() != 0 || scratchBuffer.getNumSamples() != 0)
        scratchBuffer.setSize (0, 0);

    preparedBlockSize = 0;
}

void TQProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const tqk::RealtimeScope realtime;
    const TQRenderLock::ScopedHostCall hostCall;
    const int numSamples = buffer.getNumSamples();

    if (preparedBlockSize <= 0)
    {
        // Not prepared: nothing can render without the scratch memory.
        buffer.clear();
        return;
    }

    // The mixer and filter values the host automated since the last block: the tracks stay
    // in their slots while the host holds the callback lock around the block.
    if (hostParameters != nullptr)
        hostParameters->applyRenderValues();

    if (playhead.isSyncedToHost())
        syncToHostTransport();

    const int first = nextPieceLength (numSamples);

    if (first >= numSamples)
    {
        renderChunk (buffer, midi, true);
        keepPreparedMidiStorage (incomingMidi);
        return;
    }

    // A host block longer than prepared is rendered in pieces of the prepared size, each
    // with its own share of the MIDI, so that nothing ever writes past the scratch memory;
    // while quantised performance events may wait, a piece also ends at each sixteenth.
    chunkOutMidi.clear();

    for (int start = 0, length = first; start < numSamples; start += length)
    {
        if (start > 0)
            length = nextPieceLength (numSamples - start);

        const bool last = start + length >= numSamples;

        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);

        chunkMidi.clear();
        for (const auto metadata : midi)
            if (metadata.samplePosition >= start && (metadata.samplePosition < start + length || (last && metadata.samplePosition >= start)))
                chunkMidi.addEvent (metadata.data, metadata.numBytes, juce::jmin (length - 1, metadata.samplePosition - start));

        renderChunk (view, chunkMidi, last);

        chunkOutMidi.addEvents (chunkMidi, 0, length, start);
    }

    midi.swapWith (chunkOutMidi);
    keepPreparedMidiStorage (incomingMidi);
    keepPreparedMidiStorage (chunkOutMidi);
}

void TQProcessor::keepPreparedMidiStorage (juce::MidiBuffer& buffer) noexcept
{
    const auto* storage = buffer.data.begin();

    for (const auto* prepared : preparedMidiStorage)
        if (storage == prepared && prepared != nullptr)
            return;

    // A spare is used once per preparation: after that a strange storage stays where it is.
    if (nextSpareMidi >= numSpareMidiBuffers)
        return;

    buffer.clear();
    buffer.swapWith (spareMidi[(size_t) nextSpareMidi++]);
}

namespace
{
    /** The first sample at or after the position on which a sixteenth begins (sixteenths of
        the given length, counted from position 0); -1 for none. */
    std::int64_t sixteenthAtOrAfter (std::int64_t position, double sixteenth)
    {
        if (! (sixteenth > 0.0) || ! std::isfinite (sixteenth))
            return -1;

        // The sample a sixteenth begins on is the first one at or after its exact time.
        const auto k0 = (std::int64_t) std::floor ((double) juce::jmax<std::int64_t> (0, position) / sixteenth);

        for (auto k = juce::jmax<std::int64_t> (0, k0 - 1); k <= k0 + 2; ++k)
            if (const auto at = (std::int64_t) std::ceil ((double) k * sixteenth); at >= position)
                return at;

        return -1;
    }

    /** Where the host's block begins, in samples from the song's start. Before the start (a
        pre-roll for latency or a count-in) the position is negative; JUCE's VST3 wrapper
        reports the time in samples no lower than 0 there, so only the position in quarter
        notes tells how far before the start the block lies. */
    std::optional<std::int64_t> hostPositionInSamples (const juce::AudioPlayHead::PositionInfo& info, double tempo,
                                                       double sampleRate)
    {
        const auto samples = info.getTimeInSamples();

        if (const auto ppq = info.getPpqPosition(); ppq.hasValue() && *ppq < 0.0 && (! samples.hasValue() || *samples <= 0)
                                                    && TQPlayhead::isValidTempo (tempo) && sampleRate > 0.0)
        {
            // Far enough back for any pre-roll, and clear of the limits of the arithmetic.
            constexpr double earliest = -1.0e15;
            const double before = std::round (*ppq * 60.0 / tempo * sampleRate);

            if (std::isfinite (before))
                return (std::int64_t) juce::jmax (earliest, before);
        }

        if (samples.hasValue())
            return *samples;

        return std::nullopt;
    }
}

bool TQProcessor::waitsForSixteenth() const noexcept
{
    return playhead.isPlaying() && performanceManager->isQuantMode();
}

int TQProcessor::nextPieceLength (int remaining) const
{
    int length = juce::jmin (preparedBlockSize, remaining);

    if (waitsForSixteenth())
    {
        const auto position = playhead.getPosition();
        const auto next = sixteenthAtOrAfter (position + 1, playhead.getNoteLength (TQPlayhead::sixteenthNote));

        if (next > position && next - position < length)
            length = (int) (next - position);
    }

    return length;
}

void TQProcessor::syncToHostTransport()
{
    auto* hostPlayHead = getPlayHead();

    if (hostPlayHead == nullptr)
        return;

    const auto info = hostPlayHead->getPosition();

    if (! info.hasValue())
        return;

    const bool manual = manager.getPresetManager().isPreviewing() || playhead.isInPerformanceMode();

    if (! manual)
        playhead.setPlaying (info->getIsPlaying(), false);

    if (const auto bpm = info->getBpm())
        playhead.setTempo (*bpm);   // refused when not a usable tempo

    if (! manual)
        if (const auto samples = hostPositionInSamples (*info, playhead.getTempo(), playhead.getSampleRate()))
            playhead.setPosition (*samples);
}

void TQProcessor::renderChunk (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool lastChunk)
{
    const int n = buffer.getNumSamples();

    // Quantised performance events sound from the sample on which their sixteenth begins:
    // a piece starts there (see processBlock), and they are performed before it renders.
    // Nothing is performed at position 0, where the transport starts: what waits there
    // waits for the next sixteenth.
    if (waitsForSixteenth() && n > 0)
    {
        const auto position = playhead.getPosition();

        if (position > 0 && sixteenthAtOrAfter (position, playhead.getNoteLength (TQPlayhead::sixteenthNote)) == position)
            performanceManager->applyPendingEvents();
    }

    // MIDI thru without SysEx.
    incomingMidi.clear();
    incomingMidi.swapWith (midi);

    for (const auto metadata : incomingMidi)
        if (metadata.numBytes > 0 && metadata.data[0] != 0xf0)
            midi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);

    buffer.clear();

    const auto position = playhead.getPosition();
    const int renderStart = position >= 0 ? 0 : (int) juce::jmin ((std::int64_t) n, -position);

    // The preview player sounds into the main bus, before the tracks and under the master gain.
    if (renderStart < n)
    {
        auto previewBus = getBusBuffer (buffer, false, 0);

        if (previewBus.getNumChannels() > 0)
            manager.getPreviewPlayer().getNextAudioBlock (juce::AudioSourceChannelInfo (&previewBus, renderStart, n - renderStart));
    }

    for (const auto metadata : midi)
        midiManager->processIncomingMidi (metadata.getMessage(), metadata.samplePosition);

    midiManager->takePendingHostMessages (midi);

    renderTracks (buffer, renderStart, n, midi);

    // A transport that stopped leaves no note on, also none of a track whose notes the
    // option keeps from the host, or of a cue that keeps its track from ending its note.
    // An empty block has no sample to put the note-offs on: the next one does it.
    const bool playingNow = playhead.isPlaying();

    if (n > 0)
    {
        if (transportWasPlaying && ! playingNow)
            midiManager->endSoundingNotes (midi, n - 1);

        transportWasPlaying = playingNow;
    }

    // Master gain and meters over the main bus.
    auto mainBus = getBusBuffer (buffer, false, 0);
    const float masterGain = manager.getMasterVolume();

    if (n > 0)
    {
        for (int ch = 0; ch < mainBus.getNumChannels(); ++ch)
            TQSpanOps::applyGainRamp (mainBus, ch, 0, n, lastMasterGain, masterGain);

        lastMasterGain = masterGain;

        const int channels = mainBus.getNumChannels();
        const float left = channels > 0 ? TQSpanOps::magnitude (mainBus.getReadPointer (0), n) : 0.0f;
        const float right = channels > 1 ? TQSpanOps::magnitude (mainBus.getReadPointer (1), n) : left;
        masterPeakLeft.exchange (left);
        masterPeakRight.exchange (right);

        // The meters' timer sleeps while every level they read is silent: a level that rises
        // from there wakes it.
        const auto floor = TQVolumeMeterView::floorLevel;
        bool sounding = left >= floor || right >= floor;

        for (auto& track : manager.getTracks())
            sounding = sounding || track->getPeakLeft() >= floor || track->getPeakRight() >= floor;

        if (sounding && ! levelsSounding)
            TQVolumeMeterView::levelsRose();

        levelsSounding = sounding;
    }

    midiManager->serveAllNotesOff (midi, n);

    // The own clock advances whether or not the transport plays; under host sync the pieces
    // of a long host block advance it too, since the host reports only the block's start.
    const bool ownClock = playhead.runsOwnClock() || manager.getPresetManager().isPreviewing();

    if (ownClock || ! lastChunk)
        playhead.advancePosition (n);
}

void TQProcessor::renderTracks (juce::AudioBuffer<float>& buffer, int renderStart, int n, juce::MidiBuffer& midi)
{
    if (scratchBuffer.getNumChannels() < 2 * numTracks || n > scratchBuffer.getNumSamples())
        return;

    bool anyTrackSoloed = false;

    for (auto& track : manager.getTracks())
        anyTrackSoloed = anyTrackSoloed || track->getSettings().isSolo();

    bool anyPerformanceSolo = false;

    for (auto& flag : soloFlags)
        anyPerformanceSolo = anyPerformanceSolo || flag.load();

    auto mainBus = getBusBuffer (buffer, false, 0);
    const bool playing = playhead.isPlaying();

    // Each track renders into its own pair of scratch channels in three passes: the voices
    // in track order (a choke reaches the tracks after it in the same block, as before), then
    // the filters of all tracks side by side, then volume, pan, meters and the mix in track order.
    std::array<bool, numTracks> rendered {};
    std::array<bool, numTracks> wasPlaying {};
    std::array<TQTrackEffects*, numTracks> stages {};
    std::array<juce::AudioBuffer<float>*, numTracks> stageBuffers {};
    int numStages = 0;

    for (int i = 0; i < numTracks; ++i)
    {
        auto& track = *manager.getTrack (i);
        auto& trackNotes = trackMidi[(size_t) i];
        auto& trackBuffer = trackBuffers[(size_t) i];
        trackNotes.clear();

        const bool audible = track.getSettings().isAudibleInMix (anyTrackSoloed);
        const bool performanceAllows = ! anyPerformanceSolo || soloFlags[0].load() || soloFlags[(size_t) i + 1].load();
        track.getRender().getPlayer().setAudible (audible && performanceAllows && playing);

        trackBuffer.setDataToReferTo (scratchBuffer.getArrayOfWritePointers() + 2 * i, 2, scratchBuffer.getNumSamples());
        trackBuffer.clear();

        bool played = false;
        rendered[(size_t) i] = track.getRender().getPlayer().renderVoice (juce::AudioSourceChannelInfo (&trackBuffer, renderStart, n - renderStart),
                                                                          trackNotes, played);
        wasPlaying[(size_t) i] = played;

        if (rendered[(size_t) i])
        {
            stages[(size_t) numStages] = &track.getRender().getFilterStage();
            stageBuffers[(size_t) numStages++] = &trackBuffer;
        }
    }

    TQTrackEffects::processGroup (stages.data(), stageBuffers.data(), numStages, renderStart, n - renderStart);

    for (int i = 0; i < numTracks; ++i)
    {
        auto& track = *manager.getTrack (i);
        auto& trackNotes = trackMidi[(size_t) i];
        auto& trackBuffer = trackBuffers[(size_t) i];

        if (rendered[(size_t) i])
            track.getRender().getPlayer().finish (juce::AudioSourceChannelInfo (&trackBuffer, renderStart, n - renderStart), wasPlaying[(size_t) i]);

        if (! trackBuffer.hasBeenCleared() && renderStart < n)
        {
            auto mix = [&trackBuffer, renderStart, n] (juce::AudioBuffer<float>& bus)
            {
                const int length = n - renderStart;

                if (bus.getNumChannels() == 1)
                {
                    bus.addFrom (0, renderStart, trackBuffer, 0, renderStart, length, 0.5f);
                    bus.addFrom (0, renderStart, trackBuffer, 1, renderStart, length, 0.5f);
                }
                else if (bus.getNumChannels() >= 2)
                {
                    for (int ch = 0; ch < 2; ++ch)
                        TQSpanOps::add (bus.getWritePointer (ch, renderStart), trackBuffer.getReadPointer (ch, renderStart), length);
                }
            };

            mix (mainBus);

            if (i + 1 < getBusCount (false))
            {
                auto trackBus = getBusBuffer (buffer, false, i + 1);

                if (trackBus.getNumChannels() > 0)
                    mix (trackBus);
            }
        }

        midiManager->sendTrackMidi ((std::uint8_t) i, trackNotes, midi, n);
    }
}

void TQProcessor::setPerformanceCue (int trackIndex, bool on)
{
    if (! juce::isPositiveAndBelow (trackIndex, numTracks))
        return;

    if (cueFlags[(size_t) trackIndex].exchange (on) == on)
        return;

    listeners.call (&TQProcessorListener::performanceCueChanged, (std::uint8_t) trackIndex, on);
}

void TQProcessor::setPerformanceSolo (int index, bool on)
{
    if (! juce::isPositiveAndBelow (index, numTracks + 1))
        return;

    if (soloFlags[(size_t) index].exchange (on) == on)
        return;

    listeners.call (&TQProcessorListener::performanceSoloChanged, (std::uint8_t) index, on);
}

bool TQProcessor::getPerformanceCue (int trackIndex) const noexcept
{
    return juce::isPositiveAndBelow (trackIndex, numTracks) && cueFlags[(size_t) trackIndex].load();
}

bool TQProcessor::getPerformanceSolo (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numTracks + 1) && soloFlags[(size_t) index].load();
}

void TQProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A save holds what the host wrote before it.
    if (hostParameters != nullptr)
        hostParameters->settleWaitingValues (settleMilliseconds);

    try
    {
        juce::MemoryBlock bytes;

        {
            juce::MemoryOutputStream stream (bytes, false);
            tqk::Writer writer (stream);
            manager.saveState (writer, false);

            if (! writer.finish())
                return;
        }

        destData = std::move (bytes);
    }
    catch (const std::exception&)
    {
    }
}

void TQProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Whatever the host hands over, no exception may reach it and a rejected state leaves
    // the model as it was.
    try
    {
        if (data == nullptr || sizeInBytes <= 0)
            return;

        juce::MemoryInputStream stream (data, (size_t) sizeInBytes, false);
        tqk::Reader reader (stream);
        manager.getControlsManager().dropWaitingHostSwitches();

        // What the host wrote before the load reaches the model first, and is then replaced
        // by the load; what could not be carried out in time is forgotten.
        if (hostParameters != nullptr && ! hostParameters->settleWaitingValues (settleMilliseconds))
            hostParameters->dropWaitingValues();
        manager.loadState (reader, false, LoadingMode::everything);
    }
    catch (const std::exception&)
    {
    }
    catch (...)
    {
    }
}
