/*
 * Turns a mouse drag into vertical scrolling of a viewport, with momentum after the release. A
 * press starts global listening, and a drag past the threshold feeds its vertical offset to the
 * animated position. That position reports back through positionChanged(), which moves the view
 * both during the drag and while it coasts.
 */
#include "tqkViewportDragScroller.h"

namespace tqk
{

ViewportDragScroller::ViewportDragScroller (juce::Viewport& viewportToScroll)
    : viewport (&viewportToScroll)
{
    viewport->setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::never);
    position.addListener (this);
    position.behaviour.setMinimumVelocity (60.0);
}

ViewportDragScroller::~ViewportDragScroller()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    position.removeListener (this);
}

void ViewportDragScroller::stopMomentum()
{
    // Setting the position to its current value ends the animation without moving the view.
    position.setPosition (position.getPosition());
}

void ViewportDragScroller::handlePress()
{
    stopMomentum();

    if (! listening)
    {
        juce::Desktop::getInstance().addGlobalMouseListener (this);
        listening = true;
    }
}

void ViewportDragScroller::mouseDrag (const juce::MouseEvent& e)
{
    if (e.source.getIndex() != 0)
        return;

    const auto offset = e.position - e.mouseDownPosition;

    if (! isDragging && offset.getDistanceFromOrigin() > dragThreshold)
    {
        isDragging = true;
        originalViewPos = viewport->getViewPosition();
        // Must follow the line above: this reset can call positionChanged() at once, which would
        // otherwise place the view from the previous drag's start.
        position.setPosition (0.0);
        position.beginDrag();
    }

    if (isDragging)
        position.drag ((double) offset.y);
}

void ViewportDragScroller::mouseUp (const juce::MouseEvent& e)
{
    if (e.source.getIndex() != 0)
        return;

    if (isDragging)
    {
        position.endDrag();
        isDragging = false;
    }

    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    listening = false;
}

void ViewportDragScroller::endDrag()
{
    if (isDragging)
    {
        position.endDrag();
        isDragging = false;
    }

    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    listening = false;
}

void ViewportDragScroller::positionChanged (Position&, double newPosition)
{
    // A drag of 30 pixels down takes the view from y 100 to 70, so the content follows the mouse.
    if (viewport->getViewedComponent() != nullptr)
        viewport->setViewPosition (originalViewPos.x, originalViewPos.y - (int) newPosition);
}

} // namespace tqk
