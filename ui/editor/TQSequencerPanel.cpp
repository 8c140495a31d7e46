#include "TQSequencerPanel.h"

#include "TQRegularFileInput.h"

#include "TQDefaultLAF.h"
#include "TQResources.h"

#include <cmath>

namespace
{
constexpr juce::uint32 stripColour = 0xff343548;
constexpr juce::uint32 rowButtonColour = 0xff3b3c53;
constexpr int rowRadioGroup = 16, allRadioGroup = 478;

const juce::Colour selectorNormal { 0xff5a5c7c }, selectorDown { 0xff343548 };

juce::Rectangle<int> cellOf (const juce::GridItem& item)
{
    return item.currentBounds.getSmallestIntegerContainer();
}

juce::Grid makeGrid()
{
    juce::Grid g;
    g.columnGap = juce::Grid::Px (1);
    g.rowGap = juce::Grid::Px (1);
    return g;
}

using Track = juce::Grid::TrackInfo;
using Fr = juce::Grid::Fr;

/** A copy of a track icon drawn in one colour. The icons of the registry are one-colour
    shapes, black or the light interface grey; both become the colour. */
std::unique_ptr<juce::Drawable> tintedTrackIcon (const juce::String& name, int trackIndex, juce::Colour colour)
{
    const auto* icon = TQResources::getTrackIcon (name, trackIndex);

    if (icon == nullptr)
        return {};

    auto copy = icon->createCopy();
    copy->replaceColour (juce::Colour (0xff000000), colour);
    copy->replaceColour (juce::Colour (0xffebebeb), colour);
    return copy;
}

/** Halves away from zero, as the range rescaling between the grids rounds. */
int roundHalfAway (double v) noexcept   { return (int) std::round (v); }
} // namespace

int TQSequencerPanel::delayFromPercent (int percent) noexcept
{
    return juce::jlimit (0, 250, roundHalfAway ((double) juce::jlimit (0, 100, percent) * 250.0 / 100.0));
}

int TQSequencerPanel::percentFromDelay (double delay) noexcept
{
    const auto d = std::isfinite (delay) ? juce::jlimit (0, 250, (int) delay) : 0;
    return roundHalfAway ((double) d * 100.0 / 250.0);
}

TQSequencerPanel::TQSequencerPanel (TQManager& m, TQEditorState& s) : manager (m), editorState (s)
{
    setOpaque (true);
    setInterceptsMouseClicks (false, true);

    rateComboLook.menuWidthPercent = 75.0f;
    rateComboLook.menuMarginPercent = -10.0f;

    buildStrip();

    for (int j = 0; j < numTracks; ++j)
        buildRow (j);

    spacer = std::make_unique<EmptyComponent> (juce::Colour (stripColour));
    addAndMakeVisible (*spacer);
    spacer->toBack();

    manager.addListener (this);

    for (int j = 0; j < numTracks; ++j)
    {
        trackAt (j).listeners.add (this);
        trackAt (j).dice.listeners.add (this);
    }

    manager.getPlayhead().addListener (this);

    for (std::uint8_t k = 0; k < numTracks; ++k)
    {
        columns[k] = std::make_unique<TQColumnComponent>();
        columns[k]->setOpaque (false);
        columns[k]->onClick = [this, k] { copyColumn (k); };
        addChildComponent (*columns[k]);
        columns[k]->toFront (false);
    }

    applyLaneRule (manager.getSequencerMode());
    selectedTrackChanged (manager.getSelectedTrack());

    startTimer (20);
}

TQSequencerPanel::~TQSequencerPanel()
{
    quantizationCombo->setLookAndFeel (nullptr);

    for (int j = 0; j < numTracks; ++j)
    {
        soloButtons[(size_t) j]->setLookAndFeel (nullptr);
        muteButtons[(size_t) j]->setLookAndFeel (nullptr);
    }

    manager.removeListener (this);

    for (int j = 0; j < numTracks; ++j)
    {
        trackAt (j).listeners.remove (this);
        trackAt (j).dice.listeners.remove (this);
        trackAt (j).sample.listeners.remove (this);
    }

    manager.getPlayhead().removeListener (this);
    rangeBar->removeListener (this);
    stopTimer();

    trackIconPopup.reset();
    columns = {};
    trackViews = {};
}

int TQSequencerPanel::shownTrackIndex() const noexcept
{
    return juce::jmax (0, (int) manager.getSelectedTrack() - 1);
}

template <typename Fn>
void TQSequencerPanel::forAffectedTracks (Fn&& fn)
{
    const auto selected = manager.getSelectedTrack();

    for (int i = 0; i < numTracks; ++i)
        if (selected == 0 || i == selected - 1)
            fn (trackAt (i));
}

