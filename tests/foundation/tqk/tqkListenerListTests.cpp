/*
 * Tests a listener list that delivers calls at once on the message thread and queues calls from
 * other threads until the message loop runs. Recorder stands for an object that owns such a list.
 * Log is a listener that notes its id and the value as a pair, so one comparison shows who was
 * called, with what and in which order. Tests of the queue let a worker make its calls and finish,
 * may change the listeners or the owner while the calls wait, then run the loop and compare.
 */
#include "TQMessageLoop.h"
#include "tqkListenerList.h"
#include "TQJoiningThread.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
struct Recorder
{
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void valueChanged (int) {}
        virtual void flagChanged (std::uint8_t, bool) {}
    };

    tqk::ListenerList<Listener> listeners;
};

struct Log : Recorder::Listener
{
    Log (std::vector<std::pair<int, int>>& out, int idIn) : sink (out), id (idIn) {}

    void valueChanged (int v) override
    {
        // Holds for calls made on a worker too, as they must be carried over to the message
        // thread.
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        sink.emplace_back (id, v);
        // Runs last, after the call is recorded, so that it may remove listeners or destroy the
        // owner of the list.
        if (onCall)
            onCall();
    }

    // Packs both arguments into one number: index 3 and true give 31.
    void flagChanged (std::uint8_t index, bool on) override   { sink.emplace_back (id, index * 10 + (on ? 1 : 0)); }

    std::vector<std::pair<int, int>>& sink;
    int id;
    std::function<void()> onCall;
};

using Calls = std::vector<std::pair<int, int>>;

// Joins the worker without running the message loop. On return the calls are queued and none is
// delivered, which gives the tests a fixed starting point.
void callFromWorker (Recorder& r, std::vector<int> values)
{
    tqtest::JoiningThread worker ([&r, values]
    {
        for (auto v : values)
            r.listeners.call ([v] (Recorder::Listener& l) { l.valueChanged (v); });
    });
    worker.join();
}
} // namespace

TEST (ListenerList, MessageThreadCallsAreDeliveredAtOnceInRegistrationOrder)
{
    Recorder r;
    Calls calls;
    Log a (calls, 1), b (calls, 2), c (calls, 3);
    r.listeners.add (&a);
    r.listeners.add (&b);
    r.listeners.add (&c);
    r.listeners.add (&b);        // already present: ignored
    r.listeners.add (nullptr);   // ignored

    r.listeners.call ([] (Recorder::Listener& l) { l.valueChanged (7); });
    r.listeners.call (&Recorder::Listener::flagChanged, (std::uint8_t) 3, true);

    EXPECT_EQ (calls, (Calls { { 1, 7 }, { 2, 7 }, { 3, 7 }, { 1, 31 }, { 2, 31 }, { 3, 31 } }));
}

TEST (ListenerList, WorkerCallsAreQueuedAndDeliveredInOrderInOneUpdate)
{
    Recorder r;
    Calls calls;
    Log a (calls, 1);
    r.listeners.add (&a);

    callFromWorker (r, { 1, 2, 3 });
    EXPECT_TRUE (calls.empty());
    EXPECT_EQ (r.listeners.getNumPendingCalls(), 3);

    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return calls.size() == 3; }));
    EXPECT_EQ (calls, (Calls { { 1, 1 }, { 1, 2 }, { 1, 3 } }));
}

TEST (ListenerList, MessageThreadCallOvertakesQueuedCalls)
{
    Recorder r;
    Calls calls;
    Log a (calls, 1);
    r.listeners.add (&a);

    callFromWorker (r, { 1, 2 });
    // Made on the message thread, so it is delivered right here, before the loop gets to 1 and 2.
    r.listeners.call ([] (Recorder::Listener& l) { l.valueChanged (9); });

    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return calls.size() == 3; }));
    EXPECT_EQ (calls, (Calls { { 1, 9 }, { 1, 1 }, { 1, 2 } }));
}

TEST (ListenerList, QueuedCallReachesListenersRegisteredAtDelivery)
{
    Recorder r;
    Calls calls;
    Log removed (calls, 1), added (calls, 2);
    r.listeners.add (&removed);

    callFromWorker (r, { 5 });
    // A queued call does not remember who was registered when it was made. The listeners are
    // looked up at delivery, so 5 goes to the second one only.
    r.listeners.remove (&removed);
    r.listeners.add (&added);

    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return ! calls.empty(); }));
    tqtest::settleUntil ([&] { return (calls) == ((Calls { { 2, 5 } })); });
    EXPECT_EQ (calls, (Calls { { 2, 5 } }));
}

TEST (ListenerList, RemovalDuringDeliveryNeitherSkipsNorRepeats)
{
    Recorder r;
    Calls calls;
    Log a (calls, 1), b (calls, 2), c (calls, 3), d (calls, 4);
    Log late (calls, 5);
    r.listeners.add (&a);
    r.listeners.add (&b);
    r.listeners.add (&c);
    r.listeners.add (&d);

    // b removes itself and c, and adds a new listener that must wait for the next delivery.
    b.onCall = [&] { r.listeners.remove (&b); r.listeners.remove (&c); r.listeners.add (&late); };
    r.listeners.call ([] (Recorder::Listener& l) { l.valueChanged (1); });
    // c was registered when the delivery began but is gone before its turn, so 3 is missing. d,
    // now behind a in the list, must still be called exactly once.
    EXPECT_EQ (calls, (Calls { { 1, 1 }, { 2, 1 }, { 4, 1 } }));

    calls.clear();
    r.listeners.call ([] (Recorder::Listener& l) { l.valueChanged (2); });
    EXPECT_EQ (calls, (Calls { { 1, 2 }, { 4, 2 }, { 5, 2 } }));
}

