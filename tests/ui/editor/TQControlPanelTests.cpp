/*
 * Drives the control panel of a real editor and checks that its buttons, the track model, the undo
 * history and the host parameters agree. Tests press controls by a posted click or by calling a
 * mouse handler with a made-up event, then run the message loop where the effect arrives later,
 * and read the result back from the manager, the tracks, the editor state or the recorded host
 * values. Tests that count undo steps first clear what their own setup left in the history. Tracks
 * are indexed from 0, but selected by numbers from 1, with 0 standing for all of them.
 */
#include "TQComplexitySlider.h"
#include "TQControlPanel.h"
#include "TQDesktopWindow.h"
#include "TQEditor.h"
#include "TQMessageLoop.h"
#include "TQProcessor.h"
#include "TQRenderRig.h"
#include "TQSequencerModeLAF.h"
#include "TQSettings.h"
#include "TQTrack.h"
#include "TQUndoRing.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
/** The real editor of a plug-in processor (with host parameters) at 1024 by 768. */
struct ControlPanelFixture : ::testing::Test
{
    TQProcessor processor { true };
    // Refers into the processor, so the processor has to be declared before it.
    TQManager& manager = processor.getManager();
    std::unique_ptr<TQEditor> editor;

    /** What the host hears: the last value sent on each parameter. */
    struct HostEar : juce::AudioProcessorParameter::Listener
    {
        // Keeps just the latest value per parameter index. A missing entry means nothing was
        // heard, which the complexity test relies on.
        std::map<int, float> sent;
        void parameterValueChanged (int index, float value) override   { sent[index] = value; }
        void parameterGestureChanged (int, bool) override {}
    } host;

    void SetUp() override
    {
        // The listeners go on before the editor is built, so values sent during its construction
        // are recorded as well.
        for (int id = 0; id < 84; ++id)
            processor.getHostParameters()->getParameter (id)->addListener (&host);

        // createEditor passes ownership to the caller, so the result goes straight into the
        // unique_ptr. The size set next is the one the layout test's numbers depend on.
        editor.reset (dynamic_cast<TQEditor*> (processor.createEditor()));
        editor->setSize (1024, 768);
    }

    void TearDown() override
    {
        // The editor must go while the processor it belongs to is still alive; the listeners come
        // off before host is destroyed with the fixture.
        editor.reset();

        for (int id = 0; id < 84; ++id)
            processor.getHostParameters()->getParameter (id)->removeListener (&host);
    }

    TQControlPanel& panel()   { return editor->getControlPanel(); }
    // Takes an index from 0, while setSelectedTrack counts from 1: after setSelectedTrack (3) the
    // track to look at is track (2).
    TQTrack& track (int i)    { return *manager.getTrack (i); }
    // Returns -1 for a parameter that was never sent, a value outside the 0 to 1 range of host
    // parameters, so it cannot be mistaken for a real one.
    float hostValue (int id)  { return host.sent.count (id) != 0 ? host.sent[id] : -1.0f; }

    void click (juce::Button& b)
    {
        // triggerClick only posts the click. The button's handlers run inside the message loop
        // below, and without it a test would still see the old state.
        b.triggerClick();
        tqtest::runMessageLoopFor (30);
    }

    // The number comes from undoing, so check the edited state before calling this; afterwards the
    // edits are taken back.
    int undoDepth()   { return tqtest::undoAll (manager.getActionManager()); }

    /** A few active steps in the first four tracks, tracks 1 and 2 in a linear group. */
    void makeGroove()
    {
        for (int t = 0; t < 8; ++t)
            track (t).erase();

        // Track t gets every fourth step starting at t: track 0 has 0, 4 up to 28 and track 3 has
        // 3, 7 up to 31. No two tracks share a step, so the linear group set below starts without
        // overlaps.
        for (int t = 0; t < 4; ++t)
            for (int s = t; s < 32; s += 4)
                track (t).setStepActive ((std::uint8_t) s, true);

        track (0).setLinearGroupActive (true);
        track (1).setLinearGroupActive (true);
        tqtest::runMessageLoopFor (30);
        // Comes last, after the message loop, so that a test's undo count starts from zero and
        // does not include this setup.
        manager.getActionManager().reset();
    }

    // A single left click without a drag, naming c as both the event component and the original
    // one. Handlers are called with it directly, so no hit test takes place, and a parent's
    // handler can still tell which child was pressed.
    static juce::MouseEvent event (juce::Component& c, juce::Point<float> pos = { 5.0f, 5.0f })
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        return juce::MouseEvent (source, pos, juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0, &c, &c,
                                 juce::Time::getCurrentTime(), pos, juce::Time::getCurrentTime(), 1, false);
    }
};

// Comparing the text form makes a failed check print both rectangles as readable numbers.
juce::String str (juce::Rectangle<int> r)   { return r.toString(); }
} // namespace

