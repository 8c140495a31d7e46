#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** A lock that the render takes: a track's lock, or the processor's callback lock seen
    through this wrapper.

    While checking is on (debug builds, and the test build through TQ_CHECK_RENDER_LOCKS),
    every hold is counted on the holding thread, and the work that must never run while the
    render could be waiting (reading a preset or state file, waiting for a pool job) calls
    expectNoneHeld(): on a thread that holds a render lock that is an assertion and a counted
    violation. With checking off nothing is counted and no thread-local storage is touched,
    so a plug-in's audio thread pays nothing for it.
*/
class TQRenderLock
{
public:
    /** A lock of its own. */
    TQRenderLock() noexcept : section (&own) {}

    /** A lock that belongs to someone else (the processor's callback lock). */
    explicit TQRenderLock (const juce::CriticalSection& external) noexcept : section (&external) {}

    void enter() const noexcept           { section->enter(); noteOwner(); noteEntered(); }
    bool tryEnter() const noexcept        { if (! section->tryEnter()) return false; noteOwner(); noteEntered(); return true; }
    void exit() const noexcept            { noteExited(); if (--depth == 0) owner.store (nullptr, std::memory_order_relaxed); section->exit(); }

    /** True while the calling thread holds this lock through this object (in every build:
        work that must not run under a track's lock, such as a call into the host, asks it). */
    bool isHeldByCurrentThread() const noexcept
    {
        return owner.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId();
    }

    using ScopedLockType = juce::GenericScopedLock<TQRenderLock>;
    using ScopedTryLockType = juce::GenericScopedTryLock<TQRenderLock>;
    using ScopedUnlockType = juce::GenericScopedUnlock<TQRenderLock>;

    //==============================================================================
    /** Switches the counting on or off; only before any render lock is held (start-up). */
    static void setCheckingEnabled (bool shouldCheck) noexcept;
    static bool isCheckingEnabled() noexcept;

    /** True while the calling thread holds at least one render lock (always false with
        checking off). */
    static bool isHeldByThisThread() noexcept;

    /** Asserts that the calling thread holds no render lock; a violation is counted and its
        description kept. */
    static void expectNoneHeld (const char* work) noexcept;

    /** Violations since the start of the program, and the work of the last one. */
    static int getNumViolations() noexcept;
    static const char* getLastViolation() noexcept;

private:
    static void noteEntered() noexcept;
    static void noteExited() noexcept;

    void noteOwner() const noexcept
    {
        if (depth++ == 0)
            owner.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    }

    juce::CriticalSection own;
    const juce::CriticalSection* section;

    // The holding thread and its depth of holds, written only by the holder.
    mutable std::atomic<juce::Thread::ThreadID> owner { nullptr };
    mutable int depth = 0;

    JUCE_DECLARE_NON_COPYABLE (TQRenderLock)
};
