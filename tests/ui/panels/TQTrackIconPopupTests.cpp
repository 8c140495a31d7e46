/*
 * Tests the popup that picks a track's icon: its grid, the mark and its colours, and the ways it
 * closes. showForTrack() takes an index from 0 and selects that track, which the manager counts
 * from 1. A click only moves the mark and the pending name; SELECT or a double click writes the
 * name to the track, and CLOSE drops it. While the popup shows, a changed selection moves it to
 * another track or, for all tracks, closes it.
 */
#include "TQPickerFixture.h"

#include "TQDefaultLAF.h"
#include "TQResources.h"

using namespace tqpickers;

namespace
{
struct IconPopupFixture : EditorFixture
{
    TQTrackIconPopup& popup()   { return editor->getTrackIconPopup(); }

    // An unknown name fails the test but still returns the first button, so that the caller gets a
    // valid reference. This needs a grid that is not empty.
    TrackIconButton& buttonNamed (const juce::String& name)
    {
        for (auto& b : popup().getGrid().getButtons())
            if (b->iconName == name)
                return *b;

        ADD_FAILURE() << "no icon " << name;
        return *popup().getGrid().getButtons().front();
    }

    TrackIconButton& buttonAt (size_t i)   { return *popup().getGrid().getButtons()[i]; }

    juce::String iconOf (int t)   { return track (t).getSettings().getIconName(); }

    // Returns the k-th icon, counted from 0 in grid order, whose name differs. The name is
    // compared first, so k drops only on icons that differ: for A, B, C with name B and k 1, A
    // lowers k to 0, B is skipped and C is returned. The result is empty when too few icons are
    // left.
    juce::String otherIconThan (const juce::String& name, int k = 0)
    {
        for (auto& b : popup().getGrid().getButtons())
            if (b->iconName != name && k-- == 0)
                return b->iconName;

        return {};
    }

    /** The colour of the first opaque pixel the button's image draws. */
    juce::Colour imageColour (TrackIconButton& b)
    {
        juce::Colour found;

        juce::Image image (juce::Image::ARGB, 64, 64, true);
        {
            // The inner block ends the Graphics before the pixels are read, so the drawing is
            // complete by then.
            juce::Graphics g (image);
            b.getNormalImage()->drawWithin (g, { 0.0f, 0.0f, 64.0f, 64.0f }, juce::RectanglePlacement::centred, 1.0f);
        }

        // Both loops stop once a colour is found. Pixels that are not fully opaque are passed
        // over, since smoothed edges do not carry the plain colour. An image without opaque pixels
        // gives a transparent result.
        for (int y = 0; y < 64 && found.isTransparent(); ++y)
            for (int x = 0; x < 64 && found.isTransparent(); ++x)
                if (image.getPixelAt (x, y).getAlpha() == 255)
                    found = image.getPixelAt (x, y);

        return found;
    }
};
} // namespace

TEST_F (IconPopupFixture, TheGridHoldsEveryRegistryIconInTenRowsOfFourteen)
{
    auto& p = popup();
    auto& buttons = p.getGrid().getButtons();
    ASSERT_EQ (buttons.size(), TQResources::getTrackIcons().size());
    ASSERT_EQ (buttons.size(), 132u);

    EXPECT_EQ (p.getParentComponent(), &editor->getSequencerPanel());

    // Ten rows, five of them in view at a time.
    const auto vh = p.getViewport().getHeight();
    // Ten rows with five in view make the grid twice as high as the viewport.
    EXPECT_EQ (p.getGrid().getHeight(), juce::roundToInt (10.0f * (float) vh / 5.0f));
    EXPECT_EQ (p.getViewport().getScrollBarThickness(), juce::roundToInt (0.006f * (float) p.getViewport().getWidth()));

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        EXPECT_EQ (buttons[i]->getX(), buttons[i % 14]->getX()) << i;
        // The whole-number division finds the first button of the row: for i = 131, 131 / 14 is 9,
        // and 9 * 14 = 126.
        EXPECT_EQ (buttons[i]->getY(), buttons[(i / 14) * 14]->getY()) << i;
    }

    // Nine full rows hold 126 icons, so the last six, 126 to 131, form the tenth row and button
    // 131 sits in column 5.
    EXPECT_GT (buttons[131]->getY(), buttons[125]->getY());
    EXPECT_EQ (buttons[131]->getY(), buttons[126]->getY());
    EXPECT_EQ (buttons[131]->getX(), buttons[5]->getX());
    EXPECT_NEAR (buttons[131]->getBottom(), p.getGrid().getHeight(), 1);

    // Names are unique and in a fixed order from one run to the next.
    for (size_t i = 1; i < buttons.size(); ++i)
        EXPECT_LT (buttons[i - 1]->iconName.compareNatural (buttons[i]->iconName), 0);
}

