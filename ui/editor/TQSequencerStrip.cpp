/*
 * Builds the strip of controls that edits the selected track, or all tracks when the selection is
 * 0, and lays it out in the panel. User changes run from a widget's callback through a setter to
 * the affected tracks, where note length, swing, delay and moved ranges skip locked ones. The show
 * methods carry track state back into the widgets, and applyLaneRule exchanges the pitch widgets
 * for the timing ones. The per-track sample buttons are made separately by addTrackSampleButton;
 * every slot must be filled before showSelection, sampleFileChanged or layOut runs, since these
 * dereference them all.
 */
#include "TQSequencerStrip.h"
#include "TQStepNames.h"

#include "TQDefaultLAF.h"
#include "TQManager.h"

#include <cmath>

namespace
{
using Track = juce::Grid::TrackInfo;
using Fr = juce::Grid::Fr;

juce::Rectangle<int> cellOf (const juce::GridItem& item)
{
    return item.currentBounds.getSmallestIntegerContainer();
}

/** Halves away from zero, as the range rescaling between the grids rounds. */
int roundHalfAway (double v) noexcept   { return (int) std::round (v); }
} // namespace

// Maps 0 to 100 percent onto 0 to 250 in whole units: 40 gives 100, and 33 gives 82.5, which
// rounds to 83. Input outside the range is clamped first.
int TQSequencerStrip::delayFromPercent (int percent) noexcept
{
    return juce::jlimit (0, 250, roundHalfAway ((double) juce::jlimit (0, 100, percent) * 250.0 / 100.0));
}

// The fraction of the delay is cut before scaling, and a NaN or infinite delay counts as 0. Each
// whole percent survives the trip through delayFromPercent and back (33 to 83 to 33), but a delay
// need not: 82 shows as 33, which maps to 83.
int TQSequencerStrip::percentFromDelay (double delay) noexcept
{
    const auto d = std::isfinite (delay) ? juce::jlimit (0, 250, (int) delay) : 0;
    return roundHalfAway ((double) d * 100.0 / 250.0);
}

