#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The complexity bar: the "on" image left of the thumb, the "off" image right of it, and a
    round thumb. */
class TQComplexitySliderLAF : public juce::LookAndFeel_V4
{
public:
    TQComplexitySliderLAF() = default;

    /** The vertical inset of the image band, percent of the slider's height. */
    float trackInsetPercent = 20.0f;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;

    JUCE_DECLARE_NON_COPYABLE (TQComplexitySliderLAF)
};
