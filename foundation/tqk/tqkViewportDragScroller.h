#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tqk
{

/** Scrolls a list's viewport vertically when the user drags its content, with momentum
    after release, as on a touch screen, while a short press still reaches the items.

    The owning list calls handlePress() on a mouse press in its items; from then on the
    scroller follows the drag and the release as a global mouse listener. A drag scrolls
    only once it has moved more than 8 pixels from the press. Only the main mouse source
    (index 0) is followed. Message thread only. */
class ViewportDragScroller : private juce::AnimatedPosition<juce::AnimatedPositionBehaviours::ContinuousWithMomentum>::Listener,
                             public juce::MouseListener
{
public:
    using Position = juce::AnimatedPosition<juce::AnimatedPositionBehaviours::ContinuousWithMomentum>;

    explicit ViewportDragScroller (juce::Viewport& viewportToScroll);
    ~ViewportDragScroller() override;

    /** Called by the list on a mouse press: stops any momentum and starts following the
        mouse wherever it goes until the release. */
    void handlePress();

    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Lets go of the mouse before its release (a list that starts a drag of its items on a
        long press): a running drag ends into its momentum and the mouse is no longer followed. */
    void endDrag();

    /** True once a drag has passed the threshold and scrolls. */
    bool isDraggingNow() const noexcept     { return isDragging; }

    /** The pixel distance a press must move before it scrolls. */
    static constexpr float dragThreshold = 8.0f;

private:
    void positionChanged (Position&, double newPosition) override;
    void stopMomentum();

    juce::Viewport* viewport = nullptr;
    Position position;
    juce::Point<int> originalViewPos;
    bool isDragging = false;
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewportDragScroller)
};

} // namespace tqk
