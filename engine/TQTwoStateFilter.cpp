#include "TQTwoStateFilter.h"

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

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

    // The same operations in the three-operand encoding and with twice the registers where
    // the processor has them: no copies and no spills in the loop, and the same results bit
    // for bit (nothing is fused).
    __attribute__ ((target ("avx2"))) int processPairsWide (const TQTwoStateFilter::Coefficients& c, float* s1, float* s2,
                                                            float* left, float* right, int numSamples) noexcept
    {
        return processPairs (c, s1, s2, left, right, numSamples);
    }

    using PairLoop = int (*) (const TQTwoStateFilter::Coefficients&, float*, float*, float*, float*, int) noexcept;

    const PairLoop pairLoop = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") ? processPairsWide : processPairsBaseline;
    }();
   #endif
}

void TQTwoStateFilter::process (float* left, float* right, int numSamples) noexcept
{
    const auto c = k;
    int i = 0;

   #if defined (__SSE2__)
    if (right != nullptr && numSamples >= 3)
        i = pairLoop (c, s1, s2, left, right, numSamples);
   #endif

    // What is left one sample at a time, each channel on its own.
    for (int ch = 0; ch < (right != nullptr ? 2 : 1); ++ch)
    {
        float* data = ch == 0 ? left : right;
        float z1 = s1[ch], z2 = s2[ch];

        for (int j = i; j < numSamples; ++j)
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
