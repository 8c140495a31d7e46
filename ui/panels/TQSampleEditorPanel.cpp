/*
 * Shows the selected track's sample and its filter, and turns the panel's controls into changes of
 * the model. Data runs both ways: clicks, steppers and sliders write to the track, and the
 * listener calls copy the model's values back into the controls without notification, so an update
 * doesn't return as a new edit. The selection counts from 1, and 0 makes the filter controls act
 * on all tracks while they display the first. Changes are bracketed as actions, or as gestures
 * that last from the start of a drag to its end.
 */
#include "TQSampleEditorPanel.h"

#include "TQMidiLearnAction.h"
#include "TQPalette.h"
#include "TQResources.h"

namespace
{
// The fraction is cut off, not rounded: 16.14 percent of 600 is 96.84 and gives 96. Parts sized
// this way can't add up to more than the whole.
int percentOf (int value, double percent) noexcept   { return (int) ((double) value * percent / 100.0); }

/** Places children left to right along a row, each width capped at what is left of it. */
struct RowCursor
{
    // x is the next free pixel and right the end of the row, itself not part of it.
    int x, right;

    juce::Rectangle<int> take (int width, int y, int height)
    {
        // With x at 90 and right at 100, a width of 25 gets 10, and what follows gets width 0 at
        // 100. Children in a narrow panel shrink instead of running past the row.
        const auto w = juce::jmax (0, juce::jmin (width, right - x));
        juce::Rectangle<int> r (x, y, w, height);
        x += w;
        return r;
    }

    void skip (int width)   { x += juce::jmax (0, juce::jmin (width, right - x)); }
};

void styleButton (TQButton& b)
{
    b.drawShape = true;
    b.cornerPercent = 15.0f;
    b.fillColour = juce::Colour (TQSampleEditorPanel::buttonFill);
    b.fillOnColour = juce::Colour (TQSampleEditorPanel::buttonOnFill);
    b.fillDownColour = juce::Colour (TQSampleEditorPanel::buttonOnFill);
}

void styleTextButton (TQTextButton& b, const juce::String& text, bool toggles)
{
    b.setButtonText (text);
    b.setClickingTogglesState (toggles);
    b.fontPercent = 39.0f;
    b.textColour = juce::Colour (TQSampleEditorPanel::captionColour);
    b.textOnColour = juce::Colour (TQSampleEditorPanel::captionOnColour);
    styleButton (b);
}

// Sets up a bar without a text box, whose component ID is the MIDI learn action it stands for. The
// slider keeps a pointer to the look, so the look has to be detached before either goes away; the
// destructor does that.
void styleFilterSlider (juce::Slider& s, TQFilterSliderLAF& look, const char* id, double min, double max, double reset)
{
    s.setSliderStyle (juce::Slider::LinearBar);
    s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    s.setRange (min, max, 0.001);
    s.setDoubleClickReturnValue (true, reset);
    s.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    s.setColour (juce::Slider::textBoxOutlineColourId, TQPalette::transparent);   // no frame round the bar
    s.setLookAndFeel (&look);
    s.setComponentID (id);
}
} // namespace

