/*
 * Turns the filter requests held in atomics into smoothed coefficients and runs blocks of audio
 * through them in place. process and processGroup both call applyRequests, which compares the
 * atomics with the render's plain copies and aims the glides, then processRange, which chooses
 * between skipping, one steady run and sub-blocks of 16 samples. processGroup has the steady runs
 * handed back, filters them together and closes them with steadySpanFiltered. The paths share
 * stateCleared and lastWetShare, from which isIdle and the next crossfade start, so a new path
 * must keep both up to date.
 */
#include "TQTrackEffects.h"

#include <cmath>


//==============================================================================
void TQTrackEffects::updateCoefficients (float hz, float q) noexcept
{
    // The comparison is exact, so a settled glide costs nothing here. A change of type alone skips
    // the arithmetic below and only selects another stored response.
    if (hz == lastCutoff && q == lastResonance && type == lastType)
        return;

    if (hz != lastCutoff || q != lastResonance)
    {
        lastCutoff = hz;
        lastResonance = q;

        // The state-variable filter's g, R2 and h, as the prototype defines them ...
        const auto g = (float) std::tan (juce::MathConstants<double>::pi * hz / (double) sampleRate);
        const auto r2 = (float) (1.0 / q);
        const auto h = (float) (1.0 / (1.0 + r2 * g + g * g));

        // ... written as a two-state recursion, each response a weighted sum of the states and
        // the input.
        const double gd = g, hd = h, gr = (double) g + (double) r2;
        // Example: a cutoff of a quarter of the sample rate and q = 1 give g = 1, r2 = 1, h = 1/3
        // and gr = 2, hence a11 = -1/3, a12 = -2/3, b1 = 2/3, a21 = 2/3, a22 = 1/3 and b2 = 2/3.
        TQTwoStateFilter::Coefficients c;
        c.a11 = (float) (1.0 - 2.0 * gd * hd * gr);
        c.a12 = (float) (-2.0 * gd * hd);
        c.b1 = (float) (2.0 * gd * hd);
        c.a21 = (float) (2.0 * gd * (1.0 - gd * hd * gr));
        c.a22 = (float) (1.0 - 2.0 * gd * gd * hd);
        c.b2 = (float) (2.0 * gd * gd * hd);

        // The lambda holds its own copy of c: all three responses share the recursion and differ
        // only in the output weights.
        auto response = [c] (double z1, double z2, double x) mutable
        {
            c.c1 = (float) z1;
            c.c2 = (float) z2;
            c.d = (float) x;
            return c;
        };

        // The weights keep low-pass + r2 * band-pass + high-pass equal to the input. In the
        // example above the input weights are 1/3 each and sum to 1, while those of z1 (1/3, 1/3,
        // -2/3) and z2 (2/3, -1/3, -1/3) cancel.
        responses[0] = response (gd * (1.0 - gd * hd * gr), 1.0 - gd * gd * hd, gd * gd * hd);   // low-pass
        responses[1] = response (1.0 - gd * hd * gr, -gd * hd, gd * hd);                          // band-pass
        responses[2] = response (-hd * gr, -hd, hd);                                                // high-pass
    }

    lastType = type;
    filter.setCoefficients (responses[type <= 2 ? type : 0]);
}

//==============================================================================
TQTrackEffects::TQTrackEffects()
{
    cutoffGlide.setCurrentAndTargetValue (cutoff);
    resonanceGlide.setCurrentAndTargetValue (resonance);
    activeGlide.setCurrentAndTargetValue (0.0f);
    // Two channels of one sub-block are all that processRange ever copies, so the render needs no
    // allocation for the dry signal.
    dry.setSize (2, subBlockLength);
}

TQTrackEffects::Request TQTrackEffects::getRequest() const noexcept
{
    // The four loads are separate: a setter running meanwhile can leave old and new values side by
    // side in the result.
    return { requestedType.load (std::memory_order_relaxed), requestedCutoff.load (std::memory_order_relaxed),
             requestedResonance.load (std::memory_order_relaxed), requestedActive.load (std::memory_order_relaxed) };
}

float TQTrackEffects::limitCutoff (float hz) const noexcept
{
    if (! (hz >= minimumCutoff))   // also catches NaN
        return minimumCutoff;

    // At half the sample rate the tangent in updateCoefficients would run off to infinity. At
    // 44100 Hz the highest cutoff is 22049 Hz.
    return juce::jmin (hz, sampleRate * 0.5f - 1.0f);
}

