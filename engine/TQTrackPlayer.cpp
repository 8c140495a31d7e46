#include "TQTrackPlayer.h"

#include "TQSession.h"
#include "TQSpanOps.h"
#include "TQStepClock.h"
#include "TQTrackBase.h"

#include <cmath>

namespace
{
    /** The play range as the step clock walks it. A range that reached the track past its
        setters (a damaged state) is brought into order here, so that a step index always
        stays inside the pattern. */
    struct WalkedRange
    {
        int first = 0;
        std::int64_t length = 1;

        /** The step under a step counter (already moved by the play offset). */
        std::uint8_t stepAt (std::int64_t counter) const noexcept
        {
            return (std::uint8_t) (first + TQStepClock::wrap (counter, length));
        }
    };

    WalkedRange walkedRange (TQTrackRange range) noexcept
    {
        auto first = (int) juce::jmin<std::uint8_t> (range.start, TQTrackBase::numSteps - 1);
        auto last = (int) juce::jmin<std::uint8_t> (range.end, TQTrackBase::numSteps - 1);

        if (first > last)
            std::swap (first, last);

        return { first, last - first + 1 };
    }

    /** The number of steps that the note of a step spans. */
    int joinedSteps (const TQTrackBase::Step& step) noexcept
    {
        return juce::jmax (1, step.joinEnd - step.joinStart + 1);
    }
}

TQTrackPlayer::TQTrackPlayer (TQTrackBase& t, LiveTrack& l)
    : track (t), live (&l)
{
    outputGain.setCurrentAndTargetValue (1.0f);
    previewGain.setCurrentAndTargetValue (1.0f);
}

TQTrackPlayer::TQTrackPlayer (TQTrackBase& t, Offline settings)
    : clockEnd (settings.clockEnd), track (t), live (nullptr)
{
    outputGain.setCurrentAndTargetValue (1.0f);
    previewGain.setCurrentAndTargetValue (1.0f);
}

void TQTrackPlayer::prepare (double rate)
{
    outputGain.reset (rate, TQTrackBase::gainRampSeconds);
    outputGain.setCurrentAndTargetValue (outputGain.getTargetValue());
    previewGain.reset (rate, TQTrackBase::gainRampSeconds);
    previewGain.setCurrentAndTargetValue (previewGain.getTargetValue());
}

void TQTrackPlayer::setAudible (bool audible) noexcept
{
    outputGain.setTargetValue (audible ? 1.0f : 0.0f);
}

void TQTrackPlayer::takeRequests() noexcept
{
    // A running clock keeps the step it plays when the range changes: in the same block as
    // the range, never one before or after it.
    if (track.takePublishedPattern())
    {
        const auto& played = track.getPlayedPattern();

        if (played.rangeMoves != rangeMovesTaken)
        {
            rangeMovesTaken = played.rangeMoves;
            realign (played.range.start, played.range.end);
        }
    }

    if (followRequested.load (std::memory_order_relaxed) && followRequested.exchange (false, std::memory_order_acq_rel))
        playOffset = 0;

    if (track.takeVoiceFadeOutRequest())
        track.getRenderVoice().gain.setTargetValue (0.0f);
}

void TQTrackPlayer::realign (std::uint8_t first, std::uint8_t last) noexcept
{
    if (! running)
        return;

    const auto length = (std::int64_t) last - first + 1;

    if (length <= 0)
        return;

    playOffset = (std::int16_t) ((std::int64_t) currentStep - TQStepClock::wrap (lastStepCounter, length) - first);
}

int TQTrackPlayer::midiChannel() const noexcept
{
    const int byte = live->getMidiOutputChannel();
    return byte == 0 ? 1 : juce::jmin (byte, 16);
}

void TQTrackPlayer::sendNoteOff (juce::MidiBuffer& midi, int samplePosition)
{
    if (! noteSounding || live == nullptr)
        return;

    midi.addEvent (juce::MidiMessage::noteOff (lastNoteOn.getChannel(), lastNoteOn.getNoteNumber(), (std::uint8_t) 0),
                   samplePosition);
    noteSounding = false;
    soundingNote.store (0, std::memory_order_release);
}

