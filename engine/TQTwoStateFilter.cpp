#include "TQTwoStateFilter.h"

#include "TQCpu.h"

#include <type_traits>

#if defined (__SSE2__)
 #include <immintrin.h>
#endif

void TQTwoStateFilter::setCoefficients (const Coefficients& c) noexcept
{
    k = c;

    // In double, so that only the last rounding counts. powers[p] = A^p, inputs[p] = A^p B.
    double powers[5][2][2], inputs[4][2];
    powers[0][0][0] = 1.0; powers[0][0][1] = 0.0; powers[0][1][0] = 0.0; powers[0][1][1] = 1.0;
    const double a[2][2] = { { c.a11, c.a12 }, { c.a21, c.a22 } };
    const double b[2] = { c.b1, c.b2 };

    for (int p = 0; p < 4; ++p)
    {
        for (int r = 0; r < 2; ++r)
        {
            for (int col = 0; col < 2; ++col)
                powers[p + 1][r][col] = a[r][0] * powers[p][0][col] + a[r][1] * powers[p][1][col];

            inputs[p][r] = powers[p][r][0] * b[0] + powers[p][r][1] * b[1];
        }
    }

    four.p11 = (float) powers[4][0][0]; four.p12 = (float) powers[4][0][1];
    four.p21 = (float) powers[4][1][0]; four.p22 = (float) powers[4][1][1];

    for (int m = 0; m < 4; ++m)
    {
        four.w1[m] = (float) inputs[3 - m][0];
        four.w2[m] = (float) inputs[3 - m][1];
    }

    for (int lane = 0; lane < 4; ++lane)
    {
        four.q11[lane] = (float) powers[lane][0][0]; four.q12[lane] = (float) powers[lane][0][1];
        four.q21[lane] = (float) powers[lane][1][0]; four.q22[lane] = (float) powers[lane][1][1];

        // z(lane) = A^lane z(0) + sum over m < lane of A^(lane-1-m) B x(m)
        for (int m = 0; m < 3; ++m)
        {
            four.h1[m][lane] = m < lane ? (float) inputs[lane - 1 - m][0] : 0.0f;
            four.h2[m][lane] = m < lane ? (float) inputs[lane - 1 - m][1] : 0.0f;
        }
    }
}

void TQTwoStateFilter::reset() noexcept
{
    s1[0] = s1[1] = s2[0] = s2[1] = 0.0f;
}

void TQTwoStateFilter::snapToZero() noexcept
{
    for (auto* v : { s1, s2 })
        for (int ch = 0; ch < 2; ++ch)
            if (! (v[ch] < -1.0e-8f || v[ch] > 1.0e-8f))
                v[ch] = 0.0f;
}

bool TQTwoStateFilter::isSilent() const noexcept
{
    return s1[0] == 0.0f && s1[1] == 0.0f && s2[0] == 0.0f && s2[1] == 0.0f;
}

