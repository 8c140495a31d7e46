#pragma once

#include "TQPalette.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** Paints the soft drop shadow of a shape (behind the main dice); never takes the mouse. */
class TQShadow : public juce::Component
{
public:
    explicit TQShadow (juce::Colour background);

    /** The outline whose shadow is drawn, in this component's coordinates. */
    juce::Path shape;

    const juce::DropShadow& getShadow() const noexcept   { return shadow; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::DropShadow shadow { TQPalette::softShadow, 15, { 0, 0 } };
    juce::Colour background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQShadow)
};