void TQTrackPlayer::sendNoteOn (juce::MidiBuffer& midi, int samplePosition, bool halve)
{
    if (live == nullptr)
        return;

    const auto& step = track.getPlayedPattern().steps[currentStep];
    const int velocity = juce::jmin (127, halve ? (step.volume >> 1) : (int) step.volume);
    lastNoteOn = juce::MidiMessage::noteOn (midiChannel(), step.pitch & 0x7f, (std::uint8_t) velocity);
    midi.addEvent (lastNoteOn, samplePosition);
    noteSounding = true;
    soundingNote.store ((std::uint32_t) lastNoteOn.getChannel() << 8 | (std::uint32_t) lastNoteOn.getNoteNumber(), std::memory_order_release);
}

void TQTrackPlayer::applySmoothedGain (juce::AudioBuffer<float>& buffer, int start, int numSamples,
                                 juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& gain)
{
    const int numChannels = juce::jmin (2, buffer.getNumChannels());
    auto* left = buffer.getWritePointer (0, start);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1, start) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        const float g = gain.getNextValue();
        left[i] *= g;

        if (right != nullptr)
            right[i] *= g;
    }
}

void TQTrackPlayer::updatePlayingStep (double cellLength)
{
    const double swing = track.getSettings().getSwingRatio();
    const auto t = TQStepClock::split (((double) track.getPlayhead().getPosition() + 2.0 * track.getRenderVoice().blockSize - track.getSettings().getDelaySamples()) / cellLength, swing);
    const auto z = t.counter;

    // The step and join count that the render will reach there, by its own rules.
    const auto y = walkedRange (track.getPlayedPattern().range).stepAt (z + playOffset);
    const auto& stepY = track.getPlayedPattern().steps[y];
    const int j = joinedSteps (stepY);
    int count = joinCount;

    if (lastStepCounter != z && lastStepPhase > t.partPhase)
        count = TQStepClock::nextJoinCount (count, j, stepY.joinStart == y);

    const bool newNote = lastStepCounter != z && lastNotePhase > t.joinPhase (j, count);
    live->reportPlayingStep (newNote ? y : currentStep);
}

bool TQTrackPlayer::renderVoice (const juce::AudioSourceChannelInfo& info, juce::MidiBuffer& midi, bool& wasPlaying)
{
    takeRequests();
    return renderVoiceNow (info, midi, wasPlaying);
}

void TQTrackPlayer::finish (const juce::AudioSourceChannelInfo& info, bool wasPlaying)
{
    if (finishNow (info, wasPlaying))
        announcePlaybackFinished();
}

bool TQTrackPlayer::applyInfinityRemix()
{
    // Made only when the track lock is free this moment, else at the next loop.
    if (! live->tryApplyInfinityRemix())
        return false;

    // Letting the lock go handed the remix over: the loop plays it from its first step.
    track.takePublishedPattern();
    return true;
}

void TQTrackPlayer::announcePlaybackFinished()
{
    live->announceSamplePlaybackFinished();
}

//==============================================================================
/** What the step clock holds fixed over one block: the grid, the delay and the range as the
    block found them. */
struct TQTrackPlayer::BlockGrid
{
    std::int64_t position = 0;
    int delayInSamples = 0;
    double swing = 0.5;
    double cellLength = 0.0;
    double cellTicks = 0.0;
    WalkedRange range;
};

bool TQTrackPlayer::renderVoiceNow (const juce::AudioSourceChannelInfo& info, juce::MidiBuffer& midi, bool& wasPlaying)
{
    wasPlaying = track.getRenderVoice().sample->isPlayingInWindow();

    if (info.numSamples <= 0 || info.buffer->getNumChannels() < 2)
        return false;

    beginVoiceRun (info);
    takePreview (info);

    // The grid comes with the pattern and its range, never from the settings alone.
    const double cellLength = track.getPlayhead().getCellLength (track.getPlayedPattern().quantization);
    const bool clockRuns = clockEnd < 0 || track.getPlayhead().getPosition() < clockEnd;

    if (track.getPlayhead().isPlaying() && cellLength > 0.0 && clockRuns)
        runStepClock (info, midi, cellLength);
    else if (clockRuns)
        samplesSinceStart = 0;

    finishVoiceRun (info);

    if (track.getPlayhead().isPlaying())
    {
        if (cellLength > 0.0 && live != nullptr)
            updatePlayingStep (cellLength);
    }
    else if (running && ! previewPlaying)
    {
        stopWithTransport (info, midi);
    }

    endPreviewFade (info);
    return true;
}

