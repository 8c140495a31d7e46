#include "tqkHandOnQueue.h"
#include "TQJoiningThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// A request whose copy stops its thread once, when armed: it stands for a thread pre-empted
// in the middle of handing a request on.
struct Stalling
{
    static inline std::atomic<bool> armed { false };
    static inline std::atomic<bool> stalled { false };
    static inline std::atomic<bool> released { false };

    int id = 0;

    Stalling() = default;
    explicit Stalling (int i) : id (i) {}
    Stalling (const Stalling& other) : id (other.id)   { stallIfArmed(); }

    Stalling& operator= (const Stalling& other)
    {
        id = other.id;
        stallIfArmed();
        return *this;
    }

    void stallIfArmed() const
    {
        if (id == 1 && armed.exchange (false))
        {
            stalled = true;

            while (! released)
                std::this_thread::yield();
        }
    }
};

using Queue = tqk::HandOnQueue<Stalling, int, 8, 2>;

std::vector<int> takeAll (Queue& q)
{
    std::vector<int> ids;
    q.takeWaiting ([&] (const Stalling& r, int level) { ids.push_back (r.id * 100 + level); });
    return ids;
}
} // namespace

TEST (HandOnQueue, AWriterStoppedHalfWayHoldsBackOnlyTheReader)
{
    Queue q;
    Stalling::armed = true;
    Stalling::stalled = false;
    Stalling::released = false;

    tqtest::JoiningThread first ([&] { q.post (Stalling (1)); });

    while (! Stalling::stalled)
        std::this_thread::yield();

    // A second writer (the audio thread) hands its request on while the first is stopped.
    std::mutex m;
    std::condition_variable cv;
    bool secondDone = false;

    tqtest::JoiningThread second ([&]
    {
        q.post (Stalling (2));
        const std::lock_guard<std::mutex> lock (m);
        secondDone = true;
        cv.notify_all();
    });

    bool finishedWhileStalled = false;
    {
        std::unique_lock<std::mutex> lock (m);
        finishedWhileStalled = cv.wait_for (lock, std::chrono::seconds (20), [&] { return secondDone; });
    }

    // The reader carries out nothing past the unfinished request, and says more waits.
    std::vector<int> early;
    const bool moreWaited = q.takeWaiting ([&] (const Stalling& r, int) { early.push_back (r.id); });

    Stalling::released = true;
    first.join();
    second.join();

    EXPECT_TRUE (finishedWhileStalled);
    EXPECT_TRUE (moreWaited);
    EXPECT_TRUE (early.empty());
    EXPECT_TRUE (q.hasWaiting());
    EXPECT_EQ (takeAll (q), (std::vector<int> { 100, 200 }));   // in the order they were claimed
    EXPECT_FALSE (q.hasWaiting());
}

TEST (HandOnQueue, KeepsOrderAndSlotsOverManyLapsAndKeepsAFadersLastLevelWhenFull)
{
    Queue q;

    for (int lap = 0; lap < 5; ++lap)
    {
        // A slot's later levels ride on its waiting request; the queue holds eight.
        EXPECT_EQ (q.post (Stalling (3), 0, 1), Queue::Result::queued);
        EXPECT_EQ (q.post (Stalling (3), 0, 7), Queue::Result::merged);

        for (int i = 0; i < 7; ++i)
            EXPECT_EQ (q.post (Stalling (4 + i)), Queue::Result::queued);

        // Full: a request without a slot is dropped, a fader's waits for room and keeps
        // taking its later levels.
        EXPECT_EQ (q.post (Stalling (50)), Queue::Result::dropped);
        EXPECT_EQ (q.post (Stalling (5), 1, 9), Queue::Result::deferred);
        EXPECT_EQ (q.post (Stalling (5), 1, 4), Queue::Result::merged);
        EXPECT_EQ (q.getNumDropped(), lap + 1);

        EXPECT_EQ (takeAll (q), (std::vector<int> { 307, 400, 500, 600, 700, 800, 900, 1000 }));
        EXPECT_TRUE (q.hasWaiting());
        EXPECT_EQ (takeAll (q), (std::vector<int> { 504 }));   // on the next visit, behind them
        EXPECT_FALSE (q.hasWaiting());

        // The slot is free again: its next level is handed on.
        EXPECT_EQ (q.post (Stalling (5), 1, 2), Queue::Result::queued);
        EXPECT_EQ (takeAll (q), (std::vector<int> { 502 }));
    }
}

TEST (HandOnQueue, AFadersLastLevelStaysAfterTheRequestsHandedOnBeforeIt)
{
    using Levels = tqk::HandOnQueue<int, std::uint8_t, 16, 2>;
    std::vector<int> performed;
    const auto take = [&performed] (Levels& q)
    {
        // As the owners do: another visit while more wait.
        for (int visit = 0; visit < 8 && q.takeWaiting ([&] (int r, std::uint8_t level) { performed.push_back (r * 1000 + level); }); ++visit)
        {
        }
    };

    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> posts;   // (request, slot or -1); a slot's level is the request
        std::vector<int> expected;                // request * 1000 + level
    };

    // Request 7 stands for a snapshot recall that sets the fader itself; 1 to 3 are a fader's
    // levels, 4 and 5 another fader's.
    const Case cases[] {
        { "a sweep with nothing between", { { 1, 0 }, { 2, 0 }, { 3, 0 } }, { 3 } },
        { "a recall between two levels", { { 1, 0 }, { 7, -1 }, { 2, 0 } }, { 7000, 2 } },
        { "a recall after the last level", { { 1, 0 }, { 2, 0 }, { 7, -1 } }, { 2, 7000 } },
        { "two faders swept together", { { 1, 0 }, { 4, 1 }, { 2, 0 }, { 5, 1 } }, { 2, 5 } },
        { "two faders around a recall", { { 1, 0 }, { 4, 1 }, { 7, -1 }, { 2, 0 } }, { 4, 7000, 2 } },
    };

    for (const auto& c : cases)
    {
        Levels q;
        performed.clear();

        for (const auto& [request, slot] : c.posts)
            q.post (slot < 0 ? request : 0, slot, (std::uint8_t) (slot < 0 ? 0 : request));

        take (q);
        EXPECT_EQ (performed, c.expected) << c.name;
        EXPECT_FALSE (q.hasWaiting()) << c.name;
    }
}
