/*
 * Checks the panel as a whole: where its parts sit, which IDs they carry, how the icon picker
 * opens, how damaged pattern data is drawn and how the playing-step light keeps time. Most tests
 * change the manager, a track or the playhead and then read the widgets. Transport changes reach
 * the panel through the message loop, so those tests run it or call timerCallback() themselves.
 * Row and step indices start at 0, but the selected track is counted from 1.
 */
#include "TQSequencerFixture.h"

// The grids share out their fractions in single precision and each component takes the
// smallest whole-pixel rectangle around its cell (left and top rounded down, right and
// bottom up). The strip's last column therefore reaches 1022 before it grows by its pixel.
TEST_F (SequencerFixture, LayoutAt1024By768FollowsTheGridFractions)
{
    auto& p = *panel;
    // Bounds are relative to each component's parent, so the strip and row widgets share the
    // panel's coordinates while the step cells count from their own track view. Rows are 46 high
    // below a strip of 46: row 7 starts at 46 + 7 * 46 = 368, and its mute button, in the lower
    // half, at 368 + 23 = 391.
    const std::pair<juce::Component*, juce::Rectangle<int>> rows[] = {
        { &p,                                    { 1, 250, 1022, 414 } },
        { p.strip->allButton.get(),              { 0, 0, 45, 46 } },
        { p.strip->diceButton.get(),             { 45, 0, 40, 30 } },
        { p.strip->allSampleButton.get(),        { 85, 0, 183, 30 } },
        { p.strip->sampleEditButton.get(),       { 268, 0, 49, 30 } },
        { p.strip->shiftComponent.get(),         { 317, 0, 104, 30 } },
        { p.strip->customStepsButton.get(),      { 421, 0, 49, 30 } },
        { p.strip->quantizationCombo.get(),      { 470, 0, 110, 30 } },
        { p.strip->swingSlider.get(),            { 580, 0, 110, 30 } },
        { p.strip->delaySlider.get(),            { 690, 0, 110, 30 } },
        { p.strip->fixedStepsComponent.get(),    { 800, 0, 126, 30 } },
        { p.strip->flamButton.get(),             { 926, 0, 47, 30 } },
        { p.strip->copyButton.get(),             { 973, 0, 50, 30 } },
        { p.strip->spacer.get(),                 { 45, 31, 978, 15 } },
        { p.strip->rangeBar.get(),               { 69, 31, 887, 15 } },
        { p.strip->pitchScaleComponent.get(),    { 421, 0, 353, 30 } },
        { p.strip->pitchRangeComponent.get(),    { 775, 0, 151, 30 } },
        { p.strip->trackSampleButtons[4].get(),  { 85, 0, 183, 30 } },
        { p.rows[0]->trackButton.get(),          { 0, 46, 45, 46 } },
        { p.rows[0]->soloButton.get(),           { 45, 46, 24, 23 } },
        { p.rows[0]->muteButton.get(),           { 45, 69, 24, 23 } },
        { p.trackViews[0].get(),                 { 69, 46, 887, 46 } },
        { p.rows[0]->clearButton.get(),          { 956, 46, 31, 23 } },
        { p.rows[0]->lockButton.get(),           { 987, 46, 31, 23 } },
        { p.rows[0]->swapHandle.get(),           { 956, 69, 31, 23 } },
        { p.rows[0]->copyHandle.get(),           { 987, 69, 31, 23 } },
        { p.rows[0]->meter.get(),                { 1018, 46, 5, 46 } },
        { p.rows[0]->iconSelector.get(),         { 33, 80, 8, 8 } },
        { p.rows[1]->trackButton.get(),          { 0, 92, 45, 46 } },
        { p.trackViews[7].get(),                 { 69, 368, 887, 46 } },
        { p.rows[7]->muteButton.get(),           { 45, 391, 24, 23 } },
        { p.rows[7]->copyHandle.get(),           { 987, 391, 31, 23 } },
        { p.copyColumns->columns[0].get(),       { 69, 46, 109, 368 } },
        { p.copyColumns->columns[1].get(),       { 180, 46, 109, 368 } },
        { p.copyColumns->columns[7].get(),       { 846, 46, 110, 368 } },
        { &p.trackViews[0]->getCell (0),         { 0, 0, 26, 46 } },
        { &p.trackViews[0]->getCell (1),         { 27, 0, 27, 46 } },
        { &p.trackViews[0]->getCell (4),         { 111, 0, 26, 46 } },
    };

    for (auto& [c, expected] : rows)
        EXPECT_EQ (str (c->getBounds()), str (expected)) << c->getName() << " " << c->getComponentID();

    EXPECT_EQ (str (p.getRowsArea()), str ({ 0, 46, 1022, 368 }));
    // The sample editor covers exactly the rows area. It is placed in the editor's coordinates, so
    // the panel's own offset is added: 250 + 46 = 296.
    EXPECT_EQ (str (editor->getSampleEditor().getBounds()), str ({ 1, 296, 1022, 368 }));
}

