#include "TQAudioSource.h"

#include "TQCpu.h"

#include "TQSampleBase.h"

#include <cmath>
#include <cstring>

#if defined (__SSE2__)
 #include <immintrin.h>
#endif

namespace
{
    constexpr double fixedOne = 4294967296.0;
    constexpr std::int64_t fixedMask = 0xffffffffLL;

    /** Catmull-Rom interpolation between x0 and x1 at fraction f; exact at f = 0. */
    inline float cubic (float xm1, float x0, float x1, float x2, float f) noexcept
    {
        return x0 + 0.5f * f * (x1 - xm1 + f * (2.0f * xm1 - 5.0f * x0 + 4.0f * x1 - x2
                                               + f * (3.0f * (x0 - x1) + x2 - xm1)));
    }

    /** Samples of silence after the sample's end before the voice stops working. */
    constexpr int historyLength = 4;

    /** The fraction part of a 32.32 fixed-point position as a 32-bit integer. */
    inline int low (std::int64_t v) noexcept   { return (int) (std::uint32_t) (v & fixedMask); }

    /** Writes samples from..n-1 of both channels, read at the fixed-point positions fixed +
        step * i from the source channels with the cubic interpolator. Four at a time while
        the four positions lie before last, the rest one by one. */
    __attribute__ ((always_inline)) inline void renderCubicFrom (int from, const float* srcL, const float* srcR, float* outL, float* outR, int n,
                                                                 std::int64_t fixed, std::int64_t step, int last, float left, float right) noexcept
    {
        int i = from;

       #if defined (__SSE2__)
        // Four output samples at a time: each one's four source points are one unaligned
        // load, transposed so that each point is one vector.
        const __m128 half = _mm_set1_ps (0.5f), two = _mm_set1_ps (2.0f), three = _mm_set1_ps (3.0f),
                     four = _mm_set1_ps (4.0f), five = _mm_set1_ps (5.0f);
        const __m128 scale = _mm_set1_ps (1.0f / 16777216.0f);

        auto interpolate = [&] (const float* src, const int* k, __m128 f, float g) noexcept
        {
            __m128 r0 = _mm_loadu_ps (src + k[0] - 1);
            __m128 r1 = _mm_loadu_ps (src + k[1] - 1);
            __m128 r2 = _mm_loadu_ps (src + k[2] - 1);
            __m128 r3 = _mm_loadu_ps (src + k[3] - 1);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);   // r0 = x[-1], r1 = x[0], r2 = x[1], r3 = x[2]

            const __m128 c1 = _mm_sub_ps (r2, r0);
            const __m128 c2 = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (two, r0), _mm_mul_ps (four, r2)),
                                          _mm_add_ps (_mm_mul_ps (five, r1), r3));
            const __m128 c3 = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (three, _mm_sub_ps (r1, r2)), r3), r0);
            const __m128 poly = _mm_add_ps (c1, _mm_mul_ps (f, _mm_add_ps (c2, _mm_mul_ps (f, c3))));
            const __m128 y = _mm_add_ps (r1, _mm_mul_ps (_mm_mul_ps (half, f), poly));
            return _mm_mul_ps (y, _mm_set1_ps (g));
        };

        // The fractions of four positions as 32-bit integers: their sums wrap exactly as the
        // fraction part of the 64-bit position does.
        const auto start = fixed + step * i;
        __m128i frac = _mm_set_epi32 (low (start + 3 * step), low (start + 2 * step), low (start + step), low (start));
        const __m128i fracStep = _mm_set1_epi32 (low (4 * step));

        for (; i + 4 <= n; i += 4)
        {
            const auto p0 = fixed + step * i;

            if ((int) ((p0 + 3 * step) >> 32) > last)
                break;

            const int k[4] = { (int) (p0 >> 32), (int) ((p0 + step) >> 32),
                               (int) ((p0 + 2 * step) >> 32), (int) ((p0 + 3 * step) >> 32) };
            const __m128 f = _mm_mul_ps (_mm_cvtepi32_ps (_mm_srli_epi32 (frac, 8)), scale);
            frac = _mm_add_epi32 (frac, fracStep);

            _mm_storeu_ps (outL + i, interpolate (srcL, k, f, left));

            if (outR != nullptr)
                _mm_storeu_ps (outR + i, interpolate (srcR, k, f, right));
        }
       #endif

        for (; i < n; ++i)
        {
            const auto p = fixed + step * i;
            const int k = juce::jmin ((int) (p >> 32), last);
            const float f = k == (int) (p >> 32) ? (float) ((double) (p & fixedMask) / fixedOne) : 1.0f;
            outL[i] = left * cubic (srcL[k - 1], srcL[k], srcL[k + 1], srcL[k + 2], f);

            if (outR != nullptr)
                outR[i] = right * cubic (srcR[k - 1], srcR[k], srcR[k + 1], srcR[k + 2], f);
        }
    }

    void renderCubicBaseline (const float* srcL, const float* srcR, float* outL, float* outR, int n,
                              std::int64_t fixed, std::int64_t step, int last, float left, float right) noexcept
    {
        renderCubicFrom (0, srcL, srcR, outL, outR, n, fixed, step, last, left, right);
    }

    void scaleBaseline (float* out, const float* src, float g, int n) noexcept
    {
        juce::FloatVectorOperations::multiply (out, src, g, n);
    }

   #if defined (__SSE2__)
    /** Where the processor has 256-bit vectors and fused multiply-adds, eight output samples
        at a time. The interpolator is written as four weights of the fraction, worked out once
        for both channels, each channel then a sum of its four points times their weights; at a
        fraction of 0 the weights are 0, 1, 0, 0, so a position on a whole sample still gives
        that sample exactly. Each of the first four rows of the 4 x 4 transposes pairs with the
        row four samples on. */
   #define TQ_WIDE __attribute__ ((target ("avx2,fma"), always_inline)) inline

    TQ_WIDE __m256 wideRow (const float* src, const int* k, int a) noexcept
    {
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (src + k[a] - 1)),
                                     _mm_loadu_ps (src + k[a + 4] - 1), 1);
    }

    TQ_WIDE __m256 lowHalves (__m256 x, __m256 y) noexcept
    {
        return _mm256_castpd_ps (_mm256_unpacklo_pd (_mm256_castps_pd (x), _mm256_castps_pd (y)));
    }

    TQ_WIDE __m256 highHalves (__m256 x, __m256 y) noexcept
    {
        return _mm256_castpd_ps (_mm256_unpackhi_pd (_mm256_castps_pd (x), _mm256_castps_pd (y)));
    }

    /** The weights of the points x[-1], x[0], x[1] and x[2] at fraction f. */
    struct CubicWeights
    {
        __m256 w0, w1, w2, w3;
    };

    TQ_WIDE CubicWeights cubicWeights (__m256 f) noexcept
    {
        const __m256 one = _mm256_set1_ps (1.0f), two = _mm256_set1_ps (2.0f), three = _mm256_set1_ps (3.0f),
                     four = _mm256_set1_ps (4.0f), five = _mm256_set1_ps (5.0f);
        const __m256 hf = _mm256_mul_ps (_mm256_set1_ps (0.5f), f);
        const __m256 hff = _mm256_mul_ps (hf, f);

        CubicWeights w;
        w.w0 = _mm256_mul_ps (hf, _mm256_fmsub_ps (f, _mm256_sub_ps (two, f), one));     // f/2 (f (2 - f) - 1)
        w.w1 = _mm256_fmadd_ps (hff, _mm256_fmsub_ps (three, f, five), one);               // 1 + f^2/2 (3 f - 5)
        w.w2 = _mm256_mul_ps (hf, _mm256_fmadd_ps (f, _mm256_fnmadd_ps (three, f, four), one));   // f/2 (1 + f (4 - 3 f))
        w.w3 = _mm256_mul_ps (hff, _mm256_sub_ps (f, one));                                // f^2/2 (f - 1)
        return w;
    }

    TQ_WIDE __m256 interpolateWide (const float* src, const int* k, const CubicWeights& w, float g) noexcept
    {
        const __m256 a0 = wideRow (src, k, 0), a1 = wideRow (src, k, 1), a2 = wideRow (src, k, 2), a3 = wideRow (src, k, 3);
        const __m256 t0 = _mm256_unpacklo_ps (a0, a1), t2 = _mm256_unpacklo_ps (a2, a3);
        const __m256 t1 = _mm256_unpackhi_ps (a0, a1), t3 = _mm256_unpackhi_ps (a2, a3);
        const __m256 r0 = lowHalves (t0, t2), r1 = highHalves (t0, t2);   // x[-1], x[0]
        const __m256 r2 = lowHalves (t1, t3), r3 = highHalves (t1, t3);   // x[1], x[2]

        const __m256 y = _mm256_fmadd_ps (w.w3, r3, _mm256_fmadd_ps (w.w2, r2, _mm256_fmadd_ps (w.w0, r0, _mm256_mul_ps (w.w1, r1))));
        return _mm256_mul_ps (y, _mm256_set1_ps (g));
    }

    __attribute__ ((target ("avx2,fma"))) void renderCubicWide (const float* srcL, const float* srcR, float* outL, float* outR, int n,
                                                                std::int64_t fixed, std::int64_t step, int last, float left, float right) noexcept
    {
        const __m256 scale = _mm256_set1_ps (1.0f / 16777216.0f);
        __m256i frac = _mm256_setr_epi32 (low (fixed), low (fixed + step), low (fixed + 2 * step), low (fixed + 3 * step),
                                          low (fixed + 4 * step), low (fixed + 5 * step), low (fixed + 6 * step), low (fixed + 7 * step));
        const __m256i fracStep = _mm256_set1_epi32 (low (8 * step));
        int i = 0;

        for (; i + 8 <= n; i += 8)
        {
            const auto p0 = fixed + step * i;

            if ((int) ((p0 + 7 * step) >> 32) > last)
                break;

            int k[8];

            for (int j = 0; j < 8; ++j)
                k[j] = (int) ((p0 + j * step) >> 32);

            const __m256 f = _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_srli_epi32 (frac, 8)), scale);
            frac = _mm256_add_epi32 (frac, fracStep);
            const auto w = cubicWeights (f);

            _mm256_storeu_ps (outL + i, interpolateWide (srcL, k, w, left));

            if (outR != nullptr)
                _mm256_storeu_ps (outR + i, interpolateWide (srcR, k, w, right));
        }

        renderCubicFrom (i, srcL, srcR, outL, outR, n, fixed, step, last, left, right);
    }

   #undef TQ_WIDE

    __attribute__ ((target ("avx2,fma"))) void scaleWide (float* out, const float* src, float g, int n) noexcept
    {
        const __m256 gain = _mm256_set1_ps (g);
        int i = 0;

        for (; i + 8 <= n; i += 8)
            _mm256_storeu_ps (out + i, _mm256_mul_ps (_mm256_loadu_ps (src + i), gain));

        for (; i < n; ++i)
            out[i] = src[i] * g;
    }
   #endif

    using CubicLoop = void (*) (const float*, const float*, float*, float*, int, std::int64_t, std::int64_t, int, float, float) noexcept;
    using ScaleLoop = void (*) (float*, const float*, float, int) noexcept;

    const bool wideVectors = cpuHasWideVectors();

   #if defined (__SSE2__)
    const CubicLoop renderCubic = wideVectors ? renderCubicWide : renderCubicBaseline;
    const ScaleLoop scale = wideVectors ? scaleWide : scaleBaseline;
   #else
    const CubicLoop renderCubic = renderCubicBaseline;
    const ScaleLoop scale = scaleBaseline;
   #endif
}

