/*
 * Checks the two-way link between the program's own controls and the parameters that a host sees:
 * edits must arrive as echoes, and host writes must become edits without being sent back. A test
 * typically edits a track, the manager or the controls manager, pumps the message loop so that
 * queued echoes and work are delivered, and then compares what HostLog or PatternCount recorded.
 * Order matters, since the log is emptied before the step under test and a check made before
 * pumping tells synchronous work from queued work. Other tests cover resets, undo, range setters
 * and rolls from several threads.
 */
#include "TQMessageLoop.h"
#include "TQPresetLibraryWriter.h"
#include "TQProcessor.h"
#include "TQSettings.h"
#include "TQTrack.h"
#include "TQJoiningThread.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
/** What a host sees of the plug-in's parameters. */
struct HostLog : juce::AudioProcessorListener
{
    // The thread and the lock state are stored with the call, because they can only be known while
    // the callback runs.
    struct Call { int index; float value; bool onMessageThread; bool underRenderLock; };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        calls.push_back ({ index, value, juce::MessageManager::getInstance()->isThisTheMessageThread(),
                           TQRenderLock::isHeldByThisThread() });
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override   { ++gestures; }

    // Empties the log as it hands it over, so the next check sees only calls made after this one.
    std::vector<Call> take()   { auto c = calls; calls.clear(); return c; }

    std::vector<Call> calls;
    int gestures = 0;
};

// Serves as a count of rolls: one roll of the watched track is expected to give one patternChanged
// call, so a second roll shows as 2.
struct PatternCount : TQTrack::Listener
{
    void patternChanged (bool) override   { ++count; }
    int count = 0;
};

/** A processor as the plug-ins build it: with its host parameters, watched by a host. */
struct Controls : ::testing::Test
{
    Controls()            { processor.addListener (&host); }
    // The listener goes first, since host is declared after processor and so is destroyed before
    // it. The loop then runs while the processor still exists, which lets leftover posted work
    // finish before the next test.
    ~Controls() override  { processor.removeListener (&host); tqtest::runMessageLoopFor (5); }

    // The id is the same number as the index in HostLog. It needs a processor built with true,
    // because getHostParameters() is null otherwise.
    TQHostParameterSet::ExposedParameter& parameter (int id)   { return *processor.getHostParameters()->getParameter (id); }
    TQTrack& track (int i)                                      { return *manager.getTrack (i); }

    // Takes a zero-based track. It only switches steps on, so steps that are already active stay
    // so.
    void giveStepsTo (int i, std::initializer_list<int> active)
    {
        for (int s : active)
            track (i).setStepActive ((std::uint8_t) s, true);
    }

    // Must stay the first member: the two references below are taken from it, and members are
    // initialised in the order of declaration.
    TQProcessor processor { true };
    TQManager& manager = processor.getManager();
    TQControlsManager& controls = manager.getControlsManager();
    HostLog host;
};

// Blocks the calling thread until fn has ended. When that is the message thread, nothing posted to
// it can be delivered meanwhile, so a check straight after the call still sees queued work as
// pending. For the same reason fn must not wait for the message thread.
void onOtherThread (const std::function<void()>& fn)
{
    std::thread t (fn);
    t.join();
}
} // namespace

