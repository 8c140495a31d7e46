/*
 * Shows a toggle and a pair of note steppers for the dice of one track, and keeps them in step
 * with it. A click goes from the toggle to the dice of the selected track, or of all eight while
 * the selection is 0. Changes made elsewhere come back through the manager and dice listeners,
 * which update the controls. The steppers share trackIndex by reference, so it has to be current
 * before they are asked to show anything.
 */
#include "TQFixedPitchRangeComponent.h"

#include "TQPalette.h"

TQFixedPitchRangeComponent::TQFixedPitchRangeComponent (TQManager& m) : manager (m)
{
    // The selection counts from 1 with 0 for all tracks, while trackIndex counts from 0: selection
    // 3 gives 2, and 0 shows the first track.
    trackIndex = (std::uint8_t) juce::jmax (0, (int) manager.getSelectedTrack() - 1);

    toggle = std::make_unique<TQStepsActiveButton> ("CUSTOM RANGE");
    toggle->setToggleState (manager.getTrack (trackIndex)->getDice().isFixedPitchRangeActive(), juce::dontSendNotification);
    toggle->onClick = [this]
    {
        const auto on = toggle->getToggleState();
        const auto selected = manager.getSelectedTrack();

        for (int i = 0; i < 8; ++i)
            if (selected == 0 || i == selected - 1)
                manager.getTrack (i)->getDice().setFixedPitchRangeActive (on, false);
    };

    steppers = std::make_unique<TQFixedPitchRangeStepper> (manager, trackIndex);

    addAndMakeVisible (*toggle);
    addAndMakeVisible (*steppers);

    manager.addListener (this);

    // Listens to all eight dice, since the shown track can change; the callbacks drop the tracks
    // not shown.
    for (int i = 0; i < 8; ++i)
        manager.getTrack (i)->getDice().addListener (this);
}

TQFixedPitchRangeComponent::~TQFixedPitchRangeComponent()
{
    manager.removeListener (this);

    for (int i = 0; i < 8; ++i)
        manager.getTrack (i)->getDice().removeListener (this);
}

void TQFixedPitchRangeComponent::paint (juce::Graphics& g)
{
    g.fillAll (TQPalette::textBox);
}

void TQFixedPitchRangeComponent::resized()
{
    const auto W = getWidth(), H = getHeight();
    // At width 400 the margins are 33 and 27, leaving 340: the steppers take 155 on the right, the
    // toggle the other 185.
    const auto l = juce::jmin (W, (int) ((double) W * 8.42 / 100.0));
    const auto r = juce::jmin (W - l, (int) ((double) W * 6.94 / 100.0));
    const auto c = W - l - r;
    const auto v = H * 20 / 100;
    const juce::Rectangle<int> inner (l, v, c, juce::jmax (0, H - 2 * v));
    const auto s = juce::jmin (c, (int) ((double) W * 38.82 / 100.0));
    steppers->setBounds (inner.withTrimmedLeft (c - s));
    toggle->setBounds (inner.withWidth (c - s));
}

void TQFixedPitchRangeComponent::selectedTrackChanged (std::uint8_t selected)
{
    // Set first, because setPitchRange reads the limits of the track this index names.
    trackIndex = (std::uint8_t) juce::jmax (0, (int) selected - 1);
    auto& dice = manager.getTrack (trackIndex)->getDice();
    steppers->setPitchRange (dice.getFixedPitchRange());
    toggle->setToggleState (dice.isFixedPitchRangeActive(), juce::dontSendNotification);
    repaint();
}

void TQFixedPitchRangeComponent::fixedPitchRangeActiveChanged (std::uint8_t track, bool on, bool)
{
    if (track != trackIndex)
        return;

    toggle->setToggleState (on, juce::dontSendNotification);
    repaint();
}

void TQFixedPitchRangeComponent::fixedPitchRangeChanged (std::uint8_t track, juce::Range<int> range, bool)
{
    if (track == trackIndex)
        steppers->setPitchRange (range);
}