TQAudioSource::TQAudioSource (TQSampleBase* s)
    : sample (s)
{
}

void TQAudioSource::prepare (int maxBlockSize)
{
    maxBlock = juce::jmax (1, maxBlockSize);
    capacity = (int) std::ceil (maxBlock * preparedRatio) + 2 * historyLength;
    source.setSize (2, capacity, false, true, false);
    flushBuffers();
}

void TQAudioSource::release()
{
    source.setSize (0, 0);
    capacity = maxBlock = 0;
    flushBuffers();
}

void TQAudioSource::flushBuffers() noexcept
{
    endRun();
    count = 0;
    position = 1.0;
    silentPulls = 0;

    if (capacity > 0)
    {
        // One sample of silence before the start, for the interpolator's first point.
        for (int ch = 0; ch < 2; ++ch)
            source.setSample (ch, 0, 0.0f);

        count = 1;
    }

    lowPass.reset();
}

void TQAudioSource::setResamplingRatio (double newRatio) noexcept
{
    if (! std::isfinite (newRatio))
        newRatio = 1.0;

    newRatio = juce::jlimit (minRatio, preparedRatio, newRatio);

    if (newRatio == ratio)
        return;

    ratio = newRatio;
    setLowPass();
}

void TQAudioSource::setLowPass() noexcept
{
    filtering = ratio > 1.0001;

    if (! filtering)
        return;

    // Butterworth low-pass at the Nyquist frequency of the faster playback, as a two-state
    // recursion (transposed direct form: y = s1 + b0 x).
    const double n = 1.0 / std::tan (juce::MathConstants<double>::pi * juce::jmax (0.001, 0.5 / ratio));
    const double c = 1.0 / (1.0 + juce::MathConstants<double>::sqrt2 * n + n * n);
    const double b0 = c, b1 = 2.0 * c, b2 = c;
    const double a1 = 2.0 * c * (1.0 - n * n);
    const double a2 = c * (1.0 - juce::MathConstants<double>::sqrt2 * n + n * n);

    TQTwoStateFilter::Coefficients k;
    k.a11 = (float) -a1;
    k.a12 = 1.0f;
    k.a21 = (float) -a2;
    k.a22 = 0.0f;
    k.b1 = (float) (b1 - a1 * b0);
    k.b2 = (float) (b2 - a2 * b0);
    k.c1 = 1.0f;
    k.c2 = 0.0f;
    k.d = (float) b0;
    lowPass.setCoefficients (k);
}

