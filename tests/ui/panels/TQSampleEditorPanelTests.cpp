/*
 * Drives the sample editor panel inside a real editor and processor, and checks that its controls
 * and the tracks agree in both directions: an edit in the panel reaches the model, and a change in
 * the model reaches the controls. Every test gets a fresh processor and editor from the fixture.
 * Tracks are fetched by an index from 0, while the selection counts from 1 and uses 0 for all
 * tracks. Changes that arrive through the message loop are waited for before they are read.
 * Counting the undo steps also undoes them, so the edited state has to be checked before the
 * count, and whatever is read afterwards is the restored state.
 */
#include "TQPanelFixture.h"
#include "TQInkBounds.h"
#include "TQSampleEditorPanel.h"

using namespace tqtest;

namespace
{
struct SampleEditorFixture : PanelFixture
{
    // Goes through the editor on each call, so it can be used only between SetUp and TearDown,
    // while the editor exists.
    TQSampleEditorPanel& panel()   { return editor->getSampleEditor(); }

    /** Track 3 holds a second of a ramp, is selected and shows in the sample editor. */
    void openOnTrack3()
    {
        // Index 2 here and selection 3 below are the same track. The ASSERT macros leave by a
        // plain return, so this helper has to stay void.
        ASSERT_TRUE (loadSample (2, makeRamp (44100)));
        manager.setSelectedTrack (3);
        // The panel is opened last because selecting a track without a sample closes it again.
        state.setCurrentEditorPanel (TQEditorPanel::sampleEditor);
        settleUntil ([&] { return panel().isVisible(); });
        ASSERT_TRUE (panel().isVisible());
    }

    // Logs the preview notifications in order of arrival, as text such as "2 on", so that a whole
    // sequence can be compared in one check.
    struct PreviewSeen : TQTrack::Listener
    {
        // The uint8_t is promoted to int for the String constructor, so track index 2 is logged as
        // the digit 2 and not as a character code.
        void previewedChanged (std::uint8_t t, bool on) override   { calls.add (juce::String (t) + (on ? " on" : " off")); }
        juce::StringArray calls;
    };
};

// Rectangles are compared as text so that a failed check prints readable coordinates.
juce::String str (juce::Rectangle<int> r)   { return r.toString(); }
} // namespace

