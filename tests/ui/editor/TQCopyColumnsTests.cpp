#include "TQSequencerFixture.h"

TEST_F (SequencerFixture, CopyColumnsPasteAGroupIntoEveryTrack)
{
    // Track 1 straight, track 2 triplet; source column 0 is one joined group.
    track (1).setTripletMode (true);
    for (int i : { 0, 1 })
    {
        track (i).setStepActive (0, true);
        track (i).setStepVolume (1, 77);
        track (i).cycleStepJoin (0, true);
    }

    track (3).setStepActive (0, true);
    track (3).setLockTrack (true);

    click (*panel->strip->copyButton);
    EXPECT_TRUE (panel->copyColumns->columns[0]->isVisible());

    panel->copyColumns->copyColumn (0);
    EXPECT_TRUE (panel->copyColumns->columns[0]->isSource);
    panel->copyColumns->copyColumn (2);

    const auto& a = track (0).getSteps();
    EXPECT_TRUE (a[8].active);
    EXPECT_EQ ((int) a[9].volume, 77);
    EXPECT_EQ ((int) a[8].joinStart, 8);
    EXPECT_EQ ((int) a[8].joinEnd, 11);
    EXPECT_EQ ((int) a[11].joinStart, 8);

    const auto& b = track (1).getSteps();
    EXPECT_TRUE (b[6].active);
    EXPECT_EQ ((int) b[7].volume, 77);
    EXPECT_EQ ((int) b[6].joinEnd, 8);
    EXPECT_FALSE (b[9].active);

    EXPECT_TRUE (track (3).getSteps()[8].active);   // locks do not hold a paste back
    EXPECT_TRUE (panel->copyColumns->columns[0]->isSource);
    EXPECT_FALSE (panel->copyColumns->columns[2]->isSource);

    panel->copyColumns->copyColumn (5);   // the same source again
    EXPECT_TRUE (track (0).getSteps()[20].active);

    panel->copyColumns->copyColumn (0);
    EXPECT_FALSE (panel->copyColumns->columns[0]->isSource);
    EXPECT_EQ (panel->copyColumns->getSourceColumn(), TQCopyColumns::none);

    // Column 5 to column 1 moves the joins back by 16.
    panel->copyColumns->copyColumn (5);
    panel->copyColumns->copyColumn (1);
    EXPECT_EQ ((int) track (0).getSteps()[7].joinStart, 4);
    EXPECT_EQ ((int) track (0).getSteps()[4].joinEnd, 7);

    click (*panel->strip->copyButton);
    EXPECT_FALSE (panel->copyColumns->columns[5]->isVisible());
    click (*panel->strip->copyButton);
    EXPECT_TRUE (panel->copyColumns->columns[5]->isSource);

    // The edits above recorded nothing; each paste is one step.
    EXPECT_EQ (undoSteps(), 3);
}
