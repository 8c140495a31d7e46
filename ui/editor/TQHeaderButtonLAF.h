#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The text look of the header panel's text buttons. */
class TQHeaderButtonLAF : public juce::LookAndFeel_V4
{
public:
    TQHeaderButtonLAF() = default;

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOver, bool isButtonDown) override;

    JUCE_DECLARE_NON_COPYABLE (TQHeaderButtonLAF)
};
