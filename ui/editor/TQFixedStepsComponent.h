#pragma once

#include "TQManager.h"
#include "TQStepper.h"
#include "TQStepsActiveButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** "ALL STEPS": fixes one value of the current lane for every step of the affected tracks,
    with its value beside it. */
class TQFixedStepsComponent : public juce::Component,
                              public TQManager::Listener,
                              public TQDice::Listener
{
public:
    explicit TQFixedStepsComponent (TQManager& manager);
    ~TQFixedStepsComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void sequencerModeChanged (TQSequencerMode lane) override;
    void selectedTrackChanged (std::uint8_t selected) override;
    void fixedValueActiveChanged (std::uint8_t track, TQSequencerMode lane, bool active, bool) override;
    void fixedValueChanged (std::uint8_t track, TQSequencerMode lane, std::int32_t value, bool) override;

    /** The flag of the lane: the selected track's, or, while all are selected, whether all
        eight dice have it. */
    bool isFixedValueActive (TQSequencerMode lane) const;

    /** The fixed-value range of a lane. */
    static juce::Range<int> laneRange (TQSequencerMode lane) noexcept;

    /** The text the value of a lane shows. */
    static juce::String valueText (TQSequencerMode lane, int value);

    TQManager& manager;
    std::uint8_t trackIndex = 0;
    std::unique_ptr<TQStepsActiveButton> toggle;
    std::unique_ptr<TQStepper> stepper;

private:
    int fixedValueOf (int track, TQSequencerMode lane) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQFixedStepsComponent)
};
