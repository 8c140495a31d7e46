/*
 * Checks the sample browser list against real files on disk: which files a folder shows and in
 * what order, and what double clicks, the Delete key and the row buttons change. The fixture
 * writes a small set of files, registers one as a user sample and puts the list on a visible host.
 * Tests pick a folder through show(), which sets it on the sample manager and then refreshes the
 * list, and read the result through names() or a row's own component. Row numbers in the tests
 * depend on the order of the fixture's files.
 */
#include "TQLibraryListsFixture.h"

#include "TQButton.h"
#include "TQSampleList.h"

namespace
{
using FolderId = TQSampleManager::FolderId;
using RowComponent = TQSampleList::SampleItem::SampleComponent;

struct SampleListFixture : tqtest::LibraryLists
{
    std::unique_ptr<TQSampleList> list;
    juce::File userFolder;

    void SetUp() override
    {
        LibraryLists::SetUp();
        auto& paths = TQPaths::instance();
        // The pair k2 and k10 tells natural order from plain text order, which would put k10
        // first. H1.WAV covers an upper-case extension.
        wav (paths.getFactorySamplesFolder().getChildFile ("Kicks/k2.wav"));
        wav (paths.getFactorySamplesFolder().getChildFile ("Kicks/k10.wav"));
        wav (paths.getFactorySamplesFolder().getChildFile ("Hats/H1.WAV"));
        paths.getFactorySamplesFolder().getChildFile ("notes.txt").replaceWithText ("not audio");
        wav (paths.getImportedSamplesFolder().getChildFile ("PackA/i.wav"));
        wav (paths.getExportedLoopsFolder().getChildFile ("loop.wav"));

        userFolder = temp.file ("mine");
        wav (userFolder.getChildFile ("u.wav"));
        // This one exists only on disk: it is not added as a user sample, and the listing of its
        // parent folder must leave it out because it sits in a subfolder.
        wav (userFolder.getChildFile ("sub/s.wav"));
        samples().addToUserSamples (tqk::File (userFolder.getChildFile ("u.wav")));

        host = std::make_unique<tqtest::DragHost>();
        list = std::make_unique<TQSampleList> (manager());
        host->addAndMakeVisible (*list);
        list->setBounds (0, 0, 600, 500);
        host->setVisible (true);
    }

    void TearDown() override
    {
        // The list was built on the manager, so it goes before the base fixture is torn down.
        list.reset();
        LibraryLists::TearDown();
    }

    TQSampleManager& samples()   { return manager().getSampleManager(); }

    // Sets the folder before refreshing, since the refresh reads it. Passing false also drops the
    // selection, so a test that needs a selection must make it after this call.
    void show (FolderId folder, const juce::File& dir = {})
    {
        samples().setBrowserFolder (folder, dir == juce::File() ? tqk::File() : tqk::File (dir));
        list->refresh (false);
    }

    juce::StringArray names() const
    {
        juce::StringArray n;
        for (int i = 0; i < list->getNumRows(); ++i)
            n.add (list->getRow (i)->file.getFile().getFileName());
        return n;
    }

    RowComponent* component (int row)
    {
        // Lets the message loop run first so that the view can create its row components. The row
        // is the first child of the wrapper; the result is null if there is no wrapper or the
        // child has another type.
        tqtest::runMessageLoopFor (10);
        auto* wrapper = list->getItemComponent (list->getRow (row));
        return wrapper != nullptr ? dynamic_cast<RowComponent*> (wrapper->getChildComponent (0)) : nullptr;
    }
};
} // namespace