TEST_F (Controls, EchoesReachTheHostOnTheMessageThreadOnlyAndNeverUnderARenderLock)
{
    struct Case { const char* what; int index; float value; std::function<void()> edit; };
    // An index is the start of a block plus a zero-based track: volumes start at 1, so track (2)
    // is 3, and pans start at 9, so track (4) is 13. Mutes start at 41, filters at 75, and 0 is
    // the master volume. Pan 25 is expected as 0.75, where a centred pan is 0.5.
    const std::vector<Case> cases {
        { "volume", 3, 0.5f,      [this] { track (2).setVolume (0.5f); } },
        { "pan", 9 + 4, 0.75f,    [this] { track (4).setPan (25); } },
        { "mute", 41 + 1, 1.0f,   [this] { track (1).setMute (true); } },
        { "filter", 75 + 7, 1.0f, [this] { track (7).setFilterActive (true, true, false); } },
        { "master", 0, 0.5f,      [this] { manager.setMasterVolume (0.5f); } },
    };

    for (auto& c : cases)
    {
        // The message thread goes first and leaves the control at its non-zero value, so the 0.0
        // written from the other thread afterwards is a real change.
        for (bool elsewhere : { false, true })
        {
            SCOPED_TRACE (juce::String (c.what) + (elsewhere ? " from another thread" : " on the message thread"));
            host.take();

            if (elsewhere)
            {
                // A change from a pool job or the audio thread waits for the message loop.
                onOtherThread ([this, &c] { controls.setValueNotifyingHost (c.index, 0.0f); });
                EXPECT_TRUE (host.calls.empty());
                ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return ! host.calls.empty(); }));
            }
            else
            {
                c.edit();
                tqtest::runMessageLoopFor (5);   // track setters hold the track lock: their echo waits
            }

            const auto calls = host.take();
            ASSERT_EQ (calls.size(), 1u);
            EXPECT_EQ (calls[0].index, c.index);
            EXPECT_FLOAT_EQ (calls[0].value, elsewhere ? 0.0f : c.value);
            EXPECT_TRUE (calls[0].onMessageThread);
            EXPECT_FALSE (calls[0].underRenderLock);
        }
    }

    // Outside any lock on the message thread the host hears at once, inside one gesture.
    const int gesturesBefore = host.gestures;
    controls.setValueNotifyingHost (83, 0.25f);
    // No message loop has run since the call, so this entry can only have been made synchronously.
    ASSERT_EQ (host.calls.size(), 1u);
    EXPECT_EQ (host.gestures, gesturesBefore + 1);
}

TEST_F (Controls, QueuedEchoesKeepOnlyTheLatestValueOfEachParameterInOrder)
{
    onOtherThread ([this]
    {
        // Parameter 5 is written before and after 6. Its first value, 0.1, is replaced, and it
        // takes the place of its last write, so the host hears 6 and then 5 with 0.3.
        controls.setValueNotifyingHost (5, 0.1f);
        controls.setValueNotifyingHost (6, 0.2f);
        controls.setValueNotifyingHost (5, 0.3f);
    });

    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return host.calls.size() >= 2; }));
    // The wait above ends at the second call; this extra time lets a surplus third one arrive and
    // fail the count.
    tqtest::runMessageLoopFor (10);
    const auto calls = host.take();
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0].index, 6);
    EXPECT_EQ (calls[1].index, 5);
    EXPECT_FLOAT_EQ (calls[1].value, 0.3f);
}

TEST (ControlsWithoutHost, TheStandaloneProgramMakesNoHostCallsAndEveryOperationWorks)
{
    // Built with false, the processor has no host parameters, yet the same operations are called
    // on it as in a plug-in.
    TQProcessor processor { false };
    HostLog host;
    processor.addListener (&host);
    auto& controls = processor.getManager().getControlsManager();

    EXPECT_EQ (processor.getHostParameters(), nullptr);
    EXPECT_TRUE (processor.getParameters().isEmpty());

    processor.getManager().getTrack (0)->setVolume (0.3f);
    onOtherThread ([&] { controls.setValueNotifyingHost (1, 0.3f); });
    controls.resetMixer();
    // Track 0 stands for all tracks here, and a single track is counted from 1.
    controls.setTemporarilyRandomForTrack (true, 0, true, false);
    controls.setTemporarilyRandomForTrack (false, 0, true, false);
    // Gives the echo requested on the other thread its chance to be delivered, without which the
    // empty log would prove nothing.
    ASSERT_TRUE (tqtest::deliverPostedCalls());

    EXPECT_TRUE (host.calls.empty());
    // The volume was set to 0.3 above, so 0.9 shows that resetMixer() did its work without host
    // parameters.
    EXPECT_FLOAT_EQ (processor.getManager().getTrack (0)->getSettings().getVolume(), 0.9f);
    processor.removeListener (&host);
}