//==============================================================================
void TQSequencerPanel::buildStrip()
{
    const auto selected = manager.getSelectedTrack();
    auto& shown = trackAt (shownTrackIndex());
    const bool editable = selected == 0 || ! shown.getSettings().isTrackLocked();
    const auto lane = manager.getSequencerMode();
    const auto clear = juce::Colour (0x00000000);

    diceButton = std::make_unique<TQDrawableButton> (clear);
    diceButton->setIcons ("dicewhite", "dicered");
    diceButton->imageMarginPercent = 38.6f;
    diceButton->addListener (this);
    diceButton->backgroundColour = juce::Colour (stripColour);
    diceButton->backgroundDownColour = juce::Colour (0xff3b3c53);
    diceButton->setTooltip ("This will randomize all the loaded samples.");
    diceButton->setComponentID ("Random Sample");
    diceButton->onClick = [this]
    {
        forAffectedTracks ([this] (TQTrack& t) { manager.getSampleManager().loadRandomSampleFromFolder (t.getIndex()); });
    };
    addAndMakeVisible (*diceButton);

    sampleEditButton = std::make_unique<TQDrawableButton> (clear);
    sampleEditButton->setIcons ("Sample_Edit_off", {}, "Sample_Edit_on");
    sampleEditButton->imageMarginPercent = 20.0f;
    sampleEditButton->setTriggeredOnMouseDown (true);
    sampleEditButton->addListener (this);
    sampleEditButton->backgroundColour = juce::Colour (stripColour);
    sampleEditButton->backgroundDownColour = juce::Colour (0xff474963);
    sampleEditButton->backgroundOnColour = juce::Colour (0xff474963);
    sampleEditButton->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0xff474963));
    sampleEditButton->setTooltip ("This will open the audio editor for the selected sequencer");
    sampleEditButton->setComponentID ("Sample Editor");
    sampleEditButton->onClick = [this]
    {
        const auto wanted = sampleEditButton->getToggleState() ? TQEditorPanel::none : TQEditorPanel::sampleEditor;

        if (wanted != editorState.getCurrentEditorPanel())
            editorState.setCurrentEditorPanel (wanted);
    };
    addAndMakeVisible (*sampleEditButton);

    customStepsButton = std::make_unique<TQDrawableButton> (clear);
    customStepsButton->setIcons ("customstepsoff", {}, "customstepson");
    customStepsButton->setClickingTogglesState (true);
    customStepsButton->setToggleState (manager.isCustomStepsActive(), juce::dontSendNotification);
    customStepsButton->setTooltip ("Activating this feature allows you to merge notes within a specific section. "
                                   "You can tap repeatedly to cycle through options for 1, 2, 3, or 4 notes.");
    customStepsButton->backgroundColour = juce::Colour (stripColour);
    customStepsButton->backgroundDownColour = juce::Colour (0xff474963);
    customStepsButton->backgroundOnColour = juce::Colour (0xff474963);
    customStepsButton->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0xff474963));
    customStepsButton->onClick = [this] { manager.setCustomStepsActive (customStepsButton->getToggleState()); };
    addChildComponent (*customStepsButton);
    customStepsButton->setVisible (lane != TQSequencerMode::pitch);

    shiftComponent = std::make_unique<TQShiftComponent> (manager);
    shiftComponent->transposeMode = lane == TQSequencerMode::pitch;
    addAndMakeVisible (*shiftComponent);

    auto percentText = [] (int v) { return juce::String (v) + "%"; };

    delaySlider = std::make_unique<TQSequencerSlider> (manager, "Delay", juce::Range<int> (0, 100));
    delaySlider->stepper.textFromValueFunction = percentText;
    delaySlider->stepper.setValue (percentFromDelay (shown.getSettings().getDelay()), false);
    delaySlider->stepper.onValueChange = [this] (int v) { setDelay (v); };
    delaySlider->setEnabled (editable);
    delaySlider->setComponentID ("Track Delay");
    addChildComponent (*delaySlider);
    delaySlider->setVisible (lane != TQSequencerMode::pitch);

    swingSlider = std::make_unique<TQSequencerSlider> (manager, "Swing", juce::Range<int> (0, 100));
    swingSlider->stepper.textFromValueFunction = percentText;
    swingSlider->stepper.setValue ((int) shown.getSettings().getShuffle(), false);
    swingSlider->stepper.onValueChange = [this] (int v) { setSwing (v); };
    swingSlider->setEnabled (editable);
    swingSlider->setComponentID ("Shuffle");
    addChildComponent (*swingSlider);
    swingSlider->setVisible (lane != TQSequencerMode::pitch);

    quantizationCombo = std::make_unique<juce::ComboBox> ("quantizationCombo");
    quantizationCombo->setLookAndFeel (&rateComboLook);
    quantizationCombo->setEnabled (editable);
    quantizationCombo->setComponentID ("Quantization");

    for (int i = 0; i < (int) quantizationNames.size(); ++i)
        quantizationCombo->addItem (quantizationNames[(size_t) i], i + 1);

    quantizationCombo->setSelectedId ((int) shown.getSettings().getQuantization() + 1, juce::dontSendNotification);
    quantizationCombo->onChange = [this] { setNoteLength (quantizationCombo->getSelectedId() - 1); };
    addChildComponent (*quantizationCombo);
    quantizationCombo->setVisible (lane != TQSequencerMode::pitch);

    copyButton = std::make_unique<TQDrawableButton> (clear);
    copyButton->setIcons ("copy_off", {}, "copy_on");
    copyButton->drawShape = true;
    copyButton->cornerPercent = 15.0f;
    copyButton->roundTopLeft = copyButton->roundBottomLeft = copyButton->roundBottomRight = false;
    copyButton->fillColour = juce::Colour (stripColour);
    copyButton->fillOnColour = juce::Colour (0xff474963);
    copyButton->fillDownColour = juce::Colour (0xff474963);
    copyButton->imageMarginPercent = 35.0f;
    copyButton->setClickingTogglesState (true);
    copyButton->setToggleState (copyMode, juce::dontSendNotification);
    copyButton->setTooltip ("This enables copy/paste mode, allowing you to copy any section to another within the "
                            "pattern once activated.");
    copyButton->setComponentID ("Toggle Copy Columns");
    copyButton->onClick = [this]
    {
        copyMode = copyButton->getToggleState();
        setColumnsVisible (copyMode);
    };
    addAndMakeVisible (*copyButton);

    fixedStepsComponent = std::make_unique<TQFixedStepsComponent> (manager);
    addChildComponent (*fixedStepsComponent);
    fixedStepsComponent->setVisible (lane != TQSequencerMode::pitch);

    allButton = std::make_unique<TQTextButton> (clear);
    allButton->setButtonText ("  ALL");
    allButton->setClickingTogglesState (true);
    allButton->setRadioGroupId (selected == 0 ? allRadioGroup : 0, juce::dontSendNotification);
    allButton->setToggleState (selected == 0, juce::dontSendNotification);
    allButton->addListener (this);
    allButton->fontPercent = 22.0f;
    allButton->backgroundColour = juce::Colour (rowButtonColour);
    allButton->backgroundDownColour = juce::Colour (0xff62465c);
    allButton->backgroundOnColour = juce::Colour (0xff62465c);
    allButton->textColour = juce::Colour (0xffebebeb);
    allButton->textOnColour = juce::Colour (0xffff6e81);
    allButton->onClick = [this]
    {
        if (manager.getSelectedTrack() != 0)
            manager.setSelectedTrack (0);
    };
    allButton->setComponentID ("Select All Tracks");
    addAndMakeVisible (*allButton);
    allButton->toFront (false);

    flamButton = std::make_unique<TQTextButton> (clear);
    flamButton->setButtonText ("FLAM");
    flamButton->setClickingTogglesState (true);
    flamButton->setTooltip ("This activates the flam controls, allowing you to set a flam amount for each step.");
    flamButton->setToggleState (manager.isFlamViewActive(), juce::dontSendNotification);
    flamButton->fontPercent = 25.0f;
    flamButton->backgroundColour = juce::Colour (stripColour);
    flamButton->backgroundDownColour = juce::Colour (0xff474963);
    flamButton->setComponentID ("Flam Editor");
    flamButton->onClick = [this]
    {
        if (flamButton->getToggleState() != manager.isFlamViewActive())
            manager.setFlamViewActive (flamButton->getToggleState());
    };
    addAndMakeVisible (*flamButton);

    pitchScaleComponent = std::make_unique<TQPitchScaleComponent> (manager);
    pitchRangeComponent = std::make_unique<TQFixedPitchRangeComponent> (manager);
    addChildComponent (*pitchScaleComponent);
    addChildComponent (*pitchRangeComponent);
    pitchScaleComponent->setVisible (lane == TQSequencerMode::pitch);
    pitchRangeComponent->setVisible (lane == TQSequencerMode::pitch);

    allSampleButton = std::make_unique<TQSampleButtonMainPanel> (manager, 0, true);
    addChildComponent (*allSampleButton);
    allSampleButton->setVisible (allButton->getToggleState());

    rangeBar = std::make_unique<TQRangeBar> (manager, false);
    rangeBar->setRange (shown.getRange().start, shown.getRange().end, false);
    rangeBar->addListener (this);
    rangeBar->setInterceptsMouseClicks (editable, editable);
    addAndMakeVisible (*rangeBar);
}