//==============================================================================
TEST_F (ControlPanelFixture, ControlsSitWhereTheLayoutPutsThemAt1024By768)
{
    auto& p = panel();
    // Stops the test here if the panel itself is off, since the bounds below follow from its size.
    ASSERT_EQ (str (p.getBounds()), str ({ 1, 40, 1022, 210 }));

    struct Row { juce::Component* c; juce::Rectangle<int> expected; const char* name; };
    // Bounds are relative to each control's parent. Neighbours can be checked by adding up: the
    // mode switch ends at 995, where the reset dice starts, and 995 + 27 gives the panel's width
    // of 1022. The lock toggle likewise ends at 837 + 39 = 876, where RST. begins.
    const Row rows[] = {
        { p.mainDice.get(),          { 467, 18, 87, 87 },   "main dice" },
        { p.mainDiceShadow.get(),    { 461, 8, 99, 107 },   "shadow" },
        { p.randomButton.get(),      { 304, 50, 73, 22 },   "RANDOM" },
        { p.remixButton.get(),       { 385, 50, 73, 22 },   "REMIX" },
        { p.smartButton.get(),       { 561, 50, 73, 22 },   "SMART" },
        { p.instantButton.get(),     { 641, 50, 73, 22 },   "INSTANT" },
        { p.playbackButton.get(),    { 31, 46, 30, 31 },    "playback" },
        { p.performanceButton.get(), { 61, 46, 30, 31 },    "performance" },
        { p.exportButton.get(),      { 908, 49, 83, 25 },   "EXPORT" },
        { p.patternButton.get(),     { 5, 136, 83, 23 },    "PATTERN" },
        { p.soundsButton.get(),      { 93, 136, 83, 23 },   "SOUNDS" },
        { p.allButton.get(),         { 181, 136, 83, 23 },  "ALL" },
        { p.mixerButton.get(),       { 755, 136, 75, 23 },  "MIXER" },
        { p.lockToggle.get(),        { 837, 136, 39, 23 },  "lock" },
        { p.resetLocksButton.get(),  { 876, 136, 19, 23 },  "RST." },
        { p.infinity.get(),          { 921, 129, 91, 37 },  "infinity" },
        { p.complexitySlider.get(),  { 291, 136, 455, 23 }, "complexity" },
        { p.modeSwitch.get(),        { 0, 172, 995, 37 },   "mode switch" },
        { p.resetDice.get(),         { 995, 172, 27, 37 },  "reset dice" },
    };

    for (auto& r : rows)
        EXPECT_EQ (str (r.c->getBounds()), str (r.expected)) << r.name;

    EXPECT_EQ (str (p.getTopArea()), str ({ 0, 0, 1022, 123 }));
    // One free pixel row separates the areas: the top covers rows 0 to 122, the middle 124 to 170,
    // and the mode switch starts at 172.
    EXPECT_EQ (str (p.getMiddleArea()), str ({ 0, 124, 1022, 47 }));
}

TEST_F (ControlPanelFixture, TheBottomRowSharesTheWidthInFivesAndAWidthOf1000Gives970)
{
    // Both widths of the mode switch divide evenly by its five lanes: 970 is 5 times 194 here, and
    // 995 is 5 times 199 in the full layout. The reset dice takes what is left, 30 and 27 pixels.
    // Resizing lays the children out at once, so no message loop is needed.
    panel().setSize (1000, 200);
    EXPECT_EQ (panel().modeSwitch->getWidth(), 970);
    EXPECT_EQ (panel().resetDice->getWidth(), 30);
}

TEST_F (ControlPanelFixture, LearnableControlsCarryTheirActionNames)
{
    auto& p = panel();
    juce::StringArray ids;

    // Only direct children are collected, which is why the lanes inside the mode switch need a
    // pass of their own below. Further ids are allowed; the test just demands that the listed ones
    // exist.
    for (auto* c : p.getChildren())
        if (c->getComponentID().isNotEmpty())
            ids.add (c->getComponentID());

    for (auto* id : { "Global Dice", "Dice Remix Mode", "Dice Random Mode", "Temporarily Random", "Reset All",
                      "Mixer", "Lock", "Reset Lock", "Complexity", "Change performance mode" })
        EXPECT_TRUE (ids.contains (id)) << id;

    juce::StringArray laneIds;
    for (auto* c : p.modeSwitch->getChildren())
        laneIds.add (c->getComponentID());

    // Five lanes with four suffixes make 20 ids, such as "Pitch Dice" and "Pan Editor". The match
    // is exact, including the space at the start of each suffix.
    for (auto* lane : { "Steps", "Density", "Pitch", "Volume", "Pan" })
        for (auto* suffix : { " Dice", " Reset", " Active", " Editor" })
            EXPECT_TRUE (laneIds.contains (juce::String (lane) + suffix)) << lane << suffix;

    EXPECT_EQ (p.mainDice->getTooltip(), "Randomize all steps");
    EXPECT_EQ (p.resetDice->getTooltip(), "This resets to default all setting for all tabs.");
}

