/*
 * Tests the undo ring and the snapshot bank of TQActionManager on a real TQProcessor. The fixture
 * Actions owns the processor and works on track 2, which the tests find again as tracks[2] in a
 * captured record. A change made inside edit() becomes one undo step, while captureState and
 * saveSnapshot fill a record directly and applyState and loadSnapshot bring one back. The thread
 * tests play the audio thread by holding the callback lock in a realtime scope, with atomics to
 * order the two sides. The bank tests write slots to bytes and read them back, intact, damaged or
 * almost empty. UndoOfRolls extends the fixture with presets on disk.
 */
#include "TQAudioFixtures.h"
#include "TQMessageLoop.h"
#include "TQPresetLibraryWriter.h"
#include "TQProcessor.h"
#include "TQSettings.h"
#include "TQTestPopups.h"
#include "TQTrack.h"
#include "TQTrackState.h"
#include "tqkRealtimeScope.h"
#include "TQJoiningThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
using Bank = TQActionManager::Bank;

// Notes the listener calls as text in the order they arrive. Comparing a whole StringArray from
// take() therefore checks the order of the calls and also that no further call was made.
struct BankEvents : TQActionManager::Listener
{
    void snapshotChanged (std::uint8_t slot) override   { calls.add ("slot " + juce::String (slot)); }
    void currentSnapshotChanged() override              { calls.add ("current"); }
    // Copies the calls before clearing them, so that the next take() holds only what came after
    // this one. Tests also call it without using the result, to drop the calls of their
    // preparation.
    juce::StringArray take()                            { auto c = calls; calls.clear(); return c; }
    juce::StringArray calls;
};

// Puts all fields of a step into one text, so that one comparison covers them and a failure prints
// both sides. An active step of density 3 starts with "1/3/", and the text ends with the join as
// start-end. A field added to Step has to be added here too, or the tests will not notice when it
// is lost.
juce::String describe (const TQTrackBase::Step& s)
{
    return juce::String ((int) s.active) + "/" + juce::String (s.density) + "/" + juce::String (s.pitch) + "/" + juce::String (s.flam)
         + "/" + juce::String (s.volume) + "/" + juce::String (s.pan) + "/" + juce::String ((int) s.lock)
         + "/" + juce::String (s.joinStart) + "-" + juce::String (s.joinEnd);
}

// Joins the texts of all steps, each followed by a space. Two patterns are equal here only if
// every step agrees in every field that describe() prints.
juce::String describePattern (const TQTrackBase::Pattern& steps)
{
    juce::String text;

    for (auto& s : steps)
        text << describe (s) << " ";

    return text;
}

/** A real processor with an empty preset library: the first roll makes no undo step. */
struct Actions : ::testing::Test
{
    // This body runs before the members are destroyed, so the processor and the listener both
    // still exist while the test is taken down.
    ~Actions() override
    {
        // The settings are one object for the whole process. A test that left autosave on would
        // change what the edits of the next test do to the current snapshot.
        TQSettings::instance().autosaveRemix = false;
        // events is declared after processor and is destroyed before it, so the action manager
        // must let go of the listener first.
        actions.removeListener (&events);
        // Gives messages still queued by the test a chance to run while the processor they may
        // refer to is alive.
        tqtest::runMessageLoopFor (5);
    }

    void SetUp() override   { actions.addListener (&events); }

    // Runs the change between startAction and endAction, which makes it one undo step however many
    // setters it calls. It is called from the message thread and from audio threads. A setter
    // called outside such a bracket makes no step of its own, which tests use to prepare a state
    // that undo does not count.
    void edit (const std::function<void()>& change)
    {
        actions.startAction();
        change();
        actions.endAction();
    }

    /** A sample file of its own in the temporary folder. */
    juce::File writeSample (const juce::String& name)
    {
        // The path is the same in each run, so a file of this name from an earlier test is written
        // anew. Tests that need two different files must give two names.
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("undo").getChildFile (name);
        f.getParentDirectory().createDirectory();
        // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and so
        // cannot stand in a function that returns a file.
        EXPECT_TRUE (tqtest::writeAudioFile (f, tqtest::makeRamp (2000), 44100.0));
        return f;
    }

    // Starts a load and runs the message loop until it is done. Being loaded is not enough as a
    // sign, since the sample that was there before would satisfy it at once, so the file is
    // compared as well. The ASSERT leaves only this helper on failure: the calling test goes on.
    void loadAndWait (TQTrack& t, const juce::File& f)
    {
        t.getSample().loadFile (tqk::File (f), false);
        ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return t.getSample().isLoaded() && t.getSample().getFile().getFile() == f; }));
    }

    // Has to stay the first member: the three references below are initialised in order of
    // declaration and reach into the processor. It is also destroyed last.
    TQProcessor processor;
    TQManager& manager = processor.getManager();
    TQActionManager& actions = manager.getActionManager();
    TQTrack& track = *manager.getTrack (2);
    BankEvents events;
};
} // namespace

//==============================================================================
TEST_F (Actions, UndoAndRedoWalkTheRingAcrossItsWrap)
{
    ASSERT_FALSE (actions.canUndo());   // the first roll found no preset: nothing recorded

    // Fifty steps set the volume to 0.01, 0.02 and so on up to 0.50. With the nested step to 0.51
    // that is more than the ring holds, so the oldest states are overwritten.
    for (int i = 1; i <= 50; ++i)
        edit ([&] { track.setVolume ((float) i / 100.0f); });

    // Two starts and two ends make one step.
    actions.startAction();
    // The second start only deepens the open action, and the first of the two ends does not close
    // it yet. Were it two steps, the first undo below would not land on 0.50.
    actions.startAction();
    track.setVolume (0.51f);
    actions.endAction();
    actions.endAction();
    actions.endAction();   // without an open action: nothing

    // Undo number k lands on (51 - k) / 100: the first on 0.50, the last on 0.12. Thirty-nine
    // undos are all there are, as forty states from 0.12 to 0.51 are left. The expected value is
    // computed with the same float division as the edit, so the exact comparison holds.
    for (int k = 1; k <= 39; ++k)
    {
        ASSERT_TRUE (actions.canUndo()) << k;
        actions.undo();
        EXPECT_EQ (track.getSettings().getVolume(), (float) (51 - k) / 100.0f) << k;
    }

    EXPECT_FALSE (actions.canUndo());
    // An undo with nothing left changes nothing: the volume stays at the oldest state kept, 0.12.
    actions.undo();
    EXPECT_EQ (track.getSettings().getVolume(), 12.0f / 100.0f);

    for (int k = 1; k <= 39; ++k)
        actions.redo();

    EXPECT_EQ (track.getSettings().getVolume(), 0.51f);
    EXPECT_FALSE (actions.canRedo());

    // A new edit after three undos drops their redo states.
    actions.undo();
    actions.undo();
    actions.undo();
    // Three undos went from 0.51 to 0.48. The edit to 0.99 takes the place of what could be
    // redone, so the redo below has no effect and the next undo returns to 0.48, not to 0.50.
    edit ([&] { track.setVolume (0.99f); });
    EXPECT_FALSE (actions.canRedo());
    actions.redo();
    EXPECT_EQ (track.getSettings().getVolume(), 0.99f);
    actions.undo();
    EXPECT_EQ (track.getSettings().getVolume(), 0.48f);
}