TEST_F (IconPopupFixture, OpeningForATrackSelectsItAndMarksItsIconInItsColours)
{
    auto& p = popup();
    p.showForTrack (2);
    ASSERT_TRUE (p.isVisible());
    EXPECT_EQ (manager.getSelectedTrack(), 3);
    EXPECT_EQ (p.getTrack(), 2);

    auto* marked = p.getMarkedButton();
    ASSERT_NE (marked, nullptr);
    EXPECT_EQ (marked->iconName, iconOf (2));
    EXPECT_EQ (p.getPendingIconName(), iconOf (2));

    const auto colourIndex = track (2).getSettings().getColourIndex();
    EXPECT_EQ (hex (imageColour (*marked)), hex (TQPalette::bright (colourIndex)));
    // A point 2 pixels from the left edge at mid height reads the button's background, while
    // imageColour() reads the icon alone.
    EXPECT_EQ (hex (pixel (*marked, { 2, marked->getHeight() / 2 })), hex (TQPalette::dark (colourIndex)));

    auto& other = buttonNamed (otherIconThan (iconOf (2)));
    EXPECT_EQ (hex (imageColour (other)), "FF858AAB");
    EXPECT_EQ (hex (pixel (other, { 2, other.getHeight() / 2 })), "FF343548");

    // The marked icon is scrolled to the top of the view, as far as the view goes.
    const auto maxY = p.getGrid().getHeight() - p.getViewport().getViewHeight();
    // An icon in the last rows cannot reach the top of the view, so the position is capped at the
    // grid height less the view height.
    EXPECT_EQ (p.getViewport().getViewPositionY(), juce::jmin (maxY, marked->getY()));

    // A second opening while it shows does nothing.
    p.showForTrack (5);
    // The first call's track must stay, as the popup ignores showForTrack() while it is visible.
    EXPECT_EQ (p.getTrack(), 2);
}

TEST_F (IconPopupFixture, ClicksMarkSelectAppliesCloseLeavesTheTrack)
{
    enum Ending { select, close, doubleClickIt };
    // changes tells whether the track should end with the last icon picked or with the one it had
    // before this row.
    struct Row { const char* what; int clicks; Ending ending; bool changes; };

    const Row rows[] = {
        { "SELECT with a new mark", 1, select, true },
        { "SELECT with the track's own icon", 0, select, false },
        { "CLOSE after a mark", 1, close, false },
        { "double click", 1, doubleClickIt, true },
        { "two marks, then SELECT", 2, select, true },
    };

    auto& actions = manager.getActionManager();
    const auto couldUndo = actions.canUndo();

    for (auto& row : rows)
    {
        // Read anew for each row, because a row that ends in SELECT or a double click leaves its
        // icon for the next one.
        const auto before = iconOf (4);
        popup().showForTrack (4);
        juce::String picked = before;

        for (int k = 0; k < row.clicks; ++k)
        {
            // The k-th other icon differs at each step, so with two clicks the second moves the
            // mark. The starting icon is a fixed reference because marking does not write to the
            // track.
            picked = otherIconThan (before, k);
            auto& b = buttonNamed (picked);

            if (row.ending == doubleClickIt)
            {
                doubleClick (b);
                // The double click has already applied the icon and closed the popup, so no mark
                // is left to check.
                break;
            }

            click (b);
            EXPECT_TRUE (b.getToggleState()) << row.what;
            EXPECT_EQ (popup().getPendingIconName(), picked) << row.what;
            EXPECT_EQ (iconOf (4), before) << row.what;
        }

        if (row.ending == select)
            popup().getSelectButton().triggerClick();
        else if (row.ending == close)
            popup().getCloseButton().triggerClick();

        // The triggered click arrives through the message queue, so the hiding has to be waited
        // for.
        tqtest::settleUntil ([&] { return ! (popup().isVisible()); });

        EXPECT_FALSE (popup().isVisible()) << row.what;
        EXPECT_EQ (popup().getMarkedButton(), nullptr) << row.what;
        EXPECT_EQ (iconOf (4), row.changes ? picked : before) << row.what;

        // Closing must give both the old and the newly picked icon their neutral colour again, or
        // a stale mark would show at the next opening.
        for (auto& b : popup().getGrid().getButtons())
            if (b->iconName == picked || b->iconName == before)
                EXPECT_EQ (hex (imageColour (*b)), "FF858AAB") << row.what << " " << b->iconName;
    }

    EXPECT_EQ (actions.canUndo(), couldUndo);
}

