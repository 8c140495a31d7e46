/*
 * Paints the main dice as stacked ellipses, where later layers cover earlier ones.
 * drawDrawableButton only picks the colour: the transparent one sends drawDice into its early
 * return, the held look.
 */
#include "TQDiceButtonLAF.h"

#include "TQPalette.h"

namespace
{
juce::Rectangle<float> shrunk (juce::Rectangle<float> r, float d)
{
    // An inset of more than half the size gives an empty rectangle, not a negative one.
    return { r.getX() + d, r.getY() + d, juce::jmax (0.0f, r.getWidth() - 2.0f * d), juce::jmax (0.0f, r.getHeight() - 2.0f * d) };
}
} // namespace

void TQDiceButtonLAF::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool, bool isButtonDown)
{
    drawDice (g, { 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight() },
              isButtonDown ? TQPalette::transparent : TQPalette::accentRed);
}

void TQDiceButtonLAF::drawDice (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c)
{
    const auto h = r.getHeight();
    const juce::Colour ring (TQPalette::ringDark), pink (TQPalette::accentRed);

    g.setColour (ring);
    // At a height of 200 the ring is inset by 15 and the disc by 29, which leaves a dark rim 14
    // wide.
    g.fillEllipse (shrunk (r, h * 0.075f));

    const auto a = shrunk (r, h * 0.145f);
    const auto cx = a.getCentreX(), cy = a.getCentreY();
    const auto ah = a.getHeight();

    if (! c.isOpaque())
    {
        // The outer point's x is measured from the button's left edge.
        g.setGradientFill (juce::ColourGradient (pink.brighter (0.1f), cx, cy, pink, ah * 0.09f, cy, true));
        g.fillEllipse (a);
        return;
    }

    g.setColour (ring);
    g.fillEllipse (a.getX() + ah * 0.01f, a.getY() - ah * 0.03f,
                   juce::jmax (0.0f, a.getWidth() - ah * 0.02f), juce::jmax (0.0f, ah + ah * 0.03f));

    g.setColour (c);
    g.fillEllipse (a);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff999999), cx, a.getY(),
                                             juce::Colour (0x00cccccc), cx, a.getY() + ah * 0.3f, false));
    g.fillEllipse (a);

    // Opaque from the centre to 95 percent of the radius, then thinning to alpha 0x66, so the grey
    // highlight beneath shows through only near the edge.
    juce::ColourGradient cover (c, cx, cy, c.withAlpha ((juce::uint8) 0x66), cx, a.getY(), true);
    cover.addColour (0.95, c);
    g.setGradientFill (cover);
    g.fillEllipse (a);
}
