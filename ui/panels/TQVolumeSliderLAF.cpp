/*
 * Paints a mixer fader from the slider's own size and value, ignoring the positions JUCE passes
 * in. The static geometry methods build on one another: the thumb is placed within the track, and
 * the label follows the thumb.
 */
#include "TQVolumeSliderLAF.h"

#include "TQResources.h"

int TQVolumeSliderLAF::percentOf (double value) noexcept
{
    return juce::jlimit (0, 100, juce::roundToInt (value * 100.0));
}

juce::Rectangle<float> TQVolumeSliderLAF::trackBounds (float W, float H) noexcept
{
    const auto tw = juce::jmax (0.0f, W - 2.0f * (W * 0.425f));
    return { W * 0.4125f - tw * 0.5f, 0.0f, tw, H };
}

// The thumb's travel leaves one percent of the height free at both ends. At a height of 200 it is
// 13 high, with its top at 2 for value 1, at 185 for value 0 and at 20.3 for 0.9.
juce::Rectangle<float> TQVolumeSliderLAF::thumbBounds (float W, float H, double value) noexcept
{
    const auto track = trackBounds (W, H);
    const auto v = (float) juce::jlimit (0.0, 1.0, value);
    const auto th = H * 0.065f;
    const auto inset = W * 0.05f;
    const auto y = (1.0f - v) * (H - th - H * 0.02f) + H * 0.01f;
    return { track.getX() + inset, y, juce::jmax (0.0f, track.getWidth() - 2.0f * inset), th };
}

juce::Rectangle<int> TQVolumeSliderLAF::labelBounds (float W, float H, double value) noexcept
{
    const auto p = percentOf (value);
    auto ty = thumbBounds (W, H, value).getY();

    // Near the ends the label leaves the thumb: below 4 percent it sits at the very bottom, at 100
    // percent at the very top.
    if (p < 4)
        ty = H * 0.96f;
    else if (p == 100)
        ty = 0.0f;

    return { juce::roundToInt (W * 0.182f), juce::roundToInt (ty), juce::roundToInt (W * 0.842f), juce::roundToInt (H * 0.1f) };
}

void TQVolumeSliderLAF::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                          juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto W = (float) slider.getWidth(), H = (float) slider.getHeight();
    const auto v = slider.getValue();

    const auto track = trackBounds (W, H);
    g.setColour (juce::Colour (trackColour));
    g.fillRoundedRectangle (track, track.getWidth() * 0.45f);

    const auto thumb = thumbBounds (W, H, v);
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillRoundedRectangle (thumb, thumb.getWidth() * 0.5f);

    g.setColour (juce::Colour (textColour));
    g.setFont (TQResources::getNexaBoldFont (H * 0.04f, 0.1f));
    g.drawFittedText (juce::String (percentOf (v)) + "%", labelBounds (W, H, v), juce::Justification::topRight, 1);
}
