/*
 * Drives a drag scroller with hand-built mouse events, ends the drag by a direct call instead of a
 * release, and checks that the view settles and ignores the mouse-up that arrives afterwards.
 */
#include "tqkViewportDragScroller.h"

#include "TQMessageLoop.h"

#include <gtest/gtest.h>

TEST (tqkViewportDragScroller, AnEndedDragNoLongerFollowsTheMouse)
{
    juce::Component content;
    juce::Viewport viewport;
    content.setSize (100, 1000);
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (false, false);
    viewport.setSize (100, 100);
    viewport.setViewPosition (0, 300);

    auto event = [&content] (float dy)
    {
        // The press point stays fixed, so dy is the total distance from the press, not a step
        // since the previous event.
        const juce::Point<float> down (50.0f, 50.0f);
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), down + juce::Point<float> (0.0f, dy), {},
                                 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &content, &content, now, down, now, 1, true);
    };

    tqk::ViewportDragScroller scroller (viewport);
    scroller.handlePress();
    scroller.mouseDrag (event (20.0f));
    ASSERT_TRUE (scroller.isDraggingNow());
    const auto y = viewport.getViewPositionY();

    scroller.endDrag();
    EXPECT_FALSE (scroller.isDraggingNow());

    // The drag runs out into its momentum, upwards as it went; the release that follows later
    // changes nothing more.
    tqtest::runMessageLoopFor (600);
    const auto settled = viewport.getViewPositionY();
    EXPECT_LE (settled, y);
    // The offset jumps from 20 to 80, so a scroller still following the mouse would visibly shift
    // the view here.
    scroller.mouseUp (event (80.0f));
    tqtest::runMessageLoopFor (50);
    EXPECT_EQ (viewport.getViewPositionY(), settled);
    EXPECT_FALSE (scroller.isDraggingNow());

    scroller.endDrag();   // harmless without a drag
}
