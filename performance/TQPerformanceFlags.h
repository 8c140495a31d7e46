#pragma once

#include "TQProcessorListener.h"

/** The performance cue and solo flags, kept by whoever renders them (the processor, which
    reads the solo flags in its audio callback) and written by the performance manager.

    A setter swaps the flag in without a lock and announces a change to the owner's
    TQProcessorListener list; an unchanged flag is not announced. The performance manager
    calls the setters under its own lock, which puts the announcements in the order of the
    changes. The getters read without a lock from any thread. */
class TQPerformanceFlags
{
public:
    virtual ~TQPerformanceFlags() = default;

    /** Track index 0..7; other indexes are ignored. */
    virtual void setPerformanceCue (int trackIndex, bool on) = 0;

    /** Index 0 is all sequencers at once, 1..8 the tracks; other indexes are ignored. */
    virtual void setPerformanceSolo (int index, bool on) = 0;

    virtual bool getPerformanceCue (int trackIndex) const noexcept = 0;
    virtual bool getPerformanceSolo (int index) const noexcept = 0;

    /** Joins or leaves the owner's list that announces the flags (message thread). An owner
        without a list ignores both. */
    virtual void addFlagListener (TQProcessorListener*) {}
    virtual void removeFlagListener (TQProcessorListener*) {}
};