//==============================================================================
// The voice

void TQTrackPlayer::beginVoiceRun (const juce::AudioSourceChannelInfo& info)
{
    auto& buffer = *info.buffer;
    const int s = info.startSample;
    const int n = info.numSamples;
    auto& voice = track.getRenderVoice();
    auto& sample = *voice.sample;

    if (chokeRequested.exchange (false) && sample.isLoaded() && voice.gain.getTargetValue() != 0.0f)
        voice.gain.setTargetValue (0.0f);

    const bool loaded = sample.isLoaded() && voice.source != nullptr;

    // The voice is written only as far as the block needs it at each point: a note that
    // starts cuts the run short instead of overwriting what was written past it.
    if (loaded)
        voice.source->beginRun (buffer, s, n);

    // The tail of a voice cut near the end of the previous block.
    if (voice.fadePosition < TQTrackBase::crossfadeLength)
    {
        const int m = (int) juce::jmin ((std::int64_t) n, TQTrackBase::crossfadeLength - voice.fadePosition);

        if (loaded)
            voice.source->renderRunTo (s + m);

        for (int ch = 0; ch < 2; ++ch)
            buffer.applyGainRamp (ch, s, m, (float) (voice.fadePosition + 1) / TQTrackBase::crossfadeLength, 1.0f);

        if (! voice.fadeBuffer.hasBeenCleared() && voice.fadeBuffer.getNumSamples() >= TQTrackBase::crossfadeLength)
            for (int ch = 0; ch < 2; ++ch)
                buffer.addFrom (ch, s, voice.fadeBuffer, ch, (int) voice.fadePosition, m);

        if (voice.fadeBuffer.getNumSamples() > 0)
            voice.fadeBuffer.clear();

        voice.fadePosition += TQTrackBase::crossfadeLength;
    }
}

void TQTrackPlayer::takePreview (const juce::AudioSourceChannelInfo& info)
{
    if (live != nullptr && live->takePreviewRelease())
        previewGain.setTargetValue (0.0f);

    std::uint8_t previewNote = 60;
    float previewVelocity = 1.0f;

    if (live != nullptr && live->takePreviewRequest (previewNote, previewVelocity))
    {
        previewGain.setCurrentAndTargetValue (1.0f);
        track.triggerVoice (info, 0, false, nullptr, previewNote, previewVelocity);
        previewPlaying = true;
    }
}

void TQTrackPlayer::finishVoiceRun (const juce::AudioSourceChannelInfo& info)
{
    auto& buffer = *info.buffer;
    const int s = info.startSample;
    const int n = info.numSamples;
    auto& voice = track.getRenderVoice();

    // The rest of the voice that sounds at the block's end.
    if (voice.source != nullptr)
        voice.source->finishRun();

    if (! running || previewPlaying)
        return;

    if (outputGain.isSmoothing())
        applySmoothedGain (buffer, s, n, outputGain);
    else if (outputGain.getTargetValue() == 0.0f)
        buffer.clear (s, n);

    if (voice.gain.isSmoothing())
    {
        applySmoothedGain (buffer, s, n, voice.gain);
    }
    else if (voice.gain.getTargetValue() == 0.0f)
    {
        // A choke has faded the voice out: stop it for good.
        voice.sample->stop();

        if (voice.source != nullptr)
            voice.source->flushBuffers();

        voice.gain.setCurrentAndTargetValue (1.0f);
        buffer.clear (s, n);
    }
}

void TQTrackPlayer::stopWithTransport (const juce::AudioSourceChannelInfo& info, juce::MidiBuffer& midi)
{
    auto& buffer = *info.buffer;
    const int s = info.startSample;
    const int n = info.numSamples;
    auto& voice = track.getRenderVoice();

    // The transport has just stopped: fade out over this block.
    for (int ch = 0; ch < 2; ++ch)
        buffer.applyGainRamp (ch, s, n, 1.0f, 0.0f);

    if (voice.sample->isLoaded())
    {
        voice.sample->stop();

        if (voice.source != nullptr)
            voice.source->flushBuffers();
    }

    sendNoteOff (midi, s + n - 1);
    if (live != nullptr)
        live->resetInfinityCount();
    running = false;

    if (live != nullptr)
        live->reportRunning (false);
}