TQSequencerStrip::TQSequencerStrip (juce::Component& p, TQManager& m, TQEditorState& s, std::function<void (bool)> onCopyMode)
    : panel (p), manager (m), editorState (s)
{
    rateComboLook.menuWidthPercent = 75.0f;
    rateComboLook.menuMarginPercent = -10.0f;

    const auto selected = manager.getSelectedTrack();
    auto& shown = trackAt (shownTrackIndex());
    // With all tracks selected the controls stay enabled even if some tracks are locked, because
    // the setters pass over locked tracks one by one.
    const bool editable = selected == 0 || ! shown.getSettings().isTrackLocked();
    const auto lane = manager.getSequencerMode();
    const auto clear = juce::Colours::transparentBlack;

    diceButton = std::make_unique<TQDrawableButton> (clear);
    diceButton->setIcons ("dicewhite", "dicered");
    diceButton->imageMarginPercent = 38.6f;
    diceButton->backgroundColour = TQPalette::textBox;
    diceButton->backgroundDownColour = TQPalette::buttonFill;
    diceButton->setTooltip ("This will randomize all the loaded samples.");
    diceButton->setComponentID ("Random Sample");
    diceButton->onClick = [this]
    {
        forAffectedTracks ([this] (TQTrack& t) { manager.getSampleManager().loadRandomSampleFromFolder (t.getIndex()); });
    };
    panel.addAndMakeVisible (*diceButton);

    sampleEditButton = std::make_unique<TQDrawableButton> (clear);
    sampleEditButton->setIcons ("Sample_Edit_off", {}, "Sample_Edit_on");
    sampleEditButton->imageMarginPercent = 20.0f;
    sampleEditButton->setTriggeredOnMouseDown (true);
    sampleEditButton->backgroundColour = TQPalette::textBox;
    sampleEditButton->backgroundDownColour = TQPalette::buttonOnFill;
    sampleEditButton->backgroundOnColour = TQPalette::buttonOnFill;
    sampleEditButton->setColour (juce::DrawableButton::backgroundOnColourId, TQPalette::buttonOnFill);
    sampleEditButton->setTooltip ("This will open the audio editor for the selected sequencer");
    sampleEditButton->setComponentID ("Sample Editor");
    sampleEditButton->onClick = [this]
    {
        // This button does not toggle itself on a click, so the state read here is the one shown
        // before it: lit means close the editor, unlit means open it.
        const auto wanted = sampleEditButton->getToggleState() ? TQEditorPanel::none : TQEditorPanel::sampleEditor;

        if (wanted != editorState.getCurrentEditorPanel())
            editorState.setCurrentEditorPanel (wanted);
    };
    panel.addAndMakeVisible (*sampleEditButton);

    customStepsButton = std::make_unique<TQDrawableButton> (clear);
    customStepsButton->setIcons ("customstepsoff", {}, "customstepson");
    customStepsButton->setClickingTogglesState (true);
    customStepsButton->setToggleState (manager.isCustomStepsActive(), juce::dontSendNotification);
    customStepsButton->setTooltip ("Activating this feature allows you to merge notes within a specific section. "
                                   "You can tap repeatedly to cycle through options for 1, 2, 3, or 4 notes.");
    customStepsButton->backgroundColour = TQPalette::textBox;
    customStepsButton->backgroundDownColour = TQPalette::buttonOnFill;
    customStepsButton->backgroundOnColour = TQPalette::buttonOnFill;
    customStepsButton->setColour (juce::DrawableButton::backgroundOnColourId, TQPalette::buttonOnFill);
    customStepsButton->onClick = [this] { manager.setCustomStepsActive (customStepsButton->getToggleState()); };
    panel.addChildComponent (*customStepsButton);
    customStepsButton->setVisible (lane != TQSequencerMode::pitch);

    shiftComponent = std::make_unique<TQShiftComponent> (manager);
    shiftComponent->transposeMode = lane == TQSequencerMode::pitch;
    panel.addAndMakeVisible (*shiftComponent);

    auto percentText = [] (int v) { return juce::String (v) + "%"; };

    delaySlider = std::make_unique<TQSequencerSlider> (manager, "Delay", juce::Range<int> (0, 100));
    delaySlider->stepper.textFromValueFunction = percentText;
    delaySlider->stepper.setValue (percentFromDelay (shown.getSettings().getDelay()), false);
    delaySlider->stepper.onValueChange = [this] (int v) { setDelay (v); };
    delaySlider->setEnabled (editable);
    delaySlider->setComponentID ("Track Delay");
    panel.addChildComponent (*delaySlider);
    delaySlider->setVisible (lane != TQSequencerMode::pitch);

    swingSlider = std::make_unique<TQSequencerSlider> (manager, "Swing", juce::Range<int> (0, 100));
    swingSlider->stepper.textFromValueFunction = percentText;
    swingSlider->stepper.setValue ((int) shown.getSettings().getShuffle(), false);
    swingSlider->stepper.onValueChange = [this] (int v) { setSwing (v); };
    swingSlider->setEnabled (editable);
    swingSlider->setComponentID ("Shuffle");
    panel.addChildComponent (*swingSlider);
    swingSlider->setVisible (lane != TQSequencerMode::pitch);

    quantizationCombo = std::make_unique<juce::ComboBox> ("quantizationCombo");
    quantizationCombo->setLookAndFeel (&rateComboLook);
    quantizationCombo->setEnabled (editable);
    quantizationCombo->setComponentID ("Quantization");

    // Item ids are the note length plus 1, because JUCE reserves id 0 for no selection. With
    // nothing selected, onChange therefore passes -1, which setNoteLength rejects.
    for (int i = 0; i < (int) TQStepNames::quantizationNames.size(); ++i)
        quantizationCombo->addItem (TQStepNames::quantizationNames[(size_t) i], i + 1);

    quantizationCombo->setSelectedId ((int) shown.getSettings().getQuantization() + 1, juce::dontSendNotification);
    quantizationCombo->onChange = [this] { setNoteLength (quantizationCombo->getSelectedId() - 1); };
    panel.addChildComponent (*quantizationCombo);
    quantizationCombo->setVisible (lane != TQSequencerMode::pitch);

    copyButton = std::make_unique<TQDrawableButton> (clear);
    copyButton->setIcons ("copy_off", {}, "copy_on");
    copyButton->drawShape = true;
    copyButton->cornerPercent = 15.0f;
    copyButton->roundTopLeft = copyButton->roundBottomLeft = copyButton->roundBottomRight = false;
    copyButton->fillColour = TQPalette::textBox;
    copyButton->fillOnColour = TQPalette::buttonOnFill;
    copyButton->fillDownColour = TQPalette::buttonOnFill;
    copyButton->imageMarginPercent = 35.0f;
    copyButton->setClickingTogglesState (true);
    copyButton->setToggleState (false, juce::dontSendNotification);
    copyButton->setTooltip ("This enables copy/paste mode, allowing you to copy any section to another within the "
                            "pattern once activated.");
    copyButton->setComponentID ("Toggle Copy Columns");
    copyButton->onClick = [this, onCopyMode = std::move (onCopyMode)]
    {
        if (onCopyMode)
            onCopyMode (copyButton->getToggleState());
    };
    panel.addAndMakeVisible (*copyButton);

    fixedStepsComponent = std::make_unique<TQFixedStepsComponent> (manager);
    panel.addChildComponent (*fixedStepsComponent);
    fixedStepsComponent->setVisible (lane != TQSequencerMode::pitch);

    allButton = std::make_unique<TQTextButton> (clear);
    allButton->setButtonText ("  ALL");
    allButton->setClickingTogglesState (true);
    // The button joins its group only while all tracks are selected. In a group a click on the lit
    // button leaves it on; outside one, the click switches it on and onClick then selects all
    // tracks.
    allButton->setRadioGroupId (selected == 0 ? allRadioGroup : 0, juce::dontSendNotification);
    allButton->setToggleState (selected == 0, juce::dontSendNotification);
    allButton->fontPercent = 22.0f;
    allButton->backgroundColour = TQPalette::buttonFill;
    allButton->backgroundDownColour = TQPalette::allTracksOnFill;
    allButton->backgroundOnColour = TQPalette::allTracksOnFill;
    allButton->textColour = TQPalette::text;
    allButton->textOnColour = TQPalette::accentRed;
    allButton->onClick = [this]
    {
        if (manager.getSelectedTrack() != 0)
            manager.setSelectedTrack (0);
    };
    allButton->setComponentID ("Select All Tracks");
    panel.addAndMakeVisible (*allButton);
    allButton->toFront (false);

    flamButton = std::make_unique<TQTextButton> (clear);
    flamButton->setButtonText ("FLAM");
    flamButton->setClickingTogglesState (true);
    flamButton->setTooltip ("This activates the flam controls, allowing you to set a flam amount for each step.");
    flamButton->setToggleState (manager.isFlamViewActive(), juce::dontSendNotification);
    flamButton->fontPercent = 25.0f;
    flamButton->backgroundColour = TQPalette::textBox;
    flamButton->backgroundDownColour = TQPalette::buttonOnFill;
    flamButton->setComponentID ("Flam Editor");
    flamButton->onClick = [this]
    {
        if (flamButton->getToggleState() != manager.isFlamViewActive())
            manager.setFlamViewActive (flamButton->getToggleState());
    };
    panel.addAndMakeVisible (*flamButton);

    pitchScaleComponent = std::make_unique<TQPitchScaleComponent> (manager);
    pitchRangeComponent = std::make_unique<TQFixedPitchRangeComponent> (manager);
    panel.addChildComponent (*pitchScaleComponent);
    panel.addChildComponent (*pitchRangeComponent);
    pitchScaleComponent->setVisible (lane == TQSequencerMode::pitch);
    pitchRangeComponent->setVisible (lane == TQSequencerMode::pitch);

    allSampleButton = std::make_unique<TQSampleButtonMainPanel> (manager, 0, true);
    panel.addChildComponent (*allSampleButton);
    allSampleButton->setVisible (allButton->getToggleState());

    rangeBar = std::make_unique<TQRangeBar> (manager, false);
    rangeBar->setRange (shown.getRange().start, shown.getRange().end, false);
    rangeBar->addListener (this);
    // On a locked track the bar stays visible, but neither it nor its children receive the mouse.
    rangeBar->setInterceptsMouseClicks (editable, editable);
    panel.addAndMakeVisible (*rangeBar);

    // The ground of the range bar's row, behind everything.
    spacer = std::make_unique<EmptyComponent> (TQPalette::textBox);
    panel.addAndMakeVisible (*spacer);
    spacer->toBack();
}

