/*
 * Exercises how samples get into tracks: single files, several dropped at once, arrow steps
 * through a folder and random picks. Loads end after the call that asks for them, so the tests let
 * settle() or loadAndWait() run the pending work before they look at the file a track holds. The
 * load generation, compared with an earlier reading, tells whether a load was asked for at all,
 * which the held file alone cannot show.
 */
#include "TQSampleLibraryFixture.h"
#include "TQJoiningThread.h"

#include <thread>

using namespace tqtest;

namespace
{
struct SampleLoading : SampleLibrary
{
    TQSample& sampleOf (int track)   { return manager.getTrack (track)->getSample(); }

    // Gives a track a known starting file. The wait checks the file as well as isLoaded(), because
    // a sample loaded earlier could satisfy isLoaded() by itself.
    void loadAndWait (int track, const juce::File& f)
    {
        sampleOf (track).loadFile (tqk::File (f), false);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return sampleOf (track).isLoaded() && sampleOf (track).getFile().getFile() == f; }));
    }

    /** The file that the track holds once its loads have ended. */
    juce::File settledFile (int track)
    {
        settle();
        return sampleOf (track).getFile().getFile();
    }
};
} // namespace

TEST_F (SampleLoading, RefusedFilesAreReportedInOneList)
{
    const auto folder = temp.file ("Folder");
    folder.createDirectory();
    const auto missing = temp.file ("missing.wav");
    const auto shown = popups().size();

    EXPECT_FALSE (samples->loadSampleIntoTrack (tqk::File (folder), 0, false, false, true));
    EXPECT_FALSE (samples->loadSampleIntoTrack (tqk::File (missing), 0, false, false, true));
    // An empty file is refused too, but the text expected below has no line for it: just the
    // folder and the missing file, in the order they were asked for.
    EXPECT_FALSE (samples->loadSampleIntoTrack ({}, 0, false, false, false));
    EXPECT_TRUE (samples->loadSampleIntoTrack (tqk::File (wav (temp.file ("ok.wav"))), 0, false, false, true));

    ASSERT_EQ (popups().size(), shown + 1);
    EXPECT_EQ (popups().getLast().type, TQPopupType::missingSamples);
    EXPECT_EQ (popups().getLast().text, folder.getFullPathName() + "\n" + missing.getFullPathName());
}

TEST_F (SampleLoading, DropsGoToConsecutiveTracksAtMostOnePerTrack)
{
    juce::StringArray dropped;

    // Twenty files for eight tracks: positions 8 to 19 would come round to tracks already served,
    // so a generation that rose by more than one would show up below.
    for (int i = 0; i < 20; ++i)
        dropped.add (wav (temp.file ("drop" + juce::String (i) + ".wav")).getFullPathName());

    dropped.set (1, "not/absolute.wav");

    std::array<std::uint32_t, 8> before {};
    for (int t = 0; t < 8; ++t)
        before[(size_t) t] = sampleOf (t).getLoadGeneration();

    samples->loadSamplesIntoTracks (dropped, 7);

    // Positions 0 to 7 go to tracks 7, 0, 1, ...; the text that is no path keeps track 0.
    for (int t = 0; t < 8; ++t)
    {
        // Inverts the mapping from position to track; adding 8 keeps the left side of % from going
        // negative. Track 7 gives 8 % 8 = 0, track 0 gives 1, track 6 gives 7.
        const auto position = (t - 7 + 8) % 8;
        const auto loads = sampleOf (t).getLoadGeneration() - before[(size_t) t];
        EXPECT_EQ (loads, position == 1 ? 0u : 1u) << "track " << t;

        if (position != 1)
            EXPECT_EQ (sampleOf (t).getFileToSave().fullPath, dropped[position]) << "track " << t;
    }

    settle();
}

