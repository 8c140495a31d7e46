/*
 * Holds the sample library's lists, root and browser selection in memory, stores them after a
 * change, moves the library to another root and chooses the files that tracks load. An edit
 * returns early when nothing would change; otherwise it alters the list, saves a snapshot and
 * tells the listeners. A move passes from setLibraryPath through a question to transferConfirmed,
 * then to a pool job and back to transferEnded; the shared `transfer` state ties these steps
 * together, and its lock guards the one decision to commit or cancel. Picks asked for on other
 * threads are parked in atomics until handleAsyncUpdate runs them on the message thread.
 */
#include "TQSampleManager.h"

#include "TQThreadRole.h"
#include "TQFileIdentity.h"
#include "TQLibraryTransferJob.h"
#include "TQLibraryUse.h"
#include "TQPaths.h"
#include "TQRenderLock.h"
#include "TQSample.h"
#include "TQSamplePath.h"
#include "TQSession.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
    bool isMessageThread()
    {
        return TQThreadRole::isMessageThread();
    }

    /** The path of f below `from`, moved below `to`; f itself when it does not lie there. */
    juce::File movedBelow (const juce::File& f, const juce::File& from, const juce::File& to)
    {
        // isAChildOf is false for the folder itself, so equality needs its own case. Moving /a/lib
        // to /b/lib turns /a/lib/kit/k.wav into /b/lib/kit/k.wav, while /a/other/k.wav comes back
        // unchanged.
        if (f == from)
            return to;

        return f.isAChildOf (from) ? to.getChildFile (f.getRelativePathFrom (from)) : f;
    }
}

// The saver is built from the libraryFile member, because the parameter has been moved from by
// then. This relies on libraryFile being declared before saver in the class.
TQSampleManager::TQSampleManager (TQContentHost& owner, juce::AudioFormatManager& formats, const TQRenderLock& lock,
                                  juce::File file)
    : manager (owner),
      callbackLock (lock),
      libraryFile (std::move (file)),
      audioWildcard (formats.getWildcardForAllFormats()),
      saver (owner.getThreadPool(), owner.getPopups(), libraryFile, TQPaths::instance().documentsRoot)
{
    // The first weak reference creates the shared pointer that later ones copy, and JUCE does not
    // guard that creation against other threads. Making it here lets the callbacks copy selfRef
    // without creating anything.
    selfRef = this;
    random.setSeedRandomly();

    // The stored root first, so that the folders are made under the root that is used.
    updateContent();
    createLibraryFolders (TQPaths::instance().getLibraryRoot());
}

TQSampleManager::~TQSampleManager()
{
    // A queued update would otherwise call handleAsyncUpdate on an object whose members are going.
    cancelPendingUpdate();

    if (transfer != nullptr)
    {
        {
            const juce::ScopedLock sl (transfer->lock);

            // Only an undecided move is cancelled. A job that has finished will not look at the
            // decision again, so its copies are removed here; a job still running finds the cancel
            // and cleans up itself.
            if (transfer->decision == TQLibraryTransferState::Decision::none)
            {
                transfer->decision = TQLibraryTransferState::Decision::cancel;

                if (transfer->jobDone)
                    transfer->removeCopies();
            }
        }

        // Waits with the lock released, since a job that needs the lock to read the decision could
        // not end while it was held here.
        manager.getThreadPool().stopJobsNamed (TQLibraryTransferJob::jobName, tqk::ThreadPool::stopWaitMs);
    }
}

juce::File TQSampleManager::defaultLibraryFile()
{
    return appDataFolder().getChildFile (sampleLibraryIndexFileName);
}

void TQSampleManager::createLibraryFolders (const juce::File& root) const
{
    for (auto* name : { importedSamplesFolderName, exportedLoopsFolderName })
        root.getChildFile (name).createDirectory();
}

//==============================================================================
void TQSampleManager::updateContent()
{
    const auto content = TQSampleLibraryFile::read (libraryFile, TQPaths::instance().documentsRoot);

    // A part that could not be read is absent from the content and leaves its counterpart in
    // memory untouched; the same holds for the three lists below.
    if (content.root)
        TQPaths::instance().setLibraryRoot (*content.root);

    // Clears before filling, so a list that is present but empty empties the set. Paths that
    // compare equal under the set's order collapse into one entry.
    auto fill = [] (FileSet& set, const std::vector<juce::String>& paths)
    {
        set.clear();

        for (auto& p : paths)
            set.insert (tqk::File (juce::File (p)));
    };

    if (content.userSamples)
        fill (userSamples, *content.userSamples);

    if (content.favorites)
        fill (favorites, *content.favorites);

    if (content.directories)
    {
        directories.clear();

        for (auto& p : *content.directories)
            directories.push_back (tqk::File (juce::File (p)));
    }
}

