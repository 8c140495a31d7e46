/*
 * Exercises the render lock's checking: holds per thread, rank order, waits by thread role,
 * blocking entries on the audio thread, and work that counts as a violation while a lock is held.
 * The counters are static and shared by the tests, so each check takes a reading first and
 * compares the difference, never an absolute number. A test that provokes violations also passes
 * their number to expectRenderLockViolations, either before the act when it is known or after it
 * when it is measured.
 */
#include "TQAudioFixtures.h"
#include "TQPresetManager.h"
#include "TQProcessor.h"
#include "TQRenderLock.h"
#include "TQMessageLoop.h"
#include "TQRenderLockWatch.h"
#include "TQTrack.h"
#include "tqkListenerList.h"
#include "tqkRealtimeScope.h"
#include "tqkThreadPool.h"
#include "TQTrackTestAccess.h"
#include "TQJoiningThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

// The test build switches the counting on (TQ_CHECK_RENDER_LOCKS).

TEST (RenderLock, HoldsAreCountedPerThreadAndNested)
{
    ASSERT_TRUE (TQRenderLock::isCheckingEnabled());

    TQRenderLock own;
    juce::CriticalSection external;
    TQRenderLock wrapped (external);

    EXPECT_FALSE (TQRenderLock::isHeldByThisThread());

    std::atomic<bool> go { false };
    // Both start as the wrong answer, so the checks below fail unless the threads really ran and
    // wrote to them. Each is read only after its thread is joined, which makes the plain bools
    // free of races.
    bool heldElsewhere = true, free = true;
    tqtest::JoiningThread other ([&] { while (! go.load()) std::this_thread::yield(); heldElsewhere = TQRenderLock::isHeldByThisThread(); });
    tqtest::JoiningThread contender ([&] { while (! go.load()) std::this_thread::yield(); free = external.tryEnter(); if (free) external.exit(); });

    {
        // The wrapped lock first: the unlock and relock of `own` below keep this one order.
        const TQRenderLock::ScopedLockType c (wrapped);
        const TQRenderLock::ScopedLockType a (own);
        const TQRenderLock::ScopedLockType b (own);   // re-entrant, as the track lock is
        EXPECT_TRUE (TQRenderLock::isHeldByThisThread());

        // (The other threads were started before the locks: starting one allocates.)
        go = true;
        other.join();
        EXPECT_FALSE (heldElsewhere);

        // The wrapper and the section it wraps are one lock.
        contender.join();
        EXPECT_FALSE (free);

        {
            // Two unlocks undo the two holds a and b. One alone would leave `own` held once, and
            // the check below could not tell that hold from the wrapped lock's.
            const TQRenderLock::ScopedUnlockType u (own);
            const TQRenderLock::ScopedUnlockType v (own);
            EXPECT_TRUE (TQRenderLock::isHeldByThisThread());   // the wrapped one still is
        }
    }

    EXPECT_FALSE (TQRenderLock::isHeldByThisThread());

    {
        const TQRenderLock::ScopedTryLockType t (own);
        ASSERT_TRUE (t.isLocked());
        EXPECT_TRUE (TQRenderLock::isHeldByThisThread());
    }

    EXPECT_FALSE (TQRenderLock::isHeldByThisThread());
}

TEST (RenderLock, FileReadsAndPoolWaitsUnderARenderLockAreViolations)
{
    tqtest::TempFolder temp;
    const auto file = temp.file ("state.tqp");
    ASSERT_TRUE (file.replaceWithText ("some bytes"));

    TQProcessor processor;
    auto& track = *processor.getManager().getTrack (3);
    tqk::ThreadPool pool;
    juce::MemoryBlock data;

    // Free of every render lock: no violation.
    const auto before = TQRenderLock::getNumViolations();
    EXPECT_TRUE (TQPresetManager::readWholeFile (file, data));
    EXPECT_TRUE (pool.cancelJobsNamed ("nothing"));
    EXPECT_EQ (TQRenderLock::getNumViolations(), before);

    struct Case { const char* name; std::function<void()> work; };
    // Each lambda takes its lock as a local, so the lock is released again by the time the lambda
    // returns and the counts are compared.
    const Case cases[] {
        { "file read under a track lock", [&] { const TQRenderLock::ScopedLockType sl (TQTrackTestAccess::lockOf (track)); TQPresetManager::readWholeFile (file, data); } },
        { "pool wait under a track lock", [&] { const TQRenderLock::ScopedLockType sl (TQTrackTestAccess::lockOf (track)); pool.cancelJobsNamed ("nothing"); } },
        { "file read under the callback lock", [&] { const TQRenderLock::ScopedLockType sl (processor.getCallbackLock()); TQPresetManager::readWholeFile (file, data); } },
        { "pool wait under the callback lock", [&] { const TQRenderLock::ScopedLockType sl (processor.getCallbackLock()); pool.cancelAllJobs(); } },
    };

    for (const auto& c : cases)
    {
        // The work's allocations under the lock are violations of their own.
        const auto count = TQRenderLock::getNumViolations();
        c.work();
        const auto made = TQRenderLock::getNumViolations() - count;
        // The measured number is reported, as the allocations made by the work can add to it. That
        // is also why the check below asks for at least one and not for exactly one.
        tqtest::expectRenderLockViolations (made);
        EXPECT_GE (made, 1) << c.name;
        EXPECT_FALSE (TQRenderLock::isHeldByThisThread()) << c.name;
    }
}

