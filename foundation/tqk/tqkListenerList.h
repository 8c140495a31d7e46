#pragma once

#include "TQRenderLock.h"
#include "TQThreadRole.h"
#include "tqkInlineCall.h"
#include "tqkRealtimeScope.h"

#include <juce_events/juce_events.h>

#include <boost/container/small_vector.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tqk
{

//==============================================================================
/** What identifies a queued call for coalescing: the call site or listener method (its
    kind) and the values it carries, byte for byte. A later call with an equal key
    supersedes an earlier one: delivering both would only repeat the same notification.

    Only values whose bytes say all about them take part (integers, enums, bools, pointers,
    member-function pointers); a call carrying anything else (a string, a float, a closure
    with padding) has no key and is never taken for another.
*/
struct CallKey
{
    static constexpr std::size_t capacity = 24;

    const void* kind = nullptr;
    std::uint8_t size = 0;
    bool valid = false;
    unsigned char bytes[capacity] {};

    bool operator== (const CallKey& other) const noexcept
    {
        return valid && other.valid && kind == other.kind && size == other.size
            && std::memcmp (bytes, other.bytes, size) == 0;
    }

    /** The kind alone (a closure without captures). */
    template <typename Kind>
    static CallKey of() noexcept
    {
        CallKey k;
        k.kind = &kindTag<Kind>;
        k.valid = true;
        return k;
    }

    /** The kind and the bytes of each value, packed without gaps; no key when a value does
        not qualify or they do not fit. */
    template <typename Kind, typename... Values>
    static CallKey of (const Values&... values) noexcept
    {
        if constexpr ((std::has_unique_object_representations_v<Values> && ...) && (sizeof (Values) + ... + 0) <= capacity)
        {
            auto k = of<Kind>();
            ((std::memcpy (k.bytes + k.size, std::addressof (values), sizeof (Values)), k.size = (std::uint8_t) (k.size + sizeof (Values))), ...);
            return k;
        }
        else
        {
            return {};
        }
    }

private:
    template <typename Kind>
    static constexpr char kindTag = 0;
};

//==============================================================================
/** Calls that can wait at once in the list of a listener class that does not give its own
    queuedCallCapacity. */
constexpr int defaultQueueCapacity = 1024;

template <typename ListenerClass, typename = void>
struct QueueCapacityOf
{
    static constexpr int value = defaultQueueCapacity;
};

template <typename ListenerClass>
struct QueueCapacityOf<ListenerClass, std::void_t<decltype (ListenerClass::queuedCallCapacity)>>
{
    static constexpr int value = ListenerClass::queuedCallCapacity;
    static_assert (value > 0, "A listener queue needs room for one call at least");
};

/** The number of calls the list of that listener class keeps room for. */
template <typename ListenerClass>
constexpr int queueCapacityFor = QueueCapacityOf<ListenerClass>::value;


//==============================================================================
/** The notification list of every observed model object.

    A call made on the message thread reaches every listener at once, in registration
    order; made while the message thread holds a lock that the render takes, it reaches
    them as soon as the thread lets go of its last such lock (see TQRenderLock). A call made on any other thread (the audio thread, a pool job) is queued and
    delivered later on the message thread, in the order the calls were queued, to the
    listeners registered at that moment. The listener array itself belongs to the message
    thread and has no lock of its own.

    The queue is a ring of queueCapacity preallocated records, so that queueing never
    allocates: the call is stored inline. Off the message thread not even a message is
    posted (posting allocates): the call raises a flag, and RealtimeQueueDrainer wakes the list. A full queue makes room
    by dropping its oldest call that a later queued call supersedes (see CallKey); when none
    is, it drops its oldest call. The calls that stay keep their order. Destroying the list
    drops every queued call.

    A listener class says how many calls can wait for it between two visits of the message
    thread with a static constexpr int queuedCallCapacity (see queueCapacityFor); one that
    does not say gets room for a burst of defaultQueueCapacity.
*/
template <typename ListenerClass>
class ListenerList : public juce::ListenerList<ListenerClass, juce::Array<ListenerClass*, juce::DummyCriticalSection>>,
                     public juce::AsyncUpdater
{
    using Base = juce::ListenerList<ListenerClass, juce::Array<ListenerClass*, juce::DummyCriticalSection>>;

public:
    /** Calls that can wait for the message thread at once. */
    static constexpr int queueCapacity = queueCapacityFor<ListenerClass>;

    ListenerList() : queue (std::make_unique<Record[]> ((size_t) queueCapacity))
    {
        RealtimeQueueDrainer::add (*this, realtimePending);
    }

    ~ListenerList() override
    {
        RealtimeQueueDrainer::remove (*this);
        TQRenderLock::dropDeferred (this);
        cancelPendingUpdate();

        if (aliveFlag != nullptr)
            *aliveFlag = false;

        const juce::SpinLock::ScopedLockType sl (queueLock);

        while (numQueued > 0)
            popFront().reset();
    }

    /** Registers a listener at the end; null pointers and listeners already present are ignored. */
    void add (ListenerClass* listener)
    {
        if (listener != nullptr)
            Base::add (listener);
    }

    using Base::remove;

    /** Invokes the callable on every listener (now on the message thread, queued elsewhere). */
    template <typename Callback>
    void call (Callback&& callback)
    {
        if (isOnMessageThread() && ! TQRenderLock::isMessageThreadHolding())
        {
            deliver (callback);
            return;
        }

        using Stored = std::decay_t<Callback>;
        Stored stored (std::forward<Callback> (callback));
        CallKey key;

        if constexpr (std::is_empty_v<Stored>)
            key = CallKey::of<Stored>();
        else
            key = CallKey::of<Stored> (stored);

        enqueue (key, [this, cb = std::move (stored)]() mutable
                 {
                     deliver (cb);
                 });
    }

    /** Invokes a listener method with the given arguments on every listener. */
    template <typename... MethodArgs, typename... Args>
    void call (void (ListenerClass::*method) (MethodArgs...), Args&&... args)
    {
        if (isOnMessageThread() && ! TQRenderLock::isMessageThreadHolding())
        {
            deliver ([&] (ListenerClass& l) { (l.*method) (args...); });
            return;
        }

        auto stored = std::make_tuple (std::decay_t<Args> (std::forward<Args> (args))...);
        const auto key = std::apply ([&] (const auto&... a) { return CallKey::of<decltype (method)> (method, a...); }, stored);

        enqueue (key, [this, method, stored = std::move (stored)]() mutable
                 {
                     deliver ([&] (ListenerClass& l)
                              {
                                  std::apply ([&] (auto&... a) { (l.*method) (a...); }, stored);
                              });
                 });
    }

    /** Number of calls waiting for the message thread (for diagnostics and tests). */
    int getNumPendingCalls() const
    {
        const juce::SpinLock::ScopedLockType sl (queueLock);
        return numQueued;
    }

    void handleAsyncUpdate() override
    {
        // The calls queued by now, one at a time, so that a listener running a modal loop
        // (which may dispatch the next update of this list) keeps the order. A call queued
        // meanwhile has triggered an update of its own.
        auto remaining = getNumPendingCalls();

        bool alive = true;
        auto* previousFlag = aliveFlag;
        aliveFlag = &alive;

        for (; remaining > 0; --remaining)
        {
            InlineCall next;

            {
                const juce::SpinLock::ScopedLockType sl (queueLock);

                if (numQueued == 0)
                    break;

                next = popFront();
            }

            next();

            if (! alive)   // a listener destroyed the owner: nothing of ours may be touched now
            {
                if (previousFlag != nullptr)
                    *previousFlag = false;

                return;
            }
        }

        aliveFlag = previousFlag;
    }

private:
    std::atomic<bool> realtimePending { false };

    struct Record
    {
        InlineCall call;
        CallKey key;
        bool superseded = false;
    };

    static bool isOnMessageThread()
    {
        // Asked on every call: without a message manager no user interface exists to protect.
        return TQThreadRole::isMessageThread();
    }

    Record& at (int position) noexcept   { return queue[(size_t) ((head + position) % queueCapacity)]; }

    /** Takes the oldest call out of the ring; the caller holds the queue lock. */
    InlineCall popFront() noexcept
    {
        auto& r = at (0);
        r.superseded = false;
        head = (head + 1) % queueCapacity;
        --numQueued;
        return std::move (r.call);
    }

    /** Takes the call at that place out, moving the later ones up; the caller holds the lock. */
    void removeAt (int position) noexcept
    {
        for (int i = position; i + 1 < numQueued; ++i)
        {
            auto& to = at (i);
            auto& from = at (i + 1);
            to.call = std::move (from.call);
            to.key = from.key;
            to.superseded = from.superseded;
        }

        auto& last = at (numQueued - 1);
        last.call.reset();
        last.superseded = false;
        --numQueued;
    }

    template <typename Fn>
    void enqueue (const CallKey& key, Fn&& fn)
    {
        InlineCall call (std::forward<Fn> (fn));

        // The message thread inside a render lock: the call is made when it lets go of the
        // last one, so that no listener runs inside the render's locks.
        if (TQRenderLock::deferWhileHeld (this, call))
            return;

        {
            const juce::SpinLock::ScopedLockType sl (queueLock);

            // The newest queued call of the same key is superseded by this one (the older
            // ones already are).
            if (key.valid)
            {
                for (int i = numQueued; --i >= 0;)
                {
                    auto& r = at (i);

                    if (r.key == key)
                    {
                        r.superseded = true;
                        break;
                    }
                }
            }

            if (numQueued == queueCapacity)
            {
                int oldestSuperseded = 0;

                while (oldestSuperseded < numQueued && ! at (oldestSuperseded).superseded)
                    ++oldestSuperseded;

                if (oldestSuperseded < numQueued)
                    removeAt (oldestSuperseded);
                else
                    popFront().reset();
            }

            auto& r = at (numQueued);
            r.call = std::move (call);
            r.key = key;
            r.superseded = false;
            ++numQueued;
        }

        // Only the message thread posts: posting allocates, and another thread may hold a lock
        // that the render takes (the audio thread, a host thread loading a state). For the
        // others the drainer's timer wakes this list.
        if (RealtimeScope::isActive() || ! isOnMessageThread())
            RealtimeQueueDrainer::markPending (realtimePending);
        else
            triggerAsyncUpdate();
    }

    /** Calls every listener registered now, in registration order. A listener removed during
        the delivery is not called afterwards; one added during it waits for the next one. */
    template <typename Callback>
    void deliver (Callback&& callback)
    {
        TQRenderLock::expectNoneHeld ("delivering a listener call");
        const auto& array = Base::getListeners();

        if (array.isEmpty())
            return;

        boost::container::small_vector<ListenerClass*, 16> snapshot (array.begin(), array.end());

        bool alive = true;
        auto* previousFlag = aliveFlag;
        aliveFlag = &alive;

        for (auto* l : snapshot)
        {
            if (! Base::contains (l))
                continue;

            callback (*l);

            if (! alive)
            {
                if (previousFlag != nullptr)
                    *previousFlag = false;

                return;
            }
        }

        aliveFlag = previousFlag;
    }

    std::unique_ptr<Record[]> queue;   // a ring: numQueued records from head on
    int head = 0, numQueued = 0;       // under queueLock
    mutable juce::SpinLock queueLock;
    bool* aliveFlag = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ListenerList)
};

} // namespace tqk
