/*
 * Paints a flat face with a centred caption and an icon at its left, and hands the page address to
 * the default browser when clicked.
 */
#include "TQBrowsePackButton.h"

#include "TQPalette.h"
#include "TQResources.h"

TQBrowsePackButton::TQBrowsePackButton (const juce::String& url) : juce::Button ("Browse More Packs"), pageUrl (url)
{
}

void TQBrowsePackButton::clicked()
{
    if (pageUrl.isNotEmpty())
        juce::URL (pageUrl).launchInDefaultBrowser();
}

void TQBrowsePackButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto W = (float) getWidth(), h = (float) getHeight();
    g.fillAll (TQPalette::background);
    // The inset of 1.5 on each side leaves the background showing as a border; the lower limit of
    // 0 keeps a tiny button from getting a negative size.
    const juce::Rectangle<float> r (1.5f, 1.5f, juce::jmax (0.0f, W - 3.0f), juce::jmax (0.0f, h - 3.0f));
    g.setColour (TQPalette::gradientBottom);
    g.fillRect (r);
    g.setFont (TQResources::getWavehausBoldFont (h * 0.21f, 0.1f));
    g.setColour (TQPalette::nearWhite);
    g.drawText ("Browse More Packs", r, juce::Justification::centred, true);

    // The bag sits in a square at the left of the face, inset so that it never meets the edges.
    if (auto* icon = TQResources::getIcon ("store"))
        icon->drawWithin (g, getIconArea(), juce::RectanglePlacement::centred, 1.0f);
}

juce::Rectangle<float> TQBrowsePackButton::getIconArea() const
{
    const auto W = (float) getWidth(), h = (float) getHeight();
    const auto side = juce::jmax (0.0f, h - 3.0f);
    // At a height of 43 the square's side is 40 and the padding 8, so a wide enough button gives a
    // 24 by 24 area at 9.5, 9.5.
    const auto pad = side * 0.2f;
    return juce::Rectangle<float> (1.5f, 1.5f, juce::jmin (side, juce::jmax (0.0f, W - 3.0f)), side).reduced (pad);
}