void TQTrackPlayer::endPreviewFade (const juce::AudioSourceChannelInfo& info)
{
    if (! previewPlaying || previewGain.getTargetValue() != 0.0f)
        return;

    auto& voice = track.getRenderVoice();
    bool stillFading = false;

    if (voice.sample->isLoaded())
    {
        if (previewGain.isSmoothing())
            applySmoothedGain (*info.buffer, info.startSample, info.numSamples, previewGain);

        stillFading = previewGain.isSmoothing();

        if (! stillFading)
        {
            voice.sample->stop();

            if (voice.source != nullptr)
                voice.source->flushBuffers();
        }
    }

    if (! stillFading)
    {
        previewGain.setCurrentAndTargetValue (1.0f);
        previewPlaying = false;
    }
}

//==============================================================================
// The step clock

void TQTrackPlayer::runStepClock (const juce::AudioSourceChannelInfo& info, juce::MidiBuffer& midi, double cellLength)
{
    if (! running)
    {
        playOffset = 0;
        joinCount = 0;
    }

    BlockGrid grid;
    grid.swing = track.getSettings().getSwingRatio();
    grid.position = track.getPlayhead().getPosition();
    grid.delayInSamples = track.getSettings().getDelaySamples();
    grid.range = walkedRange (track.getPlayedPattern().range);
    grid.cellLength = cellLength;
    grid.cellTicks = TQStepClock::cellTicks (track.getPlayedPattern().quantization);

    const int s = info.startSample;
    const int n = info.numSamples;

    for (int i = 0; i < n; ++i)
    {
        const int u = s + i;

        if (clockEnd >= 0 && grid.position + u >= clockEnd)
            break;   // an offline track's clock has stopped: only the voice rings on

        const auto before = samplesSinceStart++;

        if (before < grid.delayInSamples)
        {
            // Still inside the track's delay: nothing sounds, so jump to its end.
            const auto rest = (int) juce::jmin ((std::int64_t) (n - i - 1), grid.delayInSamples - before - 1);
            samplesSinceStart += rest;
            i += rest;
            continue;
        }

        i = clockSample (info, midi, grid, i);
    }
}

int TQTrackPlayer::clockSample (const juce::AudioSourceChannelInfo& info, juce::MidiBuffer& midi, const BlockGrid& grid, int i)
{
    const int u = info.startSample + i;
    auto at = TQStepClock::at (grid.position, grid.delayInSamples, u, grid.cellLength, grid.swing);

    if (! running && std::ceil (at.c) - at.c < 0.001)
        at = TQStepClock::split (std::ceil (at.c), grid.swing);

    const auto z = at.counter;
    const double p = at.partPhase;

    const auto y = grid.range.stepAt (z + playOffset);
    const auto& stepY = track.getPlayedPattern().steps[y];
    const int j = joinedSteps (stepY);

    if (lastStepCounter != z && lastStepPhase > p)
        joinCount = (std::uint8_t) TQStepClock::nextJoinCount (joinCount, j, stepY.joinStart == y);

    const double q = at.joinPhase (j, joinCount);
    const bool newNote = lastStepCounter != z && lastNotePhase > q;

    bool startNote = running && newNote;

    if (! running && (at.c >= 0.0 || newNote))
    {
        track.getRenderVoice().gain.setCurrentAndTargetValue (1.0f);
        outputGain.setCurrentAndTargetValue (outputGain.getTargetValue());
        startNote = true;
    }

    if (startNote)
        startStep (info, midi, grid, at, i, y, j);
    else if (running)
        playRepeat (info, midi, grid, at, i, j, q);

    lastNotePhase = q;
    lastStepPhase = p;
    lastStepCounter = z;

    if (! running || startNote || ! stepLookAhead)
        return i;

    return skipToNextEvent (info, grid, at, i, j, q);
}

