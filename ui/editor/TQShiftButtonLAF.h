#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the shift arrows: an arrow icon, lighter while held. */
class TQShiftButtonLAF : public juce::LookAndFeel_V4
{
public:
    explicit TQShiftButtonLAF (bool left) : isLeft (left) {}

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}

    bool isLeft;
};
