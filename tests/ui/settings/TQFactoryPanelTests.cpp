/*
 * Checks the panel that offers the factory sound set, from the decision to show it through
 * download, failure and skipping to the size it states. The editor tests share one order: bring
 * the Factory folder to a chosen file count, set the offer flag, then open the editor and look at
 * its panel. Clicks and downloads finish through the message loop, so the helpers run it before
 * anything is checked. The tests at the end need no editor and look at how an archive's size is
 * measured and worded.
 */
#include "TQFactoryContents.h"
#include "TQEditor.h"
#include "TQAudioFixtures.h"
#include "TQFactoryDownload.h"
#include "TQFactoryPanel.h"
#include "TQManager.h"
#include "TQMessageLoop.h"
#include "TQProcessor.h"
#include "TQTestPopups.h"
#include "tqkZip.h"

#include <gtest/gtest.h>

namespace
{
struct FactoryPanelFixture : ::testing::Test
{
    TQProcessor processor { false };
    // Refers into the processor, which therefore has to be declared first. The editor comes after
    // both, so it is destroyed before them.
    TQPresetManager& presets = processor.getManager().getPresetManager();
    std::unique_ptr<TQEditor> editor;
    juce::Array<juce::File> padding;

    // Counts the files directly in the folder, padding included, without looking into subfolders.
    int factoryFiles() const
    {
        return presets.getFactoryFolder().getNumberOfChildFiles (juce::File::findFiles, "*");
    }

    /** Fills the Factory folder with stand-in files up to that many. */
    void padFactoryFolderTo (int count)
    {
        presets.getFactoryFolder().createDirectory();

        // The folder is counted again on each round, so a folder holding 3 files gets 2 more for a
        // count of 5, and one that is full enough gets none. A name already taken is skipped and
        // stays out of the padding list, so the clean-up deletes just what was created here.
        for (int i = 0; factoryFiles() < count; ++i)
        {
            auto f = presets.getFactoryFolder().getChildFile ("padding " + juce::String (i) + ".bin");

            if (! f.exists())
            {
                f.replaceWithText ("x");
                padding.add (f);
            }
        }
    }

    /** Makes sure the factory content does not count as complete. */
    void makeIncomplete()
    {
        // Completeness means the exact file count, so one file too many makes the set incomplete
        // as well, and no real factory file has to be removed.
        if (factoryFiles() == TQFactory::factoryFolderFileCount)
            padFactoryFolderTo (TQFactory::factoryFolderFileCount + 1);
    }

    // On a second call the new editor is created before the old one is deleted, because reset()
    // receives its finished argument. The size is the one the layout figures are based on.
    void open()
    {
        editor.reset (dynamic_cast<TQEditor*> (processor.createEditor()));
        editor->setSize (1024, 768);
    }

    void click (juce::Button& b)
    {
        // triggerClick() posts the click as a message, so nothing happens until the loop runs.
        b.triggerClick();
        tqtest::runMessageLoopFor (20);
    }

    void waitForTheDownload()
    {
        // The job leaving the pool and the button coming back are separate events, so both are
        // awaited. A hidden panel also passes, since a finished install hides it without this wait
        // being met in time. A failing ASSERT leaves just this helper, and the calling test
        // carries on.
        ASSERT_TRUE (tqtest::runMessageLoopUntil ([this]
        {
            return ! processor.getManager().getThreadPool().hasJobNamed (TQFactoryDownload::jobName)
                && editor->getFactoryPanel()->getDownloadButton().isEnabled();
        }, 60000) || ! editor->getFactoryPanel()->isVisible());
        tqtest::runMessageLoopFor (50);
    }

    void TearDown() override
    {
        // The editor goes first, then a running library save gets up to 30000 to end while the
        // processor that owns the pool still exists. The result is ignored, so the padding is
        // deleted even after a timeout.
        editor.reset();
        tqtest::runMessageLoopUntil ([this] { return ! processor.getManager().getThreadPool().hasJobNamed ("save-library"); }, 30000);

        for (auto& f : padding)
            f.deleteFile();
    }
};
} // namespace

