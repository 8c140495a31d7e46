#pragma once

#include "TQPalette.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the performance panel's option buttons: a dark rounded face, a red-brown inner
    face while on or pressed, and a caption that turns red with it. */
class TQPerfKeyboardButtonLAF : public juce::LookAndFeel_V4
{
public:
    juce::Colour faceColour { TQPalette::buttonFill };
    juce::Colour onFaceColour { TQPalette::accent };
    juce::Colour textColour { TQPalette::greyText };
    juce::Colour textOnColour { TQPalette::accentRed };
    float cornerPercent = 15.0f;
    float insetPercent = 6.0f;
    float fontPercent = 45.0f;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
};
