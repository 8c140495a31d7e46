/*
 * Drives the genre picker through an editor: presets are filed under numeric tags, the picker is
 * opened, and its tiles are clicked, dragged, searched and drawn. The fixture reads the state from
 * two sides, the tiles the panel shows and the tags the preset manager holds, so a test can tell
 * when they part. Presets are filed before the picker opens. Opening is a toggle, so tests that
 * loop close the picker at the end of each pass.
 */
#include "TQPickerFixture.h"

#include "TQResources.h"

using namespace tqpickers;

namespace
{
struct GenrePanelFixture : EditorFixture
{
    TQGenrePanel& panel()            { return editor->getStylePicker(); }
    TQPresetManager& presets()       { return manager.getPresetManager(); }

    /** Files one preset per tag, each under that tag alone. */
    void fileGenres (std::initializer_list<int> tags)
    {
        // The two zeros fill the other tag places and count as no style, as the first test shows.
        // The name carries the tag, so filing a list again repeats the same names.
        for (auto t : tags)
            presets().indexPreset ("Upreset " + juce::String (t), 1, { (std::uint8_t) t, 0, 0 });
    }

    // Flips the overlay, so it opens the picker only when it is closed. Cancelling the animations
    // with true moves components to their final positions, so bounds read afterwards are the
    // settled ones.
    void openPicker()
    {
        editor->toggleOverlay (TQOverlay::stylePicker);
        tqtest::runMessageLoopFor (10);
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
    }

    std::vector<int> tileTags()
    {
        std::vector<int> tags;
        for (auto& b : panel().getContent().getButtons())
            tags.push_back (b->tag);
        return tags;
    }

    // Asks the preset manager and not the tiles, so a chosen tag whose tile is filtered out still
    // counts.
    std::vector<int> selectedTags()
    {
        std::vector<int> tags;
        for (auto& [tag, on] : presets().getGenreTags())
            if (on)
                tags.push_back (tag);
        return tags;
    }

    TQGenrePanel::GenreButton& tile (int tag)
    {
        auto* t = panel().findTile ((std::uint8_t) tag);
        EXPECT_NE (t, nullptr) << tag;
        return *t;
    }
};
} // namespace

TEST_F (GenrePanelFixture, AnEmptyOrUntaggedLibraryShowsTheWarningOnly)
{
    presets().indexPreset ("Uuntagged", 1, { 0, 0, 0 });
    openPicker();

    auto& p = panel();
    EXPECT_FALSE (p.hasAnyStyles());
    EXPECT_FALSE (p.getViewport().isVisible());
    EXPECT_FALSE (p.getSearchBox().isVisible());
    EXPECT_FALSE (p.getResetButton().isVisible());
    EXPECT_TRUE (p.getContent().getButtons().empty());

    // The warning's caption is drawn where its text box lies.
    const auto H = (float) p.getHeight(), W = (float) p.getWidth();
    const auto box = juce::Rectangle<float> ((W - H * 0.70259f) / 2.0f, H * 0.46645f, H * 0.70259f, H * 0.03866f).toNearestInt();
    const auto image = p.createComponentSnapshot (p.getLocalBounds(), true, 1.0f);
    int dim = 0;

    // Glyph edges blend with the background, so just the inside of strokes has the exact colour. A
    // lower bound proves text without fixing its shapes.
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            if (image.getPixelAt (x, y) == juce::Colour (0xff9398b7))
                ++dim;

    EXPECT_GT (dim, 20);
}

TEST_F (GenrePanelFixture, LayoutAtTheEditorsSize)
{
    fileGenres ({ 1, 2, 3, 4, 5, 6 });
    openPicker();

    auto& p = panel();
    EXPECT_EQ (p.getBounds(), juce::Rectangle<int> (1, 39, 1022, 728));
    EXPECT_EQ (p.getSearchBox().getBounds(), juce::Rectangle<int> (317, 116, 378, 29));
    EXPECT_EQ (p.getResetButton().getBounds(), juce::Rectangle<int> (858, 113, 72, 36));
    EXPECT_EQ (p.getViewport().getBounds(), juce::Rectangle<int> (31, 182, 961, 510));
    EXPECT_EQ (p.getSearchBox().getTextToShowWhenEmpty(), "Search");
    EXPECT_EQ (p.getViewport().getScrollBarThickness(), 5);

    // Two rows of 30 % of the view's height, with a gap of 2 % of its width between them.
    EXPECT_EQ (p.getContent().getBounds(), juce::Rectangle<int> (0, 0, 933, 19 + 2 * 153));
}