void TQTrackEffects::prepare (double newSampleRate, int)
{
    // Taking the requests over as already applied keeps the first applyRequests from starting a
    // glide toward values that are set directly below.
    type = requestedType.load (std::memory_order_relaxed);
    cutoff = requestedCutoff.load (std::memory_order_relaxed);
    resonance = requestedResonance.load (std::memory_order_relaxed);
    active = requestedActive.load (std::memory_order_relaxed);

    // Has to come before limitCutoff is called below, which reads it.
    sampleRate = (float) newSampleRate;
    filter.reset();
    // No limited cutoff or resonance is negative, so the next updateCoefficients is forced to work
    // everything out for the new rate.
    lastCutoff = lastResonance = -1.0f;
    lastType = 255;
    stateCleared = true;

    cutoffGlide.reset (newSampleRate, glideSeconds);
    resonanceGlide.reset (newSampleRate, glideSeconds);
    activeGlide.reset (newSampleRate, glideSeconds);

    cutoffGlide.setCurrentAndTargetValue (limitCutoff (cutoff));
    resonanceGlide.setCurrentAndTargetValue (juce::jmax (resonance, 1.0f));
    activeGlide.setCurrentAndTargetValue (active ? 1.0f : 0.0f);
    // With the share equal to the glide, an active filter starts fully wet and an inactive one
    // starts idle, neither with a crossfade.
    lastWetShare = activeGlide.getCurrentValue();
}

void TQTrackEffects::setCutoffFrequency (float hz)   { requestedCutoff.store (hz, std::memory_order_relaxed); }
void TQTrackEffects::setResonance (float q)          { requestedResonance.store (q, std::memory_order_relaxed); }
void TQTrackEffects::setActive (bool on)             { requestedActive.store (on, std::memory_order_relaxed); }

void TQTrackEffects::setType (std::uint8_t newType)
{
    requestedType.store (newType <= 2 ? newType : 0, std::memory_order_relaxed);
}

void TQTrackEffects::applyRequests() noexcept
{
    // The type has no glide: a new response takes over whole at the next updateCoefficients.
    type = requestedType.load (std::memory_order_relaxed);

    // Only a request that changed moves its glide: a cutoff whose limited value is the
    // glide's target already, or a resonance or state it heads for, leaves the glide alone.
    if (const auto hz = requestedCutoff.load (std::memory_order_relaxed); ! (hz == cutoff))
    {
        // Keeps the raw request, not the limited one, so that an out-of-range value counts as
        // seen. A request of 5 Hz glides to 20 Hz once, and the next block finds 5 == 5.
        cutoff = hz;
        const auto limited = limitCutoff (hz);

        // A NaN request never equals itself and gets here every block; its limited value is then
        // already the target, so the glide is not started again.
        if (! juce::approximatelyEqual (limited, cutoffGlide.getTargetValue()))
            cutoffGlide.setTargetValue (limited);
    }

    if (const auto q = requestedResonance.load (std::memory_order_relaxed); ! (q == resonance))
    {
        resonance = q;
        // Written so that NaN, like any value below 1, becomes 1.
        resonanceGlide.setTargetValue (q >= 1.0f ? q : 1.0f);
    }

    if (const auto on = requestedActive.load (std::memory_order_relaxed); on != active)
    {
        active = on;
        activeGlide.setTargetValue (on ? 1.0f : 0.0f);
    }
}

void TQTrackEffects::storeFromRender (const float* hz, const float* q, const bool* on) noexcept
{
    if (hz != nullptr)   setCutoffFrequency (*hz);
    if (q != nullptr)    setResonance (*q);
    if (on != nullptr)   setActive (*on);

    // Writes the render's plain fields, so this may run only where process could. The next process
    // finds these values already applied.
    applyRequests();
}

void TQTrackEffects::filterSpan (float* left, float* right, int numSamples) noexcept
{
    filter.process (left, right, numSamples);
    filter.snapToZero();
    // The states may now hold signal; processRange clears them once the stage is idle.
    stateCleared = false;
}

bool TQTrackEffects::isIdle() const noexcept
{
    // The share mixed last trails the glide by one sub-block. Testing the glide alone would cut
    // the signal to dry before the mix had come down to 0.
    return lastWetShare <= 0.0f && ! activeGlide.isSmoothing() && activeGlide.getCurrentValue() <= 0.0f;
}

void TQTrackEffects::process (juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    applyRequests();
    processRange (buffer, start, numSamples, false);
}

void TQTrackEffects::steadySpanFiltered() noexcept
{
    // The same bookkeeping that filterSpan and the steady branch of processRange do, for a span
    // that processGroup filtered. It must follow the filtering.
    filter.snapToZero();
    stateCleared = false;
    lastWetShare = 1.0f;
}

