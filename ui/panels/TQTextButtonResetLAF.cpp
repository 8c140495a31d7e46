/*
 * Paints a text button as a filled pill with a one-line caption; the background ignores hover and
 * press, so only the caption's colour shows that the button is down.
 */
#include "TQTextButtonResetLAF.h"

#include "TQResources.h"

void TQTextButtonResetLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    const auto h = (float) button.getHeight();
    g.setColour (juce::Colour (pillColour));
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), h * 0.5f);
}

juce::Font TQTextButtonResetLAF::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return TQResources::getNexaBoldFont ((float) buttonHeight * 0.38f, 0.1f);
}

void TQTextButtonResetLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    const auto w = button.getWidth(), h = button.getHeight();
    g.setFont (getTextButtonFont (button, h));
    g.setColour (juce::Colour (down ? textDownColour : textColour));
    // The sizes are clamped at 0 because a button under 4 px wide or high would make them
    // negative.
    g.drawFittedText (button.getButtonText(), 2, 2, juce::jmax (0, w - 4), juce::jmax (0, h - 4),
                      juce::Justification::centred, 1, 0.8f);
}
