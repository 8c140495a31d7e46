/*
 * Checks that the lists of user samples, favourites and directories survive a trip through the
 * library file, and what happens when that file is damaged or cannot be written. A change is made
 * through the manager, settle() lets the pending write end, and the result is read back by open(),
 * by stored() or from the raw bytes; updateContent() rereads a file put in place by hand. The
 * library root lives in the TQPaths singleton, so reading a file can change it for everything that
 * asks there.
 */
#include "TQSampleLibraryFixture.h"

#include "tqkReader.h"

using namespace tqtest;

namespace
{
// Writes down each callback as a word in the order of arrival, so that a whole sequence can be
// compared as one string.
struct LibraryEvents : TQSampleManager::Listener
{
    void sampleBrowserFolderChanged() override   { events.add ("folder"); }
    void userSamplesChanged() override           { events.add ("samples"); }
    void sampleFavoriteChanged() override        { events.add ("favorite"); }
    void directoriesChanged() override           { events.add ("directories"); }
    juce::StringArray events;
};

// Keeps the iteration order of the set, so comparing the result checks the sorting as well as the
// members.
juce::StringArray pathsOf (const TQSampleManager::FileSet& set)
{
    juce::StringArray a;
    for (auto& f : set)
        a.add (f.fullPath);
    return a;
}

using SampleManager = SampleLibrary;
} // namespace

TEST_F (SampleManager, ListsAreStoredAndReadBack)
{
    EXPECT_TRUE (samples->getUserSamples().empty());
    EXPECT_EQ (samples->getBrowserFolderId(), TQSampleManager::FolderId::All);
    EXPECT_TRUE (root.getChildFile ("Imported Samples").isDirectory());
    EXPECT_TRUE (root.getChildFile ("Exported Loops").isDirectory());

    const auto outside = wav (temp.file ("Elsewhere/kick.wav"));
    const auto folder = temp.file ("Loops");
    folder.createDirectory();

    LibraryEvents log;
    samples->addListener (&log);
    samples->addToUserSamples (tqk::File (outside));
    samples->setFavorite (tqk::File (outside), true);
    // Brings two events, directories and folder, because the added directory also becomes the
    // folder the browser shows.
    samples->addDirectory (tqk::File (folder));
    samples->removeListener (&log);
    EXPECT_EQ (log.events.joinIntoString (" "), "samples favorite directories folder");
    EXPECT_EQ (samples->getBrowserFolderId(), TQSampleManager::FolderId::UserDirectory);
    settle();

    // The element ids of the stored file, in their order.
    juce::MemoryBlock data;
    ASSERT_TRUE (libraryFile.loadFileAsData (data));
    juce::MemoryInputStream in (data, false);
    tqk::Reader r (in);
    juce::Array<juce::uint32> ids;
    r.forEachElement ([&ids] (const tqk::Reader::ElementInfo& e) { ids.add (e.id); });
    EXPECT_EQ (ids, juce::Array<juce::uint32> ({ 0x76D28A1A, 0x84874D36, 0x60785EF2, 0xFFC79A1A, 0x7F74529C }));

    open();
    EXPECT_EQ (pathsOf (samples->getUserSamples()), juce::StringArray (outside.getFullPathName()));
    EXPECT_EQ (pathsOf (samples->getFavorites()), juce::StringArray (outside.getFullPathName()));
    ASSERT_EQ (samples->getDirectories().size(), 1u);
    EXPECT_EQ (samples->getDirectories()[0].getFile(), folder);
    EXPECT_EQ (TQPaths::instance().getLibraryRoot(), root);

    // Removing the user sample takes its favourite mark; a deleted favourite is not read back.
    samples->removeFromUserSamples (tqk::File (outside));
    EXPECT_TRUE (samples->getFavorites().empty());
    samples->removeDirectory (tqk::File (folder));
    EXPECT_EQ (samples->getBrowserFolderId(), TQSampleManager::FolderId::All);
    settle();
    open();
    EXPECT_TRUE (samples->getUserSamples().empty() && samples->getFavorites().empty() && samples->getDirectories().empty());
}

