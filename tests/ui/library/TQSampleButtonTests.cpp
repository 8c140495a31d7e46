/*
 * Exercises the sample button on a real processor: its caption, its two arrows and its tie to a
 * track. The tests write short audio files to a temporary folder, load one into a track and let
 * the message loop deliver the load. Arrow clicks then replace the sample with a neighbour from
 * the same folder, and the undo history shows how many steps this recorded. Loading and captions
 * are asynchronous, so results are waited for rather than read straight after a call.
 */
#include "TQAudioFixtures.h"
#include "TQManager.h"
#include "TQMessageLoop.h"
#include "TQProcessor.h"
#include "TQSampleButton.h"
#include "TQUndoRing.h"

#include <gtest/gtest.h>

namespace
{
struct SampleButtonFixture : ::testing::Test
{
    TQProcessor processor { false };
    TQManager& manager = processor.getManager();
    tqtest::TempFolder temp;

    juce::Image snapshot (juce::Component& c)   { return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f); }

    // Writes a click to the given file, making its folder if needed, and loads it into the track.
    // It returns true only once the sample is loaded and named, and false if writing fails or the
    // wait ends first.
    bool loadInto (std::uint8_t track, const juce::File& f)
    {
        f.getParentDirectory().createDirectory();
        if (! tqtest::writeAudioFile (f, tqtest::makeClick (400), 44100.0))
            return false;

        auto& sample = manager.getTrack (track)->getSample();
        manager.getSampleManager().loadSampleIntoTrack (tqk::File (f), track, false, true, false);
        return tqtest::runMessageLoopUntil ([&] { return sample.isLoaded() && sample.getName().isNotEmpty(); });
    }
};
} // namespace

TEST_F (SampleButtonFixture, CaptionsAndArrowsOfTheThreeKinds)
{
    // The last argument makes the button stand for all tracks: it then has a fixed caption and no
    // arrows, so both arrow pointers are null.
    TQSampleButton empty (manager, 2, true, false);
    TQSampleButton all (manager, 0, true, true);

    EXPECT_EQ (empty.getButtonText(), "");
    ASSERT_NE (empty.previousButton, nullptr);
    ASSERT_NE (empty.nextButton, nullptr);
    EXPECT_EQ (all.getButtonText(), "Selected: ALL");
    EXPECT_EQ (all.previousButton, nullptr);
    EXPECT_EQ (all.nextButton, nullptr);

    empty.setSize (200, 30);
    EXPECT_EQ (empty.previousButton->getBounds(), juce::Rectangle<int> (0, 0, 30, 30));
    // The arrows are squares as wide as the button is high, so the right one starts at 200 - 30 =
    // 170.
    EXPECT_EQ (empty.nextButton->getBounds(), juce::Rectangle<int> (170, 0, 30, 30));

    // The empty button draws "+" in the caption colour in its middle and the background elsewhere.
    const auto image = snapshot (empty);
    bool sawCaption = false;
    // Which pixels the glyph covers depends on the font, so one bright pixel anywhere in the 20 by
    // 14 block around the centre is enough.
    for (int x = 90; x < 110; ++x)
        for (int y = 8; y < 22; ++y)
            sawCaption = sawCaption || image.getPixelAt (x, y).getBrightness() > 0.8f;
    EXPECT_TRUE (sawCaption);
    // This point lies right of the left arrow, which ends at x 30, and above the block searched
    // for the caption.
    EXPECT_EQ (image.getPixelAt (50, 2).getARGB(), 0xff343548u);

    ASSERT_TRUE (loadInto (2, temp.file ("kit/Kick 1.wav")));
    EXPECT_TRUE (tqtest::runMessageLoopUntil ([&] { return empty.getButtonText() == "Kick 1"; }));
}

TEST_F (SampleButtonFixture, ArrowsWithoutALoadedSampleDoNothing)
{
    TQSampleButton button (manager, 4, true, false);
    auto& actions = manager.getActionManager();
    // The history starts empty, so a step found after the clicks could only come from them.
    ASSERT_FALSE (actions.canUndo());

    button.previousButton->triggerClick();
    button.nextButton->triggerClick();
    tqtest::settleUntil ([&] { return ! (actions.canUndo()); });

    EXPECT_FALSE (actions.canUndo());
    EXPECT_FALSE (manager.getTrack (4)->getSample().isLoaded());
}

TEST_F (SampleButtonFixture, ArrowsStepThroughTheFolderAsOneUndoStepEach)
{
    const auto folder = temp.file ("kit");
    folder.createDirectory();
    for (auto name : { "a.wav", "b.wav", "c.wav" })
        ASSERT_TRUE (tqtest::writeAudioFile (folder.getChildFile (name), tqtest::makeClick (400), 44100.0)) << name;

    ASSERT_TRUE (loadInto (1, folder.getChildFile ("a.wav")));
    auto& actions = manager.getActionManager();
    // The loading helper leaves no undo step, so the two steps counted at the end belong to the
    // two arrow clicks.
    ASSERT_FALSE (actions.canUndo());

    tqtest::runMessageLoopFor (20);
    TQSampleButton button (manager, 1, false, false);
    EXPECT_EQ (button.getButtonText(), "a");

    button.nextButton->triggerClick();
    // The step back has to start from "b", so this load must have arrived before the next click.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return button.getButtonText() == "b"; }));
    button.previousButton->triggerClick();
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return button.getButtonText() == "a"; }));

    EXPECT_EQ (tqtest::undoAll (actions), 2);
}

TEST_F (SampleButtonFixture, FollowsItsTrackAcrossASwap)
{
    const auto folder = temp.file ("kit");
    folder.createDirectory();
    for (auto name : { "a.wav", "b.wav" })
        ASSERT_TRUE (tqtest::writeAudioFile (folder.getChildFile (name), tqtest::makeClick (400), 44100.0)) << name;

    ASSERT_TRUE (loadInto (0, folder.getChildFile ("a.wav")));
    TQSampleButton button (manager, 0, true, false);
    // The track object itself moves to index 5 in the swap, so the pointer stays good for reading
    // its sample afterwards.
    auto* track = manager.getTrack (0);

    manager.swapTracks (0, 5);
    ASSERT_EQ (manager.getTrack (5), track);
    EXPECT_EQ (button.getTrackIndex(), 5);

    button.nextButton->triggerClick();
    // The caption follows the load's report, which the message thread gets after the load.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return track->getSample().getName() == "b"; }));
    EXPECT_TRUE (tqtest::runMessageLoopUntil ([&] { return button.getButtonText() == "b"; }));
    // The track now at the button's old index must stay empty, which shows that the arrow did not
    // act on index 0.
    EXPECT_FALSE (manager.getTrack (0)->getSample().isLoaded());
}
