#include "TQPanelFixture.h"
#include "TQThumbnailView.h"
#include "TQJoiningThread.h"

using namespace tqtest;

namespace
{
/** Alternating full-scale samples from first on (silence before), so that the overview is a
    full-height block wherever the file sounds. */
juce::AudioBuffer<float> makeBlock (int length, int first = 0)
{
    juce::AudioBuffer<float> b (2, length);
    b.clear();

    for (int ch = 0; ch < 2; ++ch)
        for (int i = first; i < length; ++i)
            b.setSample (ch, i, (i % 2) == 0 ? 0.95f : -0.95f);

    return b;
}

/** A view of its own, 1000 by 200, over track 1 holding a second of a constant level, so
    that the waveform is a full block wherever it is drawn. */
struct ThumbnailFixture : PanelFixture
{
    std::unique_ptr<TQThumbnailView> view;

    // Whole overview bins of 1024 samples, small beside a pixel of the view.
    static constexpr int fileLength = 1024 * 400;

    void SetUp() override
    {
        PanelFixture::SetUp();
        ASSERT_TRUE (loadSample (0, makeBlock (fileLength)));
        manager.setSelectedTrack (1);
        view = std::make_unique<TQThumbnailView> (manager);
        view->setBounds (0, 0, 1000, 200);
    }

    void TearDown() override
    {
        view.reset();
        PanelFixture::TearDown();
    }

    TQSample& sample()   { return track (0).getSample(); }

    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, 1000, 200, true);
        juce::Graphics g (image);
        view->paintEntireComponent (g, true);
        return image;
    }

    /** The x of a marker as the last paint placed it, as a mouse position at mid height. */
    juce::Point<float> at (float x)   { return { x, 100.0f }; }
};

bool isColour (juce::Colour c, juce::uint32 argb)   { return c == juce::Colour (argb); }
} // namespace

TEST_F (ThumbnailFixture, AfterAResetTheLastHundredthOfTheAreaStaysEmpty)
{
    auto image = paint();
    const auto area = view->waveformArea;
    EXPECT_EQ (area, juce::Rectangle<float> (10.0f, 18.4f, 980.0f, 150.0f));

    // Inside the window the bright part, past 99 of 100 parts nothing.
    EXPECT_TRUE (isColour (image.getPixelAt (500, 55), TQThumbnailView::brightColour));
    EXPECT_TRUE (isColour (image.getPixelAt (975, 55), TQThumbnailView::brightColour));
    EXPECT_EQ (image.getPixelAt (985, 55).getAlpha(), 0);

    sample().getWaveform().setZoomRight (99);
    runMessageLoopFor (5);
    image = paint();
    EXPECT_TRUE (isColour (image.getPixelAt (986, 55), TQThumbnailView::brightColour));

    // Markers: the start at the area's left edge, the end (zoom 0 to 99) at its right edge.
    EXPECT_FLOAT_EQ (view->startX, 10.0f);
    EXPECT_FLOAT_EQ (view->endX, 990.0f);
    EXPECT_TRUE (isColour (image.getPixelAt (10, 178), TQThumbnailView::markerColour));
}

TEST_F (ThumbnailFixture, MarkersOutsideTheWindowAndAZeroWidthWindowDrawNothingAmiss)
{
    sample().getWaveform().setZoomLeft (50, true);
    sample().getWaveform().setZoomRight (50);   // a window of no width: nothing drawn, no division by it
    runMessageLoopFor (5);
    const auto image = paint();

    for (int x = 0; x < 1000; x += 50)
        EXPECT_EQ (image.getPixelAt (x, 93).getAlpha(), 0) << x;
}

