/*
 * Tests the manager inside a real TQProcessor. Most tests use a fixture that logs the
 * notifications of the manager and the editor state as strings, then compare the log with the
 * expected calls in their order. Work that ends later, such as sample loads and notifications from
 * other threads, is awaited by running the message loop until a condition holds. The lifetime
 * tests build a processor of their own so that they can destroy it while a job runs, and two tests
 * swap tracks while another thread holds the callback lock or reads the slots.
 */
#include "TQAudioFixtures.h"
#include "TQLoopbackServer.h"
#include "TQMessageLoop.h"
#include "TQPresetImportWatch.h"
#include "TQProcessor.h"
#include "TQTrack.h"
#include "tqkThreadPool.h"
#include "TQJoiningThread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace
{
// Both listeners write into one list, so the order of calls across the manager and the editor
// state can be checked. Enum values are logged as their numbers. The list has no lock, so it must
// be filled and read on the same thread.
struct Log : TQManager::Listener,
             TQEditorState::Listener
{
    void generationSelectionChanged (TQGenerationSelection s) override { add ("selection " + juce::String ((int) s)); }
    void sequencerModeChanged (TQSequencerMode m) override             { add ("mode " + juce::String ((int) m)); }
    void flamViewActiveChanged (bool on) override                      { add ("flam " + juce::String ((int) on)); }
    void selectedTrackChanged (std::uint8_t t) override                { add ("selected " + juce::String (t)); }
    void currentEditorPanelChanged (TQEditorPanel p) override          { add ("panel " + juce::String ((int) p)); }
    void masterVolumeChanged (float v) override                        { add ("volume " + juce::String (v, 2)); }
    void diceModeChanged (TQDiceMode m) override                       { add ("dice " + juce::String ((int) m)); }
    void aiActiveChanged (bool on) override                            { add ("ai " + juce::String ((int) on)); }
    void lockMidiOutputNotesChanged (bool on) override                 { add ("notes " + juce::String ((int) on)); }
    void globalComplexityChanged (std::uint8_t c) override             { add ("complexity " + juce::String (c)); }
    void tracksSwapped (std::uint8_t a, std::uint8_t b) override       { add ("swapped " + juce::String (a) + " " + juce::String (b)); }
    void wasRandomized() override                                      { add ("randomized"); }

    void add (const juce::String& s)   { calls.add (s); }
    // Returns the calls so far and empties the list. Tests also use it to drop what their
    // preparation has logged, so that the next comparison sees only the step under test.
    juce::StringArray take()           { auto c = calls; calls.clear(); return c; }
    juce::StringArray calls;
};

struct Manager : ::testing::Test
{
    Manager()             { manager().addListener (&log); processor.getEditorState().addListener (&log); }
    // The listeners are removed while the log and the processor both exist. The log is declared
    // last and so destroyed first, and the processor would otherwise keep a pointer to it. The
    // short run of the message loop lets posted calls arrive before the processor goes.
    ~Manager() override   { processor.getEditorState().removeListener (&log); manager().removeListener (&log); tqtest::runMessageLoopFor (5); }

    TQManager& manager()  { return processor.getManager(); }

    TQProcessor processor;
    Log log;
};

juce::StringArray list (std::initializer_list<const char*> items)
{
    juce::StringArray a;
    for (auto* i : items)
        a.add (i);
    return a;
}
} // namespace

// The first group sets the values a new processor already has, plus a selection beyond the valid
// range, so the log must stay empty. The second group sets different values, and each setter that
// announces adds one entry.
TEST_F (Manager, SettersAnnounceOnlyChanges)
{
    auto& m = manager();
    m.setMasterVolume (0.9f);
    m.setGlobalComplexityPercentage (40, true, true);
    m.setDiceMode (TQDiceMode::random);
    m.setAiActive (false);
    m.setGenerationSelection (TQGenerationSelection::all);
    m.setSelectedTrack (0);
    m.setFlamViewActive (false);
    processor.getEditorState().setCurrentEditorPanel (TQEditorPanel::none);
    m.setLockMidiOutputNotes (false);
    m.setSelectedTrack (9);   // out of range
    EXPECT_TRUE (log.take().isEmpty());

    // The sequencer mode is always announced, after closing the flam view and the lower panel.
    m.setFlamViewActive (true);
    // The flam view and the panel are opened first, and those calls dropped, so that the mode
    // change has something to close and the log shows the closing before the mode.
    processor.getEditorState().setCurrentEditorPanel (TQEditorPanel::sampleEditor);
    log.take();
    m.setSequencerMode (TQSequencerMode::steps);
    EXPECT_EQ (log.take(), list ({ "flam 0", "panel 0", "mode 0" }));

    m.setMasterVolume (0.5f);
    m.setGlobalComplexityPercentage (70, false, true);
    // The two flags differ between these calls: 70 is announced, while 71 is stored without a
    // notification. The log therefore shows only 70, although the getter returns 71 at the end.
    m.setGlobalComplexityPercentage (71, true, false);
    m.setSelectedTrack (4);
    m.setLockMidiOutputNotes (true);
    EXPECT_EQ (log.take(), list ({ "volume 0.50", "complexity 70", "selected 4", "notes 1" }));
    EXPECT_EQ (m.getGlobalComplexityPercentage(), 71);
}

