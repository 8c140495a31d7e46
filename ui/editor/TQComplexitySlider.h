#pragma once

#include "TQComplexitySliderLAF.h"

class TQManager;

/** The global complexity, 0 to 100, with its percentage; in the plug-ins also host parameter 83. */
class TQComplexitySlider : public juce::Component,
                           public juce::Slider::Listener
{
public:
    explicit TQComplexitySlider (TQManager& manager);
    ~TQComplexitySlider() override;

    TQComplexitySliderLAF look;
    juce::Slider slider;
    juce::Label valueLabel;

    void sliderValueChanged (juce::Slider* s) override;
    void resized() override;
    void enablementChanged() override;

private:
    TQManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQComplexitySlider)
};
