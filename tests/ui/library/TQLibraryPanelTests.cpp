/*
 * Runs the library panel inside a real editor and checks its layout, trees, search, saving, pack
 * handling and lanes. Tests prepare packs, presets and folders on the processor first, then call
 * open, and from there act on the panel's parts and compare them with what the managers hold.
 * Clicks, imports, exports and popup answers take effect through the message loop, so checks wait
 * for them. Popups belong to the manager and outlive an editor, which several tests use by closing
 * it half way through an action.
 */
#include "TQAlertWindows.h"
#include "TQAudioFixtures.h"
#include "TQBrowsePackButton.h"
#include "TQBrowserHeader.h"
#include "TQBrowserPresetItem.h"
#include "TQBrowserSampleItem.h"
#include "TQFactoryContents.h"
#include "TQGenres.h"
#include "TQEditor.h"
#include "TQInkBounds.h"
#include "TQMessageLoop.h"
#include "TQPresetImportWatch.h"
#include "TQPackHeader.h"
#include "TQPaths.h"
#include "TQProcessor.h"
#include "TQResources.h"
#include "TQTestPopups.h"

#include <gtest/gtest.h>

namespace
{
using PresetItem = TQBrowserPresetItem;
using SampleItem = TQBrowserSampleItem;

// Compared as text, so that a failed check prints both rectangles as x, y, width and height.
juce::String str (juce::Rectangle<int> r)   { return r.toString(); }

// No editor is built before the test asks for one: many tests need their packs and folders in
// place before the panel first reads them.
struct Library : ::testing::Test
{
    // Choosers then wait for answerChooser in place of a user. The switch is static, so TearDown
    // has to set it back.
    Library()   { TQLibraryPanel::dialogsShown = false; }

    TQProcessor processor { false };
    // Below the processor, so that it is destroyed first. Tests that open a second editor reset
    // this one before.
    std::unique_ptr<TQEditor> editor;

    TQManager& manager()              { return processor.getManager(); }
    TQPresetManager& presets()        { return manager().getPresetManager(); }
    TQSampleManager& samples()        { return manager().getSampleManager(); }
    TQLibraryPanel& library()         { return editor->getLibraryPanel(); }
    TQPopupController& popups()       { return tqtest::popupController (manager()); }

    void open()
    {
        editor.reset (dynamic_cast<TQEditor*> (processor.createEditor()));
        editor->setSize (1024, 768);
        editor->toggleOverlay (TQOverlay::library);
        // The loop has to run before the overlay has opened and filled itself.
        tqtest::runMessageLoopFor (30);
    }

    void addPack (const juce::String& name, const juce::String& author = {})
    {
        // A rescan keeps only packs that hold a preset.
        const auto key = "U" + name + " groove";
        // The key carries the pack's own name, so packs made here don't share a preset.
        ASSERT_TRUE (presets().savePreset (key, { 0, 0, 0 }, false)) << key;
        auto pack = std::make_unique<TQPresetManager::Pack>();
        pack->name = name;
        pack->author = author;
        pack->presetKeys.insert (key);
        ASSERT_TRUE (presets().addPack (pack)) << name;
        // Written to disk at once, so that a later read of the library finds the pack.
        ASSERT_TRUE (presets().saveContentNow (presets().getLibraryFile()));
    }

    // Packs are the first rows under their item, so a row's index is also the pack's index in the
    // manager. An index past the packs gives another row or a null pointer.
    PresetItem& packRow (int i)   { return *dynamic_cast<PresetItem*> (library().packsItem->getSubItem (i)); }

    /** The last popup shown, or -1 when none. */
    int lastPopup()
    {
        auto& messages = popups().getMessages();
        // Cast to int because -1 is no popup type; the tests compare with the type cast the same
        // way.
        return messages.isEmpty() ? -1 : (int) messages.getLast().type;
    }

    void answer (TQPopupType type, int result)
    {
        popups().removePopupMessage (type, result);
        tqtest::runMessageLoopFor (20);
    }

    void TearDown() override
    {
        editor.reset();
        TQLibraryPanel::dialogsShown = true;
    }
};

// Each row as kind and name, such as "5:alpha", so one string comparison covers number, order,
// type and text of a whole level. Rows of other classes are left out.
juce::StringArray rowNames (juce::TreeViewItem& parent)
{
    juce::StringArray names;

    for (int i = 0; i < parent.getNumSubItems(); ++i)
    {
        if (auto* p = dynamic_cast<PresetItem*> (parent.getSubItem (i)))
            names.add (juce::String (p->kind) + ":" + p->name);
        else if (auto* s = dynamic_cast<SampleItem*> (parent.getSubItem (i)))
            names.add (juce::String (s->kind) + ":" + s->name);
    }

    return names;
}
} // namespace

TEST_F (Library, ThePanelPollsOnlyWhileItsOverlayIsOpen)
{
    // Built by hand and not with open, which would open the overlay before the closed state could
    // be checked.
    editor.reset (dynamic_cast<TQEditor*> (processor.createEditor()));
    editor->setSize (1024, 768);
    tqtest::deliverPostedCalls();
    EXPECT_FALSE (library().isPolling());

    editor->toggleOverlay (TQOverlay::library);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return library().isPolling(); }));

    // Slid off the top again and shown there, out of sight, it stays stopped.
    auto slidOut = [&] { return library().isVisible() && ! library().getBounds().intersects (editor->getLocalBounds()); };
    // The second toggle closes the overlay. The panel stays visible as a component, so its bounds
    // tell whether it is out of sight.
    editor->toggleOverlay (TQOverlay::library);
    ASSERT_TRUE (tqtest::runMessageLoopUntil (slidOut));
    EXPECT_FALSE (library().isPolling());

    editor->toggleOverlay (TQOverlay::library);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return library().isPolling(); }));
    // Closing goes through hideOverlays this time; polling has to stop on both ways out.
    editor->hideOverlays();
    ASSERT_TRUE (tqtest::runMessageLoopUntil (slidOut));
    EXPECT_FALSE (library().isPolling());
}

TEST_F (Library, TheFrameSitsWhereTheLayoutPutsIt)
{
    addPack ("Alpha");
    open();
    auto& lib = library();
    // The parts below are measured inside this frame, so nothing else is worth checking if it is
    // off. In an editor of 1024 by 768 it leaves one pixel free at the left, the right and the
    // bottom.
    ASSERT_EQ (str (lib.getBounds()), str ({ 1, 35, 1022, 732 }));

    struct Row { const char* view; const char* part; juce::Rectangle<int> expected; };
    // The numbers fit together: the preset tree ends at 165 + 507 = 672, where the browse button
    // begins, and the sample tree takes the height of both, 564. The save panel or the pack
    // header, each 153 high, pushes the list from 114 to 267. Eight lanes lie 65 pixels apart, as
    // (569 - 114) / 7 shows: 63 for the lane and 2 for the gap.
    const Row rows[] = {
        { "presets", "content",       { 3, 21, 1016, 708 } },
        { "presets", "search",        { 409, 55, 203, 24 } },
        { "presets", "filter",        { 623, 58, 102, 18 } },
        { "presets", "progress",      { 13, 106, 296, 2 } },
        { "presets", "genreTags",     { 72, 55, 327, 24 } },
        { "presets", "close",         { 979, 25, 36, 36 } },
        { "presets", "presetsHeader", { 3, 114, 158, 51 } },
        { "presets", "samplesHeader", { 161, 114, 158, 51 } },
        { "presets", "presetTree",    { 3, 165, 316, 507 } },
        { "presets", "browse",        { 3, 672, 316, 57 } },
        { "presets", "sampleTree",    { 3, 165, 316, 564 } },
        { "presets", "lane0",         { 703, 114, 316, 63 } },
        { "presets", "lane7",         { 703, 569, 316, 63 } },
        { "presets", "presetList",    { 321, 114, 380, 615 } },
        { "save",    "savePanel",     { 321, 114, 380, 153 } },
        { "save",    "presetList",    { 321, 267, 380, 462 } },
        { "pack",    "packHeader",    { 321, 114, 380, 153 } },
        { "pack",    "presetList",    { 321, 267, 380, 462 } },
    };

    for (auto& row : rows)
    {
        // The view says which state the panel is brought into and the part which component is
        // measured.
        const juce::String view (row.view), part (row.part);

        if (view == "presets")
            presets().setBrowserFolder (TQPresetManager::FolderId::All, -1);
        else if (view == "save")
            lib.showSavePresetPanel (true);
        else if (view == "pack")
            presets().setBrowserFolder (TQPresetManager::FolderId::Pack, 0);

        // Stays empty for a part name the chain below doesn't know, so a misspelt row fails.
        juce::Rectangle<int> actual;

        if (part == "content")             actual = lib.contentBounds;
        else if (part == "search")         actual = lib.searchBox.getBounds();
        else if (part == "filter")         actual = lib.filterBox.getBounds();
        else if (part == "progress")       actual = lib.progressBar.getBounds();
        else if (part == "genreTags")      actual = lib.genreFilterTags.getBounds();
        else if (part == "close")          actual = lib.closeButton.getBounds();
        else if (part == "presetsHeader")  actual = lib.presetsHeader->getBounds();
        else if (part == "samplesHeader")  actual = lib.samplesHeader->getBounds();
        else if (part == "presetTree")     actual = lib.presetTree.getBounds();
        else if (part == "browse")         actual = lib.browsePackButton->getBounds();
        else if (part == "sampleTree")     actual = lib.sampleTree.getBounds();
        else if (part == "lane0")          actual = lib.sampleLanes->lanes[0]->getBounds();
        else if (part == "lane7")          actual = lib.sampleLanes->lanes[7]->getBounds();
        else if (part == "presetList")     actual = lib.presetList->getBounds();
        else if (part == "savePanel")      actual = lib.savePanel.getBounds();
        else if (part == "packHeader")     actual = lib.packHeader->getBounds();

        EXPECT_EQ (str (actual), str (row.expected)) << row.view << " " << row.part;

        // Closed again, since the next row may need a view without it.
        if (view == "save")
            lib.showSavePresetPanel (false);
    }
}

