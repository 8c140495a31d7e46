#include "tqkRealtimeScope.h"

#include <algorithm>

#if JUCE_LINUX || JUCE_BSD
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace tqk
{

namespace
{
    thread_local bool insideRealtimeScope = false;

    // Whether the drainer visits the flags, or is about to: a thread that raises a flag while
    // it sleeps writes to the pipe. Process-wide, as the drainer is.
    std::atomic<bool> drainerAwake { true };

    // The pipe that wakes a sleeping drainer. Made once and never closed: a thread that has
    // just read the write end's number may still write to it, and once closed that number
    // could name another file.
    std::atomic<int> wakeReadFd { -1 }, wakeWriteFd { -1 };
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
   #if JUCE_LINUX || JUCE_BSD
    if (wakeReadFd.load() < 0)
    {
        int fds[2] = { -1, -1 };

        if (::pipe2 (fds, O_CLOEXEC | O_NONBLOCK) == 0)
        {
            wakeWriteFd = fds[1];
            wakeReadFd = fds[0];
        }
    }

    if (const auto fd = wakeReadFd.load(); fd >= 0)
    {
        juce::LinuxEventLoop::registerFdCallback (fd, [this] (int) { wakeUp(); });
        watchingPipe = true;
    }
   #endif

    // Awake at first: flags may have been raised before the drainer existed. Without a pipe
    // it never sleeps.
    drainerAwake = true;
    startTimer (intervalMilliseconds);
}

RealtimeQueueDrainer::~RealtimeQueueDrainer()
{
   #if JUCE_LINUX || JUCE_BSD
    if (watchingPipe)
        juce::LinuxEventLoop::unregisterFdCallback (wakeReadFd.load());
   #endif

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

void RealtimeQueueDrainer::markPending (std::atomic<bool>& pending) noexcept
{
    pending = true;

    if (drainerAwake.exchange (true))
        return;

   #if JUCE_LINUX || JUCE_BSD
    if (const auto fd = wakeWriteFd.load(); fd >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
    }
   #endif
}

bool RealtimeQueueDrainer::visit()
{
    // A list that is being destroyed on another thread waits in remove() until this is done.
    const juce::ScopedLock sl (lock);
    bool found = false;

    for (auto& e : entries)
    {
        if (e.pending->exchange (false))
        {
            e.list->triggerAsyncUpdate();
            found = true;
        }
    }

    return found;
}

void RealtimeQueueDrainer::timerCallback()
{
    if (visit() || ! watchingPipe)
        return;

    // Nothing was raised since the last visit: sleep until the next flag is.
    stopTimer();
    drainerAwake = false;

    // A flag raised between that visit and now found the drainer still awake and wrote
    // nothing: one more look, so that its call does not wait for the next flag.
    if (visit())
    {
        drainerAwake = true;
        startTimer (intervalMilliseconds);
    }
}

void RealtimeQueueDrainer::wakeUp()
{
   #if JUCE_LINUX || JUCE_BSD
    char bytes[16];

    while (::read (wakeReadFd.load(), bytes, sizeof (bytes)) > 0)
    {
    }
   #endif

    drainerAwake = true;
    visit();

    if (! isTimerRunning())
        startTimer (intervalMilliseconds);
}

} // namespace tqk
