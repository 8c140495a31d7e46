/*
 * Keeps the play button, tempo field and SYNC button in step with the shared playhead. User input
 * goes out through playClicked(), syncClicked() and the slider callbacks; the playhead's listener
 * callbacks bring its state back and set the controls without notification, so an update does not
 * echo back as a new edit. Tempo edits run inside actions of the action manager, and the dragging
 * flag decides whether the drag or the single value change opens and closes the action.
 */
#include "TQTransportComponent.h"

#include "TQDefaultLAF.h"
#include "TQManager.h"
#include "TQPalette.h"
#include "TQResources.h"

// Only a drag is rounded: dragging to 120.4 gives 120, while a typed 120.4 arrives as notDragging
// and stays as it is.
double TQTransportSlider::snapValue (double attemptedValue, juce::Slider::DragMode dragMode)
{
    return dragMode == juce::Slider::notDragging ? attemptedValue : std::nearbyint (attemptedValue);
}

//==============================================================================
TQTransportComponent::TQTransportComponent (TQManager& m, bool plugin) : manager (m), inPlugin (plugin)
{
    auto& playhead = manager.getPlayhead();
    playhead.addListener (this);
    const auto synced = playhead.isSyncedToHost();

    syncButton = std::make_unique<juce::TextButton> ("SYNC");
    syncButton->setClickingTogglesState (true);
    syncButton->setLookAndFeel (&syncLook);
    syncButton->setInterceptsMouseClicks (inPlugin, true);
    syncButton->setToggleState (synced, juce::dontSendNotification);
    syncButton->onClick = [this] { syncClicked(); };
    addChildComponent (*syncButton);
    syncButton->setVisible (inPlugin);

    tempoSlider = std::make_unique<TQTransportSlider>();
    tempoSlider->setSliderStyle (juce::Slider::LinearBarVertical);
    tempoSlider->setRange (10.0, 999.0, 0.01);
    tempoSlider->setMouseDragSensitivity (3000);
    tempoSlider->setSliderSnapsToMousePosition (false);
    tempoLook.labelFontSizePercent = 40.0f;
    tempoSlider->setLookAndFeel (&tempoLook);
    tempoSlider->setValue (playhead.getTempo(), juce::dontSendNotification);
    // While synced, neither the field nor its text box takes the mouse; syncToHostChanged()
    // applies the same rule later.
    tempoSlider->setInterceptsMouseClicks (! synced, ! synced);
    tempoSlider->setTextBoxIsEditable (true);
    tempoSlider->setComponentID ("Tempo");
    tempoSlider->addListener (this);
    addAndMakeVisible (*tempoSlider);

    playButton = std::make_unique<TQDrawableButton> (TQPalette::transparent);
    playButton->setIcons ("PlayV2", {}, "StopV2");
    playButton->imageMarginPercent = 15.0f;
    playButton->setToggleState (playhead.isPlaying(), juce::dontSendNotification);
    playButton->onClick = [this] { playClicked(); };

    // Space is left out only in a synced plug-in, where playClicked() does not touch the
    // transport.
    if (! synced || ! inPlugin)
        playButton->addShortcut (juce::KeyPress (juce::KeyPress::spaceKey));

    addAndMakeVisible (*playButton);
}

TQTransportComponent::~TQTransportComponent()
{
    manager.getPlayhead().removeListener (this);

    // Destroyed in mid-drag, the component gets no sliderDragEnded(), so the action opened at the
    // drag's start is closed here.
    if (dragging)
        manager.getActionManager().endAction();

    // Both looks are members of this component, and a look must not be destroyed while a control
    // still uses it.
    tempoSlider->setLookAndFeel (nullptr);
    syncButton->setLookAndFeel (nullptr);
    tempoSlider.reset();
    playButton.reset();
    syncButton.reset();
}

