#include "TQSampleLibraryFixture.h"

#include "TQFifo.h"
#include "TQFileIdentity.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <thread>

using namespace tqtest;

namespace
{
/** A library with nested folders, names that differ only in case, a hidden file, a text file
    and a link that leads out of it. */
struct LibraryTransfer : SampleLibrary
{
    void SetUp() override
    {
        SampleLibrary::SetUp();

        int length = 200;

        for (auto* path : { "Factory Samples/Kit/s2.wav", "Factory Samples/Kit/s10.wav", "Factory Samples/Kit/S10.wav",
                            "Factory Samples/.hidden.wav", "Imported Samples/Pack/Deep/loop.wav", "Exported Loops/take.wav" })
        {
            wav (root.getChildFile (path), length += 8);
            files.add (path);
        }

        root.getChildFile ("Factory Samples/readme.txt").replaceWithText ("stays");
        outside = wav (temp.file ("Outside/linked.wav"), 300);
        ASSERT_TRUE (outside.createSymbolicLink (root.getChildFile ("Factory Samples/out.wav"), false));
        ASSERT_TRUE (outside.getParentDirectory().createSymbolicLink (root.getChildFile ("Imported Samples/Linked"), false));

        for (auto& path : files)
            bytes.set (path, contentOf (root.getChildFile (path)));

        favorite = root.getChildFile ("Exported Loops/take.wav");
        samples->setFavorite (tqk::File (favorite), true);
        newRoot = temp.file ("New/Tactera 4");
        settle();
    }

    static juce::String contentOf (const juce::File& f)
    {
        juce::MemoryBlock b;
        f.loadFileAsData (b);
        return b.toBase64Encoding();
    }

    /** Starts a move and answers the confirmation. */
    void startMove (int answer = TQPopups::resultYes)
    {
        samples->setLibraryPath (newRoot);
        ASSERT_TRUE (controller().isOpen (TQPopupType::confirmLibraryTransfer));
        controller().removePopupMessage (TQPopupType::confirmLibraryTransfer, answer);
    }

    /** Starts a move, answers yes and waits until it has ended and its results have come. */
    void moveAndWait()
    {
        startMove();
        ASSERT_TRUE (runMessageLoopUntil ([this] { return ! controller().isOpen (TQPopupType::libraryTransferProgress); }, 60000));
        settle();
    }

    /** The library stays in use where it was, every file of it whole. */
    void expectLibraryKeptInPlace()
    {
        EXPECT_EQ (TQPaths::instance().getLibraryRoot(), root);

        for (auto& path : files)
            EXPECT_EQ (contentOf (root.getChildFile (path)), bytes[path]) << path;
    }

    /** A move that failed: its popup came after the shownBefore ones, and the library stayed. */
    void expectFailedMove (int shownBefore)
    {
        ASSERT_GT (popups().size(), shownBefore);
        EXPECT_EQ (popups().getLast().type, TQPopupType::libraryLocationFailed);
        expectLibraryKeptInPlace();
    }

    /** Every library file is whole under the root in use, and the stored file names that root. */
    void expectLibraryAt (const juce::File& expected)
    {
        EXPECT_EQ (TQPaths::instance().getLibraryRoot(), expected);
        ASSERT_TRUE (stored().root.has_value());
        EXPECT_EQ (*stored().root, expected);

        for (auto& path : files)
            EXPECT_EQ (contentOf (expected.getChildFile (path)), bytes[path]) << path;

        EXPECT_EQ (contentOf (outside), contentOf (expected.getChildFile ("Factory Samples/out.wav")));
    }

    void expectNoCopiesAt (const juce::File& place)
    {
        for (auto& path : files)
            EXPECT_FALSE (place.getChildFile (path).exists()) << path;
    }

    juce::StringArray files;
    juce::StringPairArray bytes { false };   // keys that differ only in case are two files
    juce::File outside, favorite, newRoot;
};
} // namespace

