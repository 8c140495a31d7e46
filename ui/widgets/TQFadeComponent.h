#pragma once

#include "TQStepper.h"

/** A caption and a percentage stepper ("FADE IN", "FADE OUT" of the sample editor). */
class TQFadeComponent : public juce::Component
{
public:
    TQFadeComponent (TQManager& manager, juce::String caption, const juce::Range<int>& range);

    juce::Label& getCaptionLabel() noexcept   { return captionLabel; }

    juce::Label captionLabel;
    TQStepper stepper;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQFadeComponent)
};
