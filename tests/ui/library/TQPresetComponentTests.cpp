/*
 * Drives the preset list and its row components through a shared fixture: each test shows a
 * folder, takes rows with list->getRow and their components with component(), then acts by mouse
 * events, keys or direct handler calls. Results are read back from three places: the row state,
 * the preset library (keys, packs, headers) and the preset files on disk. Preset keys begin with a
 * letter for their source, so "UMine" is User/Mine.tqp and "IPackA/Beat 2" is Imported/PackA/Beat
 * 2.tqp. Deletions wait for a popup answer, which a test gives by removing the popup with a
 * result. Button clicks made with triggerClick arrive through the message loop, so the loop has to
 * run before their effect can be checked.
 */
#include "TQPresetListFixture.h"

#include "TQGenres.h"

// A factory row hides its edit and erase buttons, while its tag buttons stay in place and are only
// disabled. Love, smart and arrow show on every row tried here.
TEST_F (PresetListFixture, FactoryRowsOfferOnlyTheirMarksAndDisableTheirTags)
{
    show (FolderId::All);
    struct Case { int row; bool editable; };

    for (auto c : { Case { 0, false }, Case { 4, true }, Case { 6, true } })
    {
        auto* rc = component (c.row);
        ASSERT_NE (rc, nullptr);
        EXPECT_EQ (rc->editButton->isVisible(), c.editable) << c.row;
        EXPECT_EQ (rc->eraseButton->isVisible(), c.editable) << c.row;
        EXPECT_TRUE (rc->loveButton->isVisible());
        EXPECT_TRUE (rc->smartButton->isVisible());
        EXPECT_TRUE (rc->arrowButton->isVisible());

        for (auto& t : rc->tagButtons)
            EXPECT_EQ (t->isEnabled(), c.editable) << c.row;
    }

    // The closed row's strip: play, four icons of a user row from the right, the arrow.
    auto* user = component (4);
    // The expected strip is worked out for a list 600 wide and 500 high: c = 35 is the height of a
    // closed row and s = (int) 19.25 = 19 is the side of an icon.
    const int c = (int) (0.07 * 500), s = (int) (0.55 * c);
    // 2.5 percent of the width, but at least 4: here 15 pixels that stay free at the right edge of
    // the row.
    const int thickness = std::max (4, (int) (600 * 2.5 / 100));
    EXPECT_EQ (user->playButton->getBounds(), juce::Rectangle<int> (0, 0, (int) (1.2 * c), c));
    // The arrow is (int) 17.5 = 17 wide and starts at 600 - 15 - 17 = 568. The truncation matters,
    // as the icons to its left are placed from this edge.
    EXPECT_EQ (user->arrowButton->getBounds(), juce::Rectangle<int> (600 - thickness - (int) (0.5 * c), 0, (int) (0.5 * c), c));
    // First icon left of the arrow: x = 568 - 19 = 549, centred in the row at y = (35 - 19) / 2 =
    // 8.
    EXPECT_EQ (user->smartButton->getBounds(), juce::Rectangle<int> (600 - thickness - (int) (0.5 * c) - s, (c - s) / 2, s, s));
    // Erase is the fourth icon from the right, at 568 - 4 * 19 = 492.
    EXPECT_EQ (user->eraseButton->getX(), 600 - thickness - (int) (0.5 * c) - 4 * s);
}

TEST_F (PresetListFixture, ShiftClicksSelectARangeAndAPlainClickShrinksTheSelectionOnRelease)
{
    show (FolderId::All);
    auto* r1 = component (1);
    auto* r4 = component (4);
    ASSERT_TRUE (r1 != nullptr && r4 != nullptr);

    // x = 100 lies between the play button, which ends at 42, and the icons, which start at 492 on
    // a user row, so the press reaches the row itself.
    r1->mouseDown (mouseAt (*r1, { 100, 5 }));
    r1->mouseUp (mouseAt (*r1, { 100, 5 }));
    r4->mouseDown (mouseAt (*r4, { 100, 5 }, juce::ModifierKeys::shiftModifier));
    r4->mouseUp (mouseAt (*r4, { 100, 5 }, juce::ModifierKeys::shiftModifier));
    // The range runs from the plainly clicked row 1 to the shift-clicked row 4, both ends
    // included, and the keys come in list order.
    EXPECT_EQ (joined (list->getSelectedKeys()), "FAlpha 10, Fbeta, FEmpty, UMine");

    auto* r2 = component (2);
    r2->mouseDown (mouseAt (*r2, { 100, 5 }));
    // A plain press on a row that is already selected leaves all four selected, and the release
    // reduces them to the one clicked. Shrinking on the press would leave a drag begun here with a
    // single preset.
    EXPECT_EQ (list->getNumSelectedItems(), 4);
    r2->mouseUp (mouseAt (*r2, { 100, 5 }));
    EXPECT_EQ (joined (list->getSelectedKeys()), "Fbeta");
}

