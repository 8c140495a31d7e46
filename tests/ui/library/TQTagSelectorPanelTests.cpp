/*
 * Drives the genre tag selector through its two modes: one that edits up to three tag slots and
 * stays open, and one that reports a single pick for one slot and closes. Tests open the panel
 * with openMulti() or openSingle(), send presses and releases to the tag buttons or the panel, and
 * compare the chosen slots, the lit buttons and the recorded callbacks. The same panel serves
 * successive openings, so several tests reopen it to show that nothing is left over from the
 * opening before.
 */
#include "../panels/TQPickerFixture.h"

using namespace tqpickers;

namespace
{
using Tags = TQTagSelectorPanel::Tags;

struct TagSelectorFixture : EditorFixture
{
    TQTagSelectorPanel& selector()   { return editor->getTagSelector(); }
    TQTextButton& tagButton (int i)  { return *selector().tagButtons[(size_t) i]; }

    // Each mode records into its own vector, so a test can also check that the other mode's
    // callback stayed silent.
    std::vector<Tags> changes;
    std::vector<int> picks;

    void openMulti (Tags tags, const juce::String& name = {})
    {
        selector().showForTags (tags, [this] (Tags t) { changes.push_back (t); }, name);
    }

    void openSingle (Tags tags, int slot)
    {
        selector().showForSlot (tags, slot, [this] (std::uint8_t t) { picks.push_back (t); });
    }

    // Lit buttons in ascending tag order, including 0, the "-" button, whereas slots keep the
    // order in which they were filled.
    std::vector<int> onButtons()
    {
        std::vector<int> on;
        for (int i = 0; i < TQTagSelectorPanel::numTags; ++i)
            if (tagButton (i).getToggleState())
                on.push_back (i);
        return on;
    }

    /** A press and a release on the panel itself at a point of its own. */
    void clickPanelAt (juce::Point<int> at)
    {
        auto& p = selector();
        // Makes sure that no child would take the mouse at this point. Over a disabled tag this
        // holds only because its button lets clicks through.
        EXPECT_EQ (p.getComponentAt (at), &p) << at.toString();
        press (p, at.toFloat());
        release (p, at.toFloat());
    }
};
} // namespace

TEST_F (TagSelectorFixture, LayoutOfTheBoxAndTheGridInBothModes)
{
    openMulti ({ 0, 0, 0 });
    auto& p = selector();

    EXPECT_EQ (p.getBounds(), juce::Rectangle<int> (0, 56, 1024, 712));
    EXPECT_EQ (p.rowHeight, 38);
    EXPECT_EQ (p.boxBounds, juce::Rectangle<int> (92, 165, 839, 437));
    // The inner area is the box less a title row of 38 at the top and 4 at the other edges: 839 -
    // 8 = 831 and 437 - 38 - 4 = 395.
    EXPECT_EQ (p.innerBounds, juce::Rectangle<int> (96, 203, 831, 395));
    EXPECT_TRUE (p.isAlwaysOnTop());

    struct Row { bool single; int tag; juce::Rectangle<int> bounds; };

    // The grid has seven columns of 117 by 38 cells from (102, 210). Multi mode has no "-" button,
    // so tag n takes cell n - 1: tag 67 is in cell 66, row 9, column 3, at x 102 + 3 * 117 = 453.
    // In single mode tag n takes cell n, one column further right.
    const Row rows[] = {
        { false, 1,  { 102, 210, 117, 38 } },
        { false, 8,  { 102, 248, 117, 38 } },
        { false, 67, { 453, 552, 117, 38 } },
        { true,  0,  { 102, 210, 117, 38 } },
        { true,  1,  { 219, 210, 117, 38 } },
        { true,  67, { 570, 552, 117, 38 } },
    };

    for (auto& row : rows)
    {
        if (row.single)
            openSingle ({ 0, 0, 0 }, 0);
        else
            openMulti ({ 0, 0, 0 });

        EXPECT_EQ (tagButton (row.tag).getBounds(), row.bounds) << row.single << " " << row.tag;
        EXPECT_EQ (tagButton (0).isVisible(), row.single);
    }

    EXPECT_EQ (tagButton (22).getButtonText(), "Drum & Bass");
}

