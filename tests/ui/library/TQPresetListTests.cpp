/*
 * Checks what the preset list shows, how its rows open and how stepping picks the next preset. The
 * first tests work on a bare list: they set folder and filters on the presets, refresh, and
 * compare the row keys with a joined string. The last test opens a whole editor and steps with the
 * header arrows and the learned actions, which have to follow the same row order as the list.
 * Clicks and row animations need the message loop, so these tests run it before they compare.
 */
#include "TQPresetListFixture.h"

TEST_F (PresetListFixture, EachFolderListsItsPresetsInNaturalOrderWithTheFilter)
{
    struct Case { FolderId folder; short pack; const char* wildcard; Tags tags; const char* expected; };

    // With no filter the keys run F, then U, then I, and numbers inside names count as numbers, so
    // 2 comes before 10. Tags of zero filter nothing. The wildcard ignores case: "e" keeps
    // "FEmpty" and drops both Alphas and "IPackB/Hat". A pack may also hold a user preset, as pack
    // 0 does with UMine, and an unknown pack number gives no rows.
    const Case cases[] = {
        { FolderId::All, -1, "", { 0, 0, 0 },
          "FAlpha 2, FAlpha 10, Fbeta, FEmpty, UMine, UZed 1, IPackA/Beat 2, IPackA/Beat 10, IPackB/Hat" },
        { FolderId::Factory, -1, "", { 0, 0, 0 }, "FAlpha 2, FAlpha 10, Fbeta, FEmpty" },
        { FolderId::User, -1, "", { 0, 0, 0 }, "UMine, UZed 1" },
        { FolderId::Favorites, -1, "", { 0, 0, 0 }, "FAlpha 10, IPackA/Beat 2, UMine" },
        { FolderId::Smart, -1, "", { 0, 0, 0 }, "FAlpha 2, IPackB/Hat" },
        { FolderId::Pack, 0, "", { 0, 0, 0 }, "IPackA/Beat 2, IPackA/Beat 10, UMine" },
        { FolderId::Pack, 1, "", { 0, 0, 0 }, "IPackB/Hat" },
        { FolderId::Pack, 7, "", { 0, 0, 0 }, "" },
        { FolderId::All, -1, "e", { 0, 0, 0 }, "Fbeta, FEmpty, UMine, UZed 1, IPackA/Beat 2, IPackA/Beat 10" },
        { FolderId::All, -1, "", { 5, 0, 0 }, "FAlpha 2, UZed 1" },
        { FolderId::All, -1, "", { 9, 7, 0 }, "Fbeta, UZed 1" },
        { FolderId::User, -1, "zed", { 5, 0, 0 }, "UZed 1" },
    };

    for (auto& c : cases)
    {
        // Folder, tags and wildcard are set anew for each case, so no filter carries over from the
        // case before.
        presets().setBrowserFolder (c.folder, c.pack);
        presets().setPresetFilterTags (c.tags);
        presets().setPresetFilterWildcard (c.wildcard);
        list->refresh (false);
        EXPECT_EQ (joined (keys()), juce::String (c.expected)) << (int) c.folder << " " << c.pack << " '" << c.wildcard << "'";
    }
}

TEST_F (PresetListFixture, FavouriteMarksRebuildOnlyTheFavouritesFolder)
{
    show (FolderId::All);
    // The row's address tells whether the list was rebuilt, since a rebuild makes new row objects.
    auto* first = list->getRow (0);
    presets().setFavorite ("FAlpha 2", true);
    EXPECT_EQ (list->getRow (0), first);   // not rebuilt

    show (FolderId::Favorites);
    ASSERT_EQ (joined (keys()), "FAlpha 2, FAlpha 10, IPackA/Beat 2, UMine");
    // Row 1 is "FAlpha 10", because "FAlpha 2" was marked above and now comes first.
    auto* row = component (1);
    ASSERT_NE (row, nullptr);
    ASSERT_TRUE (row->loveButton->getToggleState());

    row->loveButton->triggerClick();   // un-marks FAlpha 10 and rebuilds at once
    // triggerClick only posts the click, so the rows change once the message loop has run.
    tqtest::settleUntil ([&] { return (joined (keys())) == ("FAlpha 2, IPackA/Beat 2, UMine"); });
    EXPECT_EQ (joined (keys()), "FAlpha 2, IPackA/Beat 2, UMine");
    EXPECT_FALSE (presets().isFavorite ("FAlpha 10"));
}

