/*
 * Paints one of two tab-like buttons. The showsSamples flag, fixed at construction, picks the
 * caption, icon pair and horizontal layout, while the toggle state, read at each paint, picks the
 * colours, the icon variant and the underline.
 */
#include "TQBrowserHeader.h"

#include "TQPalette.h"
#include "TQResources.h"

TQBrowserHeader::TQBrowserHeader (bool samples)
    : juce::Button (samples ? "Samples" : "Presets + Packs"), showsSamples (samples)
{
}

void TQBrowserHeader::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick();
}

void TQBrowserHeader::paintButton (juce::Graphics& g, bool, bool)
{
    const auto W = (float) getWidth(), h = (float) getHeight();
    const auto on = getToggleState();
    g.fillAll (TQPalette::background);

    // Both faces are W - 1.5 wide but start half a pixel apart, so the background shows at
    // different widths on their sides.
    juce::Rectangle<float> r (showsSamples ? 0.5f : 1.0f, 1.0f, juce::jmax (0.0f, W - 1.5f), juce::jmax (0.0f, h - 2.0f));
    g.setColour (juce::Colour (on ? 0xff2d2d3e : 0xff343648));
    g.fillRect (r);

    if (on)
    {
        // The underline is cut from the face: at a height of 42 the face is 40 high, the line
        // takes its last pixel and 39 remain for icon and caption.
        const auto line = juce::jmin (r.getHeight(), 1.0f);
        g.setColour (TQPalette::accentRed);
        g.fillRect (r.getX(), r.getBottom() - line, r.getWidth(), line);
        r.setHeight (r.getHeight() - line);
    }

    g.setFont (TQResources::getWavehausBoldFont (h * 0.19f, 0.1f));

    // The offsets are fractions of the width: at 156 the Samples icon starts near 42 and its
    // caption near 70, against 26 and 54 for the other button.
    const juce::Rectangle<float> iconArea = showsSamples
        ? juce::Rectangle<float> (W * 0.26923f, 1.0f, juce::jmax (0.0f, W * 0.095f), r.getHeight())
        : juce::Rectangle<float> (W * 0.1666f, 1.0f, juce::jmax (0.0f, W * 0.10897f), r.getHeight());

    const char* iconName = showsSamples ? (on ? "samples_library_on" : "samples_library_off")
                                        : (on ? "presets_library_on" : "presets_library_off");

    if (auto* icon = TQResources::getIcon (iconName))
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred, 1.0f);

    g.setColour ((on ? TQPalette::white : TQPalette::secondaryText));
    const auto x = showsSamples ? W * 0.44871f : W * 0.34615f;
    g.drawText (showsSamples ? "Samples" : "Presets + Packs", juce::Rectangle<float> (x, 1.0f, r.getWidth(), r.getHeight()),
                juce::Justification::centredLeft, true);
}
