/*
 * Draws paths through a cached drop shadow and checks both the pixels that land on a canvas and
 * the shadow's own record of its render count, cached area and mask. A shadow object keeps its
 * mask between draws, so the render counts add up within a test and the order of the draws
 * matters. Changing the path or the offset must render again, while changing the colour must only
 * composite the kept mask differently. The last two tests call the static helpers for path
 * comparison and blurring directly, without a canvas.
 */
#include "TQCachedDropShadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The image starts fully transparent, so whatever alpha a test finds was put there by the shadow.
// The path itself is never filled.
struct Canvas
{
    juce::Image image { juce::Image::ARGB, 200, 200, true };

    void draw (TQCachedDropShadow& shadow, const juce::Path& path)
    {
        // The graphics context ends with this call, so its drawing is complete before a test reads
        // pixels.
        juce::Graphics g (image);
        shadow.drawForPath (g, path);
    }

    int alphaAt (int x, int y) const { return image.getPixelAt (x, y).getAlpha(); }

    int paintedPixels() const
    {
        // Counts even the faintest blurred pixel, so a result of 0 means that nothing at all was
        // drawn.
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    ++n;
        return n;
    }
};

juce::Path rectPath (float x, float y, float w, float h)
{
    juce::Path p;
    p.addRectangle (x, y, w, h);
    return p;
}

TQCachedDropShadow panelShadow()
{
    // Black at alpha 0x40 (64 of 255), radius 18 and no offset. The expected areas and alphas of
    // the tests follow from these numbers.
    return TQCachedDropShadow (juce::Colour (0x40000000), 18, {});
}
} // namespace

TEST (TQCachedDropShadow, SamePathRendersOnceAndCompositesInTheColour)
{
    auto shadow = panelShadow();
    Canvas first, second;
    const auto path = rectPath (60, 60, 80, 80);

    first.draw (shadow, path);
    second.draw (shadow, path);
    EXPECT_EQ (shadow.getNumRenders(), 1);

    // The path's bounds grow by radius + 1 = 19 on each side: 60 - 19 = 41 and 80 + 2 * 19 = 118.
    EXPECT_EQ (shadow.getCachedArea(), juce::Rectangle<int> (41, 41, 118, 118));
    EXPECT_EQ (shadow.getCachedMask().getFormat(), juce::Image::SingleChannel);
    // The centre is 40 pixels from each edge, out of reach of a radius of 18, so the mask is full
    // there and the colour's own alpha comes through.
    EXPECT_NEAR (second.alphaAt (100, 100), 0x40, 1);
    EXPECT_EQ (second.alphaAt (5, 5), 0);
    EXPECT_GT (second.alphaAt (52, 100), 0);          // the blur reaches past the edge
    EXPECT_LT (second.alphaAt (52, 100), 0x40);
    EXPECT_EQ (second.image.getPixelAt (100, 100).getRed(), 0);
    // The first canvas got the fresh rendering and the second the kept mask, and both must cover
    // the same number of pixels.
    EXPECT_EQ (first.paintedPixels(), second.paintedPixels());
}

TEST (TQCachedDropShadow, ChangedPathOrSettingsRenderAgain)
{
    auto shadow = panelShadow();
    Canvas canvas;

    // From 60.25 to 139.75 the bounds round out to 60..140, so the area starts at 41, as it would
    // for whole coordinates.
    canvas.draw (shadow, rectPath (60.25f, 60.25f, 79.5f, 79.5f));
    EXPECT_EQ (shadow.getNumRenders(), 1);

    // Same integer bounds, coordinates beyond the tolerance: a new rendering.
    canvas.draw (shadow, rectPath (60.26f, 60.25f, 79.5f, 79.5f));
    EXPECT_EQ (shadow.getNumRenders(), 2);
    EXPECT_EQ (shadow.getCachedArea().getX(), 41);

    // Within the tolerance: kept.
    canvas.draw (shadow, rectPath (60.26f, 60.25f, 79.5f, 79.5f));
    EXPECT_EQ (shadow.getNumRenders(), 2);

    // Moved by a pixel.
    canvas.draw (shadow, rectPath (61.26f, 60.25f, 79.5f, 79.5f));
    EXPECT_EQ (shadow.getNumRenders(), 3);
    // 61.26 rounds down to 61, and 61 - 19 = 42.
    EXPECT_EQ (shadow.getCachedArea().getX(), 42);

    // A new offset moves the area.
    shadow.offset = { 0, 4 };
    canvas.draw (shadow, rectPath (61.26f, 60.25f, 79.5f, 79.5f));
    EXPECT_EQ (shadow.getNumRenders(), 4);
    // The top edge at 60.25 rounds down to 60, and 60 - 19 + 4 = 45.
    EXPECT_EQ (shadow.getCachedArea().getY(), 45);

    // Only the colour: the mask is reused and drawn in the new colour.
    shadow.colour = juce::Colour (0xff0000ff);
    // A fresh canvas is needed because the earlier one already holds five shadows on top of each
    // other, which would mix into the colour read below.
    Canvas blue;
    blue.draw (shadow, rectPath (61.26f, 60.25f, 79.5f, 79.5f));
    EXPECT_EQ (shadow.getNumRenders(), 4);
    EXPECT_EQ (blue.image.getPixelAt (100, 100), juce::Colour (0xff0000ff));
}

