#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace tqtest
{
/** The smallest rectangle holding every pixel of the image's area that the test accepts:
    what a text or an icon really covers once drawn. Empty when no pixel is accepted. */
inline juce::Rectangle<int> inkBounds (const juce::Image& image, std::function<bool (juce::Colour)> isInk,
                                       juce::Rectangle<int> area = {})
{
    if (area.isEmpty())
        area = image.getBounds();

    area = area.getIntersection (image.getBounds());
    int left = area.getRight(), top = area.getBottom(), right = area.getX(), bottom = area.getY();

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isInk (image.getPixelAt (x, y)))
            {
                left = juce::jmin (left, x);
                top = juce::jmin (top, y);
                right = juce::jmax (right, x + 1);
                bottom = juce::jmax (bottom, y + 1);
            }

    return right > left && bottom > top ? juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom)
                                        : juce::Rectangle<int>();
}

/** True for a pixel close to the colour, channel by channel. */
inline std::function<bool (juce::Colour)> near (juce::Colour c, int tolerance)
{
    return [c, tolerance] (juce::Colour p)
    {
        return std::abs (p.getRed() - c.getRed()) <= tolerance && std::abs (p.getGreen() - c.getGreen()) <= tolerance
            && std::abs (p.getBlue() - c.getBlue()) <= tolerance;
    };
}
} // namespace tqtest
