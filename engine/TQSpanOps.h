#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The few whole-span operations of the mix and the meters, in 256-bit vectors where the
    processor has them (chosen once at start). Each gives exactly what the plain loop gives:
    the adds are the same adds, and a peak is the same largest magnitude. */
struct TQSpanOps
{
    /** dest[i] += src[i] for i in 0 .. n - 1. */
    static void add (float* dest, const float* src, int n) noexcept;

    /** The largest |x| of the n samples (0 for none). */
    static float magnitude (const float* data, int n) noexcept;

    /** data[i] *= gain for i in 0 .. n - 1. */
    static void multiply (float* data, float gain, int n) noexcept;

    /** multiply, then magnitude of the result, in one pass over the data. */
    static float multiplyAndMeasure (float* data, float gain, int n) noexcept;

    /** What juce::AudioBuffer::applyGainRamp does to one channel's range, with the steady
        case multiplied here. */
    static void applyGainRamp (juce::AudioBuffer<float>& buffer, int channel, int start, int n,
                               float startGain, float endGain) noexcept;
};