TEST_F (IconPopupFixture, ClickingTheMarkedIconKeepsItMarked)
{
    popup().showForTrack (0);
    auto* marked = popup().getMarkedButton();
    ASSERT_NE (marked, nullptr);

    // A second click on the same icon must not act as a toggle that takes the mark away.
    click (*marked);
    EXPECT_EQ (popup().getMarkedButton(), marked);
    EXPECT_EQ (hex (imageColour (*marked)), hex (TQPalette::bright (track (0).getSettings().getColourIndex())));
}

TEST_F (IconPopupFixture, TheSelectedTrackRetargetsOrClosesTheShowingPopup)
{
    popup().showForTrack (1);
    // Leaves a choice pending for index 1, so that the move to another track has something to
    // discard.
    click (buttonNamed (otherIconThan (iconOf (1))));

    // Another single track: the popup moves to it, marks its icon in its colours.
    manager.setSelectedTrack (6);
    EXPECT_TRUE (popup().isVisible());
    EXPECT_EQ (popup().getTrack(), 5);
    ASSERT_NE (popup().getMarkedButton(), nullptr);
    EXPECT_EQ (popup().getMarkedButton()->iconName, iconOf (5));
    // The pending name has to change along with the track; otherwise SELECT would give index 5 the
    // icon marked for index 1.
    EXPECT_EQ (popup().getPendingIconName(), iconOf (5));
    EXPECT_EQ (hex (pixel (*popup().getMarkedButton(), { 2, 10 })), hex (TQPalette::dark (track (5).getSettings().getColourIndex())));

    // All tracks: it closes as CLOSE does and changes no track.
    const auto icon1 = iconOf (1), icon5 = iconOf (5);
    manager.setSelectedTrack (0);
    // Checked with no wait in between: here the popup hides within setSelectedTrack() itself.
    EXPECT_FALSE (popup().isVisible());
    EXPECT_EQ (popup().getMarkedButton(), nullptr);
    EXPECT_EQ (iconOf (1), icon1);
    EXPECT_EQ (iconOf (5), icon5);

    // Hidden, it does not follow the selection.
    manager.setSelectedTrack (3);
    // Still the index from before it closed; selection 3 would have made it 2.
    EXPECT_EQ (popup().getTrack(), 5);
}

TEST_F (IconPopupFixture, ATrackWithAnUnknownIconNeverGetsTheIconAnotherTrackHadMarked)
{
    // Track 1 marks an icon and closes: the mark left last is that icon.
    popup().showForTrack (0);
    const auto marked = otherIconThan (iconOf (0));
    click (buttonNamed (marked));
    popup().getCloseButton().triggerClick();
    tqtest::settleUntil ([&] { return ! (popup().isVisible()); });
    ASSERT_FALSE (popup().isVisible());

    // Track 2 carries a name from an old preset that no icon has.
    track (1).setIconName ("an old icon");
    popup().showForTrack (1);
    // With no button of that name, nothing may be marked, and the mark from the previous opening
    // must not return.
    EXPECT_EQ (popup().getMarkedButton(), nullptr);
    popup().getSelectButton().triggerClick();
    tqtest::settleUntil ([&] { return (iconOf (1)) == ("an old icon"); });

    // SELECT without a mark keeps the track's own name, even though no icon in the grid has it.
    EXPECT_EQ (iconOf (1), "an old icon");
    EXPECT_NE (iconOf (1), marked);
}

TEST_F (IconPopupFixture, ARowsIconSelectorOpensItForThatTrack)
{
    editor->getSequencerPanel().openIconPicker (6);
    ASSERT_TRUE (popup().isVisible());
    EXPECT_EQ (popup().getTrack(), 6);
    // The row index 6 counts from 0, so the manager reports track 7.
    EXPECT_EQ (manager.getSelectedTrack(), 7);
    ASSERT_NE (popup().getMarkedButton(), nullptr);
    EXPECT_EQ (popup().getMarkedButton()->iconName, iconOf (6));

    const auto picked = otherIconThan (iconOf (6));
    doubleClick (buttonNamed (picked));
    // A double click takes effect at once, with no message loop run needed before the popup is
    // hidden and the icon is set.
    EXPECT_FALSE (popup().isVisible());
    EXPECT_EQ (iconOf (6), picked);
}