TEST_F (GenrePanelFixture, FiveTilesFillOneRowAndASixthStartsTheNextAtTheSameWidth)
{
    struct Row { std::vector<int> tags; int rows; };

    // The second pass files tags 1 to 5 again under the same names and adds 6. Six tiles are then
    // expected, so indexing a preset twice must not add a tile.
    for (auto& row : { Row { { 1, 2, 3, 4, 5 }, 1 }, Row { { 1, 2, 3, 4, 5, 6 }, 2 } })
    {
        for (auto t : row.tags)
            presets().indexPreset ("Upreset " + juce::String (t), 1, { (std::uint8_t) t, 0, 0 });

        openPicker();
        auto& buttons = panel().getContent().getButtons();
        ASSERT_EQ (buttons.size(), row.tags.size());

        const auto w = panel().getContent().getWidth();
        const auto e = (int) (w * 5.0 / 100.0), gap = (int) (w * 2.0 / 100.0);
        // The margin e lies on both sides and four gaps lie between five tiles. A content width of
        // 933 gives e = 46 and gap = 18, which leaves (933 - 92 - 72) / 5 = 153.8 for a tile; the
        // 1.5 below allows for whole pixels.
        const auto tileWidth = ((float) (w - 2 * e) - 4.0f * (float) gap) / 5.0f;

        for (size_t k = 0; k < buttons.size(); ++k)
        {
            EXPECT_NEAR (buttons[k]->getWidth(), tileWidth, 1.5f) << k;
            EXPECT_NEAR (buttons[k]->getX(), (float) e + (float) (k % 5) * (tileWidth + (float) gap), 1.5f) << k;
            EXPECT_EQ (buttons[k]->getY(), buttons[k - k % 5]->getY()) << k;
            EXPECT_EQ (buttons[k]->getComponentID(), juce::String (row.tags[k]));
        }

        // The gap between rows comes from the viewport's width, not the content's: with 961 by
        // 510, two rows take 19 + 2 * 153 = 325.
        EXPECT_EQ (panel().getContent().getHeight(),
                   (int) (2.0f * (float) (row.rows - 1) * (float) panel().getViewport().getWidth() / 100.0f)
                       + row.rows * (int) (panel().getViewport().getHeight() * 0.3));

        editor->toggleOverlay (TQOverlay::stylePicker);
    }
}

TEST_F (GenrePanelFixture, TilesFollowTheChoiceOfUpToThreeStylesAndTheAiFlag)
{
    fileGenres ({ 2, 5, 9, 22, 38, 60 });
    // Starts from another dice mode, so finding RANDOM below proves that choosing the first style
    // changed it.
    manager.setDiceMode (TQDiceMode::smart);
    openPicker();
    EXPECT_EQ (tileTags(), (std::vector<int> { 2, 5, 9, 22, 38, 60 }));

    struct Step { int tag; std::vector<int> selected; bool ai; };

    const Step steps[] = {
        { 5,  { 5 }, true },             // the first style switches A.I. on, dice RANDOM
        { 22, { 5, 22 }, true },
        { 38, { 5, 22, 38 }, true },
        { 60, { 5, 22, 60 }, true },     // a fourth turns off the one turned on most recently
        { 22, { 5, 60 }, true },         // a click on a chosen style turns it off
        { 5,  { 60 }, true },
        { 60, {}, false },               // turning off the last one switches A.I. off
    };

    for (auto& step : steps)
    {
        click (tile (step.tag));
        EXPECT_EQ (selectedTags(), step.selected) << step.tag;
        EXPECT_EQ (manager.isAiActive(), step.ai) << step.tag;

        for (auto t : tileTags())
            EXPECT_EQ (tile (t).getToggleState(), std::find (step.selected.begin(), step.selected.end(), t) != step.selected.end())
                << step.tag << " tile " << t;

        // True in the first step and again in the sixth, where 5 goes off and 60 stays, so RANDOM
        // has to last through the clicks between.
        if (step.tag == 5 && step.selected.size() == 1 && step.ai)
            EXPECT_EQ (manager.getDiceMode(), TQDiceMode::random);
    }

    // The header's A.I. toggle follows.
    EXPECT_FALSE (manager.isAiActive());
}

