/*
 * Replaces the background and text drawing of JUCE's V4 look for a button; it adds no state, so on
 * or off is read from the button itself.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the transport's "SYNC" toggle. */
class TQSequencerModeLAF : public juce::LookAndFeel_V4
{
public:
    TQSequencerModeLAF() = default;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                               bool isMouseOver, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOver, bool isButtonDown) override;

    JUCE_DECLARE_NON_COPYABLE (TQSequencerModeLAF)
};