TEST_F (FactoryPanelFixture, TheEditorOffersTheSetOnlyWhileTheFactoryFolderIsIncomplete)
{
    struct Case { int files; bool offer; bool exists; bool visible; };
    // In these cases the file count decides whether the panel exists, and the offer flag whether
    // an existing one is visible. The last row has the flag off: the panel is there but hidden.
    const Case cases[] = {
        { TQFactory::factoryFolderFileCount, true, false, false },
        { TQFactory::factoryFolderFileCount - 1, true, true, true },
        { TQFactory::factoryFolderFileCount + 1, false, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.files);
        // Padding can only raise the count, so the files of the previous case must go before the
        // next, smaller count can be reached.
        for (auto& f : padding)
            f.deleteFile();
        padding.clear();
        padFactoryFolderTo (c.files);
        // Stops here if the folder held more files than the case asks for.
        ASSERT_EQ (factoryFiles(), c.files);
        presets.setFactoryContentOffered (c.offer);
        open();

        ASSERT_EQ (editor->getFactoryPanel() != nullptr, c.exists);

        if (c.exists)
        {
            EXPECT_EQ (editor->getFactoryPanel()->isVisible(), c.visible);
            EXPECT_TRUE (editor->getFactoryPanel()->isAlwaysOnTop());
        }
    }
}

TEST_F (FactoryPanelFixture, LaysOutOverTheContentAndPaintsTheSharedGradient)
{
    makeIncomplete();
    presets.setFactoryContentOffered (true);
    open();
    auto* panel = editor->getFactoryPanel();
    ASSERT_NE (panel, nullptr);

    // 1024 by 768: the content is inset by 1 pixel, so the panel is 1022 by 766.
    const std::pair<juce::Component*, juce::Rectangle<int>> rows[] = {
        { panel, { 1, 1, 1022, 766 } },
        { &panel->getDownloadButton(), { 437, 412, 148, 31 } },
        { &panel->getProgressBar(), { 182, 497, 658, 3 } },
        { &panel->getSkipButton(), { 0, 681, 1022, 38 } },
    };

    // The download button and the progress bar are centred on the panel: 437 + 148 / 2 and 182 +
    // 658 / 2 both give 511, half of 1022.
    for (auto& [c, expected] : rows)
        EXPECT_EQ (c->getBounds(), expected) << c->getBounds().toString();

    EXPECT_EQ (panel->getDownloadButton().getButtonText(), "DOWNLOAD");
    EXPECT_EQ (panel->getSkipButton().getButtonText(), "SKIP");
    EXPECT_FALSE (panel->getProgressBar().isVisible());

    // At scale 1 the image's pixels match the panel's own coordinates.
    const auto image = panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getPixelAt (5, 760).getARGB(), 0xff4e506cu);      // below the control panel: the end colour
    EXPECT_EQ (image.getPixelAt (5, 0).getARGB(), 0xff5a5c7cu);        // the header's top: the start colour
}

TEST_F (FactoryPanelFixture, DownloadInstallsTheSetThenHidesAndShowsTheLibraryPresets)
{
    const juce::URL address (factorySoundsetDownloadUrl);

    // Runs only with an archive on this machine, so the result does not hang on a network.
    if (! address.isLocalFile())
        GTEST_SKIP() << "a release address";

    makeIncomplete();
    presets.setFactoryContentOffered (true);
    open();
    auto* panel = editor->getFactoryPanel();
    ASSERT_NE (panel, nullptr);
    editor->getLibraryPanel().refresh (true);

    click (panel->getDownloadButton());
    EXPECT_EQ (panel->getDownloadButton().getButtonText(), "DOWNLOADING...");
    EXPECT_FALSE (panel->getDownloadButton().isEnabled());
    EXPECT_TRUE (panel->getProgressBar().isVisible());

    // Hiding is the sign of success: a failed download leaves the panel visible, and this wait
    // would run out.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([panel] { return ! panel->isVisible(); }, 60000));

    // If makeIncomplete() had to add a file to a full folder, that file is still there after the
    // install. Taking off the padding leaves the set itself.
    EXPECT_EQ (factoryFiles() - padding.size(), TQFactory::factoryFolderFileCount);
    EXPECT_FALSE (editor->getLibraryPanel().isShowingSamples());
    EXPECT_TRUE (presets.isFactoryContentOffered());        // a finished install keeps the offer's flag
}

