#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the sample editor's cutoff and resonance sliders: a thin rounded bar, dark,
    filled in light from its left end up to the value. Draws from the slider's own size. */
class TQFilterSliderLAF : public juce::LookAndFeel_V4
{
public:
    static constexpr juce::uint32 barColour = 0xff252533;
    static constexpr juce::uint32 fillColour = 0xffc9ccdb;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;

    /** The bar inside a slider of that size. */
    static juce::Rectangle<float> barBounds (float width, float height) noexcept;
};
