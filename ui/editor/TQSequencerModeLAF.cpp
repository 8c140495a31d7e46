/*
 * Draws a toggle button whose state shows in two ways: a filled rounded plate appears only when it
 * is on, and the text changes from grey to the red accent. Sizes follow the button's height, so
 * the look scales with it.
 */
#include "TQSequencerModeLAF.h"

#include "TQPalette.h"
#include "TQResources.h"

void TQSequencerModeLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    if (! button.getToggleState())
        return;

    const auto r = button.getLocalBounds().toFloat();
    // The plate is inset by 2.58 percent of the height on each side; the clamps below keep a tiny
    // button from giving a negative size.
    const auto d = r.getHeight() * 0.0258f;
    const auto inner = juce::Rectangle<float> (r.getX() + d, r.getY() + d, juce::jmax (0.0f, r.getWidth() - 2.0f * d),
                                               juce::jmax (0.0f, r.getHeight() - 2.0f * d));
    g.setColour (TQPalette::accent);
    g.fillRoundedRectangle (inner, inner.getHeight() * 0.15f);
}

void TQSequencerModeLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto w = button.getWidth(), h = button.getHeight();
    g.setFont (TQResources::getNexaBoldFont ((float) h * 0.175f, 0.1f));
    g.setColour (button.getToggleState() ? TQPalette::accentRed : TQPalette::greyText);
    g.drawFittedText (button.getButtonText(), (int) ((float) w * 0.02f), (int) ((float) h * -0.027f), w, h,
                      juce::Justification::centred, 1, 0.8f);
}