TEST_F (GenrePanelFixture, SearchFiltersTheTilesIgnoringCaseAndKeepsTheChoice)
{
    fileGenres ({ 2, 5, 22, 38 });
    openPicker();
    click (tile (22));

    auto& search = panel().getSearchBox();
    // A match may begin inside a name: 22 is "Drum & Bass". Passing true sends the change message,
    // as typing would.
    search.setText ("BaSs", true);
    tqtest::settleUntil ([&] { return (tileTags()) == ((std::vector<int> { 5, 22 })); });
    EXPECT_EQ (tileTags(), (std::vector<int> { 5, 22 }));
    EXPECT_TRUE (tile (22).getToggleState());

    search.setText ("nothing like it", true);
    tqtest::settleUntil ([&] { return tileTags().empty(); });
    EXPECT_TRUE (tileTags().empty());
    EXPECT_TRUE (panel().hasAnyStyles());
    EXPECT_TRUE (panel().getSearchBox().isVisible());
    EXPECT_TRUE (panel().getResetButton().isVisible());

    // A toggle for a tag without a tile is ignored.
    presets().toggleGenreRandomTag (2, true);

    // The tiles come back with the choice as it now stands, so tile 2 is on although its tag was
    // chosen while it had no tile.
    search.setText ({}, true);
    tqtest::settleUntil ([&] { return (tileTags()) == ((std::vector<int> { 2, 5, 22, 38 })); });
    EXPECT_EQ (tileTags(), (std::vector<int> { 2, 5, 22, 38 }));
    EXPECT_TRUE (tile (22).getToggleState());
    EXPECT_TRUE (tile (2).getToggleState());

    // Opening the picker again clears the search.
    search.setText ("house", false);
    // This toggle closes the picker. The text was set without a change message, so the empty box
    // found after the next opening is the work of opening.
    editor->toggleOverlay (TQOverlay::stylePicker);
    openPicker();
    EXPECT_TRUE (search.isEmpty());
    EXPECT_EQ (tileTags().size(), 4u);
}

TEST_F (GenrePanelFixture, ResetClearsTheChoiceTheSearchAndTheAiFlag)
{
    struct Row { bool choose; };

    // The second pass presses reset with nothing chosen, which must clear the search just the
    // same.
    for (auto row : { Row { true }, Row { false } })
    {
        fileGenres ({ 2, 5, 22 });
        openPicker();

        if (row.choose)
        {
            click (tile (2));
            click (tile (5));
            ASSERT_TRUE (manager.isAiActive());
        }

        panel().getSearchBox().setText ("a", true);
        tqtest::runMessageLoopFor (20);

        click (panel().getResetButton());
        tqtest::settleUntil ([&] { return panel().getSearchBox().isEmpty(); });

        EXPECT_TRUE (panel().getSearchBox().isEmpty());
        EXPECT_TRUE (selectedTags().empty());
        EXPECT_FALSE (manager.isAiActive());
        EXPECT_EQ (tileTags(), (std::vector<int> { 2, 5, 22 }));

        for (auto t : tileTags())
            EXPECT_FALSE (tile (t).getToggleState()) << t;

        editor->toggleOverlay (TQOverlay::stylePicker);
    }
}

TEST_F (GenrePanelFixture, ADragOfMoreThanATenthOfTheTileScrollsWithoutToggling)
{
    fileGenres ({ 2, 5 });
    openPicker();

    auto& t = tile (5);
    // The tenth is cut to whole pixels. For a tile 153 pixels high the limit is 15: a drag of 16.5
    // scrolls, one of exactly 15 is still a click.
    const auto limit = (float) (int) ((float) t.getHeight() * 0.1f);

    pressAndDrag (t, limit + 1.5f);
    EXPECT_FALSE (t.getToggleState());
    EXPECT_TRUE (selectedTags().empty());

    pressAndDrag (t, limit);
    EXPECT_TRUE (t.getToggleState());
    EXPECT_EQ (selectedTags(), (std::vector<int> { 5 }));
}

