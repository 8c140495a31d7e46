/*
 * Draws a text button's caption on one centred line, its font 0.43 of the button height (50 pixels
 * give 21.5), in the main text colour while toggled on or held, otherwise the secondary one.
 */
#include "TQHeaderButtonLAF.h"

#include "TQPalette.h"
#include "TQResources.h"

juce::Font TQHeaderButtonLAF::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return TQResources::getNexaBoldFont ((float) buttonHeight * 0.43f, 0.1f);
}

void TQHeaderButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isButtonDown)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (button.getToggleState() || isButtonDown ? TQPalette::text : TQPalette::secondaryText);
    g.drawFittedText (button.getButtonText(), 0, 0, button.getWidth(), button.getHeight(),
                      juce::Justification::centred, 1, 0.0f);
}
