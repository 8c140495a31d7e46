#pragma once

#include <cstdint>

/** Announces the processor's performance cue and solo flags. */
class TQProcessorListener
{
public:
    /** Each cue and solo flag on and off, a few times over (see tqk::ListenerList). */
    static constexpr int queuedCallCapacity = 64;

    virtual ~TQProcessorListener() = default;

    /** The cue flag of track index 0..7 changed. */
    virtual void performanceCueChanged (std::uint8_t, bool) {}

    /** The solo flag changed: index 0 is all sequencers at once, 1..8 the tracks. */
    virtual void performanceSoloChanged (std::uint8_t, bool) {}
};
