/*
 * Plays a window of a sound that is held decoded in memory, and hands new sounds from the loading
 * side to the render without the render taking the lock. The loading side allocates everything in
 * prepare, swaps it in under the lock, and leaves a Sound in an atomic slot. Each playback call
 * first runs takePublished, which picks up that sound, a pending stop and the current window, then
 * works on playingSound, renderWindow and playedSamples, the render's own state. A replaced sound
 * travels back through the letGo slots and is freed on the loading side or by releaseRetired.
 */
#include "TQSampleBase.h"

#include "TQRegularFileInput.h"

#include "tqkAudioDecoder.h"

#include <algorithm>
#include <utility>
#include <cmath>

//==============================================================================
TQSampleBase::MemoryReader::MemoryReader (juce::AudioBuffer<float>&& data, double rate)
    : juce::AudioFormatReader (nullptr, "decoded sample"),
      samples (std::move (data))
{
    sampleRate = rate;
    bitsPerSample = 32;
    lengthInSamples = samples.getNumSamples();
    numChannels = (unsigned int) samples.getNumChannels();
    usesFloatingPointData = true;
}

// Reads past the end are filled with silence: with 100 samples, a read of 20 from 90 copies 10 and
// clears 10. A negative start gives silence for the whole request, even where it would reach into
// the sound.
bool TQSampleBase::MemoryReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                              juce::int64 startSampleInFile, int numSamples)
{
    const auto available = juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, lengthInSamples - startSampleInFile);
    const int numToCopy = startSampleInFile < 0 ? 0 : (int) available;

    for (int ch = 0; ch < numDestChannels; ++ch)
    {
        // The interface passes int pointers, but a reader that sets usesFloatingPointData writes
        // floats through them. A null entry is a channel the caller does not want.
        auto* dest = reinterpret_cast<float*> (destChannels[ch]);

        if (dest == nullptr)
            continue;

        dest += startOffsetInDestBuffer;

        if (ch < samples.getNumChannels() && numToCopy > 0)
            juce::FloatVectorOperations::copy (dest, samples.getReadPointer (ch, (int) startSampleInFile), numToCopy);

        if (numToCopy < numSamples)
            juce::FloatVectorOperations::clear (dest + numToCopy, numSamples - numToCopy);
    }

    return true;
}

//==============================================================================
TQSampleBase::Sound TQSampleBase::noSound;

// Takes ownership of the sound. noSound is a static object shared by all samples, so it must never
// reach a slot or the delete below.
void TQSampleBase::Retired::add (Sound* sound) noexcept
{
    if (sound == nullptr || sound == &noSound)
        return;

    for (auto& slot : sounds)
    {
        if (slot == nullptr)
        {
            slot.reset (sound);
            return;
        }
    }

    jassertfalse;   // more than an install can hand back
    delete sound;
}

TQSampleBase::TQSampleBase (juce::AudioFormatManager* fm)
    : formatManager (fm)
{
    fadeGain.setCurrentAndTargetValue (1.0f);
}

TQSampleBase::~TQSampleBase()
{
    // The owner is gone from the render by now. The decoded samples are let go after the
    // lock: freeing a long file takes a while.
    Prepared old;

    {
        const TQRenderLock::ScopedLockType sl (lock);
        loaded = false;
        old.samples = std::move (decoded);
    }

    // A sound may still wait here if the render never made a call after the last install.
    old.retired.add (incoming.exchange (nullptr));
    old.retired.add (std::exchange (playingSound, &noSound));

    for (auto& slot : letGo)
        old.retired.add (slot.exchange (nullptr));
}

void TQSampleBase::prepareToPlay (int, double)
{
}

void TQSampleBase::releaseResources()
{
}

tqk::File TQSampleBase::getFile() const
{
    const TQRenderLock::ScopedLockType sl (lock);
    return file;
}

