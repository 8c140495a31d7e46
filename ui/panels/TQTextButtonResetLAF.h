#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the mixer's "RESET": a pill with its caption, red while pressed. */
class TQTextButtonResetLAF : public juce::LookAndFeel_V4
{
public:
    static constexpr juce::uint32 pillColour = 0xff474963;
    static constexpr juce::uint32 textColour = 0xffc9ccdb;
    static constexpr juce::uint32 textDownColour = 0xffff6e81;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
};
