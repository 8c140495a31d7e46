/*
 * Copies up to two channels of a reader into a float buffer in chunks of 65536 frames, asking
 * between chunks whether to stop.
 */
#include "tqkAudioDecoder.h"

namespace tqk
{

bool AudioDecoder::decodeWhole (juce::AudioFormatReader& reader, juce::int64 maxLength,
                                const std::function<bool()>& cancelled, juce::AudioBuffer<float>& out)
{
    if (reader.numChannels == 0 || reader.lengthInSamples < 0 || reader.lengthInSamples > maxLength)
        return false;

    const int channels = (int) juce::jmin (2u, reader.numChannels);
    const int length = (int) reader.lengthInSamples;

    try
    {
        out.setSize (channels, length);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    constexpr int chunk = 1 << 16;

    for (int pos = 0; pos < length; pos += chunk)
    {
        if (cancelled && cancelled())
            return false;

        const int num = juce::jmin (chunk, length - pos);

        // A chunk that fails to read is silenced and the loop goes on, so the failure does not
        // make the result false.
        if (! reader.read (&out, pos, num, pos, true, channels > 1))
            out.clear (pos, num);
    }

    return true;
}

} // namespace tqk