// Builds the children, copies the model's state into them, and only then starts to listen. The
// last two calls run listener methods by hand, because no notification comes for a state that was
// already there.
TQSampleEditorPanel::TQSampleEditorPanel (TQManager& m, TQEditorState& es)
    : manager (m), editorState (es)
{
    const auto clear = TQPalette::transparent;

    waveformView = std::make_unique<TQThumbnailView> (manager);
    addAndMakeVisible (*waveformView);

    previewButton = std::make_unique<TQDrawableButton> (clear);
    previewButton->setCaption ("PREVIEW");
    previewButton->setIcons ("preview_off", "preview_on");
    previewButton->captionOnLeft = true;
    previewButton->captionFontPercent = 39.0f;
    previewButton->imageMarginPercent = 36.5f;
    previewButton->imageOffsetXPercent = 10.0f;
    previewButton->captionMarginPercent = 10.0f;
    previewButton->captionColour = juce::Colour (captionColour);
    previewButton->captionOnColour = juce::Colour (captionOnColour);
    styleButton (*previewButton);
    // Listens to the button's state rather than its click, because the preview lasts from press to
    // release.
    previewButton->onStateChange = [this] { onPreviewStateChanged(); };
    addAndMakeVisible (*previewButton);

    reverseButton = std::make_unique<TQTextButton> (clear);
    styleTextButton (*reverseButton, "REVERSE", true);
    reverseButton->onClick = [this] { onReverseClicked(); };
    addAndMakeVisible (*reverseButton);

    resetButton = std::make_unique<TQTextButton> (clear);
    styleTextButton (*resetButton, "RESET", false);
    resetButton->onClick = [this] { resetSample(); };
    addAndMakeVisible (*resetButton);

    lockButton = std::make_unique<TQTextButton> (clear);
    styleTextButton (*lockButton, "LOCK", true);
    lockButton->onClick = [this] { onLockClicked(); };
    addAndMakeVisible (*lockButton);

    // The stepper works in whole percent, the sample in fractions from 0 to 1; the fade callbacks
    // convert between them.
    fadeIn = std::make_unique<TQFadeComponent> (manager, "FADE IN", juce::Range<int> (0, 100));
    fadeIn->stepper.onValueChange = [this] (int v) { onFadeInChanged (v); };
    addAndMakeVisible (*fadeIn);

    fadeOut = std::make_unique<TQFadeComponent> (manager, "FADE OUT", juce::Range<int> (0, 100));
    fadeOut->stepper.onValueChange = [this] (int v) { onFadeOutChanged (v); };
    addAndMakeVisible (*fadeOut);

    // An empty component that gives the MIDI learn action for the sample's start a place on the
    // panel. It is shown only while MIDI learn is active.
    startAnchor = std::make_unique<juce::Component>();
    startAnchor->setComponentID (TQMidiLearn::startSampleActionName);
    addAndMakeVisible (*startAnchor);

    endAnchor = std::make_unique<juce::Component>();
    endAnchor->setComponentID (TQMidiLearn::endSampleActionName);
    addAndMakeVisible (*endAnchor);

    tune = std::make_unique<TQTuneComponent>();
    tune->getSlider().addListener (this);
    addAndMakeVisible (*tune);

    zoomBar = std::make_unique<TQZoomRangeBar> (manager);
    addAndMakeVisible (*zoomBar);

    cutoffSlider = std::make_unique<juce::Slider>();
    styleFilterSlider (*cutoffSlider, filterSliderLAF, TQMidiLearn::filterFrequencyActionName, 20.0, 20000.0, defaultCutoff);
    // Must follow setRange(), since the skew is worked out from the range's ends. The middle of
    // the bar is then 3500 Hz instead of 10010 Hz, which leaves more travel for low frequencies.
    cutoffSlider->setSkewFactorFromMidPoint (3500.0);
    cutoffSlider->setValue (defaultCutoff, juce::dontSendNotification);
    cutoffSlider->addListener (this);
    addAndMakeVisible (*cutoffSlider);

    auto makeLabel = [this] (const juce::String& text)
    {
        auto label = std::make_unique<juce::Label> (text, text);
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, juce::Colour (captionColour));
        label->setBorderSize ({ 0, 0, 0, 0 });
        // Clicks on the caption pass through to what lies behind it.
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
        return label;
    };

    filterLabel = makeLabel ("FILTER");

    resonanceSlider = std::make_unique<juce::Slider>();
    styleFilterSlider (*resonanceSlider, filterSliderLAF, TQMidiLearn::filterResonanceActionName, 1.0, 15.0, defaultResonance);
    resonanceSlider->setValue (defaultResonance, juce::dontSendNotification);
    resonanceSlider->addListener (this);
    addAndMakeVisible (*resonanceSlider);

    resonanceLabel = makeLabel ("RES");

    filterButton = std::make_unique<TQDrawableButton> (clear);
    filterButton->setIcons ("ONOFF_off", {}, "ONOFF_on");
    filterButton->setClickingTogglesState (true);
    filterButton->imageMarginPercent = 10.0f;
    filterButton->setComponentID (TQMidiLearn::filterActiveActionName);
    filterButton->onClick = [this] { onFilterActiveClicked(); };
    addAndMakeVisible (*filterButton);

    auto makeType = [this, clear] (const char* off, const char* on, const char* id, TQFilterType type)
    {
        auto b = std::make_unique<TQDrawableButton> (clear);
        b->setIcons (off, {}, on);
        b->setClickingTogglesState (true);
        // Buttons with the same group number under one parent exclude each other, so the three
        // filter types share this one.
        b->setRadioGroupId (18, juce::dontSendNotification);
        b->imageMarginPercent = 26.0f;
        b->setComponentID (id);
        // The radio group switches the other two off with a click of their own: only the
        // button that is on acts.
        auto* raw = b.get();
        // The button owns this lambda, so the raw pointer to it can't outlive the button.
        b->onClick = [this, type, raw]
        {
            if (raw->getToggleState())
                onFilterTypeClicked (type);
        };
        addAndMakeVisible (*b);
        return b;
    };

    lowPassButton = makeType ("LP_off", "LP_on", TQMidiLearn::filterTypeLpActionName, TQFilterType::lowPass);
    bandPassButton = makeType ("BP_off", "BP_on", TQMidiLearn::filterTypeBpActionName, TQFilterType::bandPass);
    highPassButton = makeType ("HP_off", "HP_on", TQMidiLearn::filterTypeHpActionName, TQFilterType::highPass);

    startAnchor->setVisible (false);
    endAnchor->setVisible (false);

    if (auto* t = selectedTrack())
    {
        // selectedTrackChanged() sets these two buttons only for a loaded sample, so an empty
        // track's state is copied here.
        reverseButton->setToggleState (t->getSample().isReversed(), juce::dontSendNotification);
        lockButton->setToggleState (t->getSample().getLockParams(), juce::dontSendNotification);
    }

    if (auto* t = filterTrack())
        showFilterOf (*t);

    // Listens to every track, not just the selected one, so a new selection needs no change of
    // listeners. In exchange, the callbacks have to check whether the sender is the track on show.
    for (int i = 0; i < TQSession::numTracks; ++i)
    {
        if (auto* t = manager.getTrack (i))
        {
            t->getSample().addListener (this);
            t->addListener (this);
            t->getSample().getWaveform().addListener (this);
        }
    }

    manager.getMidiLearnManager().addListener (this);
    manager.addListener (this);
    zoomBar->getRangeBar().addListener (this);

    midiLearnActiveChanged (manager.getMidiLearnManager().isActive());
    // Fills the controls for the current selection. Without a loaded sample it also closes the
    // sample editor if that is the current panel.
    selectedTrackChanged (manager.getSelectedTrack());
}