TEST_F (SampleManager, IdentityIsTheExactPathAndOrderIsNatural)
{
    const auto upper = wav (temp.file ("Elsewhere/Kick.wav"));
    const auto lower = wav (temp.file ("Elsewhere/kick.wav"));
    const auto s10 = wav (temp.file ("Elsewhere/s10.wav"));
    const auto s2 = wav (temp.file ("Elsewhere/s2.wav"));

    // Added out of order, so the sorted result below has to come from the set: Kick and kick are
    // equal but for case and fall back to an exact order, and s2 precedes s10 because 2 is less
    // than 10. The two spellings of kick are separate files only on a case-sensitive file system.
    for (auto& f : { s10, lower, s2, upper })
        samples->addToUserSamples (tqk::File (f));

    EXPECT_EQ (pathsOf (samples->getUserSamples()),
               juce::StringArray (upper.getFullPathName(), lower.getFullPathName(), s2.getFullPathName(), s10.getFullPathName()));

    // Folders that differ only in case are two folders.
    const auto loops = temp.file ("Loops"), loopsLower = temp.file ("loops");
    loops.createDirectory();
    loopsLower.createDirectory();
    samples->addDirectory (tqk::File (loops));
    samples->addDirectory (tqk::File (loopsLower));
    samples->addDirectory (tqk::File (loops));
    EXPECT_EQ (samples->getDirectories().size(), 2u);
}

TEST_F (SampleManager, WhatLiesInsideAFolderIsDecidedByFolders)
{
    const auto loops = temp.file ("Loops");
    loops.createDirectory();
    samples->addDirectory (tqk::File (loops));

    // The flag remembered tells whether the file is kept as a user sample. It is not when it
    // already lies, at any depth, in a listed directory or under the library root. Loops2 begins
    // with the same letters as Loops but is a different folder, so a plain prefix comparison of
    // the paths would get c.wav wrong.
    struct Case { juce::File file; bool remembered; };
    const Case cases[] = {
        { wav (temp.file ("Loops/a.wav")), false },
        { wav (temp.file ("Loops/deeper/b.wav")), false },
        { wav (temp.file ("Loops2/c.wav")), true },                // beside Loops, not inside it
        { wav (root.getChildFile ("Factory Samples/d.wav")), false },
        { wav (temp.file ("Library/Tactera 42/e.wav")), true },    // beside the root
        { wav (temp.file ("Library/tactera 4/f.wav")), true },     // another folder on Linux
    };

    for (auto& c : cases)
    {
        samples->addToUserSamples (tqk::File (c.file));
        EXPECT_EQ (samples->getUserSamples().count (tqk::File (c.file)) != 0, c.remembered) << c.file.getFullPathName();
    }
}

TEST_F (SampleManager, AStoredRootIsUsedAndNoFoldersAreMadeUnderTheOneItReplaces)
{
    const auto storedRoot = temp.file ("Moved/Tactera 4");
    TQSampleLibraryFile::Content content;
    content.root = storedRoot;
    ASSERT_TRUE (TQSampleLibraryFile::write (libraryFile, content, TQPaths::instance().documentsRoot));

    const auto unused = temp.file ("Unused/Tactera 4");
    // This root is in force when open() runs. Folders made before the stored root is taken over
    // would appear here, and the check that it does not exist would fail.
    TQPaths::instance().setLibraryRoot (unused);
    open();

    EXPECT_EQ (TQPaths::instance().getLibraryRoot(), storedRoot);
    EXPECT_TRUE (storedRoot.getChildFile ("Imported Samples").isDirectory());
    EXPECT_FALSE (unused.exists());

    // The default root is not written.
    TQPaths::instance().setLibraryRoot (TQPaths::instance().documentsRoot);
    samples->addDirectory (tqk::File (temp.folder));
    settle();
    // The root is absent from the file, as checked below, yet reading the content still yields the
    // default root in its place.
    EXPECT_EQ (*stored().root, TQPaths::instance().documentsRoot);
    juce::MemoryBlock data;
    libraryFile.loadFileAsData (data);
    juce::MemoryInputStream in (data, false);
    tqk::Reader r (in);
    EXPECT_FALSE (r.findElement (TQSampleLibraryFile::rootId).has_value());
}

