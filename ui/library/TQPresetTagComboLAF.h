#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the buttons that show a genre tag: a thin rounded outline, an optional arrow
    and the tag's name. */
class TQPresetTagComboLAF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool) override;

    bool drawOutline = true;
    bool drawArrow = true;
    float textHeightPercent = 60.0f;
};
