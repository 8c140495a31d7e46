/*
 * Declares a button that owns its two labels and recolours them on paint.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An "ON" / "OFF" switch; clicks anywhere flip it. */
class TQActiveToggle : public juce::Button
{
public:
    TQActiveToggle();

    /* A text colour set through these references lasts only until the next paint, which sets both
       again. */
    juce::Label& getOnLabel() noexcept    { return onLabel; }
    juce::Label& getOffLabel() noexcept   { return offLabel; }

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void resized() override;

private:
    juce::Label onLabel, offLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQActiveToggle)
};
