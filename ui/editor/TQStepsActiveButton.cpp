#include "TQStepsActiveButton.h"

#include "TQResources.h"

TQStepsActiveButton::TQStepsActiveButton (juce::String caption) : juce::Button ("StepsActiveButton"), label (std::move (caption))
{
    setClickingTogglesState (true);
}

void TQStepsActiveButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto h = (float) getHeight(), w = (float) getWidth();
    const auto d = h * 44.0f / 100.0f;
    const auto y = h * 28.0f / 100.0f;
    const juce::Rectangle<float> circle (0.0f, y, d, d);

    g.setColour (juce::Colour (0xff252533));
    g.fillEllipse (circle);

    if (getToggleState())
    {
        g.setColour (juce::Colour (0xffff6e81));
        g.fillEllipse (circle.reduced (d * 0.15f));
    }

    g.setColour (juce::Colour (0xffb3b5c5));
    g.setFont (TQResources::getWavehausBoldFont (d * 0.8f, 0.1f));
    g.drawText (label, juce::Rectangle<float> (d, y, juce::jmax (0.0f, w - d), d), juce::Justification::centred, false);
}
