/*
 * Pins the names for quantisation, notes, lanes and MIDI learn actions to fixed indexes, and
 * checks the lookup from note name to pitch class. Reordering a table or respelling one of the
 * entries checked makes it fail.
 */
#include "TQMidiLearnAction.h"
#include "TQStepNames.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

TEST (TQConstantsTables, NoteQuantisationAndLaneNames)
{
    ASSERT_EQ (TQStepNames::quantizationNames.size(), 12u);
    EXPECT_STREQ (TQStepNames::quantizationNames[0], "1/1");
    EXPECT_STREQ (TQStepNames::quantizationNames[2], "1/2T");
    EXPECT_STREQ (TQStepNames::quantizationNames[7], "1/16");
    EXPECT_STREQ (TQStepNames::quantizationNames[11], "1/64");

    ASSERT_EQ (TQStepNames::noteNames.size(), 23u);
    EXPECT_STREQ (TQStepNames::noteNames[0], "C");
    EXPECT_STREQ (TQStepNames::noteNames[11], "B");
    EXPECT_STREQ (TQStepNames::noteNames[12], "");
    // Index 22 less 12 gives 10, the pitch class expected for Bb below.
    EXPECT_STREQ (TQStepNames::noteNames[22], "Bb");
    EXPECT_EQ (TQStepNames::pitchClassFromNoteName ("Db"), 1);
    EXPECT_EQ (TQStepNames::pitchClassFromNoteName ("Bb"), 10);
    EXPECT_EQ (TQStepNames::pitchClassFromNoteName ("F#"), 6);
    EXPECT_EQ (TQStepNames::pitchClassFromNoteName ("Gb"), 6);
    EXPECT_EQ (TQStepNames::pitchClassFromNoteName (""), -1);
    // An unknown name gives -1, because 0 is already a valid pitch class, that of C.
    EXPECT_EQ (TQStepNames::pitchClassFromNoteName ("H"), -1);

    EXPECT_STREQ (TQStepNames::laneNames[0], "STEPS");
    EXPECT_STREQ (TQStepNames::laneNames[4], "PAN");

    // The first index is the lane, in the order of laneNames: 0 is steps, 4 is pan.
    EXPECT_STREQ (TQMidiLearn::laneActionNames[0].dice, "Steps Dice");
    EXPECT_STREQ (TQMidiLearn::laneActionNames[0].bypass, "");
    EXPECT_STREQ (TQMidiLearn::laneActionNames[1].bypass, "Density Bypass");
    EXPECT_STREQ (TQMidiLearn::laneActionNames[2].active, "Pitch Active");
    EXPECT_STREQ (TQMidiLearn::laneActionNames[3].reset, "Volume Reset");
    EXPECT_STREQ (TQMidiLearn::laneActionNames[4].editor, "Pan Editor");
    EXPECT_STREQ (TQMidiLearn::laneActionNames[4].bypass, "Pan Bypass");
}