//==============================================================================
TEST_F (ControlPanelFixture, DiceModesAndSelectionsFollowTheModelCoupling)
{
    auto& p = panel();
    // Switched on first so that the REMIX click in the first row has something to switch off.
    manager.setAiActive (true);

    // The state expected after the click on button. The rows form one sequence, each starting from
    // the state the previous one left, so they cannot be reordered freely: SOUNDS gives RANDOM
    // here because REMIX was on before it.
    struct Row { juce::Button* button; TQDiceMode mode; TQGenerationSelection selection; bool ai; };
    const Row rows[] = {
        { p.remixButton.get(),   TQDiceMode::remix,  TQGenerationSelection::pattern, false },   // REMIX forces PATTERN, A.I. off
        { p.remixButton.get(),   TQDiceMode::remix,  TQGenerationSelection::pattern, false },   // again: nothing changes
        { p.patternButton.get(), TQDiceMode::remix,  TQGenerationSelection::pattern, false },   // PATTERN keeps REMIX
        { p.soundsButton.get(),  TQDiceMode::random, TQGenerationSelection::sounds,  false },   // SOUNDS turns REMIX into RANDOM
        { p.remixButton.get(),   TQDiceMode::remix,  TQGenerationSelection::pattern, false },
        { p.allButton.get(),     TQDiceMode::random, TQGenerationSelection::all,     false },
        { p.smartButton.get(),   TQDiceMode::smart,  TQGenerationSelection::all,     false },
        { p.randomButton.get(),  TQDiceMode::random, TQGenerationSelection::all,     false },
    };

    for (size_t i = 0; i < std::size (rows); ++i)
    {
        auto& r = rows[i];
        click (*r.button);
        EXPECT_EQ (manager.getDiceMode(), r.mode) << i;
        EXPECT_EQ (manager.getGenerationSelection(), r.selection) << i;
        EXPECT_EQ (manager.isAiActive(), r.ai) << i;

        // The buttons are compared with the expected row, not with the manager, so a button that
        // lags behind the model fails on its own line.
        EXPECT_EQ (p.remixButton->getToggleState(), r.mode == TQDiceMode::remix) << i;
        EXPECT_EQ (p.randomButton->getToggleState(), r.mode == TQDiceMode::random) << i;
        EXPECT_EQ (p.smartButton->getToggleState(), r.mode == TQDiceMode::smart) << i;
        EXPECT_EQ (p.allButton->getToggleState(), r.selection == TQGenerationSelection::all) << i;
        EXPECT_EQ (p.patternButton->getToggleState(), r.selection == TQGenerationSelection::pattern) << i;
        EXPECT_EQ (p.soundsButton->getToggleState(), r.selection == TQGenerationSelection::sounds) << i;
    }

    // SMART switches A.I. off as well.
    manager.setAiActive (true);
    // The rows above ended in RANDOM, so this click really changes the mode.
    click (*p.smartButton);
    EXPECT_FALSE (manager.isAiActive());

    // Changes made elsewhere move the buttons too.
    manager.setDiceMode (TQDiceMode::remix);
    // Checked without running the message loop, so the buttons must follow within the setDiceMode
    // call. The selection was ALL until then, so the PATTERN button shows that REMIX brings its
    // selection along here too.
    EXPECT_TRUE (p.remixButton->getToggleState());
    EXPECT_TRUE (p.patternButton->getToggleState());
}

TEST_F (ControlPanelFixture, TheMainDiceRollsTheSelectionInOneUndoStep)
{
    makeGroove();
    manager.setDiceMode (TQDiceMode::remix);

    // selected counts from 1, while rolled is indexed from 0: selecting 2 rolls only track (1),
    // and 0 rolls all four. In that second row no track is left to compare, so it tests the undo
    // count alone.
    struct Row { std::uint8_t selected; std::array<bool, 4> rolled; };
    const Row rows[] = { { 2, { false, true, false, false } }, { 0, { true, true, true, true } } };

    for (auto& r : rows)
    {
        manager.setSelectedTrack (r.selected);
        std::array<TQTrackBase::PatternState, 4> before;
        for (int t = 0; t < 4; ++t)
            before[(size_t) t] = track (t).getPatternState();

        click (*panel().mainDice);

        // One track rolls and the others keep their patterns. (A REMIX may by chance switch
        // the step it switched off on again, so the rolled track itself is not compared.)
        for (int t = 0; t < 4; ++t)
            if (! r.rolled[(size_t) t])
                EXPECT_TRUE (track (t).getPatternState() == before[(size_t) t]) << (int) r.selected << " track " << t;

        // One step is expected even when all tracks rolled. Counting also takes the roll back, so
        // the next row starts from the same groove.
        EXPECT_EQ (undoDepth(), 1);
        manager.getActionManager().reset();
    }
}

TEST_F (ControlPanelFixture, ResetDiceAndLockResetAreOneUndoStepEach)
{
    makeGroove();
    // Selects track (2), so the locks set on track (0) and track (3) both lie outside the
    // selection.
    manager.setSelectedTrack (3);
    track (0).setStepLock (0, true);
    track (3).setStepLock (3, true);
    // Setting the locks may itself have been recorded, so the history is cleared before the click
    // that is to be counted.
    manager.getActionManager().reset();

    click (*panel().resetLocksButton);
    EXPECT_FALSE (track (0).getStep (0).lock);   // all tracks, whatever the selection
    EXPECT_FALSE (track (3).getStep (3).lock);
    EXPECT_EQ (undoDepth(), 1);

    manager.getActionManager().reset();
    // Taken after undoDepth has undone the lock reset, so it is the state right before the reset
    // dice is clicked.
    const auto other = track (1).getPatternState();
    click (*panel().resetDice);
    // makeGroove switched step 2 of this track on, so finding it off proves the reset reached the
    // selected track.
    EXPECT_EQ (track (2).getPatternState().steps[2].active, false);   // track 3 reset
    EXPECT_TRUE (track (1).getPatternState() == other);
    EXPECT_EQ (undoDepth(), 1);
}

