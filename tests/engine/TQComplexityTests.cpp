/*
 * Pins down how a complexity percentage becomes the limits for random patterns. The percentage is
 * rounded up to one of eleven steps, and the step picks a minimum and maximum from a table for
 * each of step count, density, pitch, volume and pan. Some tables have fewer rows than there are
 * steps, so the expected rows are written out step by step instead of being read from the tables.
 */
#include "TQComplexity.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include <cmath>

TEST (TQConstantsTables, ComplexityStepIsAnExactCeiling)
{
    EXPECT_EQ (TQComplexity::complexityStep (0.0f), 0);
    EXPECT_EQ (TQComplexity::complexityStep (0.5f), 1);
    EXPECT_EQ (TQComplexity::complexityStep (10.0f), 1);
    EXPECT_EQ (TQComplexity::complexityStep (10.01f), 2);
    EXPECT_EQ (TQComplexity::complexityStep (40.0f), 4);
    EXPECT_EQ (TQComplexity::complexityStep (40.5f), 5);
    EXPECT_EQ (TQComplexity::complexityStep (70.0f), 7);
    EXPECT_EQ (TQComplexity::complexityStep (100.0f), 10);
    EXPECT_EQ (TQComplexity::complexityStep (-3.0f), 0);
    EXPECT_EQ (TQComplexity::complexityStep (250.0f), 10);
    // Converting NaN to an integer is undefined in C++, so it needs an answer of its own, here
    // step 0.
    EXPECT_EQ (TQComplexity::complexityStep (std::nanf ("")), 0);

    for (int k = 0; k <= 10; ++k)
    {
        EXPECT_EQ (TQComplexity::complexityStep (static_cast<float> (k * 10)), k) << k;

        if (k < 10)
        {
            // The smallest float above a multiple of ten must already count as the next step. For
            // k = 0 that is the smallest denormal, which a float division by ten would round to
            // zero. At k = 10 the result is capped, so there is no next step to ask for.
            EXPECT_EQ (TQComplexity::complexityStep (std::nextafter (static_cast<float> (k * 10), 200.0f)), k + 1) << k;
        }
    }

    // A level spans two steps and is rounded up as well: 20.5 is step 3 and therefore level 2.
    EXPECT_EQ (TQComplexity::complexityLevel (0.0f), 0);
    EXPECT_EQ (TQComplexity::complexityLevel (20.0f), 1);
    EXPECT_EQ (TQComplexity::complexityLevel (20.5f), 2);
    EXPECT_EQ (TQComplexity::complexityLevel (40.0f), 2);
    EXPECT_EQ (TQComplexity::complexityLevel (60.0f), 3);
    EXPECT_EQ (TQComplexity::complexityLevel (100.0f), 5);
}

TEST (TQConstantsTables, RangeRowsForEveryComplexityStep)
{
    EXPECT_EQ (TQComplexity::stepCountRanges.size(), 11u);
    EXPECT_EQ (TQComplexity::densityRanges.size(), 8u);
    EXPECT_EQ (TQComplexity::pitchRanges.size(), 6u);
    EXPECT_EQ (TQComplexity::volumeRanges.size(), 9u);
    EXPECT_EQ (TQComplexity::panRanges.size(), 11u);

    struct Expected { TQComplexityRange steps, density, pitch, volume, pan; };
    const Expected rows[11] = {
        { { 0, 0 },  { 0, 0 }, { 60, 60 }, { 100, 100 }, { 0, 0 } },
        { { 0, 2 },  { 0, 0 }, { 60, 60 }, { 100, 100 }, { -5, 5 } },
        { { 0, 3 },  { 0, 1 }, { 48, 72 }, { 80, 100 },  { -10, 10 } },
        { { 1, 3 },  { 0, 3 }, { 48, 72 }, { 70, 105 },  { -15, 15 } },
        { { 1, 5 },  { 0, 3 }, { 36, 84 }, { 70, 110 },  { -20, 20 } },
        { { 2, 6 },  { 0, 4 }, { 36, 84 }, { 60, 120 },  { -25, 25 } },
        { { 2, 8 },  { 0, 5 }, { 24, 84 }, { 60, 120 },  { -30, 30 } },
        { { 3, 10 }, { 0, 5 }, { 24, 84 }, { 40, 120 },  { -35, 35 } },
        { { 3, 12 }, { 0, 5 }, { 12, 96 }, { 20, 125 },  { -40, 40 } },
        { { 5, 15 }, { 0, 5 }, { 12, 96 }, { 10, 125 },  { -45, 45 } },
        { { 6, 16 }, { 0, 5 }, { 0, 127 }, { 0, 127 },   { -50, 50 } },
    };

    // Pitch has six rows for eleven steps, so steps 2 and 3 both give 48 to 72. Volume has nine
    // and repeats a row only for steps 0 and 1 and for steps 5 and 6.
    for (int c = 0; c <= 10; ++c)
    {
        const auto& e = rows[c];
        EXPECT_EQ (TQComplexity::rangeForComplexityStep (TQComplexity::stepCountRanges, c), e.steps) << c;
        EXPECT_EQ (TQComplexity::rangeForComplexityStep (TQComplexity::densityRanges, c), e.density) << c;
        EXPECT_EQ (TQComplexity::rangeForComplexityStep (TQComplexity::pitchRanges, c), e.pitch) << c;
        EXPECT_EQ (TQComplexity::rangeForComplexityStep (TQComplexity::volumeRanges, c), e.volume) << c;
        EXPECT_EQ (TQComplexity::rangeForComplexityStep (TQComplexity::panRanges, c), e.pan) << c;
    }

    // The density table's inner rows that no step reaches.
    EXPECT_EQ (TQComplexity::densityRanges[3], (TQComplexityRange { 0, 4 }));
    // The percentage is rounded up before the lookup: 10.0 is step 1 with 0 to 2 steps, 10.01 is
    // already step 2 with 0 to 3.
    EXPECT_EQ (TQComplexity::rangeForComplexity (TQComplexity::stepCountRanges, 10.0f), (TQComplexityRange { 0, 2 }));
    EXPECT_EQ (TQComplexity::rangeForComplexity (TQComplexity::stepCountRanges, 10.01f), (TQComplexityRange { 0, 3 }));
    EXPECT_EQ (TQComplexity::rangeForComplexity (TQComplexity::panRanges, 100.0f), TQComplexity::panRanges.back());
}