// Ends what may still be under way, then takes back each registration the constructor made, and
// lets go of the shared look last.
TQSampleEditorPanel::~TQSampleEditorPanel()
{
    // The button may still be held while the panel is destroyed; its release would then never
    // arrive and the track would stay previewed.
    releasePreview();

    auto& actions = manager.getActionManager();
    // A drag can likewise be open here, with no sliderDragEnded() to come.
    tuneGesture.end (actions);
    cutoffGesture.end (actions);
    resonanceGesture.end (actions);

    zoomBar->getRangeBar().removeListener (this);
    manager.removeListener (this);
    manager.getMidiLearnManager().removeListener (this);

    for (int i = 0; i < TQSession::numTracks; ++i)
    {
        if (auto* t = manager.getTrack (i))
        {
            t->getSample().getWaveform().removeListener (this);
            t->removeListener (this);
            t->getSample().removeListener (this);
        }
    }

    tune->getSlider().removeListener (this);
    // JUCE expects that no component still uses a look when the look is destroyed, and this one is
    // a member of the panel like the sliders.
    cutoffSlider->setLookAndFeel (nullptr);
    resonanceSlider->setLookAndFeel (nullptr);
}

//==============================================================================
TQTrack* TQSampleEditorPanel::selectedTrack() const noexcept
{
    // A selection of 5 means track index 4. With 0 or a number beyond the last track the result is
    // null, which callers have to expect.
    const auto s = manager.getSelectedTrack();
    return s >= 1 && s <= TQSession::numTracks ? manager.getTrack (s - 1) : nullptr;
}

// The track whose filter the controls display. For selection 0 the first track stands in for all
// of them, while edits go through forFilterTracks() and reach each track.
TQTrack* TQSampleEditorPanel::filterTrack() const noexcept
{
    return manager.getSelectedTrack() == 0 ? manager.getTrack (0) : selectedTrack();
}

