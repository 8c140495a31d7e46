/*
 * Holds the part of a track that the render needs: a lock-free handover of the pattern, the start
 * of a note with a short crossfade, and two pattern helpers. Edits change the members under the
 * track lock; releasing the lock publishes a whole copy, which the render picks up without
 * waiting. Three copies change hands by index, so the writer and the reader never touch the same
 * one. prepareToPlay must run before a note can sound, because it builds the source and sizes the
 * fade buffer that triggerVoice requires.
 */
#include "TQTrackBase.h"

#include <algorithm>
#include <cmath>
#include <set>

TQTrackBase::TQTrackBase (TQPlayhead& p)
    : playhead (&p)
{
    voice.gain.setCurrentAndTargetValue (1.0f);

    // Every copy starts as a valid pattern, so a read before the first edit finds the track's
    // defaults.
    lastPublished = currentPattern();
    playedPattern = lastPublished;
    patternCopies.fill (lastPublished);

    lock.setReleaseHook ([] (void* context) noexcept
    {
        auto* track = static_cast<TQTrackBase*> (context);

        // While batchDepth is above zero a release publishes nothing, so the render keeps the
        // previous pattern until a release at depth zero shows all the edits together.
        if (track->batchDepth.load (std::memory_order_relaxed) == 0)
            track->publishPattern();
    }, this);
}

TQTrackBase::PlayedPattern TQTrackBase::currentPattern() const noexcept
{
    PlayedPattern p;
    p.steps = steps;
    p.joinGroups = joinGroups;
    p.range = range;
    p.quantization = settings.getQuantization();
    p.triplet = settings.isTripletMode();
    p.rangeMoves = rangeMoves;
    return p;
}

// Reads and writes plain members, so the caller holds the track lock. An unchanged pattern returns
// early and raises no newerBit.
void TQTrackBase::publishPattern() noexcept
{
    if (lastPublished.steps == steps && lastPublished.joinGroups == joinGroups && lastPublished.range == range
         && lastPublished.quantization == settings.getQuantization() && lastPublished.triplet == settings.isTripletMode()
         && lastPublished.rangeMoves == rangeMoves)
        return;

    lastPublished = currentPattern();
    patternCopies[backCopy] = lastPublished;
    // The filled copy goes to the middle and the one that was there becomes the next to write. The
    // release half of the exchange makes the copy's contents visible before its index.
    backCopy = (std::uint8_t) (middleCopy.exchange ((std::uint8_t) (backCopy | newerBit), std::memory_order_acq_rel) & 3);
}

// For one reader at a time, since frontCopy is not atomic. The relaxed load is only a cheap look;
// the exchange acquires the contents. It hands back frontCopy without newerBit, so a second call
// returns false until something new is published.
bool TQTrackBase::takePublishedPattern() noexcept
{
    if ((middleCopy.load (std::memory_order_relaxed) & newerBit) == 0)
        return false;

    frontCopy = (std::uint8_t) (middleCopy.exchange (frontCopy, std::memory_order_acq_rel) & 3);
    playedPattern = patternCopies[frontCopy];
    return true;
}

TQTrackBase::~TQTrackBase() = default;

float TQTrackBase::velocityToGain (int velocity) noexcept
{
    // Maps 127 to 0 dB (gain 1) and 64 to about -11.9 dB (gain 0.25); 0 lands exactly on -24 dB
    // and is made silent.
    const float db = (float) (velocity - 127) * 24.0f / 127.0f;
    return db > -24.0f ? juce::Decibels::decibelsToGain (db, -1000.0f) : 0.0f;
}

void TQTrackBase::prepareToPlay (int newBlockSize)
{
    voice.blockSize = newBlockSize;

    // Whatever reached the pattern without its lock is the render's from the first block.
    {
        const TQRenderLock::ScopedLockType sl (lock);
        publishPattern();
    }

    takePublishedPattern();

    // The voice lives as long as the track and reads whatever file its sample holds, so a
    // newly loaded file needs nothing built on the audio thread.
    if (voice.source == nullptr && voice.sample != nullptr)
        voice.source = std::make_unique<TQAudioSource> (voice.sample);

    if (voice.source != nullptr)
        voice.source->prepare (juce::jmax (1, voice.blockSize));

    if (voice.fadeBuffer.getNumChannels() != 2 || voice.fadeBuffer.getNumSamples() != crossfadeLength)
        voice.fadeBuffer.setSize (2, crossfadeLength);

    voice.fadeBuffer.clear();
    voice.fadePosition = crossfadeLength;
    voice.gain.reset (playhead->getSampleRate(), gainRampSeconds);
    voice.gain.setCurrentAndTargetValue (voice.gain.getTargetValue());
}

void TQTrackBase::releaseResources()
{
    if (voice.source != nullptr)
        voice.source->release();

    // The empty buffer also makes triggerVoice return early until prepareToPlay sizes it again.
    voice.fadeBuffer.setSize (0, 0);
}

