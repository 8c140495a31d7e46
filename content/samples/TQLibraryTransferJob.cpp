#include "TQLibraryTransferJob.h"

#include "TQFileIdentity.h"
#include "TQRegularFileInput.h"
#include "TQSampleFolder.h"

#include <juce_events/juce_events.h>

namespace
{
    /** True when b is another file than a (never a itself under another path) and holds the
        same bytes; only then may a be removed. */
    bool isWholeCopy (const juce::File& a, const juce::File& b)
    {
        if (! a.existsAsFile() || ! b.existsAsFile() || TQFileIdentity::sameFile (a, b) || a.getSize() != b.getSize())
            return false;

        const auto ia = TQRegularFileInput::open (a, TQRegularFileInput::maxCopiedFileBytes);
        const auto ib = TQRegularFileInput::open (b, TQRegularFileInput::maxCopiedFileBytes);

        if (ia == nullptr || ib == nullptr || ia->getTotalLength() != ib->getTotalLength())
            return false;

        juce::HeapBlock<char> bufferA (65536), bufferB (65536);

        for (;;)
        {
            const auto na = ia->read (bufferA, 65536);
            const auto nb = ib->read (bufferB, 65536);

            if (na != nb || na < 0)
                return false;

            if (na == 0)
                return ia->isExhausted() && ib->isExhausted();

            if (std::memcmp (bufferA, bufferB, (size_t) na) != 0)
                return false;
        }
    }

    /** Copies a regular file to a target that does not exist yet; false when the source is
        no regular file (a FIFO would block the move, a device never end it) or the copy
        fails. */
    bool copyWhole (const juce::File& source, const juce::File& target)
    {
        const auto in = TQRegularFileInput::open (source, TQRegularFileInput::maxCopiedFileBytes);

        if (in == nullptr)
            return false;

        juce::FileOutputStream out (target);

        return out.openedOk() && out.writeFromInputStream (*in, -1) == in->getTotalLength()
            && (out.flush(), out.getStatus().wasOk());
    }

    bool isInside (const juce::File& f, const juce::File& folder)
    {
        return f.isAChildOf (folder);
    }

    /** True when the target is the source itself, reached through a folder of the new root
        that leads back into the old one (a link, a bind mount). */
    bool isSameEntry (const juce::File& source, const juce::File& target)
    {
        return source.getFileName() == target.getFileName()
            && TQFileIdentity::sameFile (source.getParentDirectory(), target.getParentDirectory());
    }
}

juce::Array<juce::File> TQLibraryTransferState::listFiles() const
{
    if (! oldRoot.isDirectory() || audioWildcard.isEmpty())
        return {};

    auto files = TQSampleFolder::findMatching (oldRoot, audioWildcard, true);

    // Linked folders are not entered; they move as links.
    for (auto& folder : oldRoot.findChildFiles (juce::File::findDirectories, true, "*", juce::File::FollowSymlinks::no))
        if (folder.isSymbolicLink())
            files.add (folder);

    return files;
}

bool TQLibraryTransferState::place (const juce::File& source)
{
    if (! isInside (source, oldRoot))
        return false;

    const auto target = newRoot.getChildFile (source.getRelativePathFrom (oldRoot));

    if (! isInside (target, newRoot) || ! target.getParentDirectory().createDirectory() || isSameEntry (source, target))
        return false;

    if (source.isSymbolicLink())
    {
        // A link is carried as a link; one into the library points to the moved place.
        auto linked = source.getLinkedTarget();

        if (isInside (linked, oldRoot))
            linked = newRoot.getChildFile (linked.getRelativePathFrom (oldRoot));

        if (target.exists() || target.isSymbolicLink())
        {
            if (! (target.isSymbolicLink() && target.getLinkedTarget() == linked))
                return false;

            placed.push_back ({ source, target, false });
            return true;
        }

        if (! linked.createSymbolicLink (target, false) || ! target.isSymbolicLink())
            return false;

        placed.push_back ({ source, target, true });
        return true;
    }

    if (target.exists() || target.isSymbolicLink())
    {
        // Never over another file; the same file there already counts as placed.
        if (target.isSymbolicLink() || ! isWholeCopy (source, target))
            return false;

        placed.push_back ({ source, target, false });
        return true;
    }

    if (! copyWhole (source, target) || ! isWholeCopy (source, target))
    {
        if (! TQFileIdentity::sameFile (source, target))
            target.deleteFile();

        return false;
    }

    placed.push_back ({ source, target, true });
    return true;
}

void TQLibraryTransferState::removeCopies()
{
    for (auto& p : placed)
        if (p.createdByMove)
            p.target.deleteFile();

    placed.clear();
}

void TQLibraryTransferState::removeSources()
{
    for (auto& p : placed)
    {
        const bool inPlace = ! isSameEntry (p.source, p.target)
                          && (p.target.isSymbolicLink() || isWholeCopy (p.source, p.target));

        if (inPlace && isInside (p.source, oldRoot))
            p.source.deleteFile();
    }
}

//==============================================================================
TQLibraryTransferJob::TQLibraryTransferJob (std::shared_ptr<TQLibraryTransferState> s, Reports r)
    : juce::ThreadPoolJob (jobName), state (std::move (s)), reports (std::move (r))
{
}

juce::ThreadPoolJob::JobStatus TQLibraryTransferJob::runJob()
{
    auto& s = *state;
    s.progress = 0.0;

    const auto files = s.listFiles();
    const auto step = files.isEmpty() ? 1.0 : 1.0 / files.size();
    double shown = 0.0;

    auto cancelled = [this, &s]
    {
        if (shouldExit())
            return true;

        const juce::ScopedLock sl (s.lock);
        return s.decision == TQLibraryTransferState::Decision::cancel;
    };

    for (auto& f : files)
    {
        if (cancelled())
            break;

        if (! s.place (f))
            s.failures.add (f.getFullPathName());

        s.progress = s.progress.load() + step;

        if (s.progress.load() - shown >= 0.01)
        {
            shown = s.progress.load();
            juce::MessageManager::callAsync ([report = reports.progressed, st = state] { report (st->progress.load()); });
        }
    }

    bool removeOwnCopies = false;

    {
        const juce::ScopedLock sl (s.lock);
        s.jobDone = true;

        // Once the message thread has cancelled, the copies are the job's to remove; a stop
        // asked by the pool alone (the manager going) ends the move the same way.
        if (s.decision == TQLibraryTransferState::Decision::cancel || (shouldExit() && s.decision == TQLibraryTransferState::Decision::none))
        {
            s.decision = TQLibraryTransferState::Decision::cancel;
            removeOwnCopies = true;
        }
    }

    if (removeOwnCopies)
    {
        s.removeCopies();
        return jobHasFinished;
    }

    s.progress = 1.0;

    juce::MessageManager::callAsync ([report = reports.finished] { report(); });

    return jobHasFinished;
}
