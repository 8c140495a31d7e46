/*
 * Feeds built mouse events straight into a track row's handlers and reads the result from the
 * model, the cells' bounds and the undo history. A gesture is a press, any number of drags and a
 * release, and it counts as one undo step. What a press means depends on the sequencer lane, the
 * custom-steps and lock-steps modes and the step's locks, so the tests set those first. Points are
 * taken from the cells' current bounds, which joins and triplet mode change.
 */
#include "TQSequencerFixture.h"

namespace
{
/** One row of a real editor, driven with mouse events of the desktop's main source. */
struct RowFixture : SequencerFixture
{
    TQTrackView& row (int i = 0)        { return *panel->trackViews[(size_t) i]; }
    const TQTrackBase::Step& step (int s, int t = 0)   { return track (t).getSteps()[(size_t) s]; }

    // Both points are in the row's coordinates, and the row is also the event's origin, so no
    // conversion takes place. The press and the event share one time, so a gesture has no
    // duration.
    juce::MouseEvent event (juce::Point<int> at, juce::Point<int> downAt, int clicks, bool dragged, int r = 0)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        auto& c = row (r);
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, at.toFloat(), juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0, &c, &c,
                                 now, downAt.toFloat(), now, clicks, dragged);
    }

    /** A point in a cell, at a fraction of its height from the top. */
    juce::Point<int> in (int s, float fromTop, int r = 0)
    {
        // 0 is the cell's top row and 0.5 its middle, which counts as the lower half. 1 gives the
        // bottom edge, one pixel below the last row of the cell.
        const auto& b = row (r).getCell (s).getBounds();
        return { b.getCentreX(), b.getY() + (int) (fromTop * (float) b.getHeight()) };
    }

    void press (juce::Point<int> p, int clicks = 1)   { row().mouseDown (event (p, p, clicks, false)); }
    // A release counts as dragged when it ends somewhere other than the press.
    void release (juce::Point<int> p, juce::Point<int> from)   { row().mouseUp (event (p, from, 1, p != from)); }

    void clickAt (juce::Point<int> p, int clicks = 1)
    {
        press (p, clicks);
        release (p, p);
    }

    // Presses on the first point, drags through each point including the first, and releases on
    // the last. The press position stays the first point throughout, as in a real stroke. The list
    // must not be empty.
    void sweep (std::initializer_list<juce::Point<int>> points)
    {
        auto first = *points.begin();
        press (first);
        for (auto p : points)
            row().mouseDrag (event (p, first, 1, true));
        release (*(points.end() - 1), first);
    }

    void lane (TQSequencerMode m)   { manager.setSequencerMode (m); }
};
} // namespace

TEST_F (RowFixture, ClicksNudgeValuesWithinTheirRanges)
{
    // The starting value goes in through the track's setter and the click has to bring it to the
    // expected one.
    struct Case { TQSequencerMode lane; float y; int start, expected; };
    const Case cases[] = {
        { TQSequencerMode::density, 0.1f, 2, 3 },   // upper half: up
        { TQSequencerMode::density, 0.1f, 5, 5 },   // at the top it stays
        { TQSequencerMode::density, 0.9f, 0, 0 },
        { TQSequencerMode::volume, 0.9f, 100, 99 },
        { TQSequencerMode::pan, 0.9f, -50, -50 },   // lower half at the bottom stays
        { TQSequencerMode::pan, 0.2f, 0, 1 },
        { TQSequencerMode::pitch, 0.9f, 60, 59 },
        { TQSequencerMode::pitch, 0.05f, 127, 127 },
    };

    for (auto& c : cases)
    {
        // The lane comes first, because it decides which value the click changes.
        lane (c.lane);
        if (c.lane == TQSequencerMode::density)      track().setStepDensity (4, (std::uint8_t) c.start);
        else if (c.lane == TQSequencerMode::volume)  track().setStepVolume (4, (std::uint8_t) c.start);
        else if (c.lane == TQSequencerMode::pan)     track().setStepPan (4, (std::int8_t) c.start);
        else                                         track().setStepPitch (4, (std::uint8_t) c.start);

        clickAt (in (4, c.y));

        const auto& s = step (4);
        const int value = c.lane == TQSequencerMode::density ? s.density : c.lane == TQSequencerMode::volume ? s.volume
                        : c.lane == TQSequencerMode::pan ? s.pan : s.pitch;
        EXPECT_EQ (value, c.expected) << (int) c.lane << " from " << c.start;
    }

    // Eight clicks make eight undo steps, including the four that leave a value at its limit.
    EXPECT_EQ (undoSteps(), (int) std::size (cases));
}

