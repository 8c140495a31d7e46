#include "TQSampleBase.h"

#include "TQRegularFileInput.h"

#include "tqkAudioDecoder.h"

#include <algorithm>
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

bool TQSampleBase::MemoryReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                              juce::int64 startSampleInFile, int numSamples)
{
    const auto available = juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, lengthInSamples - startSampleInFile);
    const int numToCopy = startSampleInFile < 0 ? 0 : (int) available;

    for (int ch = 0; ch < numDestChannels; ++ch)
    {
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
TQSampleBase::TQSampleBase (juce::AudioFormatManager* fm)
    : formatManager (fm)
{
    fadeGain.setCurrentAndTargetValue (1.0f);
}

TQSampleBase::~TQSampleBase()
{
    // The decoded samples are let go after the lock: freeing a long file takes a while.
    std::shared_ptr<const juce::AudioBuffer<float>> old;
    {
        const TQRenderLock::ScopedLockType sl (lock);
        loaded = false;
        old = std::move (decoded);
    }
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

juce::int64 TQSampleBase::getWindowLength() const noexcept
{
    const auto total = (double) lengthInSamples.load();
    const auto a = (juce::int64) std::floor (total * startPosition);
    const auto b = (juce::int64) std::floor (total * endPosition);
    return juce::jmax ((juce::int64) 0, b - a);
}

bool TQSampleBase::isPlayingInWindow() const
{
    const TQRenderLock::ScopedLockType sl (lock);
    return playing.load() && playedSamples < getWindowLength();
}

void TQSampleBase::restart()
{
    const TQRenderLock::ScopedLockType sl (lock);
    playedSamples = 0;
    fadeGain.setCurrentAndTargetValue (1.0f);
    playing = true;
}

void TQSampleBase::stop()
{
    const TQRenderLock::ScopedLockType sl (lock);
    playing = false;
    playedSamples = lengthInSamples.load();
}

void TQSampleBase::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    readWindow (info);
}

int TQSampleBase::readWindow (const juce::AudioSourceChannelInfo& info)
{
    const TQRenderLock::ScopedLockType sl (lock);

    auto& buffer = *info.buffer;
    const int s = info.startSample;
    const int n = info.numSamples;

    if (n <= 0)
        return 0;

    // Silence wherever the file is not copied in: the whole range, or what is left around the copy.
    auto clearOutside = [&buffer, s, n] (int copyStart, int copyEnd)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            buffer.clear (ch, s, copyStart - s);
            buffer.clear (ch, copyEnd, s + n - copyEnd);
        }
    };

    if (! loaded.load() || ! playing.load() || decoded == nullptr)
    {
        clearOutside (s, s);
        return 0;
    }

    const auto total = lengthInSamples.load();
    const auto a = (juce::int64) std::floor ((double) total * startPosition);
    const auto w = getWindowLength();

    if (playedSamples >= w)
    {
        clearOutside (s, s);
        return 0;
    }

    const auto rem = w - playedSamples;
    const int r = (int) juce::jmin (rem, (juce::int64) n);
    const bool backwards = reverse.load();

    readPosition = backwards ? total - r - playedSamples - a : a + playedSamples;
    shownReadPosition.store (readPosition, std::memory_order_relaxed);

    // The window lies inside the file; a damaged one reads as silence where it leaves it.
    const auto from = juce::jlimit ((juce::int64) 0, total, readPosition);
    const auto to = juce::jlimit ((juce::int64) 0, total, readPosition + r);
    const int skip = (int) (from - readPosition);
    const int count = (int) (to - from);
    const int sourceChannels = decoded->getNumChannels();

    if (count > 0 && sourceChannels > 0)
    {
        const int copyStart = s + (backwards ? (int) (readPosition + r - to) : skip);
        clearOutside (copyStart, copyStart + count);
    }
    else
    {
        clearOutside (s, s);
    }

    for (int ch = 0; ch < buffer.getNumChannels() && count > 0 && sourceChannels > 0; ++ch)
    {
        const auto* src = decoded->getReadPointer (juce::jmin (ch, sourceChannels - 1), (int) from);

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
        const int m = (int) juce::jmin ((juce::int64) 16, rem);
        const int from = s + (int) juce::jmax ((juce::int64) 0, rem - 16);

        for (int ch = 0; ch < numChannelsOut; ++ch)
            buffer.applyGainRamp (ch, from, m, 1.0f, 0.0f);
    }

    const auto fi = (juce::int64) std::floor ((double) w * fadeIn);
    const auto fo = (juce::int64) std::floor ((double) w * fadeOut);
    float g = fadeGain.getCurrentValue();

    if (fi > 0 && playedSamples == 0)
        g = 0.0f;

    auto rampTo = [this, g] (juce::int64 steps, float target)
    {
        fadeGain.reset ((int) juce::jmax ((juce::int64) 1, steps));
        fadeGain.setCurrentAndTargetValue (g);
        fadeGain.setTargetValue (target);
    };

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

        if (stream == nullptr)
            break;

        reader.reset (format->createReaderFor (stream.release(), true));
        break;
    }

    if (reader == nullptr)
        return nullptr;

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

std::shared_ptr<const juce::AudioBuffer<float>> TQSampleBase::installReader (std::unique_ptr<MemoryReader> reader,
                                                                              const tqk::File& source)
{
    auto prepared = prepare (std::move (reader), source);
    installPrepared (prepared);
    return std::move (prepared.samples);
}

TQSampleBase::Prepared TQSampleBase::prepare (std::unique_ptr<MemoryReader> reader, const tqk::File& source)
{
    jassert (reader != nullptr);

    Prepared p;
    p.sampleRate = reader->sampleRate;
    p.samples = std::make_shared<juce::AudioBuffer<float>> (std::move (reader->samples));
    p.numChannels = (std::uint8_t) juce::jmin (2, p.samples->getNumChannels());
    p.length = (juce::int64) p.samples->getNumSamples();
    p.file = source;
    return p;
}

void TQSampleBase::installPrepared (Prepared& p) noexcept
{
    const TQRenderLock::ScopedLockType sl (lock);
    loaded = false;
    std::swap (decoded, p.samples);
    std::swap (file, p.file);
    sampleRate = p.sampleRate;
    lengthInSamples = p.length;
    numChannels = p.numChannels;
    playedSamples = p.length;
    playing = false;
    loaded = true;
}

std::shared_ptr<const juce::AudioBuffer<float>> TQSampleBase::shareDecodedSamples() const
{
    const TQRenderLock::ScopedLockType sl (lock);
    return decoded;
}

std::shared_ptr<const juce::AudioBuffer<float>> TQSampleBase::removeReader()
{
    std::shared_ptr<const juce::AudioBuffer<float>> old;

    {
        const TQRenderLock::ScopedLockType sl (lock);
        loaded = false;
        playing = false;
        old = std::move (decoded);
        file = {};
        lengthInSamples = 0;
        numChannels = 0;
        playedSamples = 0;
    }

    return old;
}
