#pragma once

#include <juce_events/juce_events.h>

#include <boost/container/small_vector.hpp>

#include <cstddef>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tqk
{

//==============================================================================
/** A callable without arguments whose captured state lives inside the object itself.

    Queued notifications are built on the audio thread, so they must not allocate: the
    callable is placement-constructed into a fixed buffer, and a callable that does not
    fit is refused at compile time.
*/
class InlineCall
{
public:
    static constexpr std::size_t capacity = 96;

    InlineCall() noexcept = default;

    template <typename Fn, typename = std::enable_if_t<! std::is_same_v<std::decay_t<Fn>, InlineCall>>>
    explicit InlineCall (Fn&& fn)
    {
        using Stored = std::decay_t<Fn>;
        static_assert (sizeof (Stored) <= capacity, "Queued notification captures too much state");
        static_assert (alignof (Stored) <= alignof (std::max_align_t), "Queued notification is over-aligned");
        static_assert (std::is_nothrow_move_constructible_v<Stored>, "Queued notification must be nothrow-movable");

        new (storage) Stored (std::forward<Fn> (fn));
        ops = &opsFor<Stored>;
    }

    InlineCall (InlineCall&& other) noexcept   { moveFrom (other); }

    InlineCall& operator= (InlineCall&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            moveFrom (other);
        }

        return *this;
    }

    InlineCall (const InlineCall&) = delete;
    InlineCall& operator= (const InlineCall&) = delete;

    ~InlineCall()                              { reset(); }

    explicit operator bool() const noexcept    { return ops != nullptr; }

    void operator()()                          { if (ops != nullptr) ops->invoke (storage); }

    void reset() noexcept
    {
        if (ops != nullptr)
        {
            ops->destroy (storage);
            ops = nullptr;
        }
    }

private:
    struct Ops
    {
        void (*invoke) (void*);
        void (*move) (void* from, void* to) noexcept;
        void (*destroy) (void*) noexcept;
    };

    template <typename Stored>
    static constexpr Ops opsFor
    {
        [] (void* p) { (*static_cast<Stored*> (p))(); },
        [] (void* from, void* to) noexcept { new (to) Stored (std::move (*static_cast<Stored*> (from))); static_cast<Stored*> (from)->~Stored(); },
        [] (void* p) noexcept { static_cast<Stored*> (p)->~Stored(); }
    };

    void moveFrom (InlineCall& other) noexcept
    {
        if (other.ops != nullptr)
        {
            other.ops->move (other.storage, storage);
            ops = std::exchange (other.ops, nullptr);
        }
    }

    alignas (std::max_align_t) unsigned char storage[capacity];
    const Ops* ops = nullptr;
};

//==============================================================================
/** The notification list of every observed model object.

    A call made on the message thread reaches every listener at once, in registration
    order. A call made on any other thread is queued and delivered later on the message
    thread, in the order the calls were queued. The listener array itself belongs to the
    message thread and has no lock of its own.
*/
template <typename ListenerClass>
class ListenerList : public juce::ListenerList<ListenerClass, juce::Array<ListenerClass*, juce::DummyCriticalSection>>,
                     public juce::AsyncUpdater
{
    using Base = juce::ListenerList<ListenerClass, juce::Array<ListenerClass*, juce::DummyCriticalSection>>;

public:
    /** Queued calls that fit without growing the queue; the queue grows only past this. */
    static constexpr int initialQueueCapacity = 64;

    ListenerList()
    {
        pendingCalls.reserve (initialQueueCapacity);
        deliveringCalls.reserve (initialQueueCapacity);
    }

    ~ListenerList() override
    {
        cancelPendingUpdate();

        if (aliveFlag != nullptr)
            *aliveFlag = false;

        const juce::SpinLock::ScopedLockType sl (pendingCallsLock);
        pendingCalls.clear();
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
        if (isOnMessageThread())
        {
            deliver (callback);
            return;
        }

        enqueue ([this, cb = std::decay_t<Callback> (std::forward<Callback> (callback))]() mutable
                 {
                     deliver (cb);
                 });
    }

    /** Invokes a listener method with the given arguments on every listener. */
    template <typename... MethodArgs, typename... Args>
    void call (void (ListenerClass::*method) (MethodArgs...), Args&&... args)
    {
        if (isOnMessageThread())
        {
            deliver ([&] (ListenerClass& l) { (l.*method) (args...); });
            return;
        }

        enqueue ([this, method, stored = std::make_tuple (std::decay_t<Args> (std::forward<Args> (args))...)]() mutable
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
        const juce::SpinLock::ScopedLockType sl (pendingCallsLock);
        return (int) pendingCalls.size();
    }

    void handleAsyncUpdate() override
    {
        // A listener may run a modal loop that dispatches this list's next update, so the
        // member buffer is only used by the outermost delivery.
        std::vector<InlineCall> nestedCalls;
        auto& calls = delivering ? nestedCalls : deliveringCalls;
        const bool outermost = ! delivering;

        {
            const juce::SpinLock::ScopedLockType sl (pendingCallsLock);
            for (auto& c : pendingCalls)
                calls.push_back (std::move (c));

            pendingCalls.clear();
        }

        bool alive = true;
        auto* previousFlag = aliveFlag;
        aliveFlag = &alive;
        delivering = true;

        for (auto& c : calls)
        {
            c();

            if (! alive)   // a listener destroyed the owner: nothing of ours may be touched now
            {
                if (previousFlag != nullptr)
                    *previousFlag = false;

                return;
            }
        }

        calls.clear();
        aliveFlag = previousFlag;

        if (outermost)
            delivering = false;
    }

private:
    static bool isOnMessageThread()
    {
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
            return mm->isThisTheMessageThread();

        // Without a message manager no user interface exists to protect.
        return true;
    }

    template <typename Fn>
    void enqueue (Fn&& fn)
    {
        {
            const juce::SpinLock::ScopedLockType sl (pendingCallsLock);
            pendingCalls.emplace_back (std::forward<Fn> (fn));
        }

        triggerAsyncUpdate();
    }

    /** Calls every listener registered now, in registration order. A listener removed during
        the delivery is not called afterwards; one added during it waits for the next one. */
    template <typename Callback>
    void deliver (Callback&& callback)
    {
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

    std::vector<InlineCall> pendingCalls;
    std::vector<InlineCall> deliveringCalls;
    mutable juce::SpinLock pendingCallsLock;
    bool* aliveFlag = nullptr;
    bool delivering = false;

    JUCE_DECLARE_NON_COPYABLE (ListenerList)
};

} // namespace tqk