TEST_F (SequencerFixture, ControlsCarryTheIdsOfTheirLearnActions)
{
    juce::StringArray expected { "Random Sample", "Sample Editor", "Track Delay", "Shuffle", "Quantization",
                                 "Toggle Copy Columns", "Select All Tracks", "Flam Editor" };

    // These IDs count tracks from 1, unlike the drag handles checked below, whose "ts2" and "td5"
    // hold row indices from 0.
    for (int j = 1; j <= 8; ++j)
        for (auto* name : { "Track Solo ", "Track Mute ", "Erase Track ", "Lock Track ", "Select Track ", "s" })
            expected.add (name + juce::String (j));

    // findChildWithID() looks at direct children only, so this also requires the strip and row
    // controls to be children of the panel itself.
    for (auto& id : expected)
        EXPECT_NE (panel->findChildWithID (id), nullptr) << id;

    // Searches the whole tree depth first, for the two controls that sit deeper than the panel's
    // direct children. It is a std::function because the lambda has to call itself by name.
    std::function<juce::Component* (juce::Component&, const juce::String&)> find = [&] (juce::Component& c, const juce::String& id) -> juce::Component*
    {
        if (c.getComponentID() == id) return &c;
        for (auto* child : c.getChildren())
            if (auto* f = find (*child, id)) return f;
        return nullptr;
    };

    EXPECT_NE (find (*panel, "First Step"), nullptr);
    EXPECT_NE (find (*panel, "Last Step"), nullptr);
    EXPECT_EQ (panel->rows[2]->swapHandle->getComponentID(), "ts2");
    EXPECT_EQ (panel->rows[5]->copyHandle->getComponentID(), "td5");
    EXPECT_EQ (panel->rows[3]->iconSelector->getName(), "icon_selector_3");
}

TEST_F (SequencerFixture, TheIconPickerHookFollowsTheRows)
{
    ASSERT_NE (dynamic_cast<TQTrackIconPopup*> (panel->getTrackIconPopup()), nullptr);   // the editor's picker

    int shownFor = -1;
    // A plain component replaces the real picker, and the callback records the row it was opened
    // for. The panel takes ownership, so the pointer is fetched back from it.
    panel->setTrackIconPopup (std::make_unique<juce::Component>(), [&] (int t) { shownFor = t; });
    auto* popup = panel->getTrackIconPopup();
    EXPECT_EQ (str (popup->getBounds()), str ({ 33, 5, 956, 410 }));

    manager.setSelectedTrack (2);
    // Opening the picker for row 3 also selects that track, which is number 4 when counted from 1.
    panel->openIconPicker (3);
    EXPECT_EQ (shownFor, 3);
    EXPECT_TRUE (popup->isVisible());
    EXPECT_EQ (manager.getSelectedTrack(), 4);

    // Picker last set to track 4: a long press there while track 2 is selected keeps track 2.
    panel->hideTrackIconPopup();
    manager.setSelectedTrack (2);
    panel->openIconPicker (3);
    EXPECT_EQ (manager.getSelectedTrack(), 2);
    EXPECT_TRUE (popup->isVisible());

    panel->hideTrackIconPopup();
    // With the sample editor open, clicking a row's icon selector must close it as well as open
    // the picker, leaving no editor panel current.
    processor.getEditorState().setCurrentEditorPanel (TQEditorPanel::sampleEditor);
    click (*panel->rows[5]->iconSelector);
    EXPECT_EQ (shownFor, 5);
    EXPECT_EQ (processor.getEditorState().getCurrentEditorPanel(), TQEditorPanel::none);
}

