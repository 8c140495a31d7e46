/*
 * Edits the infinity switch and pass count, and draws the passes that remain during playback. User
 * actions go out through passesChanged and infinityClicked, which write to the selected track or
 * to all of them; the listener callbacks come back and refresh the controls. Selection 0 means all
 * tracks, and track 0 then supplies the values on display. The remaining passes are not stored
 * here but worked out from the track at each paint, so a restarted loop needs only a repaint.
 */
#include "TQInfinityComponent.h"

#include "TQMidiLearnAction.h"
#include "TQPalette.h"
#include "TQResources.h"

TQInfinityComponent::TQInfinityComponent (TQManager& m)
    : stepper (m, { 1, 32 }, false), manager (m)
{
    stepper.drawBackground = false;
    stepper.fontSizePercent = 65.0f;
    stepper.onValueChange = [this] (int v) { passesChanged (v); };
    stepper.setComponentID (TQMidiLearn::infinityStepActionName);
    addAndMakeVisible (stepper);

    rightArrow.setIcons ("arrowdullright", "arrowwhiteright");
    leftArrow.setIcons ("arrowdullleft", "arrowwhiteleft");

    for (auto* arrow : { &rightArrow, &leftArrow })
    {
        arrow->imageMarginPercent = 41.0f;
        addAndMakeVisible (*arrow);
    }

    rightArrow.onClick = [this]
    {
        // 32 is the top of the stepper's range. Below it, the new value is passed to onValueChange
        // by hand, so an arrow click reaches the tracks through passesChanged.
        if (stepper.getValue() >= 32)
            return;

        stepper.setValue (stepper.getValue() + 1, false);
        stepper.onValueChange (stepper.getValue());
    };

    leftArrow.onClick = [this]
    {
        // A value of 2 can still step down to 1, the lowest count; 1 stays as it is.
        if (stepper.getValue() < 2)
            return;

        stepper.setValue (stepper.getValue() - 1, false);
        stepper.onValueChange (stepper.getValue());
    };

    auto icon = [] (const char* name) { return TQResources::getIcon (name); };
    infinityButton.setImages (icon ("infinityinactive"), nullptr, nullptr, nullptr, icon ("infinityactive"));
    infinityButton.setClickingTogglesState (true);
    infinityButton.setTooltip ("Activating the infinity mode will cause a new pattern variation to be created each time the sequencer completes a loop.You can set the number of passes before a new variation is generated.");
    infinityButton.onClick = [this] { infinityClicked(); };
    infinityButton.setComponentID (TQMidiLearn::infinityOnOffActionName);
    addAndMakeVisible (infinityButton);

    showTrack();

    manager.addListener (this);
    manager.getPlayhead().addListener (this);

    for (int i = 0; i < TQSession::numTracks; ++i)
        if (auto* track = manager.getTrack (i))
            track->addListener (this);
}

TQInfinityComponent::~TQInfinityComponent()
{
    manager.removeListener (this);
    manager.getPlayhead().removeListener (this);

    for (int i = 0; i < TQSession::numTracks; ++i)
        if (auto* track = manager.getTrack (i))
            track->removeListener (this);
}

// Selections count from 1 and track indices from 0: selection 3 gives track 2, while 0 gives track
// 0. The result can be null, so callers test it.
TQTrack* TQInfinityComponent::shownTrack() const
{
    const auto selected = manager.getSelectedTrack();
    return manager.getTrack (selected == 0 ? 0 : selected - 1);
}

// The counterpart of shownTrack for callbacks: index 2 matches selection 3, and index 0 also
// matches selection 0. Without this test a change on another track would overwrite the values on
// display.
bool TQInfinityComponent::isShown (std::uint8_t t) const
{
    const auto selected = manager.getSelectedTrack();
    return selected == t + 1 || (selected == 0 && t == 0);
}

void TQInfinityComponent::showTrack()
{
    if (auto* track = shownTrack())
    {
        infinityButton.setToggleState (track->getSettings().isInfinityOn(), juce::dontSendNotification);
        stepper.setValue (track->getSettings().getInfinityTimes(), false);
    }

    repaint();
}

