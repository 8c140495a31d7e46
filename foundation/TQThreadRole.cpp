#include "TQThreadRole.h"

#include "tqkRealtimeScope.h"

#include <juce_events/juce_events.h>

TQThreadRole::Role TQThreadRole::current() noexcept
{
    if (isAudioThread())
        return Role::audio;

    return isMessageThread() ? Role::message : Role::other;
}

bool TQThreadRole::isAudioThread() noexcept
{
    return tqk::RealtimeScope::isActive();
}

bool TQThreadRole::isMessageThread() noexcept
{
    // The thread's id compared with the one the message manager keeps: two loads, no lock.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
        return mm->getCurrentMessageThread() == juce::Thread::getCurrentThreadId();

    return true;
}

bool TQThreadRole::hasMessageThread() noexcept
{
    return juce::MessageManager::getInstanceWithoutCreating() != nullptr;
}