void TQAudioSource::pull (int numSamples) noexcept
{
    const int produced = sample->readWindow (juce::AudioSourceChannelInfo (&source, count, numSamples));
    silentPulls = produced < numSamples ? silentPulls + (numSamples - produced) : 0;

    if (filtering)
    {
        lowPass.process (source.getWritePointer (0, count), source.getWritePointer (1, count), numSamples);
        lowPass.snapToZero();
    }

    count += numSamples;
}

void TQAudioSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info) noexcept
{
    beginRun (*info.buffer, info.startSample, info.numSamples);
    finishRun();
}

void TQAudioSource::endRun() noexcept
{
    runBuffer = nullptr;
    runNext = runEnd = pieceStart = pieceEnd = 0;
}

void TQAudioSource::beginRun (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    endRun();
    const int channels = juce::jmin (2, buffer.getNumChannels());

    if (numSamples <= 0 || channels == 0)
        return;

    runBuffer = &buffer;
    runChannels = channels;
    runNext = pieceStart = pieceEnd = startSample;
    runEnd = startSample + numSamples;

    // The sample has ended and everything read ahead of it has been played: silence.
    const bool filterRinging = filtering && ! lowPass.isSilent();
    runSilent = capacity == 0 || (silentPulls >= historyLength && ! filterRinging && position >= (double) count - 1.0);

    runLeft = gain * (pan > 0.0f ? 1.0f - pan : 1.0f);
    runRight = gain * (pan < 0.0f ? 1.0f + pan : 1.0f);
}