//==============================================================================
void TQSampleBase::takePublished() noexcept
{
    // The exchange with null takes each published sound exactly once, and its acquire side makes
    // the contents written before the publish visible here.
    if (auto* arrived = incoming.exchange (nullptr, std::memory_order_acq_rel))
    {
        // A new file stops the voice; the old sound goes back to the loading side to be freed.
        auto* old = std::exchange (playingSound, arrived);

        if (old != &noSound)
        {
            for (auto& slot : letGo)
            {
                Sound* empty = nullptr;

                // Only an empty slot is filled, so a sound still waiting to be freed is never
                // overwritten. Nothing is deleted on this path.
                if (slot.compare_exchange_strong (empty, old, std::memory_order_acq_rel))
                {
                    old = nullptr;
                    break;
                }
            }

            jassert (old == nullptr);   // every install takes the let-go sounds first
            soundLetGo();
        }

        playing = false;
        sounding.store (false, std::memory_order_relaxed);
        // Puts the position at the end, so the new sound stays silent until restart sets it back
        // to 0.
        playedSamples = arrived->length;
        readPosition = 0;
    }

    // The plain load comes first so that the usual case, no stop pending, costs no atomic
    // exchange.
    if (stopRequested.load (std::memory_order_relaxed) && stopRequested.exchange (false, std::memory_order_acq_rel))
    {
        playing = false;
        sounding.store (false, std::memory_order_relaxed);
    }

    // The window as written last; while a change is being written, the one read before.
    const auto before = windowSequence.load (std::memory_order_acquire);

    // An odd count means a write is under way. If the count is even but differs on the second
    // look, the four values may be mixed and are dropped; the render keeps its earlier window
    // instead of waiting. A count of 6 that has become 7 or 8 is such a case.
    if ((before & 1u) == 0)
    {
        const Window w { windowStart.load (std::memory_order_relaxed), windowEnd.load (std::memory_order_relaxed),
                         windowFadeIn.load (std::memory_order_relaxed), windowFadeOut.load (std::memory_order_relaxed) };
        std::atomic_thread_fence (std::memory_order_acquire);

        if (windowSequence.load (std::memory_order_relaxed) == before)
            renderWindow = w;
    }
}

// The callers hold the sample lock. The letGo slots are emptied before the new sound is offered,
// so the render has room for the one it drops on taking it. A published sound that the render had
// not yet taken comes back from incoming and is retired too.
void TQSampleBase::publish (Sound* sound, Retired& retired) noexcept
{
    for (auto& slot : letGo)
        retired.add (slot.exchange (nullptr, std::memory_order_acq_rel));

    retired.add (incoming.exchange (sound, std::memory_order_acq_rel));
}

// False means that nothing was freed and the caller has to try again later, as
// TQSample::handleAsyncUpdate does by raising its flag. The exchanges let this run beside publish:
// each sound goes to only one of them.
bool TQSampleBase::releaseRetired()
{
    // Never inside a render lock: a long sample takes milliseconds to free. The renderer
    // no longer reads what it has put here.
    if (TQRenderLock::isMessageThreadHolding() || TQRenderLock::isHeldByThisThread())
        return false;

    for (auto& slot : letGo)
        delete slot.exchange (nullptr, std::memory_order_acq_rel);

    return true;
}

// The caller holds the sample lock, since two writers at once would spoil the count. The plain
// window is for readers under the lock, the atomics are for the render. The count goes from even
// to odd and back to even, for example 4, 5, 6.
void TQSampleBase::setWindowLocked (const Window& w) noexcept
{
    window = w;

    const auto n = windowSequence.load (std::memory_order_relaxed);
    windowSequence.store (n + 1, std::memory_order_relaxed);
    // Keeps the new values from becoming visible before the odd count that marks them as
    // unfinished.
    std::atomic_thread_fence (std::memory_order_release);
    windowStart.store (w.start, std::memory_order_relaxed);
    windowEnd.store (w.end, std::memory_order_relaxed);
    windowFadeIn.store (w.fadeIn, std::memory_order_relaxed);
    windowFadeOut.store (w.fadeOut, std::memory_order_relaxed);
    windowSequence.store (n + 2, std::memory_order_release);
}