// Runs each entry of a table through the same round: set one value, capture it in a ring record,
// set another, apply the record and read the value back. It goes around the brackets, so only the
// capture and the apply are tested. A field newly added to the record needs an entry here.
TEST_F (Actions, CaptureAndApplyRestoreEveryField)
{
    auto& playhead = manager.getPlayhead();
    // With host sync off, the tempo that the "tempo" entry sets is the playhead's own and goes
    // into the record. A record made under host sync keeps the default tempo instead.
    playhead.setSyncToHost (false);

    // set (false) gives the value to be recorded and set (true) the one the record must replace.
    // get returns the present value as text, so that entries of any type fit one table.
    struct Field
    {
        const char* name;
        std::function<void (bool)> set;
        std::function<juce::String()> get;
    };

    auto& t = track;
    auto& s = t.getSample();

    // The entries run in this order on the same track, so each starts from what the earlier ones
    // left and its two settings must be complete in themselves. The window entry records 0.7 to
    // 0.9 and then sets 0.1 to 0.3: the recorded start lies behind the present end, so a restore
    // that held the new start to the old end would lose it.
    const std::vector<Field> fields
    {
        { "steps", [&] (bool v) { TQTrackBase::Step st; st.active = v; st.density = v ? 3 : 1; st.pitch = v ? 70 : 50;
                                  // Every value differs between the two settings, so a restore
                                  // that drops a single one shows in the pattern text.
                                  st.flam = v ? 9 : 2; st.volume = v ? 30 : 110; st.pan = v ? -20 : 15; st.lock = v;
                                  t.setStep (4, st); },
                   [&] { return describePattern (t.getSteps()); } },
        { "joined steps", [&] (bool v) { if (v) t.separateAllSteps(); else t.setJoined (8, 10); },
                          [&] { return describePattern (t.getSteps()); } },
        { "range", [&] (bool v) { t.setRange ({ (std::uint8_t) (v ? 3 : 1), (std::uint8_t) (v ? 20 : 30) }); },
                   [&] { return juce::String (t.getRange().start) + "-" + juce::String (t.getRange().end); } },
        { "triplet note length keeps the joins", [&] (bool v) { t.setQuantization (v ? 4 : 9, true, false); if (! v) t.setJoined (0, 3); },
                   [&] { return juce::String (t.getSettings().getQuantization()) + " " + juce::String ((int) t.getSettings().isTripletMode()) + " "
                                + juce::String (t.getRange().end) + " " + describePattern (t.getSteps()); } },
        { "shuffle", [&] (bool v) { t.setShuffle (v ? 40.0 : 10.0); }, [&] { return juce::String (t.getSettings().getShuffle()); } },
        { "volume", [&] (bool v) { t.setVolume (v ? 0.2f : 0.7f); }, [&] { return juce::String (t.getSettings().getVolume()); } },
        { "pan", [&] (bool v) { t.setPan ((std::int8_t) (v ? -50 : 33)); }, [&] { return juce::String (t.getSettings().getPan()); } },
        { "infinity", [&] (bool v) { t.setInfinity (v, true); t.setInfinityTimes (v ? 7 : 3, true); },
                      [&] { return juce::String ((int) t.getSettings().isInfinityOn()) + " " + juce::String (t.getSettings().getInfinityTimes()); } },
        { "scale", [&] (bool v) { t.getDice().setPitchScaleId (v ? 7 : 3); }, [&] { return juce::String (t.getDice().getPitchScale().id); } },
        { "sample window after the present end", [&] (bool v) { if (v) s.setWindow (0.1, 0.3); else s.setWindow (0.7, 0.9); },
                      [&] { return juce::String (s.getStartPosition()) + "-" + juce::String (s.getEndPosition()); } },
        { "fades", [&] (bool v) { s.setFades (v ? 0.6 : 0.2, v ? 0.4 : 0.3); },
                   [&] { return juce::String (s.getFadeIn()) + "-" + juce::String (s.getFadeOut()); } },
        { "reverse", [&] (bool v) { s.setReverse (v); }, [&] { return juce::String ((int) s.isReversed()); } },
        { "dice lane locks", [&] (bool v) { t.getDice().setLockPitch (v); t.getDice().setLockPan (! v); },
                             [&] { return juce::String ((int) t.getDice().isLaneLocked (TQSequencerMode::pitch))
                                          + juce::String ((int) t.getDice().isLaneLocked (TQSequencerMode::pan)); } },
        { "track lock", [&] (bool v) { t.setLockTrack (v); }, [&] { return juce::String ((int) t.getSettings().isTrackLocked()); } },
        { "solo", [&] (bool v) { t.setSolo (v); }, [&] { return juce::String ((int) t.getSettings().isSolo()); } },
        { "mute", [&] (bool v) { t.setMute (v); }, [&] { return juce::String ((int) t.getSettings().isMuted()); } },
        { "sample parameter lock", [&] (bool v) { s.setLockParams (v); }, [&] { return juce::String ((int) s.getLockParams()); } },
        { "delay", [&] (bool v) { t.setDelay (v ? 100.0 : 30.0); },
                   [&] { return juce::String (t.getSettings().getDelay()) + " " + juce::String (t.getSettings().getDelaySamples()); } },
        { "tune", [&] (bool v) { t.setTune (v ? 5 : -3); }, [&] { return juce::String (t.getSettings().getTune()); } },
        { "filter", [&] (bool v) { t.setFilterActive (v, true, false); t.setFilterFrequency (v ? 900.0f : 3000.0f, true, false);
                                   t.setFilterResonance (v ? 4.0f : 2.0f, true, false);
                                   t.setFilterType (v ? TQFilterType::bandPass : TQFilterType::highPass); },
                    [&] { return juce::String ((int) t.getSettings().isFilterActive()) + " " + juce::String (t.getSettings().getCutoff()) + " "
                                 + juce::String (t.getSettings().getResonance()) + " " + juce::String (t.getSettings().getFilterType()); } },
        { "join groups", [&] (bool v) { auto p = t.getPatternState(); p.joinGroups[0][1] = v ? 2 : 3; t.applyPatternState (p); }, [&] { return juce::String (t.getJoinGroups()[0][1]); } },
        { "master volume", [&] (bool v) { manager.setMasterVolume (v ? 0.3f : 0.7f); }, [&] { return juce::String (manager.getMasterVolume()); } },
        { "tempo", [&] (bool v) { playhead.setTempo (v ? 90.0 : 133.0); }, [&] { return juce::String (playhead.getTempo()); } },
        { "manual trigger", [&] (bool v) { playhead.setPerformanceMode (v); }, [&] { return juce::String ((int) playhead.isInPerformanceMode()); } },
    };

    for (const auto& f : fields)
    {
        f.set (false);
        const auto recorded = f.get();
        // Record 5 is an arbitrary place in the ring: it is addressed directly and does not depend
        // on any undo step having been made.
        actions.captureState (Bank::ring, 5);
        f.set (true);
        // Shows that the second setting did take effect. Otherwise a setter that does nothing
        // would let the comparison after applyState pass without any restore.
        ASSERT_NE (f.get(), recorded) << f.name;
        actions.applyState (Bank::ring, 5);
        EXPECT_EQ (f.get(), recorded) << f.name;
    }

    // A snapshot also holds the performance cue and solo flags.
    processor.setPerformanceCue (3, true);
    processor.setPerformanceSolo (0, true);
    actions.saveSnapshot (0);
    const auto slot = actions.getRecord (Bank::snapshots, 0);
    EXPECT_TRUE (slot.cueFlags[3]);
    EXPECT_TRUE (slot.soloFlags[0]);
    // The neighbour of cue 3 was never set, so a capture that raised every flag would fail here.
    EXPECT_FALSE (slot.cueFlags[2]);
}