TEST_F (Library, ThePresetTreeListsTheFoldersThePacksAndTheirRows)
{
    // Added in reverse and with mixed case, so the order alpha, Bravo shows sorting that ignores
    // case.
    addPack ("Bravo");
    addPack ("alpha");
    open();

    EXPECT_EQ (rowNames (*library().presetRoot).joinIntoString ("|"),
               "0:All|1:Factory Presets|2:User Presets|3:Favorites|4:Smart|17:Packs");

    const auto factoryFiles = presets().getFactoryFolder().getNumberOfChildFiles (juce::File::findFiles);
    // The download row, kind 20, is there when the number of factory files differs from the
    // expected one, so the test asks the folder first.
    EXPECT_EQ (rowNames (*library().packsItem).joinIntoString ("|"),
               juce::String ("5:alpha|5:Bravo|18:Create New Pack +|19:") + (factoryFiles != TQFactory::factoryFolderFileCount ? "|20:" : ""));

    // Folders and packs that can be chosen, and rows that cannot.
    struct Row { int index; bool inPacks; bool selectable; int folder; int pack; };
    // For example, row 1 under the packs is Bravo and leads to folder 5 and pack 1, while row 2,
    // the form for a new pack, leads to the same folder with pack -1. Row 5 of the root is the
    // heading "Packs", which can't be chosen.
    const Row rows[] = { { 0, false, true, 0, -1 }, { 4, false, true, 4, -1 }, { 5, false, false, -1, 0 },
                         { 1, true, true, 5, 1 }, { 2, true, true, 5, -1 }, { 3, true, false, -1, 0 } };

    for (auto& row : rows)
    {
        // A folder that none of these rows stands for, so a selection without effect can't pass.
        presets().setBrowserFolder (TQPresetManager::FolderId::User, -1);
        auto* parent = row.inPacks ? (juce::TreeViewItem*) library().packsItem : library().presetRoot.get();
        auto* item = parent->getSubItem (row.index);
        EXPECT_EQ (item->canBeSelected(), row.selectable) << row.index;

        if (! row.selectable)
            continue;

        item->setSelected (true, true);
        EXPECT_EQ ((int) presets().getBrowserFolder(), row.folder) << row.index;
        EXPECT_EQ (presets().getBrowserPackIndex(), row.pack) << row.index;
        // The header shows for packs and also for the form of a new one, both in folder 5.
        EXPECT_EQ (library().packHeader->isVisible(), row.folder == 5);
    }
}

TEST_F (Library, TheFactoryDownloadRowFollowsTheFactoryFileCount)
{
    open();
    const auto folder = presets().getFactoryFolder();

    // One file too few, the right number and one too many.
    for (const auto count : { TQFactory::factoryFolderFileCount - 1, TQFactory::factoryFolderFileCount, TQFactory::factoryFolderFileCount + 1 })
    {
        // Fillers of the round before go first, so that the folder is counted without them.
        for (auto& f : folder.findChildFiles (juce::File::findFiles, false, "filler*"))
            f.deleteFile();

        const auto existing = folder.getNumberOfChildFiles (juce::File::findFiles);

        for (int i = existing; i < count; ++i)
            ASSERT_TRUE (folder.getChildFile ("filler" + juce::String (i)).replaceWithText ("x"));

        ASSERT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), count);
        library().packsChanged();
        auto* last = dynamic_cast<PresetItem*> (library().packsItem->getSubItem (library().packsItem->getNumSubItems() - 1));
        // The row depends on equality: one file too many brings it back just as one too few does.
        EXPECT_EQ (last->kind == PresetItem::factoryDownload, count != TQFactory::factoryFolderFileCount) << count;
    }

    // Its click runs the factory panel's hook, and nothing without one.
    int calls = 0;
    library().onDownloadFactorySoundset = [&calls] { ++calls; };
    // Adds to the one file too many left by the last round, so the download row is there to be
    // clicked.
    folder.getChildFile ("filler-extra").replaceWithText ("x");
    library().packsChanged();
    auto* row = library().packsItem->getSubItem (library().packsItem->getNumSubItems() - 1);
    auto button = row->createItemComponent();
    // triggerClick posts the click and returns at once. That is why clicks in these tests are
    // followed by a wait.
    dynamic_cast<juce::Button&> (*button).triggerClick();
    tqtest::settleUntil ([&] { return (calls) == (1); });
    EXPECT_EQ (calls, 1);
}

TEST_F (Library, RowNamesAreShortenedAsTheTreesShowThem)
{
    struct Row { int length; bool preset; const char* expected; };
    const juce::String letters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // A preset name may have 27 letters; from 28 on it is cut to 26 and two dots. A sample name
    // may have 35; at 36 it keeps the first 12 and the last 18 around the dots, so that the end of
    // a file name stays readable.
    const Row rows[] = { { 27, true, "abcdefghijklmnopqrstuvwxyzA" }, { 28, true, "abcdefghijklmnopqrstuvwxyz.." },
                         { 35, false, "abcdefghijklmnopqrstuvwxyzABCDEFGHI" },
                         { 36, false, "abcdefghijkl..stuvwxyzABCDEFGHIJ" } };

    for (auto& row : rows)
    {
        const auto name = letters.substring (0, row.length);
        EXPECT_EQ (row.preset ? PresetItem::shownName (name) : SampleItem::shownName (name), juce::String (row.expected)) << row.length;
    }
}

TEST_F (Library, TheSampleTreeListsExistingUserFoldersAndOpensThemInNaturalOrder)
{
    tqtest::TempFolder temp;
    const auto kept = temp.file ("Kept"), gone = temp.file ("Gone");
    // Made in the order 10, 9. Plain text order would also put "Take 10" first, so the result
    // below needs the numbers to be compared as numbers.
    ASSERT_TRUE (kept.getChildFile ("Take 10").createDirectory());
    ASSERT_TRUE (kept.getChildFile ("Take 9").createDirectory());
    ASSERT_TRUE (gone.createDirectory());
    samples().addDirectory (tqk::File (gone));
    samples().addDirectory (tqk::File (kept));
    // Deleted after it was added, so the manager still lists a folder that no longer exists.
    gone.deleteRecursively();
    samples().setBrowserFolder (TQSampleManager::FolderId::All, {});
    open();
    library().refresh (true);

    EXPECT_EQ (rowNames (*library().sampleRoot).joinIntoString ("|"),
               "0:All|1:Factory Samples|2:User Samples|3:Favorites|4:Imported Samples|5:Exported Loops|4097:Add Folder +|6:"
                   + kept.getFullPathName());

    // A user folder the manager still lists but that has no row: its selection walks only rows.
    samples().setBrowserFolder (TQSampleManager::FolderId::UserDirectory, tqk::File (gone));
    samples().setBrowserFolder (TQSampleManager::FolderId::UserDirectory, tqk::File (kept));
    // Six fixed folders take the places 0 to 5 and "Add Folder +" takes 6, so the first user
    // folder is at 7.
    auto* row = dynamic_cast<SampleItem*> (library().sampleRoot->getSubItem (7));
    ASSERT_NE (row, nullptr);
    EXPECT_TRUE (row->isSelected());
    EXPECT_TRUE (row->mightContainSubItems());

    // The subfolders are read from disk when the row opens.
    row->setOpen (true);
    EXPECT_EQ (rowNames (*row).joinIntoString ("|"), "6:Take 9|6:Take 10");
    // "Add Folder +" is an action and not a folder to show.
    EXPECT_FALSE (library().sampleRoot->getSubItem (6)->canBeSelected());
}

