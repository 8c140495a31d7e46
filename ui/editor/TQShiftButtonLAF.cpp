/*
 * Draws only the arrow icon of a shift button, greyed at rest and in the pressed colour while
 * held; the direction comes from the flag given at construction.
 */
#include "TQShiftButtonLAF.h"

#include "TQPalette.h"
#include "TQResources.h"

void TQShiftButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool down)
{
    const auto h = (float) button.getHeight(), w = (float) button.getWidth();
    auto area = button.getLocalBounds().toFloat();
    const auto inset = h * 34.1f / 100.0f;
    area = { area.getX() + inset, area.getY() + inset, juce::jmax (0.0f, area.getWidth() - 2.0f * inset),
             juce::jmax (0.0f, area.getHeight() - 2.0f * inset) };
    // The icon moves a quarter of the width away from the neighbouring button: in a left button
    // 100 wide its centre goes from 50 to 25.
    area = area.translated ((isLeft ? -0.25f : 0.25f) * w, 0.0f);

    TQResources::drawIcon (g, TQResources::getIcon (isLeft ? "arrowwhiteleft" : "arrowwhiteright"), area,
                           (down ? TQPalette::pressedIcon : TQPalette::greyText), juce::RectanglePlacement::centred);
}