TEST (TQCachedDropShadow, DegenerateAreasAndRadii)
{
    {
        // A tiny line with radius 0: a 2-pixel-high area, nothing drawn.
        TQCachedDropShadow shadow (juce::Colours::black, 0, {});
        juce::Path line;
        line.startNewSubPath (10.0f, 10.0f);
        line.lineTo (10.1f, 10.0f);
        Canvas canvas;
        canvas.draw (shadow, line);
        // The height of 0 grows by radius + 1 = 1 on both sides to 2, and an area that thin is
        // skipped before any mask is rendered.
        EXPECT_EQ (shadow.getNumRenders(), 0);
        EXPECT_EQ (canvas.paintedPixels(), 0);
    }
    {
        // An empty path: a 38 x 38 area whose mask stays clear.
        auto shadow = panelShadow();
        Canvas canvas;
        canvas.draw (shadow, juce::Path());
        EXPECT_EQ (shadow.getNumRenders(), 1);
        EXPECT_EQ (shadow.getCachedArea(), juce::Rectangle<int> (-19, -19, 38, 38));
        EXPECT_EQ (canvas.paintedPixels(), 0);

        // The kept mask must serve an empty path too, so emptiness alone must not be taken for a
        // missing cache.
        canvas.draw (shadow, juce::Path());
        EXPECT_EQ (shadow.getNumRenders(), 1);
    }
    {
        // The area is sized with the full radius; the blur is limited to 254.
        TQCachedDropShadow shadow (juce::Colours::black, 300, {});
        Canvas canvas;
        canvas.draw (shadow, rectPath (0, 0, 200, 200));
        // 300 + 1 pixels on each side give -301 and 200 + 602 = 802, although the blur itself
        // reaches less far.
        EXPECT_EQ (shadow.getCachedArea(), juce::Rectangle<int> (-301, -301, 802, 802));
        // The blur reaches further than the 100 pixels from the centre to an edge, so some of its
        // weight falls outside the square and even the centre stays below full alpha.
        EXPECT_GT (canvas.alphaAt (100, 100), 0);
        EXPECT_LT (canvas.alphaAt (100, 100), 255);
    }
    {
        // Absurd bounds are refused instead of allocating a giant mask.
        auto shadow = panelShadow();
        Canvas canvas;
        canvas.draw (shadow, rectPath (0, 0, 1.0e9f, 1.0e9f));
        EXPECT_EQ (shadow.getNumRenders(), 0);
    }
}