// Follows the same rule as filterTrack(), but for an index that comes with a notification:
// selection 5 accepts index 4, and selection 0 accepts just index 0.
bool TQSampleEditorPanel::isFilterTrack (std::uint8_t trackIndex) const noexcept
{
    const auto s = manager.getSelectedTrack();
    return s == 0 ? trackIndex == 0 : trackIndex == s - 1;
}

// Compares addresses, so it is true just for the very sample object that the selected track holds.
bool TQSampleEditorPanel::isSelectedSample (const TQSample& s) const noexcept
{
    auto* t = selectedTrack();
    return t != nullptr && &t->getSample() == &s;
}

// Calls the function for all tracks when the selection is 0, otherwise for the selected one;
// without a valid track it calls nothing. The filter edits and the host gestures both go through
// it, so they reach the same tracks.
template <typename Fn>
void TQSampleEditorPanel::forFilterTracks (Fn&& fn)
{
    if (manager.getSelectedTrack() == 0)
    {
        for (int i = 0; i < TQSession::numTracks; ++i)
            if (auto* t = manager.getTrack (i))
                fn (*t);
    }
    else if (auto* t = selectedTrack())
    {
        fn (*t);
    }
}

// Fades and tune need a sample that is loaded and not locked. LOCK itself needs only a loaded
// sample, for otherwise a locked one could not be unlocked from here.
void TQSampleEditorPanel::updateEnablement()
{
    auto* t = selectedTrack();
    const auto loaded = t != nullptr && t->getSample().isLoaded();
    const auto editable = loaded && ! t->getSample().getLockParams();

    fadeIn->setEnabled (editable);
    fadeOut->setEnabled (editable);
    tune->setEnabled (editable);
    lockButton->setEnabled (loaded);
}

void TQSampleEditorPanel::showFilterOf (TQTrack& t)
{
    const auto& s = t.getSettings();
    cutoffSlider->setValue (s.getCutoff(), juce::dontSendNotification);
    resonanceSlider->setValue (s.getResonance(), juce::dontSendNotification);
    // Reuses the listener method to pick the button. That method ignores tracks other than the
    // displayed one, so the argument has to be the track filterTrack() returns.
    filterTypeChanged (t.getIndex(), (TQFilterType) s.getFilterType());
    filterButton->setToggleState (s.isFilterActive(), juce::dontSendNotification);
}

//==============================================================================
void TQSampleEditorPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
    g.setColour (juce::Colour (panelColour));
    // Leaves one row of pixels at the top and at the bottom in the background colour.
    g.fillRect (0, 1, getWidth(), juce::jmax (0, getHeight() - 2));
}