void TQTrackPlayer::startStep (const juce::AudioSourceChannelInfo& info, juce::MidiBuffer& midi, const BlockGrid& grid,
                               const TQStepClock& at, int i, std::uint8_t y, int j)
{
    const int u = info.startSample + i;
    joinCount = 0;
    sendNoteOff (midi, u);
    currentStep = y;

    if (running && y == grid.range.first && live != nullptr)
        restartLoop();

    // Samples from the note's beginning: a clock that has only just started plays a note
    // only from its beginning.
    const auto k = (std::int64_t) (at.joinPhase (j, 0) * at.partLength * grid.cellLength);
    const auto& step = track.getPlayedPattern().steps[currentStep];

    if (! previewPlaying && step.active && (running || k == 0))
    {
        const bool halve = flamPointOf (grid, step.flam, hitsOf (step.density, currentStep), j, at.partLength) > 0.0;

        if (outputGain.getTargetValue() != 0.0f)
            sendNoteOn (midi, u, halve);

        track.triggerVoice (info, i, halve, &track.getPlayedPattern().steps[currentStep], 60, 1.0f);

        if (track.getSettings().getChokeGroup() != 0 && track.getRenderVoice().sample->isLoaded() && outputGain.getTargetValue() != 0.0f)
            track.chokeOtherTracks();
    }

    running = true;

    if (live != nullptr)
        live->reportRunning (true);
}

void TQTrackPlayer::restartLoop()
{
    if (track.getSettings().isInfinityOn())
    {
        // A count of 0, or one lowered below the passes already made, re-rolls now.
        if (live->countLoopForInfinity() >= track.getSettings().getInfinityTimes() && applyInfinityRemix())
        {
            live->resetInfinityCount();

            // While INSTANT is held its backup stays: releasing it still returns to the
            // pattern from before the press.
            if (! track.getSettings().isTemporarilyRandom())
                live->announceTemporaryRollEnded();
        }
    }

    live->announceLoopRestarted();
}

void TQTrackPlayer::playRepeat (const juce::AudioSourceChannelInfo& info, juce::MidiBuffer& midi, const BlockGrid& grid,
                                const TQStepClock& at, int i, int j, double q)
{
    const auto& sounding = track.getPlayedPattern().steps[currentStep];
    const int flam = sounding.flam;
    const int hits = hitsOf (sounding.density, currentStep);   // 1 for a plain step

    if (! (sounding.active && (hits > 1 || flam != 0) && q < 1.0))
        return;

    const int u = info.startSample + i;
    const double interval = 1.0 / hits;
    const double a = std::fmod (lastNotePhase, interval);
    const double b = std::fmod (q, interval);
    const double flamPoint = flamPointOf (grid, flam, hits, j, at.partLength);
    const bool flamHit = flamPoint > 0.0 && a < flamPoint && flamPoint <= b;

    if ((! previewPlaying && a > b) || flamHit)
    {
        const bool halve = flamPoint > 0.0 && ! flamHit;
        sendNoteOff (midi, u);

        if (outputGain.getTargetValue() != 0.0f)
            sendNoteOn (midi, u, halve);

        track.triggerVoice (info, i, halve, &track.getPlayedPattern().steps[currentStep], 60, 1.0f);
    }
}

int TQTrackPlayer::skipToNextEvent (const juce::AudioSourceChannelInfo& info, const BlockGrid& grid,
                                    const TQStepClock& at, int i, int j, double q)
{
    // Until the next step boundary or the next repeat or flam point of this step nothing
    // happens but the phases moving on: jump to just before it. The phases there are worked
    // out by the same arithmetic as sample by sample.
    const int s = info.startSample;
    const int n = info.numSamples;
    const int u = s + i;
    const auto& now = track.getPlayedPattern().steps[currentStep];
    const int hitsNow = hitsOf (now.density, currentStep);
    double nextC = at.whole + (at.second ? 1.0 : grid.swing);

    if (now.active && (hitsNow > 1 || now.flam != 0))
    {
        const double interval = 1.0 / hitsNow;
        const double base = std::floor (q / interval) * interval;
        const double flamPoint = flamPointOf (grid, now.flam, hitsNow, j, at.partLength);
        double nextQ = base + interval;

        if (flamPoint > 0.0 && flamPoint < interval)
            nextQ = juce::jmin (nextQ, base + flamPoint > q ? base + flamPoint : base + interval + flamPoint);

        nextC = juce::jmin (nextC, at.cellsAtJoinPhase (nextQ, j, joinCount));
    }

    const double samplesAhead = nextC * grid.cellLength - ((double) grid.position - grid.delayInSamples + u);

    if (! (samplesAhead > 4.0))
        return i;

    const int jumpTo = (int) juce::jmin ((double) (n - 1), (double) i + std::floor (samplesAhead) - 2.0);

    if (jumpTo <= i)
        return i;

    const auto then = TQStepClock::at (grid.position, grid.delayInSamples, s + jumpTo, grid.cellLength, grid.swing);

    if (then.counter != at.counter)
        return i;   // rounding put the boundary earlier: stay sample by sample

    lastNotePhase = then.joinPhase (j, joinCount);
    lastStepPhase = then.partPhase;
    samplesSinceStart += jumpTo - i;
    return jumpTo;
}