TEST_F (ControlPanelFixture, TheLockToggleSetsLockStepsModeOnEveryTrack)
{
    // One track is selected on purpose: the toggle must still reach all eight.
    manager.setSelectedTrack (2);
    click (*panel().lockToggle);
    EXPECT_TRUE (manager.isLockModeActive());

    for (int t = 0; t < 8; ++t)
        EXPECT_TRUE (track (t).getSettings().isLockStepsModeActive()) << t;

    // Changes a single track that is not selected, behind the panel's back. The toggle has to
    // catch up through the message loop.
    track (4).setLockStepsModeActive (false);
    tqtest::settleUntil ([&] { return ! (panel().lockToggle->getToggleState()); });
    EXPECT_FALSE (panel().lockToggle->getToggleState());   // follows whichever track sent it
}

TEST_F (ControlPanelFixture, MixerOpensAndClosesAndFollowsTheLowerPanel)
{
    auto& state = processor.getEditorState();
    auto& mixer = *panel().mixerButton;

    click (mixer);
    EXPECT_EQ (state.getCurrentEditorPanel(), TQEditorPanel::volumeMixer);
    EXPECT_TRUE (mixer.getToggleState());
    click (mixer);
    EXPECT_EQ (state.getCurrentEditorPanel(), TQEditorPanel::none);
    EXPECT_FALSE (mixer.getToggleState());

    // With another lower panel open, the click has to switch to the mixer. A plain open or close
    // toggle would end at none instead.
    state.setCurrentEditorPanel (TQEditorPanel::sampleEditor);
    click (mixer);
    EXPECT_EQ (state.getCurrentEditorPanel(), TQEditorPanel::volumeMixer);
}

TEST_F (ControlPanelFixture, ExportOpensTheOverlayAndALaneTabClosesIt)
{
    auto& p = panel();
    click (*p.exportButton);
    EXPECT_EQ (editor->getOpenOverlay(), TQOverlay::exportPanel);
    EXPECT_TRUE (p.exportButton->getToggleState());
    EXPECT_TRUE (editor->getExportPanel().isVisible());

    // Opens a lower panel under the overlay, so that the single press on a lane tab has both to
    // close.
    processor.getEditorState().setCurrentEditorPanel (TQEditorPanel::volumeMixer);
    auto& lanes = *p.modeSwitch;
    // The switch is 995 pixels wide, so a lane takes 199 and x = 300 falls in the second one, 199
    // to 397, which is density.
    lanes.mouseDown (event (lanes, { 300.0f, 5.0f }));
    tqtest::settleUntil ([&] { return (editor->getOpenOverlay()) == (TQOverlay::none); });

    EXPECT_EQ (editor->getOpenOverlay(), TQOverlay::none);
    EXPECT_FALSE (p.exportButton->getToggleState());
    EXPECT_EQ (manager.getSequencerMode(), TQSequencerMode::density);
    EXPECT_EQ (processor.getEditorState().getCurrentEditorPanel(), TQEditorPanel::none);
}

//==============================================================================
TEST_F (ControlPanelFixture, InstantPlaysTemporaryPatternsAndTheReleaseRestoresThem)
{
    makeGroove();
    manager.setDiceMode (TQDiceMode::remix);
    auto& p = panel();

    // With "autosaveRemix" on, edits store into the current snapshot; temporary patterns do not.
    auto& actions = manager.getActionManager();
    // Makes 4 the current snapshot before autosave is turned on, so a stray edit would show up in
    // it.
    actions.saveSnapshot (4);
    TQSettings::instance().autosaveRemix = true;
    // auto makes a copy, so the record to compare with stays fixed whatever happens to the bank
    // later.
    const auto stored = actions.getRecord (TQActionManager::Bank::snapshots, 4);

    // The parameter that reports the hold is 66 plus the selected track: 66 for all tracks, 68 for
    // track 2, and 69 for track 3 in the next test. The last row locks a track in the middle of a
    // hold.
    struct Row { std::uint8_t selected; int parameter; bool lockDuringHold; };
    const Row rows[] = { { 0, 66, false }, { 2, 68, false }, { 0, 66, true } };

    for (auto& r : rows)
    {
        manager.setSelectedTrack (r.selected);
        std::array<TQTrackBase::PatternState, 8> before;
        for (int t = 0; t < 8; ++t)
            before[(size_t) t] = track (t).getPatternState();

        // The panel's own handler is called, with the button named as the component of the event.
        // A click would press and release in one go, but here the time in between is what matters.
        p.mouseDown (event (*p.instantButton));
        tqtest::settleUntil ([&] { return (hostValue (r.parameter)) == (1.0f); });
        EXPECT_EQ (hostValue (r.parameter), 1.0f);

        // (A REMIX may by chance switch the step it switched off on again, so the rolled
        // patterns are not compared; the marks tell which tracks play a temporary pattern.)
        EXPECT_TRUE (track (r.selected == 0 ? 0 : r.selected - 1).getSettings().isTemporarilyRandom());

        // A track lock that arrives during the hold must not keep the release from bringing the
        // old pattern back.
        if (r.lockDuringHold)
            track (0).setLockTrack (true);

        p.mouseUp (event (*p.instantButton));
        tqtest::settleUntil ([&] { return (hostValue (r.parameter)) == (0.0f); });
        EXPECT_EQ (hostValue (r.parameter), 0.0f);

        for (int t = 0; t < 8; ++t)
        {
            // Compared on all eight tracks, not just the rolled ones, since the release must leave
            // no trace on any of them.
            EXPECT_TRUE (track (t).getPatternState() == before[(size_t) t]) << "selection " << (int) r.selected << " track " << t;
            EXPECT_FALSE (track (t).getSettings().isTemporarilyRandom()) << t;
        }

        // Temporary patterns are no edits.
        EXPECT_FALSE (actions.canUndo());
        EXPECT_EQ (actions.getCurrentSnapshot(), 4);

        // Comparing the steps shows that neither the temporary patterns nor their restoring were
        // autosaved into the snapshot.
        for (int t = 0; t < 8; ++t)
            EXPECT_TRUE (actions.getRecord (TQActionManager::Bank::snapshots, 4).tracks[(size_t) t].steps
                         == stored.tracks[(size_t) t].steps) << t;

        // Takes back the lock of the third row. The lines after it empty the history and save
        // snapshot 4 anew, so that each row starts under the same conditions.
        track (0).setLockTrack (false);
        tqtest::runMessageLoopFor (30);
        actions.reset();
        actions.saveSnapshot (4);
    }

    // The settings object is shared and outlives the fixture, so a value left on would reach the
    // tests that run later.
    TQSettings::instance().autosaveRemix = false;
}