TEST_F (SampleListFixture, EachFolderListsItsAudioFilesInNaturalOrderWithTheSearchText)
{
    auto& paths = TQPaths::instance();
    samples().setFavorite (tqk::File (paths.getFactorySamplesFolder().getChildFile ("Kicks/k2.wav")), true);
    // A favourite whose file has been deleted: the Favorites case below expects k2.wav alone.
    const auto gone = wav (temp.file ("gone.wav"));
    samples().setFavorite (tqk::File (gone), true);
    gone.deleteFile();

    struct Case { FolderId folder; juce::File dir; const char* search; const char* expected; };

    // All runs through factory, user, imported and exported files in turn, with natural order
    // inside the factory group. "K1" finds k10.wav, so case does not matter; "wav" finds nothing,
    // so the extension is not searched.
    const Case cases[] = {
        { FolderId::All, {}, "", "H1.WAV, k2.wav, k10.wav, u.wav, i.wav, loop.wav" },
        { FolderId::FactorySamples, paths.getFactorySamplesFolder(), "", "H1.WAV, k2.wav, k10.wav" },
        { FolderId::UserSamples, {}, "", "u.wav" },
        { FolderId::Favorites, {}, "", "k2.wav" },
        { FolderId::ImportedSamples, paths.getImportedSamplesFolder(), "", "i.wav" },
        { FolderId::ExportedLoops, paths.getExportedLoopsFolder(), "", "loop.wav" },
        { FolderId::UserDirectory, userFolder, "", "u.wav" },
        { FolderId::UserDirectory, temp.file ("nowhere"), "", "" },
        { FolderId::All, {}, "K1", "k10.wav" },
        { FolderId::All, {}, "wav", "" },
    };

    for (auto& c : cases)
    {
        // Must be set before show(), whose refresh applies it.
        list->filterWildcard = c.search;
        show (c.folder, c.dir);
        EXPECT_EQ (names().joinIntoString (", "), juce::String (c.expected)) << (int) c.folder << " '" << c.search << "'";
    }
}

TEST_F (SampleListFixture, ADoubleClickLoadsIntoTheSelectedTrackAsOneUndoStep)
{
    show (FolderId::ImportedSamples, TQPaths::instance().getImportedSamplesFolder());
    int loaded = 0;
    list->onItemLoaded = [&loaded] { ++loaded; };
    auto* rc = component (0);
    ASSERT_NE (rc, nullptr);
    auto& actions = manager().getActionManager();
    actions.reset();
    // Selected track numbers are one above the track index: 0 loads nothing and leaves no undo
    // step, while 3 below loads into getTrack (2).
    manager().setSelectedTrack (0);
    rc->mouseDoubleClick (mouseAt (*rc, { 100, 5 }, {}, 2));
    EXPECT_EQ (loaded, 0);
    EXPECT_FALSE (actions.canUndo());

    manager().setSelectedTrack (3);
    rc->mouseDoubleClick (mouseAt (*rc, { 100, 5 }, {}, 2));
    EXPECT_EQ (loaded, 1);
    auto& sample = manager().getTrack (2)->getSample();
    // The callback has already fired by now, but the sample itself arrives later through the
    // message loop.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return sample.isLoaded(); }));
    EXPECT_EQ (sample.getFile().getFile().getFileName(), "i.wav");
    EXPECT_EQ (tqtest::undoAll (actions), 1);
}

