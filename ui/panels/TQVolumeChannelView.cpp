/*
 * Keeps one mixer strip and the model in step in both directions. A user's move arrives through
 * the slider and button callbacks, is checked against the model and is written to the track or the
 * master volume as an undoable action. A change in the model comes back through the listener
 * methods, which set the controls with dontSendNotification so that it is not written a second
 * time. The track is looked up by position when needed, so after a swap the strip speaks for the
 * track now at its index. The master strip has no solo, mute or pan control, so code touching
 * those must first rule it out.
 */
#include "TQVolumeChannelView.h"

#include "TQMidiLearnAction.h"
#include "TQDefaultLAF.h"
#include "TQPalette.h"
#include "TQResources.h"

namespace
{
// The cast cuts the fraction off: 4.4 percent of 500 is 22, and 7.95 percent of 500 is 39, not 40.
int percentOf (int value, double percent) noexcept   { return (int) ((double) value * percent / 100.0); }

// With setClickingTogglesState the button flips its own state before onClick runs, which is why
// the click handlers can read getToggleState as the newly wanted state.
void styleToggle (TQTextButton& b, juce::uint32 onFill, juce::uint32 onText)
{
    b.setClickingTogglesState (true);
    b.drawShape = true;
    b.useSquircle = true;
    b.fillColour = TQPalette::pillFill;
    b.fillOnColour = juce::Colour (onFill);
    b.textColour = TQPalette::captionText;
    b.textOnColour = juce::Colour (onText);
    b.fontPercent = 60.0f;
}
} // namespace

juce::String panToText (int pan)
{
    if (pan < 0)
        return "L" + juce::String (-pan);

    if (pan > 0)
        return "R" + juce::String (pan);

    return "C";
}

// Inverse of panToText that also takes looser typing. "L12" has the trailing digits "12" and
// starts with L, so it gives -12; "-7" gives -7 through the minus before the digits. Text that
// does not end in a digit has an amount of 0 and so lands on the centre.
int textToPan (const juce::String& typed)
{
    const auto text = typed.trim();

    if (text.equalsIgnoreCase ("C"))
        return 0;

    // Walks back from the end over the digits, leaving begin at the first of them. For "L12" begin
    // stops at 1; with no trailing digit begin stays equal to end and the substring is empty.
    int end = text.length();
    int begin = end;

    while (begin > 0 && juce::CharacterFunctions::isDigit (text[begin - 1]))
        --begin;

    // Only the trailing digits that fit a pan count; more of them is the widest pan.
    const auto digits = text.substring (begin, end);
    // The length is tested before getIntValue so that a long run of digits cannot overflow an int:
    // "L99999" becomes -50. Up to three digits are parsed and then capped, so "R75" becomes 50.
    const auto amount = digits.isEmpty() ? 0 : (digits.length() > 3 ? 50 : juce::jmin (50, digits.getIntValue()));
    const auto first = text.isEmpty() ? juce::juce_wchar (0) : juce::CharacterFunctions::toUpperCase (text[0]);
    const auto minusBefore = begin > 0 && text[begin - 1] == '-';

    if (first == 'L')
        return -amount;

    if (first == 'R')
        return amount;

    // A leading L or R has already decided the side, so the minus counts only without one: "R-7"
    // is 7.
    return minusBefore ? -amount : amount;
}