TEST_F (ControlPanelFixture, InstantOnALockedLaneChangesNothingButTellsTheHost)
{
    makeGroove();
    manager.setDiceMode (TQDiceMode::remix);
    manager.setSelectedTrack (3);
    // Selection 3 is track (2). Its steps lane is locked, so the REMIX has nothing it may change
    // there.
    track (2).getDice().setLockUnit (TQSequencerMode::steps, true);
    const auto before = track (2).getPatternState();
    auto& p = panel();

    p.mouseDown (event (*p.instantButton));
    // 69 is 66 + 3. The host must hear the press and the release although the pattern stays the
    // same, so that a recording of the gesture stays complete.
    tqtest::settleUntil ([&] { return (hostValue (69)) == (1.0f); });
    EXPECT_EQ (hostValue (69), 1.0f);
    EXPECT_TRUE (track (2).getPatternState() == before);

    p.mouseUp (event (*p.instantButton));
    tqtest::settleUntil ([&] { return (hostValue (69)) == (0.0f); });
    EXPECT_EQ (hostValue (69), 0.0f);
}

TEST_F (ControlPanelFixture, InstantShowsHeldWhileTheShownTrackIsTemporary)
{
    auto& p = panel();
    manager.setSelectedTrack (2);
    // Sets the flag on the track directly, without a press, so the button can only learn of it
    // from the model.
    track (1).setTemporarilyRandomFlag (true, true);
    tqtest::settleUntil ([&] { return (p.instantButton->getState()) == (juce::Button::buttonDown); });
    EXPECT_EQ (p.instantButton->getState(), juce::Button::buttonDown);

    // Track (2) carries no flag, so the button must come up at once, although track (1) is still
    // temporary.
    manager.setSelectedTrack (3);
    EXPECT_EQ (p.instantButton->getState(), juce::Button::buttonNormal);
    track (1).setTemporarilyRandomFlag (false, true);
}

TEST_F (ControlPanelFixture, PlaybackAndPerformanceModeReleaseHeldKeys)
{
    auto& p = panel();
    auto& performance = manager.getPerformanceManager();
    auto& playhead = processor.getPlayhead();

    // The third row clicks PLAYBACK while it is already on: the keys must be released even when
    // the mode does not change.
    struct Row { juce::Button* button; bool performanceOn; };
    const Row rows[] = { { p.performanceButton.get(), true }, { p.playbackButton.get(), false }, { p.playbackButton.get(), false } };

    performance.setQuantMode (false);   // keys act at once, not at the next sixteenth

    for (auto& r : rows)
    {
        // Set again for every row, so that key 14 keeps its effect after the release whatever the
        // last mode click did.
        performance.setHoldSolo (true);
        performance.pressKey (14, 1.0f);     // a held sequencer key stays in effect after its release
        performance.releaseKey (14);
        performance.pressKey (13, 1.0f);     // and one still held down
        tqtest::settleUntil ([&] { return processor.getPerformanceSolo (2); });
        // Key 14 drives solo 2 and key 13 solo 1. Both must be on here, or the checks after the
        // click would pass without anything having been released.
        ASSERT_TRUE (processor.getPerformanceSolo (2));
        ASSERT_TRUE (processor.getPerformanceSolo (1));

        click (*r.button);
        EXPECT_FALSE (processor.getPerformanceSolo (2));
        EXPECT_FALSE (processor.getPerformanceSolo (1));
        // The key is still down as far as the test is concerned; letting go here gives the next
        // row a fresh press.
        performance.releaseKey (13);
        tqtest::settleUntil ([&] { return (playhead.isInPerformanceMode()) == (r.performanceOn); });
        EXPECT_EQ (playhead.isInPerformanceMode(), r.performanceOn);
        EXPECT_EQ (p.performanceButton->getToggleState(), r.performanceOn);
        EXPECT_EQ (p.playbackButton->getToggleState(), ! r.performanceOn);
    }
}

