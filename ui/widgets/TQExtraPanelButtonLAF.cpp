/*
 * Paints the body and the caption of a button in its on colours while it is pressed or toggled on,
 * and in its off colours otherwise.
 */
#include "TQExtraPanelButtonLAF.h"

#include "TQResources.h"

void TQExtraPanelButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                  bool, bool isButtonDown)
{
    const auto h = (float) button.getHeight();
    g.setColour (isButtonDown || button.getToggleState() ? onColour : offColour);
    // At 40 pixels high the default 50 percent gives a radius of 20: fully round ends.
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), h * cornerSizePercent / 100.0f);
}

void TQExtraPanelButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isButtonDown)
{
    const auto h = (float) button.getHeight();
    g.setFont (TQResources::getNexaBoldFont (h * fontSizePercent / 100.0f, 0.1f));
    g.setColour (isButtonDown || button.getToggleState() ? onTextColour : textColour);
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}
