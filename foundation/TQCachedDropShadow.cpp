/*
 * Renders a path as a blurred single-channel mask and composites it in a flat colour, reusing the
 * mask while its inputs hold. drawForPath derives the padded pixel area from the path bounds,
 * offset and radius, then compares area and path with those of the last rendering. On a mismatch
 * it fills the path into a new mask, has stackBlur run blurLine over the rows and then the
 * columns, and stores mask, area and path together as the new cache state. The blur replaces
 * division by a multiply and shift from tables built at compile time.
 */
#include "TQCachedDropShadow.h"
#include "TQResources.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // A mask larger than this (in pixels) is not rendered: such an area can only come
    // from a path with absurd bounds, and allocating it would exhaust memory.
    constexpr juce::int64 maxMaskPixels = (juce::int64) 1 << 26;

    struct BlurTables
    {
        // mul / 2^shr approximates 1 / (r + 1)^2, the reciprocal of the stack's total
        // weight, with mul in (256, 512] rounded up: the standard StackBlur tables.
        constexpr BlurTables()
        {
            for (int r = 0; r < 255; ++r)
            {
                const juce::int64 divisor = (juce::int64) (r + 1) * (r + 1);
                int s = 0;
                juce::int64 m = 0;

                // Takes the smallest shift whose rounded-up quotient exceeds 256; the quotient one
                // shift lower was at most 256, so this one is at most 512. For r = 2 the divisor
                // is 9: 2^11 gives 228, 2^12 gives 456, so mul is 456 and shr is 12.
                for (s = 0; s < 40; ++s)
                {
                    const juce::int64 power = (juce::int64) 1 << s;
                    m = (power + divisor - 1) / divisor;

                    if (m > 256)
                        break;
                }

                mul[(size_t) r] = (int) m;
                shr[(size_t) r] = s;
            }
        }

        std::array<int, 255> mul {};
        std::array<int, 255> shr {};
    };

    constexpr BlurTables blurTables;

    static_assert (blurTables.mul[0] == 512 && blurTables.mul[1] == 512 && blurTables.mul[2] == 456
                   && blurTables.mul[3] == 512 && blurTables.mul[4] == 328 && blurTables.mul[254] == 259);
    static_assert (blurTables.shr[0] == 9 && blurTables.shr[1] == 11 && blurTables.shr[2] == 12
                   && blurTables.shr[3] == 13 && blurTables.shr[4] == 13 && blurTables.shr[254] == 24);

    int saturate (double v) noexcept
    {
        // The negated comparison also catches NaN, which would be undefined behaviour in the cast
        // below.
        if (! (v > (double) std::numeric_limits<int>::min()))
            return std::numeric_limits<int>::min();

        if (v >= (double) std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();

        return (int) v;
    }

    int clampToInt (juce::int64 v) noexcept
    {
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(), v);
    }

    bool approximatelyEqual (float a, float b) noexcept
    {
        // Infinities match only with the same sign, and NaN matches nothing, not even itself.
        if (! std::isfinite (a) || ! std::isfinite (b))
            return a == b;

        const auto diff = std::abs (a - b);

        // Near zero the relative tolerance below shrinks towards nothing, so tiny differences are
        // accepted here first.
        if (diff <= std::numeric_limits<float>::min())
            return true;

        return diff <= std::max (std::abs (a), std::abs (b)) * std::numeric_limits<float>::epsilon();
    }

    // Blurs one row or column in place with triangular weights 1 to r + 1 and back to 1, at
    // constant cost per pixel whatever the radius. The stack is a ring of the 2r + 1 original
    // values around the current pixel, needed because pixels to the left are already overwritten.
    // sumOut covers the centre and older entries, sumIn the newer ones. The stack must hold at
    // least 2r + 1 entries.
    void blurLine (juce::uint8* first, int count, int step, int r, int mul, int shr, std::vector<juce::uint32>& stack)
    {
        if (count <= 0)
            return;

        const int div = 2 * r + 1;
        const auto last = count - 1;
        const auto pixel = [first, step] (int i) -> juce::uint32 { return first[(size_t) i * (size_t) step]; };

        juce::uint64 sum = 0, sumIn = 0, sumOut = 0;

        const auto p0 = pixel (0);

        // Pixels before the start count as copies of the first one, so edges do not fade; the loop
        // below repeats the last pixel in the same way.
        for (int i = 0; i <= r; ++i)
        {
            stack[(size_t) i] = p0;
            sum += (juce::uint64) p0 * (juce::uint64) (i + 1);
            sumOut += p0;
        }

        for (int i = 1; i <= r; ++i)
        {
            const auto p = pixel (std::min (i, last));
            stack[(size_t) (i + r)] = p;
            sum += (juce::uint64) p * (juce::uint64) (r + 1 - i);
            sumIn += p;
        }

        int sp = r;

        for (int x = 0; x < count; ++x)
        {
            // With r = 2 and a line of 255s, sum is 255 * 9 = 2295, and 2295 * 456 >> 12 gives 255
            // again. The cap guards the byte against the rounded-up multiplier.
            first[(size_t) x * (size_t) step] = (juce::uint8) std::min<juce::uint64> (255, (sum * (juce::uint64) mul) >> shr);

            // Moving one pixel on lowers the weight of the centre and older entries by one each,
            // which is one subtraction of sumOut.
            sum -= sumOut;

            // The oldest entry lies r places behind the centre in the ring; its slot takes the
            // incoming pixel.
            auto stackStart = sp + div - r;
            if (stackStart >= div)
                stackStart -= div;

            sumOut -= stack[(size_t) stackStart];

            const auto incoming = pixel (std::min (x + r + 1, last));
            stack[(size_t) stackStart] = incoming;
            sumIn += incoming;
            sum += sumIn;

            if (++sp >= div)
                sp = 0;

            // The new centre passes from the rising half to the falling half, ready for the next
            // subtraction.
            sumOut += stack[(size_t) sp];
            sumIn -= stack[(size_t) sp];
        }
    }
}