TEST_F (Library, AUserFolderIsAnnouncedOnceAndRemovedOnlyAfterYes)
{
    struct Counter : TQSampleManager::Listener
    {
        int changes = 0;
        void sampleBrowserFolderChanged() override   { ++changes; }
    } counter;

    tqtest::TempFolder temp;
    samples().addDirectory (tqk::File (temp.folder));
    open();
    library().refresh (true);
    // Registered after the panel is open, so that opening it is not counted.
    samples().addListener (&counter);

    auto* row = library().sampleRoot->getSubItem (7);
    library().sampleRoot->getSubItem (0)->setSelected (true, true);
    // Moving to the first row changes the folder too; that change is not part of the count.
    counter.changes = 0;
    row->setSelected (true, true);
    row->setSelected (false, false);
    row->setSelected (true, true);
    // Choosing the row again after it was deselected names the folder already shown, so it is not
    // announced a second time.
    EXPECT_EQ (counter.changes, 1);

    auto component = row->createItemComponent();
    auto& directory = dynamic_cast<SampleItem::DirectoryComponent&> (*component);

    directory.eraseFolder();
    EXPECT_EQ (lastPopup(), (int) TQPopupType::confirmFolderRemove);
    answer (TQPopupType::confirmFolderRemove, TQPopups::resultNo);
    // After NO the folder is still in the list.
    EXPECT_EQ (samples().getDirectories().size(), 1u);

    directory.eraseFolder();
    answer (TQPopupType::confirmFolderRemove, TQPopups::resultYes);
    EXPECT_TRUE (samples().getDirectories().empty());
    // The seven fixed rows remain, with no user folder behind them.
    EXPECT_EQ (library().sampleRoot->getNumSubItems(), 7);
    // Removing takes the folder off the list; the folder on disk and its contents stay.
    EXPECT_TRUE (temp.folder.isDirectory());
    // The counter is a local object, so the manager must let go of it before the test returns.
    samples().removeListener (&counter);
}

TEST_F (Library, AddingAFolderTakesOnlyLocalFolders)
{
    open();
    tqtest::TempFolder temp;

    library().addDirectory();
    ASSERT_NE (library().fileChooser, nullptr);
    // A location that is not a local file is refused with a message and not added.
    library().answerChooser ({ juce::URL ("https://example.invalid/samples") });
    EXPECT_EQ (lastPopup(), (int) TQPopupType::customFolderRefused);
    EXPECT_TRUE (samples().getDirectories().empty());

    library().addDirectory();
    // An empty result is what a cancelled dialog delivers.
    library().answerChooser ({});
    EXPECT_TRUE (samples().getDirectories().empty());

    library().addDirectory();
    library().answerChooser ({ juce::URL (temp.folder) });
    ASSERT_EQ (samples().getDirectories().size(), 1u);
    // The next dialog is to start in the parent, where the neighbours of the chosen folder can be
    // seen.
    EXPECT_EQ (library().lastSampleFolder, temp.folder.getParentDirectory());
    EXPECT_EQ (rowNames (*library().sampleRoot)[7], "6:" + temp.folder.getFullPathName());
}

TEST_F (Library, SearchTextBecomesTheWildcardAndTheClearButtonEmptiesIt)
{
    open();
    auto& box = library().searchBox;
    // setText goes around the input filter, so "#" and "!" reach the wildcard as they are. That
    // separates the path from field to wildcard from the filtering tested next.
    box.getEditor().setText ("Ki#ck!", true);
    tqtest::settleUntil ([&] { return (presets().getPresetFilterWildcard()) == ("Ki#ck!"); });
    EXPECT_EQ (presets().getPresetFilterWildcard(), "Ki#ck!");

    // Typed text passes the name filter.
    box.getEditor().setText ({}, true);
    tqtest::runMessageLoopFor (20);
    // This path runs the filter: "#" and "!" are dropped, while the space, the digit and the
    // parentheses stay.
    box.getEditor().insertTextAtCaret ("Dr#um (2)!");
    tqtest::settleUntil ([&] { return (box.getEditor().getText()) == ("Drum (2)"); });
    EXPECT_EQ (box.getEditor().getText(), "Drum (2)");
    EXPECT_EQ (presets().getPresetFilterWildcard(), "Drum (2)");

    box.getClearButton().triggerClick();
    tqtest::settleUntil ([&] { return (presets().getPresetFilterWildcard()) == (""); });
    EXPECT_EQ (presets().getPresetFilterWildcard(), "");
    EXPECT_TRUE (box.getEditor().isEmpty());
}

TEST_F (Library, FilterTagsShowOnePerSlotAndARemovalKeepsTheOtherSlots)
{
    open();
    auto& tags = library().genreFilterTags;
    // The middle slot is empty, so two tags show although three slots exist.
    presets().setPresetFilterTags ({ 5, 0, 7 });
    ASSERT_EQ (tags.getTagComponents().size(), 2u);
    EXPECT_EQ (tags.getTagComponents()[0]->tag, 5);
    // The first tag ends 3 % of the width before the right edge: with a width of 327 that is 9.81,
    // cut to 9 pixels. Further tags follow to its left.
    EXPECT_EQ (tags.getTagComponents()[0]->getRight(), tags.getWidth() - (int) ((float) tags.getWidth() * 0.03f));
    EXPECT_LT (tags.getTagComponents()[1]->getRight(), tags.getTagComponents()[0]->getX());

    // The click removes its own tag after it has returned, so its button outlives it.
    tags.getTagComponents()[0]->removeButton.triggerClick();
    tqtest::settleUntil ([&] { return (presets().getPresetFilterTags()) == ((TQPresetManager::Tags { 0, 0, 7 })); });
    // Slot 0 becomes empty and the 7 stays in the third slot; the tags don't move up.
    EXPECT_EQ (presets().getPresetFilterTags(), (TQPresetManager::Tags { 0, 0, 7 }));
    ASSERT_EQ (tags.getTagComponents().size(), 1u);
    EXPECT_EQ (tags.getTagComponents()[0]->tag, 7);
}

TEST_F (Library, AnUnseenPanelShowsThePresetsViewWithoutHoldingItsHeaderDown)
{
    // Built with the editor and never painted (the library is not opened), the panel still
    // shows the presets view, and its header is not left pressed: a button held down by a
    // click waits, with a timer, for a paint to let it go.
    editor.reset (dynamic_cast<TQEditor*> (processor.createEditor()));
    editor->setSize (1024, 768);
    auto& lib = library();
    // Work posted while the editor was built has to run first, since it could still change the
    // header's state.
    ASSERT_TRUE (tqtest::deliverPostedCalls());
    EXPECT_TRUE (lib.presetsHeader->getToggleState());
    EXPECT_FALSE (lib.isShowingSamples());
    EXPECT_TRUE (lib.presetList->isVisible());
    EXPECT_EQ (lib.presetsHeader->getState(), juce::Button::buttonNormal);
}

TEST_F (Library, TheHeadersSwitchTheViewAndADoubleClickAsksForTheOther)
{
    open();
    auto& lib = library();
    EXPECT_FALSE (lib.isShowingSamples());
    EXPECT_TRUE (lib.presetsHeader->getToggleState());

    // The click goes through the button here, while the double-clicks below call the handler
    // directly.
    lib.samplesHeader->triggerClick();
    tqtest::settleUntil ([&] { return lib.isShowingSamples(); });
    EXPECT_TRUE (lib.isShowingSamples());
    EXPECT_TRUE (lib.sampleTree.isVisible());
    EXPECT_FALSE (lib.presetTree.isVisible());
    EXPECT_FALSE (lib.filterBox.isVisible());
    EXPECT_FALSE (lib.browsePackButton->isVisible());

    // A double-click on the samples header leads to the presets, and a second one changes nothing.
    // The presets header leads to the samples. Each asks for a fixed view, so neither is a toggle.
    lib.samplesHeader->onDoubleClick();
    EXPECT_FALSE (lib.isShowingSamples());
    lib.samplesHeader->onDoubleClick();
    EXPECT_FALSE (lib.isShowingSamples());
    lib.presetsHeader->onDoubleClick();
    EXPECT_TRUE (lib.isShowingSamples());

    // The active header: a red line one pixel high at the bottom of its box and a white caption.
    lib.showBrowser (false);
    // Taken after the presets view is back, so this header is the active one and the other is not.
    auto image = lib.presetsHeader->createComponentSnapshot (lib.presetsHeader->getLocalBounds());
    EXPECT_EQ (image.getPixelAt (80, image.getHeight() - 2).getARGB(), 0xffff6e81u);
    EXPECT_EQ (image.getPixelAt (80, image.getHeight() - 3).getARGB(), 0xff2d2d3eu);
    auto other = lib.samplesHeader->createComponentSnapshot (lib.samplesHeader->getLocalBounds());
    // The same place in the inactive header shows no red line.
    EXPECT_EQ (other.getPixelAt (80, other.getHeight() - 2).getARGB(), 0xff343648u);
}