TEST_F (ThumbnailFixture, MarkersCloseTogetherAreGrabbedTogetherAndMoveByTheDragDirection)
{
    sample().setStartPosition (0.45, juce::sendNotification);
    sample().setEndPosition (0.55, juce::sendNotification);
    sample().getWaveform().setZoomRight (99);
    runMessageLoopFor (5);
    paint();

    const auto middle = (view->startX + view->endX) * 0.5f;
    view->mouseDown (event (*view, at (middle), at (middle)));
    EXPECT_TRUE (view->isStartGrabbed());
    EXPECT_TRUE (view->isEndGrabbed());
    view->mouseUp (event (*view, at (middle), at (middle)));
    EXPECT_FALSE (actions.canUndo());   // a click without a drag records nothing

    drag (*view, at (middle), { at (middle - 100.0f) });
    EXPECT_NEAR (sample().getStartPosition(), (middle - 100.0f - 10.0f) / 980.0f, 1e-4);
    EXPECT_EQ (sample().getEndPosition(), 0.55);

    paint();
    const auto middle2 = (view->startX + view->endX) * 0.5f;
    drag (*view, at (middle2), { at (view->endX + 50.0f) });
    EXPECT_NEAR (sample().getStartPosition(), (middle - 110.0f) / 980.0f, 1e-4);
    EXPECT_GT (sample().getEndPosition(), 0.55);

    EXPECT_EQ (countUndoSteps(), 2);
    EXPECT_EQ (sample().getStartPosition(), 0.45);
    EXPECT_EQ (sample().getEndPosition(), 0.55);
}

TEST_F (ThumbnailFixture, MarkersStopAtEachOtherAndAtTheEndsOfTheSample)
{
    sample().setStartPosition (0.2, juce::sendNotification);
    sample().setEndPosition (0.6, juce::sendNotification);
    sample().getWaveform().setZoomLeft (10, true);
    sample().getWaveform().setZoomRight (99);
    runMessageLoopFor (5);
    paint();

    struct Row { bool start; float to; double expectStart, expectEnd; };
    const Row rows[] = { { true, 900.0f, 0.6, 0.6 },     // the start dragged past the end stops there
                         { false, 20.0f, 0.2, 0.2 } };   // and the end cannot pass the start

    for (auto& row : rows)
    {
        sample().setStartPosition (0.2, juce::sendNotification);
        sample().setEndPosition (0.6, juce::sendNotification);
        runMessageLoopFor (5);
        paint();
        const auto from = row.start ? view->startX : view->endX;
        drag (*view, at (from), { at (row.to) });
        EXPECT_EQ (sample().getStartPosition(), row.expectStart);
        EXPECT_EQ (sample().getEndPosition(), row.expectEnd);
    }

    // Before the beginning of the sample (the window starts at a tenth): the start becomes 0.
    sample().setStartPosition (0.3, juce::sendNotification);
    runMessageLoopFor (5);
    paint();
    drag (*view, at (view->startX), { at (-300.0f) });
    EXPECT_EQ (sample().getStartPosition(), 0.0);
}

TEST_F (ThumbnailFixture, ALockedSampleIgnoresDragsAndADragAwayFromTheMarkersIsAnEmptyStep)
{
    sample().setStartPosition (0.1, juce::sendNotification);
    sample().setEndPosition (0.9, juce::sendNotification);
    runMessageLoopFor (5);
    paint();

    sample().setLockParams (true);
    drag (*view, at (view->startX), { at (view->startX + 200.0f) });
    EXPECT_EQ (sample().getStartPosition(), 0.1);
    EXPECT_FALSE (actions.canUndo());

    sample().setLockParams (false);
    drag (*view, at (500.0f), { at (520.0f) });
    EXPECT_EQ (sample().getStartPosition(), 0.1);
    EXPECT_EQ (sample().getEndPosition(), 0.9);
    EXPECT_EQ (countUndoSteps(), 1);
}

TEST_F (ThumbnailFixture, EqualFadesMakeATriangleAndAReversedSampleIsMirrored)
{
    sample().setFades (0.5, 0.5);
    sample().getWaveform().setZoomRight (99);
    runMessageLoopFor (5);
    auto image = paint();
    const auto top = 20;   // just inside the area's top edge

    EXPECT_TRUE (isColour (image.getPixelAt (500, top), TQThumbnailView::brightColour));    // the apex
    EXPECT_TRUE (isColour (image.getPixelAt (250, top), TQThumbnailView::dimColour));       // above the rising edge
    EXPECT_TRUE (isColour (image.getPixelAt (250, 160), TQThumbnailView::brightColour));    // below it
    EXPECT_TRUE (isColour (image.getPixelAt (750, top), TQThumbnailView::dimColour));

    // Reversed, with a window over the first half of the file: the drawing shows the mirror
    // of the last half; a file loud only at its end shows loud on the left.
    sample().setFades (0.0, 0.0);
    ASSERT_TRUE (loadSample (0, makeBlock (fileLength, fileLength * 3 / 4), "late.wav"));
    sample().getWaveform().setZoomRight (49);   // the first half
    sample().setReverse (true);
    runMessageLoopFor (5);
    image = paint();
    EXPECT_TRUE (isColour (image.getPixelAt (100, top), TQThumbnailView::brightColour));
    EXPECT_EQ (image.getPixelAt (900, top).getAlpha(), 0);
}

