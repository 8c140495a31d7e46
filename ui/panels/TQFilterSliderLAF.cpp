/*
 * Paints a linear slider as one rounded bar whose size is taken from the slider, not from the
 * rectangle passed in.
 */
#include "TQFilterSliderLAF.h"

juce::Rectangle<float> TQFilterSliderLAF::barBounds (float W, float H) noexcept
{
    // For a 100 by 20 slider the margins are 0.5 and 6.7, which leaves a bar of 99 by 6.6.
    const auto dx = W * 0.5f / 100.0f, dy = H * 33.5f / 100.0f;
    return { dx, dy, juce::jmax (0.0f, W - 2.0f * dx), juce::jmax (0.0f, H - 2.0f * dy) };
}

void TQFilterSliderLAF::drawLinearSlider (juce::Graphics& g, int, int, int, int, float sliderPos, float, float,
                                          juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto bar = barBounds ((float) slider.getWidth(), (float) slider.getHeight());
    const auto corner = juce::jmin (bar.getHeight() * 0.49f, bar.getHeight() * 0.5f, bar.getWidth() * 0.5f);

    juce::Path outline;
    outline.addRoundedRectangle (bar, corner);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (outline);
    g.setColour (juce::Colour (barColour));
    g.fillPath (outline);

    // At the minimum nothing is filled, whatever sliderPos says.
    if (slider.getValue() > slider.getMinimum())
    {
        // The clamp keeps the fill inside the bar.
        const auto fillWidth = juce::jlimit (0.0f, bar.getWidth(), sliderPos);

        if (fillWidth > 0.0f)
        {
            g.setColour (juce::Colour (fillColour));
            g.fillRoundedRectangle (bar.withWidth (fillWidth), bar.getHeight() * 0.49f);
        }
    }
}