TEST_F (Library, SavingWritesAUserPresetAndAsksBeforeOverwritingOne)
{
    open();
    auto& lib = library();
    auto& panel = lib.savePanel;

    lib.showSavePresetPanel (true);
    ASSERT_TRUE (panel.isVisible());
    // Opening the save panel also moves the browser to the user folder, where the new preset will
    // appear.
    EXPECT_EQ (presets().getBrowserFolder(), TQPresetManager::FolderId::User);
    EXPECT_EQ (panel.getNameEditor().getText(), "Empty (edit)");
    // "Empty (edit)" has 12 characters, so the whole offer is selected and the first key typed
    // replaces it.
    EXPECT_EQ (panel.getNameEditor().getHighlightedRegion().getLength(), 12);

    // Blanks only: nothing.
    panel.getNameEditor().setText ("   ", false);
    panel.save();
    // The panel must still be open after the save has had its turn.
    tqtest::settleUntil ([&] { return panel.isVisible(); });
    EXPECT_TRUE (panel.isVisible());

    // The blanks around the name are cut, so the key is "UNight Drive".
    panel.getNameEditor().setText ("  Night Drive  ", false);
    panel.tags = { 3, 0, 9 };
    panel.save();
    tqtest::settleUntil ([&] { return presets().getPresetFile ("UNight Drive").existsAsFile(); });
    EXPECT_TRUE (presets().getPresetFile ("UNight Drive").existsAsFile());
    EXPECT_FALSE (panel.isVisible());
    TQPresetManager::Tags stored {};
    std::uint8_t level = 0;
    // Read back from the file, so this shows what was written and not what the panel holds.
    ASSERT_TRUE (presets().readPresetHeader ("UNight Drive", stored, level));
    EXPECT_EQ (stored, (TQPresetManager::Tags { 3, 0, 9 }));

    // The same name again: asked, NO keeps the panel and the file, YES overwrites and closes.
    lib.showSavePresetPanel (true);
    // Together with the stored tags, an unchanged time shows that NO left the file alone.
    const auto before = presets().getPresetFile ("UNight Drive").getLastModificationTime();
    panel.getNameEditor().setText ("Night Drive", false);
    panel.tags = { 4, 4, 4 };
    // The return key takes the same path as the save button, question included.
    panel.getNameEditor().onReturnKey();
    tqtest::settleUntil ([&] { return popups().isOpen (TQPopupType::confirmPresetOverwrite); });
    ASSERT_TRUE (popups().isOpen (TQPopupType::confirmPresetOverwrite));
    answer (TQPopupType::confirmPresetOverwrite, TQPopups::resultNo);
    EXPECT_TRUE (panel.isVisible());
    ASSERT_TRUE (presets().readPresetHeader ("UNight Drive", stored, level));
    EXPECT_EQ (stored, (TQPresetManager::Tags { 3, 0, 9 }));
    EXPECT_EQ (presets().getPresetFile ("UNight Drive").getLastModificationTime(), before);

    panel.save();
    answer (TQPopupType::confirmPresetOverwrite, TQPopups::resultYes);
    tqtest::settleUntil ([&] { return presets().readPresetHeader ("UNight Drive", stored, level); });
    ASSERT_TRUE (presets().readPresetHeader ("UNight Drive", stored, level));
    EXPECT_EQ (stored, (TQPresetManager::Tags { 4, 4, 4 }));
    EXPECT_FALSE (panel.isVisible());

    // A factory preset's name is refused.
    lib.showSavePresetPanel (true);
    // "Empty" is a factory preset's name. There is no overwrite question for it: the user gets a
    // message and the panel stays open for another name.
    panel.getNameEditor().setText ("Empty", false);
    panel.save();
    EXPECT_EQ (lastPopup(), (int) TQPopupType::factoryPresetExists);
    EXPECT_TRUE (panel.isVisible());
}

TEST_F (Library, AFailedOverwriteSaysSoAndKeepsThePanelOpen)
{
    open();
    auto& panel = library().savePanel;
    ASSERT_TRUE (presets().savePreset ("UKept", { 0, 0, 0 }, false));
    library().showSavePresetPanel (true);   // reads the library again, the preset with it
    ASSERT_TRUE (presets().isUserPreset ("UKept"));

    // The preset's file becomes a folder behind the catalogue's back: the overwrite cannot be written.
    const auto file = presets().getPresetFile ("UKept");
    ASSERT_TRUE (file.deleteFile());
    // create also makes the missing parent, so a folder with the preset file's name appears. It
    // has something in it, so it can't simply be replaced.
    ASSERT_TRUE (file.getChildFile ("inside").create().wasOk());

    panel.getNameEditor().setText ("Kept", false);
    panel.save();
    answer (TQPopupType::confirmPresetOverwrite, TQPopups::resultYes);
    tqtest::settleUntil ([&] { return (lastPopup()) == ((int) TQPopupType::presetSaveFailed); });

    EXPECT_EQ (lastPopup(), (int) TQPopupType::presetSaveFailed);
    EXPECT_TRUE (panel.isVisible());
    // The failed attempt must not have cleared away what stood in its place.
    EXPECT_TRUE (file.getChildFile ("inside").existsAsFile());
}

TEST_F (Library, TheNewPackFormCreatesAPackUnderItsTrimmedName)
{
    addPack ("Taken", "Someone");
    open();
    auto& header = *library().packHeader;

    // One pack exists, so the form's row is the second.
    library().packsItem->getSubItem (1)->setSelected (true, true);   // "Create New Pack +"
    EXPECT_EQ (presets().getBrowserPackIndex(), -1);
    EXPECT_TRUE (header.isVisible());
    EXPECT_EQ (header.nameEditor.getText(), "");
    // A new pack is offered the name of the logged-on user as its author.
    EXPECT_EQ (header.authorEditor.getText(), juce::SystemStats::getLogonName());
    EXPECT_TRUE (header.addImageButton.isVisible());
    EXPECT_FALSE (header.removeImageButton.isVisible());

    // Placeholders in their grey while no text is there.
    auto image = header.createComponentSnapshot (header.getLocalBounds());
    // The text is drawn with soft edges, so the field is searched until one pixel has the exact
    // grey. Both loops end at the first hit.
    bool placeholderGrey = false;
    for (int x = header.nameEditor.getX(); x < header.nameEditor.getRight() && ! placeholderGrey; ++x)
        for (int y = header.nameEditor.getY(); y < header.nameEditor.getBottom() && ! placeholderGrey; ++y)
            placeholderGrey = image.getPixelAt (x, y).getARGB() == 0xff858aabu;
    EXPECT_TRUE (placeholderGrey);

    header.editNameButton.triggerClick();
    tqtest::settleUntil ([&] { return header.nameEditor.isVisible(); });
    EXPECT_TRUE (header.nameEditor.isVisible());

    // A name taken: the popup, the name emptied, author kept.
    header.authorEditor.setText ("Me", false);
    header.nameEditor.setText ("Taken", false);
    header.savePack();
    EXPECT_EQ (lastPopup(), (int) TQPopupType::packExists);
    // Nothing is created under a taken name. There is no earlier name to return to, so the field
    // is emptied.
    EXPECT_EQ (header.nameEditor.getText(), "");
    EXPECT_EQ (header.authorEditor.getText(), "Me");

    header.nameEditor.setText ("   ", false);
    header.savePack();
    // Blanks alone create nothing: "Taken" is still the one pack.
    EXPECT_EQ (presets().getNumPacks(), 1);

    header.nameEditor.setText ("  New Kit  ", false);
    header.savePack();
    // The name is trimmed before it is used, and "New Kit" sorts before "Taken", so it becomes
    // pack 0.
    ASSERT_EQ (presets().getPackIndex ("New Kit"), 0);
    EXPECT_EQ (presets().getPack (0).value().author, "Me");
    // The panel moves from the form to the pack it has just created, in the manager and in the
    // tree.
    EXPECT_EQ (presets().getBrowserPackIndex(), 0);
    EXPECT_TRUE (packRow (0).isSelected());
    EXPECT_EQ (packRow (0).name, "New Kit");
    EXPECT_EQ (header.nameEditor.getText(), "New Kit");
}

