/*
 * Keeps one callable in a fixed buffer inside the object and reaches it through a table of three
 * functions made for its type. The constructor builds the callable in the buffer and points ops at
 * that table. From then on a non-null ops is the only sign that the buffer holds a live object, so
 * calling, moving and destroying all test it first. A move hands the callable over and leaves the
 * source empty.
 */
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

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

    // Without the condition, a non-const InlineCall would match this template better than the
    // deleted copy constructor and be wrapped inside another.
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
        // Moving onto itself would destroy the callable before it could be moved.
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
        // Ends the source object's life as well, so the source's ops must be cleared afterwards
        // without a destroy.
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

    // Expects this object to be empty: a callable still in the buffer would be overwritten without
    // its destructor running.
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

} // namespace tqk