TEST (ControlsLifetime, AnEchoQueuedForAnInstanceThatIsGoneIsDropped)
{
    auto processor = std::make_unique<TQProcessor> (true);
    HostLog host;
    processor->addListener (&host);
    auto& controls = processor->getManager().getControlsManager();

    // Fills the queue with echoes for indices 0 to 83 and a roll. The message thread is held in
    // the join, so all of it is still waiting when the processor is destroyed.
    onOtherThread ([&]
    {
        for (int i = 0; i < 84; ++i)
            controls.setValueNotifyingHost (i, 0.5f);
        controls.randomize (0, false);
    });

    processor->removeListener (&host);
    // From here on controls refers to a destroyed object and must not be used.
    processor.reset();
    ASSERT_TRUE (tqtest::deliverPostedCalls());   // whatever was queued is delivered, and touches nothing
    EXPECT_TRUE (host.calls.empty());
}

// Most hundredths have no exact float. 29 / 100, for example, is stored slightly below 0.29, so
// cutting off the fraction of its exact product with 100 would give 28, while rounding gives 29.
TEST_F (Controls, ComplexityFromTheHostIsRoundedSoThatEveryPercentSurvivesTheProgramsOwnEcho)
{
    for (int percent = 0; percent <= 100; ++percent)
    {
        manager.setGlobalComplexityPercentage ((std::uint8_t) percent, true, false);
        tqtest::runMessageLoopFor (1);
        const auto calls = host.take();

        // The host writes back what it was told.
        for (auto& c : calls)
            if (c.index == 83)
                parameter (83).setValue (c.value);

        // Writes the percentage once more as a host would compute it, so that both the echoed
        // value and the plain quotient must lead back to the same number.
        parameter (83).setValue ((float) percent / 100.0f);
        EXPECT_EQ (manager.getGlobalComplexityPercentage(), percent);
        EXPECT_EQ (parameter (83).getText (parameter (83).getValue(), 16), juce::String (percent));
    }
}

TEST_F (Controls, DiceTriggersRollOnARisingEdgeOnlyAndAreNeverEchoed)
{
    manager.setDiceMode (TQDiceMode::remix);   // a roll varies the pattern: no library needed
    giveStepsTo (0, { 0, 4, 8, 12, 16 });
    PatternCount rolls;
    track (0).addListener (&rolls);

    struct Case { std::vector<float> values; int expectedRolls; };
    // A value counts as high from 0.5 upwards, and only a change from low to high rolls. In the
    // fifth row 0.4 is low, 0.6 rolls, 0.7 stays high, 0.2 goes low and 0.5 rolls again, which
    // makes 2. In the last row 0.49 is still low, so there is no roll.
    const Case cases[] = {
        { { 1.0f }, 1 },
        { { 1.0f, 1.0f, 1.0f }, 1 },
        { { 1.0f, 0.0f }, 1 },
        { { 1.0f, 0.0f, 1.0f }, 2 },
        { { 0.4f, 0.6f, 0.7f, 0.2f, 0.5f }, 2 },
        { { 0.0f, 0.49f }, 0 },
    };

    for (auto& c : cases)
    {
        // The trigger keeps its level between cases. After a row that ends high, the next 1.0
        // would otherwise be no rising edge.
        parameter (58).setValue (0.0f);   // track 1's trigger, from low
        tqtest::runMessageLoopFor (5);
        rolls.count = 0;
        host.take();

        for (auto v : c.values)
            parameter (58).setValue (v);

        tqtest::settleUntil ([&] { return (rolls.count) == (c.expectedRolls); });
        EXPECT_EQ (rolls.count, c.expectedRolls) << c.values.size() << " values";

        // Indices 57 to 65 are the dice triggers, 57 for all tracks and 58 to 65 for single ones.
        // Other parameters may be echoed here.
        for (auto& call : host.take())
            EXPECT_FALSE (call.index >= 57 && call.index <= 65) << call.index;
    }

    track (0).removeListener (&rolls);
}