TEST_F (Library, APackIsRenamedOnlyToAFreeNameAndItsAuthorRestoredByEscape)
{
    addPack ("One", "Ann");
    addPack ("Two", "Bob");
    open();
    auto& header = *library().packHeader;
    packRow (0).setSelected (true, true);
    EXPECT_EQ (header.nameEditor.getText(), "One");

    header.nameEditor.setText ("One", false);
    header.savePack();
    // A pack's own name is not a clash with itself.
    EXPECT_EQ (popups().getMessages().size(), 0);

    header.nameEditor.setText ("Two", false);
    header.savePack();
    EXPECT_EQ (lastPopup(), (int) TQPopupType::packExists);
    // An existing pack gets its old name back in the field, unlike the form for a new one, which
    // is emptied.
    EXPECT_EQ (header.nameEditor.getText(), "One");
    EXPECT_EQ (presets().getPack (0).value().name, "One");

    header.nameEditor.setText ("Zed", false);
    header.savePack();
    // The order follows the new name: "Zed" sorts behind "Two", so the renamed pack moves from 0
    // to 1.
    EXPECT_EQ (presets().getPackIndex ("Zed"), 1);
    EXPECT_EQ (packRow (1).name, "Zed");

    // Index 0 is now "Two", whose author is Bob.
    presets().setBrowserFolder (TQPresetManager::FolderId::Pack, 0);
    header.authorEditor.setText ("Changed", false);
    header.authorEditor.onEscapeKey();
    EXPECT_EQ (header.authorEditor.getText(), "Bob");

    // The author field holds 30 characters at most.
    header.authorEditor.setText ({}, false);
    // Inserted as if typed, because the length limit works on input: 40 letters come in and 30
    // stay.
    header.authorEditor.insertTextAtCaret (juce::String::repeatedString ("a", 40));
    EXPECT_EQ (header.authorEditor.getText().length(), 30);
    header.saveAuthor();
    EXPECT_EQ (presets().getPack (0).value().author, juce::String::repeatedString ("a", 30));
}

TEST_F (Library, ErasingAPackFollowsTheAnswerAndFindsThePackByName)
{
    addPack ("Keep");
    addPack ("Lose");
    open();
    auto component = packRow (1).createItemComponent();
    auto& row = dynamic_cast<PresetItem::PackComponent&> (*component);
    EXPECT_EQ (row.getComponentID(), "pack");

    row.erasePack();
    // The answer arrives through the manager's popup, and cancelling keeps both packs.
    answer (TQPopupType::confirmPackRemove, TQPopups::resultCancel);
    EXPECT_EQ (presets().getNumPacks(), 2);

    // The list changes while the question is open: the answer still removes "Lose".
    row.erasePack();
    // "Aaa" sorts to the front and moves "Lose" from 1 to 2. An index remembered when the question
    // was asked would now point to "Keep".
    addPack ("Aaa");
    answer (TQPopupType::confirmPackRemove, 1);
    EXPECT_EQ (presets().getPackIndex ("Lose"), -1);
    EXPECT_EQ (presets().getPackIndex ("Keep"), 1);
    EXPECT_EQ (presets().getPackIndex ("Aaa"), 0);
}

TEST_F (Library, AnExportGoesToAFileAfterTheFlacQuestionAndNeverToAFolder)
{
    addPack ("Exported");
    open();
    tqtest::TempFolder temp;
    auto component = packRow (0).createItemComponent();
    auto& row = dynamic_cast<PresetItem::PackComponent&> (*component);

    row.exportPack();
    library().answerChooser ({});
    // A cancelled chooser ends the export before the FLAC question.
    EXPECT_EQ (popups().getMessages().size(), 0);

    row.exportPack();
    // A folder can't be the target file. It is refused with a message and must not be replaced.
    library().answerChooser ({ juce::URL (temp.folder) });
    EXPECT_EQ (lastPopup(), (int) TQPopupType::packExportFailed);
    EXPECT_TRUE (temp.folder.isDirectory());

    const auto target = temp.file ("Exported.tqpack");
    row.exportPack();
    library().answerChooser ({ juce::URL (target) });
    EXPECT_EQ (lastPopup(), (int) TQPopupType::confirmFlacConversion);
    // Remembered as the start for the next pack dialog.
    EXPECT_EQ (library().lastPackFolder, temp.folder);
    answer (TQPopupType::confirmFlacConversion, TQPopups::resultNo);
    // The export runs in the background, so the file is awaited with some content in it.
    EXPECT_TRUE (tqtest::runMessageLoopUntil ([&] { return target.existsAsFile() && target.getSize() > 0; }));

    // The archive comes back in through the import; the second copy of it gives way.
    tqtest::runMessageLoopFor (200);
    presets().removePack ("Exported", false, false);
    ASSERT_EQ (presets().getPackIndex ("Exported"), -1);
    library().importPack();
    // A folder lies between the two copies of the archive; it must not stop the rest of the list.
    library().answerChooser ({ juce::URL (target), juce::URL (temp.folder), juce::URL (target) });
    EXPECT_TRUE (tqtest::runMessageLoopUntil ([&] { return presets().getPackIndex ("Exported") >= 0; }));
    tqtest::settleUntil ([&] { return (presets().getNumPacks()) == (1); });
    EXPECT_EQ (presets().getNumPacks(), 1);
}

TEST_F (Library, APackExportGetsTheExtensionTheImportLooksForAndAsksBeforeReplacing)
{
    addPack ("Named");
    open();
    tqtest::TempFolder temp;
    auto component = packRow (0).createItemComponent();
    auto& row = dynamic_cast<PresetItem::PackComponent&> (*component);

    // A name typed without the extension, or with a version dot, gets it.
    const std::pair<const char*, const char*> names[] = { { "mine", "mine.tqpack" }, { "Named 2.0", "Named 2.0.tqpack" } };

    // In "Named 2.0" the part after the dot could pass for an extension, so ".tqpack" has to be
    // added to it and not put in its place.
    for (auto& [typed, written] : names)
    {
        SCOPED_TRACE (typed);
        row.exportPack();
        library().answerChooser ({ juce::URL (temp.file (typed)) });
        EXPECT_EQ (lastPopup(), (int) TQPopupType::confirmFlacConversion);
        answer (TQPopupType::confirmFlacConversion, TQPopups::resultNo);
        // Waiting for the job as well keeps the next round from starting while this file is still
        // being written.
        EXPECT_TRUE (tqtest::runMessageLoopUntil ([&] { return temp.file (written).getSize() > 0
                                                               && ! manager().getThreadPool().hasJobNamed ("export-pack"); }));
        // The file is written under the completed name and under no other.
        EXPECT_FALSE (temp.file (typed).exists());
    }

    // The file of the added extension exists: nothing happens until the user agrees.
    const auto target = temp.file ("mine.tqpack");
    // Three bytes of known text show later whether the file was touched.
    ASSERT_TRUE (target.replaceWithText ("old"));
    const auto before = popups().getMessages().size();

    row.exportPack();
    library().answerChooser ({ juce::URL (temp.file ("mine")) });
    // The chooser was given "mine", so it could not have asked about "mine.tqpack". The question
    // comes afterwards, in an alert window.
    ASSERT_TRUE (tqtest::answerAlertWindow ("Cancel"));
    ASSERT_TRUE (tqtest::deliverPostedCalls());
    EXPECT_EQ (popups().getMessages().size(), before);
    EXPECT_EQ (target.loadFileAsString(), "old");

    row.exportPack();
    library().answerChooser ({ juce::URL (temp.file ("mine")) });
    // The FLAC question has to wait until the overwrite is agreed.
    EXPECT_EQ (popups().getMessages().size(), before);
    ASSERT_TRUE (tqtest::answerAlertWindow ("Overwrite"));
    EXPECT_EQ (lastPopup(), (int) TQPopupType::confirmFlacConversion);
    // Agreeing to replace the file does not empty it yet; the old text stays until the export
    // runs.
    EXPECT_EQ (target.loadFileAsString(), "old");
    answer (TQPopupType::confirmFlacConversion, TQPopups::resultNo);
    // More than 3 bytes means that the content is no longer "old".
    EXPECT_TRUE (tqtest::runMessageLoopUntil ([&] { return target.getSize() > 3 && ! manager().getThreadPool().hasJobNamed ("export-pack"); }));

    // What was exported comes back in through the import, which lists only that extension.
    tqtest::runMessageLoopFor (200);
    presets().removePack ("Named", false, false);
    ASSERT_EQ (presets().getPackIndex ("Named"), -1);
    library().importPack();
    library().answerChooser ({ juce::URL (target) });
    EXPECT_TRUE (tqtest::runMessageLoopUntil ([&] { return presets().getPackIndex ("Named") >= 0; }));
}