TQSequencerStrip::~TQSequencerStrip()
{
    quantizationCombo->setLookAndFeel (nullptr);
    // The bar holds this strip as a listener, so the link is cut while both still exist.
    rangeBar->removeListener (this);
}

// The index j must be a valid slot: trackAt clamps it, but the array access does not. The button
// starts hidden unless its track is the selected one.
void TQSequencerStrip::addTrackSampleButton (int j)
{
    auto& track = trackAt (j);
    auto& button = trackSampleButtons[(size_t) j];
    button = std::make_unique<TQSampleButtonMainPanel> (manager, (std::uint8_t) j, false);
    button->setButtonText (track.getSample().getName());
    button->setComponentID ("s" + juce::String (j + 1));
    panel.addChildComponent (*button);
    button->setVisible (manager.getSelectedTrack() == j + 1);
}

// An index outside the tracks is clamped, so -1 gives the first track and numTracks the last.
TQTrack& TQSequencerStrip::trackAt (int index) const
{
    return *manager.getTrack (juce::jlimit (0, numTracks - 1, index));
}

// Selections 0 and 1 both give index 0, so the first track stands for all of them.
int TQSequencerStrip::shownTrackIndex() const noexcept
{
    return juce::jmax (0, (int) manager.getSelectedTrack() - 1);
}

