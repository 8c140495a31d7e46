#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the track-number button of a library lane: a sample icon with the number at
    its lower right, on a dark box while the button is held or lit. */
class TQTrackButtonLAF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override;
};