// Records a window on one file, loads another and applies the record. Since a load starts from the
// whole window, the recorded window has to be set after the recorded file has come in. The second
// half repeats the restore with that file deleted.
TEST_F (Actions, ARecordRestoresItsSampleFileAndReportsAMissingOne)
{
    const auto a = writeSample ("a.wav"), b = writeSample ("b.wav");
    loadAndWait (track, a);
    track.getSample().setWindow (0.25, 0.5);
    actions.captureState (Bank::ring, 3);

    loadAndWait (track, b);
    EXPECT_EQ (track.getSample().getStartPosition(), 0.0);   // a new file starts from the whole window

    actions.applyState (Bank::ring, 3);
    // Applying the record only starts the load, so the window can be judged only after the message
    // loop has brought file a back.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return track.getSample().isLoaded() && track.getSample().getFile().getFile() == a; }));
    EXPECT_EQ (track.getSample().getStartPosition(), 0.25);
    EXPECT_EQ (track.getSample().getEndPosition(), 0.5);

    // The file is gone: the popup names it and the track keeps its sample.
    loadAndWait (track, b);
    ASSERT_TRUE (a.deleteFile());
    actions.applyState (Bank::ring, 3);
    tqtest::settleUntil ([&] { return (track.getSample().getFile().getFile()) == (b); });
    EXPECT_EQ (track.getSample().getFile().getFile(), b);
    EXPECT_TRUE (tqtest::popupMessages (manager).getLast().text.contains (a.getFullPathName()));
}

TEST_F (Actions, AStateRecordStartsAtTheDefaultTempo)
{
    EXPECT_EQ (TQStateRecord().tempo, 120.0);

    // Recorded while the host set the tempo, undone without it: never a tempo of zero.
    auto& playhead = manager.getPlayhead();
    playhead.setSyncToHost (true);
    edit ([&] { track.setPan (10); });
    playhead.setSyncToHost (false);
    // A tempo unlike the default: the 120 expected after the undo can then only come from the
    // record, not from a playhead that was left as it was.
    playhead.setTempo (97.0);
    actions.undo();
    EXPECT_EQ (playhead.getTempo(), 120.0);
    EXPECT_EQ (track.getSettings().getPan(), 0);
}

//==============================================================================
TEST_F (Actions, SnapshotsSaveRecallAndAutosave)
{
    track.setStepActive (1, true);
    track.getSample().setWindow (0.1, 0.2);
    actions.saveSnapshot (4);
    // The change of the current snapshot is announced before the slot that was filled. Saving
    // makes the slot current as well, which the next line checks.
    EXPECT_EQ (events.take(), juce::StringArray ({ "current", "slot 4" }));
    EXPECT_EQ (actions.getCurrentSnapshot(), 4);

    // With "autosaveRemix" off the first edit leaves no snapshot current.
    edit ([&] { track.setStepActive (2, true); track.getSample().setWindow (0.3, 0.4); });
    // The edit is not stored in slot 4, so the current snapshot would no longer match the track.
    // It becomes none, with one "current" call and no slot call.
    EXPECT_EQ (actions.getCurrentSnapshot(), TQActionManager::noSnapshot);
    EXPECT_EQ (events.take(), juce::StringArray ({ "current" }));

    // A recall brings back the pattern, not the sound, and undo returns to what it replaced.
    actions.loadSnapshot (4);
    // Step 2 came with the edit after the save, so the recall clears it. The window stays at the
    // edited 0.3, although it was 0.1 when slot 4 was saved.
    EXPECT_FALSE (track.getSteps()[2].active);
    EXPECT_EQ (track.getSample().getStartPosition(), 0.3);
    EXPECT_EQ (actions.getCurrentSnapshot(), 4);
    EXPECT_FALSE (actions.isModifiedSinceSnapshotLoad());
    actions.undo();
    EXPECT_TRUE (track.getSteps()[2].active);

    // With it on, every edit is stored into the current snapshot.
    actions.saveSnapshot (4);
    // Autosave stores into the current snapshot, so slot 4 is saved again first to make it current
    // after the undo.
    TQSettings::instance().autosaveRemix = true;
    // Drops the calls made by the undo and the save. What is taken below then belongs to the
    // autosaved edit alone, which announces "current" even though the slot number stays 4.
    events.take();
    edit ([&] { track.setStepActive (9, true); });
    EXPECT_EQ (events.take(), juce::StringArray ({ "current", "slot 4" }));
    EXPECT_TRUE (actions.getRecord (Bank::snapshots, 4).tracks[2].steps[9].active);
    EXPECT_EQ (actions.getCurrentSnapshot(), 4);
}

// Covers the two ends of moveSnapshot: an empty source must not wipe a filled target, and a filled
// source must bring its content but not its lock. Slot 8 is filled beforehand so that a wrong
// overwrite would show.
TEST_F (Actions, MovingAnEmptySlotChangesNothingAndAMoveKeepsTheTargetsLock)
{
    track.setStepActive (5, true);
    actions.saveSnapshot (3);
    actions.saveSnapshot (8);
    events.take();

    actions.moveSnapshot (10, 8);   // slot 10 is empty
    EXPECT_TRUE (actions.getRecord (Bank::snapshots, 8).valid);
    EXPECT_TRUE (events.take().isEmpty());

    // Slot 7 is locked while it is empty, so a lock belongs to the slot and not to what is stored
    // in it. Slot 3 is saved again afterwards, which makes it current before the move.
    actions.setSnapshotLocked (7, true);
    actions.saveSnapshot (3);
    events.take();
    actions.moveSnapshot (3, 7);
    const auto moved = actions.getRecord (Bank::snapshots, 7);
    EXPECT_TRUE (moved.valid && moved.locked && moved.saved);
    EXPECT_TRUE (moved.tracks[2].steps[5].active);
    EXPECT_FALSE (actions.getRecord (Bank::snapshots, 3).valid);
    // Slot 3 was current and is now empty, so the current snapshot follows its content to slot 7.
    // Three calls report this: the current one first, then the source and the target.
    EXPECT_EQ (actions.getCurrentSnapshot(), 7);
    EXPECT_EQ (events.take(), juce::StringArray ({ "current", "slot 3", "slot 7" }));
}

