#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstddef>

namespace tqk
{

/** Requests handed on from the audio thread (or any other) to the message thread, in the
    order asked, without allocating or waiting for the reader.

    One reader (the message thread) takes them; the threads that hand them on take turns
    through a spin lock held for a few stores, which the reader never takes, so the audio
    thread never waits for the reader.

    A request may name a slot (a fader, a host parameter): its level is kept in the slot, and
    while one request of that slot waits, the next only replaces the level. One request per
    slot waits, carrying out the latest level when its turn comes: a sweep never fills the
    queue and its last value always arrives.

    Waking the reader is the owner's part (through RealtimeQueueDrainer on the audio thread). */
template <typename Request, typename Level, int Capacity, int NumSlots>
class HandOnQueue
{
public:
    static constexpr int capacity = Capacity;
    static constexpr int numSlots = NumSlots;

    enum class Result { queued, merged, dropped };

    /** Hands a request on; slot -1 for none. merged: a request of that slot waits already
        and carries this level out; dropped: the queue is full (counted). */
    Result post (const Request& request, int slot = -1, Level level = {}) noexcept
    {
        const bool slotted = juce::isPositiveAndBelow (slot, NumSlots);

        if (slotted)
        {
            levels[(size_t) slot].store (level);

            if (slotWaiting[(size_t) slot].exchange (true))
                return Result::merged;
        }

        waiting.fetch_add (1);

        {
            const juce::SpinLock::ScopedLockType sl (postLock);
            const auto scope = fifo.write (1);

            // A full queue (a controller swept while the message thread was busy) drops the newest.
            if (scope.blockSize1 == 0)
            {
                if (slotted)
                    slotWaiting[(size_t) slot] = false;

                waiting.fetch_sub (1);
                dropped.fetch_add (1);
                return Result::dropped;
            }

            entries[(size_t) scope.startIndex1] = { request, slotted ? slot : -1, level };
        }

        return Result::queued;
    }

    /** Carries out, on the reader's thread, the requests that wait now (not those handed on
        meanwhile, which wait for the next visit): perform (request, level) for each, a
        slot's request with its latest level. Returns true when more wait. */
    template <typename Perform>
    bool takeWaiting (Perform&& perform)
    {
        for (auto count = fifo.getNumReady(); count > 0; --count)
        {
            Entry next;

            {
                const auto scope = fifo.read (1);

                if (scope.blockSize1 == 0)
                    break;

                next = entries[(size_t) scope.startIndex1];
            }

            // The slot's flag goes before its level is read: a level stored after that comes
            // with a request of its own.
            if (next.slot >= 0)
            {
                slotWaiting[(size_t) next.slot] = false;
                next.level = levels[(size_t) next.slot].load();
            }

            perform (next.request, next.level);
            waiting.fetch_sub (1);
        }

        return fifo.getNumReady() > 0;
    }

    /** True while requests handed on wait to be carried out (any thread). */
    bool hasWaiting() const noexcept   { return waiting.load() > 0; }

    /** Requests dropped because the queue was full. */
    int getNumDropped() const noexcept   { return dropped.load(); }

private:
    struct Entry
    {
        Request request {};
        int slot = -1;
        Level level {};
    };

    juce::SpinLock postLock;
    juce::AbstractFifo fifo { Capacity + 1 };
    std::array<Entry, (size_t) Capacity + 1> entries;
    std::atomic<int> waiting { 0 };   // handed on and not yet carried out

    std::array<std::atomic<Level>, (size_t) NumSlots> levels {};
    std::array<std::atomic<bool>, (size_t) NumSlots> slotWaiting {};
    std::atomic<int> dropped { 0 };
};

} // namespace tqk
