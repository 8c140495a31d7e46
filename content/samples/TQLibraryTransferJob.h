#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** One move of the library root: what the job has placed under the new root, and who decides
    how it ends. The message thread decides once (commit or cancel); the job only copies. */
struct TQLibraryTransferState
{
    enum class Decision { none, commit, cancel };

    struct Placed
    {
        juce::File source, target;
        bool createdByMove;   // false: an identical file was there already (never removed)
    };

    TQLibraryTransferState (juce::File from, juce::File to, juce::String wildcard)
        : oldRoot (std::move (from)), newRoot (std::move (to)), audioWildcard (std::move (wildcard)) {}

    /** Every audio file of the library, and its linked folders (which are not entered). */
    juce::Array<juce::File> listFiles() const;

    /** Places one file under the new root (never over another file); false when it could not. */
    bool place (const juce::File& source);

    /** Removes the files that the move created under the new root. */
    void removeCopies();

    /** Removes the sources whose target is in place; the rest stays where it was. */
    void removeSources();

    const juce::File oldRoot, newRoot;
    const juce::String audioWildcard;
    std::shared_ptr<const void> claim;    // the move's claim on the library, for as long as the state lives
    std::atomic<double> progress { 0.0 };

    juce::CriticalSection lock;
    Decision decision = Decision::none;   // under lock
    bool jobDone = false;                 // under lock
    std::vector<Placed> placed;           // the job's until jobDone, then under lock
    juce::StringArray failures;           // likewise
};

/** Places every audio file of the library at the same relative place under the new root,
    checks each copy, and reports to the message thread when it has gone through them all.
    Asked to stop, it removes its own copies unless the message thread does so. */
class TQLibraryTransferJob : public juce::ThreadPoolJob
{
public:
    static constexpr const char* jobName = "LibraryTransferJob";

    /** What the job tells the library, each call made on the message thread: the share of the
        files gone through so far (0 to 1) as the move goes on, and the end of a move that went
        through every file without being cancelled (the files that could not be placed are the
        state's failures). */
    struct Reports
    {
        std::function<void (double progress)> progressed;
        std::function<void()> finished;
    };

    TQLibraryTransferJob (std::shared_ptr<TQLibraryTransferState> state, Reports reports);
    JobStatus runJob() override;

private:
    std::shared_ptr<TQLibraryTransferState> state;
    const Reports reports;
};
