/*
 * Draws a lane button in two layers, with drawShape turned off in the base class and the squircle
 * icon painted first as the background.
 */
#include "TQModeSwitchButton.h"

#include "TQPalette.h"
#include "TQResources.h"

TQModeSwitchButton::TQModeSwitchButton() : TQDrawableButton (TQPalette::transparent)
{
    drawShape = false;
}

void TQModeSwitchButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    if (auto* squircle = TQResources::getIcon ("squircle"))
        squircle->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);

    TQDrawableButton::paintButton (g, isMouseOver, isButtonDown);
}