//==============================================================================
namespace
{
/** Each case takes its locks in the order given and says whether that order is one the
    render's locks may be taken in. */
struct RankCase
{
    const char* name;
    // An index may appear twice, which means the same lock is entered again.
    std::vector<int> order;   // indices into the locks of the fixture below
    bool allowed;
};
} // namespace

TEST (RenderLock, EveryAcquisitionChecksTheRankOrder)
{
    using Rank = TQRenderLock::Rank;
    juce::CriticalSection callbackSection;
    // Built from a section without naming a rank, yet the table below expects it to come before
    // all the other locks.
    TQRenderLock callback (callbackSection);
    TQRenderLock action (Rank::action);
    TQRenderLock trackA (Rank::track), trackB (Rank::track);
    TQRenderLock sample (Rank::sample);
    TQRenderLock performance (Rank::performance), midi (Rank::midi), settings (Rank::settings);

    // Entries and exits pair up by index. Index 5 is a try-lock on the same lock as index 2, so
    // both share trackA's exit. The functions are built before any lock is taken.
    std::vector<std::function<void()>> enter {
        [&] { callback.enter(); }, [&] { action.enter(); }, [&] { trackA.enter(); }, [&] { trackB.enter(); },
        [&] { sample.enter(); }, [&] { trackA.tryEnter(); }, [&] { performance.enter(); }, [&] { midi.enter(); },
        [&] { settings.enter(); },
    };
    std::vector<std::function<void()>> exit {
        [&] { callback.exit(); }, [&] { action.exit(); }, [&] { trackA.exit(); }, [&] { trackB.exit(); },
        [&] { sample.exit(); }, [&] { trackA.exit(); }, [&] { performance.exit(); }, [&] { midi.exit(); },
        [&] { settings.exit(); },
    };

    // The rows fix one order: callback, performance, action, track, sample, MIDI, settings. Ranks
    // may be skipped but not taken backwards, and two different locks of one rank count as out of
    // order. Re-entering a lock already held is exempt, even under a higher rank. In { 0, 2, 1 }
    // the step from callback to track climbs, then the action lock ranks below the held track
    // lock, which makes one violation.
    const RankCase cases[] {
        { "callback, action, track, sample", { 0, 1, 2, 4 }, true },
        { "ranks skipped", { 0, 4 }, true },
        { "a track lock re-entered under its sample lock", { 2, 4, 2 }, true },
        { "the callback lock under a track lock", { 2, 0 }, false },
        { "the action lock under the callback and a track lock", { 0, 2, 1 }, false },
        { "a track lock under a sample lock", { 4, 3 }, false },
        { "two track locks", { 2, 3 }, false },
        { "a try-lock out of order counts too", { 4, 5 }, false },
        { "a key performed: callback, performance, action, track", { 0, 6, 1, 2 }, true },
        { "the MIDI lock under a track's and a sample's", { 2, 4, 7 }, true },
        { "the settings lock last of all", { 0, 2, 4, 7, 8 }, true },
        { "the performance lock under the action lock", { 1, 6 }, false },
        { "the callback lock under the performance lock", { 6, 0 }, false },
        { "the callback lock under the MIDI lock", { 7, 0 }, false },
        { "the performance lock under the MIDI lock", { 7, 6 }, false },
        { "a track lock under the MIDI lock", { 7, 2 }, false },
        { "the MIDI lock under the settings lock", { 8, 7 }, false },
        { "a track lock under the settings lock", { 8, 2 }, false },
    };

    for (const auto& c : cases)
    {
        const auto before = TQRenderLock::getNumViolations();

        // Each forbidden row contains a single offending step, so the number is known beforehand.
        if (! c.allowed)
            tqtest::expectRenderLockViolations (1);

        for (auto i : c.order)
            enter[(size_t) i]();

        EXPECT_TRUE (TQRenderLock::isHeldByThisThread()) << c.name;

        // Released in reverse, with one exit for each entry. The row { 2, 4, 2 } enters trackA
        // twice and so exits it twice; an exit too few would fail the check that nothing is held.
        for (auto i = c.order.rbegin(); i != c.order.rend(); ++i)
            exit[(size_t) *i]();

        EXPECT_FALSE (TQRenderLock::isHeldByThisThread()) << c.name;
        // An acquisition out of order is counted but still carried out, which is why forbidden
        // rows run through the same exits as allowed ones.
        EXPECT_EQ (TQRenderLock::getNumViolations() - before, c.allowed ? 0 : 1) << c.name;
    }
}