// Turns the lists into plain path strings of this moment, so edits made after the call do not
// alter what is being saved. The root is read from TQPaths, which means a new root must be set
// there before saving.
TQSampleLibraryFile::Content TQSampleManager::snapshot() const
{
    TQSampleLibraryFile::Content c;
    c.root = TQPaths::instance().getLibraryRoot();

    auto paths = [] (const auto& files)
    {
        std::vector<juce::String> v;

        for (auto& f : files)
            v.push_back (f.fullPath);

        return v;
    };

    c.userSamples = paths (userSamples);
    c.favorites = paths (favorites);
    c.directories = paths (directories);
    return c;
}

void TQSampleManager::saveContent (std::function<void()> afterWrite)
{
    saver.save (snapshot(), std::move (afterWrite));
}

void TQSampleManager::addToUserSamples (const tqk::File& file)
{
    if (file.isEmpty() || userSamples.count (file) != 0)
        return;

    const auto f = file.getFile();

    // A file at any depth below a user directory is already reachable through that directory and
    // gets no entry of its own. With /d as a directory, /d/kit/a.wav is skipped; the library root
    // is treated the same way below.
    for (auto& d : directories)
        if (f.isAChildOf (d.getFile()))
            return;

    if (f.isAChildOf (TQPaths::instance().getLibraryRoot()))
        return;

    userSamples.insert (file);
    saveContent();
    listeners.call ([] (Listener& l) { l.userSamplesChanged(); });
}

void TQSampleManager::removeFromUserSamples (const tqk::File& file)
{
    // erase returns the number of entries removed, so an unknown file causes neither a write nor a
    // notification.
    if (userSamples.erase (file) == 0)
        return;

    favorites.erase (file);
    saveContent();
    listeners.call ([] (Listener& l) { l.userSamplesChanged(); });
}

void TQSampleManager::setFavorite (const tqk::File& file, bool favorite)
{
    // Compares the present mark with the wanted one: marking a favourite again, or unmarking a
    // file that is none, ends here.
    if (file.isEmpty() || (favorites.count (file) != 0) == favorite)
        return;

    if (favorite)
        favorites.insert (file);
    else
        favorites.erase (file);

    listeners.call ([] (Listener& l) { l.sampleFavoriteChanged(); });
    saveContent();
}

void TQSampleManager::addDirectory (const tqk::File& folder)
{
    if (folder.isEmpty() || std::find (directories.begin(), directories.end(), folder) != directories.end())
        return;

    directories.push_back (folder);
    saveContent();

    // Both browser fields are set before the first listener call, so a listener that reads them in
    // directoriesChanged already finds the new folder.
    browserFolderId = FolderId::UserDirectory;
    browserFolder = folder;

    listeners.call ([] (Listener& l) { l.directoriesChanged(); });
    listeners.call ([] (Listener& l) { l.sampleBrowserFolderChanged(); });
}

void TQSampleManager::removeDirectory (const tqk::File& folder)
{
    const auto it = std::find (directories.begin(), directories.end(), folder);

    if (folder.isEmpty() || it == directories.end())
        return;

    directories.erase (it);
    saveContent();

    // The selection falls back to All even when the browser was showing something other than the
    // removed folder.
    browserFolderId = FolderId::All;
    browserFolder = {};

    listeners.call ([] (Listener& l) { l.directoriesChanged(); });
    listeners.call ([] (Listener& l) { l.sampleBrowserFolderChanged(); });
}

void TQSampleManager::setBrowserFolder (FolderId id, tqk::File folder)
{
    // Rejects values past the last enumerator, which a cast from a number can produce. The folder
    // is compared along with the id because two different user directories share the id
    // UserDirectory.
    if (id > FolderId::UserDirectory || (id == browserFolderId && folder == browserFolder))
        return;

    browserFolderId = id;
    browserFolder = std::move (folder);
    listeners.call ([] (Listener& l) { l.sampleBrowserFolderChanged(); });
}

