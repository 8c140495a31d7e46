/*
 * Draws the slider as a thin image band with a larger round thumb. Both images are stretched over
 * the whole band and clipped at the thumb, so a move uncovers more of one and less of the other
 * without squeezing either. If one image is missing, only the thumb is drawn.
 */
#include "TQComplexitySliderLAF.h"

#include "TQPalette.h"
#include "TQResources.h"

void TQComplexitySliderLAF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float pos,
                                              float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // For a slider and area 40 high, bh is 26, by is 7 and inset is 8, so the band is 10 high from
    // 15, and the thumb is 20.8 across.
    const auto bh = (float) height * 0.65f;
    const auto by = (float) y + (float) height / 2.0f - bh / 2.0f;
    const auto inset = (float) slider.getHeight() * trackInsetPercent / 100.0f;
    const juce::Rectangle<float> image ((float) x, by + inset, (float) juce::jmax (0, width), juce::jmax (0.0f, bh - 2.0f * inset));

    auto* off = TQResources::getIcon ("complexity_slider_background_off");
    auto* on = TQResources::getIcon ("complexity_slider_background_on");

    if (off != nullptr && on != nullptr)
    {
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (juce::Rectangle<float> (pos, image.getY(), juce::jmax (0.0f, image.getRight() - pos),
                                                        image.getHeight()).getSmallestIntegerContainer());
            off->drawWithin (g, image, juce::RectanglePlacement::fillDestination, 1.0f);
        }
        {
            // Each clip has its own saved state; otherwise the second would be cut down by the
            // first. Clips round outwards to whole pixels, so both may cover the thumb's pixel
            // column, where the image drawn last wins.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (juce::Rectangle<float> (juce::jmin (pos, (float) x), image.getY(), juce::jmax (0.0f, pos - (float) x),
                                                        image.getHeight()).getSmallestIntegerContainer());
            on->drawWithin (g, image, juce::RectanglePlacement::fillDestination, 1.0f);
        }
    }

    const auto d = bh * 0.8f;
    g.setColour (TQPalette::brightText);
    g.fillEllipse (pos - d / 2.0f, by + bh / 2.0f - d / 2.0f, d, d);
}
