/*
 * Lets many owners share one small set of worker threads while each sees only its own jobs. A
 * share puts its unique prefix in front of a job's name when queueing it, and its look-ups and
 * cancels by name compare against that prefixed name in the common pool. The threads and the
 * preview share sit behind weak pointers, so they live as long as somebody holds them and are made
 * anew afterwards.
 */
#include "tqkThreadPool.h"

#include "TQRenderLock.h"

#include <atomic>

namespace tqk
{

namespace
{
/** The process's worker threads: made with the first share, ended with the last. */
std::shared_ptr<juce::ThreadPool> shareWorkers()
{
    struct Holder
    {
        juce::SpinLock lock;
        std::weak_ptr<juce::ThreadPool> pool;
    };

    static Holder holder;
    // Held while the pool is made, so that two threads asking at once cannot each create one.
    const juce::SpinLock::ScopedLockType sl (holder.lock);

    if (auto existing = holder.pool.lock())
        return existing;

    auto created = std::make_shared<juce::ThreadPool> (ThreadPool::getNumWorkerThreads(), 0, juce::Thread::Priority::normal);
    holder.pool = created;
    return created;
}

juce::String makePrefix()
{
    static std::atomic<std::uint32_t> next { 0 };
    // The closing colon keeps shares apart in prefix matches: "#1:" is not the start of
    // "#12:function", while "#1" would be.
    return "#" + juce::String (++next) + ":";
}

/** A function run as a job. */
class FunctionJob final : public juce::ThreadPoolJob
{
public:
    // Functions of one share have the same name, so cancelling "function" reaches every one of
    // them that is still queued or running.
    explicit FunctionJob (std::function<void()> f) : juce::ThreadPoolJob ("function"), work (std::move (f)) {}

    JobStatus runJob() override
    {
        if (work)
            work();

        return jobHasFinished;
    }

private:
    std::function<void()> work;
};
} // namespace

/** Jobs of one share: all of them, or those of one exact name. */
class ThreadPool::Selector final : public juce::ThreadPool::JobSelector
{
public:
    Selector (juce::String textToMatch, bool wholeName) : text (std::move (textToMatch)), exact (wholeName) {}

    bool isJobSuitable (juce::ThreadPoolJob* job) override
    {
        return job != nullptr && matches (job->getJobName());
    }

    // Also called by removeJobs() on plain names, so that its quick check and the pool's removal
    // agree.
    bool matches (const juce::String& name) const
    {
        return exact ? name == text : name.startsWith (text);
    }

private:
    juce::String text;
    bool exact;
};

ThreadPool::ThreadPool()
    : workers (shareWorkers()), prefix (makePrefix())
{
}

ThreadPool::~ThreadPool()
{
    // Runs while workers is still held, because members are destroyed only after this body.
    stopAllJobs();
}

int ThreadPool::getNumWorkerThreads() noexcept
{
    // Two processors give 1, raised to 2; six give 3; sixteen give 8, cut to 4.
    return juce::jlimit (2, 4, juce::SystemStats::getNumCpus() / 2);
}

std::shared_ptr<ThreadPool> ThreadPool::getShared()
{
    struct Holder
    {
        juce::SpinLock lock;
        std::weak_ptr<ThreadPool> pool;
    };

    static Holder holder;

    const juce::SpinLock::ScopedLockType sl (holder.lock);

    if (auto existing = holder.pool.lock())
        return existing;

    auto created = std::make_shared<ThreadPool>();
    holder.pool = created;
    return created;
}

void ThreadPool::addJob (juce::ThreadPoolJob* job, bool deleteJobWhenFinished)
{
    if (job == nullptr)
        return;

    // Renamed before it is queued: a worker may start the job at once, then finish and delete it,
    // so it is not touched after the next line.
    job->setJobName (nameInPool (job->getJobName()));
    workers->addJob (job, deleteJobWhenFinished);
}

void ThreadPool::addJob (std::function<void()> work)
{
    addJob (new FunctionJob (std::move (work)), true);
}

bool ThreadPool::removeJobs (Selector& selector, int maxAttempts)
{
    bool any = false;

    for (auto& name : workers->getNamesOfAllJobs (false))
        any = any || selector.matches (name);

    if (! any)
        return true;

    // At least one attempt is made even for zero or less; with the default of five, a job that
    // does not stop holds the caller for about 5 seconds.
    for (int attempt = 0; attempt < juce::jmax (1, maxAttempts); ++attempt)
        if (workers->removeAllJobs (true, cancelTimeoutMs, &selector))
            return true;

    return false;
}

bool ThreadPool::cancelJobsNamed (const juce::String& name, int maxAttempts)
{
    // Checked before the early return: a caller holding a render lock is wrong whether or
    // not this particular call finds a job to wait for.
    TQRenderLock::expectNoneHeld ("waiting for a pool job");
    Selector selector (nameInPool (name), true);
    return removeJobs (selector, maxAttempts);
}

bool ThreadPool::stopJobsNamed (const juce::String& name, int waitMs)
{
    Selector selector (nameInPool (name), true);
    // A negative wait would mean no time limit to the pool, so it is raised to zero.
    return workers->removeAllJobs (true, juce::jmax (0, waitMs), &selector);
}

bool ThreadPool::cancelAllJobs (int maxAttempts)
{
    TQRenderLock::expectNoneHeld ("waiting for a pool job");
    Selector selector (prefix, false);
    return removeJobs (selector, maxAttempts);
}

bool ThreadPool::stopAllJobs (int waitMs)
{
    TQRenderLock::expectNoneHeld ("waiting for a pool job");
    Selector selector (prefix, false);
    return workers->removeAllJobs (true, juce::jmax (0, waitMs), &selector);
}

int ThreadPool::getNumJobsOfProcess() const
{
    return workers->getNumJobs();
}

bool ThreadPool::hasJobNamed (const juce::String& name) const
{
    const auto wanted = nameInPool (name);

    for (auto& jobName : workers->getNamesOfAllJobs (false))
        if (jobName == wanted)
            return true;

    return false;
}

bool ThreadPool::isRunningJobNamed (const juce::String& name) const
{
    return workers->getNamesOfAllJobs (true).contains (nameInPool (name));
}

int ThreadPool::getNumJobs() const
{
    int count = 0;

    for (auto& jobName : workers->getNamesOfAllJobs (false))
        if (jobName.startsWith (prefix))
            ++count;

    return count;
}

int ThreadPool::getNumThreads() const
{
    return workers->getNumThreads();
}

} // namespace tqk