TEST_F (LibraryTransfer, AMoveCarriesEveryFileAndTheMarksAlong)
{
    bool told = false;
    samples->onLibraryPathChanged = [&told] { told = true; };

    ASSERT_NO_FATAL_FAILURE (moveAndWait());

    EXPECT_TRUE (told);
    EXPECT_EQ (samples->getTransferProgress(), 1.0);
    expectLibraryAt (newRoot);
    expectNoCopiesAt (root);

    // The link still leads out, the text file stays, the outside file is untouched.
    EXPECT_TRUE (newRoot.getChildFile ("Factory Samples/out.wav").isSymbolicLink());
    EXPECT_EQ (newRoot.getChildFile ("Imported Samples/Linked").getLinkedTarget(), outside.getParentDirectory());
    EXPECT_FALSE (root.getChildFile ("Imported Samples/Linked").exists());
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_TRUE (root.getChildFile ("Factory Samples/readme.txt").existsAsFile());

    const auto moved = newRoot.getChildFile ("Exported Loops/take.wav");
    EXPECT_EQ (samples->getFavorites().count (tqk::File (moved)), 1u);
    ASSERT_TRUE (stored().favorites.has_value());
    EXPECT_EQ (*stored().favorites, std::vector<juce::String> { moved.getFullPathName() });

    // A stored relative path resolves under the new root.
    EXPECT_EQ (TQSampleManager::fileFromLibraryPath ("Factory Samples/Kit/s2.wav").getFile(),
               newRoot.getChildFile ("Factory Samples/Kit/s2.wav"));
}

TEST_F (LibraryTransfer, ANewRootInsideOrAroundTheOldOneIsRefused)
{
    const juce::File refused[] = { root.getChildFile ("Factory Samples/Inner"), root.getParentDirectory(), temp.folder };

    for (auto& target : refused)
    {
        const auto shown = popups().size();
        samples->setLibraryPath (target);
        ASSERT_EQ (popups().size(), shown + 1) << target.getFullPathName();
        EXPECT_EQ (popups().getLast().type, TQPopupType::libraryLocationFailed);
    }

    // The same root asks nothing; "Loops2"-like siblings are not inside.
    const auto shown = popups().size();
    samples->setLibraryPath (root);
    EXPECT_EQ (popups().size(), shown);

    newRoot = temp.file ("Library/Tactera 42");
    ASSERT_NO_FATAL_FAILURE (moveAndWait());
    expectLibraryAt (newRoot);
}

TEST_F (LibraryTransfer, NoMovesNothingAndCancelOnlyMakesTheFolders)
{
    startMove (TQPopups::resultNo);
    EXPECT_FALSE (newRoot.exists());

    startMove (TQPopups::resultCancel);
    EXPECT_TRUE (newRoot.getChildFile ("Imported Samples").isDirectory());
    EXPECT_TRUE (newRoot.getChildFile ("Exported Loops").isDirectory());
    EXPECT_FALSE (controller().isOpen (TQPopupType::libraryTransferProgress));
    settle();
    EXPECT_EQ (TQPaths::instance().getLibraryRoot(), root);
    expectNoCopiesAt (newRoot);
}

TEST_F (LibraryTransfer, CancelWinsAloneWhenItComesFirst)
{
    // Cancelled while the job runs, and after it has gone through every file but before its
    // report arrived: either way the copies go and the root stays.
    for (bool afterTheJob : { false, true })
    {
        SCOPED_TRACE (afterTheJob ? "after the job" : "while it runs");
        startMove();

        if (afterTheJob)
            while (manager.getThreadPool().hasJobNamed (TQLibraryTransferJob::jobName))
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

        controller().removePopupMessage (TQPopupType::libraryTransferProgress, TQPopups::resultCancel);
        settle();

        expectLibraryKeptInPlace();
        expectNoCopiesAt (newRoot);
    }
}

