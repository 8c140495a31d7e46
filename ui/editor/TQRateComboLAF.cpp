/*
 * Paints a combo box as a caption in its left half and a rounded pill in its right half, and puts
 * the box's own label over the pill. The constructor only sets inherited colours and the font
 * size. Both methods work from fractions of the box's size, so pill and text stay aligned when the
 * box is resized; a change to one needs the other.
 */
#include "TQRateComboLAF.h"

#include "TQPalette.h"
#include "TQResources.h"

TQRateComboLAF::TQRateComboLAF()
{
    menuColour = TQPalette::textBox;
    menuBorderColour = TQPalette::pressedFill;
    tickedItemColour = juce::Colour (0xff62465c);
    itemTextColour = TQPalette::captionText;
    tickedItemTextColour = TQPalette::accentRed;
    fontSizePercent = 33;
}

void TQRateComboLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox&)
{
    const auto w = (float) width, h = (float) height;
    g.fillAll (TQPalette::textBox);

    g.setColour (TQPalette::greyText);
    g.setFont (TQResources::getWavehausBoldFont (h * 0.25f, 0.1f));
    g.drawFittedText ("RATE", juce::Rectangle<float> (0.1f * w, 0.2f * h, 0.4f * w, 0.6f * h).toNearestInt(),
                      juce::Justification::centred, 1, 1.0f);

    const juce::Rectangle<float> pill (0.5f * w, 0.2f * h, 0.36f * w, 0.6f * h);
    g.setColour (boxColour);
    // The corner radius is half the pill's height, which rounds the ends fully: a box 50 high
    // gives a pill 30 high with radius 15.
    g.fillRoundedRectangle (pill, pill.getHeight() * 0.5f);
}

void TQRateComboLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto w = (float) box.getWidth(), h = (float) box.getHeight();
    // Clicks fall through the label to the combo box, which opens its menu.
    label.setInterceptsMouseClicks (false, false);
    label.setColour (juce::Label::textColourId, box.findColour (juce::ComboBox::textColourId));
    label.setJustificationType (juce::Justification::centred);
    label.setMinimumHorizontalScale (1.0f);
    label.setFont (TQResources::getWavehausBoldFont (0.47f * 0.6f * h, 0.1f));
    label.setBorderSize ({});
    label.setBounds (juce::Rectangle<float> (0.5f * w, 0.2f * h, 0.38f * w, 0.6f * h).toNearestInt());
}
