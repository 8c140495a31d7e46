#pragma once

#include "TQPlayhead.h"

#include <cmath>
#include <cstdint>

/** Where a sample falls on a track's step grid: the cell (a note length) it lies in, split
    by the swing ratio into two parts that each count as one step. The render, its
    look-ahead, the view's playing step and the MIDI export all place steps and flams with
    this one arithmetic. */
struct TQStepClock
{
    /** The resolution of the MIDI export, by which the render also measures its flams. */
    static constexpr int ticksPerQuarter = 960;

    double c = 0.0;            // position in cells
    double whole = 0.0;        // the cell's index
    double fraction = 0.0;     // position inside the cell, 0 .. 1
    bool second = false;       // in the cell's second (swung) part
    std::int64_t counter = 0;  // step counter: two per cell
    double partStart = 0.0;
    double partLength = 1.0;
    double partPhase = 0.0;    // position inside the part, 0 .. 1

    /** The sample offset after position, moved back by the track's delay. */
    static TQStepClock at (std::int64_t position, int delaySamples, int offset, double cellLength, double swing) noexcept
    {
        return split (((double) position - delaySamples + offset) / cellLength, swing);
    }

    static TQStepClock split (double cells, double swing) noexcept
    {
        TQStepClock t;
        t.c = cells;
        t.whole = std::floor (cells);
        t.fraction = cells - t.whole;
        t.second = t.fraction > swing;
        t.counter = (std::int64_t) t.whole * 2 + (t.second ? 1 : 0);
        t.partStart = t.second ? swing : 0.0;
        t.partLength = partShare (t.second, swing);
        t.partPhase = (t.fraction - t.partStart) / t.partLength;
        return t;
    }

    /** The share of a cell that one step takes: the swing ratio for the cell's first part,
        the rest for its second. */
    static double partShare (bool second, double swing) noexcept
    {
        return second ? 1.0 - swing : swing;
    }

    /** The length of a run of steps, in the unit of cellLength: each pair of steps is a
        whole cell, and an odd step left over takes its part (second or not). */
    static double partsLength (int parts, bool lastIsSecond, double swing, double cellLength) noexcept
    {
        double length = std::floor (parts / 2.0) * cellLength;

        if (parts % 2 == 1)
            length += partShare (lastIsSecond, swing) * cellLength;

        return length;
    }

    /** The count of steps passed inside a note of `joined` steps, after the clock crossed
        into a step: a step that starts its own join, or one past the note's last step,
        begins a new note's count. */
    static int nextJoinCount (int count, int joined, bool atJoinStart) noexcept
    {
        return (count >= joined - 1 || atJoinStart) ? 0 : count + 1;
    }

    /** The phase of a note of `joined` steps, 0 .. 1 across all of them, after `count` of
        its steps have passed: each step takes its part of the cell. */
    double joinPhase (int joined, int count) const noexcept
    {
        return (fraction - partStart) / (joined * partLength) + (double) count / joined;
    }

    /** Where in cells the note phase reaches `phase`, inside this clock's part: joinPhase
        turned round. */
    double cellsAtJoinPhase (double phase, int joined, int count) const noexcept
    {
        return whole + partStart + (phase - (double) count / joined) * joined * partLength;
    }

    /** MIDI ticks of one cell (two steps) of a note length. */
    static double cellTicks (int noteLength) noexcept
    {
        return TQPlayhead::noteLengthFactors[(size_t) juce::jlimit (0, TQPlayhead::numNoteLengths - 1, noteLength)]
               * 8.0 * ticksPerQuarter;
    }

    /** A flam in milliseconds as a share of a step, at a cell of cellSamples samples (0 when
        the cell has no length). The render reads it as a share of the note it plays in; the
        MIDI export scales it by the note's straight length in ticks. */
    static double flamShare (int flamMs, double sampleRate, double cellSamples) noexcept
    {
        return cellSamples > 0.0 ? flamMs * (0.001 * sampleRate / (0.5 * cellSamples)) : 0.0;
    }

    /** Where the full hit of a flam falls inside a repeat, in the unit of tick: never
        closer than two ticks to the end of the repeat, and a flam of less than a tick is
        none (0). */
    static double flamPoint (double flam, double repeatLength, double tick) noexcept
    {
        const double point = juce::jmin (flam, repeatLength - 2.0 * tick);
        return point < tick ? 0.0 : point;
    }

    /** x mod r in 0 .. r - 1, for negative x too: the place of a step counter in a range
        of r steps. */
    static std::int64_t wrap (std::int64_t x, std::int64_t r) noexcept
    {
        const auto m = x % r;
        return m < 0 ? m + r : m;
    }
};
