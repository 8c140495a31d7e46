#include "TQControlPanelButton.h"

TQControlPanelButton::TQControlPanelButton (bool drawBackground) : TQDrawableButton (juce::Colour (0x00000000))
{
    drawShape = drawBackground;
    cornerPercent = 50.0f;
    fillColour = juce::Colour (0x00000000);
    fillOnColour = juce::Colour (0xff474963);
    fillDownColour = juce::Colour (0xff474963);
    captionColour = juce::Colour (0xffc9ccdb);
    captionOnColour = juce::Colour (0xffff6e81);
    captionFontPercent = 37.0f;
    imageMarginPercent = 20.0f;
}