// Renaming runs editClicked, then text in nameEditor, then commitRename or cancelRename. A refused
// name ends the edit just as an accepted one does: the editor closes and the old key stays.
TEST_F (PresetListFixture, RenameTrimsRefusesEmptyAndTakenNamesAndEscapeKeepsTheName)
{
    show (FolderId::User);
    auto* rc = component (0);   // UMine
    ASSERT_NE (rc, nullptr);

    struct Case { const char* typed; const char* keyAfter; };

    // Blanks only trim to nothing and are refused, "Zed 1" belongs to the other user preset and is
    // refused, and "  Yours  " is trimmed and accepted.
    for (auto c : { Case { "   ", "UMine" }, Case { "Zed 1", "UMine" }, Case { "  Yours  ", "UYours" } })
    {
        // Takes whichever of the two rows is not "Zed 1", so the lookup does not depend on where a
        // renamed preset is sorted.
        rc = component (list->getRow (0)->key == "UZed 1" ? 1 : 0);
        rc->editClicked();
        EXPECT_TRUE (rc->nameEditor->isVisible());
        rc->nameEditor->setText (c.typed, false);
        rc->commitRename();
        EXPECT_FALSE (rc->nameEditor->isVisible());
        EXPECT_TRUE (presets().getUserPresets().count (c.keyAfter) > 0) << c.typed;
    }

    EXPECT_TRUE (presetsFolder().getChildFile ("User/Yours.tqp").existsAsFile());
    // The rename moves the file: the new name exists and the old one is gone, so no second copy
    // remains.
    EXPECT_FALSE (presetsFolder().getChildFile ("User/Mine.tqp").exists());
    EXPECT_TRUE (presetsFolder().getChildFile ("User/Zed 1.tqp").existsAsFile());   // never replaced
    EXPECT_EQ (joined (keys()), "UYours, UZed 1");

    rc = component (0);
    rc->editClicked();
    rc->nameEditor->setText ("Other", false);
    rc->cancelRename();
    // Cancelling also puts the old name back into the editor, so the next edit does not start with
    // the discarded text.
    EXPECT_EQ (rc->nameEditor->getText(), "Yours");
    EXPECT_EQ (list->getRow (0)->key, "UYours");
}

TEST_F (PresetListFixture, AnImportedPresetIsRenamedInsideItsPack)
{
    show (FolderId::Pack, 0);
    auto* rc = component (0);   // IPackA/Beat 2
    ASSERT_EQ (rc->item.key, "IPackA/Beat 2");
    rc->editClicked();
    rc->nameEditor->setText ("Groove", false);
    rc->commitRename();

    // Only the part after "IPackA/" changes, and the pack still holds the preset under its new
    // key. The list is sorted again: "Beat 2" stood before "Beat 10", while "Groove" comes after
    // it.
    EXPECT_EQ (joined (keys()), "IPackA/Beat 10, IPackA/Groove, UMine");
    EXPECT_TRUE (presetsFolder().getChildFile ("Imported/PackA/Groove.tqp").existsAsFile());
}

TEST_F (PresetListFixture, EraseAsksAndDeletesOnlyOnYesAlsoAfterTheListIsGone)
{
    show (FolderId::User);
    component (0)->eraseClicked();
    ASSERT_EQ (popups().getLast().type, TQPopupType::confirmPresetDelete);
    // The popup names the preset without the source letter of its key.
    EXPECT_EQ (popups().getLast().text, "Mine");
    popupController().removePopupMessage (TQPopupType::confirmPresetDelete, TQPopups::resultNo);
    EXPECT_TRUE (presetsFolder().getChildFile ("User/Mine.tqp").existsAsFile());

    component (0)->eraseClicked();
    popupController().removePopupMessage (TQPopupType::confirmPresetDelete, TQPopups::resultYes);
    EXPECT_FALSE (presetsFolder().getChildFile ("User/Mine.tqp").exists());
    EXPECT_EQ (joined (keys()), "UZed 1");

    // The answer comes after the list has been closed.
    component (0)->eraseClicked();
    // Destroys the list while its question is still open. The answer must therefore carry what it
    // needs to delete the preset by itself; reaching back into the list or a row would use a
    // destroyed object. From here on only the file is checked.
    listOwner.reset();
    popupController().removePopupMessage (TQPopupType::confirmPresetDelete, TQPopups::resultYes);
    EXPECT_FALSE (presetsFolder().getChildFile ("User/Zed 1.tqp").exists());
}

