/*
 * Exercises the strip above the rows: note length, swing, delay, pitch controls, the sample editor
 * button and the range bar. Its controls write to the selected track, or to all unlocked tracks
 * when the selection is 0, and they follow changes made to the track they show. With 0 selected
 * the strip shows track 0's values. Tests that count undo steps do so at the end, because counting
 * undoes everything.
 */
#include "TQSequencerFixture.h"

TEST_F (SequencerFixture, ThePitchLaneSwapsTheStripWidgets)
{
    // The first pass switches lanes in an open editor, the second opens an editor that is already
    // in the pitch lane.
    for (bool reopen : { false, true })
    {
        manager.setSequencerMode (TQSequencerMode::pitch);
        if (reopen)
            open();

        // Taken after open(), which replaces the panel.
        auto& p = *panel;
        EXPECT_TRUE (p.strip->pitchScaleComponent->isVisible());
        EXPECT_TRUE (p.strip->pitchRangeComponent->isVisible());

        for (auto* c : { (juce::Component*) p.strip->customStepsButton.get(), (juce::Component*) p.strip->quantizationCombo.get(),
                         (juce::Component*) p.strip->swingSlider.get(), (juce::Component*) p.strip->delaySlider.get(),
                         (juce::Component*) p.strip->fixedStepsComponent.get() })
            EXPECT_FALSE (c->isVisible()) << c->getComponentID();

        // The two pitch controls fill the span of the five hidden ones, so the widgets to either
        // side of them need not move.
        EXPECT_EQ (p.strip->pitchScaleComponent->getX(), p.strip->customStepsButton->getX());
        EXPECT_EQ (p.strip->pitchRangeComponent->getRight(), p.strip->fixedStepsComponent->getRight());
        EXPECT_TRUE (p.strip->shiftComponent->transposeMode);

        manager.setSequencerMode (TQSequencerMode::volume);
        EXPECT_FALSE (p.strip->pitchScaleComponent->isVisible());
        EXPECT_TRUE (p.strip->fixedStepsComponent->isVisible());
        EXPECT_FALSE (p.strip->shiftComponent->transposeMode);
    }
}

TEST_F (SequencerFixture, NoteLengthSwitchesTripletsOnUnlockedTracks)
{
    track (4).setLockTrack (true);
    // Locking a track records no undo step, so the count at the end covers the combo box changes
    // alone.
    ASSERT_FALSE (actions.canUndo());

    // Combo box IDs start at 1 because 0 means no selection, so ID 7 stands for quantization value
    // 6. The locked track 4 keeps its 7.
    panel->strip->quantizationCombo->setSelectedId (7, juce::sendNotificationSync);   // "1/8T"

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ ((int) track (i).getSettings().getQuantization(), i == 4 ? 7 : 6) << i;
        EXPECT_EQ (track (i).getSettings().isTripletMode(), i != 4) << i;
    }

    // A triplet track has 24 steps, so cell 24 is the first to be hidden.
    EXPECT_EQ (panel->trackViews[0]->getCell (24).isVisible(), false);

    // A combo box sends nothing when its ID does not change. Moving it silently to 1 first makes
    // the second 7 a real change, which records its own undo step even though the tracks already
    // hold that value.
    panel->strip->quantizationCombo->setSelectedId (1, juce::dontSendNotification);
    panel->strip->quantizationCombo->setSelectedId (7, juce::sendNotificationSync);   // the same again
    EXPECT_EQ (undoSteps(), 2);
}

TEST_F (SequencerFixture, DelayPercentagesRoundBothWays)
{
    // A delay is 2.5 times its percentage, rounded to a whole number. 1 percent gives 2.5, stored
    // as 3, and 3 / 2.5 = 1.2 goes back to 1. No percentage may drift on the way there and back.
    for (int v = 0; v <= 100; ++v)
        EXPECT_EQ (TQSequencerStrip::percentFromDelay (TQSequencerStrip::delayFromPercent (v)), v) << v;

    manager.setSelectedTrack (2);
    panel->strip->delaySlider->stepper.setValue (50, true);
    EXPECT_EQ (track (1).getSettings().getDelay(), 125);
    // 125 * 44.1 is 5512.5, and the half sample is dropped.
    EXPECT_EQ (track (1).getSettings().getDelaySamples(), 5512);
    EXPECT_EQ (track (0).getSettings().getDelay(), 0);

    panel->strip->delaySlider->stepper.setValue (1, true);
    EXPECT_EQ (track (1).getSettings().getDelay(), 3);
    EXPECT_EQ (panel->strip->delaySlider->stepper.getValue(), 1);

    // The other direction: a change made on the track itself must move the stepper.
    track (1).setDelay (125.0);
    EXPECT_EQ (panel->strip->delaySlider->stepper.getValue(), 50);

    panel->strip->swingSlider->stepper.setValue (40, true);
    EXPECT_DOUBLE_EQ (track (1).getSettings().getShuffle(), 40.0);
    EXPECT_DOUBLE_EQ (track (1).getSettings().getSwingRatio(), 0.6);
    track (1).setShuffle (37.9);
    // The stepper holds whole numbers and cuts the fraction off, so 37.9 shows as 37 and not 38.
    EXPECT_EQ (panel->strip->swingSlider->stepper.getValue(), 37);
    EXPECT_FALSE (actions.canUndo());
}