TEST_F (ThumbnailFixture, ThePlayheadOfAReversedPreviewStandsAtTheMirroredPosition)
{
    sample().getWaveform().setZoomRight (99);
    sample().setReverse (true);
    track (0).setPreviewed (true, 60, 1.0f);
    settleUntil ([&] { return view->isPreviewing(); });
    ASSERT_TRUE (view->isPreviewing());

    // Reversed, a first block of three quarters of the file leaves the voice a quarter into
    // it: three quarters across.
    juce::AudioBuffer<float> block (2, fileLength * 3 / 4);
    sample().restart();
    sample().readWindow (juce::AudioSourceChannelInfo (&block, 0, block.getNumSamples()));
    ASSERT_EQ (sample().getShownReadPosition(), fileLength / 4);
    const auto image = paint();
    const auto x = juce::roundToInt (10.0f + 0.75f * 980.0f);

    // The line, 70 % of the text colour over the bright waveform, lighter than beside it.
    EXPECT_GE (image.getPixelAt (x, 55).getRed(), 0xdc) << image.getPixelAt (x, 55).toDisplayString (true);
    EXPECT_TRUE (isColour (image.getPixelAt (x + 20, 55), TQThumbnailView::brightColour));
    EXPECT_TRUE (isColour (image.getPixelAt (x - 20, 55), TQThumbnailView::brightColour));

    track (0).setPreviewed (false, 60, 0.0f);
    settleUntil ([&] { return ! (view->isPreviewing()); });
    EXPECT_FALSE (view->isPreviewing());
}

TEST_F (ThumbnailFixture, AudioFilesDroppedLoadIntoTheSelectedTrackInOneStep)
{
    struct Row { const char* name; bool interested; };
    const Row rows[] = { { "kick.wav", true }, { "KICK.WAV", true }, { "loop.flac", true },
                         { "notes.txt", false }, { "README", false }, { "", true } };

    for (auto& row : rows)
    {
        const juce::String name (row.name);
        const auto files = name.isEmpty() ? juce::StringArray() : juce::StringArray (folder.file (name).getFullPathName());
        EXPECT_EQ (view->isInterestedInFileDrag (files), row.interested) << row.name;
    }

    const auto f = folder.file ("dropped.wav");
    ASSERT_TRUE (writeAudioFile (f, makeRamp (3000), 44100.0));
    view->filesDropped (juce::StringArray (f.getFullPathName()), 10, 10);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return sample().getFile().getFile() == f; }));
    EXPECT_EQ (countUndoSteps(), 1);
}

TEST_F (ThumbnailFixture, AWaveformThatChangesAfterTheViewIsGoneReachesNothing)
{
    view.reset();
    tqtest::JoiningThread other ([this] { sample().getWaveform().setZoomRight (40); });
    other.join();
    settleUntil ([&] { return (sample().getWaveform().getZoomRight()) == (40); });
    EXPECT_EQ (sample().getWaveform().getZoomRight(), 40);
}

TEST_F (ThumbnailFixture, ASwapOfTheSelectedTrackKeepsShowingItsSample)
{
    ASSERT_TRUE (loadSample (1, makeBlock (4096), "other.wav"));
    sample().setStartPosition (0.3, juce::sendNotification);
    track (1).getSample().setStartPosition (0.7, juce::sendNotification);
    settleUntil ([&] { return (view->getShown().start) == (0.3); });
    EXPECT_EQ (view->getShown().start, 0.3);

    manager.swapTracks (0, 1);   // the selection follows the track to its new place
    settleUntil ([&] { return (manager.getSelectedTrack()) == (2); });
    EXPECT_EQ (manager.getSelectedTrack(), 2);
    EXPECT_EQ (view->getShown().start, 0.3);

    manager.setSelectedTrack (1);
    EXPECT_EQ (view->getShown().start, 0.7);
}