// Tracks 0 and 1 share the linear group, in which no step may be active on both. The test
// generates snapshots from such a pair and checks the stored records, then that the tracks
// themselves were not touched.
TEST_F (Actions, GeneratedSnapshotsKeepTheLinearGroupApart)
{
    auto& a = *manager.getTrack (0);
    auto& b = *manager.getTrack (1);
    a.setLinearGroupActive (true);
    b.setLinearGroupActive (true);

    // Between them they leave few free steps, so that two remixes would often meet.
    for (std::uint8_t i = 0; i < 32; ++i)
    {
        // Track 0 takes steps 0, 3 up to 30 and track 1 takes 1, 4 up to 31, eleven each. That
        // leaves ten of the 32 steps free.
        if (i % 3 == 0) a.setStepActive (i, true);
        if (i % 3 == 1) b.setStepActive (i, true);
    }

    const auto before = describePattern (a.getSteps()) + describePattern (b.getSteps());

    // A generated pattern depends on chance, so a single round could miss a collision. Forty
    // rounds into the same slot make one likely to appear.
    for (int round = 0; round < 40; ++round)
    {
        actions.generateSnapshot (6);
        const auto r = actions.getRecord (Bank::snapshots, 6);

        for (int i = 0; i < 32; ++i)
            ASSERT_FALSE (r.tracks[0].steps[(size_t) i].active && r.tracks[1].steps[(size_t) i].active) << round << " " << i;

        // Unlike a slot filled by saveSnapshot, a generated one does not count as saved.
        EXPECT_FALSE (r.saved);
    }

    EXPECT_EQ (describePattern (a.getSteps()) + describePattern (b.getSteps()), before);   // the live pattern stays
}

// While a temporary roll is held, getSteps shows the rolled pattern, but records and autosaves
// must take the real one. The steps set here lie outside a bracket, so the undo count at the end
// covers just the volume and the pan.
TEST_F (Actions, TemporaryRollsStayOutOfTheRingAndTheAutosave)
{
    manager.setDiceMode (TQDiceMode::remix);

    for (std::uint8_t i = 0; i < 32; i += 2)
        track.setStepActive (i, true);

    edit ([&] { track.setVolume (0.4f); });
    const auto real = describePattern (track.getSteps());
    actions.saveSnapshot (2);
    TQSettings::instance().autosaveRemix = true;

    track.setTemporarilyRandom (true, true);
    // If the roll happened to give the same pattern, the checks that follow would prove nothing,
    // so the test stops here in that case.
    ASSERT_NE (describePattern (track.getSteps()), real);

    // An edit while the roll is held records and autosaves the real pattern.
    edit ([&] { track.setPan (12); });
    EXPECT_EQ (describePattern (actions.getRecord (Bank::snapshots, 2).tracks[2].steps), real);

    track.setTemporarilyRandom (false, true);
    EXPECT_EQ (describePattern (track.getSteps()), real);

    actions.undo();   // the pan, not the temporary roll
    EXPECT_EQ (track.getSettings().getPan(), 0);
    actions.undo();
    // 0.9 is the volume before the first edit. Two undos reach it and leave nothing to undo, so
    // neither the start nor the end of the roll made a step.
    EXPECT_EQ (track.getSettings().getVolume(), 0.9f);
    EXPECT_FALSE (actions.canUndo());
}

//==============================================================================
TEST_F (Actions, BracketsOfOtherThreadsAreKeptAndTheAudioThreadCapturesNoFiles)
{
    const auto a = writeSample ("c.wav");
    loadAndWait (*manager.getTrack (0), a);

    // Plays the audio thread: the realtime scope marks the thread and the callback lock is held
    // for the whole edit, as inside a block. The join makes the edit complete before the record is
    // looked at.
    tqtest::JoiningThread audio ([&]
    {
        const tqk::RealtimeScope realtime;
        const TQRenderLock::ScopedLockType block (processor.getCallbackLock());
        edit ([&] { track.setVolume (0.33f); });
    });
    audio.join();

    // The record captured on the realtime thread is marked as still lacking its sample files.
    // Running the message loop fills them in, and only then does the record name the file of track
    // 0.
    EXPECT_TRUE (actions.getRecord (Bank::ring, 0).filesPending);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return ! actions.getRecord (Bank::ring, 0).filesPending; }));
    EXPECT_EQ (actions.getRecord (Bank::ring, 0).tracks[0].sampleFile.getFile(), a);

    // Another thread's bracket inside an open drag joins it, and the drag's end waits for its end.
    actions.startAction();
    track.setPan (-5);
    // Phase 1 means that the other thread has opened its bracket and set the volume, phase 2 that
    // the drag on this thread has called its end. Together they force the order start, start, end,
    // end with the drag ending first.
    std::atomic<int> phase { 0 };
    tqtest::JoiningThread other ([&]
    {
        actions.startAction();
        track.setVolume (0.66f);
        phase = 1;

        while (phase.load() != 2)
            std::this_thread::yield();

        actions.endAction();
    });

    while (phase.load() != 1)
        std::this_thread::yield();

    track.setPan (-7);
    // The other thread's bracket is still open, so this end does not finish the step. It is
    // finished by the other thread's endAction after phase 2.
    actions.endAction();
    phase = 2;
    other.join();
    edit ([&] { track.setPan (20); });

    // This takes back only the separate pan to 20 and shows the joined step complete, with pan -7
    // and volume 0.66. The next undo removes both values at once, back to pan 0 and 0.33, which
    // proves that the two threads made one step.
    actions.undo();
    EXPECT_EQ (track.getSettings().getPan(), -7);
    EXPECT_EQ (track.getSettings().getVolume(), 0.66f);
    actions.undo();
    EXPECT_EQ (track.getSettings().getPan(), 0);
    EXPECT_EQ (track.getSettings().getVolume(), 0.33f);
    actions.undo();
    EXPECT_EQ (track.getSettings().getVolume(), 0.9f);
    // Undoing across the record made on the audio thread must not cost track 0 the sample it had
    // before.
    EXPECT_EQ (manager.getTrack (0)->getSample().getFile().getFile(), a);
}

// A recall from the audio thread arrives in the middle of an open drag. It has to become an undo
// step of its own, cutting the drag into a part before and a part after it, instead of being
// absorbed as a bracket of another thread is.
TEST_F (Actions, ARecallOnTheAudioThreadNeverJoinsADragOnScreen)
{
    actions.saveSnapshot (3);   // the track at 0.9
    edit ([&] { track.setVolume (0.1f); });
    TQSettings::instance().autosaveRemix = true;

    // A drag is open on the message thread when a snapshot key recalls slot 3.
    actions.startAction();
    track.setVolume (0.4f);

    tqtest::JoiningThread audio ([&]
    {
        const tqk::RealtimeScope realtime;
        const TQRenderLock::ScopedLockType block (processor.getCallbackLock());
        actions.loadSnapshot (3);
    });
    audio.join();

    // The volume is part of what a recall brings back, unlike the sample window: the dragged 0.4
    // gives way to the stored 0.9. The still open drag does not make the snapshot count as
    // modified.
    EXPECT_EQ (track.getSettings().getVolume(), 0.9f);
    EXPECT_EQ (actions.getCurrentSnapshot(), 3);
    EXPECT_FALSE (actions.isModifiedSinceSnapshotLoad());

    // The drag goes on and ends; then two edits of their own, each autosaved into slot 3.
    track.setVolume (0.5f);
    // The end of the drag closes a step for the 0.5 set after the recall.
    actions.endAction();
    edit ([&] { track.setVolume (0.2f); });
    EXPECT_TRUE (actions.isModifiedSinceSnapshotLoad());
    edit ([&] { track.setVolume (0.3f); });
    EXPECT_EQ (actions.getRecord (Bank::snapshots, 3).tracks[2].volume, 0.3f);

    // Each undo goes back one step: the edits, the drag after the recall, the recall, the
    // drag before it.
    for (const auto expected : { 0.2f, 0.5f, 0.9f, 0.4f, 0.1f })
    {
        // The volumes went 0.1, 0.4, 0.9, 0.5, 0.2, 0.3. Undo walks this list backwards from 0.3,
        // and a recall merged into the drag would leave out 0.4 or 0.5.
        actions.undo();
        EXPECT_EQ (track.getSettings().getVolume(), expected);
    }

    tqtest::runMessageLoopFor (5);
}