void TQSequencerPanel::buildRow (int j)
{
    auto& track = trackAt (j);
    const auto selected = manager.getSelectedTrack();
    const auto number = juce::String (j + 1);
    const auto& set = track.getSettings();
    const auto lane = manager.getSequencerMode();
    const auto row = (size_t) j;

    trackSampleButtons[row] = std::make_unique<TQSampleButtonMainPanel> (manager, (std::uint8_t) j, false);
    trackSampleButtons[row]->setButtonText (track.sample.getName());
    trackSampleButtons[row]->setComponentID ("s" + number);
    addChildComponent (*trackSampleButtons[row]);
    trackSampleButtons[row]->setVisible (selected == j + 1);
    track.sample.listeners.add (this);

    trackViews[row] = std::make_unique<TQTrackView> (manager, track);
    trackViews[row]->setLane (lane);
    trackViews[row]->setFlamView (manager.isFlamViewActive());
    addAndMakeVisible (*trackViews[row]);

    soloButtons[row] = std::make_unique<juce::TextButton> ("S");
    soloButtons[row]->setTooltip ("Solo Track");
    soloButtons[row]->setLookAndFeel (&soloLook);
    soloButtons[row]->setClickingTogglesState (true);
    soloButtons[row]->setToggleState (set.isSolo(), juce::dontSendNotification);
    soloButtons[row]->setComponentID ("Track Solo " + number);
    soloButtons[row]->onClick = [this, j]
    {
        auto& actions = manager.getActionManager();
        actions.startAction();
        trackAt (j).setSolo (soloButtons[(size_t) j]->getToggleState());
        actions.endAction();
    };
    addAndMakeVisible (*soloButtons[row]);

    muteButtons[row] = std::make_unique<juce::TextButton> ("M");
    muteButtons[row]->setTooltip ("Mute Track");
    muteButtons[row]->setLookAndFeel (&muteLook);
    muteButtons[row]->setClickingTogglesState (true);
    muteButtons[row]->setToggleState (set.isMuted(), juce::dontSendNotification);
    muteButtons[row]->setComponentID ("Track Mute " + number);
    muteButtons[row]->onClick = [this, j] { setRowMute (j, muteButtons[(size_t) j]->getToggleState()); };
    addAndMakeVisible (*muteButtons[row]);

    clearButtons[row] = std::make_unique<TQDrawableButton> (juce::Colour (0x00000000));
    clearButtons[row]->imageMarginPercent = 20.0f;
    clearButtons[row]->setIcons ("clear_off", "clear_on");
    clearButtons[row]->backgroundColour = juce::Colour (rowButtonColour);
    clearButtons[row]->setTooltip ("Clear Track");
    clearButtons[row]->setComponentID ("Erase Track " + number);
    clearButtons[row]->onClick = [this, j] { manager.getControlsManager().eraseTrack ((std::uint8_t) j); };
    addAndMakeVisible (*clearButtons[row]);

    swapHandles[row] = std::make_unique<TQDragSwapButton> (*trackViews[row], (std::uint8_t) j, true);
    swapHandles[row]->setTooltip ("Swap Track");
    addAndMakeVisible (*swapHandles[row]);

    copyHandles[row] = std::make_unique<TQDragSwapButton> (*trackViews[row], (std::uint8_t) j, false);
    copyHandles[row]->setTooltip ("Copy Track");
    addAndMakeVisible (*copyHandles[row]);

    lockButtons[row] = std::make_unique<TQDrawableButton> (juce::Colour (0x00000000));
    lockButtons[row]->imageMarginPercent = 25.0f;
    lockButtons[row]->setTooltip ("Lock Track");
    lockButtons[row]->setClickingTogglesState (true);
    lockButtons[row]->setToggleState (set.isTrackLocked(), juce::dontSendNotification);
    lockButtons[row]->setIcons ("lockinactive", {}, "locktrackactive");
    lockButtons[row]->backgroundColour = juce::Colour (rowButtonColour);
    lockButtons[row]->backgroundDownColour = juce::Colour (0xff57344d);
    lockButtons[row]->backgroundOnColour = juce::Colour (0xff57344d);
    lockButtons[row]->setComponentID ("Lock Track " + number);
    lockButtons[row]->onClick = [this, j]
    {
        const auto on = lockButtons[(size_t) j]->getToggleState();
        auto& t = trackAt (j);
        auto& actions = manager.getActionManager();
        actions.startAction();

        if (on != t.getSettings().isTrackLocked())
            t.setLockTrack (on);

        actions.endAction();
    };
    addAndMakeVisible (*lockButtons[row]);

    rowButtons[row] = std::make_unique<TQDrawableButton> (juce::Colour (0x00000000));
    rowButtons[row]->setClickingTogglesState (true);
    rowButtons[row]->setRadioGroupId (selected != 0 ? rowRadioGroup : 0, juce::dontSendNotification);
    rowButtons[row]->setToggleState (selected == j + 1, juce::dontSendNotification);
    rowButtons[row]->backgroundColour = juce::Colour (rowButtonColour);
    rowButtons[row]->imageMarginPercent = 27.0f;
    rowButtons[row]->setTriggeredOnMouseDown (true);
    rowButtons[row]->addListener (this);
    rowButtons[row]->longPressDelayMs = 500;
    rowButtons[row]->enableLongPress();
    rowButtons[row]->onLongPress = [this, j] { openIconPicker (j); };
    rowButtons[row]->setComponentID ("Select Track " + number);
    rowButtons[row]->onClick = [this, j]
    {
        if (manager.getSelectedTrack() != j + 1)
            manager.setSelectedTrack ((std::uint8_t) (j + 1));
    };
    setRowIcon (j);
    rowButtons[row]->backgroundOnColour = TQPalette::midDark (set.getColourIndex());
    addAndMakeVisible (*rowButtons[row]);

    iconSelectors[row] = std::make_unique<juce::ShapeButton> ("icon_selector_" + juce::String (j), selectorNormal,
                                                              selectorNormal, selectorDown);
    iconSelectors[row]->setAlwaysOnTop (true);
    iconSelectors[row]->onClick = [this, j] { openIconPicker (j); };
    addAndMakeVisible (*iconSelectors[row]);

    meters[row] = std::make_unique<TQVolumeMeterView> (manager, (std::uint8_t) j, false);
    addAndMakeVisible (*meters[row]);
}