namespace
{
struct Probe
{
    virtual ~Probe() = default;
    virtual void changed (int value) = 0;
};

// Keeps the values in the order they arrive. The lock is held by reference and must outlive the
// recorder.
struct Recorder : Probe
{
    explicit Recorder (const TQRenderLock& l) : lock (l) {}

    void changed (int value) override
    {
        values.push_back (value);
        // Sticky: one call made under a lock keeps the flag set, whatever later calls find. It
        // asks about the given lock and about render locks in general.
        heldWhenCalled = heldWhenCalled || lock.isHeldByCurrentThread() || TQRenderLock::isHeldByThisThread();
    }

    const TQRenderLock& lock;
    std::vector<int> values;
    bool heldWhenCalled = false;
};
} // namespace

TEST (RenderLock, ListenerCallsMadeUnderARenderLockArriveWhenTheLastOneIsReleased)
{
    // Declared with ranks that rise from outer to inner, so nesting them adds no order violation
    // to the counts.
    TQRenderLock outer (TQRenderLock::Rank::callback), inner (TQRenderLock::Rank::track);
    tqk::ListenerList<Probe> list;
    Recorder recorder (inner);
    list.add (&recorder);

    const auto before = TQRenderLock::getNumViolations();

    {
        const TQRenderLock::ScopedLockType a (outer);

        {
            const TQRenderLock::ScopedLockType b (inner);
            // Both forms of call, a member function with its argument and a lambda, wait in the
            // same queue. Releasing `inner` delivers neither, because `outer` is still held.
            list.call (&Probe::changed, 1);
            list.call ([] (Probe& p) { p.changed (2); });
        }

        // Still inside the callback lock: nothing delivered yet.
        EXPECT_TRUE (recorder.values.empty());
        list.call (&Probe::changed, 3);

        {
            // A scoped unlock lets go of the last lock: what waits arrives there.
            const TQRenderLock::ScopedUnlockType u (outer);
            // The expected vector is built while no lock is held, so its allocation is not counted
            // either.
            EXPECT_EQ (recorder.values, (std::vector<int> { 1, 2, 3 }));
        }

        // Queued after the relock, so it waits until `a` goes at the end of the block.
        list.call (&Probe::changed, 4);
    }

    // Delivered before the setter's caller goes on, in the order made, with no lock held.
    EXPECT_EQ (recorder.values, (std::vector<int> { 1, 2, 3, 4 }));
    EXPECT_FALSE (recorder.heldWhenCalled);
    // An unchanged count also means that queueing calls under a lock is not itself reported.
    EXPECT_EQ (TQRenderLock::getNumViolations(), before);

    // A list that goes while its calls wait drops them.
    {
        // Made before the lock is taken, as the allocation would otherwise be a violation.
        auto doomed = std::make_unique<tqk::ListenerList<Probe>>();
        doomed->add (&recorder);
        const TQRenderLock::ScopedLockType a (outer);
        doomed->call (&Probe::changed, 5);
        // The list goes while `outer` is still held, so call 5 is still waiting at that point. The
        // recorder therefore stays at the four values from before.
        doomed.reset();
    }

    EXPECT_EQ (recorder.values.size(), 4u);
}