TEST_F (Controls, ARollAskedForOffTheMessageThreadIsCarriedOutOnIt)
{
    manager.setDiceMode (TQDiceMode::remix);
    giveStepsTo (0, { 0, 4, 8, 12, 16 });
    manager.setSelectedTrack (1);
    PatternCount rolls;
    track (0).addListener (&rolls);

    struct Case { const char* what; std::function<void()> ask; };
    // Each trigger is written low and then high so that the edge exists whatever level it had
    // before. All three requests include track 1, the one being watched.
    const Case cases[] = {
        { "trigger of all", [this] { parameter (57).setValue (0.0f); parameter (57).setValue (1.0f); } },
        { "trigger of track 1", [this] { parameter (58).setValue (0.0f); parameter (58).setValue (1.0f); } },
        { "dice entry point", [this] { controls.randomize (1, false); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        tqtest::runMessageLoopFor (5);
        rolls.count = 0;
        // Taken afresh for each case, since the roll of the case before has changed the pattern.
        const auto start = track (0).getPatternState().steps;
        onOtherThread (c.ask);
        EXPECT_TRUE (track (0).getPatternState().steps == start);   // nothing rolled on that thread
        EXPECT_TRUE (tqtest::runMessageLoopUntil ([&] { return rolls.count > 0; }));
        tqtest::settleUntil ([&] { return (rolls.count) == (1); });
        EXPECT_EQ (rolls.count, 1);
    }

    track (0).removeListener (&rolls);
}

TEST_F (Controls, InstantOverAllTracksRestoresEveryPatternAndTellsTheHost)
{
    manager.setDiceMode (TQDiceMode::remix);

    // Gives each track its own pattern, such as 0, 8, 16 for the first and 7, 15, 23 for the last,
    // so a pattern restored to the wrong track would be noticed.
    for (int i = 0; i < 8; ++i)
        giveStepsTo (i, { i, i + 8, i + 16 });

    track (1).setLinearGroupActive (true);
    track (2).setLinearGroupActive (true);
    // A locked track must be passed over: it neither rolls nor shows as temporarily random.
    track (5).setLockTrack (true);

    std::vector<TQTrackBase::Pattern> before;
    for (int i = 0; i < 8; ++i)
        before.push_back (track (i).getPatternState().steps);

    host.take();
    controls.setTemporarilyRandomForTrack (true, 0, true, false);

    // A roll may happen to leave a track as it was, so the test asks only that at least one
    // differs.
    int changed = 0;
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (track (i).getSettings().isTemporarilyRandom(), i != 5) << i;
        changed += track (i).getPatternState().steps == before[(size_t) i] ? 0 : 1;
    }
    EXPECT_GT (changed, 0);

    // If this second start stored the patterns again, it would keep the rolled ones, and the
    // comparison with before further down would fail.
    controls.setTemporarilyRandomForTrack (true, 0, true, false);   // already on: rolls nothing more
    controls.setTemporarilyRandomForTrack (false, 0, true, false);

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_FALSE (track (i).getSettings().isTemporarilyRandom()) << i;
        EXPECT_TRUE (track (i).getPatternState().steps == before[(size_t) i]) << i;
    }

    std::vector<float> sent;
    for (auto& c : host.take())
        if (c.index == 66)
            sent.push_back (c.value);

    // The repeated start is still reported to the host although it rolls nothing, hence 1, 1 and
    // then 0 for the end.
    EXPECT_EQ (sent, (std::vector<float> { 1.0f, 1.0f, 0.0f }));

    // From the host: nothing is sent back, and the work is done on the message thread.
    onOtherThread ([this] { parameter (67).setValue (1.0f); });
    // Read before the loop has run, so the request must still be waiting.
    EXPECT_FALSE (track (0).getSettings().isTemporarilyRandom());
    EXPECT_TRUE (tqtest::runMessageLoopUntil ([this] { return track (0).getSettings().isTemporarilyRandom(); }));
    EXPECT_FLOAT_EQ (parameter (67).getValue(), 1.0f);
    // Written on the message thread, so it takes effect at once and the pattern can be compared
    // without pumping.
    parameter (67).setValue (0.0f);
    EXPECT_TRUE (track (0).getPatternState().steps == before[0]);

    for (auto& c : host.take())
        EXPECT_NE (c.index, 67);
}

