#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace tqtest
{

/** A fresh folder under the test run's temporary folder, removed again at the end. */
struct TempFolder
{
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("tqfixture", "", false))
    {
        folder.createDirectory();
    }

    ~TempFolder()   { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const   { return folder.getChildFile (name); }

    juce::File folder;
};

/** Writes the buffer with the given format (WAV, AIFF, FLAC or Ogg-Vorbis by the file's
    extension); WAV is written as 32-bit float so that sample values survive exactly. */
inline bool writeAudioFile (const juce::File& target, const juce::AudioBuffer<float>& data, double sampleRate,
                            int bitsPerSample = 0)
{
    std::unique_ptr<juce::AudioFormat> format;
    const auto ext = target.getFileExtension().toLowerCase();

    if (ext == ".wav")        { format = std::make_unique<juce::WavAudioFormat>();  if (bitsPerSample == 0) bitsPerSample = 32; }
    else if (ext == ".aif" || ext == ".aiff") { format = std::make_unique<juce::AiffAudioFormat>(); if (bitsPerSample == 0) bitsPerSample = 24; }
    else if (ext == ".flac")  { format = std::make_unique<juce::FlacAudioFormat>(); if (bitsPerSample == 0) bitsPerSample = 24; }
    else if (ext == ".ogg")   { format = std::make_unique<juce::OggVorbisAudioFormat>(); if (bitsPerSample == 0) bitsPerSample = 16; }
    else return false;

    target.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (target);

    if (! stream->openedOk())
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate,
                                                                              (unsigned int) data.getNumChannels(),
                                                                              bitsPerSample, {}, ext == ".ogg" ? 5 : 0));
    if (writer == nullptr)
        return false;

    stream.release();
    return writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());
}

/** A buffer of silence with a single sample of the given value at clickAt: every onset of a
    note is exact in the output (the click sits after the voice's 16-sample fade-in). */
inline juce::AudioBuffer<float> makeClick (int length, int clickAt = 64, float value = 1.0f, int channels = 1)
{
    juce::AudioBuffer<float> b (channels, length);
    b.clear();

    for (int ch = 0; ch < channels; ++ch)
        b.setSample (ch, clickAt, value);

    return b;
}

/** A buffer whose sample i holds (i + 1) / length on every channel: its values tell the read
    position exactly. */
inline juce::AudioBuffer<float> makeRamp (int length, int channels = 1)
{
    juce::AudioBuffer<float> b (channels, length);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            b.setSample (ch, i, (float) (i + 1) / (float) length);

    return b;
}

/** A constant level on every channel. */
inline juce::AudioBuffer<float> makeConstant (int length, float value, int channels = 1)
{
    juce::AudioBuffer<float> b (channels, length);

    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, length);

    return b;
}

/** A sine of the given frequency. */
inline juce::AudioBuffer<float> makeSine (int length, double frequency, double sampleRate, float level = 0.5f, int channels = 1)
{
    juce::AudioBuffer<float> b (channels, length);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            b.setSample (ch, i, level * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));

    return b;
}

/** Sample indexes at which |x| exceeds the threshold and the previous sample did not. */
inline juce::Array<int> findOnsets (const float* data, int length, float threshold = 0.05f)
{
    juce::Array<int> onsets;
    bool above = false;

    for (int i = 0; i < length; ++i)
    {
        const bool now = std::abs (data[i]) > threshold;

        if (now && ! above)
            onsets.add (i);

        above = now;
    }

    return onsets;
}

} // namespace tqtest
