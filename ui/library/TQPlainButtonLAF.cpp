/*
 * Paints buttons from four colours and two percentages; toggled on and held down look the same,
 * and both background callbacks share fillBackground.
 */
#include "TQPlainButtonLAF.h"

#include "TQResources.h"

void TQPlainButtonLAF::fillBackground (juce::Graphics& g, juce::Button& b, bool down) const
{
    const auto on = b.getToggleState() || down;
    g.setColour (on ? backgroundOnColour : backgroundOffColour);
    // The corner follows the button's height: 5 percent of 40 gives a radius of 2.
    g.fillRoundedRectangle (b.getLocalBounds().toFloat(), (float) (cornerPercent * b.getHeight()) / 100.0f);
}

void TQPlainButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool, bool down)
{
    fillBackground (g, b, down);
}

void TQPlainButtonLAF::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& b, bool, bool down)
{
    fillBackground (g, b, down);
}

juce::Font TQPlainButtonLAF::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Dividing by a float keeps the fraction, so 36 percent of 40 is 14.4. drawButtonText takes
    // its font from here as well.
    return TQResources::getWavehausBoldFont ((float) (fontHeightPercent * buttonHeight) / 100.0f, 0.1f);
}

void TQPlainButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool down)
{
    const auto on = b.getToggleState() || down;
    g.setFont (getTextButtonFont (b, b.getHeight()));
    g.setColour (on ? textOnColour : textOffColour);
    g.drawFittedText (b.getButtonText(), b.getLocalBounds(), juce::Justification (36), 1);
}