TEST_F (Controls, AnInstantGestureLeavesTheUndoRingAndTheCurrentSnapshotAsTheyWere)
{
    auto& actions = manager.getActionManager();
    // This setting belongs to a shared instance that outlives the test, so its old value is kept
    // and put back at the end.
    auto& autosave = TQSettings::instance().autosaveRemix;
    const bool autosaveBefore = autosave.load();
    autosave = true;

    manager.setDiceMode (TQDiceMode::remix);

    for (int i = 0; i < 8; ++i)
        giveStepsTo (i, { i, i + 8 });

    // Saving and then loading the same slot makes it the current snapshot, the one that the edit
    // below is autosaved into.
    actions.saveSnapshot (2);
    actions.loadSnapshot (2);

    actions.startAction();   // the last real edit, autosaved into the current snapshot
    track (3).setStepActive (30, true);
    actions.endAction();

    // Read after the edit, so it already holds step 30. A rolled pattern autosaved during the
    // gesture would make the second reading differ.
    const auto stored = actions.getRecord (TQActionManager::Bank::snapshots, 2);

    controls.setTemporarilyRandomForTrack (true, 0, true, false);
    controls.setTemporarilyRandomForTrack (false, 0, true, false);

    const auto after = actions.getRecord (TQActionManager::Bank::snapshots, 2);

    for (size_t t = 0; t < 8; ++t)
        EXPECT_TRUE (after.tracks[t].steps == stored.tracks[t].steps) << t;

    // One undo takes back the real edit: the gesture left no step of its own.
    ASSERT_TRUE (actions.canUndo());
    actions.undo();
    EXPECT_FALSE (track (3).getStep (30).active);
    // Step 3 was set by giveStepsTo before the action began, so a single undo must leave it on.
    EXPECT_TRUE (track (3).getStep (3).active);

    autosave = autosaveBefore;
}

TEST_F (Controls, RangeSettersFollowTheGridOfTrackOne)
{
    track (3).setQuantization (8, true, false);   // a triplet track
    ASSERT_TRUE (track (3).getSettings().isTripletMode());

    struct Case { std::uint8_t selected; bool last; std::uint8_t step; int track; int expectedStart, expectedEnd; };
    // The rows build on each other, because each track keeps its range. selected counts from 1
    // with 0 for all, while track is zero-based. The triplet track has steps 0 to 23 where a
    // straight one has 0 to 31, so a step is scaled by 24 / 32: 16 becomes 12 and 4 becomes 3. In
    // the fifth row a first step of 20 lies above the end at 16, so the range stays 4 to 16.
    const Case cases[] = {
        { 4, true, 31, 3, 0, 23 },     // one triplet track: limited to its grid
        { 0, true, 16, 3, 0, 12 },     // all: converted from track 1's straight grid
        { 0, true, 16, 0, 0, 16 },
        { 0, false, 4, 3, 3, 12 },
        { 1, false, 20, 0, 4, 16 },    // above the range end: nothing
        { 1, true, 31, 0, 4, 31 },
        { 1, false, 32, 0, 4, 31 },    // after every last step (a controller at 127): nothing
    };

    for (auto& c : cases)
    {
        manager.setSelectedTrack (c.selected);

        if (c.last)
            controls.setLastStep (c.step);
        else
            controls.setFirstStep (c.step);

        const auto range = track (c.track).getPatternState().range;
        EXPECT_EQ ((int) range.start, c.expectedStart) << (int) c.step;
        EXPECT_EQ ((int) range.end, c.expectedEnd) << (int) c.step;
    }
}