//==============================================================================
TQVolumeChannelView::TQVolumeChannelView (TQManager& m, std::uint8_t i)
    : manager (m), index (i), isMaster (i == masterIndex)
{
    manager.addListener (this);

    volumeSlider = std::make_unique<juce::Slider> (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox);
    volumeSlider->setLookAndFeel (&sliderLAF);
    volumeSlider->setRange (0.0, 1.0, 0.001);
    // A press on the fader leaves the value where it is and a drag moves it from there, so merely
    // touching the strip does not make the volume jump.
    volumeSlider->setSliderSnapsToMousePosition (false);
    volumeSlider->setColour (juce::Slider::textBoxOutlineColourId, TQPalette::transparent);
    // The ID is the MIDI learn action name. Track names count from 1 while index counts from 0, so
    // index 0 uses number 1, the same number paint shows.
    volumeSlider->setComponentID (isMaster ? juce::String (TQMidiLearn::volumeMasterActionName)
                                           : TQMidiLearn::trackActionName (TQMidiLearn::volumeTrackActionPrefix, index + 1));
    applyThumbColour();

    if (isMaster)
        volumeSlider->setValue (manager.getMasterVolume(), juce::dontSendNotification);
    else if (auto* t = track())
        volumeSlider->setValue (t->getSettings().getVolume(), juce::dontSendNotification);

    volumeSlider->addListener (this);
    // Brings double clicks on the fader to this strip's mouseDoubleClick, since the slider would
    // otherwise keep them to itself.
    volumeSlider->addMouseListener (this, false);
    addAndMakeVisible (*volumeSlider);

    meter = std::make_unique<TQVolumeMeterView> (manager, index, true);
    addAndMakeVisible (*meter);

    // The master strip stops here: its solo, mute and pan pointers stay null and it does not
    // listen to the tracks. The destructor repeats the same test.
    if (isMaster)
        return;

    soloButton = std::make_unique<TQTextButton> (TQPalette::transparent);
    soloButton->setButtonText ("S");
    styleToggle (*soloButton, 0xff57344d, 0xffd53b67);
    soloButton->onClick = [this] { onSoloClicked(); };
    addAndMakeVisible (*soloButton);

    muteButton = std::make_unique<TQTextButton> (TQPalette::transparent);
    muteButton->setButtonText ("M");
    styleToggle (*muteButton, 0xff757c6c, 0xffecfead);
    muteButton->onClick = [this] { onMuteClicked(); };
    addAndMakeVisible (*muteButton);

    panSlider = std::make_unique<juce::Slider> (juce::Slider::LinearBarVertical, juce::Slider::TextBoxBelow);
    panLAF.squircleTrack = true;
    panLAF.trackColour = TQPalette::pillFill;
    panLAF.textColour = TQPalette::captionText;
    panLAF.labelFontSizePercent = 45.0f;
    panSlider->setLookAndFeel (&panLAF);
    panSlider->setColour (juce::Slider::textBoxTextColourId, TQPalette::captionText);
    panSlider->setRange (-50.0, 50.0, 1.0);
    panSlider->setSliderSnapsToMousePosition (false);
    panSlider->setTextBoxIsEditable (true);
    panSlider->textFromValueFunction = [] (double v) { return panToText (juce::roundToInt (v)); };
    panSlider->valueFromTextFunction = [] (const juce::String& text) { return (double) textToPan (text); };
    panSlider->setComponentID (TQMidiLearn::trackActionName (TQMidiLearn::panTrackActionPrefix, index + 1));
    // The drag callbacks bracket the pan gesture, and onPanChanged applies the values that arrive
    // in between, so begin and end have to stay paired for a drag to be one undo step.
    panSlider->onDragStart = [this] { panGesture.begin(); };
    panSlider->onDragEnd = [this] { panGesture.end (manager.getActionManager()); };
    panSlider->onValueChange = [this] { onPanChanged(); };
    addAndMakeVisible (*panSlider);

    // Must come after the buttons and the pan box are built, because readTrack uses them without a
    // null check.
    readTrack();

    // Every track's list: a swap moves the track objects, and the strip keeps hearing the
    // track that stands at its position.
    for (int k = 0; k < TQSession::numTracks; ++k)
        if (auto* t = manager.getTrack (k))
            t->addListener (this);
}

// Detaches from the manager and the tracks before the controls go, so that no notification can
// reach a slider or button that has been deleted.
TQVolumeChannelView::~TQVolumeChannelView()
{
    manager.removeListener (this);

    if (! isMaster)
        for (int k = 0; k < TQSession::numTracks; ++k)
            if (auto* t = manager.getTrack (k))
                t->removeListener (this);

    volumeSlider->removeMouseListener (this);

    // The sliders refer to look and feel objects that are members of this strip, so they let go of
    // them before either is destroyed. The pan box is null on the master strip.
    if (panSlider != nullptr)
        panSlider->setLookAndFeel (nullptr);

    volumeSlider->setLookAndFeel (nullptr);
    panSlider.reset();
    muteButton.reset();
    soloButton.reset();
    volumeSlider.reset();
    meter.reset();
}

