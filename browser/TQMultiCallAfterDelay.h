#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Calls one function on eight successive ticks of its timer. While the function runs,
    tickCount tells how many ticks came before (0 to 7), which callers use as an index. */
class TQMultiCallAfterDelay : public juce::Timer
{
public:
    std::function<void()> callback;
    bool armed = false;
    int tickCount = 0;
    int tickLimit = 8;

    /** Starts a new sequence (replacing a running one) with the interval in milliseconds. */
    void callAfterDelay (int milliseconds, std::function<void()> fn);

    void timerCallback() override;
};