void TQSequencerPanel::setRowIcon (int row)
{
    auto& track = trackAt (row);

    if (auto copy = tintedTrackIcon (track.getSettings().getIconName(), row, TQPalette::bright (track.getSettings().getColourIndex())))
        rowButtons[(size_t) row]->setImages (copy.get());
}

void TQSequencerPanel::setIconSelectorColours (int row, bool selected)
{
    auto& b = *iconSelectors[(size_t) row];

    if (selected)
    {
        const auto ci = trackAt (row).getSettings().getColourIndex();
        const auto bright = TQPalette::bright (ci);
        b.setColours (bright, bright, TQPalette::dark (ci).darker (0.4f));
    }
    else
    {
        b.setColours (selectorNormal, selectorNormal, selectorDown);
    }
}

void TQSequencerPanel::applyLaneRule (TQSequencerMode lane)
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

void TQSequencerPanel::setStripEditable (bool editable)
{
    rangeBar->setInterceptsMouseClicks (editable, editable);
    quantizationCombo->setEnabled (editable);
    swingSlider->setEnabled (editable);
    delaySlider->setEnabled (editable);
    shiftComponent->setEnabled (editable);
}

//==============================================================================
void TQSequencerPanel::resized()
{
    const auto W = getWidth(), H = getHeight();

    auto outer = makeGrid();
    outer.templateColumns = { Track (Fr (1)) };
    outer.templateRows = { Track (Fr (92)), Track (Fr (736)) };
    outer.items = { juce::GridItem(), juce::GridItem() };
    outer.performLayout ({ 0, 0, W, H });
    const auto stripCell = cellOf (outer.items.getReference (0));
    const auto rowsCell = cellOf (outer.items.getReference (1));

    // The strip: two rows; the track-all button across both, the lower row under the rest.
    auto strip = makeGrid();
    strip.templateRows = { Track (Fr (2)), Track (Fr (1)) };

    for (auto f : { 57, 50, 232, 61, 131, 61, 139, 139, 139, 160, 59, 60 })
        strip.templateColumns.add (Track (Fr (f)));

    strip.items.add (juce::GridItem (*allButton).withArea (1, 1, 3, 2));
    strip.items.add (juce::GridItem().withArea (2, 2, 3, 13));
    strip.items.add (juce::GridItem().withArea (1, 13, 3, 14));

    for (auto* c : { (juce::Component*) diceButton.get(), (juce::Component*) allSampleButton.get(),
                     (juce::Component*) sampleEditButton.get(), (juce::Component*) shiftComponent.get(),
                     (juce::Component*) customStepsButton.get(), (juce::Component*) quantizationCombo.get(),
                     (juce::Component*) swingSlider.get(), (juce::Component*) delaySlider.get(),
                     (juce::Component*) fixedStepsComponent.get(), (juce::Component*) flamButton.get(),
                     (juce::Component*) copyButton.get() })
        strip.items.add (juce::GridItem (*c).withRow ({ juce::GridItem::Property (1), juce::GridItem::Property() }));

    strip.performLayout (stripCell);
    auto lowerRow = cellOf (strip.items.getReference (1));

    // The rows: track button, solo over mute, steps, clear and lock over the handles, meter.
    auto rows = makeGrid();
    rows.templateColumns = { Track (Fr (90)), Track (Fr (45)), Track (Fr (1780)), Track (Fr (122)), Track (Fr (8)) };

    for (int j = 0; j < numTracks; ++j)
        rows.templateRows.add (Track (Fr (1)));

    for (int j = 0; j < numTracks; ++j)
    {
        const auto r = (size_t) j;
        rows.items.add (juce::GridItem (*rowButtons[r]));
        rows.items.add (juce::GridItem());
        rows.items.add (juce::GridItem (*trackViews[r]));
        rows.items.add (juce::GridItem());
        rows.items.add (juce::GridItem (*meters[r]));
    }

    rows.performLayout (rowsCell);

    for (int j = 0; j < numTracks; ++j)
    {
        const auto r = (size_t) j;

        auto soloMute = makeGrid();
        soloMute.templateColumns = { Track (Fr (1)) };
        soloMute.autoRows = Track (Fr (1));
        soloMute.items = { juce::GridItem (*soloButtons[r]), juce::GridItem (*muteButtons[r]) };
        soloMute.performLayout (cellOf (rows.items.getReference (j * 5 + 1)));

        auto side = makeGrid();
        side.templateColumns = { Track (Fr (1)), Track (Fr (1)) };
        side.autoRows = Track (Fr (1));
        side.items = { juce::GridItem (*clearButtons[r]), juce::GridItem (*lockButtons[r]),
                       juce::GridItem (*swapHandles[r]), juce::GridItem (*copyHandles[r]) };
        side.performLayout (cellOf (rows.items.getReference (j * 5 + 3)));
    }

    lowerRow.setWidth (lowerRow.getWidth() + 1);
    copyButton->setSize (copyButton->getWidth() + 1, copyButton->getHeight());

    // The pitch lane's widgets cover the cells of the five widgets that it hides.
    {
        auto area = customStepsButton->getBounds();
        const auto right = fixedStepsComponent->getRight();
        const auto left = juce::jmin (area.getX(), right);
        area = { left, area.getY(), juce::jmax (0, right - left), area.getHeight() };
        const auto w = area.getWidth();
        const auto scaleW = juce::jmin (w, w * 70 / 100);
        pitchScaleComponent->setBounds (area.withWidth (scaleW));
        const auto gap = w - scaleW > 0 ? 1 : 0;
        pitchRangeComponent->setBounds (area.getX() + scaleW + gap, area.getY(), juce::jmax (0, w - scaleW - gap), area.getHeight());
    }

    spacer->setBounds (lowerRow);
    rangeBar->setBounds (juce::Rectangle<int>::leftTopRightBottom (trackViews[0]->getX(), lowerRow.getY(),
                                                                     trackViews[0]->getRight(), lowerRow.getBottom()));

    const auto m = (int) ((double) W * 0.5 / 100.0);

    for (int j = 0; j < numTracks; ++j)
    {
        const auto r = (size_t) j;
        const auto b = rowButtons[r]->getBounds();
        const auto w6 = juce::jmin (b.getWidth(), b.getWidth() / 6), h6 = juce::jmin (b.getHeight(), b.getHeight() / 6);
        const juce::Rectangle<float> box ((float) (b.getRight() - w6 - m), (float) (b.getBottom() - h6 - m), (float) w6, (float) h6);

        juce::Path triangle;
        triangle.addTriangle (box.getBottomLeft(), box.getTopRight(), box.getBottomRight());
        iconSelectors[r]->setBounds (box.toNearestInt());
        iconSelectors[r]->setShape (triangle, true, true, false);

        trackSampleButtons[r]->setBounds (allSampleButton->getBounds());
    }

    if (trackIconPopup != nullptr)
    {
        const auto x0 = (int) ((double) W * 3.3 / 100.0), y0 = (int) ((double) H * 0.5 / 100.0);
        trackIconPopup->setBounds (x0, y0 + (int) ((double) H * 0.8 / 100.0), juce::jmax (0, W - 2 * x0), juce::jmax (0, H - 2 * y0));
        trackIconPopup->toFront (true);
    }

    const auto rowsTop = trackViews[0]->getY();
    const auto rowsHeight = juce::jmin (H, trackViews[7]->getBottom() - rowsTop);
    rowsArea = { 0, H - rowsHeight, W, rowsHeight };

    for (int k = 0; k < numTracks; ++k)
    {
        const auto& first = trackViews[0]->getCell (4 * k);
        const auto& last = trackViews[0]->getCell (4 * k + 3);
        const auto left = trackViews[0]->getX() + first.getX();
        const auto right = trackViews[0]->getX() + last.getRight();
        columns[(size_t) k]->setBounds (left, rowsArea.getY(), juce::jmax (0, right - left), rowsArea.getHeight());
    }

}

void TQSequencerPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff252533));
    g.setColour (juce::Colour (0xff333447));

    for (auto& meter : meters)
        g.fillRect (meter->getBounds());
}

void TQSequencerPanel::paintOverChildren (juce::Graphics& g)
{
    auto stripe = [&g] (juce::Rectangle<int> b, juce::Colour c)
    {
        g.setColour (c);
        g.fillRect (b.withWidth (juce::jmax (0, b.getWidth() * 5 / 100)));
    };

    stripe (allButton->getBounds(), juce::Colour (0xffff6e81));

    for (int j = 0; j < numTracks; ++j)
        stripe (rowButtons[(size_t) j]->getBounds(), TQPalette::bright (trackAt (j).getSettings().getColourIndex()));
}

//==============================================================================
void TQSequencerPanel::timerCallback()
{
    auto& playhead = manager.getPlayhead();
    const bool playing = playhead.playing.load() && playhead.getPosition() >= 0;

    for (auto& view : trackViews)
    {
        // A track whose clock is not running has no playing step; its row stays as it is.
        if (! playing || ! view->track.isRunning())
            continue;

        const auto step = juce::jmin<std::uint8_t> (view->track.getPlayingStep(), TQTrackBase::numSteps - 1);

        if (step == view->playingStep)
            continue;

        if (view->playingStep != none)
        {
            auto& old = view->getCell (view->playingStep);
            old.playing = false;
            old.repaint();
        }

        auto& cell = view->getCell (step);
        cell.playing = true;
        cell.repaint();
        view->playingStep = step;
    }
}

void TQSequencerPanel::clearPlayingSteps()
{
    for (auto& view : trackViews)
    {
        for (auto& cell : view->cells)
        {
            if (cell->playing)
            {
                cell->playing = false;
                cell->repaint();
            }
        }

        view->playingStep = none;
    }
}

void TQSequencerPanel::playingChanged (bool playing)
{
    if (! playing)
        clearPlayingSteps();
}