double TQTrackPlayer::flamPointOf (const BlockGrid& grid, int flamMs, int hits, int joined, double partLength) const
{
    // Where inside each repeat the full hit of a flam falls, as a share of the note. As in
    // the MIDI export, a flam never pushes the full hit past the next repeat (it ends two
    // ticks before it), and one of less than a tick is no flam at all.
    if (flamMs == 0)
        return 0.0;

    const double tick = 1.0 / (joined * partLength * grid.cellTicks);
    return TQStepClock::flamPoint (TQStepClock::flamShare (flamMs, track.getPlayhead().getSampleRate(), grid.cellLength), 1.0 / hits, tick);
}

int TQTrackPlayer::hitsOf (std::uint8_t stepDensity, int stepIndex) const noexcept
{
    constexpr int hitsOfTriplet = 3;
    const int density = track.getSettings().isDensityBypassed() ? 0 : juce::jmin<int> (stepDensity, 5);
    const bool triple = ! track.getPlayedPattern().triplet && track.getPlayedPattern().joinGroups[0][(size_t) (stepIndex / 4) % 8] == 3;
    return TQTrackBase::densityHits[(size_t) density] * (triple ? hitsOfTriplet : 1);
}

bool TQTrackPlayer::finishNow (const juce::AudioSourceChannelInfo& info, bool wasPlaying)
{
    auto& buffer = *info.buffer;
    const int s = info.startSample;
    const int n = info.numSamples;

    if (! previewPlaying)
    {
        const float target = track.getSettings().getVolume();
        const float x = track.getSettings().isPanBypassed() ? 0.0f : (float) track.getSettings().getPan() / 50.0f;

        // A steady volume: volume and pan are one gain per channel, applied in the same pass
        // that measures the peak.
        if (target == lastVolume && target != 0.0f && ! buffer.hasBeenCleared())
        {
            const float gains[2] = { x > 0.0f ? target * (1.0f - x) : target, x < 0.0f ? target * (1.0f + x) : target };
            float peaks[2];

            for (int ch = 0; ch < 2; ++ch)
                peaks[ch] = TQSpanOps::multiplyAndMeasure (buffer.getWritePointer (ch, s), gains[ch], n);

            if (live != nullptr)
                live->reportPeaks (peaks[0], peaks[1]);
        }
        else
        {
            for (int ch = 0; ch < 2; ++ch)
                TQSpanOps::applyGainRamp (buffer, ch, s, n, lastVolume, target);

            lastVolume = target;

            if (x > 0.0f)
                TQSpanOps::applyGainRamp (buffer, 0, s, n, 1.0f - x, 1.0f - x);
            else if (x < 0.0f)
                TQSpanOps::applyGainRamp (buffer, 1, s, n, 1.0f + x, 1.0f + x);

            if (live != nullptr)
            {
                const bool silent = buffer.hasBeenCleared();
                live->reportPeaks (silent ? 0.0f : TQSpanOps::magnitude (buffer.getReadPointer (0, s), n),
                                   silent ? 0.0f : TQSpanOps::magnitude (buffer.getReadPointer (1, s), n));
            }
        }
    }

    return live != nullptr && wasPlaying && ! live->isSamplePlayingInWindow() && live->isCueHeld();
}

