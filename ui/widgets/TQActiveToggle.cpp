/*
 * Draws a two-state switch as one icon between two text labels. Clicks flip the inherited toggle
 * state, and each paint reads that state to choose the icon and to brighten one label and dull the
 * other.
 */
#include "TQActiveToggle.h"

#include "TQPalette.h"
#include "TQResources.h"

TQActiveToggle::TQActiveToggle() : juce::Button ("ON/OFF")
{
    setClickingTogglesState (true);

    onLabel.setText ("ON", juce::dontSendNotification);
    offLabel.setText ("OFF", juce::dontSendNotification);
    onLabel.setJustificationType (juce::Justification::centredLeft);
    offLabel.setJustificationType (juce::Justification::centredRight);

    for (auto* l : { &onLabel, &offLabel })
    {
        // Without this the labels would take the clicks that land on them and the button would not
        // flip.
        l->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*l);
    }
}

void TQActiveToggle::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto left = juce::jmin (w, (int) ((float) w * 0.5f));
    onLabel.setBounds (0, 0, left, h);

    // Halves are rounded down: at width 101 each label gets 50 and one pixel stays free in the
    // middle.
    const auto right = juce::jmin (w - left, (int) ((float) w * 0.5f));
    offLabel.setBounds (w - right, 0, right, h);

    const auto font = TQResources::getNexaBoldFont ((float) h * 0.37f, 0.1f);
    onLabel.setFont (font);
    offLabel.setFont (font);
}

void TQActiveToggle::paintButton (juce::Graphics& g, bool, bool)
{
    const auto on = getToggleState();
    const auto h = (float) getHeight();
    const auto area = getLocalBounds().toFloat().reduced (h * 0.29f).translated (-(float) getWidth() * 0.05f, 0.0f);

    if (auto* icon = TQResources::getIcon (on ? "toggleON" : "toggleOFF"))
        icon->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);

    const juce::Colour bright (TQPalette::text), dull (0xff9398b7);
    onLabel.setColour (juce::Label::textColourId, on ? bright : dull);
    offLabel.setColour (juce::Label::textColourId, on ? dull : bright);
}
