/*
 * Paints panels that show just a background and their own name; both paint methods call
 * fillWithGradient before drawName, since the fill would otherwise cover the name.
 */
#include "TQPanelPlaceholder.h"

#include "TQResources.h"

namespace
{
void fillWithGradient (juce::Graphics& g, juce::Component& c, const juce::ColourGradient* gradient)
{
    if (gradient == nullptr || c.getParentComponent() == nullptr)
    {
        g.fillAll (TQPalette::background);
        return;
    }

    // The gradient is given in the parent's coordinates, so a copy is converted to the panel's
    // own, which lets neighbouring panels show one continuous gradient: in an untransformed panel
    // at y 60, a point at y 100 becomes y 40.
    auto local = *gradient;
    local.point1 = c.getLocalPoint (c.getParentComponent(), gradient->point1);
    local.point2 = c.getLocalPoint (c.getParentComponent(), gradient->point2);
    g.setGradientFill (local);
    g.fillAll();
}

void drawName (juce::Graphics& g, juce::Component& c)
{
    g.setColour (TQPalette::greyText.withAlpha (0.35f));
    // The font height is 8 % of the panel's, held between 8 and 28: a panel height of 200 gives
    // 16, 50 gives 8 and 600 gives 28.
    g.setFont (TQResources::getWavehausBoldFont (juce::jlimit (8.0f, 28.0f, (float) c.getHeight() * 0.08f), 0.1f));
    g.drawText (c.getName(), c.getLocalBounds(), juce::Justification::centred, true);
}
} // namespace

TQPanelPlaceholder::TQPanelPlaceholder (const juce::String& name, juce::ColourGradient* g) : gradient (g)
{
    setName (name);
    setComponentID (name);
    setOpaque (true);
}

void TQPanelPlaceholder::paint (juce::Graphics& g)
{
    fillWithGradient (g, *this, gradient);
    drawName (g, *this);
}

//==============================================================================
TQInfoPlaceholder::TQInfoPlaceholder (juce::ColourGradient& g) : juce::Button ("INFO"), gradient (g)
{
    setComponentID ("infoPanel");
    setOpaque (true);
}

void TQInfoPlaceholder::paintButton (juce::Graphics& g, bool, bool)
{
    fillWithGradient (g, *this, &gradient);
    drawName (g, *this);
}