// Runs fn on the selected track, or on each track in order when the selection is 0. The selection
// is read once, so fn cannot change which tracks are visited. Locks are not checked here; a caller
// that must respect them tests inside fn.
template <typename Fn>
void TQSequencerStrip::forAffectedTracks (Fn&& fn)
{
    const auto selected = manager.getSelectedTrack();

    for (int i = 0; i < numTracks; ++i)
        if (selected == 0 || i == selected - 1)
            fn (trackAt (i));
}

//==============================================================================
void TQSequencerStrip::applyLaneRule (TQSequencerMode lane)
{
    const bool pitch = lane == TQSequencerMode::pitch;
    pitchScaleComponent->setVisible (pitch);
    pitchRangeComponent->setVisible (pitch);
    delaySlider->setVisible (! pitch);
    swingSlider->setVisible (! pitch);
    quantizationCombo->setVisible (! pitch);
    fixedStepsComponent->setVisible (! pitch);
    customStepsButton->setVisible (! pitch);
    shiftComponent->transposeMode = pitch;
}

void TQSequencerStrip::setEditable (bool editable)
{
    rangeBar->setInterceptsMouseClicks (editable, editable);
    quantizationCombo->setEnabled (editable);
    swingSlider->setEnabled (editable);
    delaySlider->setEnabled (editable);
    shiftComponent->setEnabled (editable);
}

void TQSequencerStrip::showSelection (std::uint8_t selected)
{
    if (selected != 0)
    {
        auto& T = trackAt (selected - 1);
        pitchScaleComponent->showScale (T.getDice().getPitchScale().name, T.getDice().getScaleRoot());

        rangeBar->setRange (T.getRange().start, T.getRange().end, false);
        quantizationCombo->setSelectedId ((int) T.getSettings().getQuantization() + 1, juce::dontSendNotification);
        swingSlider->stepper.setValue ((int) T.getSettings().getShuffle(), false);
        delaySlider->stepper.setValue (percentFromDelay (T.getSettings().getDelay()), false);

        for (int i = 0; i < numTracks; ++i)
            trackSampleButtons[(size_t) i]->setVisible (i + 1 == selected);

        // Leaving the group and switching off are both silent, so onClick does not run and change
        // the selection again.
        allButton->setRadioGroupId (0, juce::dontSendNotification);
        allButton->setToggleState (false, juce::dontSendNotification);
        setEditable (! T.getSettings().isTrackLocked());
        sampleEditButton->setEnabled (T.getSample().isLoaded());
    }
    else
    {
        for (auto& b : trackSampleButtons)
            b->setVisible (false);

        // The first track's range stands for all, which is also the grid that rangeBarMoved
        // measures from when all tracks are selected.
        rangeBar->setRange (trackAt (0).getRange().start, trackAt (0).getRange().end, false);
        allButton->setToggleState (true, juce::dontSendNotification);
        allButton->setRadioGroupId (allRadioGroup, juce::dontSendNotification);
        setEditable (true);
        sampleEditButton->setEnabled (false);
    }

    // This follows the all button, so it has to come after both branches have set that button's
    // state.
    allSampleButton->setVisible (allButton->getToggleState());
    // Called directly because the bar's bounds have not changed, so JUCE would not call it by
    // itself.
    rangeBar->resized();
    rangeBar->repaint();
}

//==============================================================================
void TQSequencerStrip::showRange (const TQTrackRange& range)
{
    rangeBar->setRange (range.start, range.end, false);
}

void TQSequencerStrip::showQuantization (TQNoteLength length)
{
    quantizationCombo->setSelectedId ((int) length + 1, juce::dontSendNotification);
}

// The fraction is cut, so 33.7 shows as 33, and a NaN or infinite amount shows as 0.
void TQSequencerStrip::showShuffle (double amount)
{
    swingSlider->stepper.setValue (std::isfinite (amount) ? (int) amount : 0, false);
}

