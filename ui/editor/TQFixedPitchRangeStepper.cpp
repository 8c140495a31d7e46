/*
 * Edits a low and a high note that limit each other. A change in either stepper is stored in the
 * dice of the selected track, or of all eight while the selection is 0, and then moves the limit
 * of the other stepper. In the other direction, setPitchRange shows a range that the dice already
 * hold.
 */
#include "TQFixedPitchRangeStepper.h"

#include "TQManager.h"
#include "TQMidiManager.h"
#include "TQPalette.h"
#include "TQTrackStepView.h"

TQFixedPitchRangeStepper::TQFixedPitchRangeStepper (TQManager& m, std::uint8_t& index) : manager (m), trackIndex (index)
{
    const auto range = shownDiceRange();

    auto make = [this] (juce::Range<int> r, int value)
    {
        auto s = std::make_unique<TQStepper> (manager, r, true, 4, "1234567890cdefgab#-");
        s->horizontalDrag = false;
        s->drawBackground = false;
        s->fontSizePercent = 49.0f;
        s->textFromValueFunction = [] (int v) { return noteNameText (v); };
        s->valueFromTextFunction = [] (juce::String text) { return TQMidiManager::noteNumberFromName (text); };
        s->setValue (value, false);
        addAndMakeVisible (*s);
        return s;
    };

    // Each stepper stops at the other's value: with a range of 48 to 72, low runs from 0 to 72 and
    // high from 48 to 127. Both may meet on one note.
    lowStepper = make ({ 0, range.getEnd() }, range.getStart());
    highStepper = make ({ range.getStart(), 127 }, range.getEnd());

    lowStepper->onValueChange = [this] (int v)
    {
        // The end is raised to the start if needed, so the stored pair is never reversed.
        storeRange (v, juce::jmax (v, highStepper->getValue()));
        highStepper->setRange ({ v, 127 });
    };

    highStepper->onValueChange = [this] (int v)
    {
        const auto low = lowStepper->getValue();
        storeRange (low, juce::jmax (low, v));
        lowStepper->setRange ({ 0, v });
    };
}

// Reads trackIndex on each call, so a new selection in the owner takes effect here without being
// passed on.
juce::Range<int> TQFixedPitchRangeStepper::shownDiceRange() const
{
    return manager.getTrack (juce::jlimit (0, 7, (int) trackIndex))->getDice().getFixedPitchRange();
}

void TQFixedPitchRangeStepper::storeRange (int low, int high)
{
    const auto selected = manager.getSelectedTrack();

    for (int i = 0; i < 8; ++i)
        if (selected == 0 || i == selected - 1)
            manager.getTrack (i)->getDice().setFixedPitchRangeStepper ({ low, high }, false);
}

void TQFixedPitchRangeStepper::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();
    g.setColour (TQPalette::pressedFill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), h * 0.5f);
    g.setColour (TQPalette::textBox);
    // The divider lies at half the width, where resized splits the two steppers.
    g.fillRect ((float) getWidth() / 2.0f - 0.5f, 0.0f, 1.0f, h);
}

void TQFixedPitchRangeStepper::resized()
{
    const auto c = juce::jmin (getWidth(), getWidth() * 50 / 100);
    lowStepper->setBounds (0, 0, c, getHeight());
    highStepper->setBounds (c, 0, getWidth() - c, getHeight());
}

void TQFixedPitchRangeStepper::setPitchRange (juce::Range<int> range)
{
    lowStepper->setValue (range.getStart(), false);
    // The limits come from the dice, not from the argument.
    lowStepper->setRange ({ 0, shownDiceRange().getEnd() });
    highStepper->setValue (range.getEnd(), false);
    highStepper->setRange ({ shownDiceRange().getStart(), 127 });
}