TEST_F (TagSelectorFixture, MultiSelectFillsEmptySlotsThenReplacesInTurn)
{
    openMulti ({ 5, 0, 0 });
    EXPECT_EQ (onButtons(), (std::vector<int> { 5 }));
    EXPECT_FALSE (tagButton (0).isVisible());

    // The slotIndex value is the one expected after the press. It moves on only when a full set
    // has a slot replaced, and wraps from 2 to 0; filling or emptying a slot leaves it alone.
    struct Step { int press; Tags slots; std::uint8_t slotIndex; };

    const Step steps[] = {
        { 9,  { 5, 9, 0 },    0 },
        { 12, { 5, 9, 12 },   0 },
        { 20, { 20, 9, 12 },  1 },   // all full: slot 0, then 1, then 2
        { 21, { 20, 21, 12 }, 2 },
        { 21, { 20, 0, 12 },  2 },   // a chosen tag empties its slot
        { 30, { 20, 30, 12 }, 2 },   // the first empty slot, not the one in turn
        { 33, { 20, 30, 33 }, 0 },
        { 34, { 34, 30, 33 }, 1 },
    };

    for (auto& step : steps)
    {
        const auto before = changes.size();
        press (tagButton (step.press), centreOf (tagButton (step.press)));
        release (tagButton (step.press), centreOf (tagButton (step.press)));

        EXPECT_EQ (selector().selectedTags, step.slots) << step.press;
        EXPECT_EQ (selector().slotIndex, step.slotIndex) << step.press;
        // One click gives exactly one callback, carrying all three slots.
        ASSERT_EQ (changes.size(), before + 1) << step.press;
        EXPECT_EQ (changes.back(), step.slots) << step.press;

        std::vector<int> expectedOn;
        // Starts at 1 because 0 in a slot means empty and has no button to light in this mode.
        for (int i = 1; i < TQTagSelectorPanel::numTags; ++i)
            if (std::find (step.slots.begin(), step.slots.end(), (std::uint8_t) i) != step.slots.end())
                expectedOn.push_back (i);

        EXPECT_EQ (onButtons(), expectedOn) << step.press;
        EXPECT_TRUE (selector().isVisible());
    }

    EXPECT_TRUE (picks.empty());
}

TEST_F (TagSelectorFixture, SingleSelectDisablesTheOtherSlotsAndReportsOnePick)
{
    // Slot 1 is edited, so its tag 7 is lit, while tag 3 belongs to slot 0 and cannot be picked a
    // second time.
    openSingle ({ 3, 7, 0 }, 1);
    EXPECT_TRUE (tagButton (0).isVisible());
    EXPECT_FALSE (tagButton (3).isEnabled());
    bool self = true, children = true;
    // Being disabled is not enough: the button must also pass the mouse on, so that a click on it
    // reaches the panel and closes it.
    tagButton (3).getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (tagButton (7).getToggleState());
    EXPECT_EQ (onButtons(), (std::vector<int> { 7 }));

    // The press only moves the light from 7 to 9. The pick is reported, and the panel hidden, on
    // release.
    press (tagButton (9), centreOf (tagButton (9)));
    EXPECT_EQ (onButtons(), (std::vector<int> { 9 }));
    EXPECT_TRUE (picks.empty());
    EXPECT_TRUE (selector().isVisible());

    release (tagButton (9), centreOf (tagButton (9)));
    EXPECT_EQ (picks, (std::vector<int> { 9 }));
    EXPECT_FALSE (selector().isVisible());
    EXPECT_TRUE (changes.empty());

    // An empty edited slot shows "-" on; pressing it reports 0. The previous opening's
    // disabled tag takes clicks again.
    openSingle ({ 3, 7, 0 }, 2);
    EXPECT_TRUE (tagButton (0).getToggleState());
    EXPECT_FALSE (tagButton (3).isEnabled());
    EXPECT_FALSE (tagButton (7).isEnabled());
    // The 9 picked before is not remembered: the lit buttons come from the tags given to this
    // opening.
    EXPECT_FALSE (tagButton (9).getToggleState());

    click (tagButton (0));
    EXPECT_EQ (picks, (std::vector<int> { 9, 0 }));

    openMulti ({ 0, 0, 0 });
    EXPECT_TRUE (tagButton (3).isEnabled());
    EXPECT_TRUE (tagButton (7).isEnabled());
    EXPECT_TRUE (onButtons().empty());
}

