/*
 * A button with two child labels as captions; the button's own toggle state is what tells which
 * side is chosen.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A two-caption switch ("CC" / "KEY", "TOGGLE" / "BUTTON"); clicks anywhere flip it. */
class TQMidiToggle : public juce::Button
{
public:
    TQMidiToggle (juce::String leftCaption, juce::String rightCaption);

    /* paintButton() sets the labels' text colour and resized() their font, so either one set from
       outside is replaced. */
    juce::Label& getLeftLabel() noexcept    { return leftLabel; }
    juce::Label& getRightLabel() noexcept   { return rightLabel; }

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void resized() override;

private:
    juce::Label leftLabel, rightLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQMidiToggle)
};
