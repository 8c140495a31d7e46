#pragma once

#include "TQPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A row of a library folder tree that runs a command when clicked ("Import Pack +",
    "Download Factory Soundset", "Add Folder +"): its caption in the tree's row font, indented
    by 4 % of the library panel's width, brighter over a highlight while under the mouse. */
class TQBrowserRowButton : public juce::Button
{
public:
    /** The caption is also the button's name; the panel's width sets the indent. */
    TQBrowserRowButton (const juce::String& caption, const juce::Component& panel);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Colour highlightColour { TQPalette::listBackground };
    juce::Colour textColour { TQPalette::secondaryText };
    juce::Colour highlightedTextColour { TQPalette::text };

private:
    const juce::Component& panel;
};
