#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A round toggle with a caption beside it ("ALL STEPS", "CUSTOM RANGE"). */
class TQStepsActiveButton : public juce::Button
{
public:
    explicit TQStepsActiveButton (juce::String label);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    const juce::String label;
};
