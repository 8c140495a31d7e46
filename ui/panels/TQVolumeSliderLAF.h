#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of a mixer fader: a narrow dark track, a rounded thumb in the slider's thumb
    colour and the value as a whole percentage riding beside the thumb. */
class TQVolumeSliderLAF : public juce::LookAndFeel_V4
{
public:
    static constexpr juce::uint32 trackColour = 0xff292a39;
    static constexpr juce::uint32 textColour = 0xffebebeb;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;

    /** The percentage a value shows: the nearest whole percent, so that each step of one
        percent reads as itself. */
    static int percentOf (double value) noexcept;

    /** The parts of a fader of that size at that value. */
    static juce::Rectangle<float> trackBounds (float width, float height) noexcept;
    static juce::Rectangle<float> thumbBounds (float width, float height, double value) noexcept;
    static juce::Rectangle<int> labelBounds (float width, float height, double value) noexcept;
};
