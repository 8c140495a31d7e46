/*
 * Shows a value slider between two arrow buttons, beside a painted caption. The arrows change the
 * value through the slider itself with a notification, so its listeners hear them as they hear any
 * other change; changedByArrow is true while such a change is being announced.
 */
#include "TQTuneComponent.h"

#include "TQResources.h"

TQTuneComponent::TQTuneComponent()
{
    setBufferedToImage (true);

    look.textColour = juce::Colour (valueColour);
    valueSlider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (valueColour));
    valueSlider.setRange (minimumTune, maximumTune, 1.0);
    valueSlider.setSliderSnapsToMousePosition (false);
    valueSlider.setLookAndFeel (&look);
    valueSlider.setTextBoxIsEditable (true);
    valueSlider.setValue (0.0, juce::dontSendNotification);
    addAndMakeVisible (valueSlider);

    rightArrow.setIcons ("arrowdullright", "arrowwhiteright");
    leftArrow.setIcons ("arrowdullleft", "arrowwhiteleft");

    for (auto* arrow : { &rightArrow, &leftArrow })
    {
        arrow->imageMarginPercent = 35.0f;
        addAndMakeVisible (*arrow);
    }

    rightArrow.onClick = [this] { step (1); };
    leftArrow.onClick = [this] { step (-1); };
}

TQTuneComponent::~TQTuneComponent()
{
    // Detaches look, so that the slider does not point to it while the members are destroyed.
    valueSlider.setLookAndFeel (nullptr);
}

void TQTuneComponent::step (int direction)
{
    const auto value = (int) valueSlider.getValue();
    const auto next = value + (direction > 0 ? 1 : -1);

    // At a limit nothing changes and no flag is left behind for the next change.
    if (next < minimumTune || next > maximumTune)
        return;

    // The synchronous notification runs the listeners before setValue returns, so they see the
    // flag set; an asynchronous one would arrive after it was cleared.
    changedByArrow = true;
    valueSlider.setValue (next, juce::sendNotificationSync);
    changedByArrow = false;
}

void TQTuneComponent::resized()
{
    const auto W = (float) getWidth();
    const auto H = getHeight();
    leftArrow.setBounds ((int) (W * 0.438f), 0, H, H);
    valueSlider.setBounds ((int) (W * 0.613f), 0, H, H);
    rightArrow.setBounds ((int) (W * 0.772f), 0, H, H);
}

void TQTuneComponent::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    // The radius is 15 % of the height, but at most half the width when the component is very
    // narrow.
    const auto corner = juce::jmin (H * 0.15f, W * 0.5f, H * 0.5f);
    g.setColour (juce::Colour (backgroundColour));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), corner);

    g.setColour (juce::Colour (captionColour));
    g.setFont (TQResources::getNexaBoldFont (H * 0.35f, 0.1f));
    // Ends the caption's box slightly inside the left arrow's bounds: with W = 200 the arrow is at
    // 87 and the box ends at 95.
    const auto right = (int) ((float) leftArrow.getX() + W * 0.04f);
    g.drawText ("TUNE", juce::Rectangle<int> (0, 0, juce::jmax (0, right), getHeight()), juce::Justification::centred, false);
}
