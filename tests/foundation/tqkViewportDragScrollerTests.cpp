/*
 * Checks how dragging the content moves a viewport: the distance needed before a drag starts, the
 * vertical-only movement with its limits, and the momentum after a release. Each test builds its
 * own list fixture, attaches a scroller to its viewport and feeds it a press, moves and a release
 * as direct calls. Momentum advances only while the message loop runs, so the tests pump that loop
 * between steps and then compare view positions.
 */
#include "TQViewportDragScroller.h"
#include "tqkViewportDragScroller.h"

#include "TQMessageLoop.h"

#include <gtest/gtest.h>

namespace
{
struct ListFixture
{
    ListFixture()
    {
        content.setSize (100, 1000);
        viewport.setViewedComponent (&content, false);
        viewport.setScrollBarsShown (false, false);
        viewport.setSize (100, 100);
        viewport.setViewPosition (0, 300);
    }

    // The offset is measured from a fixed press point, so successive moves pass running totals.
    // The casts are needed because this method is const while MouseEvent takes non-const component
    // pointers.
    juce::MouseEvent event (juce::Point<float> offset, bool dragged = true) const
    {
        const juce::Point<float> down (50.0f, 50.0f);
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), down + offset, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 const_cast<juce::Component*> (&content), const_cast<juce::Component*> (&content),
                                 now, down, now, 1, dragged);
    }

    int viewY() const { return viewport.getViewPositionY(); }

    // Declared before the viewport, which does not own it, so that the content is destroyed last
    // and the viewport never outlives what it shows.
    juce::Component content;
    juce::Viewport viewport;
};

// Each change of position restarts a 150 ms quiet period. After 5 seconds it returns even if the
// view still moves, and it does not report that, so the caller must check stillness itself.
void waitUntilStill (const juce::Viewport& viewport)
{
    auto last = viewport.getViewPositionY();
    auto stillSince = juce::Time::getMillisecondCounter();

    tqtest::runMessageLoopUntil ([&]
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (viewport.getViewPositionY() != last)
        {
            last = viewport.getViewPositionY();
            stillSince = now;
        }
        return now - stillSince > 150;
    }, 5000);
}
} // namespace

TEST (tqkViewportDragScroller, ShortMovesDoNotScroll)
{
    ListFixture list;
    tqk::ViewportDragScroller scroller (list.viewport);
    EXPECT_EQ (list.viewport.getScrollOnDragMode(), juce::Viewport::ScrollOnDragMode::never);

    scroller.handlePress();
    scroller.mouseDrag (list.event ({ 0.0f, 6.0f }));
    scroller.mouseDrag (list.event ({ 5.0f, -6.0f }));
    EXPECT_FALSE (scroller.isDraggingNow());
    scroller.mouseUp (list.event ({ 5.0f, -6.0f }));
    EXPECT_EQ (list.viewY(), 300);
}

TEST (tqkViewportDragScroller, DiagonalDragPastTheThresholdScrollsVerticallyOnly)
{
    ListFixture list;
    TQViewportDragScroller scroller (list.viewport);

    scroller.handlePress();
    // Neither axis goes far alone, but the diagonal is about 9 pixels long, against about 7.8 for
    // the move of (5, -6) that must not scroll. The expected positions drop the fraction: 300 - 6
    // = 294, then 300 - 26 = 274.
    scroller.mouseDrag (list.event ({ 6.0f, 6.7f }));
    EXPECT_TRUE (scroller.isDraggingNow());
    EXPECT_EQ (list.viewY(), 294);

    scroller.mouseDrag (list.event ({ 6.0f, 26.7f }));
    EXPECT_EQ (list.viewY(), 274);
    scroller.mouseDrag (list.event ({ 60.0f, 26.7f }));
    EXPECT_EQ (list.viewY(), 274);
    EXPECT_EQ (list.viewport.getViewPositionX(), 0);

    // Past the end of the content the viewport keeps its limit.
    scroller.mouseDrag (list.event ({ 6.0f, -2000.0f }));
    // The lowest position is the content height less the view height, 1000 - 100 = 900.
    EXPECT_EQ (list.viewY(), 900);
    scroller.mouseDrag (list.event ({ 6.0f, 2000.0f }));
    EXPECT_EQ (list.viewY(), 0);

    scroller.mouseUp (list.event ({ 6.0f, 2000.0f }));
    EXPECT_FALSE (scroller.isDraggingNow());
}

TEST (tqkViewportDragScroller, ReleasedFastDragKeepsMovingUntilAPressStopsIt)
{
    ListFixture list;
    tqk::ViewportDragScroller scroller (list.viewport);

    scroller.handlePress();
    float y = 0.0f;
    for (int i = 0; i < 6; ++i)
    {
        y -= 12.0f;
        scroller.mouseDrag (list.event ({ 0.0f, y }));
        // Spaces the moves in time, since each event is stamped with the current time and the
        // release needs a speed to carry on with.
        tqtest::runMessageLoopFor (10);
    }

    const auto atRelease = list.viewY();
    EXPECT_GT (atRelease, 300);
    scroller.mouseUp (list.event ({ 0.0f, y }));

    EXPECT_TRUE (tqtest::runMessageLoopUntil ([&] { return list.viewY() > atRelease + 20; }, 2000));

    // A new press stops the momentum at once.
    scroller.handlePress();
    const auto atPress = list.viewY();
    tqtest::runMessageLoopFor (100);
    EXPECT_EQ (list.viewY(), atPress);
    scroller.mouseUp (list.event ({}, false));
}

TEST (tqkViewportDragScroller, MomentumSlowsDownAndStops)
{
    ListFixture list;
    // A much taller content keeps both ends out of reach, so the view can only stop by slowing
    // down, not by hitting a limit.
    list.content.setSize (100, 100000);
    list.viewport.setViewPosition (0, 50000);
    tqk::ViewportDragScroller scroller (list.viewport);

    scroller.handlePress();
    float y = 0.0f;
    for (int i = 0; i < 6; ++i)
    {
        y += 10.0f;
        scroller.mouseDrag (list.event ({ 0.0f, y }));
        tqtest::runMessageLoopFor (10);
    }
    const auto atRelease = list.viewY();
    scroller.mouseUp (list.event ({ 0.0f, y }));

    waitUntilStill (list.viewport);
    const auto stopped = list.viewY();
    EXPECT_LT (stopped, atRelease);     // dragging down shows earlier items
    tqtest::runMessageLoopFor (100);
    EXPECT_EQ (list.viewY(), stopped);
}
