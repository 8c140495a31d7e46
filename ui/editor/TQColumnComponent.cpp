/*
 * Draws a tint over the column and, on the source column, a disc with the copy icon; a press is
 * passed on to onClick. All sizes follow from the width: at 100 pixels the disc is 40 across and
 * the icon square 40 - 2 * 14.4 = 11.2.
 */
#include "TQColumnComponent.h"

#include "TQPalette.h"
#include "TQResources.h"

void TQColumnComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x26c9ccdb));

    if (! isSource)
        return;

    const auto w = (float) getWidth();
    const auto d = 0.4f * w;
    const auto circle = getLocalBounds().toFloat().withSizeKeepingCentre (d, d);
    g.setColour (TQPalette::textBox);
    g.fillEllipse (circle);

    const auto inset = 0.144f * w;
    const auto square = circle.reduced (juce::jmin (inset, d * 0.5f));

    if (auto* icon = TQResources::getIcon ("copy_big"))
        icon->drawWithin (g, square, juce::RectanglePlacement::centred, 1.0f);
}

void TQColumnComponent::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}
