/*
 * Declares one look for two kinds of toggle button, the kind being chosen at construction; the
 * background and text drawing both read that flag at each paint.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of a row's "S" and "M" buttons. */
class TQSoloMuteButtonLAF : public juce::LookAndFeel_V4
{
public:
    explicit TQSoloMuteButtonLAF (bool solo) : isSolo (solo) {}

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool) override;

    bool isSolo;
};
