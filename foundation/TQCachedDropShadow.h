#pragma once

#include <juce_graphics/juce_graphics.h>

/** A soft drop shadow under a path that keeps its blurred mask between paints: the mask
    is rendered and blurred again only when the path or the area it covers changes;
    otherwise a paint only composites the kept mask in the shadow colour.

    One object belongs to one painting component. Message thread only. */
class TQCachedDropShadow
{
public:
    TQCachedDropShadow() = default;
    TQCachedDropShadow (juce::Colour shadowColour, int blurRadius, juce::Point<int> shadowOffset) noexcept
        : colour (shadowColour), radius (blurRadius), offset (shadowOffset)
    {
    }

    /** Draws the shadow of the path into the context. */
    void drawForPath (juce::Graphics& g, const juce::Path& path);

    /** Colour of the shadow, applied when compositing (changing it needs no new mask). */
    juce::Colour colour { 0x90000000 };
    /** Blur radius in pixels (the blur itself is limited to 2 to 254). */
    int radius = 4;
    /** Displacement of the shadow from the path. */
    juce::Point<int> offset;

    /** The area covered by the kept mask, in the painting component's coordinates. */
    juce::Rectangle<int> getCachedArea() const noexcept   { return lastArea; }
    /** The kept single-channel mask (null before the first rendering). */
    const juce::Image& getCachedMask() const noexcept     { return image; }
    /** How many times a mask has been rendered and blurred. */
    int getNumRenders() const noexcept                    { return numRenders; }

    /** The same-path test of the cache: winding rules equal, both empty or element by
        element equal within float tolerance. */
    static bool pathsAreEquivalent (const juce::Path& a, const juce::Path& b);

    /** Blurs a single-channel image in place with the stack blur at the given radius
        (limited to 2 to 254). */
    static void stackBlur (juce::Image& singleChannelImage, int blurRadius);

    /** The stack blur's multiplier and shift for a radius 0 to 254. */
    static int stackBlurMultiplier (int blurRadius) noexcept;
    static int stackBlurShift (int blurRadius) noexcept;

private:
    juce::Path lastPath;
    juce::Rectangle<int> lastArea;
    juce::Image image;
    int numRenders = 0;
};
