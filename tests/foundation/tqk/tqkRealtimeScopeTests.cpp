#include "TQMessageLoop.h"
#include "tqkListenerList.h"
#include "tqkRealtimeScope.h"
#include "TQJoiningThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
struct Counter
{
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void counted (int) {}
    };

    tqk::ListenerList<Listener> listeners;
};

struct Seen : Counter::Listener
{
    void counted (int v) override   { values.push_back (v); }
    std::vector<int> values;
};
} // namespace

TEST (RealtimeQueueDrainer, SleepsWhileNothingIsQueuedAndWakesForTheNextCall)
{
    Counter counter;
    Seen seen;
    counter.listeners.add (&seen);

    auto* drainer = tqk::RealtimeQueueDrainer::getInstance();
    ASSERT_NE (drainer, nullptr);

    // Nothing queued: the visits stop.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return ! drainer->isVisiting(); }));

    for (int round = 0; round < 3; ++round)
    {
        // The audio thread's call reaches the listener although no timer was running when it
        // was made, and the drainer goes back to sleep afterwards.
        tqtest::JoiningThread audio ([&counter, round]
        {
            const tqk::RealtimeScope realtime;
            counter.listeners.call (&Counter::Listener::counted, round);
        });
        audio.join();

        ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return (int) seen.values.size() == round + 1; }, 2000)) << round;
        EXPECT_EQ (seen.values.back(), round);
        ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return ! drainer->isVisiting(); })) << round;
    }
}

TEST (RealtimeQueueDrainer, CallsThatComeWhileItFallsAsleepAreNotLost)
{
    Counter counter;
    Seen seen;
    counter.listeners.add (&seen);

    auto* drainer = tqk::RealtimeQueueDrainer::getInstance();
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return ! drainer->isVisiting(); }));

    // Each call is made once the one before has arrived, some at once and some after a
    // pause, so that they meet the drainer awake, asleep and on its way to sleep.
    constexpr int numCalls = 40;
    std::atomic<int> delivered { 0 };
    std::atomic<bool> givenUp { false };

    tqtest::JoiningThread audio ([&]
    {
        const tqk::RealtimeScope realtime;

        for (int i = 0; i < numCalls && ! givenUp; ++i)
        {
            counter.listeners.call (&Counter::Listener::counted, i);

            // Bounded, so that a lost call fails the test instead of hanging it.
            for (int spin = 0; spin < 1500 && delivered.load() <= i && ! givenUp; ++spin)
                std::this_thread::sleep_for (std::chrono::microseconds (200));

            std::this_thread::sleep_for (std::chrono::microseconds ((i % 7) * 3000));
        }
    });

    const bool allArrived = tqtest::runMessageLoopUntil ([&]
    {
        delivered = (int) seen.values.size();
        return delivered.load() == numCalls;
    }, 10000);
    givenUp = true;
    audio.join();

    ASSERT_TRUE (allArrived) << delivered.load();

    for (int i = 0; i < numCalls; ++i)
        EXPECT_EQ (seen.values[(size_t) i], i);

    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return ! drainer->isVisiting(); }));
}