TEST (RenderLock, AListenerCallDeliveredInsideARenderLockIsAViolation)
{
    TQRenderLock track (TQRenderLock::Rank::track);
    tqk::ListenerList<Probe> list;
    Recorder recorder (track);
    list.add (&recorder);

    // With room reserved, the push_back made under the lock does not allocate and cannot add a
    // second violation to the one expected.
    recorder.values.reserve (4);

    // Queued from another thread, then delivered by the list's update run inside the lock
    // (as a message loop run there would).
    tqtest::JoiningThread other ([&] { list.call (&Probe::changed, 7); });
    other.join();
    // A call made from another thread is queued even though no render lock is held there. The join
    // beforehand makes sure that it has been.
    ASSERT_EQ (list.getNumPendingCalls(), 1);

    const auto before = TQRenderLock::getNumViolations();
    tqtest::expectRenderLockViolations (1);

    {
        const TQRenderLock::ScopedLockType sl (track);
        // Called directly, so the delivery runs on this thread while the track lock is held.
        list.handleAsyncUpdate();
    }

    // The violation is only counted: the call still arrives with its value.
    ASSERT_EQ (recorder.values, std::vector<int> { 7 });

    EXPECT_EQ (TQRenderLock::getNumViolations() - before, 1);
    EXPECT_STREQ (TQRenderLock::getLastViolation(), "delivering a listener call");
    EXPECT_TRUE (recorder.heldWhenCalled);
}

TEST (RenderLock, AnAllocationUnderARenderLockIsAViolation)
{
    TQRenderLock track (TQRenderLock::Rank::track);
    // Volatile, so the compiler cannot treat the size as a known constant and optimise the
    // allocation away on that ground.
    volatile std::size_t size = 64;

    // Outside the lock, and the lock's own holds: nothing.
    auto before = TQRenderLock::getNumViolations();
    std::vector<char> outside (size);
    {
        const TQRenderLock::ScopedLockType sl (track);
        // Trying a lock already held by this thread succeeds as a nested hold, and neither hold
        // may count as an allocation.
        const TQRenderLock::ScopedTryLockType again (track);
    }
    EXPECT_EQ (TQRenderLock::getNumViolations(), before);

    tqtest::expectRenderLockViolations (1);

    {
        const TQRenderLock::ScopedLockType sl (track);
        std::vector<char> inside (size);
        inside[0] = 1;
    }

    // `inside` is destroyed before the lock is released, so its memory is also freed under the
    // lock. Exactly one violation therefore means that allocating counts and freeing does not.
    EXPECT_EQ (TQRenderLock::getNumViolations() - before, 1);
    EXPECT_STREQ (TQRenderLock::getLastViolation(), "allocating");
}

TEST (RenderLock, AnAcquisitionThatMustBlockCountsAWaitForItsThreadsRole)
{
    using Role = TQRenderLock::Role;
    TQRenderLock track (TQRenderLock::Rank::track);

    // Free: taken at the first try, no wait.
    const auto messageBefore = TQRenderLock::getNumWaits (Role::message);
    const auto audioBefore = TQRenderLock::getNumWaits (Role::audio);
    track.enter();
    track.exit();
    EXPECT_EQ (TQRenderLock::getNumWaits (Role::message), messageBefore);

    // Held by another thread until the waiter has counted its wait: exactly one, of the
    // waiter's role (this test runs on the message thread; the audio thread is the thread
    // inside a RealtimeScope).
    const auto waitOnce = [&track] (Role role, const std::function<void()>& enterAndExit)
    {
        // The holder lets go only once the wait count has moved, so the waiter is certain to find
        // the lock taken. This relies on the wait being counted before the thread blocks: if it
        // were counted after the lock was obtained, holder and waiter would wait for each other
        // for ever.
        const auto before = TQRenderLock::getNumWaits (role);
        std::atomic<bool> held { false };
        tqtest::JoiningThread holder ([&]
        {
            track.enter();
            held = true;

            while (TQRenderLock::getNumWaits (role) == before)
                std::this_thread::yield();

            track.exit();
        });

        // Without this the waiter could take the lock before the holder does, and no wait would be
        // counted.
        while (! held.load())
            std::this_thread::yield();

        enterAndExit();
        holder.join();
        return TQRenderLock::getNumWaits (role) - before;
    };

    EXPECT_EQ (waitOnce (Role::message, [&] { track.enter(); track.exit(); }), 1);
    // A wait on the message thread leaves the audio thread's count alone.
    EXPECT_EQ (TQRenderLock::getNumWaits (Role::audio), audioBefore);

    EXPECT_EQ (waitOnce (Role::audio, [&]
    {
        // The scope opens before the lock is entered, so the wait is counted for the audio role.
        // The calling thread only joins and never touches the lock itself.
        tqtest::JoiningThread audio ([&] { const tqk::RealtimeScope realtime; track.enter(); track.exit(); });
        audio.join();
    }), 1);

    // A try-lock never waits.
    const auto allBefore = TQRenderLock::getNumWaits (Role::message);
    // A flag ends this hold, and not the wait count as above: a failed try adds no wait, so a
    // holder watching the count would never let go.
    std::atomic<bool> held { false }, release { false };
    tqtest::JoiningThread holder ([&] { track.enter(); held = true; while (! release.load()) std::this_thread::yield(); track.exit(); });

    while (! held.load())
        std::this_thread::yield();

    EXPECT_FALSE (track.tryEnter());
    release = true;
    holder.join();
    EXPECT_EQ (TQRenderLock::getNumWaits (Role::message), allBefore);
}

