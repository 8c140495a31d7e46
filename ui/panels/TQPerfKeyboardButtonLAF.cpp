/*
 * Paints a button as an outer face with a smaller inner face on top while it is toggled on or held
 * down, then its caption under the same condition. Sizes are percentages of the button's height.
 */
#include "TQPerfKeyboardButtonLAF.h"

#include "TQResources.h"

void TQPerfKeyboardButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                    bool, bool down)
{
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();

    g.setColour (faceColour);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, h * cornerPercent / 100.0f);

    if (button.getToggleState() || down)
    {
        const auto inset = h * insetPercent / 100.0f;
        // At 100 by 50 the inset is 3 and the inner face 94 by 44 with a corner of 6.6; a tiny
        // button is held at zero size, not a negative one.
        const auto innerW = juce::jmax (0.0f, w - 2.0f * inset), innerH = juce::jmax (0.0f, h - 2.0f * inset);
        g.setColour (onFaceColour);
        g.fillRoundedRectangle (inset, inset, innerW, innerH, innerH * cornerPercent / 100.0f);
    }
}

juce::Font TQPerfKeyboardButtonLAF::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return TQResources::getNexaBoldFont ((float) buttonHeight * fontPercent / 100.0f, 0.1f);
}

void TQPerfKeyboardButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (button.getToggleState() || down ? textOnColour : textColour);
    g.drawFittedText (button.getButtonText(), 0, 0, button.getWidth(), button.getHeight(),
                      juce::Justification::centred, 1);
}