TEST_F (TagSelectorFixture, ClicksOutsideEnabledTagsCloseWithoutACallback)
{
    struct Row { const char* what; bool single; };

    // Each spot needs a fresh opening, since the click closes the panel. Only single mode has
    // disabled tags, so that row alone uses it.
    for (auto row : { Row { "disabled tag", true }, Row { "title", false }, Row { "close mark", false },
                      Row { "outside the box", false } })
    {
        if (row.single)
            openSingle ({ 3, 7, 0 }, 1);
        else
            openMulti ({ 5, 0, 0 });

        auto& p = selector();
        const juce::String what (row.what);
        juce::Point<int> at;

        if (what == "disabled tag")      at = tagButton (3).getBounds().getCentre();
        else if (what == "title")        at = p.boxBounds.withHeight (p.rowHeight).getCentre();
        else if (what == "close mark")   at = { p.boxBounds.getRight() - p.rowHeight / 2, p.boxBounds.getY() + p.rowHeight / 2 };
        else                             at = { 10, 10 };

        clickPanelAt (at);
        EXPECT_FALSE (p.isVisible()) << row.what;
    }

    EXPECT_TRUE (picks.empty());
    EXPECT_TRUE (changes.empty());
}

TEST_F (TagSelectorFixture, TitlesOfBothModes)
{
    struct Row { bool single; const char* name; const char* title; };

    // An empty name gives the general title; single mode has one fixed title.
    const Row rows[] = {
        { false, "", "Select up to 3 genre tags" },
        { false, "Night Drive", "Select Tags for preset: Night Drive" },
        { true, "", "Genre" },
    };

    for (auto& row : rows)
    {
        if (row.single)
            openSingle ({ 0, 0, 0 }, 0);
        else
            openMulti ({ 0, 0, 0 }, row.name);

        EXPECT_EQ (selector().getTitle(), row.title);
    }
}

TEST_F (TagSelectorFixture, ColoursOfTheBoxAndOfAChosenTag)
{
    openMulti ({ 5, 0, 0 });
    auto& p = selector();
    // Drawn at scale 1, so button and box positions in the panel are pixel positions in the image.
    const auto image = p.createComponentSnapshot (p.getLocalBounds(), true, 1.0f);

    const auto chosen = tagButton (5).getBounds().getTopLeft() + juce::Point<int> (10, 5);
    const auto plain = tagButton (6).getBounds().getTopLeft() + juce::Point<int> (10, 5);
    const auto titleRow = p.boxBounds.getTopLeft() + juce::Point<int> (30, 6);

    EXPECT_EQ (hex (image.getPixelAt (chosen.x, chosen.y)), "FF5C3747");
    EXPECT_EQ (hex (image.getPixelAt (plain.x, plain.y)), "FF252533");
    EXPECT_EQ (hex (image.getPixelAt (titleRow.x, titleRow.y)), "FF343548");

    // Around the box nothing is painted.
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0);
}

TEST_F (TagSelectorFixture, TagsWithoutATableEntryCountAsNone)
{
    // Tags run from 0 to 67, so 68 is the first value without an entry. It and 200 become 0 in
    // their own slots, and the 5 stays in slot 1 instead of moving up.
    openMulti ({ 200, 5, 68 });
    EXPECT_EQ (selector().selectedTags, (Tags { 0, 5, 0 }));
    EXPECT_EQ (onButtons(), (std::vector<int> { 5 }));

    openSingle ({ 99, 7, 0 }, 0);
    EXPECT_EQ (selector().selectedTags, (Tags { 0, 7, 0 }));
    // The edited slot's 99 has become 0, so "-" is lit as for an empty slot.
    EXPECT_TRUE (tagButton (0).getToggleState());
}

TEST_F (TagSelectorFixture, AnOpenerThatIsGoneIsNeverCalled)
{
    auto opener = std::make_unique<juce::Component>();
    bool called = false;
    selector().showForSlot ({ 0, 0, 0 }, 0, [&called] (std::uint8_t) { called = true; }, opener.get());

    // The opener goes while the panel is still open. The click must still close the panel but skip
    // the callback.
    opener.reset();
    click (tagButton (12));
    EXPECT_FALSE (called);
    EXPECT_FALSE (selector().isVisible());

    auto row = std::make_unique<juce::Component>();
    selector().showForTags ({ 0, 0, 0 }, [&called] (Tags) { called = true; }, "x", row.get());
    // The counterpart: with its opener alive, the callback does run.
    click (tagButton (12));
    EXPECT_TRUE (called);

    // An opening that names no opener (setting the members itself) is never held back by
    // the opener of an earlier one that has gone since.
    row.reset();
    int picked = -1;
    auto& s = selector();
    s.singleSelect = true;
    s.onTagPicked = [&picked] (std::uint8_t t) { picked = t; };
    // Sets up by hand what showForSlot() would: the "-" button, hidden by the multi opening above,
    // and the slot to edit.
    s.tagButtons[0]->setVisible (true);
    s.slotIndex = 0;
    s.setSelection ({ 0, 0, 0 });
    click (tagButton (7));
    EXPECT_EQ (picked, 7);
}