//==============================================================================
TEST_F (ControlPanelFixture, ComplexityStoresAndSendsItsValueOnce)
{
    auto& slider = *panel().complexitySlider;
    // The synchronous notification runs the slider's callbacks before setValue returns, so the
    // results can be checked without waiting. The host gets the percentage as a fraction: 55
    // becomes 0.55.
    slider.slider.setValue (55.0, juce::sendNotificationSync);
    EXPECT_EQ (manager.getGlobalComplexityPercentage(), 55);
    EXPECT_FLOAT_EQ (hostValue (83), 0.55f);
    EXPECT_EQ (slider.valueLabel.getText(), "55%");

    // A value from the host is shown but not sent back.
    host.sent.clear();
    // setValue acts as the host would and does not itself call the listeners, unlike
    // setValueNotifyingHost. An entry for 83 could therefore only come from the plug-in sending
    // the value back.
    processor.getHostParameters()->getParameter (83)->setValue (0.3f);
    tqtest::settleUntil ([&] { return (manager.getGlobalComplexityPercentage()) == (30); });
    EXPECT_EQ (manager.getGlobalComplexityPercentage(), 30);
    EXPECT_EQ (slider.valueLabel.getText(), "30%");
    EXPECT_EQ (host.sent.count (83), 0u);

    slider.setSize (220, 40);
    EXPECT_EQ (str (slider.slider.getBounds()), str ({ 0, 0, 200, 40 }));
    // The slider leaves a strip 20 wide for the label, which is inset by 4 on each side: x is 200
    // + 4, the width 20 - 8 = 12 and the height 40 - 8 = 32.
    EXPECT_EQ (str (slider.valueLabel.getBounds()), str ({ 204, 4, 12, 32 }));

    panel().setEnabled (false);
    // JUCE keeps a component's alpha in eight bits, so a half comes back slightly off, while 1.0
    // below is exact.
    EXPECT_NEAR (slider.getAlpha(), 0.5f, 0.01f);
    panel().setEnabled (true);
    EXPECT_EQ (slider.getAlpha(), 1.0f);
}

