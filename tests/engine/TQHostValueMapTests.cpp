/*
 * Checks the conversions between a host's parameter values from 0 to 1 and the model's own units,
 * in both directions. Stepped kinds must return exactly the step they started from, while cutoff
 * and resonance may differ by float rounding. Input outside a range has to end up at the nearer
 * end.
 */
#include "TQHostValueMap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Map = TQHostValueMap;
}

TEST (TQHostValueMap, EveryStepOfASteppedKindComesBackFromItsNormalisedValue)
{
    for (int pan = Map::Pan::min; pan <= Map::Pan::max; ++pan)
    {
        // The way back has to round, not truncate: pan -21 becomes 0.29, and in double 0.29 * 100
        // is slightly below 29, which truncation would turn into -22.
        const auto v = Map::Pan::normalised (pan);
        EXPECT_EQ (Map::Pan::model (v), pan);
        EXPECT_EQ (Map::Pan::normalised ((double) pan), (double) (pan + 50) / 100.0);
    }

    for (int q = 0; q < Map::NoteLength::numSteps; ++q)
        EXPECT_EQ (Map::NoteLength::model (Map::NoteLength::normalised (q)), q);

    for (int percent = 0; percent <= 100; ++percent)
        EXPECT_EQ (Map::Percent::model (Map::Percent::normalised (percent)), percent);

    for (const bool on : { false, true })
        EXPECT_EQ (Map::Switch::model (Map::Switch::normalised (on)), on);

    // Both ends count, so -50 to 50 makes 101 steps.
    EXPECT_EQ (Map::Pan::numSteps, 101);
    EXPECT_EQ (Map::NoteLength::numSteps, 12);
}

TEST (TQHostValueMap, NormalisedValuesMapOntoTheModelsRangesAndStayInsideThem)
{
    struct Case { const char* kind; double value; double model; };
    // Cutoff and resonance are linear: 0.5 gives 20 + 0.5 * 19980 = 10010 and 1 + 0.5 * 14 = 8.
    // For pan, 0.125 is 12.5 steps up from -50, which rounds to the even 12 and gives -38.
    const Case cases[] = {
        { "pan", 0.0, -50 }, { "pan", 0.5, 0 }, { "pan", 1.0, 50 }, { "pan", -1.0, -50 }, { "pan", 2.0, 50 },
        { "pan", 0.125, -38 }, { "pan", 0.375, -12 },   // halves to even
        { "note length", 0.0, 0 }, { "note length", 1.0, 11 }, { "note length", 1.5, 11 }, { "note length", -0.5, 0 },
        { "percent", 0.404, 40 }, { "percent", 1.2, 100 }, { "percent", -0.1, 0 },
        { "switch", 0.49, 0 }, { "switch", 0.5, 1 },
        { "cutoff", 0.0, 20 }, { "cutoff", 1.0, 20000 }, { "cutoff", 0.5, 10010 },
        { "resonance", 0.0, 1 }, { "resonance", 1.0, 15 }, { "resonance", 0.5, 8 },
    };

    for (const auto& c : cases)
    {
        const auto kind = juce::String (c.kind);
        const auto v = (float) c.value;
        double model = 0.0;

        if (kind == "pan")               model = Map::Pan::model (c.value);
        else if (kind == "note length")  model = Map::NoteLength::model (c.value);
        else if (kind == "percent")      model = Map::Percent::model (v);
        else if (kind == "switch")       model = Map::Switch::model (v) ? 1 : 0;
        else if (kind == "cutoff")       model = Map::Cutoff::model (v);
        else if (kind == "resonance")    model = Map::Resonance::model (v);

        EXPECT_EQ (model, c.model) << c.kind << " " << c.value;
    }

    // A model value outside a continuous range reads as the nearer end.
    EXPECT_EQ (Map::Cutoff::normalised (5.0f), 0.0f);
    EXPECT_EQ (Map::Cutoff::normalised (30000.0f), 1.0f);
    EXPECT_EQ (Map::Resonance::normalised (0.5), 0.0);
    EXPECT_EQ (Map::Resonance::normalised (16.0f), 1.0f);
}

TEST (TQHostValueMap, AContinuousValueComesBackFromTheModelWithinARoundingStep)
{
    for (int i = 0; i <= 1000; ++i)
    {
        const auto v = (float) i / 1000.0f;
        EXPECT_NEAR (Map::Cutoff::normalised (Map::Cutoff::model (v)), v, 1.0e-6f) << v;
        EXPECT_NEAR (Map::Resonance::normalised (Map::Resonance::model (v)), v, 1.0e-6f) << v;
        // Gain has to survive the round trip bit for bit, without the tolerance the two maps above
        // are given.
        EXPECT_EQ (Map::Gain::normalised (Map::Gain::model (v)), v);

        // The texts' double form is the same map.
        EXPECT_NEAR (Map::Cutoff::model ((double) v), (double) Map::Cutoff::model (v), 2.0e-3);
    }
}
