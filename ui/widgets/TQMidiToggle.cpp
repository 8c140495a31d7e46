/*
 * Draws a switch icon between two captions and shows the state by which caption is bright: on
 * lights the left one, off the right.
 */
#include "TQMidiToggle.h"

#include "TQPalette.h"
#include "TQResources.h"

TQMidiToggle::TQMidiToggle (juce::String leftCaption, juce::String rightCaption)
    : juce::Button (leftCaption + "/" + rightCaption)
{
    setClickingTogglesState (true);

    leftLabel.setText (leftCaption, juce::dontSendNotification);
    rightLabel.setText (rightCaption, juce::dontSendNotification);
    leftLabel.setJustificationType (juce::Justification::centredRight);
    rightLabel.setJustificationType (juce::Justification::centredLeft);

    for (auto* l : { &leftLabel, &rightLabel })
    {
        // Clicks on a caption go through to the button, so they flip the switch too.
        l->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*l);
    }
}

void TQMidiToggle::resized()
{
    const auto w = getWidth(), h = getHeight();
    // At 200 by 40 the left caption ends at 88 and the right one starts at 114, with the icon
    // centred between them.
    const auto c = w / 2 - (int) ((float) h * 0.30f);
    leftLabel.setBounds (c > 0 ? juce::Rectangle<int> (0, 0, c, h) : juce::Rectangle<int>());

    const auto x = w / 2 + (int) ((float) h * 0.35f);
    rightLabel.setBounds (x, 0, juce::jmax (0, w - x), h);

    const auto font = TQResources::getNexaBoldFont ((float) h * 0.274f, 0.1f);
    leftLabel.setFont (font);
    rightLabel.setFont (font);
}

void TQMidiToggle::paintButton (juce::Graphics& g, bool, bool)
{
    const auto on = getToggleState();
    const auto h = (float) getHeight();
    const auto band = juce::Rectangle<float> (0.0f, (h - h * 0.35f) * 0.5f, (float) getWidth(), h * 0.35f);

    if (auto* icon = TQResources::getIcon (on ? "toggleON" : "toggleOFFRed"))
        icon->drawWithin (g, band, juce::RectanglePlacement::centred, 1.0f);

    // The captions are children and paint after this, so they pick up the new colours in the same
    // pass.
    const juce::Colour bright (TQPalette::text), dull (0xff9398b7);
    leftLabel.setColour (juce::Label::textColourId, on ? bright : dull);
    rightLabel.setColour (juce::Label::textColourId, on ? dull : bright);
}
