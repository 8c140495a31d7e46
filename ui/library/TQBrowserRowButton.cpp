/*
 * Draws a command row of a folder tree as one line of text over an optional highlight, while
 * clicks are left to the juce::Button base.
 */
#include "TQBrowserRowButton.h"

#include "TQResources.h"

TQBrowserRowButton::TQBrowserRowButton (const juce::String& caption, const juce::Component& p)
    : juce::Button (caption), panel (p)
{
}

void TQBrowserRowButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto W = getWidth(), h = getHeight();

    if (highlighted)
        g.fillAll (highlightColour);

    g.setColour (highlighted ? highlightedTextColour : textColour);
    g.setFont (TQResources::getWavehausBoldFont ((float) h * 0.3f, 0.1f));
    // Measured on the panel, not on the row: a 600 pixel panel gives an indent of 24.
    const auto d = (int) ((float) panel.getWidth() * 4.0f / 100.0f);
    g.drawText (getButtonText(), d, 0, juce::jmax (0, W - d), h, juce::Justification::centredLeft, true);
}
