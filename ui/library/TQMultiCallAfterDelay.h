#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Calls one function on eight successive ticks, one interval apart; while it runs the
    function reads tickCount (0 to 7, the number of earlier ticks). A new call restarts. */
class TQMultiCallAfterDelay : public juce::Timer
{
public:
    ~TQMultiCallAfterDelay() override   { stopTimer(); }

    void callAfterDelay (int milliseconds, std::function<void()> function)
    {
        armed = false;
        stopTimer();

        armed = true;
        ++runsStarted;
        callback = std::move (function);
        tickLimit = 8;
        tickCount = 0;
        startTimer (juce::jmax (1, milliseconds));
    }

    void timerCallback() override
    {
        if (armed)
        {
            if (callback)
            {
                callback();
            }
            else
            {
                armed = false;
                stopTimer();
            }
        }

        if (++tickCount == tickLimit)
        {
            armed = false;
            stopTimer();
        }
    }

    std::function<void()> callback;
    bool armed = false;
    int tickCount = 0;
    int tickLimit = 8;

    /** How many runs were started, each restart counting as one. */
    int runsStarted = 0;
};
