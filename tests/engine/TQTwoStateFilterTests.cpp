#include "TQTwoStateFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
/** The state-variable low-pass of the track filter at hz and q, as its two-state recursion. */
TQTwoStateFilter::Coefficients lowPass (double hz, double q, double rate)
{
    const double g = std::tan (juce::MathConstants<double>::pi * hz / rate);
    const double r2 = 1.0 / q;
    const double h = 1.0 / (1.0 + r2 * g + g * g);
    TQTwoStateFilter::Coefficients c;
    c.a11 = (float) (1.0 - 2.0 * g * h * (g + r2));
    c.a12 = (float) (-2.0 * g * h);
    c.b1 = (float) (2.0 * g * h);
    c.a21 = (float) (2.0 * g * (1.0 - g * h * (g + r2)));
    c.a22 = (float) (1.0 - 2.0 * g * g * h);
    c.b2 = (float) (2.0 * g * g * h);
    c.c1 = (float) (g * (1.0 - g * h * (g + r2)));
    c.c2 = (float) (1.0 - g * g * h);
    c.d = (float) (g * g * h);
    return c;
}

/** The recursion one sample at a time in double, from the given states. */
void reference (const TQTwoStateFilter::Coefficients& c, std::vector<double>& x, double& z1, double& z2)
{
    for (auto& v : x)
    {
        const double in = v;
        v = c.c1 * z1 + c.c2 * z2 + c.d * in;
        const double n1 = c.b1 * in + c.a12 * z2 + c.a11 * z1;
        const double n2 = c.b2 * in + c.a22 * z2 + c.a21 * z1;
        z1 = n1;
        z2 = n2;
    }
}
} // namespace

// However many samples a call gets (the loop that steps several at a time leaves a tail),
// and over calls that carry the states on, the output is the plain recursion's to float
// rounding, on both channels, for a resonant filter near the top and a low one.
TEST (TwoStateFilter, EveryLengthFollowsTheOneSampleRecursion)
{
    struct Case { double hz, q; };

    for (const auto& fc : { Case { 150.0, 1.0 }, Case { 2000.0, 6.0 }, Case { 18000.0, 12.0 } })
    {
        const auto c = lowPass (fc.hz, fc.q, 44100.0);

        for (const int length : { 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 31, 64, 257 })
        {
            TQTwoStateFilter filter;
            filter.setCoefficients (c);
            juce::Random random (length);
            double zl1 = 0.0, zl2 = 0.0, zr1 = 0.0, zr2 = 0.0;
            double worst = 0.0;

            for (int call = 0; call < 4; ++call)
            {
                std::vector<float> left ((size_t) length), right ((size_t) length);
                std::vector<double> wantLeft ((size_t) length), wantRight ((size_t) length);

                for (size_t i = 0; i < (size_t) length; ++i)
                {
                    left[i] = random.nextFloat() * 2.0f - 1.0f;
                    right[i] = 0.5f * left[i] + 0.25f * (random.nextFloat() - 0.5f);
                    wantLeft[i] = left[i];
                    wantRight[i] = right[i];
                }

                filter.process (left.data(), right.data(), length);
                reference (c, wantLeft, zl1, zl2);
                reference (c, wantRight, zr1, zr2);

                for (size_t i = 0; i < (size_t) length; ++i)
                {
                    worst = juce::jmax (worst, std::abs (left[i] - wantLeft[i]));
                    worst = juce::jmax (worst, std::abs (right[i] - wantRight[i]));
                }
            }

            EXPECT_LT (worst, 2.0e-5) << fc.hz << " Hz, q " << fc.q << ", " << length << " samples a call";
        }
    }
}

// A group of filters gives what each gives on its own.
TEST (TwoStateFilter, AGroupFiltersEachSignalAsItsOwnFilterDoes)
{
    constexpr int count = 5, length = 300;
    TQTwoStateFilter grouped[count], alone[count];
    std::vector<float> data[count][2], expected[count][2];
    TQTwoStateFilter* filters[count];
    float* lefts[count];
    float* rights[count];
    juce::Random random (9);

    for (int f = 0; f < count; ++f)
    {
        const auto c = lowPass (300.0 + 1500.0 * f, 1.0 + f, 48000.0);
        grouped[f].setCoefficients (c);
        alone[f].setCoefficients (c);

        for (int ch = 0; ch < 2; ++ch)
        {
            data[f][ch].resize (length);

            for (auto& v : data[f][ch])
                v = random.nextFloat() - 0.5f;

            expected[f][ch] = data[f][ch];
        }

        alone[f].process (expected[f][0].data(), expected[f][1].data(), length);
        filters[f] = &grouped[f];
        lefts[f] = data[f][0].data();
        rights[f] = data[f][1].data();
    }

    TQTwoStateFilter::processStereoGroup (filters, lefts, rights, count, length);

    for (int f = 0; f < count; ++f)
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (data[f][ch], expected[f][ch]) << "filter " << f << ", channel " << ch;
}