void TQTrackBase::triggerVoice (const juce::AudioSourceChannelInfo& info, int offset, bool halve,
                                const Step* step, std::uint8_t note, float velocity)
{
    if (voice.sample == nullptr || ! voice.sample->isLoaded() || voice.source == nullptr)
        return;

    auto& buffer = *info.buffer;
    const int s = info.startSample;
    const int r = info.numSamples - offset;

    if (r <= 0 || voice.fadeBuffer.getNumSamples() < crossfadeLength || buffer.getNumChannels() < 2)
        return;

    // The voice that is cut is needed only as far as its tail reaches.
    const int m = juce::jmin (crossfadeLength, r);
    voice.source->renderRunTo (s + offset + m);

    // A sounding voice is cut: keep its next 16 samples as a tail that fades out.
    if (voice.sample->isPlaying())
    {
        const bool silent = buffer.hasBeenCleared();

        for (int ch = 0; ch < 2; ++ch)
        {
            if (silent)
                voice.fadeBuffer.clear (ch, 0, m);
            else
                voice.fadeBuffer.copyFrom (ch, 0, buffer, ch, s + offset, m);
        }

        // Near the block's end the buffer holds only part of the tail: with 6 samples left, the
        // other 10 are pulled from the source before it is restarted.
        if (r < crossfadeLength)
        {
            voice.source->finishRun();
            voice.source->getNextAudioBlock (juce::AudioSourceChannelInfo (&voice.fadeBuffer, m, crossfadeLength - m));
        }

        for (int ch = 0; ch < 2; ++ch)
            voice.fadeBuffer.applyGainRamp (ch, 0, crossfadeLength, 1.0f, 0.0f);
    }

    const int pitch = step == nullptr ? note : step->pitch;
    // Pitch 60 with tune 0 plays at the original speed. A 44100 Hz sample at 48000 Hz with pitch
    // 72 gives 0.91875 * 2 = 1.8375.
    const double ratio = (voice.sample->getPlayingSampleRate() / playhead->getSampleRate())
                         * std::pow (2.0, (double) (settings.getTune() + pitch - 60) / 12.0);

    voice.sample->restart();
    voice.source->flushBuffers();
    voice.source->setResamplingRatio (juce::jmax (1.0e-6, ratio));

    if (step == nullptr)
    {
        voice.source->gain = velocity;
        voice.source->pan = 0.0f;
    }
    else
    {
        // Halves the volume value, not the gain: 127 becomes 63, about 12 dB quieter.
        const int v = halve ? (step->volume >> 1) : step->volume;
        voice.source->gain = velocityToGain (v);
        voice.source->pan = settings.isPanBypassed() ? 0.0f : (float) step->pan / 50.0f;
    }

    // The new note runs to the end of the range; here only its crossfade is needed, the
    // renderer writes the rest when it gets there (or a later note cuts it short).
    voice.fadePosition = juce::jmin (r, crossfadeLength);
    voice.source->beginRun (buffer, s + offset, r);
    voice.source->renderRunTo (s + offset + (int) voice.fadePosition);

    // The ramp ends where the block cuts it, at 6/16 for 6 samples, so the fade-in can go on from
    // there. It comes before the tail is added, which already carries its own fade.
    for (int ch = 0; ch < 2; ++ch)
        buffer.applyGainRamp (ch, s + offset, (int) voice.fadePosition, 0.0f, (float) voice.fadePosition / (float) crossfadeLength);

    if (! voice.fadeBuffer.hasBeenCleared())
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.addFrom (ch, s + offset, voice.fadeBuffer, ch, 0, (int) voice.fadePosition);

        // A tail cut by the block's end stays in the buffer, with fadePosition marking how much
        // was mixed.
        if (voice.fadePosition == crossfadeLength)
            voice.fadeBuffer.clear();
    }
}

//==============================================================================
std::uint8_t TQTrackBase::computeComplexity (const Pattern& steps, TQTrackRange range)
{
    if (range.start > range.end || range.end >= TQTrackBase::numSteps)
        return 0;

    int active = 0;
    std::set<int> pitches, densities, volumes, pans;

    for (int i = range.start; i <= range.end; ++i)
    {
        const auto& s = steps[(size_t) i];

        if (! s.active)
            continue;

        ++active;
        pitches.insert (s.pitch);
        densities.insert (s.density);
        volumes.insert (s.volume);
        pans.insert (s.pan);
    }

    // Active steps count only up to half the range; a range of one step gives 0 here and would
    // otherwise divide by zero.
    const int half = (range.end - range.start + 1) / 2;

    if (half == 0)
        return 0;

    float x = (densities.size() > 1 ? 0.25f : 0.0f);
    x += (float) std::min (active, half) / (float) half * 8.0f;
    x += (float) std::min ((int) pitches.size(), 3) / 3.0f;
    x += (float) std::min ((int) volumes.size(), 2) * 0.5f * 0.5f;
    x += (pans.size() > 1 ? 0.25f : 0.0f);

    // The parts add up to at most 10. Four identical active steps in a range of 16 give 4 + 0.33 +
    // 0.25 = 4.58, which scales to 2.29 and rounds to 2.
    return (std::uint8_t) juce::jlimit (0, 5, (int) std::roundf (x / 10.0f * 5.0f));
}

// Checks each group alone, so one bad value falls back to its default without losing the others.
// The first grid takes 1 to 4, the second only 1 or 3.
TQTrackBase::JoinGroups TQTrackBase::validJoinGroups (const JoinGroups& stored) noexcept
{
    auto groups = defaultJoinGroups;

    for (size_t g = 0; g < 8; ++g)
    {
        if (stored[0][g] >= 1 && stored[0][g] <= 4)
            groups[0][g] = stored[0][g];

        if (stored[1][g] == 1 || stored[1][g] == 3)
            groups[1][g] = stored[1][g];
    }

    return groups;
}
