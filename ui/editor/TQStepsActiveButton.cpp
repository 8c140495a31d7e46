/*
 * Draws a toggle as a disc at the left edge, with a red dot in it while on, and a caption in the
 * remaining width. All sizes derive from the height.
 */
#include "TQStepsActiveButton.h"

#include "TQPalette.h"
#include "TQResources.h"

TQStepsActiveButton::TQStepsActiveButton (juce::String caption) : juce::Button ("StepsActiveButton"), label (std::move (caption))
{
    setClickingTogglesState (true);
}

void TQStepsActiveButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto h = (float) getHeight(), w = (float) getWidth();
    // The disc takes 44 percent of the height and starts at 28, which leaves 28 below and so
    // centres it.
    const auto d = h * 44.0f / 100.0f;
    const auto y = h * 28.0f / 100.0f;
    const juce::Rectangle<float> circle (0.0f, y, d, d);

    g.setColour (TQPalette::background);
    g.fillEllipse (circle);

    if (getToggleState())
    {
        g.setColour (TQPalette::accentRed);
        // Taking 15 percent off each side leaves a dot of 70 percent of the disc's diameter.
        g.fillEllipse (circle.reduced (d * 0.15f));
    }

    g.setColour (TQPalette::captionText);
    g.setFont (TQResources::getWavehausBoldFont (d * 0.8f, 0.1f));
    g.drawText (label, juce::Rectangle<float> (d, y, juce::jmax (0.0f, w - d), d), juce::Justification::centred, false);
}
