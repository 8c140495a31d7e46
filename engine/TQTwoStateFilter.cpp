#include "TQTwoStateFilter.h"

#include "TQCpu.h"

#include <type_traits>

#if defined (__SSE2__)
 #include <immintrin.h>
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

    const PairLoop pairLoop = cpuHasWideVectors() ? processPairsWide : processPairsBaseline;

    #define TQ_WIDE __attribute__ ((target ("avx2"), always_inline)) inline

    /** One 256-bit vector of two filters' values: the first filter's in the low half. */
    TQ_WIDE __m256 both (__m128 a, __m128 b) noexcept
    {
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (a), b, 1);
    }

    TQ_WIDE __m256 bothOf (float a, float b) noexcept
    {
        return both (_mm_set1_ps (a), _mm_set1_ps (b));
    }

    TQ_WIDE __m128 twoFloats (const float* p) noexcept
    {
        return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i_u*> (p)));
    }

    TQ_WIDE __m128 pairOf (const float* l, const float* r) noexcept
    {
        return _mm_unpacklo_ps (twoFloats (l), twoFloats (r));
    }

    /** What the stereo loop needs of one filter. */
    struct PairJob
    {
        const TQTwoStateFilter::Coefficients* c;
        float* s1;
        float* s2;
        float* left;
        float* right;
    };

    /** The stereo loop of processPairs for 2 * chains filters at once: each 256-bit vector
        holds two filters' four values, and each lane does exactly the operations of the
        one-filter loop, so the results are the same bit for bit. */
    template <int chains>
    __attribute__ ((target ("avx2"))) int processPairsGroup (const PairJob* jobs, int numSamples) noexcept
    {
        constexpr auto size = (std::size_t) chains;
        __m256 p11[size], p12[size], p21[size], p22[size], q1[size], q2[size],
               n1[size], n2[size], o1[size], o2[size], ox[size], z1[size], z2[size];

        for (int j = 0; j < chains; ++j)
        {
            __m128 p[2][11], start1[2], start2[2];

            for (int h = 0; h < 2; ++h)
            {
                const auto& job = jobs[2 * j + h];
                const auto& c = *job.c;
                const float values[11] = { c.a11 * c.a11 + c.a12 * c.a21, c.a11 * c.a12 + c.a12 * c.a22,
                                           c.a21 * c.a11 + c.a22 * c.a21, c.a21 * c.a12 + c.a22 * c.a22,
                                           c.a11 * c.b1 + c.a12 * c.b2, c.a21 * c.b1 + c.a22 * c.b2,
                                           c.b1, c.b2, c.c1, c.c2, c.d };

                for (int v = 0; v < 11; ++v)
                    p[h][v] = _mm_set1_ps (values[v]);

                const float* left = job.left;
                const float* right = job.right;
                const float* s1 = job.s1;
                const float* s2 = job.s2;
                const float l1 = (c.b1 * left[0] + c.a12 * s2[0]) + c.a11 * s1[0];
                const float l2 = (c.b2 * left[0] + c.a22 * s2[0]) + c.a21 * s1[0];
                const float r1 = (c.b1 * right[0] + c.a12 * s2[1]) + c.a11 * s1[1];
                const float r2 = (c.b2 * right[0] + c.a22 * s2[1]) + c.a21 * s1[1];
                start1[h] = _mm_setr_ps (s1[0], s1[1], l1, r1);
                start2[h] = _mm_setr_ps (s2[0], s2[1], l2, r2);
            }

            p11[j] = both (p[0][0], p[1][0]);   p12[j] = both (p[0][1], p[1][1]);
            p21[j] = both (p[0][2], p[1][2]);   p22[j] = both (p[0][3], p[1][3]);
            q1[j] = both (p[0][4], p[1][4]);    q2[j] = both (p[0][5], p[1][5]);
            n1[j] = both (p[0][6], p[1][6]);    n2[j] = both (p[0][7], p[1][7]);
            o1[j] = both (p[0][8], p[1][8]);    o2[j] = both (p[0][9], p[1][9]);
            ox[j] = both (p[0][10], p[1][10]);
            z1[j] = both (start1[0], start1[1]);
            z2[j] = both (start2[0], start2[1]);
        }

        // The buffers in locals, so that the stores are known not to move them.
        float* lefts[2 * size];
        float* rights[2 * size];

        for (int h = 0; h < 2 * chains; ++h)
        {
            lefts[h] = jobs[h].left;
            rights[h] = jobs[h].right;
        }

        int i = 0;

        for (; i + 3 <= numSamples; i += 2)
        {
            for (int j = 0; j < chains; ++j)
            {
                float* const la = lefts[2 * j];
                float* const ra = rights[2 * j];
                float* const lb = lefts[2 * j + 1];
                float* const rb = rights[2 * j + 1];
                const __m256 x = both (pairOf (la + i, ra + i), pairOf (lb + i, rb + i));
                const __m256 xs = both (pairOf (la + i + 1, ra + i + 1), pairOf (lb + i + 1, rb + i + 1));

                const __m256 y = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (o1[j], z1[j]), _mm256_mul_ps (o2[j], z2[j])), _mm256_mul_ps (ox[j], x));
                const __m256 in1 = _mm256_add_ps (_mm256_mul_ps (q1[j], x), _mm256_mul_ps (n1[j], xs));
                const __m256 in2 = _mm256_add_ps (_mm256_mul_ps (q2[j], x), _mm256_mul_ps (n2[j], xs));
                const __m256 next1 = _mm256_add_ps (_mm256_add_ps (in1, _mm256_mul_ps (p12[j], z2[j])), _mm256_mul_ps (p11[j], z1[j]));
                const __m256 next2 = _mm256_add_ps (_mm256_add_ps (in2, _mm256_mul_ps (p22[j], z2[j])), _mm256_mul_ps (p21[j], z1[j]));
                z1[j] = next1;
                z2[j] = next2;

                const __m256 out = _mm256_shuffle_ps (y, y, _MM_SHUFFLE (3, 1, 2, 0));
                const __m128 outA = _mm256_castps256_ps128 (out);
                const __m128 outB = _mm256_extractf128_ps (out, 1);
                _mm_storel_epi64 (reinterpret_cast<__m128i_u*> (la + i), _mm_castps_si128 (outA));
                _mm_storel_epi64 (reinterpret_cast<__m128i_u*> (ra + i), _mm_castps_si128 (_mm_movehl_ps (outA, outA)));
                _mm_storel_epi64 (reinterpret_cast<__m128i_u*> (lb + i), _mm_castps_si128 (outB));
                _mm_storel_epi64 (reinterpret_cast<__m128i_u*> (rb + i), _mm_castps_si128 (_mm_movehl_ps (outB, outB)));
            }
        }

        for (int j = 0; j < chains; ++j)
        {
            float t1[8], t2[8];
            _mm256_storeu_ps (t1, z1[j]);
            _mm256_storeu_ps (t2, z2[j]);

            for (int h = 0; h < 2; ++h)
            {
                const auto& job = jobs[2 * j + h];
                job.s1[0] = t1[4 * h];
                job.s1[1] = t1[4 * h + 1];
                job.s2[0] = t2[4 * h];
                job.s2[1] = t2[4 * h + 1];
            }
        }

        return i;
    }

    #undef TQ_WIDE

    const bool groupsRunWide = cpuHasWideVectors();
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
    int done = 0;

   #if defined (__SSE2__)
    if (groupsRunWide && numSamples >= 3)
    {
        auto run = [&] (auto chains)
        {
            constexpr int size = 2 * decltype (chains)::value;
            PairJob jobs[(std::size_t) size];

            for (int h = 0; h < size; ++h)
            {
                auto& f = *filters[done + h];
                jobs[h] = { &f.k, f.s1, f.s2, lefts[done + h], rights[done + h] };
            }

            const int i = processPairsGroup<decltype (chains)::value> (jobs, numSamples);

            for (int h = 0; h < size; ++h)
                filters[done + h]->processTail (lefts[done + h], rights[done + h], i, numSamples);

            done += size;
        };

        while (count - done >= 2)
            run (std::integral_constant<int, 1>());
    }
   #endif

    for (; done < count; ++done)
        filters[done]->process (lefts[done], rights[done], numSamples);
}