//==============================================================================
TEST_F (ControlPanelFixture, InfinitySetsThePassesOfTheSelectionAndNeverShowsANegativeCount)
{
    auto& inf = *panel().infinity;
    // The two arrows take 18 each, which leaves 200 - 36 = 164 for the button and the stepper
    // between them.
    inf.setSize (200, 50);
    EXPECT_EQ (str (inf.leftArrow.getBounds()), str ({ 0, 0, 18, 50 }));
    EXPECT_EQ (str (inf.rightArrow.getBounds()), str ({ 182, 0, 18, 50 }));
    EXPECT_EQ (str (inf.infinityButton.getBounds()), str ({ 18, 9, 164, 19 }));
    EXPECT_EQ (str (inf.stepper.getBounds()), str ({ 18, 30, 164, 20 }));

    manager.setSelectedTrack (0);
    // Shows 31 without passing it on. The first click on the arrow then gives 32 and the second is
    // stopped at that upper limit.
    inf.stepper.setValue (31, false);
    click (inf.rightArrow);
    click (inf.rightArrow);
    EXPECT_EQ (inf.stepper.getValue(), 32);

    for (int t = 0; t < 8; ++t)
        EXPECT_EQ (track (t).getSettings().getInfinityTimes(), 32) << t;

    manager.setSelectedTrack (4);
    // Again only the display changes: the track still holds 32, as the check after the click
    // shows.
    inf.stepper.setValue (1, false);
    click (inf.leftArrow);
    EXPECT_EQ (track (3).getSettings().getInfinityTimes(), 32);   // the arrow at 1 changes nothing
    // Calls the stepper's callback by hand, which sends the 1 to the selected track and leaves the
    // others at 32.
    inf.stepper.onValueChange (1);
    EXPECT_EQ (track (3).getSettings().getInfinityTimes(), 1);
    EXPECT_EQ (track (0).getSettings().getInfinityTimes(), 32);

    click (inf.infinityButton);
    EXPECT_TRUE (track (3).getSettings().isInfinityOn());
    EXPECT_FALSE (track (0).getSettings().isInfinityOn());
    EXPECT_EQ (inf.getPassesLeft(), 1);

    // More loops counted than passes set (passes lowered while playing) shows 0, not less:
    // three passes of a one-beat loop are played against nine set, then the passes drop to 1.
    auto& t = track (3);
    tqtest::setActiveSteps (t, { 0 });
    // Steps 0 to 3 make the one-beat loop, so passes complete quickly.
    t.setRange ({ 0, 3 });
    t.setInfinityTimes (9, true);
    // Playback must run on the plug-in's own transport, since there is no host here to supply a
    // position.
    processor.getPlayhead().setSyncToHost (false);
    processor.prepareToPlay (44100.0, 512);
    processor.getPlayhead().setPlaying (true, true);

    juce::AudioBuffer<float> block (processor.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;

    // A pass lasts 22050 samples, half a second at 44100 Hz, so three end at 66150. The loop stops
    // after 130 blocks or 66560 samples, past the third pass and well before the fourth ends at
    // 88200.
    for (int done = 0; done < 3 * 22050 + 100; done += block.getNumSamples())
    {
        // The same buffer is used for every block, so events left from the last one must not be
        // fed back in.
        midi.clear();
        processor.processBlock (block, midi);
    }

    processor.getPlayhead().setPlaying (false, false);
    processor.releaseResources();
    // The checks below rest on this count: 9 - 3 leaves 6, and lowering the passes to 1 would give
    // -2, which has to show as 0.
    ASSERT_EQ (t.getInfinityCount(), 3);
    EXPECT_EQ (inf.getPassesLeft(), 6);

    t.setInfinityTimes (1, true);
    EXPECT_EQ (inf.getPassesLeft(), 0);
}

//==============================================================================
TEST_F (ControlPanelFixture, LaneTabsDiceResetAndLocks)
{
    auto& lanes = *panel().modeSwitch;
    // Five lanes of 194 pixels. The three small controls are 14 wide with gaps of 8, hence 127,
    // 149 and 171, and (60 - 14) / 2 = 23 centres them. The placeholder at 204 lies 10 pixels into
    // the second lane, which starts at 194.
    lanes.setSize (970, 60);
    EXPECT_EQ (str (lanes.laneDice[0]->getBounds()), str ({ 127, 23, 14, 14 }));
    EXPECT_EQ (str (lanes.resetDice[0]->getBounds()), str ({ 149, 23, 14, 14 }));
    EXPECT_EQ (str (lanes.lockToggles[0]->getBounds()), str ({ 171, 23, 14, 14 }));
    EXPECT_EQ (str (lanes.placeholder[1]->getBounds()), str ({ 204, 0, 16, 60 }));

    // The reset dice of VOLUME selects VOLUME first; the lane dice of PITCH keeps the tab.
    manager.setSequencerMode (TQSequencerMode::steps);
    // The arrays follow the lane order steps, density, pitch, volume, pan, so index 2 is PITCH and
    // index 3 below is VOLUME.
    click (*lanes.laneDice[2]);
    EXPECT_EQ (manager.getSequencerMode(), TQSequencerMode::steps);
    EXPECT_EQ (undoDepth(), 1);
    click (*lanes.resetDice[3]);
    EXPECT_EQ (manager.getSequencerMode(), TQSequencerMode::volume);

    // With all tracks selected a lock toggle locks that lane everywhere, without an undo step.
    manager.getActionManager().reset();
    manager.setSelectedTrack (0);
    click (*lanes.lockToggles[1]);
    for (int t = 0; t < 8; ++t)
        EXPECT_TRUE (track (t).getDice().isLaneLocked (TQSequencerMode::density)) << t;
    EXPECT_FALSE (manager.getActionManager().canUndo());

    // Unlocks the lane on track (0) alone. With all tracks selected the toggle shows that track,
    // although the other seven are still locked.
    track (0).getDice().setLockUnit (TQSequencerMode::density, false);
    tqtest::settleUntil ([&] { return ! (lanes.lockToggles[1]->getToggleState()); });
    EXPECT_FALSE (lanes.lockToggles[1]->getToggleState());   // follows track 1

    // Track (4) kept its lock, so the toggle has to come on again as soon as the selection moves
    // there.
    manager.setSelectedTrack (5);
    EXPECT_TRUE (lanes.lockToggles[1]->getToggleState());
}

TEST_F (ControlPanelFixture, ALaneChangeFadesOnlyWhileShowing)
{
    auto& lanes = *panel().modeSwitch;
    manager.setSequencerMode (TQSequencerMode::steps);

    // Not showing: repaints at once, no fade.
    manager.setSequencerMode (TQSequencerMode::pan);
    // Lane 4 is pan. A progress of 1 means that no fade is under way.
    EXPECT_EQ (lanes.getCurrentLane(), 4);
    EXPECT_EQ (lanes.getProgress(), 1.0f);

    tqtest::DesktopWindow::ignoreXErrors();
    // Gives the editor a window of its own; together with setVisible this makes the mode switch
    // count as showing.
    editor->addToDesktop (0);
    editor->setVisible (true);
    manager.setSequencerMode (TQSequencerMode::pitch);
    // Read before the message loop runs, so the fade is still at its very start, with pan as the
    // lane it comes from.
    EXPECT_EQ (lanes.getProgress(), 0.0f);
    EXPECT_EQ (lanes.getPreviousLane(), 4);
    tqtest::runMessageLoopUntil ([&] { return lanes.getProgress() >= 1.0f; });
    // Once the fade is over, the previous lane has caught up with the current one, pitch.
    EXPECT_EQ (lanes.getPreviousLane(), 2);

    // The same tab again changes nothing but still announces the lane.
    processor.getEditorState().setCurrentEditorPanel (TQEditorPanel::volumeMixer);
    // The middle of the width lies in the third of five lanes, which is pitch and already current.
    // Progress must stay at 1, yet the lower panel still closes.
    lanes.mouseDown (event (lanes, { (float) lanes.getWidth() * 0.5f, 5.0f }));
    EXPECT_EQ (lanes.getProgress(), 1.0f);
    EXPECT_EQ (processor.getEditorState().getCurrentEditorPanel(), TQEditorPanel::none);
    // Takes the window away before TearDown deletes the editor.
    editor->removeFromDesktop();
}

//==============================================================================
TEST_F (ControlPanelFixture, TheComplexityFillMeetsTheThumbAtEveryValue)
{
    auto& complexity = *panel().complexitySlider;
    auto& slider = complexity.slider;
    const auto fill = juce::Colour (0xffff6e81), band = juce::Colour (0xff585c72);

    for (const double value : { 0.0, 40.0, 100.0 })
    {
        // Moves the thumb without notifying anyone, as only the painting is under test.
        slider.setValue (value, juce::dontSendNotification);
        // At a scale of 1 a pixel in the image is a pixel of the slider, so slider positions can
        // be used as x coordinates.
        const auto image = slider.createComponentSnapshot (slider.getLocalBounds(), true, 1.0f);
        const auto pos = (int) std::lround (slider.getPositionOfValue (value));
        const auto y = slider.getHeight() / 2;

        // The thumb's white disc covers the value; the fill ends under it and the band starts there.
        int thumbLeft = pos, thumbRight = pos;
        while (thumbLeft > 0 && image.getPixelAt (thumbLeft - 1, y).getBrightness() > 0.75f)
            --thumbLeft;
        while (thumbRight < image.getWidth() - 1 && image.getPixelAt (thumbRight + 1, y).getBrightness() > 0.75f)
            ++thumbRight;

        // The start values mean that nothing was found. Colours must match exactly, so blended
        // pixels at an edge do not count, and the comparisons allow two pixels for them.
        int lastFill = -1, firstBand = image.getWidth();
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c == fill)
                lastFill = x;
            if (c == band && firstBand == image.getWidth())
                firstBand = x;
        }

        if (value > 0.0)
            EXPECT_GE (lastFill, thumbLeft - 2) << value;
        else
            EXPECT_EQ (lastFill, -1);

        // At 100 the thumb sits at the end of the track, so no band is required to its right.
        if (value < 100.0)
            EXPECT_LE (firstBand, thumbRight + 2) << value;

        // Pink runs without a gap from the slider's zero up to the thumb.
        const auto zero = (int) std::ceil (slider.getPositionOfValue (0.0));
        for (int x = zero + 1; x < thumbLeft - 1 && value > 0.0; ++x)
            EXPECT_EQ (image.getPixelAt (x, y), fill) << value << " at " << x;
    }
}