TEST_F (SampleLoading, NeighbourArrowsFollowTheNaturalOrderAndWrap)
{
    const auto folder = temp.file ("Kit");
    const auto s2 = wav (folder.getChildFile ("s2.wav"));
    const auto upper = wav (folder.getChildFile ("S10.wav"));
    const auto s10 = wav (folder.getChildFile ("s10.wav"));
    const auto hidden = wav (folder.getChildFile (".hidden.wav"));
    folder.getChildFile ("notes.txt").replaceWithText ("not audio");
    folder.getChildFile ("Sub").createDirectory();

    // Shown order: .hidden, s2, S10, s10 (equal names ignoring case keep an exact order).
    loadAndWait (3, s2);
    manager.getTrack (3)->setSampleLock (true);   // the arrows do not ask for the lock

    // Starts from s2: forward to S10, to s10, then past the end to .hidden; back past the start to
    // s10, then S10. The text file and the subfolder are no stops on the way.
    const std::pair<int, juce::File> steps[] = { { 1, upper }, { 1, s10 }, { 1, hidden }, { -1, s10 }, { -1, upper } };

    for (auto& [direction, expected] : steps)
    {
        samples->stepSampleInFolder (3, (std::int16_t) direction);
        EXPECT_EQ (settledFile (3), expected) << direction;
    }
}

TEST_F (SampleLoading, RandomPicksTakeAnotherFileAndLeaveALockedSampleAlone)
{
    const auto folder = temp.file ("Kit");
    const auto a = wav (folder.getChildFile ("a.wav"));
    const auto b = wav (folder.getChildFile ("b.wav"));
    const auto c = wav (folder.getChildFile ("c.wav"));

    loadAndWait (2, a);

    // Repeated because the pick is random: a picker that chose evenly among all three files, the
    // current one included, would pass a single round two times in three, but all six only about 9
    // times in 100.
    for (int i = 0; i < 6; ++i)
    {
        const auto current = sampleOf (2).getFile().getFile();
        samples->loadRandomSampleFromFolder (2);
        const auto picked = settledFile (2);
        EXPECT_NE (picked, current);
        EXPECT_TRUE (picked == a || picked == b || picked == c);
    }

    manager.getTrack (2)->setSampleLock (true);
    const auto locked = sampleOf (2).getFile().getFile();
    samples->loadRandomSampleFromFolder (2);
    EXPECT_EQ (settledFile (2), locked);

    // Alone in its folder: nothing to pick.
    const auto alone = wav (temp.file ("Alone/only.wav"));
    loadAndWait (4, alone);
    const auto requests = sampleOf (4).getLoadGeneration();
    samples->loadRandomSampleFromFolder (4);
    samples->stepSampleInFolder (4, 1);
    settle();
    EXPECT_EQ (sampleOf (4).getLoadGeneration(), requests);
}

TEST_F (SampleLoading, PicksAskedForOnAnotherThreadAreMadeOnTheMessageThread)
{
    const auto folder = temp.file ("Kit");
    const auto a = wav (folder.getChildFile ("a.wav"));
    const auto b = wav (folder.getChildFile ("b.wav"));
    // With two files in the folder each request has one possible result: track 1 must move from a
    // to b, and track 5 steps back from b to a.
    loadAndWait (1, a);
    loadAndWait (5, b);
    const auto requests = sampleOf (1).getLoadGeneration();

    tqtest::JoiningThread other ([this]
    {
        samples->loadRandomSampleFromFolder (1);
        samples->stepSampleInFolder (5, -1);
    });
    other.join();

    // Nothing was listed or loaded on that thread.
    EXPECT_EQ (sampleOf (1).getLoadGeneration(), requests);
    EXPECT_EQ (settledFile (1), b);
    EXPECT_EQ (settledFile (5), a);
}

TEST_F (SampleLoading, OnlyTheThirdFailedAttemptOfAPickIsReported)
{
    // Links to files that are gone: listed, but refused when loaded.
    const auto folder = temp.file ("Kit");
    const auto a = wav (folder.getChildFile ("a.wav"));

    for (auto* name : { "b.wav", "c.wav", "d.wav" })
        ASSERT_TRUE (temp.file ("gone.wav").createSymbolicLink (folder.getChildFile (name), false));

    if (TQSampleFolder::list (folder, samples->getAudioWildcard(), true).size() != 4)
        GTEST_SKIP() << "dangling links are not listed here";

    loadAndWait (6, a);
    const auto shown = popups().size();

    // From a.wav the step tries b, c and d in turn, and each is refused. One popup names d alone,
    // and the track still holds a.
    samples->stepSampleInFolder (6, 1);
    settle();
    ASSERT_EQ (popups().size(), shown + 1);
    EXPECT_EQ (popups().getLast().text, folder.getChildFile ("d.wav").getFullPathName());
    EXPECT_EQ (sampleOf (6).getFile().getFile(), a);
}