namespace
{
/** Waits, for a short while at most, for a sign that another thread has got to a point. The
    test holds for any order: the wait only gives the faulty order its chance. */
void waitBriefly (const std::function<bool()>& sign)
{
    // Gives up after 300 ms without reporting it. The callers wait while holding the callback
    // lock, so if the other thread needs that lock before it can give the sign, only this limit
    // ends the wait.
    const auto end = juce::Time::getMillisecondCounter() + 300;

    while (! sign() && juce::Time::getMillisecondCounter() < end)
        std::this_thread::yield();
}
} // namespace

// Lets an audio thread edit compete with an undo. The undo has to choose its step and apply it as
// one action: an edit that slipped in between would leave a history that fits neither order.
TEST_F (Actions, AnAudioThreadEditNeverComesBetweenAnUndoAndItsTarget)
{
    edit ([&] { track.setVolume (0.1f); });
    edit ([&] { track.setVolume (0.2f); });

    // The audio thread is inside a block when the undo is asked for, and makes an edit of
    // its own as soon as the undo has chosen its step.
    std::atomic<bool> blockHeld { false };
    tqtest::JoiningThread audio ([&]
    {
        const tqk::RealtimeScope realtime;
        const TQRenderLock::ScopedLockType block (processor.getCallbackLock());
        blockHeld = true;
        // A possible redo is the sign that the undo has moved its position in the ring. An edit
        // made at that moment would hit the gap between choosing the step and applying it.
        waitBriefly ([&] { return actions.canRedo(); });
        edit ([&] { track.setVolume (0.7f); });
    });

    // The undo may start only once the audio thread holds the lock, otherwise the two might never
    // meet.
    while (! blockHeld.load())
        std::this_thread::yield();

    actions.undo();
    audio.join();

    // Either order is a history: the undo then the edit, or the edit then its undo.
    const auto now = track.getSettings().getVolume();
    // If the undo came first, 0.2 went back to 0.1 and the edit then set 0.7, so one more undo
    // gives 0.1. If the edit came first, the undo took 0.7 back to 0.2 and a redo gives 0.7 again.
    // Any other volume means that the two were mixed.
    ASSERT_TRUE (now == 0.7f || now == 0.2f) << now;

    if (now == 0.7f)
    {
        actions.undo();
        EXPECT_EQ (track.getSettings().getVolume(), 0.1f);
    }
    else
    {
        actions.redo();
        EXPECT_EQ (track.getSettings().getVolume(), 0.7f);
    }
}

// Stores a state at 0.25, edits the track to 0.6 and loads the state while an audio thread makes
// an edit. Whether or not that edit leaves an undo step, the 0.6 of the replaced project must stay
// out of reach.
TEST_F (Actions, NoAudioThreadEditDuringAProjectLoadLetsUndoBringBackTheOldProject)
{
    track.setVolume (0.25f);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    edit ([&] { track.setVolume (0.6f); });   // the project the load replaces

    // The audio thread is inside a block when the host loads the state, and makes an edit
    // as soon as the load has emptied the undo ring.
    const auto resets = actions.getNumResets();
    std::atomic<bool> blockHeld { false };
    tqtest::JoiningThread audio ([&]
    {
        const tqk::RealtimeScope realtime;
        const TQRenderLock::ScopedLockType block (processor.getCallbackLock());
        blockHeld = true;
        // A changed reset count tells that the ring has been emptied. The edit then tries to
        // record before the load has finished, when a capture could still hold the old project.
        waitBriefly ([&] { return actions.getNumResets() != resets; });
        // The edit pans track 5, so the volume of track 2 that is checked below depends on the
        // load and the undos alone.
        edit ([&] { manager.getTrack (5)->setPan (12); });
    });

    while (! blockHeld.load())
        std::this_thread::yield();

    // The load comes from a thread that is neither the message thread nor the audio thread. After
    // both are joined the message loop still runs until the reset count has changed, since part of
    // the load may be done there.
    tqtest::JoiningThread host ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();
    audio.join();
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return actions.getNumResets() != resets; }));

    EXPECT_EQ (track.getSettings().getVolume(), 0.25f);

    // Whatever came first, nothing undoes the load itself.
    while (actions.canUndo())
        actions.undo();

    EXPECT_EQ (track.getSettings().getVolume(), 0.25f);
    tqtest::runMessageLoopFor (5);
}

namespace
{
/** A track's sound as the sample editor and the filter show it. */
struct SoundView
{
    // The order of the fields matters: of() and the table of cases fill this struct by position,
    // from the window and fades through lock, tune and filter to the filter switch. A new or moved
    // field has to be changed in both places.
    double start, end, fadeIn, fadeOut;
    bool locked;
    int tune;
    float cutoff, resonance;
    int type;
    bool filterOn;

    static SoundView of (TQTrack& t)
    {
        auto& s = t.getSample();
        const auto& set = t.getSettings();
        return { s.getStartPosition(), s.getEndPosition(), s.getFadeIn(), s.getFadeOut(), s.getLockParams(),
                 set.getTune(), set.getCutoff(), set.getResonance(), (int) set.getFilterType(), set.isFilterActive() };
    }

    /** Gives the track this sound, whatever its lock. */
    void give (TQTrack& t) const
    {
        // The lock comes off first and is set again last, so none of the setters in between meets
        // a locked sound.
        t.getSample().setLockParams (false);
        t.getSample().setWindow (start, end);
        t.getSample().setFades (fadeIn, fadeOut);
        t.setTune (tune);
        t.setFilterFrequency (cutoff, true, false);
        t.setFilterResonance (resonance, true, false);
        t.setFilterType ((TQFilterType) type, true);
        t.setFilterActive (filterOn, true, false);
        t.getSample().setLockParams (locked);
    }

    // Puts all ten values into one text, so that one comparison covers the whole sound and a
    // failure shows which value is off.
    juce::String describe() const
    {
        return juce::String (start) + "-" + juce::String (end) + " fades " + juce::String (fadeIn) + "/" + juce::String (fadeOut)
             + (locked ? " locked" : " free") + " tune " + juce::String (tune) + " filter " + juce::String (cutoff)
             + "/" + juce::String (resonance) + "/" + juce::String (type) + (filterOn ? " on" : " off");
    }
};
} // namespace