TEST_F (FactoryPanelFixture, AFailedDownloadReturnsToDownloadAndSkipOrCancelHides)
{
    makeIncomplete();
    presets.setFactoryContentOffered (true);
    open();
    auto* panel = editor->getFactoryPanel();
    ASSERT_NE (panel, nullptr);
    // Replaced after the editor is open, so the address has to be picked up when the download
    // starts.
    presets.setFactoryDownloadAddress ("http://127.0.0.1:1/none");   // refused at once

    click (panel->getDownloadButton());
    waitForTheDownload();

    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getDownloadButton().getButtonText(), "DOWNLOAD");
    EXPECT_TRUE (panel->getDownloadButton().isEnabled());
    EXPECT_FALSE (panel->getProgressBar().isVisible());
    EXPECT_TRUE (tqtest::popupShown (processor.getManager(), TQPopupType::factoryDownloadFailed));

    // SKIP with nothing running: the offer goes, the panel hides.
    click (panel->getSkipButton());
    EXPECT_FALSE (panel->isVisible());
    EXPECT_FALSE (presets.isFactoryContentOffered());

    // The library's row shows it again, with "Cancel", which hides it as SKIP did.
    panel->reopen();
    // The offer flag was cleared by SKIP, so reopen() shows the panel regardless of it.
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getSkipButton().getButtonText(), "Cancel");
    EXPECT_TRUE (panel->getDownloadButton().isEnabled());
    click (panel->getSkipButton());
    EXPECT_FALSE (panel->isVisible());
}

TEST (FactoryPanelSize, TheSizeIsStatedInASensibleUnit)
{
    // Units step by 1024, with one decimal above plain bytes. 9294717 / 1048576 is about 8.86 and
    // reads 8.9 MB, while 751619277 is still below 1024 MB and therefore stays at 716.8 MB.
    const std::pair<std::int64_t, const char*> cases[] = {
        { 900, "approximately 900 bytes" },
        { 2048, "approximately 2.0 KB" },
        { 9294717, "approximately 8.9 MB" },
        { 751619277, "approximately 716.8 MB" },
        { 1503238554, "approximately 1.4 GB" },
        { 3LL * 1024 * 1024 * 1024, "approximately 3.0 GB" },
    };

    for (auto& [bytes, text] : cases)
        EXPECT_EQ (TQFactoryPanel::sizeText (bytes), juce::String (text)) << bytes;
}

TEST (FactoryPanelSize, ARealArchiveIsMeasuredByItsFile)
{
    // A small archive written as the packs are: three stored entries of 3000 bytes each.
    tqtest::TempFolder temp;
    const auto archive = temp.file ("small.tqpack");
    {
        // The inner block closes the output stream before the file is measured; bytes still
        // buffered would be missing from its size.
        tqk::ZipWriter writer;

        // Each stream keeps its own copy of the data, because the block inside the lambda is gone
        // once the lambda returns.
        for (int i = 0; i < 3; ++i)
            writer.addEntry ([] { juce::MemoryBlock data (3000, true); return std::make_unique<juce::MemoryInputStream> (data, true); },
                             "Samples/entry " + juce::String (i) + ".flac", 0);

        juce::FileOutputStream out (archive);
        ASSERT_TRUE (out.openedOk());
        double progress = 0.0;
        ASSERT_TRUE (writer.writeToStream (out, &progress));
    }

    const auto bytes = archive.getSize();
    ASSERT_GT (bytes, 9000);
    ASSERT_LT (bytes, 10240);   // headers and directory add a few hundred bytes
    // The 9000 bytes of content alone would read 8.8 KB; the headers and the directory lift the
    // figure past 9.
    EXPECT_EQ (TQFactoryPanel::sizeText (bytes), "approximately " + juce::String ((double) bytes / 1024.0, 1) + " KB");
    EXPECT_TRUE (TQFactoryPanel::sizeText (bytes).startsWith ("approximately 9."));
}

TEST (FactoryPanelSize, ThePanelStatesTheSizeOfTheArchiveItOffers)
{
    const juce::URL address (factorySoundsetDownloadUrl);

    if (! address.isLocalFile() || ! address.getLocalFile().existsAsFile())
        GTEST_SKIP() << "the offered archive is not on this machine";

    const auto bytes = address.getLocalFile().getSize();
    EXPECT_EQ (TQFactoryPanel::offeredArchiveBytes(), bytes);
    EXPECT_EQ (TQFactoryPanel::getSizeLine(),
               " which includes presets and audio samples (" + TQFactoryPanel::sizeText (bytes) + "). ");
    // sizeText() words that amount as 716.8 MB, so "0.7 GB" would point to a figure not taken from
    // the file.
    EXPECT_FALSE (TQFactoryPanel::getSizeLine().contains ("0.7 GB"));
}
