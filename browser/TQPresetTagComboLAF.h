#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the buttons that show a genre tag: an outlined pill, an optional arrow at the
    right and the tag's name. The button's state does not change the look. */
class TQPresetTagComboLAF : public juce::LookAndFeel_V4
{
public:
    bool drawOutline = true;
    bool drawArrow = true;
    float textHeightPercent = 60.0f;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override;
};
