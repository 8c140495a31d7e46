/*
 * Checks the short texts for pan, note and density values, then paints single step cells off
 * screen and compares their pixels. The fixture's tests change the model through track 0, set the
 * cell's public flags by hand and take a new snapshot; a cell made once shows later changes of its
 * step. The value bar's rectangle is stored while painting, so a draw has to come before barArea
 * is read.
 */
#include "TQProcessor.h"
#include "TQTrackStepView.h"
#include "TQPalette.h"

#include <gtest/gtest.h>

namespace
{
struct CellFixture : ::testing::Test
{
    TQProcessor processor { false };
    // A reference into the processor, so it has to stay below it: members are built in the order
    // of their declaration.
    TQTrack& track = *processor.getManager().getTrack (0);

    juce::Image draw (TQTrackStepView& cell, int width = 40)
    {
        // With a height of 100 and a scale of 1, a y in these tests is also the percentage from
        // the top.
        cell.setSize (width, 100);
        return cell.createComponentSnapshot (cell.getLocalBounds(), true, 1.0f);
    }

    juce::uint32 at (const juce::Image& image, int x, int y)   { return image.getPixelAt (x, y).getARGB(); }
};
} // namespace

TEST (StepCellTexts, PanNoteAndDensityTexts)
{
    const std::pair<int, const char*> pans[] = { { -25, "L25" }, { 0, "C" }, { 7, "R7" }, { -50, "L50" }, { 50, "R50" } };
    for (auto& [pan, text] : pans)
        EXPECT_EQ (panValueText ((std::int8_t) pan), text);

    // The octave is note / 12 - 2: 61 gives 5 - 2 = 3 with remainder 1, so C#3. 128 is past the
    // last MIDI note and gives an empty text.
    const std::pair<int, const char*> notes[] = { { 60, "C3" }, { 0, "C-2" }, { 127, "G8" }, { 61, "C#3" }, { 128, "" } };
    for (auto& [note, text] : notes)
        EXPECT_EQ (noteNameText (note), text);

    // The count grows by one up to 3, then by two: 4 gives 6 and 5 gives 8. Values past either end
    // take that end's count.
    const std::pair<int, int> densities[] = { { 0, 1 }, { 3, 4 }, { 4, 6 }, { 5, 8 }, { 6, 8 }, { 255, 8 }, { -1, 1 } };
    for (auto& [d, count] : densities)
        EXPECT_EQ (densityRepeatCount (d), count) << d;
}

TEST_F (CellFixture, DimmedAndEmptyCells)
{
    const auto& step = track.getStep (3);
    TQTrackStepView cell (track, step, 3);
    cell.inRange = false;
    const auto ci = track.getSettings().getColourIndex();

    EXPECT_EQ (at (draw (cell), 20, 50), 0xff343548u);

    track.setStepActive (3, true);
    const auto onPixel = draw (cell).getPixelAt (20, 50);
    const juce::Colour bright (TQPalette::trackColours[ci]);
    // 102 is 255 * 0.4: out of range, an active cell keeps its colour at 40 % opacity.
    EXPECT_EQ ((int) onPixel.getAlpha(), 102);
    // The snapshot keeps premultiplied pixels, so the colour comes back within a step or two.
    EXPECT_NEAR (onPixel.getRed(), bright.getRed(), 3);
    EXPECT_NEAR (onPixel.getGreen(), bright.getGreen(), 3);
    EXPECT_NEAR (onPixel.getBlue(), bright.getBlue(), 3);

    cell.inRange = true;
    EXPECT_EQ (at (draw (cell), 20, 50), TQPalette::trackColours[ci]);
    EXPECT_EQ (cell.getComponentID(), "sw3");
}

TEST_F (CellFixture, PlayingCellsShowTheLightTint)
{
    track.cycleStepJoin (1, true);
    track.cycleStepJoin (1, true);
    track.cycleStepJoin (1, true);   // 4, 1, 2, 3: three times the hits
    ASSERT_EQ (track.getJoinGroups()[0][1], 3);
    track.setStepActive (4, true);
    track.setStepActive (9, true);
    track.setStepLock (9, true);

    TQTrackStepView cell (track, track.getStep (4), 4);
    cell.playing = true;
    const auto tint = juce::Colour (TQPalette::trackColours[track.getSettings().getColourIndex()])
                          .overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 191)).getARGB();

    cell.lane = TQSequencerMode::volume;
    // 39 divides by three, so the dividing lines tested below fall on the whole columns 13 and 26.
    auto image = draw (cell, 39);
    EXPECT_EQ (at (image, 20, 95), tint);   // no bar at the bottom
    EXPECT_EQ (at (image, 3, 50), tint);

    cell.lane = TQSequencerMode::steps;
    image = draw (cell, 39);
    EXPECT_EQ (at (image, 13, 10), 0xff252533u);   // the dividing lines at a third and two thirds
    EXPECT_EQ (at (image, 26, 10), 0xff252533u);
    EXPECT_EQ (at (image, 20, 10), tint);

    TQTrackStepView locked (track, track.getStep (9), 9);
    locked.playing = true;
    image = draw (locked);
    // One differing pixel along the middle row is enough, so the mark's shape and place stay free.
    bool mark = false;
    for (int x = 0; x < 40; ++x)
        mark = mark || at (image, x, 50) != tint;
    EXPECT_TRUE (mark);   // the lock mark over the tint

    track.setTripletMode (true);
    // Triplet mode has its own table of join groups, so the hits set up above draw no line here.
    image = draw (cell, 39);
    EXPECT_EQ (at (image, 13, 10), tint);
}

TEST_F (CellFixture, ValueBarsAndLockedPitches)
{
    TQTrackStepView cell (track, track.getStep (2), 2);
    cell.hasSample = true;

    cell.lane = TQSequencerMode::density;
    track.setStepDensity (2, 5);
    draw (cell);
    // Density 5 is the top. The bar is a quarter of the cell high and travels over the other 75
    // pixels: y is 0 here and 75 at the lowest value, as the pan of -50 shows below.
    EXPECT_EQ (cell.barArea, juce::Rectangle<float> (0.0f, 0.0f, 40.0f, 25.0f));

    cell.lane = TQSequencerMode::pan;
    track.setStepPan (2, -50);
    draw (cell);
    EXPECT_EQ (cell.barArea, juce::Rectangle<float> (0.0f, 75.0f, 40.0f, 25.0f));

    // Values from a damaged document stay inside the cell.
    auto state = track.getPatternState();
    state.steps[2].density = 250;
    state.steps[2].flam = 200;
    track.applyPatternState (state);
    cell.lane = TQSequencerMode::density;
    draw (cell);
    EXPECT_EQ (cell.barArea.getY(), 0.0f);
    cell.flamView = true;
    draw (cell);
    EXPECT_EQ (cell.barArea.getY(), 0.0f);

    cell.flamView = false;
    cell.lane = TQSequencerMode::pitch;
    const auto base = draw (cell).getPixelAt (2, 50);
    track.setStepLock (2, true);
    const auto lockedBase = draw (cell).getPixelAt (2, 50);
    const auto dark = juce::Colour (TQPalette::trackColoursDark[track.getSettings().getColourIndex()]);
    EXPECT_EQ (base.getARGB(), dark.getARGB());
    // The lock brings the opacity down to 0.7; the colour itself is compared on the unlocked cell.
    EXPECT_EQ ((int) lockedBase.getAlpha(), juce::roundToInt (255 * 0.7f));
}