TEST_F (RowFixture, DoubleClicksResetInsideTheHitArea)
{
    lane (TQSequencerMode::pitch);
    track().setStepPitch (3, 70);

    // The note name band: the two presses nudge, the second click resets to 60.
    const auto band = in (3, 0.5f);
    clickAt (band, 1);
    // The click count of 2 marks the double-click. The presses take 70 to 69 and 68 before the
    // reset, so 60 can't come from nudging.
    clickAt (band, 2);
    EXPECT_EQ ((int) step (3).pitch, 60);

    // Lower half outside the band: two nudges down and no reset.
    track().setStepPitch (3, 70);
    const auto low = in (3, 0.9f);
    clickAt (low, 1);
    clickAt (low, 2);
    EXPECT_EQ ((int) step (3).pitch, 68);

    // The volume bar of a cell at 20 sits near its bottom; a double-click on it gives 100.
    lane (TQSequencerMode::volume);
    track().setStepVolume (6, 20);
    auto image = row().createComponentSnapshot (row().getLocalBounds());   // the cells store their bars
    // The bar is stored relative to its cell while the mouse points are relative to the row, so
    // the cell's x is added.
    const auto bar = row().getCell (6).barArea.translated ((float) row().getCell (6).getX(), 0.0f);
    // The centre of an empty bar would be the cell's corner, and the clicks would test something
    // else.
    ASSERT_FALSE (bar.isEmpty());
    const auto onBar = bar.getCentre().toInt();
    clickAt (onBar, 1);
    clickAt (onBar, 2);
    EXPECT_EQ ((int) step (6).volume, 100);

    // Flam view: double-click on its bar resets the flam to 0.
    manager.setFlamViewActive (true);
    track().setStepFlam (6, 60);
    // Painted again because the stored rectangle is still that of the volume bar.
    image = row().createComponentSnapshot (row().getLocalBounds());
    const auto flamBar = row().getCell (6).barArea.translated ((float) row().getCell (6).getX(), 0.0f).getCentre().toInt();
    clickAt (flamBar, 1);
    clickAt (flamBar, 2);
    EXPECT_EQ ((int) step (6).flam, 0);
}

TEST_F (RowFixture, PitchDragsAreRelativeToThePressedStep)
{
    lane (TQSequencerMode::pitch);
    const auto start = in (3, 0.5f);

    struct Case { int dy, expected; };
    // Eight pixels up add 12 and eight pixels down take 13 away, so the two directions are not
    // mirror images.
    for (auto c : { Case { -8, 72 }, Case { 8, 47 }, Case { 0, 60 } })
    {
        // Each round starts from a flat row, so that a step written by the drag shows up below.
        for (int s = 0; s < 32; ++s)
            track().setStepPitch ((std::uint8_t) s, 60);

        // A press in the band below the centre first nudges 60 to 59; the drag starts from there.
        track().setStepPitch (3, 61);
        // The press takes the 61 down to 60, which is the value the drag counts from.
        press (start);
        ASSERT_EQ ((int) step (3).pitch, 60);
        // 200 pixels to the right crosses other cells; the drag must still write to the pressed
        // step alone.
        const auto to = start + juce::Point<int> (200, c.dy);
        row().mouseDrag (event (to, start, 1, true));
        release (to, start);

        EXPECT_EQ ((int) step (3).pitch, c.expected) << c.dy;

        for (int s = 0; s < 32; ++s)
            if (s != 3)
                EXPECT_EQ ((int) step (s).pitch, 60) << s;
    }
}