// Both edges are rounded down to whole samples before subtracting: a length of 1000 with a window
// of 0.25 to 0.5 gives 500 - 250 = 250.
juce::int64 TQSampleBase::windowLengthOf (const Sound& sound) const noexcept
{
    const auto total = (double) sound.length;
    const auto a = (juce::int64) std::floor (total * renderWindow.start);
    const auto b = (juce::int64) std::floor (total * renderWindow.end);
    return juce::jmax ((juce::int64) 0, b - a);
}

bool TQSampleBase::isPlayingInWindow()
{
    takePublished();
    return playing.load() && playedSamples < windowLengthOf (*playingSound);
}

double TQSampleBase::getPlayingSampleRate()
{
    takePublished();
    return playingSound->sampleRate;
}

void TQSampleBase::restart()
{
    // Has to come before the note is started: a new sound or an old stop request picked up by a
    // later call would otherwise clear playing and swallow this note.
    takePublished();
    playedSamples = 0;
    fadeGain.setCurrentAndTargetValue (1.0f);
    playing = true;
    sounding.store (playingSound->samples != nullptr && windowLengthOf (*playingSound) > 0, std::memory_order_relaxed);
}

void TQSampleBase::stop()
{
    takePublished();
    playing = false;
    // The full length is at least as long as a window inside the file, so the position counts as
    // past the end whatever the window becomes.
    playedSamples = playingSound->length;
    sounding.store (false, std::memory_order_relaxed);
}

void TQSampleBase::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    readWindow (info);
}

