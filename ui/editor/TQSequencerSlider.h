#pragma once

#include "TQCaptionedStepper.h"

/** A caption beside a value stepper ("Delay" and "Swing" of the sequencer). */
class TQSequencerSlider : public TQCaptionedStepper
{
public:
    TQSequencerSlider (TQManager& manager, juce::String caption, const juce::Range<int>& range);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQSequencerSlider)
};
