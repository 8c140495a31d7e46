#pragma once

#include "TQSampleLibraryFile.h"

#include <functional>
#include <memory>

class TQPopups;
namespace tqk { class ThreadPool; }

/** Writes "slibrary.tqx" on the pool, one write at a time, each from a copy of the content
    taken when it was asked for. A write that fails is reported; a write that is still due
    when the saver goes is made by its destructor. */
class TQSampleLibrarySaver
{
public:
    TQSampleLibrarySaver (tqk::ThreadPool& pool, TQPopups& popups, juce::File file, juce::File defaultRoot);
    ~TQSampleLibrarySaver();

    /** Queues a write of the content. afterWrite runs on the pool once this content (or newer)
        is on the disk, and never when the write failed. */
    void save (TQSampleLibraryFile::Content content, std::function<void()> afterWrite = {});

    const juce::File& getFile() const noexcept   { return file; }

    static constexpr const char* jobName = "save-sample-library";

private:
    struct Shared;
    class SaveJob;

    tqk::ThreadPool& pool;
    juce::File file;
    std::shared_ptr<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE (TQSampleLibrarySaver)
};
