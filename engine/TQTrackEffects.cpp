#include "TQTrackEffects.h"

#include <cmath>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

//==============================================================================
void TQTrackEffects::Svf::setCoefficients (double rate, float hz, float q) noexcept
{
    if (hz == lastCutoff && q == lastResonance)
        return;

    lastCutoff = hz;
    lastResonance = q;
    g = (float) std::tan (juce::MathConstants<double>::pi * hz / rate);
    r2 = (float) (1.0 / q);
    h = (float) (1.0 / (1.0 + r2 * g + g * g));

    // The same filter written as a two-state recursion, with each output a weighted sum of
    // the states and the input: every step is then only two short chains of multiply-adds.
    const double gd = g, hd = h, gr = (double) g + (double) r2;
    a11 = (float) (1.0 - 2.0 * gd * hd * gr);
    a12 = (float) (-2.0 * gd * hd);
    b1 = (float) (2.0 * gd * hd);
    a21 = (float) (2.0 * gd * (1.0 - gd * hd * gr));
    a22 = (float) (1.0 - 2.0 * gd * gd * hd);
    b2 = (float) (2.0 * gd * gd * hd);

    out[0] = { (float) (gd * (1.0 - gd * hd * gr)), (float) (1.0 - gd * gd * hd), (float) (gd * gd * hd) };   // low-pass
    out[1] = { (float) (1.0 - gd * hd * gr), (float) (-gd * hd), (float) (gd * hd) };                         // band-pass
    out[2] = { (float) (-hd * gr), (float) (-hd), (float) hd };                                                // high-pass
}

void TQTrackEffects::Svf::reset() noexcept
{
    s1[0] = s1[1] = s2[0] = s2[1] = 0.0f;
}

void TQTrackEffects::Svf::snapToZero() noexcept
{
    for (auto* v : { s1, s2 })
        for (int ch = 0; ch < 2; ++ch)
            if (! (v[ch] < -1.0e-8f || v[ch] > 1.0e-8f))
                v[ch] = 0.0f;
}

bool TQTrackEffects::Svf::isSilent() const noexcept
{
    return s1[0] == 0.0f && s1[1] == 0.0f && s2[0] == 0.0f && s2[1] == 0.0f;
}

template <int response>
void TQTrackEffects::Svf::run (float* left, float* right, int numSamples) noexcept
{
    const float m11 = a11, m12 = a12, m21 = a21, m22 = a22, n1 = b1, n2 = b2;
    const float o1 = out[response].z1, o2 = out[response].z2, ox = out[response].x;
    float a1 = s1[0], a2 = s2[0], c1 = s1[1], c2 = s2[1];

    // Both channels in one loop: their recursions are independent and run side by side.
   #if defined (__SSE2__)
    if (right != nullptr)
    {
        const __m128 vm11 = _mm_set1_ps (m11), vm12 = _mm_set1_ps (m12), vm21 = _mm_set1_ps (m21),
                     vm22 = _mm_set1_ps (m22), vn1 = _mm_set1_ps (n1), vn2 = _mm_set1_ps (n2),
                     vo1 = _mm_set1_ps (o1), vo2 = _mm_set1_ps (o2), vox = _mm_set1_ps (ox);
        __m128 z1 = _mm_setr_ps (a1, c1, 0.0f, 0.0f);
        __m128 z2 = _mm_setr_ps (a2, c2, 0.0f, 0.0f);

        for (int i = 0; i < numSamples; ++i)
        {
            const __m128 x = _mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i));
            const __m128 y = _mm_add_ps (_mm_add_ps (_mm_mul_ps (vo1, z1), _mm_mul_ps (vo2, z2)), _mm_mul_ps (vox, x));
            const __m128 n1v = _mm_add_ps (_mm_add_ps (_mm_mul_ps (vn1, x), _mm_mul_ps (vm12, z2)), _mm_mul_ps (vm11, z1));
            const __m128 n2v = _mm_add_ps (_mm_add_ps (_mm_mul_ps (vn2, x), _mm_mul_ps (vm22, z2)), _mm_mul_ps (vm21, z1));
            z1 = n1v;
            z2 = n2v;
            _mm_store_ss (left + i, y);
            _mm_store_ss (right + i, _mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
        }

        float t1[4], t2[4];
        _mm_storeu_ps (t1, z1);
        _mm_storeu_ps (t2, z2);
        a1 = t1[0]; c1 = t1[1]; a2 = t2[0]; c2 = t2[1];
    }
   #else
    if (right != nullptr)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float xl = left[i], xr = right[i];
            left[i] = o1 * a1 + o2 * a2 + ox * xl;
            right[i] = o1 * c1 + o2 * c2 + ox * xr;
            const float na1 = (n1 * xl + m12 * a2) + m11 * a1;
            const float na2 = (n2 * xl + m22 * a2) + m21 * a1;
            const float nc1 = (n1 * xr + m12 * c2) + m11 * c1;
            const float nc2 = (n2 * xr + m22 * c2) + m21 * c1;
            a1 = na1; a2 = na2; c1 = nc1; c2 = nc2;
        }
    }
   #endif
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float xl = left[i];
            left[i] = o1 * a1 + o2 * a2 + ox * xl;
            const float na1 = (n1 * xl + m12 * a2) + m11 * a1;
            const float na2 = (n2 * xl + m22 * a2) + m21 * a1;
            a1 = na1; a2 = na2;
        }
    }

    s1[0] = a1; s2[0] = a2; s1[1] = c1; s2[1] = c2;
}

//==============================================================================
TQTrackEffects::TQTrackEffects()
{
    cutoffGlide.setCurrentAndTargetValue (cutoff);
    resonanceGlide.setCurrentAndTargetValue (resonance);
    activeGlide.setCurrentAndTargetValue (0.0f);
    dry.setSize (2, subBlockLength);
}

