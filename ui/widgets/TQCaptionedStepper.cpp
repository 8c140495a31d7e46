/*
 * Fills in the caption and stepper and adds them as visible children; no bounds are set here.
 */
#include "TQCaptionedStepper.h"

TQCaptionedStepper::TQCaptionedStepper (TQManager& manager, juce::String caption, const juce::Range<int>& range,
                                        juce::Colour captionColour)
    : stepper (manager, range, true, 2, "0123456789")
{
    // The name keeps the caption's own case: "Steps" gives the name "StepsLabel" and the text
    // "STEPS".
    captionLabel.setName (caption + "Label");
    captionLabel.setText (caption.toUpperCase(), juce::dontSendNotification);
    captionLabel.setBorderSize ({ 0, 0, 0, 0 });
    captionLabel.setJustificationType (juce::Justification::centred);
    captionLabel.setColour (juce::Label::textColourId, captionColour);
    addAndMakeVisible (captionLabel);

    stepper.horizontalDrag = false;
    addAndMakeVisible (stepper);
}