TEST_F (SampleEditorFixture, ChildrenSitWhereTheLayoutPutsThemAt1024By768)
{
    // The size the editor gives it at 1024 by 768 (the area of the track rows).
    auto& p = panel();
    // Every expected position below depends on this size; another size needs another table.
    p.setSize (1022, 414);

    // Bounds are x, y, width and height within the parent. The button row, the waveform and the
    // end anchor share the right edge 848, for example 765 + 83 for RESET and 174 + 674 for the
    // waveform. The zoom bar reaches 25 pixels further on both sides, from 149 to 873.
    const std::pair<juce::Component*, juce::Rectangle<int>> rows[] = {
        { &p.getWaveformView(),    { 174, 108, 674, 263 } },
        { &p.getFilterButton(),    { 174, 28, 36, 16 } },
        { &p.getFilterLabel(),     { 223, 28, 41, 16 } },
        { &p.getCutoffSlider(),    { 264, 28, 160, 16 } },
        { &p.getResonanceLabel(),  { 455, 28, 28, 16 } },
        { &p.getResonanceSlider(), { 483, 28, 160, 16 } },
        { &p.getHighPassButton(),  { 684, 17, 21, 38 } },
        { &p.getBandPassButton(),  { 750, 17, 21, 38 } },
        { &p.getLowPassButton(),   { 816, 17, 21, 38 } },
        { &p.getPreviewButton(),   { 174, 66, 83, 24 } },
        { &p.getTune(),            { 263, 66, 121, 24 } },
        { &p.getReverseButton(),   { 390, 66, 78, 24 } },
        { &p.getFadeIn(),          { 474, 66, 95, 24 } },
        { &p.getFadeOut(),         { 575, 66, 95, 24 } },
        { &p.getLockButton(),      { 676, 66, 83, 24 } },
        { &p.getResetButton(),     { 765, 66, 83, 24 } },
        { &p.getZoomBar(),         { 149, 372, 724, 11 } },
        { &p.getStartAnchor(),     { 174, 318, 132, 36 } },
        { &p.getEndAnchor(),       { 716, 318, 132, 36 } },
    };

    for (auto& [c, expected] : rows)
        EXPECT_EQ (str (c->getBounds()), str (expected)) << c->getComponentID() << " " << c->getName();

    EXPECT_EQ (p.getFilterLabel().getText(), "FILTER");
    EXPECT_EQ (p.getResonanceLabel().getText(), "RES");
    EXPECT_EQ (p.getPreviewButton().caption, "PREVIEW");
    EXPECT_EQ (p.getReverseButton().getButtonText(), "REVERSE");
    EXPECT_EQ (p.getLockButton().getButtonText(), "LOCK");
    EXPECT_EQ (p.getResetButton().getButtonText(), "RESET");
    EXPECT_EQ (p.getFadeIn().captionLabel.getText(), "FADE IN");
    EXPECT_EQ (p.getFadeOut().captionLabel.getText(), "FADE OUT");

    // The IDs are plain strings that the compiler can't check against their users, so a renamed
    // one shows up only here.
    const std::pair<juce::Component*, const char*> ids[] = {
        { &p.getStartAnchor(), "Start Sample" }, { &p.getEndAnchor(), "End Sample" },
        { &p.getCutoffSlider(), "Filter Frequency" }, { &p.getResonanceSlider(), "Filter Resonance" },
        { &p.getFilterButton(), "Filter Active" }, { &p.getLowPassButton(), "Filter Type LP" },
        { &p.getBandPassButton(), "Filter Type BP" }, { &p.getHighPassButton(), "Filter Type HP" } };

    for (auto& [c, id] : ids)
        EXPECT_EQ (c->getComponentID(), juce::String (id));

    // Painted: a one-pixel dark line at the top, the panel colour below it.
    const auto image = snapshot (p);
    EXPECT_EQ (pixel (image, 500, 0), juce::Colour (0xff252533));
    EXPECT_EQ (pixel (image, 5, 1), juce::Colour (0xff343548));
    // Row 413 is the last of the 414 rows and has the same dark colour as the top line.
    EXPECT_EQ (pixel (image, 5, 413), juce::Colour (0xff252533));
}

TEST_F (SampleEditorFixture, SelectingAllTracksOrAnEmptyTrackClosesThePanel)
{
    openOnTrack3();

    manager.setSelectedTrack (0);
    // The selection alone resets the editor's state to no panel; nothing here closes the panel
    // explicitly.
    EXPECT_EQ (state.getCurrentEditorPanel(), TQEditorPanel::none);
    EXPECT_FALSE (panel().isVisible());

    manager.setSelectedTrack (3);
    state.setCurrentEditorPanel (TQEditorPanel::sampleEditor);
    manager.setSelectedTrack (5);   // no sample
    EXPECT_EQ (state.getCurrentEditorPanel(), TQEditorPanel::none);

    // Hidden, a loaded track's values still reach every control.
    track (2).getSample().setFade (TQSample::Fade::in, 0.29);
    track (2).getSample().setFade (TQSample::Fade::out, 0.33);
    track (2).getSample().setReverse (true);
    track (2).setTune (-7);
    // Selecting a loaded track doesn't reopen the panel that the empty track closed, so the values
    // below reach controls that are hidden.
    manager.setSelectedTrack (3);
    EXPECT_FALSE (panel().isVisible());
    EXPECT_EQ (panel().getFadeIn().stepper.getValue(), 29);   // 0.29 is 28.999...: rounded, not cut
    EXPECT_EQ (panel().getFadeOut().stepper.getValue(), 33);
    EXPECT_TRUE (panel().getReverseButton().getToggleState());
    EXPECT_EQ (panel().getTune().getSlider().getValue(), -7.0);
}

