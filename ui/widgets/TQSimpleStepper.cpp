/*
 * Shows one MIDI note in a slider and moves it by semitones with two arrows. Slider text passes
 * through noteText on the way out and the MIDI manager's name parser on the way in. Arrow clicks
 * go through step, which changes the slider silently and then reports through onArrowChange, so
 * listeners on the slider itself do not hear them.
 */
#include "TQSimpleStepper.h"

#include "TQMidiManager.h"
#include "TQPalette.h"

TQSimpleStepper::TQSimpleStepper()
{
    slider.setSliderStyle (juce::Slider::LinearBarVertical);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 20);
    slider.setTextBoxIsEditable (true);
    slider.setRange (0.0, 127.0, 1.0);
    slider.setValue (2.0, juce::dontSendNotification);
    // A press leaves the note where it is; dragging then moves it relative to its current value.
    slider.setSliderSnapsToMousePosition (false);
    slider.textFromValueFunction = [] (double v) { return noteText (juce::roundToInt (v)); };
    slider.valueFromTextFunction = [] (const juce::String& text) { return (double) TQMidiManager::noteNumberFromName (text); };
    slider.setLookAndFeel (&look);
    // The value was set before the text function was installed, so the text is rebuilt here: 2
    // reads "D-2".
    slider.updateText();
    addAndMakeVisible (slider);

    rightArrow.setIcons ("arrowdullright", "arrowwhiteright");
    leftArrow.setIcons ("arrowdullleft", "arrowwhiteleft");

    for (auto* arrow : { &rightArrow, &leftArrow })
    {
        arrow->setColour (juce::DrawableButton::backgroundOnColourId, TQPalette::transparent);
        arrow->imageMarginPercent = 40.0f;
        addAndMakeVisible (*arrow);
    }

    rightArrow.onClick = [this] { step (1); };
    leftArrow.onClick = [this] { step (-1); };
}

TQSimpleStepper::~TQSimpleStepper()
{
    slider.setLookAndFeel (nullptr);
}

juce::String TQSimpleStepper::noteText (int n)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    if (n < 0 || n > 127)
        return {};

    // Octaves start at -2: 60 gives names[0] and 60 / 12 - 2 = 3, "C3"; 127 gives "G8".
    return juce::String (names[n % 12]) + juce::String (n / 12 - 2);
}

void TQSimpleStepper::step (int delta)
{
    if (! onArrowChange)
        return;

    const auto v = slider.getValue();

    // At 127 the right arrow, and at 0 the left one, changes nothing and reports nothing.
    if (delta > 0 ? slider.getMaximum() > v : slider.getMinimum() < v)
    {
        slider.setValue (v + delta, juce::dontSendNotification);
        onArrowChange();
    }
}

void TQSimpleStepper::resized()
{
    const auto w = getWidth(), h = getHeight();
    slider.setBounds ((w - h) / 2 + (int) ((float) w * 0.052f), 0, h, h);

    const auto c = juce::jmin (w, (int) ((float) w * 0.218f));
    rightArrow.setBounds (w - c, 0, c, h);
    leftArrow.setBounds (0, 0, juce::jmin (w - c, (int) ((float) w * 0.218f)), h);
}
