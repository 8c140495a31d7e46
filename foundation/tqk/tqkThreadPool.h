#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace tqk
{

/** The program's named job queue: a share of the process's few worker threads.

    Every processor (and the preview players together) holds one; all of them run their jobs
    on one set of two to four threads for the whole process, so that a host project with many
    instances does not start a thread per processor and instance, and a state load's decoding
    never takes every core. Each share sees only its own jobs: names are matched within the
    share, and cancelling or counting never touches another instance's work.

    Jobs are found again by name, so that a new job of a kind can replace the pending one
    and a long task can be called off. Cancelling never waits without bound: a job that
    does not stop within the allowed time is left to finish on its own (it was told to
    exit and is deleted by the pool when it returns). A share that goes waits at most
    stopWaitMs for its jobs.
*/
class ThreadPool
{
public:
    ThreadPool();
    ~ThreadPool();

    /** The share used by every preview player of the loaded program or plug-in library. */
    static std::shared_ptr<ThreadPool> getShared();

    /** Queues a job of this share. Its name is kept as given for the share's own look-ups. */
    void addJob (juce::ThreadPoolJob* job, bool deleteJobWhenFinished);

    /** Queues a function as a job of this share. */
    void addJob (std::function<void()> work);

    /** Removes the queued jobs of that name and stops the running ones.

        Waits in steps of 1000 ms, at most maxAttempts times, for running jobs to return.
        Returns true when no job of that name is left running. Never called while holding a
        lock that the render takes (checked, see TQRenderLock).
    */
    bool cancelJobsNamed (const juce::String& name, int maxAttempts = defaultCancelAttempts);

    /** Removes the queued jobs of that name and tells the running ones to stop, waiting at
        most waitMs for them (not at all by default). True when none is left running. */
    bool stopJobsNamed (const juce::String& name, int waitMs = 0);

    /** Removes and stops every job of this share, with the same bounded wait. */
    bool cancelAllJobs (int maxAttempts = defaultCancelAttempts);

    /** Removes the queued jobs of this share and tells the running ones to stop, waiting at
        most waitMs for them: what an owner that goes (and the share itself) does. A job still
        running afterwards finishes on its own, so every job of a share holds only what it
        shares with its owner (shared pointers, a cancelled flag, a guarded post), never a
        reference into the owner. True when none is left running. */
    bool stopAllJobs (int waitMs = stopWaitMs);

    /** The jobs of every share of the process, queued or running, those left to finish on
        their own included. */
    int getNumJobsOfProcess() const;

    /** True while a job of this share with that name is queued or running. */
    bool hasJobNamed (const juce::String& name) const;

    /** True while a job of this share with that name is running (not only queued). */
    bool isRunningJobNamed (const juce::String& name) const;

    /** The jobs of this share, queued or running. */
    int getNumJobs() const;

    /** The worker threads that every share of the process runs on. */
    int getNumThreads() const;

    /** Two to four: half the logical processors, within those bounds. */
    static int getNumWorkerThreads() noexcept;

    static constexpr int cancelTimeoutMs = 1000;
    static constexpr int defaultCancelAttempts = 5;

    /** The longest that closing an owner waits for its jobs. */
    static constexpr int stopWaitMs = 100;

private:
    class Selector;
    juce::String nameInPool (const juce::String& name) const   { return prefix + name; }
    bool removeJobs (Selector& selector, int maxAttempts);

    std::shared_ptr<juce::ThreadPool> workers;
    juce::String prefix;   // unique to this share: "#<number>:"

    JUCE_DECLARE_NON_COPYABLE (ThreadPool)
};

} // namespace tqk