// Returns how many samples of the window were used, which is less than the request when the window
// ends inside the block. The rest of the range is cleared, so the caller gets a completely written
// range in each case.
int TQSampleBase::readWindow (const juce::AudioSourceChannelInfo& info)
{
    takePublished();

    auto& buffer = *info.buffer;
    const int s = info.startSample;
    const int n = info.numSamples;

    if (n <= 0)
        return 0;

    // Silence wherever the file is not copied in: the whole range, or what is left around the copy.
    auto clearOutside = [&buffer, s, n] (int copyStart, int copyEnd)
    {
        // Called with (s, s) the first clear is empty and the second covers the whole range.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            buffer.clear (ch, s, copyStart - s);
            buffer.clear (ch, copyEnd, s + n - copyEnd);
        }
    };

    const auto& sound = *playingSound;
    const auto* decodedSamples = sound.samples.get();

    if (! playing.load() || decodedSamples == nullptr)
    {
        sounding.store (false, std::memory_order_relaxed);
        clearOutside (s, s);
        return 0;
    }

    const auto total = sound.length;
    const auto a = (juce::int64) std::floor ((double) total * renderWindow.start);
    const auto w = windowLengthOf (sound);

    if (playedSamples >= w)
    {
        sounding.store (false, std::memory_order_relaxed);
        clearOutside (s, s);
        return 0;
    }
    const auto rem = w - playedSamples;
    const int r = (int) juce::jmin (rem, (juce::int64) n);
    const bool backwards = reverse.load();

    // Backwards, the window is measured from the end of the file, as if the file itself had been
    // turned round. With total 1000, a 100 and w 300, forward play covers 100 to 399; a first
    // backward block of 64 reads from 836 and plays 899 down to 836.
    readPosition = backwards ? total - r - playedSamples - a : a + playedSamples;
    shownReadPosition.store (readPosition, std::memory_order_relaxed);

    // The window lies inside the file; a damaged one reads as silence where it leaves it.
    const auto from = juce::jlimit ((juce::int64) 0, total, readPosition);
    const auto to = juce::jlimit ((juce::int64) 0, total, readPosition + r);
    const int skip = (int) (from - readPosition);
    const int count = (int) (to - from);
    const int sourceChannels = decodedSamples->getNumChannels();

    if (count > 0 && sourceChannels > 0)
    {
        // In a backward block the highest file samples come first, so a part cut off beyond the
        // file's end leaves its gap at the start of the output; forwards it is the part before the
        // file's start.
        const int copyStart = s + (backwards ? (int) (readPosition + r - to) : skip);
        clearOutside (copyStart, copyStart + count);
    }
    else
    {
        clearOutside (s, s);
    }

    for (int ch = 0; ch < buffer.getNumChannels() && count > 0 && sourceChannels > 0; ++ch)
    {
        // Output channels beyond the source's last one repeat it, so a mono file sounds on both
        // sides.
        const auto* src = decodedSamples->getReadPointer (juce::jmin (ch, sourceChannels - 1), (int) from);

        // Backwards, output sample i holds file sample readPosition + r - 1 - i.
        if (backwards)
            std::reverse_copy (src, src + count, buffer.getWritePointer (ch, s + (int) (readPosition + r - to)));
        else
            juce::FloatVectorOperations::copy (buffer.getWritePointer (ch, s + skip), src, count);
    }

    const int numChannelsOut = buffer.getNumChannels();

    // A short fade where the window ends, so that a cut-off sound does not click.
    if (rem <= n)
    {
        // Covers the last 16 samples of the window, or fewer if less is left for this block: rem
        // 100 ramps from offset 84, rem 5 ramps over all 5.
        const int m = (int) juce::jmin ((juce::int64) 16, rem);
        const int from = s + (int) juce::jmax ((juce::int64) 0, rem - 16);

        for (int ch = 0; ch < numChannelsOut; ++ch)
            buffer.applyGainRamp (ch, from, m, 1.0f, 0.0f);
    }

    const auto fi = (juce::int64) std::floor ((double) w * renderWindow.fadeIn);
    const auto fo = (juce::int64) std::floor ((double) w * renderWindow.fadeOut);
    float g = fadeGain.getCurrentValue();

    // restart leaves the gain at 1, so without this the first block would never enter the fade-in
    // branch below.
    if (fi > 0 && playedSamples == 0)
        g = 0.0f;

    auto rampTo = [this, g] (juce::int64 steps, float target)
    {
        // reset also drops the ramp under way and jumps to its target, so the current gain is put
        // back before the new target is set.
        fadeGain.reset ((int) juce::jmax ((juce::int64) 1, steps));
        fadeGain.setCurrentAndTargetValue (g);
        fadeGain.setTargetValue (target);
    };

    // The ramp is worked out anew for each block from the gain reached so far, so a window or fade
    // changed during play is followed without a jump. With fi 1000 and blocks of 512, the first
    // ends at 0.512 and the second has 488 steps left. A fade-out entered at 720 of 1000 takes the
    // remaining 280. A gain below 1 outside both fades returns to 1 within 16 samples.
    if (fi > 0 && playedSamples < fi && g < 1.0f)
        rampTo (fi - playedSamples, 1.0f);
    else if (playedSamples > w - fo && g > 0.0f)
        rampTo (rem, 0.0f);
    else if (g < 1.0f)
        rampTo (16, 1.0f);

    if (fadeGain.isSmoothing())
    {
        const float endValue = fadeGain.skip (r);

        for (int ch = 0; ch < numChannelsOut; ++ch)
            buffer.applyGainRamp (ch, s, r, g, endValue);
    }
    else if (fadeGain.getCurrentValue() < 1.0f)
    {
        buffer.applyGain (s, r, fadeGain.getCurrentValue());
    }

    playedSamples += r;
    sounding.store (playedSamples < w, std::memory_order_relaxed);
    return r;
}