void TQSequencerStrip::showDelay (double delay)
{
    delaySlider->stepper.setValue (percentFromDelay (delay), false);
}

void TQSequencerStrip::showTripletMode()
{
    rangeBar->resized();
    rangeBar->repaint();
}

void TQSequencerStrip::showScale (const juce::String& name, std::uint8_t root)
{
    pitchScaleComponent->showScale (name, root);
}

void TQSequencerStrip::showScaleRoot (std::uint8_t root)
{
    // The root is folded into one octave and shifted by 1 for the combo's ids: 0 selects id 1, and
    // 14 selects id 3.
    pitchScaleComponent->rootCombo->setSelectedId ((int) root % 12 + 1, juce::dontSendNotification);
}

void TQSequencerStrip::showFlamView (bool on)
{
    if (flamButton->getToggleState() != on)
        flamButton->setToggleState (on, juce::dontSendNotification);
}

// Samples are matched by address, not by name or content. The edit button reacts only if the
// sample belongs to the one selected track; with all tracks selected it stays as showSelection
// left it.
void TQSequencerStrip::sampleFileChanged (TQSample& sample)
{
    for (auto& b : trackSampleButtons)
        if (&b->sample == &sample)
            b->fileChanged (sample);

    const auto selected = manager.getSelectedTrack();

    if (selected != 0 && &trackAt (selected - 1).getSample() == &sample)
        sampleEditButton->setEnabled (sample.isLoaded());
}

//==============================================================================
void TQSequencerStrip::setNoteLength (int q)
{
    auto& actions = manager.getActionManager();
    actions.startAction();

    if (juce::isPositiveAndBelow (q, TQPlayhead::numNoteLengths))
        forAffectedTracks ([q] (TQTrack& t)
        {
            if ((int) t.getSettings().getQuantization() == q || t.getSettings().isTrackLocked())
                return;

            t.setQuantization ((TQNoteLength) q, false, false);
        });

    actions.endAction();
}

void TQSequencerStrip::setSwing (int v)
{
    forAffectedTracks ([v] (TQTrack& t)
    {
        if (! t.getSettings().isTrackLocked() && t.getSettings().getShuffle() != (double) v)
            t.setShuffle ((double) v);
    });
}

// The percentage is converted once, and tracks are compared in delay units. A track at 82 shows 33
// percent, yet a call with 33 still writes 83 to it.
void TQSequencerStrip::setDelay (int v)
{
    const auto d = delayFromPercent (v);

    forAffectedTracks ([d] (TQTrack& t)
    {
        if (! t.getSettings().isTrackLocked() && t.getSettings().getDelay() != d)
            t.setDelay ((double) d);
    });
}

//==============================================================================
void TQSequencerStrip::rangeBarStartChanged (std::uint8_t start)
{
    auto& actions = manager.getActionManager();
    actions.startAction();
    manager.getControlsManager().setFirstStep (start);
    actions.endAction();
}

void TQSequencerStrip::rangeBarEndChanged (std::uint8_t end)
{
    auto& actions = manager.getActionManager();
    actions.startAction();
    manager.getControlsManager().setLastStep (end);
    actions.endAction();
}

// Moves both ends at once as one action. The positions are steps of the grid the bar shows: the
// selected track's own, or the first track's when all are selected, in which case tracks on the
// other grid get rescaled positions.
void TQSequencerStrip::rangeBarMoved (std::uint8_t s, std::uint8_t e)
{
    auto& actions = manager.getActionManager();
    actions.startAction();

    auto apply = [] (TQTrack& t, int start, int end)
    {
        // Steps count from 0, so the last one is 23 on a triplet track of 24 steps and 31 on a
        // track of 32.
        const int last = t.getSettings().isTripletMode() ? 23 : 31;
        const TQTrackRange wanted { (std::uint8_t) juce::jlimit (0, last, start), (std::uint8_t) juce::jlimit (0, last, end) };

        if (wanted != t.getRange() && ! t.getSettings().isTrackLocked())
            t.setRange (wanted);
    };

    const auto selected = manager.getSelectedTrack();

    if (selected != 0)
    {
        apply (trackAt (selected - 1), s, e);
    }
    else
    {
        const bool m = trackAt (0).getSettings().isTripletMode();

        for (int i = 0; i < numTracks; ++i)
        {
            auto& t = trackAt (i);
            const bool triplet = t.getSettings().isTripletMode();

            // Rescaling keeps the range at the same place in the pattern. If the first track has
            // 32 steps, 8 to 15 becomes 6 to 11 on a triplet track (11.25 rounded); if it is a
            // triplet track, 6 to 11 becomes 8 to 15 on a 32-step one (14.67 rounded).
            if (triplet == m)
                apply (t, s, e);
            else if (triplet)
                apply (t, roundHalfAway (s * 3.0 / 4.0), juce::jmin (roundHalfAway (e * 3.0 / 4.0), 23));
            else
                apply (t, roundHalfAway (s * 4.0 / 3.0), juce::jmin (roundHalfAway (e * 4.0 / 3.0), 31));
        }
    }

    actions.endAction();
}

