/*
 * Fills the component with its background only when that is opaque, then draws the drop shadow of
 * the shape, pushed down by a hundredth of the top-level component's height.
 */
#include "TQShadow.h"

TQShadow::TQShadow (juce::Colour bg) : background (bg)
{
    setOpaque (background.isOpaque());
    setInterceptsMouseClicks (false, false);
}

void TQShadow::resized()
{
    const auto* top = getTopLevelComponent();
    shadow.offset = { 0, (top != nullptr ? top->getHeight() : getHeight()) / 100 };
}

void TQShadow::paint (juce::Graphics& g)
{
    if (background.isOpaque())
        g.fillAll (background);

    shadow.drawForPath (g, shape);
}
