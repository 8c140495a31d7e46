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

/** A timer on the message thread that wakes every listener list whose queue the audio thread
    has filled. Lists register when they are made and leave when they go; the audio thread
    only ever sets a list's flag. */
class RealtimeQueueDrainer : private juce::Timer,
                             public juce::DeletedAtShutdown
{
public:
    /** How often the flags are looked at: at the interface's own rate (60 Hz), which is as
        often as anything the audio thread announces can be seen. */
    static constexpr int intervalMilliseconds = 16;

    static void add (juce::AsyncUpdater& list, std::atomic<bool>& pending);
    static void remove (juce::AsyncUpdater& list);

    ~RealtimeQueueDrainer() override;

    JUCE_DECLARE_SINGLETON (RealtimeQueueDrainer, false)

private:
    RealtimeQueueDrainer();
    void timerCallback() override;

    struct Entry
    {
        juce::AsyncUpdater* list;
        std::atomic<bool>* pending;
    };

    juce::CriticalSection lock;
    // A vector: taking a list out never gives memory back, so a list destroyed while its
    // thread holds a render lock allocates nothing.
    std::vector<Entry> entries;
};

} // namespace tqk
