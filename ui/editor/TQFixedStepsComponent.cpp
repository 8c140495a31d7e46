/*
 * Lets one value stand for all steps of the current lane, with a toggle for its active flag and a
 * stepper for the value. User changes pass through changeTargetTracks to the dice of the selected
 * track, or of all eight while the selection is 0. The listener callbacks bring dice, selection
 * and lane changes back to the controls. While all tracks are selected, the toggle sums up all
 * eight dice but the stepper shows the first track's value.
 */
#include "TQFixedStepsComponent.h"

#include "TQPalette.h"
#include "TQTrackStepView.h"

namespace
{
/** Makes the change, as one undo step, to the selected track, or to every track while none is. */
template <typename Change>
void changeTargetTracks (TQManager& manager, Change&& change)
{
    const auto selected = manager.getSelectedTrack();
    auto& actions = manager.getActionManager();
    actions.startAction();

    for (int i = 0; i < 8; ++i)
        if (selected == 0 || i == selected - 1)
            change (*manager.getTrack (i));

    actions.endAction();
}
} // namespace

// Both ends are values the lane can take, so the end is inclusive here. Pan is the one lane that
// goes below zero, with 0 in the middle.
juce::Range<int> TQFixedStepsComponent::laneRange (TQSequencerMode lane) noexcept
{
    switch (lane)
    {
        case TQSequencerMode::steps:   return { 0, 32 };
        case TQSequencerMode::density: return { 0, 5 };
        case TQSequencerMode::pitch:   return { 0, 127 };
        case TQSequencerMode::volume:  return { 0, 127 };
        case TQSequencerMode::pan:     return { -50, 50 };
    }

    return { 0, 0 };
}

juce::String TQFixedStepsComponent::valueText (TQSequencerMode lane, int value)
{
    switch (lane)
    {
        case TQSequencerMode::density: return juce::String (densityRepeatCount (value));
        case TQSequencerMode::pitch:   return noteNameText (value);
        // Clamped before the narrowing cast, which would otherwise wrap: 200 becomes 127 instead
        // of -56.
        case TQSequencerMode::pan:     return panValueText ((std::int8_t) juce::jlimit (-128, 127, value));
        // These lanes show the plain number. Naming them instead of using a default lets the
        // compiler warn when a new lane has no case.
        case TQSequencerMode::steps:
        case TQSequencerMode::volume:  break;
    }

    return juce::String (value);
}

TQFixedStepsComponent::TQFixedStepsComponent (TQManager& m) : manager (m)
{
    trackIndex = (std::uint8_t) juce::jmax (0, (int) manager.getSelectedTrack() - 1);
    const auto lane = manager.getSequencerMode();

    toggle = std::make_unique<TQStepsActiveButton> ("ALL STEPS");
    toggle->setToggleState (isFixedValueActive (lane), juce::dontSendNotification);
    toggle->onClick = [this]
    {
        const auto on = toggle->getToggleState();
        // The lane is read at the time of the click, not captured at construction, so the same
        // toggle serves whichever lane is current.
        const auto current = manager.getSequencerMode();
        changeTargetTracks (manager, [&] (TQTrack& t) { t.getDice().setFixedValueActive (current, on, true, false); });
    };

    stepper = std::make_unique<TQStepper> (manager, laneRange (lane), true, 2, "0123456789");
    stepper->horizontalDrag = false;
    stepper->cornerSizePercent = 50.0f;
    stepper->fontSizePercent = 49.0f;
    stepper->backgroundColour = TQPalette::gradientBottom;
    stepper->onValueChange = [this] (int v)
    {
        const auto current = manager.getSequencerMode();
        changeTargetTracks (manager, [&] (TQTrack& t) { t.getDice().setFixedValueStepper (current, v, true, false, false); });
    };
    // Also asks for the current lane on each call, so the same number reads as a note name in the
    // pitch lane and as a repeat count in the density lane.
    stepper->textFromValueFunction = [this] (int v) { return valueText (manager.getSequencerMode(), v); };
    stepper->setValue (fixedValueOf (trackIndex, lane), false);

    addAndMakeVisible (*toggle);
    addAndMakeVisible (*stepper);

    manager.addListener (this);

    for (int i = 0; i < 8; ++i)
        manager.getTrack (i)->getDice().addListener (this);
}