//==============================================================================
std::unique_ptr<TQSampleBase::MemoryReader> TQSampleBase::openReader (juce::AudioFormatManager& formats,
                                                                       const juce::File& file,
                                                                       const std::function<bool()>& shouldExit)
{
    std::unique_ptr<juce::AudioFormatReader> reader;

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);

        if (! format->canHandleFile (file))
            continue;

        auto stream = TQRegularFileInput::open (file, TQRegularFileInput::maxAudioFileBytes);

        // The first format that accepts the file decides; no other is tried after it.
        if (stream == nullptr)
            break;

        // The format takes over the stream, and true makes it delete the stream if no reader can
        // be made.
        reader.reset (format->createReaderFor (stream.release(), true));
        break;
    }

    if (reader == nullptr)
        return nullptr;

    // The rate test is written as a negation so that NaN, which fails every comparison, is refused
    // too.
    if (reader->numChannels == 0 || reader->lengthInSamples <= 0
         || ! (reader->sampleRate > 0.0) || ! std::isfinite (reader->sampleRate))
        return nullptr;

    // Every file is decoded whole here, on the loading thread, so that the render only ever
    // copies from memory.
    juce::AudioBuffer<float> data;

    if (! tqk::AudioDecoder::decodeWhole (*reader, maxDecodedLength, shouldExit, data))
        return nullptr;

    return std::make_unique<MemoryReader> (std::move (data), reader->sampleRate);
}

void TQSampleBase::installReader (std::unique_ptr<MemoryReader> reader, const tqk::File& source)
{
    auto prepared = prepare (std::move (reader), source);
    // What was replaced is left in prepared and freed on return, after installPrepared has let go
    // of the lock.
    installPrepared (prepared);
}

TQSampleBase::Prepared TQSampleBase::prepare (std::unique_ptr<MemoryReader> reader, const tqk::File& source)
{
    jassert (reader != nullptr);
    // The samples are moved, not copied, which leaves the reader empty.
    return prepare (std::make_shared<juce::AudioBuffer<float>> (std::move (reader->samples)), reader->sampleRate, source);
}

TQSampleBase::Prepared TQSampleBase::prepare (std::shared_ptr<const juce::AudioBuffer<float>> samples, double rate,
                                              const tqk::File& source)
{
    jassert (samples != nullptr);

    Prepared p;
    p.samples = std::move (samples);
    p.file = source;
    // The Sound holds its own share of the buffer, so the render can play on after decoded has
    // been replaced.
    p.sound = std::make_unique<Sound> (Sound { p.samples, rate, (juce::int64) p.samples->getNumSamples(), p.samples->getNumChannels() });
    return p;
}

// Afterwards p holds the old buffer, file and sounds, so the caller should let it go outside the
// lock. LoadFileJob calls this with the sample lock already held, so the lock has to be
// re-entrant.
void TQSampleBase::installPrepared (Prepared& p) noexcept
{
    jassert (p.sound != nullptr);

    const TQRenderLock::ScopedLockType sl (lock);
    loaded = false;
    std::swap (decoded, p.samples);
    std::swap (file, p.file);
    sampleRate = p.sound->sampleRate;
    lengthInSamples = p.sound->length;
    numChannels = (std::uint8_t) juce::jmin (2, p.sound->numChannels);
    publish (p.sound.release(), p.retired);
    // Set last, so that loaded does not read true while the fields above are being replaced.
    loaded = true;
}

std::shared_ptr<const juce::AudioBuffer<float>> TQSampleBase::shareDecodedSamples() const
{
    const TQRenderLock::ScopedLockType sl (lock);
    return decoded;
}

// Everything is read under one lock, so the samples, window and direction belong together. Without
// a loaded file the samples stay null.
TQSampleBase::Playable TQSampleBase::sharePlayable() const
{
    Playable p;
    const TQRenderLock::ScopedLockType sl (lock);

    if (loaded.load())
        p.samples = decoded;

    p.sampleRate = sampleRate.load();
    p.window = window;
    p.reversed = reverse.load();
    return p;
}

void TQSampleBase::removeReader (Prepared& replaced)
{
    const TQRenderLock::ScopedLockType sl (lock);
    loaded = false;
    replaced.samples = std::move (decoded);
    std::swap (file, replaced.file);
    lengthInSamples = 0;
    numChannels = 0;
    // noSound is published instead of null because takePublished reads null as no news and would
    // keep playing the old sound.
    publish (&noSound, replaced.retired);
}