TEST_F (Library, SeveralChosenPacksAllImportAndTheRefusedChoicesAreNamed)
{
    addPack ("First");
    addPack ("Second");
    open();
    tqtest::TempFolder temp;
    const auto first = temp.file ("First.tqpack"), second = temp.file ("Second.tqpack");

    for (auto& [name, target] : { std::pair { "First", first }, std::pair { "Second", second } })
    {
        // Called on the manager directly, so no chooser or question is involved. Both archives are
        // made before the import starts.
        presets().exportPack (name, target, {}, false);
        ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return ! manager().getThreadPool().hasJobNamed ("export-pack")
                                                               && target.existsAsFile() && target.getSize() > 0; }));
        presets().removePack (name, false, false);
    }

    ASSERT_EQ (presets().getPackIndex ("First"), -1);
    ASSERT_EQ (presets().getPackIndex ("Second"), -1);
    // Popups shown earlier stay in the list, so counting starts after them.
    const auto before = popups().getMessages().size();

    library().importPack();
    // The two unusable choices stand between the good ones and before them, so the import has to
    // go on after each refusal.
    library().answerChooser ({ juce::URL (temp.folder), juce::URL (first),
                               juce::URL ("https://example.invalid/Remote.tqpack"), juce::URL (second) });

    EXPECT_TRUE (tqtest::runMessageLoopUntil ([&] { return presets().getPackIndex ("First") >= 0
                                                           && presets().getPackIndex ("Second") >= 0; }));

    juce::StringArray refused;
    for (int i = before; i < popups().getMessages().size(); ++i)
        if (popups().getMessages()[i].type == TQPopupType::packImportFailed)
            refused.add (popups().getMessages()[i].text);

    // One message names both refused choices; they don't get a popup each.
    ASSERT_EQ (refused.size(), 1) << refused.joinIntoString (" | ");
    EXPECT_TRUE (refused[0].contains (temp.folder.getFullPathName())) << refused[0];
    EXPECT_TRUE (refused[0].contains ("https://example.invalid/Remote.tqpack")) << refused[0];
    // The shown text is made from the stored one and must still carry the name.
    EXPECT_TRUE (TQPopupController::getMessageText (TQPopupType::packImportFailed, refused[0]).contains ("Remote.tqpack"));
}

TEST_F (Library, AnAnswerAfterTheEditorClosedReachesNoPanel)
{
    addPack ("Stays");
    open();
    {
        // The row's component is destroyed at the end of this block, while its question is still
        // open.
        auto component = packRow (0).createItemComponent();
        dynamic_cast<PresetItem::PackComponent&> (*component).erasePack();
    }
    library().importPack();

    // The editor closes with a question and a chooser pending. The question belongs to the manager
    // and stays.
    editor.reset();
    open();
    answer (TQPopupType::confirmPackRemove, 0);
    // The answer has nobody left to act on it, so the pack is not removed.
    EXPECT_EQ (presets().getPackIndex ("Stays"), 0);
}

TEST_F (Library, RandomizeAllIsOneUndoStepAndKeepsLockedTracks)
{
    tqtest::TempFolder temp;
    const auto a = temp.file ("a.wav"), b = temp.file ("b.wav");
    ASSERT_TRUE (tqtest::writeAudioFile (a, tqtest::makeClick (500), 44100.0));
    ASSERT_TRUE (tqtest::writeAudioFile (b, tqtest::makeClick (700), 44100.0));

    // Both tracks start with the same file, so one must change and the locked one must not.
    for (int t : { 0, 1 })
    {
        auto& sample = manager().getTrack (t)->getSample();
        sample.loadFile (tqk::File (a), false);
        // The path is compared too, since a sample loaded before would also count as loaded.
        ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return sample.isLoaded() && sample.getFile().getFile() == a; }));
    }

    manager().getTrack (1)->setLockTrack (true);
    open();
    auto& actions = manager().getActionManager();
    auto validRecords = [&actions]
    {
        int n = 0;
        // Counts the used slots of the ring. The number grows by one per step as long as the ring
        // is not full, which holds for a new processor.
        for (std::uint8_t i = 0; i < TQActionManager::ringSize; ++i)
            n += actions.getRecord (TQActionManager::Bank::ring, i).valid ? 1 : 0;
        return n;
    };
    // Loading may already have left records, so the test looks at the difference.
    const auto before = validRecords();

    library().randomizeAllButton.triggerClick();
    tqtest::settleUntil ([&] { return (validRecords()) == (before + 1); });
    EXPECT_EQ (validRecords(), before + 1);
    // Track 0 held the first file, so its neighbour b shows that a new one was chosen.
    EXPECT_TRUE (tqtest::runMessageLoopUntil ([&] { return manager().getTrack (0)->getSample().getFile().getFile() == b; }));
    tqtest::settleUntil ([&] { return (manager().getTrack (1)->getSample().getFile().getFile()) == (a); });
    EXPECT_EQ (manager().getTrack (1)->getSample().getFile().getFile(), a);
}

TEST_F (Library, TheFilterBoxAndTheSaveSlotsOpenTheTagSelector)
{
    open();
    auto& selector = editor->getTagSelector();

    library().filterBox.triggerClick();
    tqtest::settleUntil ([&] { return selector.isVisible(); });
    ASSERT_TRUE (selector.isVisible());
    // As a filter the selector takes several tags, and the button for 0, which stands for an empty
    // slot, is hidden.
    EXPECT_FALSE (selector.singleSelect);
    EXPECT_FALSE (selector.tagButtons[0]->isVisible());
    selector.toggleTag (5);
    selector.toggleTag (7);
    // Tags fill the slots in the order they are chosen.
    EXPECT_EQ (presets().getPresetFilterTags(), (TQPresetManager::Tags { 5, 7, 0 }));
    EXPECT_EQ (library().genreFilterTags.getTagComponents().size(), 2u);
    selector.setVisible (false);

    library().showSavePresetPanel (true);
    auto& panel = library().savePanel;
    panel.tags = { 3, 0, 0 };
    // The tags were set behind the panel's back, so its buttons have to be brought up to date
    // first.
    panel.updateTagButtons();
    panel.getTagButton (1).triggerClick();
    tqtest::settleUntil ([&] { return selector.isVisible(); });
    ASSERT_TRUE (selector.isVisible());
    EXPECT_TRUE (selector.singleSelect);
    EXPECT_EQ (selector.slotIndex, 1);
    // Tag 3 is already in slot 0, so it can't be chosen a second time for slot 1.
    EXPECT_FALSE (selector.tagButtons[3]->isEnabled());
    ASSERT_TRUE (selector.onTagPicked != nullptr);
    // The pick goes to the slot whose button opened the selector; slot 0 keeps its 3.
    selector.onTagPicked (9);
    EXPECT_EQ (panel.tags, (TQPresetManager::Tags { 3, 9, 0 }));
    EXPECT_EQ (panel.getTagButton (1).getButtonText(), juce::String (TQGenres::genreNames[9]));
    EXPECT_EQ (panel.getTagButton (0).getButtonText(), juce::String (TQGenres::genreNames[3]));
}

TEST_F (Library, PresetsDroppedOnAPackRowJoinItAndTheShownPackTakesNone)
{
    addPack ("Target");
    addPack ("Shown");
    ASSERT_TRUE (presets().savePreset ("UOne", { 0, 0, 0 }, false));
    ASSERT_TRUE (presets().savePreset ("UTwo", { 0, 0, 0 }, false));
    open();
    // The pack on show refuses drops, so a second pack is needed to take them.
    presets().setBrowserFolder (TQPresetManager::FolderId::Pack, (short) presets().getPackIndex ("Shown"));

    auto target = packRow (presets().getPackIndex ("Target")).createItemComponent();
    auto shown = packRow (presets().getPackIndex ("Shown")).createItemComponent();
    auto& targetRow = dynamic_cast<PresetItem::PackComponent&> (*target);
    auto& shownRow = dynamic_cast<PresetItem::PackComponent&> (*shown);

    // A drag of presets is an array of texts, each a "p" in front of the key. The sample drag
    // below is a single text with another prefix, which tells the two apart.
    juce::Array<juce::var> keys { "pUOne", "pUTwo" };
    const juce::DragAndDropTarget::SourceDetails drag (juce::var (keys), nullptr, {});
    const juce::DragAndDropTarget::SourceDetails sampleDrag (juce::var ("sf/tmp/kick.wav"), nullptr, {});
    const juce::DragAndDropTarget::SourceDetails emptyDrag (juce::var (juce::Array<juce::var>()), nullptr, {});

    EXPECT_TRUE (targetRow.isInterestedInDragSource (drag));
    EXPECT_FALSE (shownRow.isInterestedInDragSource (drag));
    EXPECT_FALSE (targetRow.isInterestedInDragSource (sampleDrag));
    // An empty array has the right type but nothing to add.
    EXPECT_FALSE (targetRow.isInterestedInDragSource (emptyDrag));

    // Over the row: its background and its name in red.
    targetRow.itemDragEnter (drag);
    auto& row = packRow (presets().getPackIndex ("Target"));
    EXPECT_TRUE (row.dragOver);
    // Painted into an image of the row's size. The inner block ends the Graphics before the pixels
    // are read.
    juce::Image image (juce::Image::ARGB, 300, 36, true);
    {
        juce::Graphics g (image);
        row.paintItem (g, 300, 36);
    }
    EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), 0xff1c1c26u);

    targetRow.itemDropped (drag);
    // The drop also has to end the highlight.
    EXPECT_FALSE (row.dragOver);
    const auto pack = presets().getPack (presets().getPackIndex ("Target")).value();
    // Both keys of the one drag arrive, without their "p".
    EXPECT_EQ (pack.presetKeys.count ("UOne"), 1u);
    EXPECT_EQ (pack.presetKeys.count ("UTwo"), 1u);
}

