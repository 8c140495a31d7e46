#pragma once

#include "tqkInlineCall.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

/** A lock that the render takes: the processor's callback lock seen through this wrapper,
    the performance manager's lock, the action manager's lock, a track's lock, a sample's
    lock, the MIDI manager's lock, the manager's settings lock.

    The locks have ranks, taken in one order: callback, performance, action, track, sample,
    midi, settings. Two locks of one rank nest only where the code takes them in a fixed
    order.

    While checking is on (debug builds, and the test build through TQ_CHECK_RENDER_LOCKS),
    every hold is recorded on the holding thread and these are counted violations:
    - taking a lock of a lower rank than one already held, or a second lock of the same rank
      out of its order;
    - taking a lock by enter() inside one of the host's calls on its audio thread (a
      ScopedHostCall inside a tqk::RealtimeScope, on a thread other than the message
      thread) when the thread does not hold the lock already: the render only tries its
      locks. A block the message thread renders itself (an offline host, a test) does the
      message thread's work there at once, and is not counted;
    - the work that must never run while the render could be waiting (reading a preset or
      state file, waiting for a pool job, delivering a listener call, allocating in the test
      build) while the thread holds a render lock: that work calls expectNoneHeld().
    Each acquisition then tries first; when it must block, a wait is counted for the
    thread's role (the audio thread, the message thread, any other). Every enter() of a lock
    the thread does not hold yet (a take that would block, where tryEnter() would give up)
    is counted for its role as well (getNumBlockingEnters). With checking off nothing is counted and no thread-local storage
    is touched, so a plug-in's audio thread pays nothing for it.

    In every build the message thread's holds are counted (the message thread alone touches
    that count), so that a listener call made on the message thread while it holds a render
    lock is kept back and delivered when its last render lock is released (deferWhileHeld):
    editor code never runs inside the render's locks, and a setter's notification still
    arrives before the setter's caller goes on.
*/
class TQRenderLock
{
public:
    /** The order in which the render's locks are taken. */
    enum class Rank : std::uint8_t { callback, performance, action, track, sample, midi, settings };

    /** A lock of its own. */
    explicit TQRenderLock (Rank r = Rank::track) noexcept : section (&own), rank (r) {}

    /** A lock that belongs to someone else (the processor's callback lock). */
    explicit TQRenderLock (const juce::CriticalSection& external, Rank r = Rank::callback) noexcept
        : section (&external), rank (r) {}

    void enter() const noexcept;
    bool tryEnter() const noexcept;
    void exit() const noexcept;

    /** True while the calling thread holds this lock through this object (in every build:
        work that must not run under a track's lock, such as a call into the host, asks it). */
    bool isHeldByCurrentThread() const noexcept
    {
        return owner.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId();
    }

    Rank getRank() const noexcept   { return rank; }

    /** A function run when a hold ends, by the holder, just before the lock is let go (the
        track's lock hands its pattern to the render this way). It must not allocate, wait or
        notify. Set it before the lock is first taken. */
    using ReleaseHook = void (*) (void* context) noexcept;
    void setReleaseHook (ReleaseHook hook, void* context) noexcept   { releaseHook = hook; releaseContext = context; }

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

    /** Counts a violation when the calling thread allocates while holding a render lock, but
        not inside the locks' own bookkeeping (for the test build's allocation hook). */
    static void noteAllocation() noexcept;

    /** While one lives, the calling thread's allocations are not counted: only for a known
        allocation inside a render lock that cannot yet be moved out of it (say why where it
        is used). */
    struct ScopedAllocationAllowed
    {
        ScopedAllocationAllowed() noexcept;
        ~ScopedAllocationAllowed() noexcept;
        JUCE_DECLARE_NON_COPYABLE (ScopedAllocationAllowed)
    };

    /** While one lives the calling thread is inside one of the host's calls into the
        plug-in (a block, a parameter value): see the checks above. */
    struct ScopedHostCall
    {
        ScopedHostCall() noexcept;
        ~ScopedHostCall() noexcept;
        JUCE_DECLARE_NON_COPYABLE (ScopedHostCall)

    private:
        bool counted;
    };

    /** Violations since the start of the program, and the work of the last one. */
    static int getNumViolations() noexcept;
    static const char* getLastViolation() noexcept;

    /** A function told of every violation as it is counted, on the thread that made it (for
        a test run's diagnostics); null for none. It must not allocate. */
    using ViolationHandler = void (*) (const char* what);
    static void setViolationHandler (ViolationHandler handler) noexcept;

    /** Who waited for a render lock. */
    enum class Role { audio, message, other };

    /** How often a thread of that role found a render lock taken and had to wait for it
        (counted only with checking on). */
    static int getNumWaits (Role role) noexcept;

    /** How often a thread of that role took a render lock by enter rather than by trying it,
        free or not (counted only with checking on). */
    static int getNumBlockingEnters (Role role) noexcept;

    //==============================================================================
    /** True on the message thread while it holds a render lock (in every build). */
    static bool isMessageThreadHolding() noexcept;

    /** On the message thread while it holds a render lock: keeps the call, to be made when
        the thread releases its last render lock, and returns true. Anywhere else, or when
        too many calls wait already, returns false and the call is the caller's again. The
        owner's calls can be dropped with dropDeferred (when the owner goes). */
    static bool deferWhileHeld (const void* owner, tqk::InlineCall& call) noexcept;

    /** Forgets the waiting calls of an owner that goes (message thread only). */
    static void dropDeferred (const void* owner) noexcept;

    //==============================================================================
    /** The bookkeeping of every hold. */
    struct Checks
    {
        static void acquiring (const void* lock, Rank rank, int order) noexcept;
        static void entered (const void* lock, Rank rank, int order) noexcept;
        static void exited (const void* lock) noexcept;
        static void waited() noexcept;
        static void enteredBlocking() noexcept;
        struct Machinery { Machinery() noexcept; ~Machinery() noexcept; };
    };

private:
    static bool onMessageThread() noexcept;
    static void messageThreadEntered() noexcept;
    static void messageThreadExited() noexcept;

    void noteOwner() const noexcept
    {
        if (depth++ == 0)
            owner.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    }

    juce::CriticalSection own;
    const juce::CriticalSection* section;
    const Rank rank;
    ReleaseHook releaseHook = nullptr;
    void* releaseContext = nullptr;

    // The holding thread and its depth of holds, written only by the holder.
    mutable std::atomic<juce::Thread::ThreadID> owner { nullptr };
    mutable int depth = 0;

    JUCE_DECLARE_NON_COPYABLE (TQRenderLock)
};
