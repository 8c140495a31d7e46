#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tqk
{

/** The named thread pool of the program: one "Pool" thread per logical processor.

    Jobs are found again by name, so that a new job of a kind can replace the pending one
    and a long task can be called off. Cancelling never waits without bound: a job that
    does not stop within the allowed time is left to finish on its own (it was told to
    exit and is deleted by the pool when it returns).
*/
class ThreadPool : public juce::ThreadPool
{
public:
    ThreadPool();
    ~ThreadPool();

    /** The pool shared by every preview player of the loaded program or plug-in library. */
    static std::shared_ptr<ThreadPool> getShared();

    /** Selects the jobs whose name equals the given text exactly. */
    class JobSelectorByName : public juce::ThreadPool::JobSelector
    {
    public:
        explicit JobSelectorByName (juce::String nameToFind) : name (std::move (nameToFind)) {}
        bool isJobSuitable (juce::ThreadPoolJob* job) override;

    private:
        juce::String name;
    };

    /** Removes the queued jobs of that name and stops the running ones.

        Waits in steps of 1000 ms, at most maxAttempts times, for running jobs to return.
        Returns true when no job of that name is left running. Never called while holding a
        lock that the render takes (checked, see TQRenderLock).
    */
    bool cancelJobsNamed (const juce::String& name, int maxAttempts = defaultCancelAttempts);

    /** Removes and stops every job, with the same bounded wait. */
    bool cancelAllJobs (int maxAttempts = defaultCancelAttempts);

    /** True while a job of that name is queued or running. */
    bool hasJobNamed (const juce::String& name) const;

    static constexpr int cancelTimeoutMs = 1000;
    static constexpr int defaultCancelAttempts = 5;

private:
    JUCE_DECLARE_NON_COPYABLE (ThreadPool)
};

} // namespace tqk