TEST_F (PresetListFixture, TheDeleteKeyErasesOnlyThroughTheRowThatHasTheFocus)
{
    show (FolderId::User);
    const auto before = popups().size();
    // The list itself leaves the delete key unhandled and asks nothing, even though it has rows. A
    // row component handles it for its own preset.
    EXPECT_FALSE (list->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (popups().size(), before);

    EXPECT_TRUE (component (1)->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    ASSERT_EQ (popups().size(), before + 1);
    EXPECT_EQ (popups().getLast().text, "Zed 1");

    show (FolderId::Factory);
    // A factory preset cannot be erased, so its row returns false and the key stays unhandled.
    EXPECT_FALSE (component (0)->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
}

TEST_F (PresetListFixture, DraggingPresetsOutOfAPackUnassignsAndDeletesImportedOnesOnlyAfterYes)
{
    show (FolderId::Pack, 0);   // IPackA/Beat 2, IPackA/Beat 10, UMine
    list->getRow (0)->setSelected (true, true);
    // The second argument false adds this row to the selection; true, as on the line before,
    // starts a new one. The drag now carries "IPackA/Beat 2" and "UMine", while "IPackA/Beat 10"
    // is left out.
    list->getRow (2)->setSelected (true, false);

    // Over a lane or a pack row, or back into the list: the pack stays as it was.
    juce::Component lanePart;
    lanePart.setComponentID ("sLDice");
    juce::Component packRow;
    packRow.setName ("pack");

    for (auto* under : { &lanePart, &packRow, static_cast<juce::Component*> (list) })
    {
        component (0)->presetDragEnded (under);
        EXPECT_EQ (presets().getPack (0).value().presetKeys.size(), 3u);
        EXPECT_FALSE (list->isDraggingPresets);
    }

    // A null target means the drop hit no component. The two dragged presets then part ways: the
    // user preset just leaves the pack, while the imported one would lose its file and so waits
    // for the popup.
    component (0)->presetDragEnded (nullptr);
    EXPECT_EQ (presets().getPack (0).value().presetKeys.count ("UMine"), 0u);   // unassigned at once
    EXPECT_TRUE (presets().getUserPresets().count ("UMine") > 0);          // and kept
    ASSERT_EQ (popups().getLast().text, "Beat 2");
    EXPECT_TRUE (presetsFolder().getChildFile ("Imported/PackA/Beat 2.tqp").existsAsFile());

    popupController().removePopupMessage (TQPopupType::confirmPresetDelete, TQPopups::resultYes);
    EXPECT_FALSE (presetsFolder().getChildFile ("Imported/PackA/Beat 2.tqp").exists());
    // With one preset unassigned and one deleted, only the preset that was not dragged is left of
    // the three.
    EXPECT_EQ (joined (keys()), "IPackA/Beat 10");
}

TEST_F (PresetListFixture, TagButtonsWriteTheChosenTagIntoThePresetFile)
{
    int askedSlot = -1;
    std::function<void (std::uint8_t)> answer;
    // Stands in for the selector panel: it records which slot was asked for and keeps the
    // callback, so the test can choose a tag whenever it likes.
    list->onOpenTagSelector = [&] (int slot, const Tags&, std::function<void (std::uint8_t)> onChosen)
    {
        askedSlot = slot;
        answer = std::move (onChosen);
    };

    show (FolderId::User);
    auto* row = list->getRow (1);   // UZed 1, tags 5, 9, 0
    row->setSelected (true, true);
    row->setOpen (true);
    auto* rc = component (1);
    EXPECT_EQ (rc->tagButtons[0]->getButtonText(), TQGenres::genreNames[5]);
    EXPECT_EQ (rc->tagButtons[1]->getButtonText(), TQGenres::genreNames[9]);
    // Tag 0 marks an empty slot and shows as "-" rather than as a genre name.
    EXPECT_EQ (rc->tagButtons[2]->getButtonText(), "-");

    rc->tagButtons[2]->triggerClick();
    // triggerClick only posts the click, so the hook has not run yet when it returns. Without
    // running the loop, askedSlot would still be -1 and answer would be empty.
    tqtest::settleUntil ([&] { return (askedSlot) == (2); });
    ASSERT_EQ (askedSlot, 2);
    answer (12);

    Tags stored {};
    std::uint8_t level = 0;
    ASSERT_TRUE (presets().readPresetHeader ("UZed 1", stored, level));
    // Read back from the stored preset: only slot 2 changes, from 0 to 12, and the other two tags
    // survive the write.
    EXPECT_EQ (stored, (Tags { 5, 9, 12 }));
    // The component is fetched anew after the write instead of going on with rc, and the loop runs
    // until the row has one. The row must still be open afterwards.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return component (1) != nullptr; }));
    EXPECT_EQ (component (1)->tagButtons[2]->getButtonText(), TQGenres::genreNames[12]);
    EXPECT_TRUE (list->getRow (1)->isOpen());
}

// Guards against a tag edit that goes to the preloaded preset instead of the row being edited. The
// rename makes the two differ: "UOther" is preloaded while "UZed 1" is the open row.
TEST_F (PresetListFixture, ATagEditWritesTheOpenRowsPresetAfterAnotherRowWasRenamed)
{
    std::function<void (std::uint8_t)> answer;
    Tags offered { 0, 0, 0 };
    list->onOpenTagSelector = [&] (int, const Tags& current, std::function<void (std::uint8_t)> onChosen)
    {
        offered = current;
        answer = std::move (onChosen);
    };

    show (FolderId::User);
    auto* open = list->getRow (1);   // UZed 1, tags 5, 9, 0
    ASSERT_EQ (open->key, "UZed 1");
    open->setSelected (true, true);
    open->setOpen (true);
    ASSERT_NE (component (1), nullptr);

    // Renaming the other row preloads the renamed preset.
    auto* renamed = component (0);
    ASSERT_EQ (renamed->item.key, "UMine");
    renamed->editClicked();
    renamed->nameEditor->setText ("Other", false);
    renamed->commitRename();
    ASSERT_EQ (presets().getPreloadedPresetKey(), "UOther");

    // The row is looked up by key, since a rename can change the sort order and with it the row
    // numbers.
    int zedRow = -1;
    for (int i = 0; i < list->getNumRows(); ++i)
        if (list->getRow (i)->key == "UZed 1")
            zedRow = i;

    ASSERT_GE (zedRow, 0);
    auto* rc = component (zedRow);
    ASSERT_NE (rc, nullptr);
    rc->tagButtons[2]->triggerClick();
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return answer != nullptr; }));
    // The selector is offered the tags of the open row; those of the preloaded preset would be 0,
    // 0, 0.
    EXPECT_EQ (offered, (Tags { 5, 9, 0 }));
    answer (12);

    Tags stored {};
    std::uint8_t level = 0;
    ASSERT_TRUE (presets().readPresetHeader ("UZed 1", stored, level));
    EXPECT_EQ (stored, (Tags { 5, 9, 12 }));
    ASSERT_TRUE (presets().readPresetHeader ("UOther", stored, level));
    EXPECT_EQ (stored, (Tags { 0, 0, 0 }));
    // Editing a tag also moves the preload to the edited preset.
    EXPECT_EQ (presets().getPreloadedPresetKey(), "UZed 1");
}