TEST (RenderLock, TheAudioThreadTakingALockWithoutTryingItIsAViolation)
{
    using Role = TQRenderLock::Role;
    // Taken as track then sample in the cases below, which is the permitted order, so rank
    // violations do not mix with the ones under test.
    TQRenderLock track (TQRenderLock::Rank::track), sample (TQRenderLock::Rank::sample);

    struct Counts { int violations, audioEnters, otherEnters; };
    // One snapshot of the three counters, so that a case can be judged by the difference between
    // two of them.
    const auto counts = []
    {
        return Counts { TQRenderLock::getNumViolations(), TQRenderLock::getNumBlockingEnters (Role::audio),
                        TQRenderLock::getNumBlockingEnters (Role::other) };
    };

    // A host call has both the realtime scope and the host-call scope, the audio thread only the
    // first, and the other thread neither.
    enum class Where { hostCall, audioThread, other };

    struct Case
    {
        const char* name;
        Where where;
        // Returns nothing, as ASSERT_TRUE may be used only in a function returning void.
        std::function<void()> take;
        Counts expected;   // violations, blocking takes by the audio thread and by others
    };

    const Case cases[] {
        { "tried in a host call", Where::hostCall, [&] { const TQRenderLock::ScopedTryLockType t (track); ASSERT_TRUE (t.isLocked()); }, { 0, 0, 0 } },
        { "entered in a host call", Where::hostCall, [&] { const TQRenderLock::ScopedLockType l (track); }, { 1, 1, 0 } },
        // A lock taken again inside its own hold cannot wait.
        { "tried, then entered again inside", Where::hostCall, [&]
          {
              const TQRenderLock::ScopedTryLockType t (track);
              ASSERT_TRUE (t.isLocked());
              const TQRenderLock::ScopedLockType again (track);
          }, { 0, 0, 0 } },
        { "tried, then a second lock entered inside", Where::hostCall, [&]
          {
              // The try costs nothing, but `sample` is a new lock and is entered without a try, so
              // it gives one violation and one blocking take. Holding another lock already is no
              // excuse.
              const TQRenderLock::ScopedTryLockType t (track);
              ASSERT_TRUE (t.isLocked());
              const TQRenderLock::ScopedLockType inner (sample);
          }, { 1, 1, 0 } },
        { "entered on the audio thread outside the host's calls", Where::audioThread, [&]
          {
              // Both entries count as blocking takes, but without a host call around them neither
              // is a violation.
              const TQRenderLock::ScopedLockType l (track);
              const TQRenderLock::ScopedLockType s (sample);
          }, { 0, 2, 0 } },
        { "entered on another thread", Where::other, [&]
          {
              const TQRenderLock::ScopedLockType l (track);
              const TQRenderLock::ScopedLockType s (sample);
          }, { 0, 0, 2 } },
    };

    for (const auto& c : cases)
    {
        const auto before = counts();

        tqtest::JoiningThread thread ([&]
        {
            // Optionals let the scopes be opened conditionally and still last until the thread
            // function ends. Scopes declared inside the ifs would close before the locks are
            // taken.
            std::optional<tqk::RealtimeScope> realtime;
            std::optional<TQRenderLock::ScopedHostCall> hostCall;

            if (c.where != Where::other)
                realtime.emplace();

            if (c.where == Where::hostCall)
                hostCall.emplace();

            c.take();
        });
        thread.join();

        const auto after = counts();
        const auto made = after.violations - before.violations;
        tqtest::expectRenderLockViolations (made);

        EXPECT_EQ (made, c.expected.violations) << c.name;
        EXPECT_EQ (after.audioEnters - before.audioEnters, c.expected.audioEnters) << c.name;
        EXPECT_EQ (after.otherEnters - before.otherEnters, c.expected.otherEnters) << c.name;

        // Checked only when the case made a violation, because the text would otherwise belong to
        // an earlier one.
        if (made > 0)
            EXPECT_STREQ (TQRenderLock::getLastViolation(), "taking a render lock on the audio thread without trying it") << c.name;
    }
}
