/*
 * Tests the track filter through its setters and process(), which works in place on a range of a
 * buffer. Each test prepares its own instance at 44100 Hz, so sample counts and limits follow from
 * that rate. The cutoff glides even while the filter is off.
 */
#include "TQTrackEffects.h"

#include <gtest/gtest.h>

TEST (TrackEffects, CutoffLimitsAndResonanceFloor)
{
    TQTrackEffects fx;
    fx.prepare (44100.0, 512);
    // The upper limit is 1 Hz below half the sample rate: 44100 / 2 - 1 = 22049.
    EXPECT_FLOAT_EQ (fx.limitCutoff (30000.0f), 22049.0f);
    EXPECT_FLOAT_EQ (fx.limitCutoff (5.0f), 20.0f);

    fx.setResonance (0.5f);
    EXPECT_FLOAT_EQ (fx.getTargetResonance(), 1.0f);
}

TEST (TrackEffects, CutoffGlidesGeometricallyOverFiveMilliseconds)
{
    TQTrackEffects fx;
    fx.prepare (44100.0, 512);
    fx.setCutoffFrequency (1500.0f);

    juce::AudioBuffer<float> buffer (2, 110);
    buffer.clear();
    // Five milliseconds are 220 whole samples, so 110 are half the glide: from 150 to 1500 Hz,
    // sqrt (150 * 1500) is about 474.
    fx.process (buffer, 0, 110);
    EXPECT_NEAR (fx.getGlidingCutoff(), 474.0f, 2.0f);   // geometric half way of 220 samples

    juce::AudioBuffer<float> rest (2, 114);
    rest.clear();
    // 110 + 114 = 224 samples pass the glide's end, so the target must be met exactly.
    fx.process (rest, 0, 114);
    EXPECT_FLOAT_EQ (fx.getGlidingCutoff(), 1500.0f);
}

TEST (TrackEffects, FilterOffIsTheDrySignalAndOnFiltersIt)
{
    TQTrackEffects fx;
    fx.prepare (44100.0, 512);

    auto noise = [] (juce::AudioBuffer<float>& b)
    {
        juce::Random r (7);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (ch, i, r.nextFloat() * 2.0f - 1.0f);
    };

    juce::AudioBuffer<float> in (2, 2048), out (2, 2048);
    noise (in);
    out.makeCopyOf (in);
    fx.process (out, 0, 2048);

    for (int i = 0; i < 2048; ++i)
        ASSERT_NEAR (out.getSample (0, i), in.getSample (0, i), 1.0e-6f);

    fx.setActive (true);
    out.makeCopyOf (in);
    fx.process (out, 0, 2048);
    // A 150 Hz low-pass takes most of the energy of white noise away.
    EXPECT_LT (out.getRMSLevel (0, 1024, 1024), 0.3f * in.getRMSLevel (0, 1024, 1024));

    fx.setActive (false);
    out.makeCopyOf (in);
    fx.process (out, 0, 2048);
    // The first 600 samples may still carry the switch-off and are not compared.
    for (int i = 600; i < 2048; ++i)
        ASSERT_NEAR (out.getSample (0, i), in.getSample (0, i), 1.0e-6f);
}

TEST (TrackEffects, OnlyTheRenderRangeIsProcessed)
{
    TQTrackEffects fx;
    fx.prepare (44100.0, 512);
    fx.setActive (true);

    juce::AudioBuffer<float> b (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            b.setSample (ch, i, 0.25f);   // stale data outside the range

    // Start 100 and length 200 cover samples 100 to 299, so 99 and 300 are the nearest untouched
    // neighbours.
    fx.process (b, 100, 200);
    EXPECT_FLOAT_EQ (b.getSample (0, 99), 0.25f);
    EXPECT_FLOAT_EQ (b.getSample (1, 300), 0.25f);
    EXPECT_FLOAT_EQ (b.getSample (0, 511), 0.25f);
}