float TQTrackEffects::limitCutoff (float hz) const noexcept
{
    if (! (hz >= minimumCutoff))   // also catches NaN
        return minimumCutoff;

    return juce::jmin (hz, sampleRate * 0.5f - 1.0f);
}

void TQTrackEffects::prepare (double newSampleRate, int)
{
    const juce::SpinLock::ScopedLockType sl (lock);

    sampleRate = (float) newSampleRate;
    svf.reset();
    svf.lastCutoff = svf.lastResonance = -1.0f;
    stateCleared = true;

    cutoffGlide.reset (newSampleRate, glideSeconds);
    resonanceGlide.reset (newSampleRate, glideSeconds);
    activeGlide.reset (newSampleRate, glideSeconds);

    cutoffGlide.setCurrentAndTargetValue (limitCutoff (cutoff));
    resonanceGlide.setCurrentAndTargetValue (juce::jmax (resonance, 1.0f));
    activeGlide.setCurrentAndTargetValue (active ? 1.0f : 0.0f);
    lastWetShare = activeGlide.getCurrentValue();
}

void TQTrackEffects::setCutoffFrequency (float hz)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    cutoff = hz;
    const auto limited = limitCutoff (hz);

    if (! juce::approximatelyEqual (limited, cutoffGlide.getTargetValue()))
        cutoffGlide.setTargetValue (limited);
}

void TQTrackEffects::setResonance (float q)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    resonance = q;
    resonanceGlide.setTargetValue (q >= 1.0f ? q : 1.0f);
}

void TQTrackEffects::setType (std::uint8_t newType)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    type = newType <= 2 ? newType : 0;
}

void TQTrackEffects::setActive (bool on)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    active = on;
    activeGlide.setTargetValue (on ? 1.0f : 0.0f);
}

void TQTrackEffects::filterSpan (float* left, float* right, int numSamples) noexcept
{
    switch (type)
    {
        case 1:  svf.run<1> (left, right, numSamples); break;
        case 2:  svf.run<2> (left, right, numSamples); break;
        default: svf.run<0> (left, right, numSamples); break;
    }

    svf.snapToZero();
    stateCleared = false;
}

bool TQTrackEffects::isIdle() const noexcept
{
    return lastWetShare <= 0.0f && ! activeGlide.isSmoothing() && activeGlide.getCurrentValue() <= 0.0f;
}

void TQTrackEffects::process (juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    const juce::SpinLock::ScopedLockType sl (lock);

    const int numChannels = juce::jmin (2, buffer.getNumChannels());
    start = juce::jmax (0, start);
    numSamples = juce::jmin (numSamples, buffer.getNumSamples() - start);

    if (numChannels == 0 || numSamples <= 0)
        return;

    // Switched off and settled: the signal passes dry and the filter does no work. Its state
    // is cleared once, so that switching it on again starts from rest under the crossfade.
    if (isIdle())
    {
        if (! stateCleared)
        {
            svf.reset();
            stateCleared = true;
        }

        cutoffGlide.skip (numSamples);
        resonanceGlide.skip (numSamples);
        return;
    }

    // Silence into a filter at rest stays silence: only the glides move on.
    if (buffer.hasBeenCleared() && svf.isSilent())
    {
        activeGlide.skip (numSamples);
        cutoffGlide.skip (numSamples);
        resonanceGlide.skip (numSamples);
        lastWetShare = juce::jlimit (0.0f, 1.0f, activeGlide.getCurrentValue());
        return;
    }

    auto* left = buffer.getWritePointer (0, start);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1, start) : nullptr;

    for (int offset = 0; offset < numSamples;)
    {
        const bool gliding = cutoffGlide.isSmoothing() || resonanceGlide.isSmoothing();
        const bool fading = activeGlide.isSmoothing() || lastWetShare < 1.0f
                             || activeGlide.getCurrentValue() < 1.0f;

        svf.setCoefficients (sampleRate, cutoffGlide.getCurrentValue(), resonanceGlide.getCurrentValue());

        // Nothing moves: the rest of the range is filtered in one run.
        if (! gliding && ! fading)
        {
            filterSpan (left + offset, right != nullptr ? right + offset : nullptr, numSamples - offset);
            lastWetShare = 1.0f;
            break;
        }

        // While a value glides, the coefficients follow it every sub-block.
        const int k = juce::jmin (subBlockLength, numSamples - offset);
        const float share = juce::jlimit (0.0f, 1.0f, activeGlide.getCurrentValue());
        activeGlide.skip (k);
        cutoffGlide.skip (k);
        resonanceGlide.skip (k);

        const bool mix = ! (share >= 1.0f && lastWetShare >= 1.0f);

        if (mix)
            for (int ch = 0; ch < numChannels; ++ch)
                dry.copyFrom (ch, 0, buffer, ch, start + offset, k);

        filterSpan (left + offset, right != nullptr ? right + offset : nullptr, k);

        // Crossfade between the dry and the wet signal; the share moves smoothly inside the
        // sub-block from the previous one so that the mix itself never steps.
        if (mix)
        {
            const float step = (share - lastWetShare) / (float) k;

            for (int ch = 0; ch < numChannels; ++ch)
            {
                auto* wet = buffer.getWritePointer (ch, start + offset);
                const auto* d = dry.getReadPointer (ch);

                for (int i = 0; i < k; ++i)
                {
                    const float w = lastWetShare + step * (float) (i + 1);
                    wet[i] = d[i] + w * (wet[i] - d[i]);
                }
            }
        }

        lastWetShare = share;
        offset += k;
    }
}