TEST_F (SampleEditorFixture, WithAllTracksSelectedAFilterTypeIsOneStepOverEveryTrack)
{
    manager.setSelectedTrack (0);
    track (0).setFilterFrequency (900.0f, true, true);
    EXPECT_EQ (panel().getCutoffSlider().getValue(), 900.0);   // track 1's values show

    click (panel().getHighPassButton());

    // One click has to reach all eight tracks, not only the first one, whose values the panel
    // shows.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (track (i).getSettings().getFilterType(), (std::uint8_t) TQFilterType::highPass) << i;

    EXPECT_TRUE (panel().getHighPassButton().getToggleState());
    EXPECT_FALSE (panel().getLowPassButton().getToggleState());

    click (panel().getFilterButton());

    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (track (i).getSettings().isFilterActive()) << i;

    EXPECT_TRUE (panel().getFilterButton().getToggleState());

    // Two clicks make two steps although each changed eight tracks. The cutoff set directly on
    // track 1 adds none.
    EXPECT_EQ (countUndoSteps(), 2);
    // The count has undone both clicks, so a track other than the displayed one must be back at
    // low pass.
    EXPECT_EQ (track (5).getSettings().getFilterType(), (std::uint8_t) TQFilterType::lowPass);
}

TEST_F (SampleEditorFixture, ACutoffDragIsOneUndoStep)
{
    openOnTrack3();
    auto& cutoff = panel().getCutoffSlider();
    const auto y = (float) cutoff.getHeight() * 0.5f;

    // The moves at 40, 80 and 120 each change the value, yet they must merge into the one step
    // counted below.
    drag (cutoff, { 10.0f, y }, { { 40.0f, y }, { 80.0f, y }, { 120.0f, y } });

    EXPECT_NEAR (track (2).getSettings().getCutoff(), (float) cutoff.getValue(), 0.01f);
    // 3500 lies at the middle of the 160 pixel wide slider because of its skew, so a drag that
    // ends at x = 120 has to land above it.
    EXPECT_GT (track (2).getSettings().getCutoff(), 3500.0f);
    EXPECT_EQ (countUndoSteps(), 1);
    // 150 is the cutoff from before the drag. Reaching it shows that the single step spans the
    // whole gesture and not just its last move.
    EXPECT_EQ (track (2).getSettings().getCutoff(), 150.0f);
    EXPECT_EQ (cutoff.getValue(), 150.0);   // the undo's notification reaches the slider
}

TEST_F (SampleEditorFixture, TuneArrowsStepWithinTheRangeAndLeaveNoFlag)
{
    openOnTrack3();
    auto& tune = panel().getTune();
    // One below the upper limit of 24, so that the first arrow click has room to step and the
    // second has none.
    track (2).setTune (23);
    ASSERT_EQ (tune.getSlider().getValue(), 23.0);

    // triggerClick only posts the click, so the message loop has to run before the new tune can be
    // read.
    tune.getRightArrow().triggerClick();
    settleUntil ([&] { return (track (2).getSettings().getTune()) == (24); });
    EXPECT_EQ (track (2).getSettings().getTune(), 24);
    // The flag has to be down again after the step; left up, it would make the value typed further
    // on count as an arrow's.
    EXPECT_FALSE (tune.changedByArrow);

    tune.getRightArrow().triggerClick();
    settleUntil ([&] { return (track (2).getSettings().getTune()) == (24); });
    EXPECT_EQ (track (2).getSettings().getTune(), 24);
    EXPECT_FALSE (tune.changedByArrow);

    // A typed value is a step of its own, never taken for an arrow's.
    tune.getSlider().setValue (-24, juce::sendNotificationSync);
    EXPECT_EQ (track (2).getSettings().getTune(), -24);
    tune.getLeftArrow().triggerClick();
    settleUntil ([&] { return (track (2).getSettings().getTune()) == (-24); });
    EXPECT_EQ (track (2).getSettings().getTune(), -24);
    EXPECT_FALSE (tune.changedByArrow);

    // The steps are 23 to 24 by the arrow and 24 to -24 by the typed value. The clicks against
    // either limit record nothing, nor does the direct setTune, so undoing ends at 23.
    EXPECT_EQ (countUndoSteps(), 2);
    EXPECT_EQ (track (2).getSettings().getTune(), 23);
}