// Each of the three settings can force the others. Remix moves the selection to pattern (1) and
// switches the AI off, and both changes are announced before the dice mode itself. Selecting
// pattern again then changes nothing.
TEST_F (Manager, DiceModeSelectionAndAiFollowEachOther)
{
    auto& m = manager();
    m.setAiActive (true);
    log.take();

    m.setDiceMode (TQDiceMode::remix);
    EXPECT_EQ (log.take(), list ({ "selection 1", "ai 0", "dice 1" }));

    m.setGenerationSelection (TQGenerationSelection::pattern);
    EXPECT_TRUE (log.take().isEmpty());
    m.setGenerationSelection (TQGenerationSelection::sounds);
    // Sounds cannot go with remix, so the dice mode drops to 0 first and the new selection is
    // announced after it.
    EXPECT_EQ (log.take(), list ({ "dice 0", "selection 2" }));

    m.setDiceMode (TQDiceMode::smart);
    log.take();
    m.setAiActive (true);
    // Switching the AI on takes the dice mode out of smart, back to 0, before the AI change is
    // announced.
    EXPECT_EQ (log.take(), list ({ "dice 0", "ai 1" }));
}

TEST_F (Manager, OffThreadNotificationsCarryTheValueAtDelivery)
{
    auto& m = manager();
    tqtest::JoiningThread audio ([&m] { m.setMasterVolume (0.3f, true); m.setMasterVolume (0.4f, true); });
    // The thread has made both changes before the message loop runs, so neither notification is
    // delivered in between. Each reads the volume on delivery, which is why 0.40 appears twice and
    // 0.30 not at all.
    audio.join();
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return log.calls.size() >= 2; }));
    EXPECT_EQ (log.take(), list ({ "volume 0.40", "volume 0.40" }));
}

TEST_F (Manager, SwapKeepsColoursAndIconsWithThePositions)
{
    auto& m = manager();
    auto* first = m.getTrack (0);
    auto* fourth = m.getTrack (3);
    first->setStepActive (2, true);
    const auto icon0 = first->getSettings().getIconName(), icon3 = fourth->getSettings().getIconName();

    m.setSelectedTrack (1);
    log.take();
    m.swapTracks (0, 3);

    // The track objects change places and take their steps and new indices along, while colour and
    // icon belong to the slot: slot 0 still has colour 2 and slot 3 colour 5, whichever track sits
    // there.
    EXPECT_EQ (m.getTrack (0), fourth);
    EXPECT_EQ (m.getTrack (3), first);
    EXPECT_EQ (first->getIndex(), 3);
    EXPECT_EQ (fourth->getIndex(), 0);
    EXPECT_TRUE (m.getTrack (3)->getStep (2).active);
    EXPECT_EQ (m.getTrack (0)->getSettings().getColourIndex(), 2);
    EXPECT_EQ (m.getTrack (3)->getSettings().getColourIndex(), 5);
    EXPECT_EQ (m.getTrack (0)->getSettings().getIconName(), icon0);
    EXPECT_EQ (m.getTrack (3)->getSettings().getIconName(), icon3);
    // The selection counts tracks from 1, with 0 for none, while swapTracks counts slots from 0.
    // Selection 1 is the track in slot 0; it moves to slot 3, so the selection follows it to 4.
    EXPECT_EQ (log.take(), list ({ "swapped 0 3", "selected 4" }));

    m.setSelectedTrack (0);
    log.take();
    m.swapTracks (0, 3);
    EXPECT_EQ (log.take(), list ({ "swapped 0 3", "selected 0" }));

    // Swapping a slot with itself is announced but leaves the selection alone. Slot 8 is past the
    // last one, so that call does nothing and announces nothing.
    m.swapTracks (2, 2);
    EXPECT_EQ (log.take(), list ({ "swapped 2 2" }));
    m.swapTracks (8, 1);
    EXPECT_TRUE (log.take().isEmpty());
}