//==============================================================================
void TQSequencerPanel::sequencerModeChanged (TQSequencerMode lane)
{
    for (auto& view : trackViews)
        view->setLane (lane);

    applyLaneRule (lane);
    shiftComponent->repaint();
}

void TQSequencerPanel::flamViewActiveChanged (bool on)
{
    if (flamButton->getToggleState() != on)
        flamButton->setToggleState (on, juce::dontSendNotification);

    for (auto& view : trackViews)
        view->setFlamView (on);
}

void TQSequencerPanel::selectedTrackChanged (std::uint8_t selected)
{
    for (int i = 0; i < numTracks; ++i)
    {
        const auto r = (size_t) i;

        if (selected != 0)
        {
            rowButtons[r]->setRadioGroupId (rowRadioGroup, juce::dontSendNotification);
            rowButtons[r]->setToggleState (i + 1 == selected, juce::dontSendNotification);
            setIconSelectorColours (i, i + 1 == selected);
        }
        else
        {
            rowButtons[r]->setRadioGroupId (0, juce::dontSendNotification);
            rowButtons[r]->setToggleState (false, juce::dontSendNotification);
            setIconSelectorColours (i, false);
        }
    }

    if (selected != 0)
    {
        auto& T = trackAt (selected - 1);
        pitchScaleComponent->showScale (T.dice.pitchScale.name, T.dice.scaleRoot.load());

        rangeBar->setRange (T.getRange().start, T.getRange().end, false);
        quantizationCombo->setSelectedId ((int) T.getSettings().getQuantization() + 1, juce::dontSendNotification);
        swingSlider->stepper.setValue ((int) T.getSettings().getShuffle(), false);
        delaySlider->stepper.setValue (percentFromDelay (T.getSettings().getDelay()), false);

        for (int i = 0; i < numTracks; ++i)
            trackSampleButtons[(size_t) i]->setVisible (i + 1 == selected);

        allButton->setRadioGroupId (0, juce::dontSendNotification);
        allButton->setToggleState (false, juce::dontSendNotification);
        setStripEditable (! T.getSettings().isTrackLocked());
        sampleEditButton->setEnabled (T.sample.isLoaded());
    }
    else
    {
        for (auto& b : trackSampleButtons)
            b->setVisible (false);

        rangeBar->setRange (trackAt (0).getRange().start, trackAt (0).getRange().end, false);
        allButton->setToggleState (true, juce::dontSendNotification);
        allButton->setRadioGroupId (allRadioGroup, juce::dontSendNotification);
        setStripEditable (true);
        sampleEditButton->setEnabled (false);
    }

    allSampleButton->setVisible (allButton->getToggleState());
    rangeBar->resized();
    rangeBar->repaint();
    repaint();
}

void TQSequencerPanel::reloadRowButtons (int row)
{
    const auto& set = trackAt (row).getSettings();
    soloButtons[(size_t) row]->setToggleState (set.isSolo(), juce::dontSendNotification);
    muteButtons[(size_t) row]->setToggleState (set.isMuted(), juce::dontSendNotification);
    lockButtons[(size_t) row]->setToggleState (set.isTrackLocked(), juce::dontSendNotification);
}

void TQSequencerPanel::tracksSwapped (std::uint8_t a, std::uint8_t b)
{
    if (a >= numTracks || b >= numTracks)
        return;

    auto& actions = manager.getActionManager();
    actions.startAction();

    std::swap (trackViews[a], trackViews[b]);
    std::swap (trackSampleButtons[a], trackSampleButtons[b]);

    // The handles stay in their rows and drag the view that now stands there; the side
    // buttons show the flags of the track they now act on.
    for (auto i : { a, b })
    {
        swapHandles[i]->setRow (*trackViews[i]);
        copyHandles[i]->setRow (*trackViews[i]);
        reloadRowButtons (i);
    }

    trackViews[a]->dropHighlight = false;
    trackViews[a]->repaint();

    iconNameChanged (a, trackAt (a).getSettings().getIconName());
    iconNameChanged (b, trackAt (b).getSettings().getIconName());

    actions.endAction();
    resized();
}

void TQSequencerPanel::rangeChanged (std::uint8_t track, const TQTrackRange& range)
{
    if (isShownTrack (track))
        rangeBar->setRange (range.start, range.end, false);
}

void TQSequencerPanel::quantizationChanged (std::uint8_t track, TQNoteLength)
{
    if (isShownTrack (track))
        quantizationCombo->setSelectedId ((int) trackAt (track).getSettings().getQuantization() + 1, juce::dontSendNotification);
}

void TQSequencerPanel::shuffleChanged (std::uint8_t track, double amount)
{
    if (isShownTrack (track))
        swingSlider->stepper.setValue (std::isfinite (amount) ? (int) amount : 0, false);
}

void TQSequencerPanel::soloChanged (std::uint8_t track, bool on)
{
    if (track < numTracks)
        soloButtons[track]->setToggleState (on, juce::dontSendNotification);
}

void TQSequencerPanel::muteChanged (std::uint8_t track, bool on)
{
    if (track < numTracks)
        muteButtons[track]->setToggleState (on, juce::dontSendNotification);
}

void TQSequencerPanel::lockTrackChanged (std::uint8_t track, bool on)
{
    if (track >= numTracks)
        return;

    lockButtons[track]->setToggleState (on, juce::dontSendNotification);

    if (manager.getSelectedTrack() == track + 1)
        setStripEditable (! on);
}

void TQSequencerPanel::delayChanged (std::uint8_t track, double delay)
{
    if (isShownTrack (track))
        delaySlider->stepper.setValue (percentFromDelay (delay), false);
}

void TQSequencerPanel::colourIndexChanged (std::uint8_t track, std::uint8_t, std::uint8_t previous)
{
    if (track >= numTracks)
        return;

    const auto current = trackAt (track).getSettings().getColourIndex();

    if (auto* image = rowButtons[track]->getNormalImage())
        image->replaceColour (TQPalette::bright (previous), TQPalette::bright (current));

    rowButtons[track]->backgroundOnColour = TQPalette::dark (current);
    rowButtons[track]->repaint();

    if (manager.getSelectedTrack() == track + 1)
        setIconSelectorColours (track, true);

    repaint();
}