TEST_F (SampleEditorFixture, LockDisablesTheEditsAndResetClearsItFirst)
{
    openOnTrack3();
    auto& s = track (2).getSample();
    // Moves the values away from what RESET is expected to restore, so that the checks after it
    // can't pass on untouched defaults.
    s.setStartPosition (0.2, juce::sendNotification);
    s.setEndPosition (0.7, juce::sendNotification);
    s.setFade (TQSample::Fade::in, 0.1);
    s.setReverse (true);
    track (2).setTune (5);
    track (2).setFilterActive (true, true, true);
    track (2).setFilterType (TQFilterType::bandPass);
    s.getWaveform().setZoomLeft (10, true);
    s.getWaveform().setZoomRight (60);

    click (panel().getLockButton());
    EXPECT_TRUE (s.getLockParams());
    EXPECT_FALSE (panel().getTune().isEnabled());
    EXPECT_FALSE (panel().getFadeIn().isEnabled());
    EXPECT_FALSE (panel().getFadeOut().isEnabled());
    // LOCK itself has to stay enabled, or the user could not unlock by the same button.
    EXPECT_TRUE (panel().getLockButton().isEnabled());

    // Clicked while the lock is still on: RESET has to work on a locked sample and leave it
    // unlocked.
    click (panel().getResetButton());
    EXPECT_FALSE (s.getLockParams());
    EXPECT_FALSE (panel().getLockButton().getToggleState());
    EXPECT_TRUE (panel().getTune().isEnabled());
    EXPECT_EQ (s.getStartPosition(), 0.0);
    EXPECT_EQ (s.getEndPosition(), 1.0);
    EXPECT_EQ (s.getFadeIn(), 0.0);
    EXPECT_EQ (track (2).getSettings().getTune(), 0);
    EXPECT_FALSE (track (2).getSettings().isFilterActive());
    EXPECT_EQ (track (2).getSettings().getFilterType(), (std::uint8_t) TQFilterType::lowPass);
    EXPECT_EQ (s.getWaveform().getZoomLeft(), 0);
    EXPECT_EQ (s.getWaveform().getZoomRight(), 100);
    // RESET leaves the playing direction alone, so the reverse set above survives it.
    EXPECT_TRUE (s.isReversed());
    EXPECT_EQ (panel().getZoomBar().getRangeBar().getRangeStart(), 0);
    // At full view the bar ends at 99 while the waveform's zoom ends at 100. Inner values such as
    // 70 or 80 are the same on both sides, as the zoom test below shows.
    EXPECT_EQ (panel().getZoomBar().getRangeBar().getRangeEnd(), 99);

    // LOCK and REVERSE record nothing; RESET is one step; mirroring the zoom none.
    EXPECT_EQ (countUndoSteps(), 1);
}

TEST_F (SampleEditorFixture, FadesKeepTheirSumWithinTheWindow)
{
    openOnTrack3();
    auto& s = track (2).getSample();
    auto& in = panel().getFadeIn().stepper;
    auto& out = panel().getFadeOut().stepper;

    struct Row { int out, in, expectIn, expectOut; bool inFirst; };
    // The fade set last wins and the other gives way once the sum passes 100. Out 50 then in 70
    // makes 120, so out drops to 30; in 30 then out 80 makes 110, so in drops to 20. Mind the
    // field order: the inputs are out, in, but the expected values are in, out.
    const Row rows[] = { { 50, 70, 70, 30, false }, { 80, 30, 20, 80, true } };

    for (auto& row : rows)
    {
        // Clears both fades so that the limits left by the previous row can't alter this one.
        s.setFades (0.0, 0.0);

        if (row.inFirst)
        {
            in.setValue (row.in, true);
            out.setValue (row.out, true);
        }
        else
        {
            out.setValue (row.out, true);
            in.setValue (row.in, true);
        }

        // The sample keeps fades as fractions, so they are rounded to whole percents; a plain cast
        // could turn 0.29 into 28.
        EXPECT_EQ (juce::roundToInt (s.getFadeIn() * 100.0), row.expectIn);
        EXPECT_EQ (juce::roundToInt (s.getFadeOut() * 100.0), row.expectOut);
        // Both steppers are read because the one that gave way was changed by the model and not by
        // its own setValue.
        EXPECT_EQ (in.getValue(), row.expectIn);
        EXPECT_EQ (out.getValue(), row.expectOut);
    }
}