//==============================================================================
void TQSampleManager::setLibraryPath (const juce::File& newRoot)
{
    const auto oldRoot = TQPaths::instance().getLibraryRoot();

    // Choosing the current root again, or asking while a move is under way, is ignored without a
    // popup.
    if (newRoot.getFullPathName() == oldRoot.getFullPathName() || transfer != nullptr)
        return;

    if (refuseWhileJobsRun())
        return;

    // A root inside the old one, or around it, would move the library into itself; so would
    // the same folder under another path (a link, a bind mount, another spelling on a drive
    // that ignores case), where every file would count as there already.
    if (newRoot == juce::File() || newRoot.isRoot() || newRoot.existsAsFile()
        || TQFileIdentity::isSameOrInside (newRoot, oldRoot) || TQFileIdentity::isSameOrInside (oldRoot, newRoot))
    {
        manager.getPopups().addPopupMessage (TQPopupType::libraryLocationFailed, newRoot.getFullPathName());
        return;
    }

    const auto text = "Old sample library location:\r\n" + oldRoot.getFullPathName()
                    + "\r\n\r\nNew sample library location:\r\n" + newRoot.getFullPathName();

    // The answer arrives later, perhaps after this object has gone, so the callback holds a weak
    // reference and its own copy of newRoot.
    manager.getPopups().addPopupMessage (TQPopupType::confirmLibraryTransfer, text,
                                         [weak = selfRef, newRoot] (int result)
                                         {
                                             if (auto* self = weak.get())
                                                 self->transferConfirmed (newRoot, result);
                                         });
}

// Gives an early answer before the user is asked anything. It claims nothing, so a job may still
// start afterwards; transferConfirmed settles that with beginMove.
bool TQSampleManager::refuseWhileJobsRun()
{
    // Pack imports, exports and the factory download work below the root: it moves only
    // when none runs, in any instance.
    if (! TQLibraryUse::isJobRunning())
        return false;

    manager.getPopups().addPopupMessage (TQPopupType::libraryLocationFailed, libraryBusyMessage);
    return true;
}

void TQSampleManager::transferConfirmed (const juce::File& newRoot, int result)
{
    if (result == TQPopups::resultNo || transfer != nullptr)
        return;

    // Making the two folders first shows that the new root can be written to before the library is
    // claimed or a job is started. Folders that exist already count as success.
    for (auto* name : { importedSamplesFolderName, exportedLoopsFolderName })
    {
        if (! newRoot.getChildFile (name).createDirectory())
        {
            manager.getPopups().addPopupMessage (TQPopupType::libraryLocationFailed, {});
            return;
        }
    }

    if (result != TQPopups::resultYes)
        return;

    // A job may have begun while the question was open.
    auto claim = TQLibraryUse::beginMove();

    if (claim == nullptr)
    {
        manager.getPopups().addPopupMessage (TQPopupType::libraryLocationFailed, libraryBusyMessage);
        return;
    }

    // The state must be in `transfer` before the job starts, because its reports are accepted only
    // while the two match. The claim is kept inside the state, which the popup callback and the
    // later removal of the sources also hold.
    transfer = std::make_shared<TQLibraryTransferState> (TQPaths::instance().getLibraryRoot(), newRoot, audioWildcard);
    transfer->claim = std::move (claim);
    transferProgress = 0.0;

    // The reports of a move that has been decided, or of a manager that has gone, are dropped.
    TQLibraryTransferJob::Reports reports;
    reports.progressed = [weak = selfRef, state = transfer] (double progress)
    {
        if (auto* self = weak.get(); self != nullptr && self->transfer == state)
            self->transferProgress = progress;
    };
    // Closing the progress popup with resultYes is what leads to transferEnded. It means only that
    // the job has run to its end, so transferEnded still looks at the failures.
    reports.finished = [weak = selfRef, state = transfer]
    {
        if (auto* self = weak.get(); self != nullptr && self->transfer == state)
        {
            self->transferProgress = 1.0;
            self->manager.getPopups().removePopupMessage (TQPopupType::libraryTransferProgress, TQPopups::resultYes);
        }
    };
    manager.getThreadPool().addJob (new TQLibraryTransferJob (transfer, std::move (reports)), true);

    manager.getPopups().addPopupMessage (TQPopupType::libraryTransferProgress, {},
                                         [weak = selfRef, state = transfer] (int r)
                                         {
                                             if (auto* self = weak.get())
                                                 self->transferEnded (state, r);
                                         },
                                         &transferProgress);
}