void TQSequencerPanel::iconNameChanged (std::uint8_t track, juce::String)
{
    if (track >= numTracks)
        return;

    // An unknown name (an old or foreign document) shows the track's default icon.
    auto& t = trackAt (track);

    if (auto copy = tintedTrackIcon (t.getSettings().getIconName(), track, TQPalette::bright (0)))
        rowButtons[track]->setImages (copy.get());

    colourIndexChanged (track, t.getSettings().getColourIndex(), 0);
}

void TQSequencerPanel::tripletModeChanged (std::uint8_t track, bool)
{
    if (isShownTrack (track))
    {
        rangeBar->resized();
        rangeBar->repaint();
    }
}

void TQSequencerPanel::pitchScaleChanged (std::uint8_t track, TQScale scale)
{
    if (isShownTrack (track))
        pitchScaleComponent->showScale (scale.name, trackAt (track).dice.scaleRoot.load());
}

void TQSequencerPanel::scaleRootChanged (std::uint8_t track, std::uint8_t root)
{
    if (isShownTrack (track))
        pitchScaleComponent->rootCombo->setSelectedId ((int) root % 12 + 1, juce::dontSendNotification);
}

void TQSequencerPanel::fileChanged (TQSample& sample)
{
    for (auto& b : trackSampleButtons)
        if (&b->sample == &sample)
            b->fileChanged (sample);

    const auto selected = manager.getSelectedTrack();

    if (selected != 0 && &trackAt (selected - 1).sample == &sample)
        sampleEditButton->setEnabled (sample.isLoaded());
}

//==============================================================================
void TQSequencerPanel::setNoteLength (int q)
{
    auto& actions = manager.getActionManager();
    actions.startAction();

    if (juce::isPositiveAndBelow (q, TQPlayhead::numNoteLengths))
        forAffectedTracks ([q] (TQTrack& t)
        {
            if ((int) t.getSettings().getQuantization() == q || t.getSettings().isTrackLocked())
                return;

            const TQRenderLock::ScopedLockType sl (t.lock);
            t.setQuantization ((TQNoteLength) q, false, false);
        });

    actions.endAction();
}

void TQSequencerPanel::setSwing (int v)
{
    forAffectedTracks ([v] (TQTrack& t)
    {
        if (! t.getSettings().isTrackLocked() && t.getSettings().getShuffle() != (double) v)
            t.setShuffle ((double) v);
    });
}

void TQSequencerPanel::setDelay (int v)
{
    const auto d = delayFromPercent (v);

    forAffectedTracks ([d] (TQTrack& t)
    {
        if (! t.getSettings().isTrackLocked() && t.getSettings().getDelay() != d)
            t.setDelay ((double) d);
    });
}

void TQSequencerPanel::setRowMute (int row, bool on)
{
    auto& t = trackAt (row);
    auto& actions = manager.getActionManager();
    actions.startAction();

    if (on != t.getSettings().isMuted())
        t.setMute (on);

    actions.endAction();
}

void TQSequencerPanel::setTrackIconPopup (std::unique_ptr<juce::Component> popup, std::function<void (int)> setTrack)
{
    if (trackIconPopup != nullptr)
        removeChildComponent (trackIconPopup.get());

    trackIconPopup = std::move (popup);
    setIconPopupTrack = std::move (setTrack);
    iconPopupTrack = -1;

    if (trackIconPopup != nullptr)
    {
        addChildComponent (*trackIconPopup);
        resized();
    }
}

void TQSequencerPanel::hideTrackIconPopup()
{
    if (trackIconPopup != nullptr)
        trackIconPopup->setVisible (false);
}

void TQSequencerPanel::openIconPicker (int row)
{
    if (! juce::isPositiveAndBelow (row, numTracks))
        return;

    if ((iconPopupTrack != row || manager.getSelectedTrack() == 0) && manager.getSelectedTrack() != row + 1)
        manager.setSelectedTrack ((std::uint8_t) (row + 1));

    if (trackIconPopup != nullptr && trackIconPopup->isVisible())
        return;

    if (editorState.getCurrentEditorPanel() == TQEditorPanel::sampleEditor)
        editorState.setCurrentEditorPanel (TQEditorPanel::none);

    iconPopupTrack = row;

    if (setIconPopupTrack)
        setIconPopupTrack (row);

    if (trackIconPopup != nullptr)
    {
        trackIconPopup->toFront (true);
        trackIconPopup->setVisible (true);
    }
}

//==============================================================================
void TQSequencerPanel::rangeBarStartChanged (std::uint8_t start)
{
    auto& actions = manager.getActionManager();
    actions.startAction();
    manager.getControlsManager().setFirstStep (start);
    actions.endAction();
}

void TQSequencerPanel::rangeBarEndChanged (std::uint8_t end)
{
    auto& actions = manager.getActionManager();
    actions.startAction();
    manager.getControlsManager().setLastStep (end);
    actions.endAction();
}