void TQTrackEffects::processGroup (TQTrackEffects* const* stages, juce::AudioBuffer<float>* const* buffers, int count,
                                   int start, int numSamples)
{
    // Stages past the eighth are left unprocessed, so a caller with more has to split them into
    // groups.
    count = juce::jmin (count, maxGroupSize);

    TQTwoStateFilter* filters[maxGroupSize];
    float* lefts[maxGroupSize];
    float* rights[maxGroupSize];
    TQTrackEffects* steady[maxGroupSize];
    int numSteady = 0;
    int numDone = 0;
    int length = 0;
    const int from = juce::jmax (0, start);

    for (; numDone < count; ++numDone)
    {
        auto& stage = *stages[numDone];
        auto& buffer = *buffers[numDone];
        stage.applyRequests();

        // False means that the stage is finished, whether it was idle, silent or filtered in
        // sub-blocks.
        if (! stage.processRange (buffer, start, numSamples, true))
            continue;

        // A steady stage filters the range that process would have filtered in one run.
        auto* left = buffer.getWritePointer (0, from);
        auto* right = buffer.getWritePointer (1, from);
        const int span = juce::jmin (numSamples, buffer.getNumSamples() - from);

        if (numSteady == 0)
            length = span;

        // The group call takes one length, set by the first steady stage. With 512 samples asked
        // for and buffers of 512, 512 and 256, the first two run together and the third runs
        // alone.
        if (span == length)
        {
            filters[numSteady] = &stage.filter;
            lefts[numSteady] = left;
            rights[numSteady] = right;
            steady[numSteady++] = &stage;
        }
        else
        {
            stage.filter.process (left, right, span);
            stage.steadySpanFiltered();
        }
    }

    TQTwoStateFilter::processStereoGroup (filters, lefts, rights, numSteady, length);

    for (int i = 0; i < numSteady; ++i)
        steady[i]->steadySpanFiltered();
}

bool TQTrackEffects::processRange (juce::AudioBuffer<float>& buffer, int start, int numSamples, bool deferSteadySpan) noexcept
{
    const int numChannels = juce::jmin (2, buffer.getNumChannels());
    start = juce::jmax (0, start);
    numSamples = juce::jmin (numSamples, buffer.getNumSamples() - start);

    if (numChannels == 0 || numSamples <= 0)
        return false;

    // Switched off and settled: the signal passes dry and the filter does no work. Its state
    // is cleared once, so that switching it on again starts from rest under the crossfade.
    if (isIdle())
    {
        if (! stateCleared)
        {
            filter.reset();
            stateCleared = true;
        }

        // The glides keep time while the filter is off, so switching it on does not resume an old
        // sweep.
        cutoffGlide.skip (numSamples);
        resonanceGlide.skip (numSamples);
        return false;
    }

    // Silence into a filter at rest stays silence: only the glides move on.
    if (buffer.hasBeenCleared() && filter.isSilent())
    {
        activeGlide.skip (numSamples);
        cutoffGlide.skip (numSamples);
        resonanceGlide.skip (numSamples);
        // Silence cannot reveal a jump in the mix, so the share catches up with the glide at once.
        lastWetShare = juce::jlimit (0.0f, 1.0f, activeGlide.getCurrentValue());
        return false;
    }

    // getWritePointer drops the buffer's cleared flag, so the silence test has to come first.
    auto* left = buffer.getWritePointer (0, start);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1, start) : nullptr;

    for (int offset = 0; offset < numSamples;)
    {
        const bool gliding = cutoffGlide.isSmoothing() || resonanceGlide.isSmoothing();
        const bool fading = activeGlide.isSmoothing() || lastWetShare < 1.0f
                             || activeGlide.getCurrentValue() < 1.0f;

        updateCoefficients (cutoffGlide.getCurrentValue(), resonanceGlide.getCurrentValue());

        // Nothing moves: the rest of the range is filtered in one run.
        if (! gliding && ! fading)
        {
            // Only a whole stereo range can be deferred. The coefficients are already set above,
            // so the caller can run the filter as it is.
            if (deferSteadySpan && offset == 0 && right != nullptr)
                return true;

            filterSpan (left + offset, right != nullptr ? right + offset : nullptr, numSamples - offset);
            lastWetShare = 1.0f;
            break;
        }

        // While a value glides, the coefficients follow it every sub-block.
        const int k = juce::jmin (subBlockLength, numSamples - offset);
        // Read before the skip: the mix reaches this share at the end of the sub-block.
        const float share = juce::jlimit (0.0f, 1.0f, activeGlide.getCurrentValue());
        activeGlide.skip (k);
        cutoffGlide.skip (k);
        resonanceGlide.skip (k);

        const bool mix = ! (share >= 1.0f && lastWetShare >= 1.0f);

        // The filter works in place, so the dry signal must be copied before filterSpan overwrites
        // it.
        if (mix)
            for (int ch = 0; ch < numChannels; ++ch)
                dry.copyFrom (ch, 0, buffer, ch, start + offset, k);

        filterSpan (left + offset, right != nullptr ? right + offset : nullptr, k);

        // Crossfade between the dry and the wet signal; the share moves smoothly inside the
        // sub-block from the previous one so that the mix itself never steps.
        if (mix)
        {
            // Example: switched on at 44100 Hz, the glide takes 220 samples. The first sub-block
            // has share 0 and stays dry; the second has 16/220 = 0.073, so w climbs by about
            // 0.0045 per sample and ends exactly on the share.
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

        // Only now, since the mix above still needed the previous share as its starting point.
        lastWetShare = share;
        offset += k;
    }

    return false;
}
