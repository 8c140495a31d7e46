/*
 * Ties one toggle and one stepper pair to the dice of the shown track, listening to the manager
 * for the selection and to the dice for their values.
 */
#pragma once

#include "TQFixedPitchRangeStepper.h"
#include "TQManager.h"
#include "TQStepsActiveButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** "CUSTOM RANGE": the pitch range that the dice may use, with its toggle. */
class TQFixedPitchRangeComponent : public juce::Component,
                                   public TQManager::Listener,
                                   public TQDice::Listener
{
public:
    explicit TQFixedPitchRangeComponent (TQManager& manager);
    ~TQFixedPitchRangeComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void selectedTrackChanged (std::uint8_t selected) override;
    void fixedPitchRangeActiveChanged (std::uint8_t track, bool on, bool) override;
    void fixedPitchRangeChanged (std::uint8_t track, juce::Range<int> range, bool) override;

    TQManager& manager;
    /* Zero-based, and 0 also while all tracks are selected. The steppers hold a reference to it,
       so it is declared before them and outlives them. */
    std::uint8_t trackIndex = 0;
    std::unique_ptr<TQStepsActiveButton> toggle;
    std::unique_ptr<TQFixedPitchRangeStepper> steppers;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQFixedPitchRangeComponent)
};