void TQSequencerPanel::rangeBarMoved (std::uint8_t s, std::uint8_t e)
{
    auto& actions = manager.getActionManager();
    actions.startAction();

    auto apply = [] (TQTrack& t, int start, int end)
    {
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
void TQSequencerPanel::setColumnsVisible (bool visible)
{
    for (auto& c : columns)
    {
        c->setVisible (visible);
        c->toFront (false);
    }
}

void TQSequencerPanel::copyColumn (std::uint8_t k)
{
    if (k >= numTracks)
        return;

    if (copySourceColumn == none)
    {
        copySourceColumn = k;
        columns[k]->isSource = true;
        columns[k]->repaint();
        return;
    }

    if (k == copySourceColumn)
    {
        copySourceColumn = none;
        columns[k]->isSource = false;
        columns[k]->repaint();
        return;
    }

    // The paste goes to every track, whatever the selection and the locks, as one undo step.
    auto& actions = manager.getActionManager();
    actions.startAction();

    for (int i = 0; i < numTracks; ++i)
    {
        auto& t = trackAt (i);
        t.copyFromOther (&t, copySourceColumn, k, 1, false);
    }

    actions.endAction();
}

//==============================================================================
int TQSequencerPanel::rowAt (juce::Point<int> p) const
{
    for (int j = 0; j < numTracks; ++j)
        if (trackViews[(size_t) j]->getBounds().contains (p))
            return j;

    return -1;
}

bool TQSequencerPanel::isInterestedInDragSource (const SourceDetails& details)
{
    const auto text = details.description.toString();
    return text.startsWith ("td") || text.startsWith ("ts");
}

void TQSequencerPanel::itemDragEnter (const SourceDetails& details)
{
    // The row index from the end of the description, checked before it is used.
    const auto text = details.description.toString();
    int end = text.length(), start = end;

    while (start > 0 && juce::CharacterFunctions::isDigit (text[start - 1]))
        --start;

    const auto digits = text.substring (start, end);
    const bool negative = start > 0 && text[start - 1] == '-';
    const auto value = digits.isEmpty() || digits.length() > 3 ? -1 : digits.getIntValue() * (negative ? -1 : 1);
    dragSourceRow = juce::isPositiveAndBelow (value, numTracks) ? (std::uint8_t) value : none;

    itemDragMove (details);
}

void TQSequencerPanel::itemDragMove (const SourceDetails& details)
{
    int target = -1;

    for (int j = 0; j < numTracks; ++j)
    {
        const auto& b = trackViews[(size_t) j]->getBounds();

        if (details.localPosition.y >= b.getY() && details.localPosition.y < b.getBottom())
        {
            target = j;
            break;
        }
    }

    const auto newTarget = target < 0 ? none : (std::uint8_t) target;

    if (newTarget == dragTargetRow)
        return;

    if (dragTargetRow != none)
    {
        trackViews[dragTargetRow]->dropHighlight = false;
        trackViews[dragTargetRow]->repaint();
    }

    if (newTarget != none)
    {
        trackViews[newTarget]->dropHighlight = true;
        trackViews[newTarget]->repaint();
    }

    dragTargetRow = newTarget;
}

void TQSequencerPanel::itemDragExit (const SourceDetails&)
{
    dragSourceRow = none;

    for (auto& view : trackViews)
    {
        if (view->dropHighlight)
        {
            view->dropHighlight = false;
            view->repaint();
        }
    }

    dragTargetRow = none;
}

void TQSequencerPanel::itemDropped (const SourceDetails& details)
{
    auto& actions = manager.getActionManager();
    actions.startAction();

    if (dragTargetRow < numTracks && dragSourceRow < numTracks && dragTargetRow != dragSourceRow)
    {
        if (details.description.toString().startsWith ("td"))
            trackAt (dragTargetRow).copyFromOther (&trackAt (dragSourceRow), 0, 0, 8, true);
        else
            manager.swapTracks (dragSourceRow, dragTargetRow);
    }

    actions.endAction();
    itemDragExit (details);
}

//==============================================================================
bool TQSequencerPanel::isInterestedInFileDrag (const juce::StringArray& files)
{
    audioFileDrag = midiFileDrag = false;

    if (files.isEmpty())
        return false;

    // The extension of the first file, with its dot; empty when its name has none.
    const auto name = files[0].fromLastOccurrenceOf ("/", false, false);
    const auto extension = name.containsChar ('.') ? name.fromLastOccurrenceOf (".", true, false) : juce::String();

    if (extension.isEmpty() || manager.getSampleManager().getAudioWildcard().containsIgnoreCase (extension))
    {
        audioFileDrag = true;
    }
    else if (files.size() == 1 && juce::File::isAbsolutePath (files[0]))
    {
        // Only a regular file of a MIDI file's size is looked into: a FIFO would hold the
        // message thread until someone wrote to it.
        const auto in = TQRegularFileInput::open (juce::File (files[0]), TQRegularFileInput::maxMidiFileBytes);
        juce::MidiFile midi;
        midiFileDrag = in != nullptr && midi.readFrom (*in);
    }

    return audioFileDrag || midiFileDrag;
}

void TQSequencerPanel::highlightRows (int first, int count)
{
    for (auto& view : trackViews)
    {
        if (view->dropHighlight)
        {
            view->dropHighlight = false;
            view->repaint();
        }
    }

    if (first < 0)
        return;

    for (int i = 0; i < juce::jmin (count, numTracks); ++i)
    {
        auto& view = *trackViews[(size_t) ((first + i) % numTracks)];
        view.dropHighlight = true;
        view.repaint();
    }
}

void TQSequencerPanel::fileDragEnter (const juce::StringArray& files, int, int)
{
    if (midiFileDrag)
        highlightRows (0, numTracks);

    fileDragCount = files.size();
}

void TQSequencerPanel::fileDragMove (const juce::StringArray&, int x, int y)
{
    if (midiFileDrag)
        return;

    highlightRows (-1, 0);
    const auto row = rowAt ({ x, y });

    if (row >= 0)
        fileDragTargetRow = (std::uint8_t) row;

    if (fileDragTargetRow != none)
        highlightRows (fileDragTargetRow, fileDragCount);
}

void TQSequencerPanel::fileDragExit (const juce::StringArray&)
{
    fileDragCount = 0;
    highlightRows (-1, 0);
}

void TQSequencerPanel::filesDropped (const juce::StringArray& files, int, int)
{
    if (fileDragCount != 0 && ! files.isEmpty())
    {
        auto& actions = manager.getActionManager();

        if (midiFileDrag && juce::File::isAbsolutePath (files[0]))
        {
            actions.startAction();
            manager.importMidiFile (juce::File (files[0]));
            actions.endAction();
        }
        else if (audioFileDrag && fileDragTargetRow != none)
        {
            actions.startAction();
            manager.getSampleManager().loadSamplesIntoTracks (files, fileDragTargetRow);
            actions.endAction();
        }

        highlightRows (-1, 0);
    }

    fileDragCount = 0;
    audioFileDrag = midiFileDrag = false;
}
