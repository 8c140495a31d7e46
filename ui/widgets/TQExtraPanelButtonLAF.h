/*
 * Holds the colours and proportions that the two draw overrides read each time they paint, as
 * plain fields that can be set directly.
 */
#pragma once

#include "TQPalette.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** Rounded text buttons of the settings and export panels. */
class TQExtraPanelButtonLAF : public juce::LookAndFeel_V4
{
public:
    TQExtraPanelButtonLAF() = default;

    float cornerSizePercent = 50.0f;
    juce::Colour offColour { TQPalette::pressedFill };
    // The same fill as offColour, so by default only the caption's colour shows the on state.
    juce::Colour onColour { TQPalette::pressedFill };
    juce::Colour textColour { TQPalette::text };
    juce::Colour onTextColour { TQPalette::accentRed };
    float fontSizePercent = 30.0f;

    // The same settings under the names the panels use.
    float& cornerPercent = cornerSizePercent;
    juce::Colour& backgroundColour = offColour;
    juce::Colour& backgroundOnColour = onColour;
    juce::Colour& textOnColour = onTextColour;
    float& fontPercent = fontSizePercent;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOverButton, bool isButtonDown) override;

    // A copied reference would still point at the first object's field, so copying stays ruled
    // out.
    JUCE_DECLARE_NON_COPYABLE (TQExtraPanelButtonLAF)
};