TEST (ManagerLifetime, DestructionStopsRunningJobsFirst)
{
    // A job that runs until it is told to exit. Its state goes from 0 (not started) to 1 (running)
    // to 2 (left the loop).
    struct Spinning : juce::ThreadPoolJob
    {
        explicit Spinning (std::shared_ptr<std::atomic<int>> s) : juce::ThreadPoolJob ("spin"), state (std::move (s)) {}

        JobStatus runJob() override
        {
            *state = 1;
            while (! shouldExit())
                juce::Thread::sleep (1);
            *state = 2;
            return jobHasFinished;
        }

        // Shared with the test, because the pool deletes the job when it is done and the test
        // still reads the state after that.
        std::shared_ptr<std::atomic<int>> state;
    };

    auto state = std::make_shared<std::atomic<int>> (0);
    auto processor = std::make_unique<TQProcessor>();
    processor->getManager().getThreadPool().addJob (new Spinning (state), true);
    // The processor may be destroyed only once the job runs; a job still waiting in the queue
    // would never show that a running one is told to stop.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&state] { return state->load() == 1; }));

    // Told to stop as the manager goes, the job ends on its own thread.
    processor.reset();
    EXPECT_TRUE (tqtest::runMessageLoopUntil ([&state] { return state->load() == 2; }));
}

TEST (ManagerLifetime, AnImportStuckOnItsInputNeitherHoldsUpTheClosingNorOutlivesItsPartHarmfully)
{
    // The process's workers stay for the job that the closing leaves running.
    tqk::ThreadPool keep;

    // A pack served so slowly that its import cannot get past the read of the archive while
    // the test lasts (fast enough that the connection never counts as stalled).
    tqtest::LoopbackServer server (200, juce::MemoryBlock (1 << 20, true), -1, 200, 128);
    tqtest::PresetImportWatch watch;   // outlives the processor
    auto processor = std::make_unique<TQProcessor>();
    auto& presets = processor->getManager().getPresetManager();
    presets.addListener (&watch);
    presets.importPack (juce::URL (server.url()), {}, {});
    // Once bytes have been sent, the import is in the middle of its read, which is the situation
    // the closing has to cope with.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&server] { return server.bytesSent.load() > 0; }, 30000));
    ASSERT_GE (keep.getNumJobsOfProcess(), 1);

    // The closing waits a moment for the job, not for as long as its read takes.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    processor.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 4000.0);
    // The job is still counted after the processor has gone, so the closing gave up waiting and
    // did not end the job by chance.
    EXPECT_GE (keep.getNumJobsOfProcess(), 1);

    // Its input ends; the job fails, reports to nobody and ends.
    server.stop = true;
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&keep] { return keep.getNumJobsOfProcess() == 0; }, 30000));
    // Calls the job may have posted are delivered before the count is checked; otherwise a late
    // report to the watch would go unnoticed.
    EXPECT_TRUE (tqtest::deliverPostedCalls());
    EXPECT_EQ (watch.finished, 0);
}

TEST_F (Manager, RandomSamplesComeFromEachTracksFolder)
{
    tqtest::TempFolder folder;
    const auto a = folder.file ("a.wav"), b = folder.file ("b.wav");
    ASSERT_TRUE (tqtest::writeAudioFile (a, tqtest::makeClick (500), 44100.0));
    ASSERT_TRUE (tqtest::writeAudioFile (b, tqtest::makeClick (700), 44100.0));

    auto& sample = manager().getTrack (2)->getSample();
    sample.loadFile (tqk::File (a), false);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return sample.isLoaded(); }));
    log.take();

    // The folder holds two files and the track already plays a.wav, so b.wav is the only different
    // sound and the random choice has a predictable result. The announcement comes at once, while
    // the sample loads later.
    manager().randomizeSamples();
    EXPECT_EQ (log.take(), list ({ "randomized" }));
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return sample.isLoaded() && sample.getFile().getFile() == b; }));
}

