#include "TQSampleLibrarySaver.h"

#include "TQPopups.h"
#include "tqkThreadPool.h"

/** Shared by the saver and its queued writes, which may outlive it. */
struct TQSampleLibrarySaver::Shared
{
    juce::File file, defaultRoot;

    juce::CriticalSection writeLock;         // one write of the file at a time
    std::uint64_t written = 0;               // under writeLock

    juce::CriticalSection stateLock;         // short: never held while writing
    std::uint64_t requested = 0;             // under stateLock
    TQSampleLibraryFile::Content latest;     // under stateLock

    juce::CriticalSection popupLock;
    TQPopups* popups = nullptr;              // under popupLock; cleared by the saver's destructor

    /** Writes the content unless newer content is on the disk already; false on failure. */
    bool write (const TQSampleLibraryFile::Content& content, std::uint64_t generation)
    {
        const juce::ScopedLock sl (writeLock);

        if (generation <= written)
            return true;

        if (! TQSampleLibraryFile::write (file, content, defaultRoot))
            return false;

        written = generation;
        return true;
    }

    void reportFailure()
    {
        const juce::ScopedLock sl (popupLock);

        if (popups != nullptr)
            popups->addPopupMessage (TQPopupType::presetSystemFailed, file.getFullPathName());
    }
};

class TQSampleLibrarySaver::SaveJob : public juce::ThreadPoolJob
{
public:
    SaveJob (std::shared_ptr<Shared> s, TQSampleLibraryFile::Content c, std::uint64_t g, std::function<void()> after)
        : juce::ThreadPoolJob (TQSampleLibrarySaver::jobName), shared (std::move (s)), content (std::move (c)), generation (g),
          afterWrite (std::move (after))
    {
    }

    JobStatus runJob() override
    {
        if (! shared->write (content, generation))
            shared->reportFailure();
        else if (afterWrite)
            afterWrite();

        return jobHasFinished;
    }

private:
    std::shared_ptr<Shared> shared;
    TQSampleLibraryFile::Content content;
    std::uint64_t generation;
    std::function<void()> afterWrite;
};

TQSampleLibrarySaver::TQSampleLibrarySaver (tqk::ThreadPool& p, TQPopups& popups, juce::File f, juce::File defaultRoot)
    : pool (p), file (std::move (f)), shared (std::make_shared<Shared>())
{
    shared->file = file;
    shared->defaultRoot = std::move (defaultRoot);
    shared->popups = &popups;
}

TQSampleLibrarySaver::~TQSampleLibrarySaver()
{
    {
        const juce::ScopedLock sl (shared->popupLock);
        shared->popups = nullptr;
    }

    // A write still queued (or removed from the pool unrun) is made here.
    const juce::ScopedLock wl (shared->writeLock);
    TQSampleLibraryFile::Content latest;
    std::uint64_t requested = 0;

    {
        const juce::ScopedLock sl (shared->stateLock);
        latest = shared->latest;
        requested = shared->requested;
    }

    if (shared->written < requested && TQSampleLibraryFile::write (shared->file, latest, shared->defaultRoot))
        shared->written = requested;
}

void TQSampleLibrarySaver::save (TQSampleLibraryFile::Content content, std::function<void()> afterWrite)
{
    std::uint64_t generation = 0;

    {
        const juce::ScopedLock sl (shared->stateLock);
        generation = ++shared->requested;
        shared->latest = content;
    }

    pool.addJob (new SaveJob (shared, std::move (content), generation, std::move (afterWrite)), true);
}