TEST_F (PresetListFixture, UnusedTagSlotsAndPresetDragsShowAsTheyShould)
{
    EXPECT_EQ (RowComponent::tagText (255), "-");
    // 67 still has a genre name and 68 has none, so this pair pins the upper end of the range.
    // Numbers beyond it give "-" instead of reading past the names.
    EXPECT_EQ (RowComponent::tagText (68), "-");
    EXPECT_EQ (RowComponent::tagText (67), "World");

    const auto d = TQPresetList::makeDragDescription ({ "FAlpha 2", "IPackA/Beat 2" });
    ASSERT_TRUE (d.isArray());
    ASSERT_EQ (d.size(), 2);
    // Each dragged preset is one array entry, a "p" followed by the full key, in the order given.
    // Drop targets that read the description depend on this form.
    EXPECT_EQ (d[0].toString(), "pFAlpha 2");
    EXPECT_EQ (d[1].toString(), "pIPackA/Beat 2");

    const auto image = TQPresetList::makeDragImage ({ "A", "B", "C" }, 600, 35.0f);
    // One line of 35 pixels for each of the three names: 3 * 35 = 105. The width is 600 - 42 - 70
    // = 488, narrower than the list.
    EXPECT_EQ (image.getHeight(), 105);
    EXPECT_EQ (image.getWidth(), 600 - 42 - 70);
}