TEST_F (SampleEditorFixture, OtherTracksFlagsLeaveTheButtonsAndAnchorsFollowMidiLearn)
{
    openOnTrack3();
    // Track 5 is loaded but not selected, so its flags must not show in the panel, which stays on
    // track 3.
    ASSERT_TRUE (loadSample (4, makeRamp (2000)));

    track (4).getSample().setReverse (true);
    track (4).getSample().setLockParams (true);
    EXPECT_FALSE (panel().getReverseButton().getToggleState());
    EXPECT_FALSE (panel().getLockButton().getToggleState());

    EXPECT_FALSE (panel().getStartAnchor().isVisible());
    manager.getMidiLearnManager().setActive (true);
    settleUntil ([&] { return panel().getStartAnchor().isVisible(); });
    EXPECT_TRUE (panel().getStartAnchor().isVisible());
    EXPECT_TRUE (panel().getEndAnchor().isVisible());

    // The anchors take the clicks over the lower corners of the waveform.
    const auto corner = panel().getStartAnchor().getBounds().getCentre();
    // The anchor's centre also lies inside the waveform view, so this fails if the view is stacked
    // above the anchor.
    EXPECT_EQ (panel().getComponentAt (corner), &panel().getStartAnchor());

    manager.getMidiLearnManager().setActive (false);
    settleUntil ([&] { return ! (panel().getStartAnchor().isVisible()); });
    EXPECT_FALSE (panel().getStartAnchor().isVisible());
}

TEST_F (SampleEditorFixture, PreviewPlaysWhileHeldAndOnlyALoadedSample)
{
    PreviewSeen seen;

    // Listens on all eight tracks, so a preview started on the wrong one would show up in the log
    // too.
    for (int i = 0; i < 8; ++i)
        track (i).addListener (&seen);

    manager.setSelectedTrack (6);   // no sample
    auto& preview = panel().getPreviewButton();
    const auto centre = preview.getLocalBounds().getCentre().toFloat();
    // Press and release are sent separately, here and below, because the preview lasts as long as
    // the button is held.
    preview.mouseDown (event (preview, centre, centre));
    preview.mouseUp (event (preview, centre, centre));
    // No call is expected, so there is no state to wait for. Running the posted calls gives a late
    // notification the chance to appear before the check.
    ASSERT_TRUE (tqtest::deliverPostedCalls());
    EXPECT_TRUE (seen.calls.isEmpty());

    openOnTrack3();
    preview.mouseDown (event (preview, centre, centre));
    settleUntil ([&] { return (seen.calls.joinIntoString (",")) == ("2 on"); });
    // The log carries the index from 0, so selected track 3 appears as 2.
    EXPECT_EQ (seen.calls.joinIntoString (","), "2 on");
    EXPECT_TRUE (panel().getWaveformView().isPreviewing());

    preview.mouseUp (event (preview, centre, centre));
    settleUntil ([&] { return (seen.calls.joinIntoString (",")) == ("2 on,2 off"); });
    EXPECT_EQ (seen.calls.joinIntoString (","), "2 on,2 off");
    EXPECT_FALSE (panel().getWaveformView().isPreviewing());
    EXPECT_FALSE (actions.canUndo());

    // The tracks outlive this local listener, so it has to be taken off them before the test body
    // ends.
    for (int i = 0; i < 8; ++i)
        track (i).removeListener (&seen);
}

TEST_F (SampleEditorFixture, TheZoomBarAndTheWaveformFollowEachOther)
{
    openOnTrack3();
    auto& bar = panel().getZoomBar().getRangeBar();
    auto& waveform = track (2).getSample().getWaveform();

    // The model's zoom is mirrored without an undo action or a write back.
    waveform.setZoomLeft (20, true);
    waveform.setZoomRight (70);
    EXPECT_EQ (bar.getRangeStart(), 20);
    EXPECT_EQ (bar.getRangeEnd(), 70);
    EXPECT_FALSE (actions.canUndo());

    // From here on the bar leads and the waveform follows. Each stage uses new numbers, so values
    // left from the stage before can't satisfy a check.
    bar.setRangeStart (30);
    bar.setRangeEnd (80);
    EXPECT_EQ (waveform.getZoomLeft(), 30);
    EXPECT_EQ (waveform.getZoomRight(), 80);

    bar.setRange (40, 90, true);
    EXPECT_EQ (waveform.getZoomLeft(), 40);
    EXPECT_EQ (waveform.getZoomRight(), 90);
}