TEST_F (Library, ARefreshSelectsTheShownFolderRow)
{
    addPack ("Only");
    open();
    // Changed in the manager; the refresh then has to bring the tree and the header into line.
    presets().setBrowserFolder (TQPresetManager::FolderId::Pack, 0);
    library().refresh (false);
    EXPECT_TRUE (packRow (0).isSelected());
    EXPECT_TRUE (library().packHeader->isVisible());

    presets().setBrowserFolder (TQPresetManager::FolderId::Favorites, -1);
    library().refresh (false);
    EXPECT_TRUE (library().presetRoot->getSubItem (3)->isSelected());
    // The old row must let go of its selection when another folder takes over.
    EXPECT_FALSE (packRow (0).isSelected());
    EXPECT_FALSE (library().packHeader->isVisible());
}

TEST_F (Library, TheNewPackFormWithNoPacksFallsBackToAllOnARefresh)
{
    open();
    // Pack -1 is the form for a new pack. With no packs at all, a refresh doesn't keep it open and
    // goes to the first row.
    presets().setBrowserFolder (TQPresetManager::FolderId::Pack, -1);
    library().refresh (false);
    EXPECT_EQ (presets().getBrowserFolder(), TQPresetManager::FolderId::All);
    EXPECT_TRUE (library().presetRoot->getSubItem (0)->isSelected());
}

TEST_F (Library, AnImageChosenBeforeThePackExistsBecomesItsImage)
{
    open();
    tqtest::TempFolder temp;
    // The extension is in capitals, so the check of the image type must not depend on case.
    const auto picture = temp.file ("cover.PNG");
    {
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        juce::Graphics (image).fillAll (juce::Colours::orange);
        // The stream closes with the block, so the file is complete before it is chosen.
        juce::FileOutputStream out (picture);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    auto& header = *library().packHeader;
    // Without packs the form's row is the first.
    library().packsItem->getSubItem (0)->setSelected (true, true);   // "Create New Pack +"
    header.chooseImage();
    ASSERT_NE (library().fileChooser, nullptr);
    library().answerChooser ({ juce::URL (picture) });
    // There is no pack to give the image to yet, so the header keeps it until the pack is saved.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return header.pendingImage.second.isValid(); }));
    EXPECT_EQ (library().lastImageFolder, temp.folder);
    EXPECT_TRUE (tqtest::runMessageLoopUntil ([&] { return header.imageView.getImage().isValid(); }));
    EXPECT_FALSE (header.addImageButton.isVisible());
    EXPECT_TRUE (header.removeImageButton.isVisible());

    header.nameEditor.setText ("Covered", false);
    header.savePack();
    ASSERT_EQ (presets().getPackIndex ("Covered"), 0);
    // Saving hands the held image on to the new pack.
    EXPECT_TRUE (presets().getPack (0).value().image.second.isValid());

    header.removeImage();
    // The two buttons take turns: one offers to add an image and the other to remove it.
    EXPECT_TRUE (header.addImageButton.isVisible());
    EXPECT_FALSE (header.removeImageButton.isVisible());
}

TEST_F (Library, ThePanelPaintsItsBoxesInTheirColours)
{
    open();
    auto& lib = library();
    const auto image = lib.createComponentSnapshot (lib.getLocalBounds());
    const auto c = lib.contentBounds.getCentre();
    const auto d = lib.randomizeAllButton.getBounds();

    // The content box behind the search band, and the dark box behind "Randomize All".
    EXPECT_EQ (image.getPixelAt (lib.contentBounds.getX() + 20, lib.contentBounds.getY() + 10).getARGB(), 0xff343548u);
    // 0.745 of a width of 1022 is x 761, inside the column of the lanes. The y comes from the
    // button, so the point follows it.
    EXPECT_EQ (image.getPixelAt ((int) ((float) lib.getWidth() * 0.745f), d.getY() + 2).getARGB(), 0xff1c1c26u);
    juce::ignoreUnused (c);
}

TEST_F (Library, ClosingTheEditorWhileAnImportRunsLeavesTheImportToFinish)
{
    addPack ("Travelling");
    open();
    tqtest::TempFolder temp;
    const auto archive = temp.file ("Travelling.tqpack");
    presets().exportPack ("Travelling", archive, {}, false);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return archive.existsAsFile() && archive.getSize() > 0; }));
    tqtest::runMessageLoopFor (300);
    // Removed, so that its return below can come from the import alone.
    presets().removePack ("Travelling", false, false);

    // The closed panel hears no more of the import; the listeners that remain hear its end.
    tqtest::PresetImportWatch watch;
    // Registered with the manager and not with the panel, so it goes on hearing after the editor
    // has closed.
    presets().addListener (&watch);
    library().packFileChosen ({ juce::URL (archive) });
    // Closed right after the import began, before the message loop has run again.
    editor.reset();

    EXPECT_TRUE (tqtest::runMessageLoopUntil ([&] { return presets().getPackIndex ("Travelling") >= 0; }));
    EXPECT_TRUE (tqtest::runMessageLoopUntil ([&] { return watch.finished == 1; }));
    // The watch is local and has to be taken off before it goes.
    presets().removeListener (&watch);

    // The next editor's panel shows the bar for its own imports only, and hides it at the end.
    open();
    // The finished import belonged to the closed panel, so the new one starts with its bar hidden.
    EXPECT_FALSE (library().progressBar.isVisible());
}

namespace
{
// A single press without movement: the position and the press position are the same point.
juce::MouseEvent pressAt (juce::Component& c, float x, float y)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> p (x, y);
    return { source, p, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), p,
             juce::Time::getCurrentTime(), 1, false };
}
} // namespace

TEST_F (Library, AUserFolderRowTogglesNearItsLeftEdgeAndSelectsAnywhere)
{
    tqtest::TempFolder temp;
    ASSERT_TRUE (temp.file ("Sub").createDirectory());
    samples().addDirectory (tqk::File (temp.folder));
    samples().setBrowserFolder (TQSampleManager::FolderId::All, {});
    open();
    library().refresh (true);

    auto* row = dynamic_cast<SampleItem*> (library().sampleRoot->getSubItem (7));
    ASSERT_NE (row, nullptr);
    auto component = row->createItemComponent();
    // The component was made outside the tree and has no size yet. It gets the row's real one,
    // because the press is judged by its distance from the left.
    component->setBounds (0, 0, library().sampleTree.getWidth(), row->getItemHeight());
    const auto T = (float) library().sampleTree.getWidth();

    // In the middle, x 158 of 316, a press selects the row and leaves it closed.
    component->mouseDown (pressAt (*component, T * 0.5f, 5.0f));
    EXPECT_TRUE (row->isSelected());
    EXPECT_FALSE (row->isOpen());
    EXPECT_EQ (samples().getBrowserFolderId(), TQSampleManager::FolderId::UserDirectory);

    // At a tenth of the width, about x 32, the press opens the row, and the next one closes it
    // again.
    component->mouseDown (pressAt (*component, T * 0.1f, 5.0f));
    EXPECT_TRUE (row->isOpen());
    EXPECT_EQ (rowNames (*row).joinIntoString ("|"), "6:Sub");
    component->mouseDown (pressAt (*component, T * 0.1f, 5.0f));
    EXPECT_FALSE (row->isOpen());

    // The fixed rows: a click left of (depth + 4) % of the panel's width toggles, others do not.
    auto* imported = dynamic_cast<SampleItem*> (library().sampleRoot->getSubItem (4));
    // A fixed folder without subfolders offers nothing to open.
    EXPECT_FALSE (imported->mightContainSubItems());
    EXPECT_FALSE (dynamic_cast<SampleItem*> (library().sampleRoot->getSubItem (1))->mightContainSubItems());
}