TEST_F (Controls, LaneDiceDrawFromTheComplexityTablesAndResetsRestoreTheDefaults)
{
    manager.setSelectedTrack (2);

    // lo and hi are the inclusive limits for a drawn value. At complexity 0 both fall on the
    // lane's default, 100 for volume and 0 for pan, so the dice can change nothing.
    struct Case { TQSequencerMode lane; int complexity; int lo, hi; };
    const Case cases[] = {
        { TQSequencerMode::volume, 40, 70, 110 },
        { TQSequencerMode::volume, 0, 100, 100 },
        { TQSequencerMode::pan, 40, -20, 20 },
        { TQSequencerMode::pan, 0, 0, 0 },
    };

    for (auto& c : cases)
    {
        manager.setGlobalComplexityPercentage ((std::uint8_t) c.complexity, false, false);
        controls.randomizeLane (c.lane, true);
        const auto steps = track (1).getPatternState().steps;

        for (auto& s : steps)
        {
            const int v = c.lane == TQSequencerMode::volume ? s.volume : s.pan;
            EXPECT_GE (v, c.lo);
            EXPECT_LE (v, c.hi);
        }

        // resetSelectedTab() works on the lane that is currently shown, so the mode has to be set
        // before it.
        manager.setSequencerMode (c.lane);
        controls.resetSelectedTab();

        for (auto& s : track (1).getPatternState().steps)
            EXPECT_EQ (c.lane == TQSequencerMode::volume ? (int) s.volume : (int) s.pan,
                       c.lane == TQSequencerMode::volume ? 100 : 0);
    }
}

TEST_F (Controls, PitchResetWithLockedOutputNotesIsOneUndoStepToTheFixedNote)
{
    manager.setSelectedTrack (3);
    manager.setLockMidiOutputNotes (true);
    // 36 is the note that the reset must use while the output notes are locked. Step 5 gets 70 so
    // that the reset has something to change and the undo something to bring back.
    track (2).getDice().setFixedValueStepper (TQSequencerMode::pitch, 36, false, false, false);
    track (2).setStepPitch (5, 70);
    manager.setSequencerMode (TQSequencerMode::pitch);

    auto& actions = manager.getActionManager();
    controls.resetSelectedTab();

    for (auto& s : track (2).getPatternState().steps)
        EXPECT_EQ ((int) s.pitch, 36);

    ASSERT_TRUE (actions.canUndo());
    // The reset covers the whole lane in one action. With an action for each step, a single undo
    // would not be sure to bring step 5 back to 70.
    actions.undo();
    EXPECT_EQ ((int) track (2).getStep (5).pitch, 70);
    manager.setLockMidiOutputNotes (false);
}

TEST_F (Controls, EraseUnlocksTheTrackAndItsSteps)
{
    giveStepsTo (6, { 1, 2, 3 });
    track (6).setStepLock (2, true);
    track (6).setLockTrack (true);

    // Takes a zero-based track, unlike the calls for which 0 means all tracks. Step 2 and the
    // track itself are locked at this point, and neither lock may keep the steps from being
    // cleared.
    controls.eraseTrack (6);

    EXPECT_FALSE (track (6).getSettings().isTrackLocked());
    for (auto& s : track (6).getPatternState().steps)
    {
        EXPECT_FALSE (s.active);
        EXPECT_FALSE (s.lock);
    }
}