TEST_F (Manager, RandomSamplesLeaveALockedSoundAlone)
{
    tqtest::TempFolder folder;
    const auto a = folder.file ("a.wav"), b = folder.file ("b.wav");
    ASSERT_TRUE (tqtest::writeAudioFile (a, tqtest::makeClick (500), 44100.0));
    ASSERT_TRUE (tqtest::writeAudioFile (b, tqtest::makeClick (700), 44100.0));

    // Beside the locked track, an unlocked one with the same sound: once that one has its new
    // sound, the roll has been through every track.
    auto& track = *manager().getTrack (2);
    auto& unlocked = *manager().getTrack (3);
    track.getSample().loadFile (tqk::File (a), false);
    unlocked.getSample().loadFile (tqk::File (a), false);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return track.getSample().isLoaded() && unlocked.getSample().isLoaded(); }));
    track.setSampleLock (true);
    // The count of load requests is kept as well as the file, because loading a.wav a second time
    // would leave the file name the same.
    const auto requests = track.getSample().getLoadGeneration();

    manager().randomizeSamples();
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return unlocked.getSample().isLoaded() && unlocked.getSample().getFile().getFile() == b; }));

    EXPECT_EQ (track.getSample().getLoadGeneration(), requests);
    EXPECT_TRUE (track.getSample().isLoaded());
    EXPECT_EQ (track.getSample().getFile().getFile(), a);
}

namespace
{
/** Waits until the thread sleeps in the kernel on the lock's word (a futex wait on that
    address): proof that it has come as far as the lock and no further. */
bool waitUntilBlockedOn (pid_t thread, const void* lockWord, int timeoutMs = 10000)
{
    const juce::File syscallFile ("/proc/self/task/" + juce::String (thread) + "/syscall");
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (juce::Time::getMillisecondCounter() < end)
    {
        const auto fields = juce::StringArray::fromTokens (syscallFile.loadFileAsString(), " ", {});

        if (fields.size() > 1 && fields[0].getIntValue() == SYS_futex
            && (std::uintptr_t) fields[1].getHexValue64() == reinterpret_cast<std::uintptr_t> (lockWord))
            return true;

        std::this_thread::yield();
    }

    return false;
}
} // namespace

TEST_F (Manager, SwapWaitsForTheRunningBlock)
{
    auto& m = manager();
    auto* first = m.getTrack (0);
    std::atomic<bool> swapped { false };
    std::atomic<pid_t> swapperId { 0 };
    std::thread swapper;

    {
        // The running block holds the processor's callback lock (on a thread of its own, which
        // does nothing else meanwhile: no allocation inside the lock).
        const juce::CriticalSection& callbackSection = processor.juce::AudioProcessor::getCallbackLock();
        std::atomic<bool> blockRunning { false }, blockMayEnd { false };

        tqtest::JoiningThread block ([&]
        {
            const TQRenderLock::ScopedLockType sl (processor.getCallbackLock());
            blockRunning = true;

            while (! blockMayEnd.load())
                std::this_thread::yield();
        });

        while (! blockRunning.load())
            std::this_thread::yield();

        swapper = std::thread ([&]
        {
            // The kernel's thread id, not the std::thread id, names the folder under /proc. It is
            // published before the swap so that the test can start looking while the swapper is
            // blocked.
            swapperId = (pid_t) ::syscall (SYS_gettid);
            m.swapTracks (0, 1);
            swapped = true;
        });

        while (swapperId.load() == 0)
            std::this_thread::yield();

        // An ASSERT would leave the test here with the swapper still joinable, and destroying a
        // joinable std::thread terminates the process. The checks that follow show that nothing
        // has moved while the lock is held.
        EXPECT_TRUE (waitUntilBlockedOn (swapperId.load(), &callbackSection));   // (no return while the swapper waits)
        EXPECT_FALSE (swapped.load());
        EXPECT_EQ (m.getTrack (0), first);
        EXPECT_EQ (m.getTrack (0)->getIndex(), 0);
        // The block spins until this flag is set, so setting it has to come before the join, or
        // the join would never return. The swapper gets the lock only after that and is joined
        // last.
        blockMayEnd = true;
        block.join();
    }

    swapper.join();
    EXPECT_TRUE (swapped.load());
    EXPECT_EQ (m.getTrack (1), first);
    EXPECT_EQ (first->getIndex(), 1);
}