void TQSampleEditorPanel::resized()
{
    const auto W = getWidth(), H = getHeight();

    const auto vw = percentOf (W, 66.0), vh = percentOf (H, 63.695);
    // Centred across the panel and moved down by 8 percent of its height to make room for the rows
    // above. At 1000 by 600 this is x 170, y 109 + 48 = 157, 660 wide and 382 high.
    const juce::Rectangle<int> V ((W - vw) / 2, (H - vh) / 2 + percentOf (H, 8.0), vw, vh);
    waveformView->setBounds (V);

    // The filter row, in parts of the panel's width.
    {
        const auto y = percentOf (H, 7.0), h = percentOf (H, 4.0);
        // The three filter type buttons stick out above and below the row by this much. At a
        // height of 600 the row is 24 pixels high from 42, and these buttons are 56 high from 26.
        const auto reach = percentOf (H, 2.7);
        // The shares below add up to 65.71 percent of the panel's width and so fit into the
        // waveform's 66. Keep the sum under that when changing one, or the low pass button at the
        // end gets cut.
        RowCursor row { V.getX(), V.getRight() };
        filterButton->setBounds (row.take (percentOf (W, 3.6), y, h));
        row.skip (percentOf (W, 1.3));
        filterLabel->setBounds (row.take (percentOf (W, 4.05), y, h));
        cutoffSlider->setBounds (row.take (percentOf (W, 15.73), y, h));
        row.skip (percentOf (W, 3.1));
        resonanceLabel->setBounds (row.take (percentOf (W, 2.79), y, h));
        resonanceSlider->setBounds (row.take (percentOf (W, 15.73), y, h));
        row.skip (percentOf (W, 4.05));
        highPassButton->setBounds (row.take (percentOf (W, 2.12), y - reach, h + 2 * reach));
        row.skip (percentOf (W, 4.5));
        bandPassButton->setBounds (row.take (percentOf (W, 2.12), y - reach, h + 2 * reach));
        row.skip (percentOf (W, 4.5));
        lowPassButton->setBounds (row.take (percentOf (W, 2.12), y - reach, h + 2 * reach));

        const auto font = TQResources::getNexaBoldFont ((float) H * 0.022f, 0.1f);
        filterLabel->setFont (font);
        resonanceLabel->setFont (font);
    }

    // The button row, in parts of the waveform's width.
    {
        const auto y = percentOf (H, 16.14);
        // Taken from the row's two edges, so both stay at their share of the height: at 600 they
        // are 96 and 130, which makes 34.
        const auto h = juce::jmax (0, percentOf (H, 21.81) - y);
        const auto vW = V.getWidth();
        const auto gap = percentOf (vW, 0.9);
        const auto big = percentOf (vW, 12.42), fade = percentOf (vW, 14.11), reverse = percentOf (vW, 11.6);

        RowCursor row { V.getX(), V.getRight() };
        previewButton->setBounds (row.take (big, y, h));
        row.skip (gap);
        // The left limit for everything placed from the right, so that those buttons can't run
        // over PREVIEW.
        const auto tuneLeft = row.x;

        // From the right end leftwards.
        auto x = V.getRight();
        // Takes a piece off the right end and moves x to its left edge: with x at 830, a width of
        // 81 gives a piece from 749 to 830. Called with the gap and its result ignored, it just
        // leaves a space.
        auto fromRight = [&x, tuneLeft, y, h] (int width)
        {
            const auto w = juce::jmax (0, juce::jmin (width, x - tuneLeft));
            x -= w;
            return juce::Rectangle<int> (x, y, w, h);
        };

        resetButton->setBounds (fromRight (big));
        fromRight (gap);
        lockButton->setBounds (fromRight (big));
        fromRight (gap);
        fadeOut->setBounds (fromRight (fade));
        fromRight (gap);
        fadeIn->setBounds (fromRight (fade));
        fromRight (gap);
        reverseButton->setBounds (fromRight (reverse));
        fromRight (gap);
        // Tune is placed last because it gets whatever remains, about 17.5 percent of the
        // waveform's width, and with it the pixels lost to cut-off fractions.
        tune->setBounds (tuneLeft, y, juce::jmax (0, x - tuneLeft), h);
    }

    // The zoom bar extends past the waveform by this much on both sides.
    const auto p = percentOf (W, 2.5);
    zoomBar->setBounds (V.getX() - p, percentOf (H, 89.96), V.getWidth() + 2 * p, percentOf (H, 2.8));

    // The two anchors lie over the lower corners of the waveform, one at each end.
    const auto aw = percentOf (W, 13.0), ah = percentOf (H, 8.9), ay = percentOf (H, 77.0);
    startAnchor->setBounds (V.getX(), ay, aw, ah);
    endAnchor->setBounds (V.getRight() - aw, ay, aw, ah);
}

//==============================================================================
void TQSampleEditorPanel::selectedTrackChanged (std::uint8_t)
{
    // Reads the selection from the manager and ignores the argument, which lets the constructor
    // call this too.
    auto* t = selectedTrack();

    if (t != nullptr && t->getSample().isLoaded())
    {
        auto& s = t->getSample();
        // The listener methods are called directly to fill the controls; they let this sample
        // through because it is the selected one.
        fadeInChanged (s);
        fadeOutChanged (s);
        reverseChanged (s);
        tune->getSlider().setValue (t->getSettings().getTune(), juce::dontSendNotification);
        lockButton->setToggleState (s.getLockParams(), juce::dontSendNotification);
        updateEnablement();
        waveformChanged (t->getIndex());
        showFilterOf (*t);
        return;
    }

    // Reached with an empty track or with selection 0. The sample controls are disabled, but the
    // filter can still be shown since it belongs to the track and not to the sample.
    updateEnablement();

    if (auto* f = filterTrack())
        showFilterOf (*f);

    // Asks first, so that another panel that is open stays open.
    if (editorState.getCurrentEditorPanel() == TQEditorPanel::sampleEditor)
        editorState.setCurrentEditorPanel (TQEditorPanel::none);
}

