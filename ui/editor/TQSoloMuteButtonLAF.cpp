/*
 * Paints a solo or mute button from two things only, its toggle state and the isSolo flag. While
 * on, the same colour serves as a half-transparent fill and as opaque text; while off, both kinds
 * look alike. Hover and press are ignored.
 */
#include "TQSoloMuteButtonLAF.h"

#include "TQPalette.h"
#include "TQResources.h"

namespace
{
constexpr juce::uint32 soloColour = 0xffff3f71, muteColour = 0xfff5de6f;
}

void TQSoloMuteButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    if (button.getToggleState())
        g.fillAll (juce::Colour (isSolo ? soloColour : muteColour).withAlpha ((juce::uint8) 128));
    else
        g.fillAll (TQPalette::textBox);
}

juce::Font TQSoloMuteButtonLAF::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The font follows the height, so the caption scales with the row: a button 40 high gets a
    // size of about 14.8.
    return TQResources::getNexaBoldFont ((float) buttonHeight * 36.9f / 100.0f, 0.1f);
}

void TQSoloMuteButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto h = (float) button.getHeight();
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (button.getToggleState() ? juce::Colour (isSolo ? soloColour : muteColour) : TQPalette::secondaryText);
    g.drawText (button.getButtonText(), juce::Rectangle<float> (0.0f, h * 2.3f / 100.0f, (float) button.getWidth(), h),
                juce::Justification::centred, true);
}