TEST_F (Controls, MixerResetSendsOnlyWhatChanged)
{
    // On a new processor the mixer already has its default values, so a reset has nothing to send.
    controls.resetMixer();
    ASSERT_TRUE (tqtest::deliverPostedCalls());
    EXPECT_TRUE (host.take().empty());

    track (2).setVolume (0.2f);
    track (4).setPan (-30);
    manager.setMasterVolume (0.4f);
    tqtest::runMessageLoopFor (5);
    // Drops the echoes of the three edits, leaving only those of the reset to be compared.
    host.take();

    controls.resetMixer();
    tqtest::runMessageLoopFor (5);

    std::vector<std::pair<int, float>> sent;
    for (auto& c : host.take())
        sent.emplace_back (c.index, c.value);

    // Only the three edited controls appear, volume before pan before master: index 3 is the
    // volume of track (2), 13 the pan of track (4), whose centre is 0.5.
    EXPECT_EQ (sent, (std::vector<std::pair<int, float>> { { 3, 0.9f }, { 13, 0.5f }, { 0, 0.9f } }));
}

TEST (ControlsRolls, RollsOnSeveralThreadsNeverShareThePickedPresets)
{
    TQProcessor processor { false };
    auto& manager = processor.getManager();
    auto& presets = manager.getPresetManager();
    manager.setGlobalComplexityPercentage (40, false, false);

    // Every preset holds the same pattern: a track that got a key of its own roll has it.
    tqtest::PresetContent content;
    for (auto& t : content.tracks)
        for (int i = 0; i < 32; i += 3)
            t.steps[(size_t) i].active = true;

    std::vector<juce::String> keys;
    for (int i = 0; i < 8; ++i)
    {
        keys.push_back ("UShared Pick " + juce::String (i));
        ASSERT_TRUE (tqtest::PresetLibraryWriter::writePreset (presets.getPresetFile (keys.back()), content));
        presets.indexPreset (keys.back(), 2, { 1, 255, 255 });
    }

    // Whether the two threads overlap is a matter of timing, so the race is run ten times.
    for (int round = 0; round < 10; ++round)
    {
        // Clears what the round before left behind; otherwise an old pattern could pass for a new
        // roll.
        for (int i = 0; i < 8; ++i)
            manager.getTrack (i)->erase();

        // Straight into the manager's roll, past the controls manager's move to the message thread.
        tqtest::JoiningThread all ([&] { manager.rollTracks (0, false, TQDiceMode::random, TQGenerationSelection::pattern); });
        // Rolls track 1 twenty times while the other thread rolls all tracks, so the two compete
        // for the first track and for the picking of presets.
        tqtest::JoiningThread one ([&]
        {
            for (int n = 0; n < 20; ++n)
                manager.rollTracks (1, false, TQDiceMode::random, TQGenerationSelection::pattern);
        });
        all.join();
        one.join();

        // Step 3 is one of the active steps 0, 3, 6 up to 30 in the presets and was erased at the
        // start of the round, so it is on only if a roll of this round filled the track.
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE (manager.getTrack (i)->getPatternState().steps[3].active) << "round " << round << ", track " << i;
    }

    // The presets were written as real files, so they are removed again to keep them out of later
    // runs.
    for (auto& k : keys)
        presets.getPresetFile (k).deleteFile();

    tqtest::runMessageLoopFor (20);
}

TEST_F (Controls, AFullQueueNeverDropsTheEndOfAnInstant)
{
    giveStepsTo (0, { 0, 4, 8 });
    const auto before = track (0).getPatternState().steps;

    // Off the message thread: track 1 on, then starts of track 2 until the queue is full,
    // then the end of track 1, which must still find its place.
    tqtest::JoiningThread host ([this]
    {
        controls.setTemporarilyRandomForTrack (true, 1, false, true);

        for (int i = 0; i < 63; ++i)
            controls.setTemporarilyRandomForTrack (true, 2, false, true);

        controls.setTemporarilyRandomForTrack (false, 1, false, true);
    });
    host.join();

    // The queue is emptied in one go on the message thread: once track 2 is on, all is done.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return track (1).getSettings().isTemporarilyRandom(); }));
    // Had the end been dropped, the first track would still be on with a rolled pattern here.
    EXPECT_FALSE (track (0).getSettings().isTemporarilyRandom());
    EXPECT_TRUE (track (0).getPatternState().steps == before);

    controls.setTemporarilyRandomForTrack (false, 2, false, true);
    EXPECT_FALSE (track (1).getSettings().isTemporarilyRandom());
}