TEST_F (SampleListFixture, ErasingAUserSampleAlsoForgetsItsFavouriteAndKeepsTheFile)
{
    const tqk::File user (userFolder.getChildFile ("u.wav"));
    samples().setFavorite (user, true);
    show (FolderId::UserSamples);
    auto* rc = component (0);
    ASSERT_NE (rc, nullptr);
    EXPECT_TRUE (rc->eraseButton->isVisible());
    EXPECT_TRUE (rc->loveButton->getToggleState());

    // The erase removes the row that rc belongs to, so rc is not used after this; later checks ask
    // for a fresh component.
    EXPECT_TRUE (rc->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (samples().getUserSamples().count (user), 0u);
    EXPECT_EQ (samples().getFavorites().count (user), 0u);
    EXPECT_TRUE (user.existsAsFile());
    EXPECT_EQ (list->getNumRows(), 0);

    show (FolderId::All);
    // Row 0 of All is the factory file H1.WAV, which is not a user sample: no erase button, and
    // the key is left unhandled.
    EXPECT_FALSE (component (0)->eraseButton->isVisible());
    EXPECT_FALSE (component (0)->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
}

TEST_F (SampleListFixture, TheLoveButtonMarksTheFavouriteAndFavouritesFollowAtOnce)
{
    show (FolderId::Favorites);
    ASSERT_EQ (list->getNumRows(), 0);
    show (FolderId::All);
    auto* rc = component (1);   // k2
    rc->loveButton->triggerClick();
    // triggerClick() delivers the click through the message loop, so the change has to be waited
    // for.
    tqtest::settleUntil ([&] { return (samples().getFavorites().size()) == (1u); });
    EXPECT_EQ (samples().getFavorites().size(), 1u);
    EXPECT_TRUE (list->getRow (1)->isSelected());

    show (FolderId::Favorites);
    ASSERT_EQ (names().joinIntoString (","), "k2.wav");
    component (0)->loveButton->triggerClick();
    // The test does not refresh here: the list must drop the row by itself.
    tqtest::settleUntil ([&] { return (list->getNumRows()) == (0); });
    EXPECT_EQ (list->getNumRows(), 0);
}

TEST_F (SampleListFixture, RowsDrawTheirNamesCutAndLayTheirIconsOutFromTheRight)
{
    // The cut starts at 38 characters, not above it: 37 stays whole, while 38 and 39 both become
    // 36 characters plus "..", which is 38.
    for (auto [length, shownLength] : { std::pair { 37, 37 }, std::pair { 38, 38 }, std::pair { 39, 38 } })
    {
        const auto shown = TQSampleList::shortened (juce::String::repeatedString ("n", length), 38, 36);
        EXPECT_EQ (shown.length(), shownLength) << length;
        EXPECT_EQ (shown.endsWith (".."), length >= 38) << length;
    }

    show (FolderId::UserSamples);
    auto* rc = component (0);
    // With these sizes H is 35, thickness 15, y 8 and b 19. The love, locate and erase buttons
    // then start at x 566, 547 and 528, each 19 wide.
    const int H = (int) (500 * 7 / 100.0), W = 600;
    const int thickness = std::max (4, (int) (W * 2.5 / 100)), y = (int) (H * 0.25275), b = H - 2 * y;
    EXPECT_EQ (rc->getHeight(), H);
    EXPECT_EQ (rc->playButton->getBounds(), juce::Rectangle<int> (0, 0, (int) (H * 1.2), H));
    EXPECT_EQ (rc->loveButton->getBounds(), juce::Rectangle<int> (W - thickness - b, y, b, b));
    EXPECT_EQ (rc->locateButton->getBounds(), juce::Rectangle<int> (W - thickness - 2 * b, y, b, b));
    EXPECT_EQ (rc->eraseButton->getBounds(), juce::Rectangle<int> (W - thickness - 3 * b, y, b, b));
    EXPECT_EQ (rc->getTooltip(), userFolder.getChildFile ("u.wav").getFullPathName());

    // A selected row fills with its dark colour; the name is light.
    rc->playPressed();
    rc->playReleased();
    EXPECT_TRUE (list->getRow (0)->isSelected());
    const auto image = rc->createComponentSnapshot (rc->getLocalBounds());
    // Samples x 524, four pixels left of the erase button, so the row's fill is read and not an
    // icon.
    EXPECT_EQ (image.getPixelAt (W - thickness - 3 * b - 4, 1).getARGB(), 0xff1c1c26u);
}

TEST_F (SampleListFixture, ADragImageIsAsWideAsTheListAndARefreshKeepsTheSelection)
{
    const auto image = TQSampleList::makeDragImage ("k2", 600, 35);
    EXPECT_EQ (image.getWidth(), 600);
    EXPECT_EQ (image.getHeight(), 35);
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0x33);

    show (FolderId::All);
    list->getRow (4)->setSelected (true, true);
    // True keeps the selection across the rebuild, false clears it.
    list->refresh (true);
    EXPECT_TRUE (list->getRow (4)->isSelected());
    list->refresh (false);
    EXPECT_EQ (list->getNumSelectedItems(), 0);
}