TEST_F (SequencerFixture, HostileStepsAndIconsDrawWithoutHarm)
{
    // The values are written into a copy of the state and applied in one go, so the row receives
    // ranges that no ordinary edit would produce.
    auto state = track (0).getPatternState();
    state.steps[0].joinEnd = 200;            // past every step
    state.steps[5].joinStart = 5;
    state.steps[5].joinEnd = 2;              // backwards
    state.steps[8].joinEnd = 11;             // a real join
    state.steps[3].density = 250;
    state.steps[4].flam = 255;
    state.steps[6].pitch = 200;
    track (0).applyPatternState (state);
    track (0).setIconName ("no such icon");
    track (1).setIconName ("");

    // Each mode paints the steps in its own way, so all four are drawn with the bad values in
    // place. Getting through the painting is the test; the pixels are not compared.
    for (auto lane : { TQSequencerMode::steps, TQSequencerMode::density, TQSequencerMode::pitch, TQSequencerMode::volume })
    {
        manager.setSequencerMode (lane);
        const auto image = snapshot (*panel);
        EXPECT_TRUE (image.isValid());
    }

    manager.setFlamViewActive (true);
    EXPECT_TRUE (snapshot (*panel).isValid());

    auto& row = *panel->trackViews[0];
    // A join that runs past the last step or backwards is ignored, so the cells around it stay
    // visible. The valid join from 8 to 11 stretches cell 8 to the right edge of cell 11 and hides
    // the cells it covers.
    EXPECT_TRUE (row.getCell (0).isVisible());
    EXPECT_TRUE (row.getCell (1).isVisible());
    EXPECT_TRUE (row.getCell (5).isVisible());
    EXPECT_TRUE (row.getCell (6).isVisible());
    EXPECT_EQ (row.getCell (8).getRight(), row.getCell (11).getRight());
    EXPECT_FALSE (row.getCell (9).isVisible());
    // Neither an unknown icon name nor an empty one may leave a track button without a picture.
    EXPECT_NE (panel->rows[0]->trackButton->getNormalImage(), nullptr);
    EXPECT_NE (panel->rows[1]->trackButton->getNormalImage(), nullptr);
}

TEST_F (SequencerFixture, TheStepTimerRunsOnlyWhileTheTransportPlays)
{
    auto& playhead = manager.getPlayhead();
    // With host sync off, the test's own setPlaying() calls decide whether the transport runs.
    playhead.setSyncToHost (false);
    EXPECT_FALSE (panel->isTimerRunning());

    playhead.setPlaying (true, true);
    // The panel hears of the change through the message loop, so the timer is waited for and not
    // checked at once.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return panel->isTimerRunning(); }));

    playhead.setPlaying (false, false);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return ! panel->isTimerRunning(); }));

    // An editor opened while the transport plays ticks from the start.
    playhead.setPlaying (true, false);
    open();
    // No messages have been run since open(), so the new panel must have read the transport state
    // while it was being built.
    EXPECT_TRUE (panel->isTimerRunning());
    playhead.setPlaying (false, false);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return ! panel->isTimerRunning(); }));
}

TEST_F (SequencerFixture, ThePlayingStepLightFollowsTheTransport)
{
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;

    for (int i = 0; i < 8; ++i)
        track (i).setStepActive (0, true);

    auto& playhead = manager.getPlayhead();
    playhead.setSyncToHost (false);
    playhead.setPlaying (true, true);

    // Returns the first lit step of a row, or -1 when the row is dark.
    auto litStep = [&] (int row) -> int
    {
        for (int s = 0; s < 32; ++s)
            if (panel->trackViews[(size_t) row]->getCell (s).playing)
                return s;
        return -1;
    };

    // Render until the clock has moved past the first step, then let the timer look.
    int lastLit = -1;
    // The loop ends as soon as step 2 is lit. The cap of 60 blocks, 60 * 512 = 30720 samples or
    // about 0.7 seconds at 44100 Hz, keeps a stuck clock from hanging the test.
    for (int block = 0; block < 60 && lastLit < 2; ++block)
    {
        processor.processBlock (buffer, midi);
        // The callback is called by hand right after the block, so the light and getPlayingStep()
        // describe the same moment.
        panel->timerCallback();
        lastLit = litStep (0);
        EXPECT_EQ (lastLit, (int) track (0).getPlayingStep());
    }
    EXPECT_GE (lastLit, 2);

    // litStep() stops at the first lit cell, so a light left behind on another step would escape
    // it. Counting all 32 cells catches that.
    int lit = 0;
    for (int s = 0; s < 32; ++s)
        lit += panel->trackViews[0]->getCell (s).playing ? 1 : 0;
    EXPECT_EQ (lit, 1);

    playhead.setPlaying (false, false);
    // No block is rendered during this stop. The lights go out, but the tracks keep their
    // position, which is why row 0 lights its playing step again once the transport restarts.
    tqtest::runMessageLoopFor (10);
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ (litStep (r), -1) << r;

    playhead.setPlaying (true, false);
    panel->timerCallback();
    EXPECT_EQ (litStep (0), (int) track (0).getPlayingStep());

    // A stopped render stops every track's clock: playing again, no row lights a step until
    // its track runs.
    playhead.setPlaying (false, false);
    // This one block, rendered while stopped, is the difference from the stop before it: it stops
    // the tracks themselves, so restarting the transport alone must not bring the lights back.
    processor.processBlock (buffer, midi);
    tqtest::runMessageLoopFor (10);
    playhead.setPlaying (true, false);
    panel->timerCallback();
    for (int r = 0; r < 8; ++r)
    {
        ASSERT_FALSE (track (r).isRunning()) << r;
        EXPECT_EQ (litStep (r), -1) << r;
    }
    processor.releaseResources();
}