TEST_F (ControlPanelFixture, ControlPanelLooksPaintTheirStates)
{
    auto& p = panel();
    // Paints the component into an image of its own and reads one pixel, so a spot that is never
    // painted comes back as 0x00000000.
    auto pixel = [] (juce::Component& c, int x, int y) { return c.createComponentSnapshot (c.getLocalBounds()).getPixelAt (x, y).getARGB(); };

    // The main dice: glossy at rest, a flat pink disc while held.
    auto& dice = *p.mainDice;
    const auto cx = dice.getWidth() / 2, cy = dice.getHeight() / 2;
    EXPECT_EQ (pixel (dice, cx, cy), 0xffff6e81u);
    // A tenth of the way down, row 8 of 87, is where the ring is expected.
    EXPECT_EQ (pixel (dice, cx, (int) ((float) dice.getHeight() * 0.1f)), 0xff313245u);   // the dark ring

    juce::Image held (juce::Image::ARGB, 87, 87, true);
    {
        juce::Graphics g (held);
        // Draws the held look straight into an image of the same size, so the dice need not be
        // pressed. Its centre is the pink of the rest state, brightened by a tenth, while the ring
        // keeps its colour.
        TQDiceButtonLAF::drawDice (g, { 0.0f, 0.0f, 87.0f, 87.0f }, juce::Colour (0x00000000));
    }
    EXPECT_EQ (held.getPixelAt (43, 43).getARGB(), juce::Colour (0xffff6e81).brighter (0.1f).getARGB());
    EXPECT_EQ (held.getPixelAt (43, 9).getARGB(), 0xff313245u);

    // Panel buttons: the background only where it is drawn; toggled on it is 0xff474963.
    struct Row { bool background; bool on; juce::uint32 fill; };
    // Of the three combinations only a button that has a background and is on gets filled; with
    // either one missing, the pixel near the top edge stays transparent.
    for (auto r : { Row { true, true, 0xff474963 }, Row { true, false, 0x00000000 }, Row { false, true, 0x00000000 } })
    {
        TQControlPanelButton b (r.background);
        b.setCaption ("ALL");
        b.setClickingTogglesState (true);
        b.setToggleState (r.on, juce::dontSendNotification);
        b.setSize (80, 24);
        EXPECT_EQ (pixel (b, 40, 2), r.fill) << r.background << r.on;
    }

    // The shadow behind the dice falls one hundredth of the top level's height.
    EXPECT_EQ (p.mainDiceShadow->getShadow().offset.y, 7);
    EXPECT_FALSE (p.mainDiceShadow->isOpaque());

    // SYNC: a background only while toggled on; held down alone keeps the grey text.
    juce::TextButton sync ("SYNC");
    TQSequencerModeLAF look;
    sync.setLookAndFeel (&look);
    sync.setSize (60, 40);
    sync.setState (juce::Button::buttonDown);
    EXPECT_EQ (pixel (sync, 4, 20), 0x00000000u);
    sync.setState (juce::Button::buttonNormal);
    sync.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (pixel (sync, 4, 20), 0xff6c495fu);
    // look is declared after sync and so is destroyed first; the button must let go of it before
    // that.
    sync.setLookAndFeel (nullptr);
}
