/*
 * Works the lane widgets above the sequencer and checks what they write into tracks, dice and
 * steps, and how many undo steps that leaves. The selected track and the sequencer mode decide
 * what a widget shows and changes, so tests set them before using it. Tracks are selected from 1
 * and 0 means all of them, while track (i) counts from 0: setSelectedTrack (2) goes with track
 * (1).
 */
#include "TQSequencerFixture.h"

namespace
{
/** The lane widgets of the sequencer panel of a real editor. */
using LaneFixture = SequencerFixture;
} // namespace

TEST_F (LaneFixture, AllStepsFollowsEveryTrackWhileAllAreSelected)
{
    manager.setSequencerMode (TQSequencerMode::density);
    // Seven of the eight tracks get the flag. The last one without it is enough to keep the common
    // toggle off.
    for (int i = 0; i < 7; ++i)
        track (i).getDice().setFixedValueActive (TQSequencerMode::density, true, false, false);

    auto& fixed = *panel->strip->fixedStepsComponent;
    EXPECT_FALSE (fixed.toggle->getToggleState());

    click (*fixed.toggle);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (track (i).getDice().isFixedValueActive (TQSequencerMode::density)) << i;
    EXPECT_TRUE (fixed.toggle->getToggleState());
    // The eight flags set by the click are one undo step, and the direct calls above recorded
    // nothing.
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (LaneFixture, TheFixedValueFollowsTheLane)
{
    manager.setSelectedTrack (2);
    // The two lanes hold different values on the same track, so a stepper that did not change with
    // the lane would show the wrong one.
    track (1).getDice().setFixedValueStepper (TQSequencerMode::pan, -20, false, false, false);
    track (1).getDice().setFixedValueStepper (TQSequencerMode::density, 4, false, false, false);

    auto& stepper = *panel->strip->fixedStepsComponent->stepper;
    manager.setSequencerMode (TQSequencerMode::pan);
    EXPECT_EQ (stepper.getValue(), -20);
    EXPECT_EQ (stepper.textFromValueFunction (-20), "L20");

    manager.setSequencerMode (TQSequencerMode::density);
    EXPECT_EQ (stepper.getValue(), 4);
    EXPECT_EQ (stepper.getRange(), juce::Range<int> (0, 5));
    // In this lane the stepper holds an index from 0 to 5 and not the number it shows: index 4
    // reads as "6".
    EXPECT_EQ (stepper.textFromValueFunction (4), "6");

    manager.setSequencerMode (TQSequencerMode::pitch);
    EXPECT_EQ (stepper.textFromValueFunction (60), "C3");

    // A typed or dragged value writes into the steps of a track whose flag is on.
    manager.setSequencerMode (TQSequencerMode::volume);
    track (1).getDice().setFixedValueActive (TQSequencerMode::volume, true, false, false);
    stepper.setValue (30, true);
    EXPECT_EQ ((int) track (1).getSteps()[7].volume, 30);
    // The flag is on for track (1) alone, so the other track keeps its 100.
    EXPECT_EQ ((int) track (0).getSteps()[7].volume, 100);
}

TEST_F (LaneFixture, TheCustomPitchRangeKeepsLowAtOrBelowHigh)
{
    manager.setSelectedTrack (1);
    manager.setSequencerMode (TQSequencerMode::pitch);
    auto& range = *panel->strip->pitchRangeComponent->steppers;
    track (0).getDice().setFixedPitchRangeStepper ({ 50, 65 }, false);
    EXPECT_EQ (range.highStepper->getValue(), 65);

    // The new low of 70 lies above the high of 65, so the high is pushed up with it: 50 to 65
    // becomes 70 to 70. The high stepper's own minimum moves to 70 as well.
    range.lowStepper->setValue (70, true);
    EXPECT_EQ (track (0).getDice().getFixedPitchRange(), juce::Range<int> (70, 70));
    EXPECT_EQ (range.highStepper->getRange().getStart(), 70);
    EXPECT_EQ (range.highStepper->getValue(), 70);

    EXPECT_EQ (range.lowStepper->textFromValueFunction (61), "C#3");
    EXPECT_EQ (range.lowStepper->valueFromTextFunction ("d#2"), TQMidiManager::noteNumberFromName ("d#2"));

    // The toggle changes every affected dice and records nothing.
    manager.setSelectedTrack (0);
    click (*panel->strip->pitchRangeComponent->toggle);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (track (i).getDice().isFixedPitchRangeActive()) << i;
    // This covers the whole test, so the change made through the low stepper was not recorded
    // either.
    EXPECT_FALSE (actions.canUndo());
}

TEST_F (LaneFixture, ShiftAndTransposeSkipWhatTheModelRefuses)
{
    manager.setSelectedTrack (1);
    track (0).setStepActive (3, true);
    click (*panel->strip->shiftComponent->rightButton);
    EXPECT_TRUE (track (0).getSteps()[4].active);
    EXPECT_FALSE (track (0).getSteps()[3].active);

    manager.setSequencerMode (TQSequencerMode::pitch);
    // The same two buttons move steps in other lanes and change the pitch in this one.
    ASSERT_TRUE (panel->strip->shiftComponent->transposeMode);

    // 127 is the highest midi note, so the first click to the right has nowhere to go and must
    // leave the pitch as it is.
    for (std::uint8_t s = 0; s < 32; ++s)
        track (0).setStepPitch (s, 127);
    track (0).setStepLock (9, true);

    click (*panel->strip->shiftComponent->rightButton);
    EXPECT_EQ ((int) track (0).getSteps()[0].pitch, 127);
    click (*panel->strip->shiftComponent->leftButton);
    EXPECT_EQ ((int) track (0).getSteps()[0].pitch, 126);
    // Step 9 is locked and keeps 127 while the unlocked step 0 went down to 126.
    EXPECT_EQ ((int) track (0).getSteps()[9].pitch, 127);

    // A track whose dice lock the steps lane is left alone.
    track (0).getDice().setLockSteps (true);
    click (*panel->strip->shiftComponent->leftButton);
    EXPECT_EQ ((int) track (0).getSteps()[0].pitch, 126);
    // Four clicks, four steps: the one at the upper limit and the one on the locked lane count
    // too.
    EXPECT_EQ (undoSteps(), 4);
}

TEST_F (LaneFixture, RootAndSnapActOnTheAffectedTracks)
{
    auto& scale = *panel->strip->pitchScaleComponent;
    manager.setSequencerMode (TQSequencerMode::pitch);

    // Combo ids start at 1, because JUCE uses 0 for no selection, while roots start at 0. Id 3 is
    // root 2, and root 7 below is shown as id 8.
    scale.rootCombo->setSelectedId (3, juce::sendNotificationSync);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ ((int) track (i).getDice().getScaleRoot(), 2) << i;

    manager.setSelectedTrack (4);
    track (3).getDice().setScaleRoot (7);
    EXPECT_EQ (scale.rootCombo->getSelectedId(), 8);
    EXPECT_EQ (scale.scaleButton->getButtonText(), juce::String (track (3).getDice().getPitchScale().name));

    click (*scale.snapButton);
    // The root chosen in the combo and the snap are one step each; setting the root directly on
    // the dice adds none.
    EXPECT_EQ (undoSteps(), 2);
}

TEST_F (LaneFixture, TheTrackSampleButtonTakesOneDroppedAudioFile)
{
    auto& button = *panel->strip->trackSampleButtons[3];
    auto& all = *panel->strip->allSampleButton;
    // The extension is in capitals on purpose, to check that the file filter ignores case.
    const auto loud = temp.file ("LOUD.WAV");
    ASSERT_TRUE (tqtest::writeAudioFile (temp.file ("tmp.wav"), tqtest::makeClick (400), 44100.0));
    ASSERT_TRUE (temp.file ("tmp.wav").moveFileTo (loud));
    const auto text = temp.file ("readme.txt");
    text.replaceWithText ("x");

    EXPECT_TRUE (button.isInterestedInFileDrag ({ loud.getFullPathName() }));
    EXPECT_FALSE (button.isInterestedInFileDrag ({ text.getFullPathName() }));
    EXPECT_TRUE (button.isInterestedInFileDrag ({}));
    EXPECT_TRUE (all.isInterestedInFileDrag ({ loud.getFullPathName() }));

    button.fileDragEnter ({ loud.getFullPathName() }, 1, 1);
    EXPECT_TRUE (button.dragging);
    button.fileDragExit ({});
    EXPECT_FALSE (button.dragging);

    // The button for all tracks shows interest in the drag, but dropping a file on it changes
    // nothing that could be undone.
    all.filesDropped ({ loud.getFullPathName() }, 1, 1);
    EXPECT_FALSE (actions.canUndo());

    button.filesDropped ({ loud.getFullPathName(), text.getFullPathName(), text.getFullPathName() }, 1, 1);
    // The name appears only some time after the drop, so the test waits for it. The first of the
    // three files is used and the two text files after it do no harm.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return button.getButtonText() == "LOUD"; }));
    EXPECT_EQ (track (3).getSample().getName(), "LOUD");
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (LaneFixture, TheCopySourceColumnIsMarked)
{
    click (*panel->strip->copyButton);
    panel->copyColumns->copyColumn (3);
    auto& source = *panel->copyColumns->columns[3];
    auto& other = *panel->copyColumns->columns[4];
    const auto a = source.createComponentSnapshot (source.getLocalBounds(), true, 1.0f);
    const auto b = other.createComponentSnapshot (other.getLocalBounds(), true, 1.0f);
    const auto c = a.getBounds().getCentre();

    // An unmarked column has the same colour in its centre as near its corner.
    EXPECT_EQ (b.getPixelAt (c.x, c.y).getARGB(), b.getPixelAt (2, 2).getARGB());
    // The mark is looked for above the centre, by 18% of the width: 18 pixels in a column 100
    // wide.
    EXPECT_NE (a.getPixelAt (c.x, c.y - (int) (0.18f * (float) source.getWidth())).getARGB(), a.getPixelAt (2, 2).getARGB());
}
