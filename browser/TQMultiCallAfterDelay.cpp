#include "TQMultiCallAfterDelay.h"

void TQMultiCallAfterDelay::callAfterDelay (int milliseconds, std::function<void()> fn)
{
    armed = false;
    stopTimer();

    armed = true;
    callback = std::move (fn);
    tickLimit = 8;
    tickCount = 0;
    startTimer (juce::jmax (1, milliseconds));
}

void TQMultiCallAfterDelay::timerCallback()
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

    ++tickCount;

    if (tickCount == tickLimit)
    {
        armed = false;
        stopTimer();
    }
}
