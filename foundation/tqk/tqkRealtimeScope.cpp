#include "tqkRealtimeScope.h"

#include <algorithm>

namespace tqk
{

namespace
{
    thread_local bool insideRealtimeScope = false;
}

RealtimeScope::RealtimeScope() noexcept
    : previous (insideRealtimeScope)
{
    insideRealtimeScope = true;
}

RealtimeScope::~RealtimeScope() noexcept
{
    insideRealtimeScope = previous;
}

bool RealtimeScope::isActive() noexcept
{
    return insideRealtimeScope;
}

//==============================================================================
JUCE_IMPLEMENT_SINGLETON (RealtimeQueueDrainer)

RealtimeQueueDrainer::RealtimeQueueDrainer()
{
    startTimer (intervalMilliseconds);
}

RealtimeQueueDrainer::~RealtimeQueueDrainer()
{
    stopTimer();
    clearSingletonInstance();
}

void RealtimeQueueDrainer::add (juce::AsyncUpdater& list, std::atomic<bool>& pending)
{
    // Without a message manager nothing is ever queued (every thread counts as the
    // message thread), so nothing needs collecting.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    if (auto* drainer = getInstance())
    {
        const juce::ScopedLock sl (drainer->lock);
        drainer->entries.push_back ({ &list, &pending });
    }
}

void RealtimeQueueDrainer::remove (juce::AsyncUpdater& list)
{
    if (auto* drainer = getInstanceWithoutCreating())
    {
        const juce::ScopedLock sl (drainer->lock);

        auto& entries = drainer->entries;
        entries.erase (std::remove_if (entries.begin(), entries.end(), [&list] (const Entry& e) { return e.list == &list; }),
                       entries.end());
    }
}

void RealtimeQueueDrainer::timerCallback()
{
    // A list that is being destroyed on another thread waits in remove() until this is done.
    const juce::ScopedLock sl (lock);

    for (auto& e : entries)
        if (e.pending->exchange (false))
            e.list->triggerAsyncUpdate();
}

} // namespace tqk
