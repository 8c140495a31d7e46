#pragma once

#include "TQPalette.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** What the picker popups (scale and track icon) build alike: the scrolling window over their
    grid, their SELECT and CLOSE buttons and their shadow. */
namespace tqpicker
{
/** Shows the grid in the viewport, scrolled by dragging, with a thumb of that colour. */
inline void addGridViewport (juce::Component& popup, juce::Viewport& viewport, juce::Component& grid,
                             juce::Colour thumb, juce::LookAndFeel& viewportLook)
{
    viewport.setViewedComponent (&grid, false);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, thumb);
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, TQPalette::textBox);
    viewport.setLookAndFeel (&viewportLook);
    popup.addAndMakeVisible (viewport);
}

/** Adds the two buttons, which never take the keyboard focus, and casts the popup's shadow. */
inline void addButtonsAndShadow (juce::Component& popup, juce::Button& select, juce::Button& close,
                                 juce::DropShadowEffect& shadow)
{
    select.setWantsKeyboardFocus (false);
    close.setWantsKeyboardFocus (false);
    popup.addAndMakeVisible (select);
    popup.addAndMakeVisible (close);

    shadow.setShadowProperties (juce::DropShadow (TQPalette::popupShadow, 5, { 3, 3 }));
    popup.setComponentEffect (&shadow);
}

/** Lets go of the shadow, the viewport's look and its grid, and the popup's own look. */
inline void tearDown (juce::Component& popup, juce::Viewport& viewport)
{
    popup.setComponentEffect (nullptr);
    viewport.setLookAndFeel (nullptr);
    viewport.setViewedComponent (nullptr, false);
    popup.setLookAndFeel (nullptr);
}
} // namespace tqpicker