TEST_F (PresetListFixture, LoadButtonsAndADoubleClickLoadWithTheirModes)
{
    show (FolderId::User);
    int loaded = 0;
    list->onItemLoaded = [&loaded] { ++loaded; };
    auto* rc = component (0);

    rc->loadPatternButton->triggerClick();
    tqtest::settleUntil ([&] { return (presets().getCurrentPresetKey()) != ("UMine"); });
    EXPECT_NE (presets().getCurrentPresetKey(), "UMine");
    rc->mouseDoubleClick (mouseAt (*rc, { 100, 5 }, {}, 2));
    EXPECT_EQ (presets().getCurrentPresetKey(), "UMine");
    EXPECT_EQ (loaded, 1);
    // The row of the preset that is now loaded offers no preview, so its play button is hidden.
    EXPECT_FALSE (component (0)->playButton->isVisible());
}

TEST_F (PresetListFixture, TheArrowFollowsTheRowOpenedOrClosedFromElsewhere)
{
    show (FolderId::All);
    auto* row = list->getRow (1);
    auto* rc = component (1);
    ASSERT_FALSE (rc->arrowButton->getToggleState());

    row->setOpen (true);
    // Opening is animated, so the loop runs until the row has come to rest before the arrow is
    // read.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([row] { return ! row->isAnimating(); }));
    EXPECT_TRUE (component (1)->arrowButton->getToggleState());

    // At most one row is open at a time. Row 1 closes without its own arrow being touched, so the
    // arrow has to follow the state of the row and not its own clicks.
    list->getRow (2)->setOpen (true);   // closes row 1
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return ! list->getRow (2)->isAnimating(); }));
    EXPECT_FALSE (component (1)->arrowButton->getToggleState());
    EXPECT_TRUE (component (2)->arrowButton->getToggleState());

    // The arrow itself opens and closes its row.
    component (3)->arrowButton->triggerClick();
    tqtest::settleUntil ([&] { return list->getRow (3)->isOpen(); });
    EXPECT_TRUE (list->getRow (3)->isOpen());
    EXPECT_FALSE (list->getRow (2)->isOpen());
    // Opening by the arrow selects the row as well.
    EXPECT_TRUE (list->getRow (3)->isSelected());
}

TEST_F (PresetListFixture, PlayPreviewsTheRowAndAgainEndsThePreview)
{
    show (FolderId::User);
    auto* rc = component (1);   // UZed 1
    rc->playClicked();
    // A preview sets the pending preset key. The play buttons follow that key, so just the
    // previewed row shows as on, and a second click clears the key and ends the preview.
    EXPECT_EQ (presets().getPendingPresetKey(), "UZed 1");
    EXPECT_TRUE (component (1)->playButton->getToggleState());
    EXPECT_FALSE (component (0)->playButton->getToggleState());

    component (1)->playClicked();
    EXPECT_EQ (presets().getPendingPresetKey(), "");
    EXPECT_FALSE (component (1)->playButton->getToggleState());
}