// The master has a fixed colour; a track uses its own colour index, or index 0 when there is no
// track at this position.
void TQVolumeChannelView::applyThumbColour()
{
    const auto colour = isMaster ? juce::Colour (masterThumbColour)
                                 : TQPalette::bright (track() != nullptr ? track()->getSettings().getColourIndex() : 0);
    volumeSlider->setColour (juce::Slider::thumbColourId, colour);
    // The whole strip is repainted because the track icon is drawn in the same colour as the
    // thumb.
    repaint();
}

// On the master strip track() is null, so the method returns before it touches the missing
// controls. Values are set without notification, so reading a swapped track does not write back to
// it or add an undo step.
void TQVolumeChannelView::readTrack()
{
    auto* t = track();

    if (t == nullptr)
        return;

    const auto& s = t->getSettings();
    applyThumbColour();
    volumeSlider->setValue (s.getVolume(), juce::dontSendNotification);
    panSlider->setValue (s.getPan(), juce::dontSendNotification);
    // Setting a value the slider already holds does not refresh its text. A centred pan equals the
    // slider's starting value of 0, so the box needs this call to show "C".
    panSlider->updateText();
    soloButton->setToggleState (s.isSolo(), juce::dontSendNotification);
    muteButton->setToggleState (s.isMuted(), juce::dontSendNotification);
    repaint();
}

//==============================================================================
void TQVolumeChannelView::resized()
{
    const auto W = getWidth(), H = getHeight();
    // Centre line of the buttons, the label and the icon. It is the 0.4125 of the width on which
    // TQVolumeSliderLAF centres the fader's track, so the two must change together.
    const auto cx = percentOf (W, 41.25);

    if (! isMaster)
    {
        const auto s = percentOf (H, 4.4);
        const auto S = juce::jmax (0, s);
        const juce::Rectangle<int> solo (cx - s / 2, 0, S, S);
        const auto mute = solo.translated (0, percentOf (H, 6.6));
        soloButton->setBounds (solo);
        muteButton->setBounds (mute);
        panSlider->setBounds (mute.translated (0, percentOf (H, 7.95)));
    }

    // At a height of 500 the fader starts at 119 and is 315 high. It spans the full width, and the
    // meter, added later, lies over its left 13.75 percent, clear of the painted track.
    const auto y = percentOf (H, 23.82);
    const auto h = juce::jmax (0, percentOf (H, 63.18));
    volumeSlider->setBounds (0, y, W, h);
    meter->setBounds (0, y, juce::jmin (W, percentOf (W, 13.75)), h);

    // As wide as the strip but centred on cx, so it begins left of the strip: at a width of 100 it
    // starts at 41 - 50 = -9.
    labelArea = { cx - W / 2, y + h + percentOf (H, 2.707), W, percentOf (H, 2.35) };
    const auto t = labelArea.getY() + percentOf (H, 6.4);
    // The icon takes what is left below the label, and the limits keep the area from going past
    // the bottom or having a negative height on a tiny strip.
    iconArea = { labelArea.getX(), juce::jmin (H, t), W, juce::jmax (0, H - t) };
}

void TQVolumeChannelView::paint (juce::Graphics& g)
{
    const auto H = (float) getHeight();
    g.setColour (juce::Colour (captionColour));
    g.setFont (TQResources::getNexaBoldFont (H * (isMaster ? 0.022f : 0.027f), 0.1f));
    g.drawFittedText (isMaster ? juce::String ("MASTER") : juce::String (index + 1), labelArea, juce::Justification::centred, 1);

    if (auto* t = track())
    {
        const auto& s = t->getSettings();
        TQResources::drawIcon (g, TQResources::getTrackIcon (s.getIconName(), index), iconArea.toFloat(),
                               TQPalette::bright (s.getColourIndex()), juce::RectanglePlacement::centred);
    }
}

//==============================================================================
void TQVolumeChannelView::setVolume (float v)
{
    // Callers open the undo step; this only writes, and skips a value the model already has.
    if (isMaster)
    {
        if (v != manager.getMasterVolume())
            manager.setMasterVolume (v);
    }
    else if (auto* t = track(); t != nullptr && v != t->getSettings().getVolume())
    {
        t->setVolume (v);
    }
}