TEST_F (SequencerFixture, TheStripFollowsTheShownTrackOnly)
{
    ASSERT_EQ (manager.getSelectedTrack(), 0);
    track (0).setShuffle (20.0);
    track (1).setShuffle (60.0);
    EXPECT_EQ (panel->strip->swingSlider->stepper.getValue(), 20);

    track (0).setLockTrack (true);
    // With all tracks selected, a lock on the track being shown does not disable the strip, since
    // the other tracks can still be edited.
    EXPECT_TRUE (panel->strip->quantizationCombo->isEnabled());

    track (2).setLockTrack (true);
    manager.setSelectedTrack (3);
    EXPECT_FALSE (panel->strip->quantizationCombo->isEnabled());
    EXPECT_FALSE (panel->strip->swingSlider->isEnabled());
    EXPECT_FALSE (panel->strip->delaySlider->isEnabled());
    EXPECT_FALSE (panel->strip->shiftComponent->isEnabled());
    // Both flags start as true, so reading false proves that the range bar really lets clicks pass
    // through.
    bool self = true, children = true;
    panel->strip->rangeBar->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);

    track (2).setLockTrack (false);
    EXPECT_TRUE (panel->strip->quantizationCombo->isEnabled());
    panel->strip->rangeBar->getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self && children);

    for (int i = 0; i < 8; ++i)
        track (i).setLockTrack (true);
    // Even with every track locked, the strip stays enabled while all tracks are selected.
    manager.setSelectedTrack (0);
    EXPECT_TRUE (panel->strip->delaySlider->isEnabled());
}

TEST_F (SequencerFixture, TheSampleEditorButtonNeedsASelectedTrackWithASample)
{
    // Nothing is selected but the group of all tracks, so there is no single sample to edit.
    EXPECT_FALSE (panel->strip->sampleEditButton->isEnabled());
    manager.setSelectedTrack (2);
    EXPECT_FALSE (panel->strip->sampleEditButton->isEnabled());

    manager.getSampleManager().loadSampleIntoTrack (tqk::File (wav ("snare.wav")), 1, false, true, false);
    // The button becomes enabled only when the load has finished and its message has been
    // delivered.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return panel->strip->sampleEditButton->isEnabled(); }));

    manager.setSelectedTrack (3);
    EXPECT_FALSE (panel->strip->sampleEditButton->isEnabled());
    manager.setSelectedTrack (2);
    EXPECT_TRUE (panel->strip->sampleEditButton->isEnabled());

    click (*panel->strip->sampleEditButton);
    EXPECT_EQ (processor.getEditorState().getCurrentEditorPanel(), TQEditorPanel::sampleEditor);
    EXPECT_TRUE (panel->strip->sampleEditButton->getToggleState());
    EXPECT_TRUE (editor->getSampleEditor().isVisible());
    // A second click on the same button closes the sample editor again.
    click (*panel->strip->sampleEditButton);
    EXPECT_EQ (processor.getEditorState().getCurrentEditorPanel(), TQEditorPanel::none);

    track (1).getSample().clearFile();
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return ! panel->strip->sampleEditButton->isEnabled(); }));
}

TEST_F (SequencerFixture, RangeBarMovesRescaleBetweenStraightAndTripletTracks)
{
    track (2).setTripletMode (true);
    track (3).setTripletMode (true);
    track (5).setLockTrack (true);

    // Track 0 is straight, so 4 to 11 is meant in 32 steps. On the triplet tracks with 24 steps
    // the start becomes 4 * 24 / 32 = 3, and the 12 steps up to the end become 9, so the last one
    // is 8. The locked track keeps its full range.
    panel->strip->rangeBarMoved (4, 11);

    for (int i = 0; i < 8; ++i)
    {
        const auto r = track (i).getRange();
        const auto expected = i == 5 ? TQTrackRange { 0, 31 } : (i == 2 || i == 3 ? TQTrackRange { 3, 8 } : TQTrackRange { 4, 11 });
        EXPECT_EQ ((int) r.start, (int) expected.start) << i;
        EXPECT_EQ ((int) r.end, (int) expected.end) << i;
    }

    for (int i = 0; i < 8; ++i)
        track (i).setRange ({ 0, 31 });
    // Now the shown track is a triplet one, so the bar's numbers count 24 steps. Its full range, 0
    // to 23, must reach a straight track as the full 0 to 31.
    track (0).setTripletMode (true);
    panel->strip->rangeBarMoved (0, 23);
    EXPECT_EQ ((int) track (1).getRange().end, 31);
    EXPECT_EQ ((int) track (0).getRange().end, 23);
    EXPECT_EQ ((int) track (2).getRange().end, 23);
    // Each move of the bar is one undo step, however many tracks it changes.
    EXPECT_EQ (undoSteps(), 2);
}