TEST_F (Controls, AHostWritingOneTemporarySwitchHearsTheOthersThatItMoved)
{
    manager.setDiceMode (TQDiceMode::remix);
    track (4).setLockTrack (true);

    // Empties the whole log but returns only the temporary switches, 66 for all tracks and 67 to
    // 74 for single ones, in the order in which they were sent.
    const auto echoed = [this]
    {
        std::vector<std::pair<int, float>> v;

        for (auto& c : host.take())
            if (c.index >= 66 && c.index <= 74)
                v.push_back ({ c.index, c.value });

        return v;
    };

    struct Case { const char* what; int id; float value; std::uint8_t selected; std::vector<std::pair<int, float>> expected; };
    // State carries over from row to row. Switch 66 shows the selected track, or track 1 when all
    // are selected, so turning on track 3 in the second row does not move it. The switch that the
    // host writes is not echoed, only others that change. In the fourth row 71 is absent because
    // it belongs to the locked track (4).
    const Case cases[] = {
        { "track 1 on: the all-tracks switch shows it", 67, 1.0f, 0, { { 66, 1.0f } } },
        { "track 3 on: not the track that the all-tracks switch shows", 69, 1.0f, 0, {} },
        { "all off: each track that went off", 66, 0.0f, 0, { { 67, 0.0f }, { 69, 0.0f } } },
        { "all on: each track but the locked one", 66, 1.0f, 0, { { 67, 1.0f }, { 68, 1.0f }, { 69, 1.0f }, { 70, 1.0f },
                                                                  { 72, 1.0f }, { 73, 1.0f }, { 74, 1.0f } } },
        { "track 2 off with track 2 selected", 68, 0.0f, 2, { { 66, 0.0f } } },
    };

    host.take();

    for (auto& c : cases)
    {
        manager.setSelectedTrack (c.selected);
        // Selecting a track can itself move switch 66, so that echo is removed before the write
        // under test.
        host.take();
        parameter (c.id).setValue (c.value);   // on the message thread: applied at once
        EXPECT_EQ (echoed(), c.expected) << c.what;
        EXPECT_FLOAT_EQ (parameter (66).getValue(), track (c.selected == 0 ? 0 : c.selected - 1).getSettings().isTemporarilyRandom() ? 1.0f : 0.0f) << c.what;
    }
}

TEST_F (Controls, SelectingATrackTellsTheHostWhatTheAllTracksTemporarySwitchNowShows)
{
    manager.setDiceMode (TQDiceMode::remix);
    parameter (68).setValue (1.0f);   // track 2 rolls temporarily

    struct Case { std::uint8_t selected; float shown; std::vector<std::pair<int, float>> expected; };
    // Only a change of the shown value is sent. Selecting track 2 turns 66 on and track 3 turns it
    // off; going to all then shows track 1, which is off as well, so nothing is sent until track 2
    // is selected again.
    const Case cases[] = {
        { 2, 1.0f, { { 66, 1.0f } } },
        { 3, 0.0f, { { 66, 0.0f } } },
        { 0, 0.0f, {} },                    // track 1, off as track 3 was
        { 2, 1.0f, { { 66, 1.0f } } },
    };

    for (auto& c : cases)
    {
        host.take();
        manager.setSelectedTrack (c.selected);
        std::vector<std::pair<int, float>> echoed;

        // Read without pumping the loop, so the echo of a selection made on the message thread
        // must already be there.
        for (auto& call : host.take())
            if (call.index >= 66 && call.index <= 74)
                echoed.push_back ({ call.index, call.value });

        EXPECT_EQ (echoed, c.expected) << (int) c.selected;
        EXPECT_FLOAT_EQ (parameter (66).getValue(), c.shown) << (int) c.selected;
    }
}