void TQSampleManager::transferEnded (const std::shared_ptr<TQLibraryTransferState>& state, int result)
{
    // An answer from the popup of an earlier move carries another state and must not decide the
    // current one.
    if (state == nullptr || state != transfer)
        return;

    bool removeCopiesHere = false;
    bool commit = false;

    {
        const juce::ScopedLock sl (state->lock);

        if (state->decision != TQLibraryTransferState::Decision::none)
            return;

        // Success needs the job to have gone through every file without a failure; anything
        // else leaves the library where it was.
        commit = result == TQPopups::resultYes && state->jobDone && state->failures.isEmpty();
        state->decision = commit ? TQLibraryTransferState::Decision::commit : TQLibraryTransferState::Decision::cancel;
        // Who deletes the copies is settled under the same lock as the decision, so exactly one
        // side does it. A cancel during copying has jobDone false and leaves it to the job; a
        // finished job with two failures has commit false and jobDone true, so it is done here.
        removeCopiesHere = ! commit && state->jobDone;
    }

    // From here on late reports no longer match and are dropped, and another move may be
    // requested.
    transfer.reset();

    if (! commit)
    {
        // Still running: the job sees the decision and removes its own copies.
        manager.getThreadPool().stopJobsNamed (TQLibraryTransferJob::jobName, tqk::ThreadPool::stopWaitMs);

        if (removeCopiesHere)
        {
            // The failures are shown only when the job ended by itself; a user who cancelled gets
            // no error message.
            if (result == TQPopups::resultYes)
                manager.getPopups().addPopupMessage (TQPopupType::libraryLocationFailed, state->failures.joinIntoString ("\r\n"));

            state->removeCopies();
        }

        return;
    }

    const auto oldRoot = state->oldRoot;
    // The root changes before followMove and saveContent, because listeners called by the one may
    // read it and the snapshot taken by the other stores it.
    TQPaths::instance().setLibraryRoot (state->newRoot);
    transferProgress = 1.0;
    followMove (oldRoot, state->newRoot);

    // The sources go only once the stored file names the new root.
    saveContent ([state] { state->removeSources(); });

    if (onLibraryPathChanged)
        onLibraryPathChanged();
}

void TQSampleManager::followMove (const juce::File& oldRoot, const juce::File& newRoot)
{
    // Elements of a set are constant and placed by their order, so changed paths go into a new set
    // that is swapped in. Files outside the old root are carried over as they are.
    auto moveSet = [&] (FileSet& set)
    {
        FileSet moved;
        bool changed = false;

        for (auto& f : set)
        {
            const auto target = movedBelow (f.getFile(), oldRoot, newRoot);
            changed = changed || target != f.getFile();
            moved.insert (target != f.getFile() ? tqk::File (target) : f);
        }

        set.swap (moved);
        return changed;
    };

    const bool favoritesMoved = moveSet (favorites);
    const bool samplesMoved = moveSet (userSamples);

    // Changed in place, which keeps the order of the user's folders.
    for (auto& d : directories)
        if (const auto target = movedBelow (d.getFile(), oldRoot, newRoot); target != d.getFile())
            d = tqk::File (target);

    const auto shown = movedBelow (browserFolder.getFile(), oldRoot, newRoot);
    const bool browserMoved = ! browserFolder.isEmpty() && shown != browserFolder.getFile();

    if (browserMoved)
        browserFolder = tqk::File (shown);

    // The listeners are called only after the sets, directories and browser folder have all been
    // updated, so none of them reads a mixture of old and new paths.
    if (favoritesMoved)   listeners.call ([] (Listener& l) { l.sampleFavoriteChanged(); });
    if (samplesMoved)     listeners.call ([] (Listener& l) { l.userSamplesChanged(); });

    // The library's own folders moved with the root: the folder rows are made anew.
    listeners.call ([] (Listener& l) { l.directoriesChanged(); });

    // The library's own views show files below the root although browserFolder may be empty, so a
    // selection other than All is announced even when no stored path changed.
    if (browserMoved || browserFolderId != FolderId::All)
        listeners.call ([] (Listener& l) { l.sampleBrowserFolderChanged(); });
}

//==============================================================================
bool TQSampleManager::loadSampleIntoTrack (const tqk::File& file, std::uint8_t trackIndex, bool addToUser,
                                           bool skipAudioWait, bool showError)
{
    auto* sample = manager.getTrackSample (trackIndex);

    if (sample == nullptr)
        return false;

    if (file.isEmpty() || ! TQSample::isRegularFile (file.getFile()))
    {
        if (showError)
            manager.getPopups().addPopupMessage (TQPopupType::missingSamples, file.fullPath);

        return false;
    }

    if (! skipAudioWait)
    {
        // Waits for the block being rendered; held for nothing else.
        const TQRenderLock::ScopedLockType sl (callbackLock);
    }

    sample->loadFile (file, addToUser);
    // True means that the file was there and its load was requested; what loadFile makes of it is
    // not reported here.
    return true;
}