void TQSampleEditorPanel::fileChanged (TQSample& s)
{
    if (isSelectedSample (s))
        updateEnablement();
}

void TQSampleEditorPanel::fadeInChanged (TQSample& s)
{
    // Rounding matters here: 0.29 * 100 comes out just under 29 in floating point, and cutting it
    // off would show 28.
    if (isSelectedSample (s))
        fadeIn->stepper.setValue (juce::roundToInt (s.getFadeIn() * 100.0), false);
}

void TQSampleEditorPanel::fadeOutChanged (TQSample& s)
{
    if (isSelectedSample (s))
        fadeOut->stepper.setValue (juce::roundToInt (s.getFadeOut() * 100.0), false);
}

void TQSampleEditorPanel::lockParamsChanged (TQSample& s)
{
    if (! isSelectedSample (s))
        return;

    lockButton->setToggleState (s.getLockParams(), juce::dontSendNotification);
    // The lock decides whether the fades and tune can be edited, so they follow at once.
    updateEnablement();
}

void TQSampleEditorPanel::reverseChanged (TQSample& s)
{
    if (! isSelectedSample (s))
        return;

    reverseButton->setToggleState (s.isReversed(), juce::dontSendNotification);
    waveformView->repaint();
}

void TQSampleEditorPanel::tuneChanged (std::uint8_t track, int value)
{
    if (auto* t = selectedTrack(); t != nullptr && t->getIndex() == track)
        tune->getSlider().setValue (value, juce::dontSendNotification);
}

void TQSampleEditorPanel::filterFrequencyChanged (std::uint8_t track, float hz)
{
    // When an edit changes all tracks, just the first track's notification moves the slider.
    if (isFilterTrack (track))
        cutoffSlider->setValue (hz, juce::dontSendNotification);
}

void TQSampleEditorPanel::filterResonanceChanged (std::uint8_t track, float q)
{
    if (isFilterTrack (track))
        resonanceSlider->setValue (q, juce::dontSendNotification);
}

void TQSampleEditorPanel::filterTypeChanged (std::uint8_t track, TQFilterType type)
{
    if (! isFilterTrack (track))
        return;

    TQDrawableButton* on = nullptr;

    switch (type)
    {
        case TQFilterType::lowPass:   on = lowPassButton.get(); break;
        case TQFilterType::bandPass:  on = bandPassButton.get(); break;
        case TQFilterType::highPass:  on = highPassButton.get(); break;
        // An unknown type leaves the buttons as they are instead of switching all three off.
        default:                      return;
    }

    // Set without notification, so the buttons' click handlers don't run and no new action starts.
    for (auto* b : { lowPassButton.get(), bandPassButton.get(), highPassButton.get() })
        b->setToggleState (b == on, juce::dontSendNotification);
}

void TQSampleEditorPanel::filterActiveChanged (std::uint8_t track, bool on)
{
    if (isFilterTrack (track))
        filterButton->setToggleState (on, juce::dontSendNotification);
}

void TQSampleEditorPanel::midiLearnActiveChanged (bool active)
{
    startAnchor->setVisible (active);
    endAnchor->setVisible (active);

    if (active)
    {
        // Raised above the waveform they overlap, without taking the keyboard focus.
        startAnchor->toFront (false);
        endAnchor->toFront (false);
    }
}

void TQSampleEditorPanel::rangeBarStartChanged (std::uint8_t start)
{
    // Passes on changes made at the bar. While waveformChanged() is copying the model into the
    // bar, mirroringZoom is set and the value is not written back.
    if (auto* t = selectedTrack(); t != nullptr && ! mirroringZoom)
        t->getSample().getWaveform().setZoomLeft (start, true);
}

void TQSampleEditorPanel::rangeBarEndChanged (std::uint8_t end)
{
    if (auto* t = selectedTrack(); t != nullptr && ! mirroringZoom)
        t->getSample().getWaveform().setZoomRight (end);
}

void TQSampleEditorPanel::rangeBarMoved (std::uint8_t start, std::uint8_t end)
{
    if (auto* t = selectedTrack(); t != nullptr && ! mirroringZoom)
    {
        t->getSample().getWaveform().setZoomLeft (start, false);
        t->getSample().getWaveform().setZoomRight (end);
    }
}

