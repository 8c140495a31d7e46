/*
 * Adds, scales and measures spans of float samples. Each public operation tests one flag, set at
 * program start, and runs either an AVX2 loop or a plain one; builds without SSE2 have the plain
 * path alone. The vector loops take whole blocks and a scalar loop finishes the rest, so a length
 * that is no multiple of the block, or zero, needs no special case. The spans need no alignment.
 */
#include "TQSpanOps.h"

#include "TQCpu.h"

#include <algorithm>
#include <cmath>

#if defined (__SSE2__)
 #include <immintrin.h>
#endif

namespace
{
    void addPlain (float* dest, const float* src, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            dest[i] += src[i];
    }

    float magnitudePlain (const float* data, int n) noexcept
    {
        float peak = 0.0f;

        for (int i = 0; i < n; ++i)
            peak = std::max (peak, std::abs (data[i]));

        return peak;
    }

    void multiplyPlain (float* data, float gain, int n) noexcept
    {
        juce::FloatVectorOperations::multiply (data, gain, n);
    }

   #if defined (__SSE2__)
    // The target attribute allows AVX2 instructions in this one function while the rest of the
    // file keeps the build's baseline. A processor without AVX2 would fault on them, so it may be
    // called only when `wide` is true.
    __attribute__ ((target ("avx2"))) void multiplyWide (float* data, float gain, int n) noexcept
    {
        const __m256 g = _mm256_set1_ps (gain);
        int i = 0;

        // With n = 20 this runs at i = 0 and 8, and the loop below takes samples 16 to 19.
        for (; i + 8 <= n; i += 8)
            _mm256_storeu_ps (data + i, _mm256_mul_ps (_mm256_loadu_ps (data + i), g));

        for (; i < n; ++i)
            data[i] *= gain;
    }

    __attribute__ ((target ("avx2"))) void addWide (float* dest, const float* src, int n) noexcept
    {
        int i = 0;

        for (; i + 8 <= n; i += 8)
            _mm256_storeu_ps (dest + i, _mm256_add_ps (_mm256_loadu_ps (dest + i), _mm256_loadu_ps (src + i)));

        for (; i < n; ++i)
            dest[i] += src[i];
    }

    /** The largest of the eight lanes. */
    __attribute__ ((target ("avx2"))) float largestLane (__m256 v) noexcept
    {
        float lanes[8];
        _mm256_storeu_ps (lanes, v);
        float peak = 0.0f;

        for (float lane : lanes)
            peak = std::max (peak, lane);

        return peak;
    }

    __attribute__ ((target ("avx2"))) float magnitudeWide (const float* data, int n) noexcept
    {
        // Masking off the top bit of a float clears its sign, which gives |x| in all eight lanes
        // at once.
        const __m256 signless = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
        __m256 peak0 = _mm256_setzero_ps(), peak1 = _mm256_setzero_ps();
        int i = 0;

        // With n = 37 two passes cover samples 0 to 31 and the scalar loop takes the last 5.
        for (; i + 16 <= n; i += 16)
        {
            peak0 = _mm256_max_ps (peak0, _mm256_and_ps (_mm256_loadu_ps (data + i), signless));
            peak1 = _mm256_max_ps (peak1, _mm256_and_ps (_mm256_loadu_ps (data + i + 8), signless));
        }

        float peak = largestLane (_mm256_max_ps (peak0, peak1));

        for (; i < n; ++i)
            peak = std::max (peak, std::abs (data[i]));

        return peak;
    }

    __attribute__ ((target ("avx2"))) float multiplyAndMeasureWide (float* data, float gain, int n) noexcept
    {
        const __m256 g = _mm256_set1_ps (gain);
        const __m256 signless = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
        __m256 peak0 = _mm256_setzero_ps(), peak1 = _mm256_setzero_ps();
        int i = 0;

        for (; i + 16 <= n; i += 16)
        {
            const __m256 a = _mm256_mul_ps (_mm256_loadu_ps (data + i), g);
            const __m256 b = _mm256_mul_ps (_mm256_loadu_ps (data + i + 8), g);
            _mm256_storeu_ps (data + i, a);
            _mm256_storeu_ps (data + i + 8, b);
            // The peaks come from the products, not from the input, so the result is the level
            // after the gain.
            peak0 = _mm256_max_ps (peak0, _mm256_and_ps (a, signless));
            peak1 = _mm256_max_ps (peak1, _mm256_and_ps (b, signless));
        }

        float peak = largestLane (_mm256_max_ps (peak0, peak1));

        for (; i < n; ++i)
        {
            data[i] *= gain;
            peak = std::max (peak, std::abs (data[i]));
        }

        return peak;
    }
   #endif

    // Before this initialiser has run the flag reads false, so a call from an earlier static
    // constructor takes the plain path.
    const bool wide = cpuHasWideVectors();
}

void TQSpanOps::add (float* dest, const float* src, int n) noexcept
{
   #if defined (__SSE2__)
    if (wide)
        return addWide (dest, src, n);
   #endif

    addPlain (dest, src, n);
}

float TQSpanOps::magnitude (const float* data, int n) noexcept
{
   #if defined (__SSE2__)
    if (wide)
        return magnitudeWide (data, n);
   #endif

    return magnitudePlain (data, n);
}

void TQSpanOps::multiply (float* data, float gain, int n) noexcept
{
   #if defined (__SSE2__)
    if (wide)
        return multiplyWide (data, gain, n);
   #endif

    multiplyPlain (data, gain, n);
}

float TQSpanOps::multiplyAndMeasure (float* data, float gain, int n) noexcept
{
   #if defined (__SSE2__)
    if (wide)
        return multiplyAndMeasureWide (data, gain, n);
   #endif

    multiplyPlain (data, gain, n);
    return magnitudePlain (data, n);
}

void TQSpanOps::applyGainRamp (juce::AudioBuffer<float>& buffer, int channel, int start, int n,
                               float startGain, float endGain) noexcept
{
    // A cleared buffer must not get past this point: getWritePointer below would drop its cleared
    // mark, while JUCE's own method leaves such a buffer alone.
    if (buffer.hasBeenCleared() || startGain != endGain)
    {
        buffer.applyGainRamp (channel, start, n, startGain, endGain);
        return;
    }

    if (startGain == 1.0f)
        return;

    auto* d = buffer.getWritePointer (channel, start);

    // Zeros are written instead of multiplied in, since infinity or NaN times 0 would stay NaN.
    if (startGain == 0.0f)
        juce::FloatVectorOperations::clear (d, n);
    else
        multiply (d, startGain, n);
}
