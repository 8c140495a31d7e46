#pragma once

#include <array>
#include <cassert>
#include <cstddef>

namespace tqk
{

/** A first-in first-out queue of at most Capacity values, kept in place: it never
    allocates, so the audio thread may fill it. Index 0 is the oldest value. What a full
    queue does with one more (drop it, or make room by taking out another) is its owner's
    rule, written with push, find and removeAt.

    It has no lock of its own: an owner filled from several threads guards it. */
template <typename T, int Capacity>
class FixedQueue
{
public:
    static_assert (Capacity > 0, "A queue needs room for one value at least");
    static constexpr int capacity = Capacity;

    int size() const noexcept       { return count; }
    bool isEmpty() const noexcept   { return count == 0; }
    bool isFull() const noexcept    { return count == Capacity; }

    /** Adds the value after the newest; false (and nothing added) when full. */
    bool push (const T& value) noexcept
    {
        if (count == Capacity)
            return false;

        items[(std::size_t) wrap (head + count)] = value;
        ++count;
        return true;
    }

    /** The value at that place, 0 being the oldest. */
    T& operator[] (int index) noexcept               { assert (index >= 0 && index < count); return items[(std::size_t) wrap (head + index)]; }
    const T& operator[] (int index) const noexcept   { assert (index >= 0 && index < count); return items[(std::size_t) wrap (head + index)]; }

    /** Takes the oldest value out into `out`; false when empty. */
    bool pop (T& out) noexcept
    {
        if (count == 0)
            return false;

        out = items[(std::size_t) head];
        head = wrap (head + 1);
        --count;
        return true;
    }

    /** Takes the value at that place out; the later ones move up and keep their order. */
    void removeAt (int index) noexcept
    {
        if (index < 0 || index >= count)
            return;

        for (int i = index; i + 1 < count; ++i)
            (*this)[i] = (*this)[i + 1];

        --count;
    }

    /** The place of the oldest value that matches, or -1. */
    template <typename Predicate>
    int findFirst (Predicate&& matches) const
    {
        for (int i = 0; i < count; ++i)
            if (matches ((*this)[i]))
                return i;

        return -1;
    }

    /** The place of the newest value that matches, or -1. */
    template <typename Predicate>
    int findLast (Predicate&& matches) const
    {
        for (int i = count; --i >= 0;)
            if (matches ((*this)[i]))
                return i;

        return -1;
    }

    void clear() noexcept   { head = count = 0; }

private:
    static constexpr int wrap (int position) noexcept   { return position % Capacity; }

    std::array<T, (std::size_t) Capacity> items {};
    int head = 0, count = 0;
};

} // namespace tqk