TEST_F (SampleManager, DamagedOrHostileFilesKeepWhatIsKnown)
{
    const auto kept = wav (temp.file ("Elsewhere/kept.wav"));
    samples->addToUserSamples (tqk::File (kept));
    settle();

    juce::MemoryBlock good;
    ASSERT_TRUE (libraryFile.loadFileAsData (good));

    const juce::MemoryBlock damaged[] = {
        juce::MemoryBlock ("garbage", 7),
        juce::MemoryBlock (good.getData(), good.getSize() / 2),
        juce::MemoryBlock (good.getData(), 4),
    };

    // The manager stays open throughout, so a file that cannot be read leaves the root and the one
    // sample as they were in memory.
    for (auto& bytes : damaged)
    {
        ASSERT_TRUE (libraryFile.replaceWithData (bytes.getData(), bytes.getSize()));
        samples->updateContent();
        EXPECT_EQ (TQPaths::instance().getLibraryRoot(), root);
        EXPECT_EQ (samples->getUserSamples().size(), 1u);
    }

    // A relative root, the file-system root and paths of things that are not there are refused.
    for (auto* badRoot : { "relative/Tactera 4", "/", "~/x" })
    {
        SCOPED_TRACE (badRoot);
        juce::MemoryOutputStream out;
        {
            tqk::Writer w (out);
            w.write (TQSampleLibraryFile::versionId, (std::uint8_t) 1);
            w.write (TQSampleLibraryFile::rootId, juce::String (badRoot));
            w.writeList (TQSampleLibraryFile::userSamplesId, [] (size_t i) { return std::tuple<juce::String> (i == 0 ? "/nonexistent/a.wav" : "relative.wav"); }, 2);
            w.finish();
        }
        ASSERT_TRUE (libraryFile.replaceWithData (out.getData(), out.getDataSize()));
        samples->updateContent();
        EXPECT_EQ (TQPaths::instance().getLibraryRoot(), TQPaths::instance().documentsRoot);
        EXPECT_TRUE (samples->getUserSamples().empty());
        // Puts root back, so that the next pass has to move it to documentsRoot again rather than
        // find it left there.
        TQPaths::instance().setLibraryRoot (root);
    }
}

TEST_F (SampleManager, AFailedWriteIsReportedAndTheOldFileStays)
{
    samples->addToUserSamples (tqk::File (wav (temp.file ("Elsewhere/a.wav"))));
    settle();
    juce::MemoryBlock before;
    ASSERT_TRUE (libraryFile.loadFileAsData (before));

    // The folder of the file can no longer take a new file beside it.
    const auto data = libraryFile.getParentDirectory();
    const auto moved = temp.file ("data-moved");
    ASSERT_TRUE (data.moveFileTo (moved));
    // The variable data is a path, so it still names the old place after the move. A plain file
    // there means nothing can be created under that name, and the write has to fail.
    ASSERT_TRUE (data.replaceWithText ("a file where the folder was"));

    const auto shown = popups().size();
    samples->addToUserSamples (tqk::File (wav (temp.file ("Elsewhere/b.wav"))));
    settle();

    ASSERT_GT (popups().size(), shown);
    EXPECT_EQ (popups().getLast().type, TQPopupType::presetSystemFailed);

    juce::MemoryBlock after;
    ASSERT_TRUE (moved.getChildFile ("slibrary.tqx").loadFileAsData (after));
    EXPECT_EQ (after, before);
}

TEST_F (SampleManager, ManyChangesEndWithTheLastStateOnDisk)
{
    juce::Array<juce::File> files;

    for (int i = 0; i < 40; ++i)
        files.add (wav (temp.file ("Elsewhere/s" + juce::String (i) + ".wav")));

    for (auto& f : files)
        samples->addToUserSamples (tqk::File (f));

    // Takes away the 20 even indexes without settling in between, while earlier writes may still
    // be under way. 40 added less 20 removed leaves 20; an older state written last would usually
    // give another count.
    for (int i = 0; i < 40; i += 2)
        samples->removeFromUserSamples (tqk::File (files[i]));

    settle();
    const auto content = stored();
    ASSERT_TRUE (content.userSamples.has_value());
    EXPECT_EQ (content.userSamples->size(), 20u);

    // Nothing but the file is left in its folder (no temporary siblings).
    EXPECT_EQ (libraryFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