namespace
{
   #if defined (__SSE2__)
    /** The stereo loop: one vector holds both channels at two neighbouring samples,
        [l n, r n, l n+1, r n+1], and each step moves both on by two samples with the recursion
        applied twice:
            z(n+2) = A^2 z(n) + A B x(n) + B x(n+1)
        so the chain that each sample waits for is half as long, and every operation serves
        four values. Returns how many samples it filtered. */
    __attribute__ ((always_inline)) inline int processPairs (const TQTwoStateFilter::Coefficients& c, float* s1, float* s2,
                                                             float* left, float* right, int numSamples) noexcept
    {
        int i = 0;
        const __m128 p11 = _mm_set1_ps (c.a11 * c.a11 + c.a12 * c.a21), p12 = _mm_set1_ps (c.a11 * c.a12 + c.a12 * c.a22),
                     p21 = _mm_set1_ps (c.a21 * c.a11 + c.a22 * c.a21), p22 = _mm_set1_ps (c.a21 * c.a12 + c.a22 * c.a22),
                     q1 = _mm_set1_ps (c.a11 * c.b1 + c.a12 * c.b2), q2 = _mm_set1_ps (c.a21 * c.b1 + c.a22 * c.b2),
                     n1 = _mm_set1_ps (c.b1), n2 = _mm_set1_ps (c.b2),
                     o1 = _mm_set1_ps (c.c1), o2 = _mm_set1_ps (c.c2), ox = _mm_set1_ps (c.d);

        // Two floats at a time, at any alignment.
        auto two = [] (const float* p) noexcept
        {
            return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i_u*> (p)));
        };

        auto pair = [two] (const float* l, const float* r) noexcept
        {
            return _mm_unpacklo_ps (two (l), two (r));
        };

        // The states at the first sample and, one step on, at the second.
        const float l1 = (c.b1 * left[0] + c.a12 * s2[0]) + c.a11 * s1[0];
        const float l2 = (c.b2 * left[0] + c.a22 * s2[0]) + c.a21 * s1[0];
        const float r1 = (c.b1 * right[0] + c.a12 * s2[1]) + c.a11 * s1[1];
        const float r2 = (c.b2 * right[0] + c.a22 * s2[1]) + c.a21 * s1[1];
        __m128 z1 = _mm_setr_ps (s1[0], s1[1], l1, r1);
        __m128 z2 = _mm_setr_ps (s2[0], s2[1], l2, r2);

        for (; i + 3 <= numSamples; i += 2)
        {
            const __m128 x = pair (left + i, right + i);            // samples i and i + 1
            const __m128 xs = pair (left + i + 1, right + i + 1);   // samples i + 1 and i + 2

            const __m128 y = _mm_add_ps (_mm_add_ps (_mm_mul_ps (o1, z1), _mm_mul_ps (o2, z2)), _mm_mul_ps (ox, x));
            const __m128 in1 = _mm_add_ps (_mm_mul_ps (q1, x), _mm_mul_ps (n1, xs));
            const __m128 in2 = _mm_add_ps (_mm_mul_ps (q2, x), _mm_mul_ps (n2, xs));
            const __m128 next1 = _mm_add_ps (_mm_add_ps (in1, _mm_mul_ps (p12, z2)), _mm_mul_ps (p11, z1));
            const __m128 next2 = _mm_add_ps (_mm_add_ps (in2, _mm_mul_ps (p22, z2)), _mm_mul_ps (p21, z1));
            z1 = next1;
            z2 = next2;

            const __m128 out = _mm_shuffle_ps (y, y, _MM_SHUFFLE (3, 1, 2, 0));   // [l i, l i+1, r i, r i+1]
            _mm_storel_epi64 (reinterpret_cast<__m128i_u*> (left + i), _mm_castps_si128 (out));
            _mm_storel_epi64 (reinterpret_cast<__m128i_u*> (right + i), _mm_castps_si128 (_mm_movehl_ps (out, out)));
        }

        float t1[4], t2[4];
        _mm_storeu_ps (t1, z1);
        _mm_storeu_ps (t2, z2);
        s1[0] = t1[0]; s1[1] = t1[1]; s2[0] = t2[0]; s2[1] = t2[1];
        return i;
    }

    int processPairsBaseline (const TQTwoStateFilter::Coefficients& c, float* s1, float* s2,
                              float* left, float* right, int numSamples) noexcept
    {
        return processPairs (c, s1, s2, left, right, numSamples);
    }

    /** Four neighbouring samples of each channel from at: [l at .. l at+3, r at .. r at+3]. */
    __attribute__ ((target ("avx2,fma"), always_inline)) inline __m256 quadWindow (const float* left, const float* right, int at) noexcept
    {
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (left + at)), _mm_loadu_ps (right + at), 1);
    }

    /** Where the processor has 256-bit vectors and fused multiply-adds: one vector holds four
        neighbouring samples of each channel, [l n .. l n+3, r n .. r n+3], and each step moves
        all eight on by four samples with the recursion applied four times:
            z(n+4) = A^4 z(n) + A^3 B x(n) + A^2 B x(n+1) + A B x(n+2) + B x(n+3)
        The chain each sample waits for is a quarter as long as one sample at a time, every
        input window is two plain loads, and nothing is shuffled. Returns how many samples it
        filtered. */
    /** One vector of a four-lane row on both halves: [v0 v1 v2 v3 v0 v1 v2 v3]. */
    __attribute__ ((target ("avx2,fma"), always_inline)) inline __m256 lanes (const float* v) noexcept
    {
        return _mm256_broadcast_ps (reinterpret_cast<const __m128*> (v));
    }

    /** One value of each channel on its half: [l x4, r x4]. */
    __attribute__ ((target ("avx2,fma"), always_inline)) inline __m256 halves (float l, float r) noexcept
    {
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_set1_ps (l)), _mm_set1_ps (r), 1);
    }

    __attribute__ ((target ("avx2,fma"))) int processQuadsWide (const TQTwoStateFilter::Coefficients& c, const TQTwoStateFilter::FourSteps& four,
                                                                float* s1, float* s2, float* left, float* right, int numSamples) noexcept
    {
        if (numSamples < 7)
            return 0;

        const __m256 p11 = _mm256_set1_ps (four.p11), p12 = _mm256_set1_ps (four.p12),
                     p21 = _mm256_set1_ps (four.p21), p22 = _mm256_set1_ps (four.p22);
        const __m256 w10 = _mm256_set1_ps (four.w1[0]), w11 = _mm256_set1_ps (four.w1[1]),
                     w12 = _mm256_set1_ps (four.w1[2]), w13 = _mm256_set1_ps (four.w1[3]);
        const __m256 w20 = _mm256_set1_ps (four.w2[0]), w21 = _mm256_set1_ps (four.w2[1]),
                     w22 = _mm256_set1_ps (four.w2[2]), w23 = _mm256_set1_ps (four.w2[3]);
        const __m256 o1 = _mm256_set1_ps (c.c1), o2 = _mm256_set1_ps (c.c2), ox = _mm256_set1_ps (c.d);

        // The states at the first four samples, each lane from the states and the inputs before it.
        const __m256 a1 = halves (s1[0], s1[1]), a2 = halves (s2[0], s2[1]);
        const __m256 x0 = halves (left[0], right[0]), x1 = halves (left[1], right[1]), x2 = halves (left[2], right[2]);
        __m256 z1 = _mm256_fmadd_ps (lanes (four.q11), a1, _mm256_mul_ps (lanes (four.q12), a2));
        __m256 z2 = _mm256_fmadd_ps (lanes (four.q21), a1, _mm256_mul_ps (lanes (four.q22), a2));
        z1 = _mm256_fmadd_ps (lanes (four.h1[0]), x0, _mm256_fmadd_ps (lanes (four.h1[1]), x1, _mm256_fmadd_ps (lanes (four.h1[2]), x2, z1)));
        z2 = _mm256_fmadd_ps (lanes (four.h2[0]), x0, _mm256_fmadd_ps (lanes (four.h2[1]), x1, _mm256_fmadd_ps (lanes (four.h2[2]), x2, z2)));

        int i = 0;

        for (; i + 7 <= numSamples; i += 4)
        {
            const __m256 x0 = quadWindow (left, right, i), x1 = quadWindow (left, right, i + 1),
                         x2 = quadWindow (left, right, i + 2), x3 = quadWindow (left, right, i + 3);

            const __m256 y = _mm256_fmadd_ps (o1, z1, _mm256_fmadd_ps (o2, z2, _mm256_mul_ps (ox, x0)));
            __m256 in1 = _mm256_mul_ps (w13, x3);
            __m256 in2 = _mm256_mul_ps (w23, x3);
            in1 = _mm256_fmadd_ps (w12, x2, in1);
            in2 = _mm256_fmadd_ps (w22, x2, in2);
            in1 = _mm256_fmadd_ps (w11, x1, in1);
            in2 = _mm256_fmadd_ps (w21, x1, in2);
            in1 = _mm256_fmadd_ps (w10, x0, in1);
            in2 = _mm256_fmadd_ps (w20, x0, in2);
            const __m256 next1 = _mm256_fmadd_ps (p11, z1, _mm256_fmadd_ps (p12, z2, in1));
            const __m256 next2 = _mm256_fmadd_ps (p21, z1, _mm256_fmadd_ps (p22, z2, in2));
            z1 = next1;
            z2 = next2;

            _mm_storeu_ps (left + i, _mm256_castps256_ps128 (y));
            _mm_storeu_ps (right + i, _mm256_extractf128_ps (y, 1));
        }

        // Lane 0 of each half is the state at sample i.
        float t1[8], t2[8];
        _mm256_storeu_ps (t1, z1);
        _mm256_storeu_ps (t2, z2);
        s1[0] = t1[0]; s1[1] = t1[4]; s2[0] = t2[0]; s2[1] = t2[4];
        return i;
    }

    const bool quadsRunWide = cpuHasWideVectors();

   #endif
}