TEST_F (Library, FilterTagsAndTheFilterBoxPaintTheirColours)
{
    open();
    // Tag 2 alone, so the first tag component is known to be its own.
    presets().setPresetFilterTags ({ 2, 0, 0 });
    auto& tag = *library().genreFilterTags.getTagComponents()[0];
    const auto image = tag.createComponentSnapshot (tag.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (tag.getWidth() / 6, tag.getHeight() / 2).getARGB(), 0xff5d4053u);

    auto& box = library().filterBox;
    const auto boxImage = box.createComponentSnapshot (box.getLocalBounds());
    EXPECT_EQ (boxImage.getPixelAt (1, 1).getARGB(), 0xff343548u);
}

TEST_F (Library, SwappedTracksKeepTheirLanesUntilTheNextLayout)
{
    open();
    auto& lib = library();
    auto& lanes = lib.sampleLanes->lanes;
    auto* first = lanes[0].get();
    auto* third = lanes[2].get();
    // Copies, because the lanes' own bounds are to be compared with them after the swap.
    const auto firstBounds = first->getBounds(), thirdBounds = third->getBounds();

    manager().swapTracks (0, 2);
    tqtest::settleUntil ([&] { return (lanes[0].get()) == (third); });
    EXPECT_EQ (lanes[0].get(), third);
    EXPECT_EQ (lanes[2].get(), first);
    // The number on a lane follows its new place, although the lane has not moved on screen yet.
    EXPECT_EQ (third->trackButton->getButtonText(), "1");
    EXPECT_EQ (first->trackButton->getButtonText(), "3");
    EXPECT_EQ (first->getBounds(), firstBounds);
    // Looking a lane up by track follows the new order at once.
    EXPECT_EQ (lib.sampleLanes->getSampleLane (0), third);

    // The next layout goes by the order of the array, so now the two lanes trade places.
    lib.resized();
    EXPECT_EQ (third->getBounds(), firstBounds);
    EXPECT_EQ (first->getBounds(), thirdBounds);
}

TEST_F (Library, RandomizeAllRipplesTheLaneDiceInTrackOrder)
{
    open();
    auto& lib = library();
    std::vector<int> pressedOrder;

    auto& lanes = lib.sampleLanes->lanes;

    // The handler is called directly, so the button's own press plays no part in the ripple.
    lib.randomizeAllButton.onClick();
    tqtest::runMessageLoopUntil ([&]
    {
        // Each pass of the wait adds the lanes seen pressed for the first time. The order of first
        // sightings is compared, so a lane that stays down is not counted twice.
        for (int k = 0; k < 8; ++k)
            if (lanes[(size_t) k]->diceButton->getState() == juce::Button::buttonDown
                && std::find (pressedOrder.begin(), pressedOrder.end(), k) == pressedOrder.end())
                pressedOrder.push_back (k);

        return pressedOrder.size() == 8;
    }, 3000);

    EXPECT_EQ (pressedOrder, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_EQ (lib.sampleLanes->lanePressAnimator.runsStarted, 1);   // one ripple for the one click
    // Time for the last dice to be released.
    tqtest::runMessageLoopFor (900);

    for (auto& lane : lanes)
        EXPECT_EQ (lane->diceButton->getState(), juce::Button::buttonNormal);
}

TEST_F (Library, ALoadFromAListClosesTheOverlay)
{
    open();
    ASSERT_EQ (editor->getOpenOverlay(), TQOverlay::library);
    // Called as the list does after a load, so no file is needed to test what the panel does with
    // it.
    library().presetList->onItemLoaded();
    tqtest::settleUntil ([&] { return (editor->getOpenOverlay()) == (TQOverlay::none); });
    EXPECT_EQ (editor->getOpenOverlay(), TQOverlay::none);

    editor->toggleOverlay (TQOverlay::library);
    tqtest::runMessageLoopFor (30);
    // The sample list has its own hook and has to lead to the same result.
    library().sampleList->onItemLoaded();
    tqtest::settleUntil ([&] { return (editor->getOpenOverlay()) == (TQOverlay::none); });
    EXPECT_EQ (editor->getOpenOverlay(), TQOverlay::none);
}

TEST_F (Library, ALaneNumberLightsWhileItsTracksSampleSounds)
{
    tqtest::TempFolder temp;
    const auto a = temp.file ("a.wav");
    // The click is 1000 samples long, which fixes the point where the voice ends.
    ASSERT_TRUE (tqtest::writeAudioFile (a, tqtest::makeClick (1000), 44100.0));
    auto& sample = manager().getTrack (0)->getSample();
    sample.loadFile (tqk::File (a), false);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return sample.isLoaded(); }));
    open();
    auto& number = *library().sampleLanes->lanes[0]->trackButton;

    // This thread plays the voice as the render would (the processor is not rendering).
    juce::AudioBuffer<float> out (2, 1000);
    // Reading a window moves the voice on by n samples, as rendering does.
    auto play = [&] (int n) { sample.readWindow (juce::AudioSourceChannelInfo (&out, 0, n)); };

    struct Row { bool transport, voice; int played; bool lit; };
    // The number is lit when the transport runs and the voice still has samples left: after 999 of
    // 1000 it is lit, after 1000 it is dark. A sounding voice with the transport stopped doesn't
    // light it.
    const Row rows[] = { { true, true, 0, true }, { false, true, 0, false }, { true, false, 0, false },
                         { true, true, 999, true }, { true, true, 1000, false } };

    for (auto& row : rows)
    {
        manager().getPlayhead().setPlaying (row.transport, false);

        if (row.voice)
        {
            sample.restart();

            if (row.played > 0)
                play (row.played);
        }
        else
        {
            sample.stop();
        }

        // The lane notices the state a little later, so each row waits for the change.
        ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return number.getToggleState() == row.lit; }))
            << row.transport << row.voice << row.played;
    }

    manager().getPlayhead().setPlaying (false, false);
}

TEST_F (Library, TheBagIconStaysInsideItsBox)
{
    open();
    auto& b = *library().browsePackButton;
    // Below some size the inset computed further down would be 0 and the last check would say
    // little.
    ASSERT_GT (b.getHeight(), 10);
    const auto image = b.createComponentSnapshot (b.getLocalBounds());

    // The face is the button less a 1.5 px rim; the bag sits at its left, before the caption.
    const auto face = b.getLocalBounds().reduced (2);
    // A square at the left end of the face, as wide as the face is high, which keeps the caption
    // out of the search.
    const auto column = face.withWidth (face.getHeight());
    auto isIcon = [] (juce::Colour c)
    {
        // Pixels near either of the two background colours are not the icon. The margin of 12
        // allows for shading.
        return ! tqtest::near (juce::Colour (0xff4e506c), 12) (c) && ! tqtest::near (juce::Colour (0xff252533), 12) (c);
    };

    const auto ink = tqtest::inkBounds (image, isIcon, column);
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_GE (ink.getHeight() * 2, face.getHeight()) << ink.toString();   // still a clear icon
    // With the layout's height of 57 the face is 53 high: the icon needs at least 27 pixels and
    // must keep 53 / 8 = 6 away from each side.
    const auto inset = face.getHeight() / 8;
    EXPECT_TRUE (face.reduced (inset).contains (ink)) << ink.toString() << " in " << face.toString();
}

TEST_F (Library, TheSaveCaptionIsDrawnInAReadableFaceAndSize)
{
    open();
    auto& lib = library();
    lib.showSavePresetPanel (true);
    auto& b = lib.savePanel.getSaveButton();
    ASSERT_GT (b.getHeight(), 0);

    EXPECT_EQ (b.getCaptionFont ("SAVE").getTypefaceName(), TQResources::getNexaBoldFont (11.0f, 0.1f).getTypefaceName());
    const auto image = b.createComponentSnapshot (b.getLocalBounds());
    // The wide margin of 40 takes in the softened edges of the letters, which would otherwise make
    // them seem smaller.
    const auto ink = tqtest::inkBounds (image, tqtest::near (juce::Colour (0xffebebeb), 40));
    EXPECT_GE (ink.getHeight(), 8) << ink.toString() << " in " << b.getBounds().toString();   // the capitals' height
    // One pixel must stay free on each side, so a caption cut off at the button's edge fails.
    EXPECT_TRUE (b.getLocalBounds().reduced (1).contains (ink)) << ink.toString();
}