TEST_F (PresetListFixture, RowsOpenOneAtATimeAndEndExactlyOnTheirHeights)
{
    show (FolderId::All);
    auto* a = list->getRow (0);
    auto* b = list->getRow (1);

    a->setOpen (true);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([a] { return ! a->isAnimating(); }));
    // An open row takes 52 % of the reference height: 0.52 * 500 = 260 pixels.
    EXPECT_EQ (a->getItemHeight(), (int) (0.52 * 500));

    // Reversing twice without running the loop leaves the animation to start from an unfinished
    // state; the percentages below must still end exactly on 7 and 52.
    b->setOpen (true);
    b->setOpen (false);
    b->setOpen (true);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([a, b] { return ! a->isAnimating() && ! b->isAnimating(); }));

    // Opening the second row closed the first, which falls back to 7 %, or 35 pixels.
    EXPECT_FALSE (a->isOpen());
    EXPECT_EQ (a->currentPercent, 7);
    EXPECT_EQ (b->currentPercent, 52);
    EXPECT_EQ (a->getItemHeight(), (int) (0.07 * 500));
    // The preloaded preset is that of the row opened last, here row 1.
    EXPECT_EQ (presets().getPreloadedPresetKey(), "FAlpha 10");
}

TEST_F (PresetListFixture, ARefreshKeepingTheSelectionReopensTheRowAtFullHeightAtOnce)
{
    show (FolderId::All);
    auto* row = list->getRow (3);
    row->setSelected (true, true);
    row->setOpen (true);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([row] { return ! row->isAnimating(); }));

    list->refresh (true);
    auto* again = list->getRow (3);
    // The refresh built new rows, so the old pointer is only compared here and not followed.
    EXPECT_NE (again, row);
    EXPECT_TRUE (again->isSelected());
    EXPECT_TRUE (again->isOpen());
    // No messages have run since the refresh, so the row was put at its full height directly and
    // not by an animation.
    EXPECT_FALSE (again->isAnimating());
    EXPECT_EQ (again->currentPercent, 52);
    EXPECT_EQ (list->getNumSelectedItems(), 1);
}

TEST_F (PresetListFixture, TheAdjacentPresetWrapsAndStartsAtTheTopWhenTheCurrentIsNotListed)
{
    show (FolderId::User);   // UMine, UZed 1
    manager().loadPreset ("UMine", LoadingMode::everything);
    ASSERT_EQ (presets().getCurrentPresetKey(), "UMine");

    // UMine is row 0 of two, so a step back wraps to row 1, and the step forward after it wraps
    // from the last row to row 0.
    list->loadAdjacentPreset (-1);
    EXPECT_EQ (presets().getCurrentPresetKey(), "UZed 1");
    list->loadAdjacentPreset (1);
    EXPECT_EQ (presets().getCurrentPresetKey(), "UMine");

    // A factory preset has no row in the user folder, so the step starts at row 0 even though its
    // direction is backwards.
    manager().loadPreset ("FAlpha 2", LoadingMode::everything);
    list->loadAdjacentPreset (-1);
    EXPECT_EQ (presets().getCurrentPresetKey(), "UMine");

    show (FolderId::Pack, 9);   // no rows: nothing happens
    list->loadAdjacentPreset (1);
    EXPECT_EQ (presets().getCurrentPresetKey(), "UMine");
}

TEST_F (PresetListFixture, ShowCurrentPresetSelectsOnlyThatRow)
{
    show (FolderId::All);
    // Selected without clearing others, so that the call below has an older selection to drop.
    list->getRow (0)->setSelected (true, false);
    list->showCurrentPreset ("UZed 1");
    EXPECT_EQ (list->getNumSelectedItems(), 1);
    EXPECT_EQ (list->getSelectedKeys().joinIntoString (","), "UZed 1");

    // An empty key leaves the selection as it was.
    list->showCurrentPreset ({});
    EXPECT_EQ (list->getSelectedKeys().joinIntoString (","), "UZed 1");
}

