#include "TQAudioFixtures.h"
#include "TQPresetManager.h"
#include "TQProcessor.h"
#include "TQRenderLock.h"
#include "TQRenderLockWatch.h"
#include "TQTrack.h"
#include "tqkThreadPool.h"

#include <gtest/gtest.h>

#include <thread>

// The test build switches the counting on (TQ_CHECK_RENDER_LOCKS).

TEST (RenderLock, HoldsAreCountedPerThreadAndNested)
{
    ASSERT_TRUE (TQRenderLock::isCheckingEnabled());

    TQRenderLock own;
    juce::CriticalSection external;
    TQRenderLock wrapped (external);

    EXPECT_FALSE (TQRenderLock::isHeldByThisThread());

    {
        // The wrapped lock first: the unlock and relock of `own` below keep this one order.
        const TQRenderLock::ScopedLockType c (wrapped);
        const TQRenderLock::ScopedLockType a (own);
        const TQRenderLock::ScopedLockType b (own);   // re-entrant, as the track lock is
        EXPECT_TRUE (TQRenderLock::isHeldByThisThread());

        bool heldElsewhere = true;
        std::thread other ([&] { heldElsewhere = TQRenderLock::isHeldByThisThread(); });
        other.join();
        EXPECT_FALSE (heldElsewhere);

        // The wrapper and the section it wraps are one lock.
        bool free = true;
        std::thread contender ([&] { free = external.tryEnter(); if (free) external.exit(); });
        contender.join();
        EXPECT_FALSE (free);

        {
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
    const Case cases[] {
        { "file read under a track lock", [&] { const TQRenderLock::ScopedLockType sl (track.lock); TQPresetManager::readWholeFile (file, data); } },
        { "pool wait under a track lock", [&] { const TQRenderLock::ScopedLockType sl (track.lock); pool.cancelJobsNamed ("nothing"); } },
        { "file read under the callback lock", [&] { const TQRenderLock::ScopedLockType sl (processor.getCallbackLock()); TQPresetManager::readWholeFile (file, data); } },
        { "pool wait under the callback lock", [&] { const TQRenderLock::ScopedLockType sl (processor.getCallbackLock()); pool.cancelAllJobs(); } },
    };

    for (const auto& c : cases)
    {
        const auto count = TQRenderLock::getNumViolations();
        tqtest::expectRenderLockViolations (1);
        c.work();
        EXPECT_EQ (TQRenderLock::getNumViolations(), count + 1) << c.name;
        EXPECT_FALSE (TQRenderLock::isHeldByThisThread()) << c.name;
    }
}