TEST_F (RowFixture, SweepsDrawValuesAcrossTheSteps)
{
    lane (TQSequencerMode::volume);
    track().setStepLock (6, true);
    // The height gives the volume: the top is 127, the bottom 0 and the middle 63, with the half
    // of 63.5 cut off. Step 6 is passed at the top but keeps its 100.
    sweep ({ in (4, 0.5f), in (5, 0.0f), in (6, 0.0f), in (7, 1.0f), in (8, 0.5f) });

    EXPECT_EQ ((int) step (5).volume, 127);
    EXPECT_EQ ((int) step (6).volume, 100);   // locked
    EXPECT_EQ ((int) step (7).volume, 0);
    EXPECT_EQ ((int) step (8).volume, 63);
    EXPECT_EQ ((int) step (9).volume, 100);
    // Writing to several steps in one stroke still leaves a single undo step.
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (RowFixture, OnOffStrokesWriteEachStepOnce)
{
    track().setStepActive (6, true);
    track().setStepActive (8, true);
    track().setStepLock (8, true);

    // Pressing an off step and sweeping right (and back over it) turns the passed steps on.
    sweep ({ in (5, 0.5f), in (6, 0.5f), in (7, 0.5f), in (8, 0.5f), in (9, 0.5f), in (5, 0.5f) });

    for (int s : { 5, 6, 7, 9 })
        EXPECT_TRUE (step (s).active) << s;

    EXPECT_TRUE (step (8).active);
    EXPECT_TRUE (step (8).lock);
    EXPECT_FALSE (step (4).active);
    EXPECT_FALSE (step (10).active);

    // An on step starts an erasing stroke.
    sweep ({ in (9, 0.5f), in (10, 0.5f), in (11, 0.5f) });
    EXPECT_FALSE (step (9).active);
    // Step 11 was off before, so a stroke that toggled would have switched it on.
    EXPECT_FALSE (step (11).active);

    // A locked track takes no strokes.
    track().setLockTrack (true);
    clickAt (in (12, 0.5f));
    EXPECT_FALSE (step (12).active);
}

TEST_F (RowFixture, LockEditingWorksOnLockedTracks)
{
    track().setLockStepsModeActive (true);
    // The row has to know the mode before the track is locked, or the clicks below would be
    // ordinary strokes, which a locked track refuses.
    ASSERT_TRUE (row().lockEditMode);
    track().setLockTrack (true);

    clickAt (in (2, 0.5f));
    EXPECT_TRUE (step (2).lock);

    sweep ({ in (3, 0.5f), in (4, 0.5f), in (5, 0.5f) });
    for (int s : { 3, 4, 5 })
        EXPECT_TRUE (step (s).lock) << s;

    // A press on a locked step starts an unlocking stroke.
    clickAt (in (4, 0.5f));
    EXPECT_FALSE (step (4).lock);
    // Lock edits leave the on/off state alone.
    EXPECT_FALSE (step (2).active);
}

TEST_F (RowFixture, TripletRowsShowTwentyFourStepsInGroupsOfThree)
{
    track().setTripletMode (true);
    auto& r = row();

    for (int s = 0; s < 32; ++s)
        EXPECT_EQ (r.getCell (s).isVisible(), s < 24) << s;

    // A new group begins at each multiple of three: the gap before step 3 is two pixels, those
    // before 1 and 2 are one.
    for (int s = 1; s < 24; ++s)
        EXPECT_EQ (r.getCell (s).getX() - r.getCell (s - 1).getRight(), s % 3 == 0 ? 2 : 1) << s;

    manager.setCustomStepsActive (true);
    const auto before = track().getJoinGroups()[1][2];
    // Step 7 belongs to group 7 / 3 = 2, which holds steps 6 to 8. One click joins all three, so
    // step 6 then ends at 8.
    clickAt (in (7, 0.5f));
    EXPECT_NE (track().getJoinGroups()[1][2], before);
    EXPECT_EQ ((int) step (6).joinEnd, 8);
    EXPECT_EQ (r.getCell (6).getRight(), r.getCell (8).getRight());
}

TEST_F (RowFixture, AJoinedStepIsOneWideCell)
{
    auto& r = row();
    // Taken before the join, since it is the edge the wide cell has to reach.
    const auto right = r.getCell (3).getRight();
    track().cycleStepJoin (0, true);   // four steps joined

    EXPECT_EQ (r.getCell (0).getRight(), right);
    for (int s : { 1, 2, 3 })
        EXPECT_FALSE (r.getCell (s).isVisible()) << s;

    EXPECT_EQ (r.stepViewAt (in (0, 0.5f) + juce::Point<int> (0, 0)), &r.getCell (0));
    // A hidden cell keeps its bounds, so its centre is a point inside the wide cell. Hits there
    // must go to the group's first step.
    const auto hidden = r.getCell (2).getBounds().getCentre();
    EXPECT_EQ (r.stepViewAt (hidden), &r.getCell (0));

    clickAt (hidden);
    EXPECT_TRUE (step (0).active);
    EXPECT_FALSE (step (2).active);
}

TEST_F (RowFixture, CustomStepsEditNoValueButStillMakeAnUndoStep)
{
    manager.setCustomStepsActive (true);
    track().setStepVolume (5, 90);
    lane (TQSequencerMode::volume);
    // In the upper half this click would otherwise nudge 90 to 91.
    clickAt (in (5, 0.1f));
    EXPECT_EQ ((int) step (5).volume, 90);
    EXPECT_EQ ((int) step (4).joinEnd, 7);   // the release joined group 1
    EXPECT_EQ (undoSteps(), 1);

    // The pitch lane hides the toggle, so the flag holds nothing back there.
    lane (TQSequencerMode::pitch);
    track().setStepPitch (9, 60);
    clickAt (in (9, 0.1f));
    EXPECT_EQ ((int) step (9).pitch, 61);
    // A joinEnd equal to the step's own index means it stands alone, so group 2 was not joined.
    EXPECT_EQ ((int) step (8).joinEnd, 8);
}

TEST_F (RowFixture, PressesBetweenCellsOpenNothing)
{
    // The pixel just left of a cell lies in the gap between two groups.
    const auto gap = juce::Point<int> (row().getCell (4).getX() - 1, 10);
    ASSERT_EQ (row().stepViewAt (gap), nullptr);
    clickAt (gap);
    // A press that hits no cell must not open an undo step either.
    EXPECT_FALSE (actions.canUndo());
}

TEST_F (RowFixture, HoveringInCustomStepsOutlinesTheGroup)
{
    manager.setCustomStepsActive (true);
    row().mouseMove (event (in (9, 0.5f), in (9, 0.5f), 0, false));
    // Step 9 is in group 9 / 4 = 2; -1 stands for no group.
    EXPECT_EQ (row().hoveredGroup, 2);
    row().mouseExit (event (in (9, 0.5f), in (9, 0.5f), 0, false));
    EXPECT_EQ (row().hoveredGroup, -1);
}

TEST_F (RowFixture, TheDragImageNamesTheTrack)
{
    const auto image = row (2).createDragImage (true);
    EXPECT_EQ (image.getWidth(), panel->getWidth());
    EXPECT_EQ (image.getHeight(), row (2).getHeight());

    // The strongest pixel of the image has to be clearly visible yet no more than about half
    // opaque, so that the rows under the drag show through.
    int maxAlpha = 0;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            maxAlpha = juce::jmax (maxAlpha, (int) image.getPixelAt (x, y).getAlpha());

    EXPECT_GT (maxAlpha, 64);
    EXPECT_LE (maxAlpha, 128);
}