TEST_F (PresetListFixture, LongNamesAreCutAsTheRowsDrawThem)
{
    struct Case { int length, limit, keep, shownLength; };

    // A name shorter than the limit stays whole; from the limit on it is cut to keep characters
    // plus "..". With limit 32 and keep 29, 31 characters stay 31 and 32 become 29 + 2 = 31. With
    // limit 30 and keep 28, a cut name of 30 is still 30 long, so the ending is checked as well.
    for (auto c : { Case { 31, 32, 29, 31 }, Case { 32, 32, 29, 31 }, Case { 29, 30, 28, 29 }, Case { 30, 30, 28, 30 },
                    Case { 31, 32, 30, 31 }, Case { 32, 32, 30, 32 } })
    {
        const auto name = juce::String::repeatedString ("x", c.length);
        const auto shown = TQPresetList::shortened (name, c.limit, c.keep);
        EXPECT_EQ (shown.length(), c.shownLength) << c.length;
        EXPECT_EQ (shown.endsWith (".."), c.length >= c.limit) << c.length;
    }
}

namespace
{
/** The library above with an editor open, and user presets whose natural order is not the
    order of their keys. */
struct PresetStepFixture : tqtest::LibraryLists
{
    std::unique_ptr<TQEditor> editor;

    void SetUp() override
    {
        LibraryLists::SetUp();

        // Sorted as plain text, "Groove 10" would come before "Groove 2" and "beta" after the
        // capitals, so these names tell the two orders apart.
        for (auto* name : { "Groove 1", "Groove 2", "Groove 3", "Groove 10", "beta", "Alpha" })
            writePreset (juce::String ("User/") + name, { 0, 0, 0 });

        // The content is read again after the files are written and before the editor is made, so
        // the editor's list starts with them.
        presets().updateContent();
        settle();
        editor.reset (dynamic_cast<TQEditor*> (processor->createEditor()));
        editor->setSize (1024, 768);
        presets().setBrowserFolder (FolderId::User, -1);
        tqtest::runMessageLoopFor (10);
    }

    void TearDown() override
    {
        // JUCE wants an editor deleted before its processor, so it goes before the base fixture is
        // taken down.
        editor.reset();
        LibraryLists::TearDown();
    }

    juce::StringArray rows()
    {
        auto& list = *editor->getLibraryPanel().presetList;
        juce::StringArray k;

        for (int i = 0; i < list.getNumRows(); ++i)
            k.add (list.getRow (i)->key);

        return k;
    }
};
} // namespace

TEST_F (PresetStepFixture, TheHeaderArrowsAndTheLearnedKeysStepThroughTheListInItsOrder)
{
    const auto shown = rows();
    ASSERT_EQ (joined (shown), "UAlpha, Ubeta, UGroove 1, UGroove 2, UGroove 3, UGroove 10, UMine, UZed 1");

    auto& controller = *editor->getHeader().presetController;
    auto& learned = manager().getMidiLearnActions();
    const auto n = shown.size();
    const auto current = [this] { return presets().getCurrentPresetKey(); };

    manager().loadPreset ("UGroove 1", LoadingMode::everything);
    ASSERT_EQ (current(), "UGroove 1");

    // Forwards with the arrow, round the end and back to where it started.
    for (int i = 1; i <= n; ++i)
    {
        controller.nextClicked();
        // The start, "UGroove 1", is row 2 of 8: step 1 gives row 3, step 6 gives 8 % 8 = row 0,
        // and step 8 gives 10 % 8 = row 2 again.
        EXPECT_EQ (current(), shown[(2 + i) % n]) << i;
    }

    // Backwards with the arrow, then both ways with the learned keys.
    controller.previousClicked();
    EXPECT_EQ (current(), "Ubeta");
    controller.previousClicked();
    EXPECT_EQ (current(), "UAlpha");
    controller.previousClicked();
    EXPECT_EQ (current(), "UZed 1");

    learned.performLearnedAction (900, 127, true, false);   // "Next Preset"
    EXPECT_EQ (current(), "UAlpha");
    learned.performLearnedAction (900, 127, true, false);
    EXPECT_EQ (current(), "Ubeta");
    learned.performLearnedAction (901, 127, true, false);   // "Previous Preset"
    learned.performLearnedAction (901, 127, true, false);
    learned.performLearnedAction (901, 127, true, false);
    // Three steps back from row 1 pass row 0, wrap to row 7 and end on row 6.
    EXPECT_EQ (current(), "UMine");
}