TQFixedStepsComponent::~TQFixedStepsComponent()
{
    manager.removeListener (this);

    for (int i = 0; i < 8; ++i)
        manager.getTrack (i)->getDice().removeListener (this);
}

// The index is clamped to 0 to 7, so it always names one of the eight tracks.
int TQFixedStepsComponent::fixedValueOf (int track, TQSequencerMode lane) const
{
    return (int) manager.getTrack (juce::jlimit (0, 7, track))->getDice().getFixedValue (lane);
}

bool TQFixedStepsComponent::isFixedValueActive (TQSequencerMode lane) const
{
    const auto selected = manager.getSelectedTrack();
    const auto l = TQDice::laneIndex (lane);

    if (selected != 0)
        return manager.getTrack (selected - 1)->getDice().isFixedValueActive ((TQSequencerMode) l);

    // One die without the flag is enough to show the toggle as off: seven active tracks out of
    // eight still give false.
    for (int i = 0; i < 8; ++i)
        if (! manager.getTrack (i)->getDice().isFixedValueActive ((TQSequencerMode) l))
            return false;

    return true;
}

void TQFixedStepsComponent::paint (juce::Graphics& g)
{
    g.fillAll (TQPalette::textBox);
}

void TQFixedStepsComponent::resized()
{
    const auto W = getWidth(), H = getHeight();
    const auto dx = W * 10 / 100, dy = H * 20 / 100;
    const juce::Rectangle<int> area (dx, dy, juce::jmax (0, W - 2 * dx), juce::jmax (0, H - 2 * dy));
    const auto a = area.getWidth();
    // At width 400 the area is 320 wide: the toggle gets 208, and the stepper 100 of the remaining
    // 112, which leaves a gap at the right.
    const auto t = juce::jmin (a, a * 65 / 100);
    toggle->setBounds (area.withWidth (t));
    const auto r = a - t;
    stepper->setBounds (area.getX() + t, area.getY(), juce::jmin (r, r * 90 / 100), area.getHeight());
}

void TQFixedStepsComponent::selectedTrackChanged (std::uint8_t selected)
{
    trackIndex = (std::uint8_t) juce::jmax (0, (int) selected - 1);
    const auto lane = manager.getSequencerMode();
    stepper->setValue (fixedValueOf (trackIndex, lane), false);
    // Reuses the dice callback to refresh the toggle. Passing the shown track and current lane
    // gets past its filters, and the flag passed is ignored, since the callback works out the
    // state for the whole selection itself.
    fixedValueActiveChanged (trackIndex, lane, manager.getTrack (trackIndex)->getDice().isFixedValueActive (lane), false);
}

void TQFixedStepsComponent::fixedValueActiveChanged (std::uint8_t track, TQSequencerMode lane, bool, bool)
{
    if (lane != manager.getSequencerMode())
        return;

    // While all tracks are selected, a change on any of them can turn the combined flag, so none
    // is filtered out then.
    if (track != trackIndex && manager.getSelectedTrack() != 0)
        return;

    toggle->setToggleState (isFixedValueActive (lane), juce::dontSendNotification);
    repaint();
}

void TQFixedStepsComponent::fixedValueChanged (std::uint8_t track, TQSequencerMode lane, std::int32_t value, bool)
{
    // Unlike the flag, the value is taken from the shown track alone. With all tracks selected
    // that is the first one, so a change on track 5 leaves the stepper as it is.
    if (track == trackIndex && lane == manager.getSequencerMode())
        stepper->setValue ((int) value, false);
}

// The shown track stays the same; flag, value and range are all taken afresh for the new lane,
// since each lane has its own.
void TQFixedStepsComponent::sequencerModeChanged (TQSequencerMode lane)
{
    toggle->setToggleState (isFixedValueActive (lane), juce::dontSendNotification);
    stepper->setValue (fixedValueOf (trackIndex, lane), false);
    stepper->setRange (laneRange (lane));
    repaint();
}