void TQInfinityComponent::passesChanged (int value)
{
    const auto selected = manager.getSelectedTrack();
    // Limited before the cast, so an out-of-range value cannot wrap in eight bits.
    const auto times = (std::uint8_t) juce::jlimit (1, 32, value);

    for (int i = 0; i < TQSession::numTracks; ++i)
        if (selected == 0 || selected == i + 1)
            if (auto* track = manager.getTrack (i))
                track->setInfinityTimes (times, false);

    repaint();
}

void TQInfinityComponent::infinityClicked()
{
    // The click has already flipped the button, so this is the new state, and every track written
    // gets the same one even if they differed before.
    const auto on = infinityButton.getToggleState();
    const auto selected = manager.getSelectedTrack();

    for (int i = 0; i < TQSession::numTracks; ++i)
        if (selected == 0 || selected == i + 1)
            if (auto* track = manager.getTrack (i))
                track->setInfinity (on, false);   // switching on starts the pass count again

    repaint();
}

int TQInfinityComponent::getPassesLeft() const
{
    // A setting of 4 with 1 pass counted leaves 3. The subtraction is done in int, so a count
    // above the setting goes negative and is raised to 0.
    if (auto* track = shownTrack())
        return juce::jmax (0, (int) track->getSettings().getInfinityTimes() - (int) track->getInfinityCount());

    return 0;
}

//==============================================================================
void TQInfinityComponent::infinityChanged (std::uint8_t t, bool on)
{
    if (isShown (t))
        infinityButton.setToggleState (on, juce::dontSendNotification);

    repaint();
}

void TQInfinityComponent::infinityTimesChanged (std::uint8_t t, std::uint8_t times)
{
    if (isShown (t))
        stepper.setValue (times, false);

    repaint();
}

void TQInfinityComponent::loopRestarted (std::uint8_t, std::uint8_t)   { repaint(); }
void TQInfinityComponent::playingChanged (bool)                        { repaint(); }
void TQInfinityComponent::selectedTrackChanged (std::uint8_t)          { showTrack(); }

//==============================================================================
void TQInfinityComponent::resized()
{
    const auto W = getWidth(), H = getHeight();
    // For 300 by 100: both arrows are 28 wide and m = 244. With p = 60, t14 = 14 and t4 = 4, the
    // infinity button covers y 18 to 56 and the stepper fills 60 to 100.
    const auto a = juce::jmin (W, (int) ((float) W * 0.0934f));
    leftArrow.setBounds (0, 0, a, H);

    const auto d = juce::jmin (W - a, a);
    rightArrow.setBounds (W - d, 0, d, H);

    const auto m = W - a - d;
    const auto p = juce::jmin (H, (int) ((float) H * 0.60f));
    const auto t14 = (int) ((float) H * 0.14f);
    const auto t4 = (int) ((float) H * 0.041f);

    infinityButton.setBounds (a, t14 + t4, juce::jmax (0, m), juce::jmax (0, juce::jmax (0, p - t14) - 2 * t4));
    stepper.setBounds (a, p, m, H - p);
}

void TQInfinityComponent::paint (juce::Graphics& g)
{
    auto* track = shownTrack();

    if (track == nullptr || ! track->getSettings().isInfinityOn() || ! manager.getPlayhead().isPlaying())
        return;

    const auto W = (float) getWidth(), H = (float) getHeight();
    g.setFont (TQResources::getWavehausBoldFont (H * 0.2566f, 0.1f));
    g.setColour (TQPalette::accentRed);

    // The offset follows the set number of passes, not the number left, so the figure stays in
    // place when the countdown drops from 10 to 9. At 200 wide it starts at 110, or at 115 for a
    // two-digit setting.
    const auto x = W * (stepper.getValue() < 10 ? 0.55f : 0.575f);
    g.drawText (juce::String (getPassesLeft()), juce::Rectangle<float> (x, H * 0.58f, W * 0.10f, H * 0.2566f),
                juce::Justification::centredLeft, false);
}