//==============================================================================
int TQCachedDropShadow::stackBlurMultiplier (int blurRadius) noexcept
{
    return blurTables.mul[(size_t) juce::jlimit (0, 254, blurRadius)];
}

int TQCachedDropShadow::stackBlurShift (int blurRadius) noexcept
{
    return blurTables.shr[(size_t) juce::jlimit (0, 254, blurRadius)];
}

void TQCachedDropShadow::stackBlur (juce::Image& mask, int blurRadius)
{
    if (! mask.isValid() || mask.getFormat() != juce::Image::SingleChannel)
        return;

    // Radii 0 and 1 are blurred as 2, unlike in the two lookup functions above, which accept them
    // as they are.
    const auto r = juce::jlimit (2, 254, blurRadius);
    const auto mul = blurTables.mul[(size_t) r];
    const auto shr = blurTables.shr[(size_t) r];

    juce::Image::BitmapData data (mask, juce::Image::BitmapData::readWrite);
    // One buffer serves every line, since blurLine refills all its entries before reading them.
    std::vector<juce::uint32> stack ((size_t) (2 * r + 1));

    for (int y = 0; y < data.height; ++y)
        blurLine (data.getLinePointer (y), data.width, data.pixelStride, r, mul, shr, stack);

    for (int x = 0; x < data.width; ++x)
        blurLine (data.getPixelPointer (x, 0), data.height, data.lineStride, r, mul, shr, stack);
}

bool TQCachedDropShadow::pathsAreEquivalent (const juce::Path& a, const juce::Path& b)
{
    if (a.isUsingNonZeroWinding() != b.isUsingNonZeroWinding())
        return false;

    const auto aEmpty = ! TQResources::hasLineOrCurve (a);
    const auto bEmpty = ! TQResources::hasLineOrCurve (b);

    // Paths without a line or curve are equal here even if their leftover elements, such as bare
    // moves, differ.
    if (aEmpty || bEmpty)
        return aEmpty == bEmpty;

    juce::Path::Iterator i (a), j (b);

    for (;;)
    {
        const auto nextA = i.next();
        const auto nextB = j.next();

        if (nextA != nextB)
            return false;

        if (! nextA)
            return true;

        if (i.elementType != j.elementType)
            return false;

        // Only the coordinates the element type uses are compared; the iterator's other fields do
        // not belong to this element.
        int points = 0;

        switch (i.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
            case juce::Path::Iterator::lineTo:       points = 1; break;
            case juce::Path::Iterator::quadraticTo:  points = 2; break;
            case juce::Path::Iterator::cubicTo:      points = 3; break;
            case juce::Path::Iterator::closePath:
            default:                                 points = 0; break;
        }

        const float pa[] = { i.x1, i.y1, i.x2, i.y2, i.x3, i.y3 };
        const float pb[] = { j.x1, j.y1, j.x2, j.y2, j.x3, j.y3 };

        for (int k = 0; k < points * 2; ++k)
            if (! approximatelyEqual (pa[k], pb[k]))
                return false;
    }
}

void TQCachedDropShadow::drawForPath (juce::Graphics& g, const juce::Path& path)
{
    const auto bounds = path.getBounds();
    // 64-bit values keep the sums with offset and margin from overflowing after saturation. With
    // bounds x 10.4, width 30, radius 4 and offset 0, left is 10, right 41 and margin 5, so x is 5
    // and width 41.
    const auto left   = (juce::int64) saturate (std::floor ((double) bounds.getX()));
    const auto top    = (juce::int64) saturate (std::floor ((double) bounds.getY()));
    const auto right  = (juce::int64) saturate (std::ceil ((double) bounds.getX() + (double) bounds.getWidth()));
    const auto bottom = (juce::int64) saturate (std::ceil ((double) bounds.getY() + (double) bounds.getHeight()));

    const juce::int64 margin = (juce::int64) radius + 1;
    const auto x = clampToInt (left + offset.x - margin);
    const auto y = clampToInt (top + offset.y - margin);
    const auto width  = clampToInt (std::max<juce::int64> (0, right - left + 2 * margin));
    const auto height = clampToInt (std::max<juce::int64> (0, bottom - top + 2 * margin));

    if (width <= 2 || height <= 2)
        return;

    if ((juce::int64) width * (juce::int64) height > maxMaskPixels)
        return;

    const juce::Rectangle<int> area (x, y, width, height);

    // Radius and offset need no stored copies: a new radius changes the area's size and a new
    // offset its position. Moving the path also renders again, even by whole pixels.
    if (image.isNull() || area != lastArea || ! pathsAreEquivalent (path, lastPath))
    {
        juce::Image mask (juce::Image::SingleChannel, width, height, true);

        {
            // The inner scope ends this context before stackBlur accesses the pixels, so all
            // drawing has reached the mask.
            juce::Graphics mg (mask);
            mg.setColour (juce::Colours::white);
            mg.fillPath (path, juce::AffineTransform::translation ((float) ((juce::int64) offset.x - x),
                                                                   (float) ((juce::int64) offset.y - y)));
        }

        stackBlur (mask, radius);

        image = mask;
        lastArea = area;
        lastPath = path;
        ++numRenders;
    }

    // The context keeps this colour after the call.
    g.setColour (colour);

    // The final argument makes the mask act as a stencil for the current colour.
    if (image.isValid() && ! g.isClipEmpty())
        g.drawImageAt (image, x, y, true);
}