// Each case is restored in two ways, by undo and by loading a stored state, and both must give the
// same sound. The cases aim at the order of restoring: a window start of 0.6 behind the present
// end of 0.3, and locks that are on in the stored sound, in the present one or in both.
TEST_F (Actions, UndoAndAStateLoadGiveATrackItsSoundTheSameWay)
{
    loadAndWait (track, writeSample ("sound.wav"));

    struct Case { const char* name; SoundView stored, present; };
    const Case cases[] {
        { "a window wholly after the present one",
          { 0.6, 0.9, 0.1, 0.2, false, 3, 800.0f, 2.0f, 1, true }, { 0.1, 0.3, 0.0, 0.0, false, 0, 150.0f, 1.0f, 0, false } },
        { "a locked sound with its own tune",
          { 0.2, 0.8, 0.0, 0.1, true, 5, 150.0f, 1.0f, 0, false }, { 0.0, 1.0, 0.0, 0.0, true, 0, 150.0f, 1.0f, 0, false } },
        { "a free sound over a locked one",
          { 0.1, 0.7, 0.2, 0.3, false, -4, 2000.0f, 6.0f, 2, true }, { 0.0, 1.0, 0.0, 0.0, true, 7, 500.0f, 3.0f, 1, false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.stored.give (track);
        // Checks that the sound was really taken over before anything is restored to it. The same
        // check follows the edit, so a failure further down points at the restore.
        ASSERT_EQ (SoundView::of (track).describe(), c.stored.describe());

        // Undo of an edit that gave the present sound.
        edit ([&] { c.present.give (track); });
        ASSERT_EQ (SoundView::of (track).describe(), c.present.describe());
        actions.undo();
        EXPECT_EQ (SoundView::of (track).describe(), c.stored.describe()) << "undo";

        // A state stored with the sound, loaded over the present one.
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        // The undo left the stored sound on the track, and it is now in the state block. The other
        // sound is put over it once more, without a bracket, so that the load has something to
        // replace.
        c.present.give (track);
        processor.setStateInformation (state.getData(), (int) state.getSize());
        tqtest::settleUntil ([&] { return (SoundView::of (track).describe()) == (c.stored.describe()); });
        EXPECT_EQ (SoundView::of (track).describe(), c.stored.describe()) << "state load";
    }
}

//==============================================================================
namespace
{
// Writes the snapshots inside a container of their own. The id must be the one readBank opens, and
// the element has to be ended before the writer finishes.
juce::MemoryBlock writeBank (TQActionManager& actions)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    tqk::Writer w (out);
    auto c = w.beginElement (0x1D7560DA);
    actions.serializeSnapshots (c);
    c.endElement();
    w.finish();
    return block;
}

// Reads a bank made by writeBank or put together by hand under the same container id. The stream
// works on the block without copying it, so the block must stay alive during the call.
void readBank (TQActionManager& actions, const juce::MemoryBlock& block)
{
    juce::MemoryInputStream in (block, false);
    tqk::Reader r (in);
    auto c = r.openContainer (0x1D7560DA);
    actions.deserializeSnapshots (c);
}
} // namespace

// Sends a bank through three readers: the bank alone into a second processor, then the whole host
// state into a third, then a preset without a bank over that one. Pan -50 and delay 250 are the
// values to which the damaged bank below is limited, so the ends of the ranges must pass
// unchanged.
TEST_F (Actions, SnapshotBankBytesRoundTrip)
{
    track.setStepActive (3, true);
    track.setStepPan (3, -50);
    track.setPan (-50);
    track.setDelay (250.0);
    track.setQuantization (11, true, false);
    track.setRange ({ 2, 17 });
    track.getSample().setWindow (0.2, 0.6);
    processor.setPerformanceSolo (4, true);
    actions.saveSnapshot (2);
    // Slot 9 is locked but empty, to show that a lock is stored without any content.
    actions.setSnapshotLocked (9, true);
    const auto block = writeBank (actions);

    TQProcessor other;
    auto& second = other.getManager().getActionManager();
    BankEvents heard;
    second.addListener (&heard);
    readBank (second, block);
    // heard is destroyed before the processor it listens to, so it has to be removed here.
    second.removeListener (&heard);

    for (std::uint8_t slot = 0; slot < 24; ++slot)
    {
        const auto r = second.getRecord (Bank::snapshots, slot);
        EXPECT_EQ (r.valid, slot == 2) << (int) slot;
        EXPECT_EQ (r.locked, slot == 9) << (int) slot;
        EXPECT_EQ (r.saved, slot == 2) << (int) slot;
    }

    const auto a = actions.getRecord (Bank::snapshots, 2), b = second.getRecord (Bank::snapshots, 2);
    EXPECT_EQ (describePattern (b.tracks[2].steps), describePattern (a.tracks[2].steps));
    EXPECT_EQ (b.tracks[2].pan, -50);
    EXPECT_EQ (b.tracks[2].delay, 250);
    EXPECT_EQ (b.tracks[2].quantization, 11);
    EXPECT_EQ (b.tracks[2].rangeStart, 2);
    EXPECT_EQ (b.tracks[2].rangeEnd, 17);
    EXPECT_EQ (b.tracks[2].sampleStart, 0.2);
    EXPECT_EQ (b.tracks[2].sampleEnd, 0.6);
    EXPECT_EQ (b.soloFlags, a.soloFlags);
    EXPECT_EQ (b.masterVolume, a.masterVolume);
    EXPECT_EQ (second.getCurrentSnapshot(), TQActionManager::noSnapshot);   // never current after a read
    // Only the slot with content is announced, followed by the current snapshot. The lock that
    // came in for the empty slot 9 brings no call.
    EXPECT_EQ (heard.take(), juce::StringArray ({ "slot 2", "current" }));

    // The bank travels in the host state; a preset without it empties the bank.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    TQProcessor third;
    third.setStateInformation (state.getData(), (int) state.getSize());
    auto& restored = third.getManager().getActionManager();
    EXPECT_TRUE (restored.getRecord (Bank::snapshots, 2).valid);
    EXPECT_TRUE (restored.getRecord (Bank::snapshots, 9).locked);
    EXPECT_EQ (restored.getRecord (Bank::snapshots, 2).tracks[2].pan, -50);

    tqtest::PresetContent empty;
    const auto preset = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("no bank.tqp");
    ASSERT_TRUE (tqtest::PresetLibraryWriter::writePreset (preset, empty));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (preset.loadFileAsData (bytes));
    juce::MemoryInputStream in (bytes, false);
    tqk::Reader reader (in);
    third.getManager().loadState (reader, true, LoadingMode::everything);
    EXPECT_FALSE (restored.getRecord (Bank::snapshots, 2).valid);
    // The lock goes with the bank: a preset without one also unlocks slot 9, which held nothing
    // else.
    EXPECT_FALSE (restored.getRecord (Bank::snapshots, 9).locked);
}

// Writes two slots by hand. Slot 5 lacks track 3 and must come out empty, while slot 6 has all its
// tracks but values out of range, which must be corrected without giving up the slot.
TEST_F (Actions, DamagedSnapshotSlotsAreEmptiedOrBroughtIntoRange)
{
    using Ids = TQTrackState;
    constexpr std::uint32_t slot5 = 0xF7270878, slot6 = 0xFA270D31;

    // missingTrack is the index of the track to leave out, or -1 for none. wild puts the same bad
    // values into each track written, so the checks may look at any one of them.
    auto writeSlot = [] (tqk::Writer& bank, std::uint32_t id, int missingTrack, bool wild)
    {
        auto slot = bank.beginElement (id);
        slot.write (0x60785EF2, true);    // saved
        slot.write (0xEF0D7842, true);    // locked
        slot.write (0x5FC26BFD, true);    // valid

        for (int t = 0; t < 8; ++t)
        {
            if (t == missingTrack)
                continue;

            auto track = slot.beginElement (Ids::trackElementIds[(size_t) t]);

            if (wild)
            {
                // Values outside their range are brought to the nearest limit: pan -100 becomes
                // -50, delay 9999 becomes 250 and volume 7 becomes 1. The quantization of 40 falls
                // back to sixteenth notes instead.
                track.write (Ids::quantizationId, (std::int32_t) 40);
                track.write (Ids::panId, (std::int8_t) -100);
                track.write (Ids::delayId, (std::int32_t) 9999);
                track.write (0xBD4FB077, (std::uint8_t) 20);   // range start after its end
                track.write (0xC387A7D2, (std::uint8_t) 5);
                track.write (Ids::volumeId, 7.0f);
                // The two reversed pairs are treated differently. The range 20 to 5 is swapped to
                // 5 to 20, while the window 0.9 to 0.1 keeps its start and has its end raised to
                // 0.9.
                track.write (Ids::startPositionId, 0.9);
                track.write (Ids::endPositionId, 0.1);
                // In the first row both 0 and 9 come back as 4, and in the second row the 2 comes
                // back as 3.
                track.writeRaw (Ids::joinGroupsId, TQTrackBase::JoinGroups { { { 0, 9, 4, 4, 4, 4, 4, 4 }, { 2, 3, 3, 3, 3, 3, 3, 3 } } });
            }

            auto pattern = track.beginElement (Ids::patternId);
            pattern.writeArray (Ids::stepArrayId, 32, [wild] (size_t i, tqk::RecordWriter& r)
            {
                // Only step 4 gets fields, the other 31 records stay empty. Its density of 9 is
                // limited to 5, and the join from 7 to 2 is reduced to the step itself, 4 to 4.
                if (wild && i == 4)
                {
                    r.write (Ids::stepDensityId, (std::uint8_t) 9);
                    r.write (Ids::stepJoinStartId, (std::uint8_t) 7);   // a join that does not bracket its step
                    r.write (Ids::stepJoinEndId, (std::uint8_t) 2);
                }
            });
            pattern.endElement();
            track.endElement();
        }

        slot.endElement();
    };

    juce::MemoryBlock block;

    {
        // The block around this stream ends it before the bytes are read. A JUCE
        // MemoryOutputStream reserves more than it needs and trims its target to the written size
        // when it is flushed or destroyed.
        juce::MemoryOutputStream out (block, false);
        tqk::Writer w (out);
        auto bank = w.beginElement (0x1D7560DA);
        writeSlot (bank, slot5, 3, false);
        writeSlot (bank, slot6, -1, true);
        bank.endElement();   // the other 22 slots are missing: each is emptied on its own
        w.finish();
    }

    // Fills slot 0, which the hand-written bank does not contain, so that the read has something
    // to empty there.
    actions.saveSnapshot (0);
    events.take();
    readBank (actions, block);

    const auto five = actions.getRecord (Bank::snapshots, 5);
    EXPECT_FALSE (five.valid);
    EXPECT_FALSE (five.locked);
    // The failed slot loses its content and its lock, but the saved flag keeps the value that was
    // read.
    EXPECT_TRUE (five.saved);
    // Slot 5 must be announced exactly twice, one call right after the other. The search from
    // first + 2 makes sure that there is no third.
    const auto first = events.calls.indexOf ("slot 5");
    EXPECT_EQ (events.calls[first + 1], "slot 5");
    EXPECT_EQ (events.calls.indexOf ("slot 5", false, first + 2), -1);
    EXPECT_FALSE (actions.getRecord (Bank::snapshots, 0).valid);

    const auto six = actions.getRecord (Bank::snapshots, 6);
    ASSERT_TRUE (six.valid);
    const auto& t = six.tracks[1];
    EXPECT_EQ (t.quantization, TQPlayhead::sixteenthNote);
    EXPECT_EQ (t.pan, -50);
    EXPECT_EQ (t.delay, 250);
    EXPECT_EQ (t.rangeStart, 5);
    EXPECT_EQ (t.rangeEnd, 20);
    EXPECT_EQ (t.volume, 1.0f);
    EXPECT_EQ (t.sampleStart, 0.9);
    EXPECT_EQ (t.sampleEnd, 0.9);
    EXPECT_EQ (t.joinGroups[0][0], 4);
    EXPECT_EQ (t.joinGroups[0][1], 4);
    EXPECT_EQ (t.joinGroups[1][0], 3);
    EXPECT_EQ (t.steps[4].density, 5);
    EXPECT_EQ (t.steps[4].joinStart, 4);
    EXPECT_EQ (t.steps[4].joinEnd, 4);
}

//==============================================================================
namespace
{
/** Presets whose every track plays every fourth step with a sample of its own. */
struct UndoOfRolls : Actions
{
    // Prepares presets that use other samples than the one on the track, then gives the track a
    // sound of its own that the undos have to bring back. The base SetUp comes first, as it adds
    // the listener that the destructor removes.
    void SetUp() override
    {
        Actions::SetUp();
        samplePaths = tqtest::PresetLibraryWriter::writeSamples (TQPaths::instance().getLibraryRoot(), 1, 9);
        tqtest::PresetContent c;

        for (auto& t : c.tracks)
        {
            for (int i = 0; i < 32; i += 4)
                t.steps[(size_t) i].active = true;

            t.samplePath = samplePaths[1];
        }

        for (int i = 0; i < 4; ++i)
        {
            const auto key = "UUndo Source " + juce::String (i);
            ASSERT_TRUE (tqtest::PresetLibraryWriter::writePreset (presets.getPresetFile (key), c));
            presets.indexPreset (key, 2, { 1, 255, 255 });
            written.push_back (key);
        }

        manager.setGlobalComplexityPercentage (40, false, false);
        own = writeSample ("own.wav");
        loadAndWait (track, own);
        // The window and the fades are sums of powers of two, 0.375 being 1/4 + 1/8. They are
        // exact in binary, so the comparisons in expectOwnSound need no tolerance.
        track.getSample().setWindow (0.375, 0.625);
        track.getSample().setFades (0.125, 0.25);
    }

    // Removes the preset files again. Other tests of this fixture family count on an empty
    // library, where the first roll finds no preset and records nothing. A preset left behind
    // could give them one undo step too many.
    void TearDown() override
    {
        for (auto& k : written)
            presets.getPresetFile (k).deleteFile();
    }

    // Waits for the file first and then for the window, because a loaded file starts from the
    // whole window and the recorded one is set after that. The window start serves as the sign
    // that this has happened.
    void expectOwnSound()
    {
        ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return track.getSample().isLoaded() && track.getSample().getFile().getFile() == own; }));
        tqtest::settleUntil ([&] { return (track.getSample().getStartPosition()) == (0.375); });
        EXPECT_EQ (track.getSample().getStartPosition(), 0.375);
        EXPECT_EQ (track.getSample().getEndPosition(), 0.625);
        EXPECT_EQ (track.getSample().getFadeIn(), 0.125);
        EXPECT_EQ (track.getSample().getFadeOut(), 0.25);
    }

    TQPresetManager& presets = manager.getPresetManager();
    std::vector<juce::String> samplePaths, written;
    juce::File own;
};
} // namespace

