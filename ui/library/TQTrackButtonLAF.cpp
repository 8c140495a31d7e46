/*
 * Paints the button from fractions of its own size, the fill and mark in one pass and the text in
 * the other, so that mark and text keep their places at any size.
 */
#include "TQTrackButtonLAF.h"

#include "TQPalette.h"
#include "TQResources.h"

void TQTrackButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool down)
{
    const auto W = (float) button.getWidth(), H = (float) button.getHeight();

    if (down || button.getToggleState())
    {
        g.setColour (TQPalette::textBox);
        g.fillRoundedRectangle (W * 0.022f, 0.0f, W - W * 0.022f, H, H * 0.03f);
    }

    // Without the icon the mark is left out. Its width comes to W * 0.3: a button 100 wide has it
    // from 20 to 50, clear of the right-aligned text.
    if (auto* mark = TQResources::getIcon ("sampleinactive"))
        mark->drawWithin (g, { W * 0.2f, H * 0.4f, juce::jmin (W - W * 0.4f, W * 0.3f), H - H * 0.8f },
                          juce::RectanglePlacement::stretchToFit, 1.0f);
}

void TQTrackButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto W = button.getWidth(), H = button.getHeight();
    g.setFont (TQResources::getWavehausBoldFont ((float) H * 0.18f, 0.1f));
    g.setColour (TQPalette::text);
    const auto x = (int) ((float) W * 0.2f), y = (int) ((float) H * 0.4f);
    g.drawText (button.getButtonText(), x, y, W - 2 * x, H - 2 * y, juce::Justification::centredRight, false);
}
