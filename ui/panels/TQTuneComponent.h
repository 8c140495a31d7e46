#pragma once

#include "TQButton.h"
#include "TQDiceSliderLAF.h"
#include "TQPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The sample editor's "TUNE": the tuning in semitones (-24 to 24) in a value box between a
    left and a right arrow. Knows no model: its owner listens to the slider. */
class TQTuneComponent : public juce::Component
{
public:
    static constexpr int minimumTune = -24;
    static constexpr int maximumTune = 24;
    static constexpr juce::uint32 backgroundColour = 0xff3b3c53;
    static constexpr juce::uint32 captionColour = 0xffb3b5c5;
    static constexpr juce::uint32 valueColour = 0xffff6e81;

    TQTuneComponent();
    ~TQTuneComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Slider& getSlider() noexcept              { return valueSlider; }
    TQDrawableButton& getLeftArrow() noexcept       { return leftArrow; }
    TQDrawableButton& getRightArrow() noexcept      { return rightArrow; }

    /** One step up or down, as the arrows do; nothing at the limit. */
    void step (int direction);

    /** Set by an arrow's step, read and cleared by the owner when it handles the change. */
    bool changedByArrow = false;

private:
    TQDiceSliderLAF look;
    juce::Slider valueSlider { juce::Slider::LinearBarVertical, juce::Slider::TextBoxBelow };
    TQDrawableButton rightArrow { TQPalette::transparent };
    TQDrawableButton leftArrow { TQPalette::transparent };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQTuneComponent)
};