TEST_F (LibraryTransfer, AFileInTheWayOrAFailureHalfWayLeavesTheLibraryWhereItWas)
{
    struct Case { const char* name; std::function<void (const juce::File&)> prepare; };
    const Case cases[] = {
        { "another file at a target", [] (const juce::File& target)
          {
              target.getChildFile ("Factory Samples/Kit/s10.wav").getParentDirectory().createDirectory();
              target.getChildFile ("Factory Samples/Kit/s10.wav").replaceWithText ("the user's own file");
          } },
        { "a folder that cannot be made", [] (const juce::File& target)
          {
              target.getChildFile ("Imported Samples/Pack").getParentDirectory().createDirectory();
              target.getChildFile ("Imported Samples/Pack").replaceWithText ("a file where a folder should be");
          } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        newRoot = temp.file (juce::String ("Target ") + c.name);
        c.prepare (newRoot);
        const auto shown = popups().size();

        ASSERT_NO_FATAL_FAILURE (moveAndWait());
        expectFailedMove (shown);

        EXPECT_FALSE (newRoot.getChildFile ("Factory Samples/Kit/s2.wav").exists());
    }

    EXPECT_EQ (newRoot.getChildFile ("Imported Samples/Pack").loadFileAsString(), "a file where a folder should be");
    EXPECT_EQ (temp.file ("Target another file at a target/Factory Samples/Kit/s10.wav").loadFileAsString(), "the user's own file");
}

TEST_F (LibraryTransfer, TheSameFolderUnderAnotherPathIsRefusedAndKeepsEveryFile)
{
    // Links that lead to the library, into it, and to the folder around it.
    const auto alias = temp.file ("Alias"), innerAlias = temp.file ("Inner Alias"), parentAlias = temp.file ("Parent Alias");
    ASSERT_TRUE (root.createSymbolicLink (alias, false));
    ASSERT_TRUE (root.getChildFile ("Factory Samples").createSymbolicLink (innerAlias, false));
    ASSERT_TRUE (root.getParentDirectory().createSymbolicLink (parentAlias, false));

    const juce::File refused[] = { alias, innerAlias, alias.getChildFile ("Sub"), parentAlias.getChildFile ("Tactera 4"),
                                   root.getChildFile ("Factory Samples/../Exported Loops") };

    for (auto& target : refused)
    {
        const auto shown = popups().size();
        samples->setLibraryPath (target);
        ASSERT_EQ (popups().size(), shown + 1) << target.getFullPathName();
        EXPECT_EQ (popups().getLast().type, TQPopupType::libraryLocationFailed) << target.getFullPathName();
        EXPECT_FALSE (controller().isOpen (TQPopupType::confirmLibraryTransfer));
    }

    settle();
    expectLibraryKeptInPlace();
}

TEST_F (LibraryTransfer, ATargetFolderThatLeadsBackIntoTheLibraryRemovesNoOriginal)
{
    // The new root is another folder, but its "Factory Samples" is the library's own.
    ASSERT_TRUE (newRoot.createDirectory());
    ASSERT_TRUE (root.getChildFile ("Factory Samples").createSymbolicLink (newRoot.getChildFile ("Factory Samples"), false));
    const auto shown = popups().size();

    ASSERT_NO_FATAL_FAILURE (moveAndWait());
    expectFailedMove (shown);

    EXPECT_TRUE (root.getChildFile ("Factory Samples/out.wav").isSymbolicLink());
    EXPECT_FALSE (newRoot.getChildFile ("Imported Samples/Pack/Deep/loop.wav").exists());
}

TEST_F (LibraryTransfer, ExtensionsInAnyLetterCaseMoveAndThePanelsHearOfTheNewFolders)
{
    const char* upper[] = { "Factory Samples/Kit/KICK.WAV", "Factory Samples/Kit/pad.Aiff", "Imported Samples/Pack/hat.FLAC" };

    for (auto* path : upper)
    {
        wav (root.getChildFile (path), 333);
        files.add (path);
        bytes.set (path, contentOf (root.getChildFile (path)));
    }

    // A folder's other files, as a random pick or a step lists them.
    const auto kit = TQSampleFolder::list (root.getChildFile ("Factory Samples/Kit"), samples->getAudioWildcard(), true);
    EXPECT_EQ (kit.size(), 5) << samples->getAudioWildcard();
    EXPECT_TRUE (TQSampleFolder::matchesWildcard ("loop.WaV", "*.wav;*.aiff"));
    EXPECT_FALSE (TQSampleFolder::matchesWildcard ("loop.wav.txt", "*.wav;*.aiff"));

    struct Heard : TQSampleManager::Listener
    {
        void directoriesChanged() override   { ++count; }
        int count = 0;
    } heard;

    samples->addListener (&heard);
    ASSERT_NO_FATAL_FAILURE (moveAndWait());
    samples->removeListener (&heard);

    expectLibraryAt (newRoot);
    expectNoCopiesAt (root);
    EXPECT_GE (heard.count, 1);
}

TEST_F (LibraryTransfer, ANewRootReachedThroughABindMountOfALibraryFolderIsRefused)
{
    // A bind mount of one of the library's folders elsewhere leads into the library without
    // passing its root; so does the library root lying in a mount of one of the new root's
    // folders. The mounts are made in a mount namespace of this thread's own.
    if (::unshare (CLONE_NEWNS) != 0 || ::mount ("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no mount namespace of our own here (needs root and mount(2)): " << std::strerror (errno);

    struct Mount
    {
        Mount (const juce::File& from, const juce::File& at)
        {
            at.createDirectory();
            ok = ::mount (from.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8(), nullptr, MS_BIND, nullptr) == 0;
            path = at.getFullPathName();
        }

        ~Mount()
        {
            if (ok)
                ::umount2 (path.toRawUTF8(), MNT_DETACH);
        }

        bool ok = false;
        juce::String path;
    };

    const auto bound = temp.file ("Bound Kit");
    const Mount kit (root.getChildFile ("Factory Samples/Kit"), bound);

    if (! kit.ok)
        GTEST_SKIP() << "bind mounts are refused here: " << std::strerror (errno);

    for (auto& target : { bound, bound.getChildFile ("Tactera 4") })
    {
        const auto shown = popups().size();
        samples->setLibraryPath (target);
        ASSERT_EQ (popups().size(), shown + 1) << target.getFullPathName();
        EXPECT_EQ (popups().getLast().type, TQPopupType::libraryLocationFailed) << target.getFullPathName();
        EXPECT_FALSE (controller().isOpen (TQPopupType::confirmLibraryTransfer));
    }

    // The other way round: a library inside a mount of the new root's folder.
    const auto other = temp.file ("Other Root");
    ASSERT_TRUE (other.getChildFile ("Sub/Library").createDirectory());
    const auto boundSub = temp.file ("Bound Sub");
    const Mount sub (other.getChildFile ("Sub"), boundSub);
    ASSERT_TRUE (sub.ok);
    EXPECT_TRUE (TQFileIdentity::isSameOrInside (boundSub.getChildFile ("Library"), other));
    EXPECT_FALSE (TQFileIdentity::isSameOrInside (other, boundSub.getChildFile ("Library")));

    // A sibling of the mount is no part of the library.
    EXPECT_FALSE (TQFileIdentity::isSameOrInside (temp.file ("Elsewhere"), root));

    settle();
    expectLibraryKeptInPlace();
}

TEST_F (LibraryTransfer, AFifoInTheLibraryFailsTheMoveAtOnceAndCancelReturnsAtOnce)
{
    const tqtest::Fifo fifo (root.getChildFile ("Factory Samples/Kit/stream.wav"));
    ASSERT_TRUE (fifo.created);

    {
        // A move that opened the FIFO would wait for a writer; the valve lets it go late,
        // and the test fails on that.
        const tqtest::FifoValve valve (fifo, 3000);
        const auto shown = popups().size();
        ASSERT_NO_FATAL_FAILURE (moveAndWait());
        EXPECT_FALSE (valve.opened());
        expectFailedMove (shown);
        expectNoCopiesAt (newRoot);
        EXPECT_FALSE (newRoot.getChildFile ("Factory Samples/Kit/stream.wav").exists());
    }

    {
        newRoot = temp.file ("Second/Tactera 4");
        const tqtest::FifoValve valve (fifo, 3000);
        startMove();
        controller().removePopupMessage (TQPopupType::libraryTransferProgress, TQPopups::resultCancel);
        EXPECT_FALSE (valve.opened());
        settle();
        EXPECT_FALSE (valve.opened());
        expectLibraryKeptInPlace();
        expectNoCopiesAt (newRoot);
    }

    EXPECT_TRUE (fifo.file.exists());
}
