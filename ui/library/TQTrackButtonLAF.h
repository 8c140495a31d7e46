#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of a library lane's track-number button: lit while held or while its toggle is on
    (its track's sample sounds), with the sample mark and the number. */
class TQTrackButtonLAF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool) override;
};
