/*
 * Sets the colours and proportions that turn the base drawable button into a pill; drawing and
 * click handling are left to TQDrawableButton.
 */
#include "TQControlPanelButton.h"

#include "TQPalette.h"

TQControlPanelButton::TQControlPanelButton (bool drawBackground) : TQDrawableButton (TQPalette::transparent)
{
    drawShape = drawBackground;
    cornerPercent = 50.0f;
    fillColour = TQPalette::transparent;
    fillOnColour = TQPalette::pillFill;
    fillDownColour = TQPalette::pillFill;
    captionColour = TQPalette::brightText;
    captionOnColour = TQPalette::accentRed;
    captionFontPercent = 37.0f;
    imageMarginPercent = 20.0f;
}
