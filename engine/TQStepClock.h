#pragma once

#include <cmath>
#include <cstdint>

/** Where a sample falls on a track's step grid: the cell (a note length) it lies in, split
    by the swing ratio into two parts that each count as one step. The render, its
    look-ahead and the view's playing step all place samples with this one arithmetic. */
struct TQStepClock
{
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
        t.partLength = t.second ? 1.0 - swing : swing;
        t.partPhase = (t.fraction - t.partStart) / t.partLength;
        return t;
    }
};
