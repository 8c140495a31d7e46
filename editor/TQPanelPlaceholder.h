#pragma once

#include "TQButton.h"
#include "TQDefaultLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Holds the place of a panel that is not built yet: the right size, the program's background
    and the panel's name, faint. */
class TQPanelPlaceholder : public juce::Component
{
public:
    TQPanelPlaceholder (const juce::String& name, juce::ColourGradient* gradient = nullptr);

    void paint (juce::Graphics& g) override;

private:
    juce::ColourGradient* gradient;
};

/** The info overlay's place: the whole panel is a button that closes it. */
class TQInfoPlaceholder : public juce::Button
{
public:
    explicit TQInfoPlaceholder (juce::ColourGradient& gradient);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::ColourGradient& gradient;
};
