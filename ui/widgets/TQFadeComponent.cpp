/*
 * Lays out a caption and a percent stepper on one rounded fill, with sizes taken from the
 * component's own width and height.
 */
#include "TQFadeComponent.h"

#include "TQPalette.h"
#include "TQResources.h"

TQFadeComponent::TQFadeComponent (TQManager& manager, juce::String caption, const juce::Range<int>& range)
    : TQCaptionedStepper (manager, std::move (caption), range, TQPalette::captionText)
{
    stepper.fontSizePercent = 38.0f;
    stepper.drawBackground = false;
    stepper.textColour = TQPalette::accentRed;
    stepper.textFromValueFunction = [] (int v) { return juce::String (v) + "%"; };
}

void TQFadeComponent::paint (juce::Graphics& g)
{
    g.setColour (TQPalette::buttonFill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) getHeight() * 0.15f);
}

void TQFadeComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    // At 200 wide the margin is 27 and the inner width 146; the stepper takes 48 at its right end
    // (125 to 173) and the caption the other 98.
    const auto c = (int) ((float) w * 0.1363f);
    const auto d = juce::jmax (0, w - 2 * c);
    const auto s = juce::jmin (d, (int) ((float) w * 0.2433f));

    stepper.setBounds (c + d - s, 0, s, h);
    captionLabel.setBounds (c, 0, d - s, h);
    captionLabel.setFont (TQResources::getWavehausBoldFont ((float) h * 0.38f, 0.0f));
}