TEST_F (UndoOfRolls, UndoRestoresTheSampleWindowExactly)
{
    // The two rolls are called without a bracket and have to record their undo step themselves.
    // The preset load gets its step from edit().
    const std::vector<std::pair<const char*, std::function<void()>>> edits
    {
        { "roll", [&] { manager.rollTracks (0, false, TQDiceMode::random, TQGenerationSelection::all); } },
        { "sounds roll", [&] { manager.rollTracks (3, false, TQDiceMode::random, TQGenerationSelection::sounds); } },
        { "preset load", [&] { edit ([&] { manager.loadPreset (written[0], LoadingMode::everything); }); } },
    };

    for (const auto& [name, change] : edits)
    {
        SCOPED_TRACE (name);
        change();
        // Waits until another file has replaced the own one. Undoing earlier could find the old
        // sample still in place and pass without a restore. Each round ends with the own sound
        // back, which the next one needs as its start.
        ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return track.getSample().isLoaded() && track.getSample().getFile().getFile() != own; }));
        EXPECT_EQ (track.getSample().getStartPosition(), 0.0);

        actions.undo();
        expectOwnSound();
    }
}

// An empty slot as the program writes it is read from its bytes at once; the bank read must
// be what the element reader gives for the same bytes, also for slots that only look alike.
TEST_F (Actions, EmptySlotsReadInMemoryAsThroughAStream)
{
    // Only slot 2 has content and only slot 9 a lock, so the first slot in the written bank is an
    // empty one. Its elements are the three flags alone, and their ids can be learned from it.
    actions.saveSnapshot (2);
    actions.setSnapshotLocked (9, true);
    const auto written = writeBank (actions);

    // The slot ids and an empty slot's three flag ids, as the writer lays them out.
    std::vector<std::uint32_t> slotIds, flagIds;
    {
        juce::MemoryInputStream in (written, false);
        tqk::Reader r (in);
        auto bank = r.openContainer (0x1D7560DA);
        bank.forEachElement ([&slotIds] (const tqk::Reader::ElementInfo& e) { slotIds.push_back (e.id); });
        auto slot = bank.openContainer (slotIds.at (0));
        slot.forEachElement ([&flagIds] (const tqk::Reader::ElementInfo& e) { flagIds.push_back (e.id); });
    }

    ASSERT_EQ (slotIds.size(), 24u);
    ASSERT_EQ (flagIds.size(), 3u);
    const auto saved = flagIds[0], locked = flagIds[1], valid = flagIds[2];

    // Slots that differ from an empty one in a byte or an element: each reader decides alike.
    const std::function<void (tqk::Writer&)> slots[]
    {
        // After two plain slots come a flag stored as the number 7, flags in another order, a
        // valid flag written as a number, a second saved flag at the end, a missing valid flag, a
        // valid slot without tracks, a saved flag written as a float, and a slot with nothing in
        // it.
        [&] (tqk::Writer& w) { w.write (saved, false); w.write (locked, false); w.write (valid, false); },
        [&] (tqk::Writer& w) { w.write (saved, true); w.write (locked, true); w.write (valid, false); },
        [&] (tqk::Writer& w) { w.write (saved, (std::uint8_t) 7); w.write (locked, false); w.write (valid, false); },
        [&] (tqk::Writer& w) { w.write (locked, true); w.write (saved, true); w.write (valid, false); },
        [&] (tqk::Writer& w) { w.write (saved, true); w.write (locked, false); w.write (valid, (std::uint8_t) 0); },
        [&] (tqk::Writer& w) { w.write (saved, true); w.write (locked, true); w.write (valid, false); w.write (saved, false); },
        [&] (tqk::Writer& w) { w.write (saved, true); w.write (locked, true); },
        [&] (tqk::Writer& w) { w.write (saved, true); w.write (locked, true); w.write (valid, true); },
        [&] (tqk::Writer& w) { w.write (saved, 1.0f); w.write (locked, true); w.write (valid, false); },
        [] (tqk::Writer&) {},
    };

    juce::MemoryBlock handWritten;
    {
        juce::MemoryOutputStream out (handWritten, false);
        tqk::Writer w (out);
        auto bank = w.beginElement (0x1D7560DA);

        for (size_t i = 0; i < slotIds.size(); ++i)
        {
            // Leaving out one slot tests the absent case as well. The ten patterns repeat over the
            // 24 slots, so the one skipped here, number 3, is still written for slots 3 and 23.
            if (i == 13)
                continue;   // a slot left out

            auto slot = bank.beginElement (slotIds[i]);
            slots[i % std::size (slots)] (slot);
            slot.endElement();
        }

        bank.endElement();
        w.finish();
    }

    for (const auto* block : std::array<const juce::MemoryBlock*, 2> { &written, &handWritten })
    {
        auto readWith = [] (juce::InputStream& in)
        {
            tqk::Reader r (in);
            auto bank = r.openContainer (0x1D7560DA);
            return TQSnapshotState::read (bank);
        };

        juce::MemoryInputStream memory (*block, false);
        // The buffered stream hides that the bytes lie in memory, so the reader has to take them
        // through the general path. The small buffer of 64 bytes makes it refill often, and the
        // last argument lets it delete the inner stream.
        juce::BufferedInputStream buffered (new juce::MemoryInputStream (*block, false), 64, true);
        const auto fast = readWith (memory), general = readWith (buffered);

        for (size_t slot = 0; slot < 24; ++slot)
        {
            SCOPED_TRACE (slot);
            const auto& a = fast->slots[slot];
            const auto& b = general->slots[slot];
            EXPECT_EQ (a.saved, b.saved);
            EXPECT_EQ (a.locked, b.locked);
            EXPECT_EQ (a.valid, b.valid);
            // Compares only whether both readers made tracks for the slot, not what the tracks
            // hold.
            EXPECT_EQ (a.tracks != nullptr, b.tracks != nullptr);
            EXPECT_EQ (a.masterVolume, b.masterVolume);
            EXPECT_EQ (fast->failed[slot], general->failed[slot]);
            EXPECT_EQ (fast->flagsRead[slot], general->flagsRead[slot]);
        }

        // Two readers could agree and both be wrong, so the bank with known content is also
        // checked against what was saved.
        if (block == &written)
        {
            EXPECT_TRUE (fast->slots[2].valid);
            EXPECT_TRUE (fast->slots[9].locked);
            EXPECT_FALSE (fast->slots[9].valid);
        }
    }
}