TEST_F (SampleEditorFixture, FilterBarsFillUpToTheValueAndTheTuneBoxHasItsCard)
{
    auto& p = panel();
    p.setSize (1022, 414);
    auto& cutoff = p.getCutoffSlider();   // 160 by 16: the bar is 16 * 33 % tall, centred
    const auto mid = cutoff.getHeight() / 2;

    // Without a notification only the slider's drawing changes, which is all this test reads.
    cutoff.setValue (20.0, juce::dontSendNotification);   // the minimum: only the dark bar
    auto image = snapshot (cutoff);
    EXPECT_EQ (pixel (image, 10, mid), juce::Colour (TQFilterSliderLAF::barColour));
    EXPECT_EQ (pixel (image, 150, mid), juce::Colour (TQFilterSliderLAF::barColour));
    // A bar about 5 pixels tall, centred in 16, covers roughly rows 5 to 10, so row 1 must stay
    // fully transparent.
    EXPECT_EQ (pixel (image, 80, 1).getAlpha(), 0);   // nothing above the bar

    cutoff.setValue (3500.0, juce::dontSendNotification);   // the skew's mid point: half the width
    image = snapshot (cutoff);
    // The fill ends at about x = 80, so 40 lies inside it and 120 beyond it.
    EXPECT_EQ (pixel (image, 40, mid), juce::Colour (TQFilterSliderLAF::fillColour));
    EXPECT_EQ (pixel (image, 120, mid), juce::Colour (TQFilterSliderLAF::barColour));

    auto& tune = p.getTune();   // 121 by 24
    image = snapshot (tune);
    EXPECT_EQ (pixel (image, 4, 12), juce::Colour (TQTuneComponent::backgroundColour));
    // The bounds overlap on purpose of the layout: the left arrow ends at 76 and the slider starts
    // at 74, and the slider ends at 98 where the right arrow starts at 93.
    EXPECT_EQ (str (tune.getLeftArrow().getBounds()), str ({ 52, 0, 24, 24 }));
    EXPECT_EQ (str (tune.getSlider().getBounds()), str ({ 74, 0, 24, 24 }));
    EXPECT_EQ (str (tune.getRightArrow().getBounds()), str ({ 93, 0, 24, 24 }));
    EXPECT_EQ (tune.getSlider().getTextFromValue (-12.0), "-12");
}

TEST_F (SampleEditorFixture, ZoomButtonsDrawTheirSignsLargeEnoughToRead)
{
    openOnTrack3();
    auto& zoom = panel().getZoomBar();
    // With no height the shorter side would be 0, and the size limits for the plus would accept an
    // empty box.
    ASSERT_GT (zoom.minusButton.getHeight(), 0);

    for (auto* b : { &zoom.minusButton, &zoom.plusButton })
    {
        const bool plus = b == &zoom.plusButton;
        const auto image = b->createComponentSnapshot (b->getLocalBounds());
        // The tolerance of 40 lets in pixels close to the sign's colour, such as slightly blended
        // edges.
        const auto ink = inkBounds (image, near (juce::Colour (0xffebebeb), 40));
        const auto side = juce::jmin (b->getWidth(), b->getHeight());

        // The sign spans most of the button's shorter side, in strokes two pixels thick at least.
        EXPECT_GE (ink.getWidth() * 10, side * 6) << plus << " " << ink.toString() << " in " << b->getBounds().toString();
        // Multiplying by 10 keeps the 60 % limit in whole numbers: a side of 11 asks for 66, so 7
        // pixels. The minus is a single flat stroke, so its height needs only 20 / 10 = 2 pixels.
        EXPECT_GE (ink.getHeight() * 10, plus ? side * 6 : 20) << plus << " " << ink.toString();
        // One pixel of slack absorbs the integer halving when the button and the sign differ in
        // parity.
        EXPECT_LE (std::abs (ink.getCentreX() - b->getWidth() / 2), 1) << plus;
        EXPECT_LE (std::abs (ink.getCentreY() - b->getHeight() / 2), 1) << plus;
    }
}