TEST (TQCachedDropShadow, PathComparison)
{
    const auto a = rectPath (10, 10, 20, 20);
    auto b = a;
    EXPECT_TRUE (TQCachedDropShadow::pathsAreEquivalent (a, b));

    // The winding rule can change which regions are filled, so equal points under another rule
    // must not share a mask.
    b.setUsingNonZeroWinding (false);
    EXPECT_FALSE (TQCachedDropShadow::pathsAreEquivalent (a, b));

    // A sub-path that is only started encloses nothing, so it counts as equal to an empty path.
    juce::Path onlyStarts;
    onlyStarts.startNewSubPath (5.0f, 5.0f);
    EXPECT_TRUE (TQCachedDropShadow::pathsAreEquivalent (juce::Path(), onlyStarts));
    EXPECT_FALSE (TQCachedDropShadow::pathsAreEquivalent (juce::Path(), a));

    // One float step at 100 is under 0.00001 and passes as equal, while a shift of 0.001 does not.
    EXPECT_TRUE (TQCachedDropShadow::pathsAreEquivalent (rectPath (100, 10, 20, 20), rectPath (std::nextafter (100.0f, 200.0f), 10, 20, 20)));
    EXPECT_FALSE (TQCachedDropShadow::pathsAreEquivalent (rectPath (100, 10, 20, 20), rectPath (100.001f, 10, 20, 20)));

    // All elements of the first path match here, so the comparison must also notice that the
    // second one goes on.
    juce::Path longer = a;
    longer.lineTo (0.0f, 0.0f);
    EXPECT_FALSE (TQCachedDropShadow::pathsAreEquivalent (a, longer));

    juce::Path curve1, curve2;
    curve1.startNewSubPath (0, 0);
    curve1.cubicTo (1, 2, 3, 4, 5, 6);
    curve2.startNewSubPath (0, 0);
    curve2.cubicTo (1, 2, 3, 4.5f, 5, 6);
    EXPECT_FALSE (TQCachedDropShadow::pathsAreEquivalent (curve1, curve2));
    // The quadratic shares the start and end points with the cubic, so the kind of element has to
    // be compared as well.
    curve2.clear();
    curve2.startNewSubPath (0, 0);
    curve2.quadraticTo (1, 2, 5, 6);
    EXPECT_FALSE (TQCachedDropShadow::pathsAreEquivalent (curve1, curve2));
}

TEST (TQCachedDropShadow, StackBlur)
{
    // Multiplier and shift together replace a division by the sum of the weights, (radius + 1)
    // squared. For radius 4, 328 / 2^13 is about 1/25, and for radius 18, 364 / 2^17 is about
    // 1/360, close to 1 / (19 * 19).
    EXPECT_EQ (TQCachedDropShadow::stackBlurMultiplier (0), 512);
    EXPECT_EQ (TQCachedDropShadow::stackBlurMultiplier (2), 456);
    EXPECT_EQ (TQCachedDropShadow::stackBlurMultiplier (4), 328);
    EXPECT_EQ (TQCachedDropShadow::stackBlurMultiplier (18), 364);
    EXPECT_EQ (TQCachedDropShadow::stackBlurMultiplier (254), 259);
    EXPECT_EQ (TQCachedDropShadow::stackBlurShift (1), 11);
    EXPECT_EQ (TQCachedDropShadow::stackBlurShift (4), 13);
    EXPECT_EQ (TQCachedDropShadow::stackBlurShift (18), 17);
    EXPECT_EQ (TQCachedDropShadow::stackBlurShift (254), 24);

    // A uniform mask stays uniform.
    juce::Image full (juce::Image::SingleChannel, 20, 12, true);
    full.clear (full.getBounds(), juce::Colours::white);
    // This holds up to the borders only if the blur does not count pixels beyond the image as
    // empty, and if its rounding loses nothing at 255.
    TQCachedDropShadow::stackBlur (full, 5);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ (full.getPixelAt (x, y).getAlpha(), 255) << x << "," << y;

    // One bright pixel spreads symmetrically, its weight falling off with distance.
    juce::Image dot (juce::Image::SingleChannel, 41, 41, true);
    dot.setPixelAt (20, 20, juce::Colours::white);
    TQCachedDropShadow::stackBlur (dot, 1);    // limited to radius 2
    EXPECT_GT (dot.getPixelAt (20, 20).getAlpha(), dot.getPixelAt (21, 20).getAlpha());
    EXPECT_EQ (dot.getPixelAt (18, 20).getAlpha(), dot.getPixelAt (22, 20).getAlpha());
    EXPECT_EQ (dot.getPixelAt (20, 18).getAlpha(), dot.getPixelAt (20, 22).getAlpha());
    // Three pixels from the centre lies just outside radius 2, so no weight may arrive there.
    EXPECT_EQ (dot.getPixelAt (17, 20).getAlpha(), 0);
    // 255 * 3/9 * 3/9 = 28 at the centre for radius 2 (weights 1, 2, 3, 2, 1 over 9).
    EXPECT_NEAR (dot.getPixelAt (20, 20).getAlpha(), 28, 1);
}
