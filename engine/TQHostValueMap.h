#pragma once

#include "TQPlayhead.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>

/** How a host parameter's normalised value (0 to 1) and the model's value map onto each
    other, both ways, for every kind of host parameter. The track and the manager announce
    their changes to the host through it; the plug-in's parameters read, write and show the
    model through it. A normalised value read back from the model is the one the host wrote
    whenever the model holds that value exactly (a step of a stepped kind).

    The double forms serve the parameters' texts, which are worked out in double precision. */
struct TQHostValueMap
{
    /** A gain (the master's and each track's volume): the gain is the normalised value. */
    struct Gain
    {
        static float normalised (float gain) noexcept   { return gain; }
        static float model (float value) noexcept       { return value; }
    };

    /** A track's pan, -50 (left) to 50 (right) in 101 steps. */
    struct Pan
    {
        static constexpr int min = -50, max = 50, numSteps = max - min + 1;

        static float normalised (int pan) noexcept         { return (float) (pan - min) / 100.0f; }
        static double normalised (double pan) noexcept     { return (pan - min) / 100.0; }

        /** The nearest step, halves to even, not brought into range. */
        static int step (double value) noexcept            { return (int) std::nearbyint (value * 100.0 + min); }
        static std::int8_t model (double value) noexcept   { return (std::int8_t) juce::jlimit (min, max, step (value)); }
    };

    /** A track's note length, one of the twelve of the playhead. */
    struct NoteLength
    {
        static constexpr int numSteps = TQPlayhead::numNoteLengths, last = numSteps - 1;

        static float normalised (int noteLength) noexcept   { return (float) noteLength / (float) last; }

        /** The nearest step, halves to even, not brought into range. */
        static int step (double value) noexcept             { return (int) std::nearbyint (value * last); }
        static TQNoteLength model (double value) noexcept   { return (TQNoteLength) juce::jlimit (0, last, step (value)); }
    };

    /** A range of the model spread evenly over the normalised values; a model value outside
        the range reads as its nearer end. */
    template <int minimum, int maximum>
    struct Linear
    {
        static constexpr float min = (float) minimum, max = (float) maximum, span = max - min;

        template <typename Value>
        static Value normalised (Value v) noexcept   { return juce::jlimit (Value (0), Value (1), (v - Value (min)) / Value (span)); }

        template <typename Value>
        static Value model (Value value) noexcept    { return Value (span) * value + Value (min); }
    };

    /** A track's filter cutoff in Hz and its resonance. */
    using Cutoff = Linear<20, 20000>;
    using Resonance = Linear<1, 15>;

    /** A switch: on from the middle up. */
    struct Switch
    {
        static float normalised (bool on) noexcept    { return on ? 1.0f : 0.0f; }
        static bool model (float value) noexcept      { return value >= 0.5f; }
    };

    /** The complexity, 0 to 100 %. */
    struct Percent
    {
        static float normalised (int percent) noexcept       { return (float) percent / 100.0f; }
        static double normalised (double percent) noexcept   { return percent / 100.0; }

        /** The nearest whole percent, not brought into range. */
        static int step (float value) noexcept               { return juce::roundToInt (value * 100.0f); }
        static std::uint8_t model (float value) noexcept     { return (std::uint8_t) juce::jlimit (0, 100, step (value)); }
    };
};