void TQTransportComponent::playClicked()
{
    auto& presets = manager.getPresetManager();

    // With a preset pending, the click only calls previewPreset() with an empty key; this comes
    // before the sync test, so it works in a synced plug-in too.
    if (presets.getPendingPresetKey().isNotEmpty())
    {
        manager.previewPreset ({});
        return;
    }

    auto& playhead = manager.getPlayhead();

    if (playhead.isSyncedToHost() && inPlugin)
        return;

    const auto wasPlaying = playButton->getToggleState();
    // One lock spans the rewind and the start, so code holding the same lock cannot run between
    // them. The position is set to 0 only when starting.
    const TQRenderLock::ScopedLockType lock (manager.getCallbackLock());

    if (! wasPlaying)
        playhead.setPosition (0);

    playhead.setPlaying (! wasPlaying, ! wasPlaying);
}

void TQTransportComponent::syncClicked()
{
    auto& playhead = manager.getPlayhead();
    // The button toggles itself before onClick runs, so its state is already the one the user
    // wants.
    const auto on = syncButton->getToggleState();

    if (on != playhead.isSyncedToHost())
    {
        const TQRenderLock::ScopedLockType lock (manager.getCallbackLock());
        playhead.setSyncToHost (on);
    }
}

void TQTransportComponent::syncToHostChanged (bool synced)
{
    // Clearing first keeps a repeated call with the same state from registering the space key
    // twice.
    playButton->clearShortcuts();

    if (! synced)
        playButton->addShortcut (juce::KeyPress (juce::KeyPress::spaceKey));

    syncButton->setToggleState (synced, juce::dontSendNotification);
    tempoSlider->setInterceptsMouseClicks (! synced, ! synced);
}

void TQTransportComponent::playingChanged (bool playing)
{
    playButton->setToggleState (playing, juce::dontSendNotification);
}

void TQTransportComponent::tempoChanged (double bpm)
{
    // A notification here would reach sliderValueChanged(), which would set the tempo again inside
    // an action of its own.
    tempoSlider->setValue (bpm, juce::dontSendNotification);
}

void TQTransportComponent::sliderValueChanged (juce::Slider* s)
{
    if (s != tempoSlider.get())
        return;

    // A drag is one undo step from its start to its release; a typed or wheeled value is
    // one of its own.
    auto& actions = manager.getActionManager();

    if (! dragging)
        actions.startAction();

    manager.getPlayhead().setTempo (s->getValue());

    if (! dragging)
        actions.endAction();
}

void TQTransportComponent::sliderDragStarted (juce::Slider* s)
{
    if (s != tempoSlider.get())
        return;

    // Set before any value of the drag arrives: a drag passing through ten tempos makes ten
    // setTempo() calls inside this one action.
    dragging = true;
    manager.getActionManager().startAction();
}

void TQTransportComponent::sliderDragEnded (juce::Slider* s)
{
    // The flag makes sure that endAction() is called only for an action that sliderDragStarted()
    // opened.
    if (s != tempoSlider.get() || ! dragging)
        return;

    dragging = false;
    manager.getActionManager().endAction();
}

void TQTransportComponent::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto play = playButton->getBounds().toFloat();

    // The backdrop is one path: an ellipse on the play button's bounds and a panel from the
    // button's centre to the right edge, with only its right corners rounded.
    juce::Path p;
    p.addEllipse (play);
    const auto x = play.getCentreX();
    const auto radius = H * 0.15f;
    p.addRoundedRectangle (x, 0.0f, juce::jmax (0.0f, W - x), H, radius, radius, false, true, false, true);

    g.setColour (TQPalette::buttonFill);
    g.fillPath (p);
}

void TQTransportComponent::resized()
{
    const auto W = getWidth(), H = getHeight();
    const auto s = juce::jmin (W, H);
    playButton->setBounds (0, 0, s, H);

    // At 300 by 40, play takes 40, SYNC the last 36 and the tempo field the 224 between them.
    // Outside a plug-in the 36 stay empty, so the field has the same width.
    const auto rest = W - s;
    const auto m = (int) ((float) H * 0.9f);

    if (inPlugin)
    {
        const auto k = juce::jmin (rest, m);
        syncButton->setBounds (W - k, 0, k, H);
        tempoSlider->setBounds (s, 0, juce::jmax (0, rest - k), H);
    }
    else
    {
        tempoSlider->setBounds (s, 0, juce::jmax (0, rest - m), H);
    }

    tempoSlider->sendLookAndFeelChange();   // the value text follows the new height
}
