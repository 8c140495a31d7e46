#pragma once

#include "TQPalette.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** A flat button look: a rounded background and a centred caption, each in one colour while
    the button is toggled on or held down and in another otherwise. The preset rows' load
    buttons and the header's preset controller use it. */
class TQPlainButtonLAF : public juce::LookAndFeel_V4
{
public:
    juce::Colour backgroundOnColour { TQPalette::transparent };
    juce::Colour backgroundOffColour { TQPalette::transparent };
    juce::Colour textOnColour { TQPalette::text };
    juce::Colour textOffColour { TQPalette::secondaryText };
    int fontHeightPercent = 36;   // of the button height
    int cornerPercent = 5;        // of the button height

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted, bool down) override;
    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&, bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

private:
    void fillBackground (juce::Graphics&, juce::Button&, bool down) const;
};
