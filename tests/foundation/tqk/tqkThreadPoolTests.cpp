#include "tqkThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace
{
/** Runs until told to exit (or, when stubborn, until released by the test). */
class WaitingJob : public juce::ThreadPoolJob
{
public:
    WaitingJob (const juce::String& name, std::atomic<int>& started, std::atomic<int>& finished,
                std::atomic<bool>* release = nullptr)
        : juce::ThreadPoolJob (name), startedCount (started), finishedCount (finished), releaseFlag (release) {}

    JobStatus runJob() override
    {
        ++startedCount;

        while (releaseFlag != nullptr ? ! releaseFlag->load() : ! shouldExit())
            juce::Thread::sleep (1);

        ++finishedCount;
        return jobHasFinished;
    }

private:
    std::atomic<int>& startedCount;
    std::atomic<int>& finishedCount;
    std::atomic<bool>* releaseFlag;
};

bool waitFor (const std::function<bool()>& condition)
{
    for (int i = 0; i < 2000 && ! condition(); ++i)
        juce::Thread::sleep (1);

    return condition();
}
} // namespace

TEST (ThreadPool, CancelByNameStopsOnlyThatExactName)
{
    tqk::ThreadPool pool;
    std::atomic<int> started { 0 }, finished { 0 };

    pool.addJob (new WaitingJob ("import-pack_factory", started, finished), true);
    pool.addJob (new WaitingJob ("import-pack_drums", started, finished), true);
    ASSERT_TRUE (waitFor ([&] { return started == 2; }));

    EXPECT_TRUE (pool.cancelJobsNamed ("import-pack_factory"));
    EXPECT_EQ (finished.load(), 1);
    EXPECT_FALSE (pool.hasJobNamed ("import-pack_factory"));
    EXPECT_TRUE (pool.hasJobNamed ("import-pack_drums"));

    // A prefix is not a match.
    EXPECT_TRUE (pool.cancelJobsNamed ("import-pack_"));
    EXPECT_TRUE (pool.hasJobNamed ("import-pack_drums"));

    EXPECT_TRUE (pool.cancelAllJobs());
    EXPECT_EQ (finished.load(), 2);
}

TEST (ThreadPool, CancelOnAnEmptyPoolReturnsAtOnce)
{
    tqk::ThreadPool pool;
    EXPECT_TRUE (pool.cancelJobsNamed ("LoadFileJob0"));
    EXPECT_TRUE (pool.cancelAllJobs());
}

TEST (ThreadPool, CancellingAJobThatIgnoresExitGivesUpAfterBoundedWaits)
{
    tqk::ThreadPool pool;
    std::atomic<int> started { 0 }, finished { 0 };
    std::atomic<bool> release { false };

    // Every attempt asks the job to exit once, then waits for it.
    struct ExitRequests : juce::Thread::Listener
    {
        void exitSignalSent() override { ++count; }
        std::atomic<int> count { 0 };
    } requests;

    auto* job = new WaitingJob ("stubborn", started, finished, &release);
    job->addListener (&requests);
    pool.addJob (job, true);
    ASSERT_TRUE (waitFor ([&] { return started == 1; }));

    EXPECT_FALSE (pool.cancelJobsNamed ("stubborn", 2));
    EXPECT_EQ (requests.count.load(), 2);
    EXPECT_TRUE (pool.hasJobNamed ("stubborn"));    // left to finish on its own

    release = true;
    EXPECT_TRUE (pool.cancelJobsNamed ("stubborn"));
    EXPECT_EQ (finished.load(), 1);
}

TEST (ThreadPool, SharedPoolLivesWhileSomeoneHoldsIt)
{
    auto first = tqk::ThreadPool::getShared();
    auto second = tqk::ThreadPool::getShared();
    EXPECT_EQ (first.get(), second.get());

    std::weak_ptr<tqk::ThreadPool> weak = first;
    first.reset();
    EXPECT_FALSE (weak.expired());
    second.reset();
    EXPECT_TRUE (weak.expired());

    auto fresh = tqk::ThreadPool::getShared();
    EXPECT_NE (fresh, nullptr);
}

// Every processor of a host project holds a share: all of them run on the same few threads,
// and each one's names, counts and cancels reach only its own jobs.
TEST (ThreadPool, SharesRunOnTheSameFewThreadsAndSeeOnlyTheirOwnJobs)
{
    const auto threadsNow = [] { return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories); };

    auto first = std::make_unique<tqk::ThreadPool>();
    const auto threadsWithOne = threadsNow();
    std::vector<std::unique_ptr<tqk::ThreadPool>> more;

    for (int i = 0; i < 15; ++i)
        more.push_back (std::make_unique<tqk::ThreadPool>());

    EXPECT_GE (first->getNumThreads(), 2);
    EXPECT_LE (first->getNumThreads(), 4);
    EXPECT_EQ (more.back()->getNumThreads(), first->getNumThreads());
    EXPECT_LE (threadsNow(), threadsWithOne);   // sixteen shares, no thread more than one

    tqk::ThreadPool& second = *more.front();
    std::atomic<int> started { 0 }, finished { 0 };
    first->addJob (new WaitingJob ("LoadFileJob0", started, finished), true);
    second.addJob (new WaitingJob ("LoadFileJob0", started, finished), true);
    ASSERT_TRUE (waitFor ([&] { return started == 2; }));

    EXPECT_EQ (first->getNumJobs(), 1);
    EXPECT_EQ (more.back()->getNumJobs(), 0);
    EXPECT_FALSE (more.back()->hasJobNamed ("LoadFileJob0"));

    // One instance's cancel, by name or all at once, leaves the other's job running.
    EXPECT_TRUE (first->cancelJobsNamed ("LoadFileJob0"));
    EXPECT_EQ (finished.load(), 1);
    EXPECT_TRUE (second.hasJobNamed ("LoadFileJob0"));

    first->addJob (new WaitingJob ("save-library", started, finished), true);
    ASSERT_TRUE (waitFor ([&] { return started == 3; }));
    first.reset();   // a share that goes cancels its own jobs
    EXPECT_EQ (finished.load(), 2);
    EXPECT_TRUE (second.hasJobNamed ("LoadFileJob0"));

    EXPECT_TRUE (second.cancelAllJobs());
    EXPECT_EQ (finished.load(), 3);
}
