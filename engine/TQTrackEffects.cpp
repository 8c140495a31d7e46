#include "TQTrackEffects.h"

TQTrackEffects::TQTrackEffects()
{
    cutoffGlide.setCurrentAndTargetValue (cutoff);
    resonanceGlide.setCurrentAndTargetValue (resonance);
    activeGlide.setCurrentAndTargetValue (0.0f);
    dry.setSize (2, subBlockLength);
    applyType();
}

float TQTrackEffects::limitCutoff (float hz) const noexcept
{
    if (! (hz >= minimumCutoff))   // also catches NaN
        return minimumCutoff;

    return juce::jmin (hz, sampleRate * 0.5f - 1.0f);
}

void TQTrackEffects::applyType()
{
    using T = juce::dsp::StateVariableTPTFilterType;
    filter.setType (type == 1 ? T::bandpass : (type == 2 ? T::highpass : T::lowpass));
}

void TQTrackEffects::prepare (double newSampleRate, int blockSize)
{
    const juce::SpinLock::ScopedLockType sl (lock);

    sampleRate = (float) newSampleRate;
    filter.prepare ({ newSampleRate, (juce::uint32) juce::jmax (1, blockSize), 2 });
    filter.reset();

    cutoffGlide.reset (newSampleRate, glideSeconds);
    resonanceGlide.reset (newSampleRate, glideSeconds);
    activeGlide.reset (newSampleRate, glideSeconds);

    cutoffGlide.setCurrentAndTargetValue (limitCutoff (cutoff));
    resonanceGlide.setCurrentAndTargetValue (juce::jmax (resonance, 1.0f));
    activeGlide.setCurrentAndTargetValue (active ? 1.0f : 0.0f);
    lastWetShare = activeGlide.getCurrentValue();

    filter.setCutoffFrequency (cutoffGlide.getCurrentValue());
    filter.setResonance (resonanceGlide.getCurrentValue());
    applyType();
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

void TQTrackEffects::process (juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    const juce::SpinLock::ScopedLockType sl (lock);

    const int numChannels = juce::jmin (2, buffer.getNumChannels());
    start = juce::jmax (0, start);
    numSamples = juce::jmin (numSamples, buffer.getNumSamples() - start);

    if (numChannels == 0 || numSamples <= 0)
        return;

    applyType();

    for (int offset = 0; offset < numSamples; offset += subBlockLength)
    {
        const int k = juce::jmin (subBlockLength, numSamples - offset);

        for (int ch = 0; ch < numChannels; ++ch)
            dry.copyFrom (ch, 0, buffer, ch, start + offset, k);

        const float share = juce::jlimit (0.0f, 1.0f, activeGlide.getCurrentValue());
        activeGlide.skip (k);

        filter.setCutoffFrequency (cutoffGlide.getCurrentValue());
        cutoffGlide.skip (k);
        filter.setResonance (resonanceGlide.getCurrentValue());
        resonanceGlide.skip (k);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* data = buffer.getWritePointer (ch, start + offset);

            for (int i = 0; i < k; ++i)
                data[i] = filter.processSample (ch, data[i]);
        }

        filter.snapToZero();

        // Crossfade between the dry and the wet signal; the share moves smoothly inside the
        // sub-block from the previous one so that the mix itself never steps.
        if (share >= 1.0f && lastWetShare >= 1.0f)
        {
            lastWetShare = share;
            continue;
        }

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* wet = buffer.getWritePointer (ch, start + offset);
            const auto* d = dry.getReadPointer (ch);
            const float step = (share - lastWetShare) / (float) k;

            for (int i = 0; i < k; ++i)
            {
                const float w = lastWetShare + step * (float) (i + 1);
                wet[i] = d[i] + w * (wet[i] - d[i]);
            }
        }

        lastWetShare = share;
    }
}