void TQSampleManager::loadSamplesIntoTracks (const juce::StringArray& files, std::uint8_t firstTrack)
{
    {
        // Lets the block being rendered end; the loads themselves (which may wait for an
        // earlier load job) run outside the lock.
        const TQRenderLock::ScopedLockType sl (callbackLock);
    }

    const int count = juce::jmin (files.size(), TQSession::numTracks);

    for (int i = 0; i < count; ++i)
    {
        // A skipped entry still uses up its track, so the files after it keep their places.
        if (! juce::File::isAbsolutePath (files[i]))
            continue;

        // Wraps past the last track: with eight tracks, four files dropped from track 6 go to 6,
        // 7, 0 and 1.
        if (auto* sample = manager.getTrackSample ((firstTrack + i) % TQSession::numTracks))
            sample->loadFile (tqk::File (juce::File (files[i])), true);
    }
}

void TQSampleManager::loadRandomSampleFromFolder (std::uint8_t track)
{
    if (track >= TQSession::numTracks)
        return;

    if (! isMessageThread())
    {
        // Sets one bit per track, so track 3 adds 8. Several requests for a track before the
        // update runs become one pick. The bit is stored before the trigger so that the handler
        // finds it.
        pendingRandomPicks.fetch_or (1u << track);
        triggerAsyncUpdate();
        return;
    }

    pickFromFolder (track, 0);
}

void TQSampleManager::stepSampleInFolder (std::uint8_t track, std::int16_t direction)
{
    if (track >= TQSession::numTracks || direction == 0)
        return;

    if (! isMessageThread())
    {
        // Keeps only the sign of the latest request: two quick steps forward before the update
        // runs move one file on, and a step back replaces a waiting step forward.
        pendingSteps[track] = (std::int8_t) (direction > 0 ? 1 : -1);
        triggerAsyncUpdate();
        return;
    }

    pickFromFolder (track, direction);
}

void TQSampleManager::handleAsyncUpdate()
{
    // Reads and clears in one operation, so a request that arrives meanwhile is not lost: it stays
    // set for the update that it triggers itself.
    const auto picks = pendingRandomPicks.exchange (0);

    for (std::uint8_t i = 0; i < TQSession::numTracks; ++i)
    {
        if ((picks & (1u << i)) != 0)
            pickFromFolder (i, 0);

        if (const auto step = pendingSteps[i].exchange (0); step != 0)
            pickFromFolder (i, step);
    }
}

void TQSampleManager::pickFromFolder (std::uint8_t trackIndex, int direction)
{
    auto* sample = manager.getTrackSample (trackIndex);

    // A random pick leaves a locked sample alone; the arrows do not ask.
    if (sample == nullptr || (direction == 0 && manager.isTrackSampleLocked (trackIndex)))
        return;

    const auto current = sample->getFile();

    if (current.isEmpty() || ! current.getFile().exists())
        return;

    // The last argument is true only for steps, which depend on the order of the files; a random
    // pick does not.
    const auto files = TQSampleFolder::list (current.getFile().getParentDirectory(), audioWildcard, direction != 0);
    const auto count = files.size();

    // One file leaves nothing to change to, and nextInt below needs a range of at least 1, which
    // two files give.
    if (count < 2)
        return;

    const auto n = TQSampleFolder::indexOf (files, current.getFile());

    for (int attempt = 0; attempt < 3; ++attempt)
    {
        // Draws from one value fewer than there are files, since the current file at n is not a
        // candidate: five files give a draw of 0 to 3, which randomPick turns into an index.
        const auto index = direction == 0 ? TQSampleFolder::randomPick (count, n, random.nextInt (count - 1))
                                          : TQSampleFolder::stepPick (count, n, direction, attempt);

        // Tries again when the chosen file has vanished since the folder was listed. Only the
        // third attempt may show the popup, so one request reports at most one missing file.
        if (loadSampleIntoTrack (tqk::File (files[index]), trackIndex, false, false, attempt == 2))
            return;
    }
}

//==============================================================================
tqk::File TQSampleManager::fileFromLibraryPath (const juce::String& storedPath)
{
    return TQSamplePath::fileFromLibraryPath (storedPath);
}
