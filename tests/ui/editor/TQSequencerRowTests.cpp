/*
 * Looks at the eight track rows: the colours and icons they paint, the clicks their side buttons
 * take and where the icon selectors sit. Painting is judged from snapshots, by single pixels or by
 * whole pictures, and clicks by the track settings and the undo ring they change. Reopening the
 * editor or resizing it checks that rows are also right when built or laid out afresh.
 */
#include "TQSequencerFixture.h"

#include "TQPalette.h"

TEST_F (SequencerFixture, RowsTakeTheirTrackColours)
{
    track (2).setColourIndex (5);
    // The editor is rebuilt so that the row takes its colour at construction. Everything is read
    // from the new panel, as the old one is gone.
    open();
    auto& p = *panel;
    auto image = snapshot (p);
    const auto b = p.rows[2]->trackButton->getBounds();

    // One pixel in from the button's left edge, at half its height, falls inside the coloured
    // stripe.
    EXPECT_EQ (image.getPixelAt (b.getX() + 1, b.getCentreY()).getARGB(), 0xff74ffacu);   // the stripe
    EXPECT_EQ (p.rows[2]->trackButton->backgroundOnColour.getARGB(), 0xff466365u);

    // The icon's black became the bright colour.
    bool brightIcon = false;
    const auto icon = snapshot (*p.rows[2]->trackButton);
    for (int x = 0; x < icon.getWidth(); ++x)
        for (int y = 0; y < icon.getHeight(); ++y)
            brightIcon = brightIcon || icon.getPixelAt (x, y).getARGB() == 0xff74ffacu;
    EXPECT_TRUE (brightIcon);

    // Track 3 counted from 1 is row 2, so its selector is painted in the track's bright colour
    // while row 0's stays grey. The selection shows in the painting only; the button's toggle
    // state remains off.
    manager.setSelectedTrack (3);
    EXPECT_EQ (p.rows[2]->iconSelector->getToggleState(), false);
    juce::Colour dark (TQPalette::trackColoursDark[5]);
    // Each channel is divided by 1.4 and cut to a whole number, so 100 would give 71. The check
    // below shows that darker (0.4f) comes to the same colour.
    const auto down = juce::Colour::fromRGBA ((juce::uint8) (dark.getRed() / 1.4), (juce::uint8) (dark.getGreen() / 1.4),
                                              (juce::uint8) (dark.getBlue() / 1.4), 255);
    auto selectorPixel = [&] (int row)
    {
        auto img = snapshot (*p.rows[(size_t) row]->iconSelector);
        return img.getPixelAt (img.getWidth() - 2, img.getHeight() - 1).getARGB();
    };
    EXPECT_EQ (selectorPixel (2), 0xff74ffacu);
    EXPECT_EQ (selectorPixel (0), 0xff5a5c7cu);
    EXPECT_EQ (dark.darker (0.4f).getARGB(), down.getARGB());

    track (2).setColourIndex (6);
    track (2).setColourIndex (5);
    EXPECT_EQ (p.rows[2]->trackButton->backgroundOnColour.getARGB(), 0xff395c51u);
}

TEST_F (SequencerFixture, SoloMuteLockAndClearAreUndoableClicks)
{
    click (*panel->rows[1]->soloButton);
    EXPECT_TRUE (track (1).getSettings().isSolo());
    // Muting a soloed track also ends its solo, and the solo button has to follow although it was
    // not clicked.
    click (*panel->rows[1]->muteButton);
    EXPECT_TRUE (track (1).getSettings().isMuted());
    EXPECT_FALSE (track (1).getSettings().isSolo());
    EXPECT_FALSE (panel->rows[1]->soloButton->getToggleState());

    track (4).setStepActive (2, true);
    click (*panel->rows[4]->clearButton);
    EXPECT_FALSE (track (4).getSteps()[2].active);

    // Selecting a single track puts that track's sample button in the strip in place of the shared
    // one; the button for all tracks brings the shared one back.
    click (*panel->rows[6]->trackButton);
    EXPECT_EQ (manager.getSelectedTrack(), 7);
    EXPECT_TRUE (panel->strip->trackSampleButtons[6]->isVisible());
    EXPECT_FALSE (panel->strip->allSampleButton->isVisible());
    click (*panel->strip->allButton);
    EXPECT_EQ (manager.getSelectedTrack(), 0);
    EXPECT_TRUE (panel->strip->allSampleButton->isVisible());
    EXPECT_EQ (panel->strip->allSampleButton->getButtonText(), "Selected: ALL");

    // The three steps are the solo, mute and clear clicks. Setting a step directly on the track
    // and changing the selection record nothing.
    EXPECT_EQ (undoSteps(), 3);
}

TEST_F (SequencerFixture, AnUnknownIconNameShowsTheTracksDefaultIcon)
{
    // Encoding the snapshot as PNG yields a block of bytes that can be compared whole, so a
    // difference in any pixel counts.
    auto picture = [&] (int row)
    {
        auto image = snapshot (*panel->rows[(size_t) row]->trackButton);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    };

    track (4).setIconName (TQResources::getDefaultTrackIconKey (4));
    const auto expected = picture (4);
    // The name looks like a path, and it must end in the same picture as the default icon's own
    // key.
    track (4).setIconName ("../../not an icon");
    EXPECT_EQ (picture (4), expected);
}

TEST_F (SequencerFixture, IconSelectorsSitInTheCornerOfTheirTrackButtons)
{
    editor->setSize (2000, 1500);
    // Whole-number division, as in the layout. At the usual width of 1022 the margin is 5, so a 45
    // wide button at x = 0 puts its selector at 45 - 7 - 5 = 33.
    const auto m = panel->getWidth() / 200;

    for (int j = 0; j < 8; ++j)
    {
        const auto b = panel->rows[(size_t) j]->trackButton->getBounds();
        const auto s = panel->rows[(size_t) j]->iconSelector->getBounds();
        EXPECT_EQ (s.getX(), b.getRight() - b.getWidth() / 6 - m) << j;
        EXPECT_EQ (s.getY(), b.getBottom() - b.getHeight() / 6 - m) << j;
    }
}