void TQVolumeChannelView::sliderValueChanged (juce::Slider* slider)
{
    if (slider != volumeSlider.get())
        return;

    const auto v = (float) slider->getValue();
    // With no track, current falls back to v itself, so the test below fails and nothing is
    // applied.
    const auto current = isMaster ? manager.getMasterVolume() : (track() != nullptr ? track()->getSettings().getVolume() : v);

    if (v != current)
        volumeGesture.apply (manager.getActionManager(), [this, v] { setVolume (v); });
}

void TQVolumeChannelView::sliderDragStarted (juce::Slider* slider)
{
    if (slider == volumeSlider.get())
    {
        // The undo gesture and the controls manager's change gesture cover the same drag. Both
        // ends use hostVolumeId, which is volumeId plus index for a track, so the end matches its
        // beginning.
        volumeGesture.begin();
        manager.getControlsManager().beginChangeGesture (hostVolumeId());
    }
}

void TQVolumeChannelView::sliderDragEnded (juce::Slider* slider)
{
    if (slider == volumeSlider.get())
    {
        volumeGesture.end (manager.getActionManager());
        manager.getControlsManager().endChangeGesture (hostVolumeId());
    }
}

// Also runs for a double click on the strip's own bare area. It has no drag around it, so it opens
// and closes its own undo action.
void TQVolumeChannelView::mouseDoubleClick (const juce::MouseEvent&)
{
    auto& actions = manager.getActionManager();
    actions.startAction();
    setVolume (defaultVolume);
    actions.endAction();
    // setVolume does nothing when the model already holds the default, so the fader is set here
    // instead of relying on a notification.
    volumeSlider->setValue (isMaster ? manager.getMasterVolume() : defaultVolume, juce::dontSendNotification);
}

void TQVolumeChannelView::onPanChanged()
{
    const auto p = (int) panSlider->getValue();

    if (auto* t = track(); t != nullptr && p != t->getSettings().getPan())
    {
        // The limit comes before the narrowing cast, so the value is sure to fit a signed byte.
        panGesture.apply (manager.getActionManager(), [t, p] { t->setPan ((std::int8_t) juce::jlimit (-50, 50, p)); });
    }
}

void TQVolumeChannelView::onSoloClicked()
{
    if (auto* t = track())
    {
        auto& actions = manager.getActionManager();
        actions.startAction();
        t->setSolo (soloButton->getToggleState());
        actions.endAction();
    }
}

void TQVolumeChannelView::onMuteClicked()
{
    if (auto* t = track())
    {
        auto& actions = manager.getActionManager();
        actions.startAction();
        t->setMute (muteButton->getToggleState());
        actions.endAction();
    }
}

//==============================================================================
void TQVolumeChannelView::volumeChanged (std::uint8_t t, double v)
{
    // The strip listens to all the tracks, so each track handler first drops news about other
    // positions: strip 2 ignores a change to track 5.
    if (! isMaster && t == index)
        volumeSlider->setValue (v, juce::dontSendNotification);
}

void TQVolumeChannelView::panChanged (std::uint8_t t, double p)
{
    if (! isMaster && t == index)
        panSlider->setValue (p, juce::dontSendNotification);
}

void TQVolumeChannelView::soloChanged (std::uint8_t t, bool on)
{
    if (! isMaster && t == index)
        soloButton->setToggleState (on, juce::dontSendNotification);
}

void TQVolumeChannelView::muteChanged (std::uint8_t t, bool on)
{
    if (! isMaster && t == index)
        muteButton->setToggleState (on, juce::dontSendNotification);
}

void TQVolumeChannelView::colourIndexChanged (std::uint8_t t, std::uint8_t, std::uint8_t)
{
    if (! isMaster && t == index)
        applyThumbColour();
}

void TQVolumeChannelView::iconNameChanged (std::uint8_t t, juce::String)
{
    // The icon is looked up by name in paint, so a repaint is enough to show the new one.
    if (! isMaster && t == index)
        repaint();
}

void TQVolumeChannelView::masterVolumeChanged (float v)
{
    if (isMaster)
        volumeSlider->setValue (v, juce::dontSendNotification);
}

void TQVolumeChannelView::tracksSwapped (std::uint8_t a, std::uint8_t b)
{
    // Either position may be this one, and a swap can change every shown value at once, so the
    // whole strip is read again.
    if (! isMaster && (a == index || b == index))
        readTrack();
}