TEST_F (Manager, InfinityVariationsArePreparedOnlyWhileTheTracksCanRun)
{
    auto& playhead = processor.getPlayhead();
    // Without the host's sync the test itself starts and stops the transport. The preparation
    // follows each change with a delay, hence the waits.
    playhead.setSyncToHost (false);
    EXPECT_FALSE (manager().isPreparingInfinityVariations());

    playhead.setPlaying (true, true);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return manager().isPreparingInfinityVariations(); }));

    playhead.setPlaying (false, false);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return ! manager().isPreparingInfinityVariations(); }));

    // The performance mode runs the tracks with the transport stopped.
    playhead.setPerformanceMode (true);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return manager().isPreparingInfinityVariations(); }));

    playhead.setPerformanceMode (false);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return ! manager().isPreparingInfinityVariations(); }));
}

TEST_F (Manager, AThreadReadingTheSlotsWhileTracksAreSwappedFindsEveryTrackWhole)
{
    // A host reads its parameters (each through the track of its slot) on a thread of its own
    // while the editor swaps tracks: every read finds a whole track (the thread checker sees
    // no race), and afterwards every slot holds a track of its own.
    auto& m = manager();
    std::atomic<bool> stop { false };
    std::atomic<int> missing { 0 }, rounds { 0 };

    tqtest::JoiningThread host ([&]
    {
        while (! stop.load())
        {
            for (int i = 0; i < TQManager::numTracks; ++i)
            {
                if (auto* t = m.getTrack (i))
                    juce::ignoreUnused (t->getSettings().getVolume());
                else
                    ++missing;
            }

            ++rounds;
        }
    });

    // At least 400 swaps, and more until the reader has finished ten rounds, so that reading and
    // swapping really overlap. The pairs begin (0, 1), (1, 4), (2, 7), (3, 2) and repeat after
    // eight; no pair names the same slot twice.
    for (int k = 0; k < 400 || rounds.load() < 10; ++k)
        m.swapTracks ((std::uint8_t) (k % 8), (std::uint8_t) ((3 * k + 1) % 8));

    stop = true;
    host.join();

    EXPECT_EQ (missing.load(), 0);
    // As many different pointers as slots means that no track was lost or left in two slots, and
    // the index check shows that each one knows where it ended up.
    std::set<TQTrack*> distinct;

    for (int i = 0; i < TQManager::numTracks; ++i)
    {
        distinct.insert (m.getTrack (i));
        EXPECT_EQ (m.getTrack (i)->getIndex(), i);
    }

    EXPECT_EQ (distinct.size(), (size_t) TQManager::numTracks);
}

TEST_F (Manager, DeletingThePreviewedPresetBringsBackTheStateBeforeThePreview)
{
    auto& presets = manager().getPresetManager();
    // Step 7 marks the saved preset and step 12 the state before the preview, so the steps show
    // which of the two the track holds at any moment.
    manager().getTrack (5)->setStepActive (7, true);
    ASSERT_TRUE (presets.savePreset ("UGoneWhileHeard", { 0, 0, 0 }, false));
    manager().getTrack (5)->erase();
    manager().getTrack (5)->setStepActive (12, true);   // the state before the preview

    manager().previewPreset ("UGoneWhileHeard");
    ASSERT_EQ (presets.getPendingPresetKey(), "UGoneWhileHeard");
    ASSERT_TRUE (manager().getTrack (5)->getStep (7).active);
    ASSERT_TRUE (manager().getPlayhead().isPlaying());

    // The library's deletion of the pending preset has the manager end the preview.
    presets.deletePreset ("UGoneWhileHeard", false, true);
    EXPECT_FALSE (presets.getPresetFile ("UGoneWhileHeard").exists());
    EXPECT_FALSE (presets.isPreviewing());
    EXPECT_TRUE (presets.getPendingPresetKey().isEmpty());
    EXPECT_FALSE (manager().getPlayhead().isPlaying());
    // Step 12 is back and step 7 is gone: the earlier state has replaced the previewed one and was
    // not merged with it.
    EXPECT_TRUE (manager().getTrack (5)->getStep (12).active);
    EXPECT_FALSE (manager().getTrack (5)->getStep (7).active);
}
