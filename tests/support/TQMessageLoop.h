#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tqtest
{

/** Runs the message loop until the condition holds or the time is up; true when it held. */
inline bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

/** Posts a marker and runs the message loop until it arrives: every call posted before it
    has been delivered by then. False when it did not arrive in time. */
inline bool deliverPostedCalls (int timeoutMs = 5000)
{
    auto arrived = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([arrived] { *arrived = true; });
    return runMessageLoopUntil ([arrived] { return arrived->load(); }, timeoutMs);
}

/** What a test does before it checks an effect that comes through the message loop: every
    call posted so far is delivered, then the loop runs until the condition holds or the
    (generous) time is up. True when it held. A condition that already holds once the posted
    calls have come returns at once, so the check that follows also sees what came late. */
inline bool settleUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
{
    return deliverPostedCalls (timeoutMs) && runMessageLoopUntil (condition, timeoutMs);
}

/** Runs the message loop for a while, delivering whatever is queued. Never followed by a
    check of an effect (see settleUntil): what it serves is letting time pass. */
inline void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

} // namespace tqtest