void TQSampleEditorPanel::waveformChanged (std::uint8_t track)
{
    auto* t = selectedTrack();

    // Another track's zoom is skipped; selectedTrackChanged() fetches it when that track is
    // selected.
    if (t == nullptr || t->getIndex() != track)
        return;

    // A mirror of the model: no notification back, no undo action.
    const juce::ScopedValueSetter<bool> mirroring (mirroringZoom, true);
    zoomBar->getRangeBar().setRange (t->getSample().getWaveform().getZoomLeft(), t->getSample().getWaveform().getZoomRight(), false);
}

//==============================================================================
void TQSampleEditorPanel::onPreviewStateChanged()
{
    // The state also changes when the mouse merely enters or leaves the button. Everything other
    // than pressed counts as a release, which does no harm when nothing is playing.
    const auto down = previewButton->getState() == juce::Button::buttonDown;

    if (! down)
    {
        releasePreview();
        return;
    }

    // A preview that is already running is not started a second time.
    if (previewingTrack >= 0)
        return;

    if (auto* t = selectedTrack(); t != nullptr && t->getSample().isLoaded())
    {
        // Remembers the track that was started, since the selection may change while the button is
        // held and the release has to reach the same track.
        previewingTrack = t->getIndex();
        t->setPreviewed (true, previewNote, 1.0f);
    }
}

void TQSampleEditorPanel::releasePreview()
{
    if (previewingTrack < 0)
        return;

    // Resets the index to -1 before the call, so a repeated release finds nothing left to do.
    if (auto* t = manager.getTrack (std::exchange (previewingTrack, -1)))
        t->setPreviewed (false, previewNote, 0.0f);
}

void TQSampleEditorPanel::onReverseClicked()
{
    // JUCE flips a toggling button before it reports the click, so this is already the new state.
    if (auto* t = selectedTrack())
        t->getSample().setReverse (reverseButton->getToggleState());
}

void TQSampleEditorPanel::onLockClicked()
{
    if (auto* t = selectedTrack())
        t->getSample().setLockParams (lockButton->getToggleState());
}

void TQSampleEditorPanel::onFadeInChanged (int value)
{
    // The reverse of fadeInChanged(): 25 on the stepper becomes 0.25.
    if (auto* t = selectedTrack())
        t->getSample().setFade (TQSample::Fade::in, (double) value * 0.01);
}

void TQSampleEditorPanel::onFadeOutChanged (int value)
{
    if (auto* t = selectedTrack(); t != nullptr && ! t->getSample().getLockParams())
        t->getSample().setFade (TQSample::Fade::out, (double) value * 0.01);
}

void TQSampleEditorPanel::onFilterActiveClicked()
{
    const auto on = filterButton->getToggleState();
    auto& actions = manager.getActionManager();
    // One action encloses the loop, so a click with all tracks selected counts as a single action
    // however many tracks it changes.
    actions.startAction();
    forFilterTracks ([on] (TQTrack& t)
    {
        if (t.getSettings().isFilterActive() != on)
            t.setFilterActive (on, false, false);
    });
    actions.endAction();
}

void TQSampleEditorPanel::onFilterTypeClicked (TQFilterType type)
{
    auto& actions = manager.getActionManager();
    actions.startAction();
    forFilterTracks ([type] (TQTrack& t)
    {
        // A click on the type that is already on also arrives here, and tracks that have the type
        // are left alone.
        if (t.getSettings().getFilterType() != (std::uint8_t) type)
            t.setFilterType (type);
    });
    actions.endAction();
}

void TQSampleEditorPanel::resetSample()
{
    auto& actions = manager.getActionManager();
    actions.startAction();

    if (auto* t = selectedTrack(); t != nullptr && t->getSample().isLoaded())
    {
        auto& s = t->getSample();

        // One lock at a time, or the track's before the sample's, as the render takes them.
        s.setLockParams (false);
        // Comes after the unlocking above; nothing in this method puts the lock back, so the
        // sample ends up unlocked.
        s.resetParameters();

        if (t->getSettings().getTune() != 0)
            t->resetTuneForSample();

        t->resetFilter();
        s.getWaveform().resetZoom();
    }

    // Stands outside the condition, so the action that was started is also ended when no sample is
    // loaded.
    actions.endAction();
}