//==============================================================================
void TQSequencerStrip::layOut (juce::Rectangle<int> area, int stepsLeft, int stepsRight)
{
    auto lowerRow = layOutGrid (area);

    // The last column reaches the panel's right edge.
    lowerRow.setWidth (lowerRow.getWidth() + 1);
    copyButton->setSize (copyButton->getWidth() + 1, copyButton->getHeight());

    placePitchWidgets();

    spacer->setBounds (lowerRow);
    rangeBar->setBounds (juce::Rectangle<int>::leftTopRightBottom (stepsLeft, lowerRow.getY(), stepsRight, lowerRow.getBottom()));

    // The sample buttons of all tracks share one cell with the all-tracks button; showSelection
    // decides which of them is seen.
    for (auto& b : trackSampleButtons)
        b->setBounds (allSampleButton->getBounds());
}

juce::Rectangle<int> TQSequencerStrip::layOutGrid (juce::Rectangle<int> area)
{
    // Two rows; the track-all button across both, the lower row under the rest.
    juce::Grid strip;
    strip.columnGap = juce::Grid::Px (1);
    strip.rowGap = juce::Grid::Px (1);
    strip.templateRows = { Track (Fr (2)), Track (Fr (1)) };

    // Twelve column widths as ratios, not pixels. They add up to 1288, so the first takes 57/1288
    // of the width left after the gaps. The first column is the all button's; the other eleven
    // match the component list below in order.
    for (auto f : { 57, 50, 232, 61, 131, 61, 139, 139, 139, 160, 59, 60 })
        strip.templateColumns.add (Track (Fr (f)));

    strip.items.add (juce::GridItem (*allButton).withArea (1, 1, 3, 2));
    // An empty item that only measures the lower row from the second to the twelfth column. It
    // must stay second in the list, because its cell is read back by index 1 at the end.
    strip.items.add (juce::GridItem().withArea (2, 2, 3, 13));
    strip.items.add (juce::GridItem().withArea (1, 13, 3, 14));

    // Each component is fixed to the first row and takes the next free column, so reordering this
    // list moves widgets. Hidden ones are placed as well, which keeps their cells ready for a
    // change of lane.
    for (auto* c : { (juce::Component*) diceButton.get(), (juce::Component*) allSampleButton.get(),
                     (juce::Component*) sampleEditButton.get(), (juce::Component*) shiftComponent.get(),
                     (juce::Component*) customStepsButton.get(), (juce::Component*) quantizationCombo.get(),
                     (juce::Component*) swingSlider.get(), (juce::Component*) delaySlider.get(),
                     (juce::Component*) fixedStepsComponent.get(), (juce::Component*) flamButton.get(),
                     (juce::Component*) copyButton.get() })
        strip.items.add (juce::GridItem (*c).withRow ({ juce::GridItem::Property (1), juce::GridItem::Property() }));

    strip.performLayout (area);
    return cellOf (strip.items.getReference (1));
}

void TQSequencerStrip::placePitchWidgets()
{
    // The pitch lane's widgets cover the cells of the five widgets that it hides.
    auto area = customStepsButton->getBounds();
    const auto right = fixedStepsComponent->getRight();
    const auto left = juce::jmin (area.getX(), right);
    area = { left, area.getY(), juce::jmax (0, right - left), area.getHeight() };
    const auto w = area.getWidth();
    // The scale takes 70 percent and the range the rest after a gap of one pixel: a width of 600
    // gives 420 and 179. The clamps keep widths from going negative when the strip is very narrow.
    const auto scaleW = juce::jmin (w, w * 70 / 100);
    pitchScaleComponent->setBounds (area.withWidth (scaleW));
    const auto gap = w - scaleW > 0 ? 1 : 0;
    pitchRangeComponent->setBounds (area.getX() + scaleW + gap, area.getY(), juce::jmax (0, w - scaleW - gap), area.getHeight());
}
