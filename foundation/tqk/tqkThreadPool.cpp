#include "tqkThreadPool.h"

#include "TQRenderLock.h"

namespace tqk
{

ThreadPool::ThreadPool()
    : juce::ThreadPool (juce::jmax (1, juce::SystemStats::getNumCpus()), 0, juce::Thread::Priority::normal)
{
}

ThreadPool::~ThreadPool()
{
    cancelAllJobs();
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

bool ThreadPool::JobSelectorByName::isJobSuitable (juce::ThreadPoolJob* job)
{
    return job != nullptr && job->getJobName() == name;
}

bool ThreadPool::cancelJobsNamed (const juce::String& name, int maxAttempts)
{
    // Checked before the early return: a caller holding a render lock is wrong whether or
    // not this particular call finds a job to wait for.
    TQRenderLock::expectNoneHeld ("waiting for a pool job");
    JobSelectorByName selector (name);

    if (getNumJobs() == 0)
        return true;

    for (int attempt = 0; attempt < juce::jmax (1, maxAttempts); ++attempt)
        if (removeAllJobs (true, cancelTimeoutMs, &selector))
            return true;

    return false;
}

bool ThreadPool::cancelAllJobs (int maxAttempts)
{
    TQRenderLock::expectNoneHeld ("waiting for a pool job");

    if (getNumJobs() == 0)
        return true;

    for (int attempt = 0; attempt < juce::jmax (1, maxAttempts); ++attempt)
        if (removeAllJobs (true, cancelTimeoutMs))
            return true;

    return false;
}

bool ThreadPool::hasJobNamed (const juce::String& name) const
{
    for (auto& jobName : getNamesOfAllJobs (false))
        if (jobName == name)
            return true;

    return false;
}

} // namespace tqk