TEST_F (GenrePanelFixture, TheEndsFadeOnlyBetweenTopAndBottom)
{
    // At five to a row, 25 tags give five rows. In the layout's sizes they are 841 pixels high
    // against a view of 510, which leaves room for a middle position.
    std::initializer_list<int> many { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25 };
    fileGenres (many);
    openPicker();

    auto& viewport = panel().getViewport();
    const auto maxY = panel().getContent().getHeight() - viewport.getViewHeight();
    ASSERT_GT (maxY, 0);

    struct Row { int y; bool top, bottom; };

    auto& content = panel().getContent();
    const auto stripTop = viewport.getY() + (int) (panel().getHeight() * 0.65f);

    // Middle: the bottom of the view at the middle of the fourth row of tiles.
    auto* fourthRow = content.getButtons()[15].get();
    // The 3 matches the first line tried below, 3 pixels above the view's bottom, which therefore
    // falls on the row's centre.
    const auto middle = fourthRow->getBounds().getCentreY() - viewport.getViewHeight() + 3;
    ASSERT_GT (middle, 0);
    ASSERT_LT (middle, maxY);

    for (auto row : { Row { 0, true, false }, Row { middle, false, false }, Row { maxY, false, true } })
    {
        viewport.setViewPosition (0, row.y);
        EXPECT_EQ (viewport.isAtTop, row.top) << row.y;
        EXPECT_EQ (viewport.isAtBottom, row.bottom) << row.y;

        // A point of the bottom fade's strip over a tile's picture: the panel shows the tile as
        // it draws itself unless the fade lies over it.
        const auto panelImage = panel().createComponentSnapshot (panel().getLocalBounds(), true, 1.0f);
        bool compared = false;

        for (int y = viewport.getBottom() - 3; y > stripTop && ! compared; --y)
        {
            const juce::Point<int> at (viewport.getX() + viewport.getWidth() / 2, y);
            // Content coordinates move with the scroll position, so the panel's point is converted
            // for each row. Over a gap getComponentAt returns the content itself, the cast gives
            // null and the search goes up a line.
            const auto inContent = content.getLocalPoint (&panel(), at);
            auto* t = dynamic_cast<TQGenrePanel::GenreButton*> (content.getComponentAt (inContent));

            if (t == nullptr)
                continue;

            const auto local = t->getLocalPoint (&content, inContent);
            const auto inset = (int) (t->getWidth() * 0.07f) + 6;
            if (! t->getLocalBounds().reduced (inset).contains (local))
                continue;

            const auto own = t->createComponentSnapshot (t->getLocalBounds(), true, 1.0f).getPixelAt (local.x, local.y);
            const auto shown = panelImage.getPixelAt (at.x, at.y);
            // The tile's own snapshot has no fade in it, so the pixels differ just when the panel
            // has drawn something over the tile.
            EXPECT_EQ (own != shown, ! row.top && ! row.bottom) << row.y << " " << hex (own) << " " << hex (shown);
            compared = true;
        }

        // Without this, a position where no tile point was found would pass untested.
        EXPECT_TRUE (compared) << row.y;
    }
}

TEST_F (GenrePanelFixture, ATileShowsItsPictureAndItsHighlight)
{
    fileGenres ({ 22 });
    openPicker();

    auto& t = tile (22);
    EXPECT_EQ (t.genreName, "Drum & Bass");
    ASSERT_NE (t.image, nullptr);
    EXPECT_EQ (t.image, TQResources::getImage ("Drum & Bass"));

    const juce::Point<int> corner (2, t.getHeight() / 2);
    EXPECT_NE (hex (pixel (t, corner)), "FF3B3C53");
    click (t);
    EXPECT_EQ (hex (pixel (t, corner)), "FF3B3C53");
}