//==============================================================================
void TQSampleEditorPanel::sliderDragStarted (juce::Slider* slider)
{
    if (slider == &tune->getSlider())
        tuneGesture.begin();
    else if (slider == cutoffSlider.get())
        cutoffGesture.begin();
    else if (slider == resonanceSlider.get())
        resonanceGesture.begin();

    // Runs for all sliders; hostGestures() itself picks out those it handles.
    hostGestures (slider, true);
}

// Tells the controls manager that a drag of cutoff or resonance begins or ends, once for each
// track the filter controls act on. The calls have to come in pairs, which the two drag callbacks
// see to.
void TQSampleEditorPanel::hostGestures (juce::Slider* slider, bool begin)
{
    const auto base = slider == cutoffSlider.get() ? TQControlsManager::cutoffId
                    : slider == resonanceSlider.get() ? TQControlsManager::resonanceId : -1;

    // Tune has no base number here and leaves with -1.
    if (base < 0)
        return;

    auto& controls = manager.getControlsManager();
    forFilterTracks ([&controls, base, begin] (TQTrack& t)
    {
        // A track's control number is the base plus its index, so index 2 uses base + 2.
        if (begin)
            controls.beginChangeGesture (base + t.getIndex());
        else
            controls.endChangeGesture (base + t.getIndex());
    });
}

// Closes what sliderDragStarted() opened for the same slider.
void TQSampleEditorPanel::sliderDragEnded (juce::Slider* slider)
{
    auto& actions = manager.getActionManager();

    if (slider == &tune->getSlider())
        tuneGesture.end (actions);
    else if (slider == cutoffSlider.get())
        cutoffGesture.end (actions);
    else if (slider == resonanceSlider.get())
        resonanceGesture.end (actions);

    hostGestures (slider, false);
}

// Runs for user changes, as the panel's own updates are set without notification. It writes to the
// model just when the value differs, through the slider's gesture or, for the tune arrows, as an
// action of its own.
void TQSampleEditorPanel::sliderValueChanged (juce::Slider* slider)
{
    auto& actions = manager.getActionManager();

    if (slider == &tune->getSlider())
    {
        // Read and cleared before any return, so a flag from a change that is then ignored can't
        // mark a later drag as an arrow click.
        const auto byArrow = std::exchange (tune->changedByArrow, false);
        auto* t = selectedTrack();

        if (t == nullptr || ! t->getSample().isLoaded())
            return;

        const auto value = (int) slider->getValue();
        // False for a locked sample too, so neither an arrow nor a drag changes its tune.
        const auto changes = value != t->getSettings().getTune() && ! t->getSample().getLockParams();

        if (byArrow)
        {
            // An arrow click is complete in itself, so it gets a whole action instead of joining a
            // drag's gesture.
            actions.startAction();

            if (changes)
                t->setTune (value);

            actions.endAction();
        }
        else if (changes)
        {
            tuneGesture.apply (actions, [t, value] { t->setTune (value); });
        }

        return;
    }

    // Narrowed to float first, because the track's filter setters and notifications are fed floats
    // and the comparisons below look for exact equality.
    const auto v = (float) slider->getValue();

    if (slider == cutoffSlider.get())
    {
        bool differs = false;
        // One deviating track is enough. With all tracks selected, the first at 500 and another at
        // 800, moving to 500 still counts as a change and brings them into line.
        forFilterTracks ([v, &differs] (TQTrack& t) { differs = differs || t.getSettings().getCutoff() != v; });

        if (differs)
            cutoffGesture.apply (actions, [this, v]
            {
                // Writes to all tracks the filter controls act on, including those that already
                // have the value.
                forFilterTracks ([v] (TQTrack& t) { t.setFilterFrequency (v, false, false); });
            });
    }
    else if (slider == resonanceSlider.get())
    {
        bool differs = false;
        // The same test as for the cutoff; if no track differs, the gesture is left untouched.
        forFilterTracks ([v, &differs] (TQTrack& t) { differs = differs || t.getSettings().getResonance() != v; });

        if (differs)
            resonanceGesture.apply (actions, [this, v]
            {
                forFilterTracks ([v] (TQTrack& t) { t.setFilterResonance (v, false, false); });
            });
    }
}