void TQTwoStateFilter::process (float* left, float* right, int numSamples) noexcept
{
    const auto c = k;
    int i = 0;

   #if defined (__SSE2__)
    if (right != nullptr && numSamples >= 3)
        i = quadsRunWide ? processQuadsWide (c, four, s1, s2, left, right, numSamples)
                         : processPairsBaseline (c, s1, s2, left, right, numSamples);
   #endif

    processTail (left, right, i, numSamples);
}

void TQTwoStateFilter::processTail (float* left, float* right, int from, int numSamples) noexcept
{
    const auto c = k;

    // What is left one sample at a time, each channel on its own.
    for (int ch = 0; ch < (right != nullptr ? 2 : 1); ++ch)
    {
        float* data = ch == 0 ? left : right;
        float z1 = s1[ch], z2 = s2[ch];

        for (int j = from; j < numSamples; ++j)
        {
            const float x = data[j];
            data[j] = c.c1 * z1 + c.c2 * z2 + c.d * x;
            const float next1 = (c.b1 * x + c.a12 * z2) + c.a11 * z1;
            const float next2 = (c.b2 * x + c.a22 * z2) + c.a21 * z1;
            z1 = next1;
            z2 = next2;
        }

        s1[ch] = z1;
        s2[ch] = z2;
    }
}

void TQTwoStateFilter::processStereoGroup (TQTwoStateFilter* const* filters, float* const* lefts, float* const* rights,
                                           int count, int numSamples) noexcept
{
    for (int i = 0; i < count; ++i)
        filters[i]->process (lefts[i], rights[i], numSamples);
}
