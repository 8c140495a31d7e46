#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A second-order filter written as a recursion of two states, for one or two channels:
        states' = A states + B x,   y = C states + D x.
    Any two-pole filter fits it (the track's state-variable filter, the voice's low-pass), and
    the audio loop is then the same short chain of multiply-adds, several samples per step
    (two, or four where the processor has 256-bit vectors and fused multiply-adds). */
class TQTwoStateFilter
{
public:
    struct Coefficients
    {
        float a11 = 1.0f, a12 = 0.0f, a21 = 0.0f, a22 = 1.0f;
        float b1 = 0.0f, b2 = 0.0f;
        float c1 = 0.0f, c2 = 0.0f, d = 1.0f;
    };

    void setCoefficients (const Coefficients& newCoefficients) noexcept;

    /** Filters numSamples of left and, when it is not null, right in place. */
    void process (float* left, float* right, int numSamples) noexcept;

    /** Filters numSamples of count independent stereo signals, each through its own filter,
        with the same result as process on each in turn. */
    static void processStereoGroup (TQTwoStateFilter* const* filters, float* const* lefts, float* const* rights,
                                    int count, int numSamples) noexcept;

    void reset() noexcept;

    /** States too small to matter become zero, so that silence stays cheap and denormal-free. */
    void snapToZero() noexcept;

    bool isSilent() const noexcept;

private:
    /** The one-sample recursion over samples from .. numSamples - 1, each channel on its own. */
    void processTail (float* left, float* right, int from, int numSamples) noexcept;

    Coefficients k;
    float s1[2] {}, s2[2] {};

public:
    /** The recursion four samples at a time, worked out from the coefficients when they are
        set: A^4 and the weights of the four inputs for the steps, and for the start, lane k
        (sample k) as A^k times the states plus its weights of the inputs before it. */
    struct FourSteps
    {
        float p11 = 1.0f, p12 = 0.0f, p21 = 0.0f, p22 = 1.0f;
        float w1[4] {}, w2[4] {};
        float q11[4] {}, q12[4] {}, q21[4] {}, q22[4] {};
        float h1[3][4] {}, h2[3][4] {};
    };

private:
    FourSteps four;
};