TEST (ListenerList, DestroyedOwnerRunsNoQueuedCall)
{
    Calls calls;
    Log a (calls, 1);

    {
        Recorder r;
        r.listeners.add (&a);
        callFromWorker (r, { 1, 2, 3 });
    }

    // The owner is gone with three calls still queued, and running what was posted must not reach
    // its listener.
    ASSERT_TRUE (tqtest::deliverPostedCalls());
    EXPECT_TRUE (calls.empty());
}

TEST (ListenerList, OwnerDestroyedByAListenerStopsTheDelivery)
{
    Calls calls;
    auto r = std::make_unique<Recorder>();
    Log a (calls, 1), b (calls, 2);
    r->listeners.add (&a);
    r->listeners.add (&b);
    // The first call destroys the owner while a is being notified. Both b, next in line, and the
    // queued second call must then be skipped.
    a.onCall = [&] { r.reset(); };

    callFromWorker (*r, { 1, 2 });
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return r == nullptr; }));
    tqtest::settleUntil ([&] { return (calls) == ((Calls { { 1, 1 } })); });
    EXPECT_EQ (calls, (Calls { { 1, 1 } }));
}

TEST (ListenerList, EmptyListCompletesBothPaths)
{
    Recorder r;
    r.listeners.call ([] (Recorder::Listener& l) { l.valueChanged (1); });
    callFromWorker (r, { 1 });
    // With nobody to call, a queued call must still leave the queue, or the pending count would
    // never reach 0.
    EXPECT_TRUE (tqtest::runMessageLoopUntil ([&] { return r.listeners.getNumPendingCalls() == 0; }));
}

TEST (ListenerList, ManyThreadsQueueWithoutLosingCalls)
{
    Recorder r;
    Calls calls;
    Log a (calls, 1);
    r.listeners.add (&a);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&r, t]
        {
            // Thread and call number share one value: 2003 is call 3 of thread 2.
            for (int i = 0; i < 250; ++i)
                r.listeners.call (&Recorder::Listener::valueChanged, t * 1000 + i);
        });

    for (auto& t : threads)
        t.join();

    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return calls.size() == 1000; }));

    // Each thread's calls arrive in the order that thread made them.
    std::array<int, 4> last { -1, -1, -1, -1 };
    for (auto& [id, v] : calls)
    {
        const int thread = v / 1000;
        // Strictly rising numbers rule out repeats within a thread. With 1000 calls from 4 threads
        // of 250, none can be missing either.
        EXPECT_GT (v % 1000, last[(size_t) thread]);
        last[(size_t) thread] = v % 1000;
    }
}

TEST (ListenerList, FullQueueDropsTheOldestSupersededCallsAndKeepsTheRestInOrder)
{
    constexpr int capacity = tqk::ListenerList<Recorder::Listener>::queueCapacity;
    Recorder r;
    Calls calls;
    Log a (calls, 1);
    r.listeners.add (&a);

    tqtest::JoiningThread worker ([&r]
    {
        const auto cleared = [] (Recorder::Listener& l) { l.valueChanged (-1); };

        r.listeners.call (cleared);
        r.listeners.call (&Recorder::Listener::flagChanged, (std::uint8_t) 2, true);
        r.listeners.call (cleared);   // supersedes the first one

        // These differ in their argument, so none supersedes another. With the three calls above
        // they fill the queue exactly.
        for (int i = 0; i < capacity - 3; ++i)
            r.listeners.call (&Recorder::Listener::valueChanged, i);

        // Full: each new call takes the place of the oldest superseded one...
        const int fresh = capacity;   // a value that no queued call carries
        // Takes the place of the first cleared call. It also supersedes the earlier flag call with
        // the same arguments, whose place then goes to the next call.
        r.listeners.call (&Recorder::Listener::flagChanged, (std::uint8_t) 2, true);
        r.listeners.call (&Recorder::Listener::valueChanged, fresh);

        // ...and with none left, of the oldest call.
        r.listeners.call (&Recorder::Listener::valueChanged, fresh + 1);
    });
    worker.join();

    EXPECT_EQ (r.listeners.getNumPendingCalls(), capacity);

    Calls expected;
    for (int i = 0; i < capacity - 3; ++i)
        expected.emplace_back (1, i);

    // Neither -1 is expected: the first was superseded, and the second was the oldest call once
    // nothing superseded was left. 21 is the later flag call, index 2 and true, so it comes after
    // the numbered ones. The total is again the capacity.
    expected.insert (expected.end(), { { 1, 21 }, { 1, capacity }, { 1, capacity + 1 } });

    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return calls.size() >= expected.size(); }));
    tqtest::settleUntil ([&] { return (calls) == (expected); });
    EXPECT_EQ (calls, expected);
}