TEST_F (PresetListFixture, AnOpenRowsSampleButtonsAuditionOnlyFromTheirIcon)
{
    const auto kick = wav (TQPaths::instance().getFactorySamplesFolder().getChildFile ("Kicks/k.wav"));
    tqtest::PresetContent c;
    c.tracks[0].samplePath = "Factory Samples/Kicks/k.wav";
    // The file is rewritten before the folder is shown, so that the row built from it already
    // knows the sample of its first track.
    ASSERT_TRUE (tqtest::PresetLibraryWriter::writePreset (presetsFolder().getChildFile ("User/Mine.tqp"), c));

    show (FolderId::User);
    auto* row = list->getRow (0);
    row->setSelected (true, true);
    row->setOpen (true);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([row] { return ! row->isAnimating(); }));
    auto& button = *component (0)->sampleButtons[0];
    // The preset stores a path relative to the library, "Factory Samples/Kicks/k.wav", and the
    // button holds the resolved full path. The second track has no sample, so its button has an
    // empty file.
    ASSERT_EQ (button.file.fullPath, kick.getFullPathName());
    EXPECT_EQ (button.getTooltip(), kick.getFullPathName());
    EXPECT_TRUE (component (0)->sampleButtons[1]->file.isEmpty());

    const auto H = (float) button.getHeight();
    // The icon's edge lies between 2.4 and 2.6 button heights from the left. A press at 2.6 is
    // beyond it and plays nothing; one at 2.4 plays for as long as the mouse is held.
    button.mouseDown (mouseAt (button, { 2.6f * H, 2.0f }));
    EXPECT_FALSE (button.isPlaying);
    button.mouseUp (mouseAt (button, { 2.6f * H, 2.0f }));

    button.mouseDown (mouseAt (button, { 2.4f * H, 2.0f }));
    EXPECT_TRUE (button.isPlaying);
    button.mouseDrag (mouseAt (button, { 2.4f * H + 40.0f, 2.0f }, {}, 1, true));
    EXPECT_FALSE (button.dragStarted);   // no drag while it plays
    button.mouseUp (mouseAt (button, { 2.4f * H, 2.0f }));
    EXPECT_FALSE (button.isPlaying);
}

TEST_F (PresetListFixture, AMovePastATenthOfTheListWidthStartsAPresetDragThatTheReleaseEnds)
{
    show (FolderId::All);
    auto* rc = component (2);
    rc->mouseDown (mouseAt (*rc, { 100, 5 }));
    // The distance must exceed a tenth of the width: 160 - 100 = 60 equals 600 / 10 and does
    // nothing, while 161 - 100 = 61 starts the drag.
    rc->mouseDrag (mouseFrom (*rc, { 100, 5 }, { 160, 5 }));   // 60 pixels: not past a tenth of 600
    EXPECT_FALSE (list->isDraggingPresets);

    rc->mouseDrag (mouseFrom (*rc, { 100, 5 }, { 161, 5 }));
    EXPECT_TRUE (list->isDraggingPresets);

    // Presses on other rows are ignored while the drag runs; outside a pack the release only
    // ends it.
    auto* other = component (4);
    other->mouseDown (mouseAt (*other, { 100, 5 }));
    EXPECT_FALSE (list->getRow (4)->isSelected());

    const auto before = popups().size();
    rc->mouseUp (mouseFrom (*rc, { 100, 5 }, { 161, 5 }));
    EXPECT_FALSE (list->isDraggingPresets);
    // No question is asked and all nine rows remain, since removal on release applies to drags out
    // of a pack.
    EXPECT_EQ (popups().size(), before);
    EXPECT_EQ (list->getNumRows(), 9);
}

TEST_F (PresetListFixture, ATagButtonOpensTheTagSelectorForItsSlotAndThePickIsStored)
{
    TQTagSelectorPanel selector;
    // addChildComponent leaves the panel hidden, so its becoming visible later shows that the tag
    // button opened it.
    host->addChildComponent (selector);
    selector.setBounds (host->getLocalBounds());
    // Here no hook is set; the list gets a real panel and has to set its slot, single-select mode
    // and callback itself.
    list->tagSelector = &selector;

    show (FolderId::User);
    auto* row = list->getRow (1);   // UZed 1, tags 5, 9, 0
    row->setSelected (true, true);
    row->setOpen (true);
    component (1)->tagButtons[1]->triggerClick();
    tqtest::settleUntil ([&] { return selector.isVisible(); });

    ASSERT_TRUE (selector.isVisible());
    EXPECT_TRUE (selector.singleSelect);
    EXPECT_EQ (selector.slotIndex, 1);
    ASSERT_TRUE (selector.onTagPicked != nullptr);

    selector.onTagPicked (0);   // "-" empties the slot
    Tags stored {};
    std::uint8_t level = 0;
    ASSERT_TRUE (presets().readPresetHeader ("UZed 1", stored, level));
    // Slot 1 goes from 9 to 0, and slot 2 is not moved up to fill the gap: tags keep their
    // positions.
    EXPECT_EQ (stored, (Tags { 5, 0, 0 }));
    // The panel is a local object that is destroyed when the test ends, before the fixture's list,
    // so the list must not keep its address.
    list->tagSelector = nullptr;
}
