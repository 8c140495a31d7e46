#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace tqk
{

/** Requests handed on from the audio thread (or any other) to the message thread, in the
    order asked, without allocating or waiting for the reader.

    One reader (the message thread) takes them. The threads that hand them on claim a cell
    each with a compare-and-swap and never wait, neither for the reader nor for each other: a
    writer stopped half-way (pre-empted between its claim and its store) holds back only the
    reader, which carries out that request and the ones behind it on a later visit.

    A request may name a slot (a fader, a host parameter): its level is kept in the slot, and
    while one request of that slot waits, the next only replaces the level. One request per
    slot waits, carrying out the latest level when its turn comes: a sweep never fills the
    queue and its last value always arrives. A level that came after a request without a
    slot (a roll, a snapshot recall) is not carried out ahead of that request: the slot's
    request then waits again at the end of the queue, so the fader's last value is the
    one that stays. When the queue is full, a slot's request waits outside it and the reader
    hands it on behind what waits once there is room, so a fader's last level is never lost
    to a flood of other requests; only requests without a slot are dropped then.

    Waking the reader is the owner's part (through RealtimeQueueDrainer on the audio thread). */
template <typename Request, typename Level, int Capacity, int NumSlots>
class HandOnQueue
{
    static_assert (std::is_trivially_copyable_v<Level> && sizeof (Level) <= sizeof (std::uint32_t),
                   "A level is kept with its stamp in one atomic word");

public:
    static constexpr int capacity = Capacity;
    static constexpr int numSlots = NumSlots;

    enum class Result { queued, merged, deferred, dropped };

    /** Whether the reader must be woken for a request handed on with this result: a merged
        request rides on one already due, a dropped one is gone. */
    static constexpr bool needsReader (Result r) noexcept   { return r == Result::queued || r == Result::deferred; }

    HandOnQueue() noexcept
    {
        for (std::size_t i = 0; i < cellCount; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    /** Hands a request on; slot -1 for none. merged: a request of that slot waits already
        and carries this level out; deferred: the queue is full and the slot's request waits
        for room; dropped: the queue is full and the request had no slot (counted). */
    Result post (const Request& request, int slot = -1, Level level = {}) noexcept
    {
        const bool slotted = juce::isPositiveAndBelow (slot, NumSlots);

        if (slotted)
        {
            levels[(size_t) slot].store (stamp (barriers.load(), level));

            if (slotWaiting[(size_t) slot].exchange (true))
                return Result::merged;
        }
        else
        {
            // Counted before the claim: a level stored after this request was handed on
            // sees it.
            barriers.fetch_add (1);
        }

        waiting.fetch_add (1);

        if (claim (request, slotted ? slot : -1, level, barriers.load()))
            return Result::queued;

        if (slotted)
        {
            // A full queue (a controller swept while the message thread was busy with rolls):
            // the slot's flag stays up, so its later levels still ride on this request, and the
            // request is ours alone until the reader has carried it out.
            deferredRequests[(size_t) slot] = request;
            slotDeferred[(size_t) slot].store (true, std::memory_order_release);
            anyDeferred.store (true, std::memory_order_release);
            return Result::deferred;
        }

        // Without a slot the newest is dropped.
        waiting.fetch_sub (1);
        dropped.fetch_add (1);
        return Result::dropped;
    }

    /** Carries out, on the reader's thread, the requests that wait now (not those handed on
        meanwhile, which wait for the next visit): perform (request, level) for each, a
        slot's request with its latest level. Returns true when more wait. */
    template <typename Perform>
    bool takeWaiting (Perform&& perform)
    {
        const auto end = writePosition.load (std::memory_order_acquire);

        while (readPosition != end)
        {
            auto& cell = cells[(size_t) (readPosition % cellCount)];

            // Claimed but not yet written: it and what follows wait for the next visit.
            if (cell.sequence.load (std::memory_order_acquire) != readPosition + 1)
                return true;

            auto next = cell.entry;
            cell.sequence.store (readPosition + cellCount, std::memory_order_release);
            ++readPosition;

            if (next.slot >= 0)
            {
                auto& slotLevel = levels[(size_t) next.slot];

                // The latest level came after a request without a slot that was handed on
                // behind this one: this request waits again behind that one, still the
                // slot's waiting request (its flag stays up).
                if ((std::int32_t) (stampOf (slotLevel.load()) - next.barriersBefore) > 0)
                {
                    if (claim (next.request, next.slot, next.level, barriers.load()))
                        continue;
                }

                // The slot's flag goes before its level is read: a level stored after that
                // comes with a request of its own.
                slotWaiting[(size_t) next.slot] = false;
                next.level = levelOf (slotLevel.load());
            }

            perform (next.request, next.level);
            waiting.fetch_sub (1);
        }

        const bool stillDeferred = handOnDeferred();
        return stillDeferred || readPosition != writePosition.load (std::memory_order_acquire);
    }

    /** True while requests handed on wait to be carried out (any thread). */
    bool hasWaiting() const noexcept   { return waiting.load() > 0; }

    /** Requests dropped because the queue was full. */
    int getNumDropped() const noexcept   { return dropped.load(); }

private:
    /** Puts the slots' requests that found the queue full behind what waits now, while there
        is room; true when some still wait for room. */
    bool handOnDeferred() noexcept
    {
        if (! anyDeferred.exchange (false, std::memory_order_acquire))
            return false;

        bool left = false;

        for (size_t slot = 0; slot < (size_t) NumSlots; ++slot)
        {
            if (! slotDeferred[slot].load (std::memory_order_acquire))
                continue;

            if (claim (deferredRequests[slot], (int) slot, {}, barriers.load()))
                slotDeferred[slot].store (false, std::memory_order_relaxed);
            else
                left = true;
        }

        if (left)
            anyDeferred.store (true, std::memory_order_relaxed);

        return left;
    }

    struct Entry
    {
        Request request {};
        int slot = -1;
        Level level {};
        std::uint32_t barriersBefore = 0;   // requests without a slot handed on before this one
    };

    /** Writes a request into the next free cell, once the cell is its own; false when the
        queue is full. */
    bool claim (const Request& request, int slot, Level level, std::uint32_t barriersBefore) noexcept
    {
        auto position = writePosition.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& cell = cells[(size_t) (position % cellCount)];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            const auto lap = (std::intptr_t) sequence - (std::intptr_t) position;

            if (lap == 0)
            {
                if (writePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    cell.entry = { request, slot, level, barriersBefore };
                    cell.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (lap < 0)
            {
                return false;
            }
            else
            {
                position = writePosition.load (std::memory_order_relaxed);
            }
        }
    }

    // A slot's level and the count of requests without a slot handed on before it, in one
    // word, so that the reader sees both of one store.
    static std::uint64_t stamp (std::uint32_t barriersBefore, Level level) noexcept
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &level, sizeof (Level));
        return ((std::uint64_t) barriersBefore << 32) | bits;
    }

    static std::uint32_t stampOf (std::uint64_t word) noexcept   { return (std::uint32_t) (word >> 32); }

    static Level levelOf (std::uint64_t word) noexcept
    {
        const auto bits = (std::uint32_t) word;
        Level level {};
        std::memcpy (&level, &bits, sizeof (Level));
        return level;
    }

    // Each cell's sequence tells whose turn it is: equal to a writer's position, free for
    // it; one more, written and ready for the reader; a lap ahead, read and free again.
    struct Cell
    {
        std::atomic<std::size_t> sequence { 0 };
        Entry entry {};
    };

    static constexpr std::size_t cellCount = (std::size_t) Capacity;

    std::array<Cell, cellCount> cells;
    std::atomic<std::size_t> writePosition { 0 };
    std::size_t readPosition = 0;   // the reader's alone
    std::atomic<int> waiting { 0 };   // handed on and not yet carried out
    std::atomic<std::uint32_t> barriers { 0 };

    std::array<std::atomic<std::uint64_t>, (size_t) NumSlots> levels {};
    std::array<std::atomic<bool>, (size_t) NumSlots> slotWaiting {};

    // A slot's request that found the queue full; written by the thread that raised the
    // slot's flag, read by the reader after slotDeferred says it is there.
    std::array<Request, (size_t) NumSlots> deferredRequests {};
    std::array<std::atomic<bool>, (size_t) NumSlots> slotDeferred {};
    std::atomic<bool> anyDeferred { false };
    std::atomic<int> dropped { 0 };
};

} // namespace tqk
