#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <vector>

namespace tqk
{

/** Marks the calling thread as the audio thread for as long as it lives (the processor
    opens one around each block). Notifications queued there wake nobody: posting a message
    can lock and allocate, so RealtimeQueueDrainer collects them on the message thread. */
class RealtimeScope
{
public:
    RealtimeScope() noexcept;
    ~RealtimeScope() noexcept;

    /** True on a thread inside a RealtimeScope. */
    static bool isActive() noexcept;

private:
    bool previous;

    JUCE_DECLARE_NON_COPYABLE (RealtimeScope)
};

/** Wakes, on the message thread, every listener list whose queue another thread has filled.
    Lists register when they are made and leave when they go; the other thread only raises the
    list's flag through markPending, which posts nothing.

    While flags keep being raised, a timer looks at them at the interface's rate; a visit that
    finds none stops it, and the drainer sleeps. The next flag raised wakes it at once, through
    one write to a pipe that the message loop watches: no lock, no allocation, no message. */
class RealtimeQueueDrainer : private juce::Timer,
                             public juce::DeletedAtShutdown
{
public:
    /** How often the flags are looked at while they keep being raised: at the interface's own
        rate (60 Hz), which is as often as anything the audio thread announces can be seen. */
    static constexpr int intervalMilliseconds = 16;

    static void add (juce::AsyncUpdater& list, std::atomic<bool>& pending);
    static void remove (juce::AsyncUpdater& list);

    /** Raises a registered list's flag, from any thread (the audio thread included), and wakes
        the drainer if it sleeps. */
    static void markPending (std::atomic<bool>& pending) noexcept;

    /** True while the timer visits the flags; false while the drainer sleeps (for tests and
        diagnostics). Message thread. */
    bool isVisiting() const noexcept   { return isTimerRunning(); }

    ~RealtimeQueueDrainer() override;

    JUCE_DECLARE_SINGLETON (RealtimeQueueDrainer, false)

private:
    RealtimeQueueDrainer();
    void timerCallback() override;

    /** Wakes every list whose flag is raised; true when there was one. */
    bool visit();

    /** The pipe has been written to: the lists are looked at now and then again at the
        timer's rate until a visit finds nothing. */
    void wakeUp();

    struct Entry
    {
        juce::AsyncUpdater* list;
        std::atomic<bool>* pending;
    };

    juce::CriticalSection lock;
    // A vector: taking a list out never gives memory back, so a list destroyed while its
    // thread holds a render lock allocates nothing.
    std::vector<Entry> entries;
    bool watchingPipe = false;
};

} // namespace tqk
