#pragma once

#include "TQCaptionedStepper.h"

/** A caption and a percentage stepper ("FADE IN", "FADE OUT" of the sample editor). */
class TQFadeComponent : public TQCaptionedStepper
{
public:
    TQFadeComponent (TQManager& manager, juce::String caption, const juce::Range<int>& range);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQFadeComponent)
};
