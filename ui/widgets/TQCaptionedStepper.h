#pragma once

#include "TQStepper.h"

/** A caption and a value stepper of whole numbers, both set up alike: the caption in capitals
    without a border, centred, in its own colour; the stepper typed in digits, dragged
    vertically. Those that derive from it lay the two out and paint what lies behind them. */
class TQCaptionedStepper : public juce::Component
{
public:
    TQCaptionedStepper (TQManager& manager, juce::String caption, const juce::Range<int>& range,
                        juce::Colour captionColour);

    juce::Label& getCaptionLabel() noexcept   { return captionLabel; }

    juce::Label captionLabel;
    TQStepper stepper;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQCaptionedStepper)
};
