#pragma once

#include "TQStepper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TQManager;

/** The lowest and the highest note of the custom pitch range, as two note-name steppers;
    each keeps the other out of its way. */
class TQFixedPitchRangeStepper : public juce::Component
{
public:
    TQFixedPitchRangeStepper (TQManager& manager, std::uint8_t& trackIndex);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Shows a range without storing it. */
    void setPitchRange (juce::Range<int> range);

    TQManager& manager;
    std::uint8_t& trackIndex;
    std::unique_ptr<TQStepper> lowStepper, highStepper;

private:
    juce::Range<int> shownDiceRange() const;
    void storeRange (int low, int high);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQFixedPitchRangeStepper)
};