void TQAudioSource::finishRun() noexcept
{
    renderRunTo (runEnd);
    endRun();
}

int TQAudioSource::renderRunTo (int endSample) noexcept
{
    if (runBuffer == nullptr)
        return endSample;

    endSample = juce::jmin (endSample, runEnd);

    if (runSilent)
    {
        if (endSample > runNext)
            for (int ch = 0; ch < runChannels; ++ch)
                runBuffer->clear (ch, runNext, endSample - runNext);

        runNext = juce::jmax (runNext, endSample);
        return runNext;
    }

    while (runNext < endSample)
    {
        if (runNext == pieceEnd)
        {
            // A new piece: pull at once all that it reads.
            pieceStart = runNext;
            pieceEnd = runNext + juce::jmin (maxBlock, runEnd - runNext);
            const int needed = (int) (position + (double) (pieceEnd - pieceStart - 1) * ratio) + 3;

            if (needed > count)
                pull (juce::jmin (needed, capacity) - count);
        }

        // The vector loops go in groups from the piece's start: stop at the end of a group.
        int upTo = pieceEnd;

        if (endSample < pieceEnd)
            upTo = juce::jmin (pieceEnd, pieceStart + (endSample - pieceStart + runGrain - 1) / runGrain * runGrain);

        renderPiece (runNext, upTo - runNext);
        runNext = upTo;

        if (runNext == pieceEnd)
            keepHistory();
    }

    return runNext;
}

void TQAudioSource::renderPiece (int startSample, int n) noexcept
{
    const float* srcL = source.getReadPointer (0);
    const float* srcR = source.getReadPointer (1);
    float* outL = runBuffer->getWritePointer (0, startSample);
    float* outR = runChannels > 1 ? runBuffer->getWritePointer (1, startSample) : nullptr;
    const int last = count - 3;

    // The read position in 32.32 fixed point: an exact ratio of 1 stays on whole samples.
    // Between the pieces of a pull the position goes through a double unchanged.
    const auto step = (std::int64_t) std::llround (ratio * fixedOne);
    auto fixed = (std::int64_t) std::llround (position * fixedOne);

    if (step == (std::int64_t) fixedOne && (fixed & fixedMask) == 0)
    {
        const int k = (int) (fixed >> 32);
        scale (outL, srcL + k, runLeft, n);

        if (outR != nullptr)
            scale (outR, srcR + k, runRight, n);
    }
    else
    {
        renderCubic (srcL, srcR, outL, outR, n, fixed, step, last, runLeft, runRight);
    }

    fixed += step * n;
    position = (double) fixed / fixedOne;
}

void TQAudioSource::keepHistory() noexcept
{
    // Keep one sample before the read position as the interpolator's history.
    const int keepFrom = juce::jlimit (0, count, (int) position - 1);

    if (keepFrom > 0)
    {
        const int remaining = count - keepFrom;

        for (int ch = 0; ch < 2; ++ch)
        {
            auto* d = source.getWritePointer (ch);
            std::memmove (d, d + keepFrom, sizeof (float) * (size_t) remaining);
        }

        count = remaining;
        position -= keepFrom;
    }
}
