// The settings page's lists: their models and row components.

#include "TQSettingsPanel.h"

#include "TQFittedFont.h"
#include "TQPalette.h"
#include "TQMidiLearnAction.h"

#include "TQDefaultLAF.h"
#include "TQMidiLearnManager.h"
#include "TQResources.h"

namespace
{
// Fills the lists of the settings page with rows that show the model and change it. A row's
// constructor builds its controls, and showRow() then copies the model's values into them without
// notifications and ties the callbacks to that row. Edits go back through the setters of the
// track, its dice or the MIDI managers, and several handlers then ask for a later refresh of their
// list. The combos of the output and mapping rows report to the page instead and carry their row
// number in their component ID. The MIDI inputs have no row components and are painted straight
// from the device list.
int pct (int x, double p) noexcept   { return (int) ((double) x * p / 100.0); }

// Labels let clicks through to what lies behind them. The border is removed because fitLabel()
// measures the text against the label's full width.
void setupLabel (juce::Label& label, juce::Justification j, juce::Colour colour)
{
    label.setJustificationType (j);
    label.setInterceptsMouseClicks (false, false);
    label.setColour (juce::Label::textColourId, colour);
    label.setBorderSize ({});
}

/** The label's font at the height its row asks for, smaller where its text would not fit the
    label; kept with the label so that a new text is fitted again (fitLabel). */
void fitLabel (juce::Label& label)
{
    // The height is 0 until setLabelFont() has stored one, which the rows do in resized().
    // "textWidth" is set by the mapping rows, whose text must end before the label does; elsewhere
    // the label's own width counts.
    const auto height = (float) (double) label.getProperties().getWithDefault ("fontHeight", 0.0);
    const auto width = (float) (int) label.getProperties().getWithDefault ("textWidth", label.getWidth());
    label.setFont (TQFittedFont::fit (TQResources::getNexaBoldFont (height, 0.1f), label.getText(),
                                      juce::jmin (width, (float) label.getWidth()), (float) label.getHeight()));
}

void setLabelFont (juce::Label& label, float height)
{
    // Stored before fitting, since fitLabel() reads the height back from the property. That is
    // also how setLabelText() can fit a new text without knowing the row's size.
    label.getProperties().set ("fontHeight", (double) height);
    fitLabel (label);
}

void setLabelText (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    fitLabel (label);
}

// Shows and reads the stepper's values as note names. The slider already has a text from before
// these functions were set, so updateText() is needed to replace it.
void setupNoteStepper (TQSimpleStepper& stepper)
{
    stepper.slider.textFromValueFunction = [] (double v) { return TQSettingsPanel::noteText (v); };
    stepper.slider.valueFromTextFunction = [] (const juce::String& t) { return (double) TQMidiManager::noteNumberFromName (t); };
    stepper.slider.updateText();
}

// Looks for the parts anywhere in the text and minds upper and lower case, so a trailing space in
// a part counts as well.
bool containsAny (const juce::String& text, std::initializer_list<const char*> parts)
{
    for (auto* p : parts)
        if (text.contains (p))
            return true;

    return false;
}
} // namespace

//==============================================================================
// MIDI inputs (standalone): painted rows, a click switches the input.

int TQSettingsPanel::MidiInputsListModel::getNumRows()
{
    return page.midiManager.getAvailableInputs().size();
}

void TQSettingsPanel::MidiInputsListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    const auto inputs = page.midiManager.getAvailableInputs();

    // The device list is fetched afresh for each paint and may have become shorter since the rows
    // were counted, so the row is checked against this very copy.
    if (! juce::isPositiveAndBelow (row, inputs.size()))
        return;

    const auto& device = inputs.getReference (row);
    const auto H = (float) height;
    const bool enabled = page.deviceManager != nullptr && page.deviceManager->isMidiInputDeviceEnabled (device.identifier);

    // The dot marks an enabled input, as the device manager reports it at this moment. In a row 40
    // high it covers x = 26 to 38, and the name starts at 60 whether or not there is a dot.
    if (enabled)
    {
        g.setColour (TQPalette::deviceOn);
        g.fillEllipse (0.65f * H, 0.35f * H, 0.3f * H, 0.3f * H);
    }

    g.setColour (TQPalette::text);
    const auto textWidth = (int) ((float) width - 1.5f * H);
    g.setFont (TQFittedFont::fit (TQResources::getNexaBoldFont (0.5f * H, 0.1f), device.name, (float) textWidth, H));
    g.drawText (device.name, (int) (1.5f * H), 0, textWidth, height, juce::Justification::centredLeft, true);
}

void TQSettingsPanel::MidiInputsListModel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    const auto inputs = page.midiManager.getAvailableInputs();

    if (! juce::isPositiveAndBelow (row, inputs.size()) || page.holder == nullptr || page.deviceManager == nullptr)
        return;

    const auto id = inputs.getReference (row).identifier;
    // The new state is the opposite of what the device manager reports now, not of what was last
    // painted. Only the clicked row is drawn again.
    page.holder->setMidiInputEnabled (id, ! page.deviceManager->isMidiInputDeviceEnabled (id));

    if (page.midiInputsList != nullptr)
        page.midiInputsList->repaintRow (row);
}

//==============================================================================
// MIDI outputs: a device and a channel per track.

TQSettingsPanel::MidiOutputsListItem::MidiOutputsListItem (TQSettingsPanel& p, int)
    : page (p)
{
    setupLabel (label, juce::Justification::centred, TQPalette::text);
    addAndMakeVisible (label);

    // The item's ID is the channel number itself, so showRow() can select by channel.
    for (int c = 1; c <= 16; ++c)
        channelCombo.addItem ("Ch. " + juce::String (c), c);
    channelCombo.setSelectedId (1, juce::dontSendNotification);

    for (auto* c : { &deviceCombo, &channelCombo })
    {
        c->setLookAndFeel (&page.mappingComboLook);
        c->setJustificationType (juce::Justification::centred);
        c->addListener (&page);
        addAndMakeVisible (*c);
    }
}

// The look belongs to the page and is shared by many rows, so the combos let go of it before they
// are destroyed.
TQSettingsPanel::MidiOutputsListItem::~MidiOutputsListItem()
{
    deviceCombo.setLookAndFeel (nullptr);
    channelCombo.setLookAndFeel (nullptr);
}

void TQSettingsPanel::MidiOutputsListItem::resized()
{
    const auto W = getWidth(), H = getHeight();
    // The side margin is taken from the height. A row of 400 by 55 leaves an inner area of 388 by
    // 29: 68 for the channel at the right, 40 for the label at the left and, after 12 on either
    // side, 256 for the device.
    auto inner = getLocalBounds().reduced (pct (H, 12.2), pct (H, 25));
    channelCombo.setBounds (inner.removeFromRight (pct (W, 17)));
    label.setBounds (inner.removeFromLeft (pct (W, 10)));
    setLabelFont (label, (float) label.getHeight() * 0.75f);
    deviceCombo.setBounds (inner.withTrimmedLeft (pct (W, 3)).withTrimmedRight (pct (W, 3)));
}

void TQSettingsPanel::MidiOutputsListItem::showRow (int row)
{
    const auto track = (std::uint8_t) row;
    setLabelText (label, "T " + juce::String (row + 1));
    // The list may reuse this component for another row, so the IDs are written on each call. They
    // are how the row can be told from the combo alone.
    deviceCombo.setComponentID ("OD" + juce::String (row));
    channelCombo.setComponentID ("OC" + juce::String (row));

    const auto slot = page.midiManager.getTrackOutputDevice (track);
    // The device items are built anew each time, as the outputs may have changed. "-" has ID 1 and
    // output k has ID k + 2, so the third output is 4; ID 0 is not usable, since a ComboBox takes
    // it to mean that nothing is selected.
    deviceCombo.clear (juce::dontSendNotification);
    deviceCombo.addItem ("-", 1);
    deviceCombo.setSelectedId (1, juce::dontSendNotification);

    const auto& outputs = page.midiManager.getAvailableOutputs();

    for (int k = 0; k < outputs.size(); ++k)
    {
        deviceCombo.addItem (outputs[k].name, k + 2);

        // Name and identifier must both match. If the track's device is not among the available
        // outputs, or it has none, "-" stays selected; the model is not changed by that.
        if (outputs[k].name == slot.name && outputs[k].identifier == slot.identifier && slot.name.isNotEmpty())
            deviceCombo.setSelectedId (k + 2, juce::dontSendNotification);
    }

    // Only the IDs 1 to 16 exist, so the channel is limited to them before it is selected.
    channelCombo.setSelectedId (juce::jlimit (1, 16, (int) page.midiManager.getTrackOutputChannel (track)),
                                juce::dontSendNotification);
}

//==============================================================================
// Fixed output notes: the pitch lane's fixed value of each track's dice.

TQSettingsPanel::FixedNotesOutputListItem::FixedNotesOutputListItem (TQSettingsPanel& p, int t)
    : page (p), track ((std::uint8_t) t)
{
    // The track's name can be set once here, because canShowRow() keeps this component to the row
    // it was made for.
    trackLabel.setText ("Track " + juce::String (t + 1), juce::dontSendNotification);
    setupLabel (trackLabel, juce::Justification::centred, TQPalette::secondaryText);
    setupLabel (captionLabel, juce::Justification::centredLeft, TQPalette::secondaryText);
    setupNoteStepper (stepper);

    for (auto* c : std::initializer_list<juce::Component*> { &trackLabel, &captionLabel, &toggle, &stepper })
        addAndMakeVisible (*c);
}

// The toggle and both steppers' parts stay usable in either state; only the colours change.
// sendLookAndFeelChange() makes the slider set up its text box again so that the new colour
// reaches it.
void TQSettingsPanel::FixedNotesOutputListItem::setActiveLook (bool on)
{
    activeLook = on;
    const auto colour = on ? TQPalette::text : TQPalette::secondaryText;
    trackLabel.setColour (juce::Label::textColourId, colour);
    captionLabel.setColour (juce::Label::textColourId, colour);
    stepper.look.textColour = colour;
    stepper.slider.setColour (juce::Slider::textBoxTextColourId, colour);
    stepper.slider.sendLookAndFeelChange();
}

// Shared by the slider's value change and the step buttons. The value is rounded to a whole note,
// and nothing happens if the track is missing.
void TQSettingsPanel::FixedNotesOutputListItem::applyFixedNote()
{
    if (auto* t = page.manager.getTrack (track))
        t->getDice().setFixedValueStepper (TQSequencerMode::pitch, juce::roundToInt (stepper.slider.getValue()), true, true, false);
}

void TQSettingsPanel::FixedNotesOutputListItem::resized()
{
    const auto W = getWidth(), H = getHeight();
    // The label starts left of the row's edge, which moves its centred text to the left. With W =
    // 1000 it covers -31 to 199, the caption 230 to 480, the stepper 539 to 690 and the toggle 744
    // to 948.
    trackLabel.setBounds (-pct (W, 3.1), 0, pct (W, 23), H);
    captionLabel.setBounds (pct (W, 23), 0, pct (W, 25), H);
    stepper.setBounds (pct (W, 23) + pct (W, 25) + pct (W, 5.9), 0, pct (W, 15.1), H);
    const auto tw = pct (W, 20.4);
    toggle.setBounds (W - pct (W, 5.2) - tw, 0, tw, H);

    for (auto* l : { &trackLabel, &captionLabel })
        setLabelFont (*l, (float) H * 0.374f);
}

void TQSettingsPanel::FixedNotesOutputListItem::showRow (int)
{
    auto* t = page.manager.getTrack (track);

    // Without a track the controls keep what they showed before.
    if (t == nullptr)
        return;

    const auto lane = TQDice::laneIndex (TQSequencerMode::pitch);
    const auto active = t->getDice().isFixedValueActive ((TQSequencerMode) lane);
    toggle.setToggleState (active, juce::dontSendNotification);
    setActiveLook (active);
    // Set silently: a callback from an earlier showRow() may still be in place, and a notification
    // would write the shown value back to the dice as if the user had entered it.
    stepper.slider.setValue (t->getDice().getFixedValue ((TQSequencerMode) lane), juce::dontSendNotification);

    auto* p = &page;
    // The track is looked up at the time of the click rather than kept as a pointer. The list is
    // refreshed later because this handler belongs to a row of that same list.
    toggle.onClick = [p, this]
    {
        if (auto* edited = p->manager.getTrack (track))
            edited->getDice().setFixedValueActive (TQSequencerMode::pitch, toggle.getToggleState(), true, true);

        p->refreshListLater (*p->fixedNotesOutputList);
    };
    stepper.slider.onValueChange = [this] { applyFixedNote(); };
    stepper.onStep = [this] { applyFixedNote(); };
}

//==============================================================================
// MIDI import notes.

TQSettingsPanel::MidiImportListItem::MidiImportListItem (TQSettingsPanel& p, int t)
    : page (p), track ((std::uint8_t) t)
{
    trackLabel.setText ("Track " + juce::String (t + 1), juce::dontSendNotification);
    setupLabel (trackLabel, juce::Justification::centred, TQPalette::text);
    setupLabel (mapLabel, juce::Justification::centred, TQPalette::text);
    setupNoteStepper (stepper);

    for (auto* c : std::initializer_list<juce::Component*> { &stepper, &mapLabel, &trackLabel })
        addAndMakeVisible (*c);
}

void TQSettingsPanel::MidiImportListItem::applyImportNote()
{
    // Limited to 0 to 127 before it is narrowed to a byte, and compared first so that an unchanged
    // note is not set again. The refresh follows in both cases and makes the row show what the
    // model holds.
    const auto v = juce::jlimit (0, 127, juce::roundToInt (stepper.slider.getValue()));

    if (v != page.midiManager.getMidiImportNotes()[track])
        page.midiManager.setMidiImportNotes (track, (std::uint8_t) v);

    page.refreshListLater (*page.midiImportList);
}

void TQSettingsPanel::MidiImportListItem::resized()
{
    const auto W = getWidth(), H = getHeight();
    auto b = getLocalBounds();
    // The parts are cut off from the left in turn, so changing one width moves everything after
    // it. With W = 1000 the stepper covers 20 to 150, the "Map MIDI to" label 260 to 460 and the
    // track label 540 to 740.
    b.removeFromLeft (pct (W, 2));
    stepper.setBounds (b.removeFromLeft (pct (W, 13)));
    b.removeFromLeft (pct (W, 11));
    mapLabel.setBounds (b.removeFromLeft (pct (W, 20)));
    b.removeFromLeft (pct (W, 8));
    trackLabel.setBounds (b.removeFromLeft (pct (W, 20)));

    for (auto* l : { &trackLabel, &mapLabel })
        setLabelFont (*l, (float) H * 0.374f);
}

void TQSettingsPanel::MidiImportListItem::showRow (int)
{
    if (auto* t = page.manager.getTrack (track))
    {
        // The index is limited to 0 to 9 before it is used on the colour table. If the track is
        // missing the label keeps its colour, while the note below is still shown.
        const auto colourIndex = juce::jlimit (0, 9, (int) t->getSettings().getColourIndex());
        trackLabel.setColour (juce::Label::textColourId, juce::Colour (TQPalette::trackColours[(size_t) colourIndex]));
    }

    stepper.slider.setValue (page.midiManager.getMidiImportNotes()[(size_t) track], juce::dontSendNotification);
    stepper.slider.onValueChange = [this] { applyImportNote(); };
    stepper.onStep = [this] { applyImportNote(); };
}

//==============================================================================
// Performance zones: channel and octave of each row of performance keys.

TQSettingsPanel::PerformanceListItem::PerformanceListItem (TQSettingsPanel& p, int r)
    : page (p), row ((std::uint8_t) r)
{
    // The row has its own look because its box and menu colours are set here, apart from the look
    // the other lists share.
    look.boxColour = TQPalette::textBox;
    look.menuColour = TQPalette::background;

    // The items are ordered so that the item index is the stored value: index 0 is "OMNI" and
    // index 10 is channel 10. For the root notes index 0 is C-2 and index 9 is C7. showRow() and
    // the callbacks rely on this, so no item may be inserted in between.
    channelCombo.addItem ("OMNI", 1);
    for (int c = 1; c <= 16; ++c)
        channelCombo.addItem (juce::String (c), c + 1);

    for (int o = 0; o < 10; ++o)
        rootCombo.addItem ("C" + juce::String (o - 2), o + 1);

    for (auto* c : { &channelCombo, &rootCombo })
    {
        c->setLookAndFeel (&look);
        c->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*c);
    }
}

TQSettingsPanel::PerformanceListItem::~PerformanceListItem()
{
    channelCombo.setLookAndFeel (nullptr);
    rootCombo.setLookAndFeel (nullptr);
}

void TQSettingsPanel::PerformanceListItem::paint (juce::Graphics& g)
{
    const auto W = getWidth(), H = getHeight();
    // The icon's strip is 1.2 times as wide as the row is high, but not wider than the row. The
    // title starts where it ends.
    const auto iconW = juce::jmin (W, pct (H, 120));
    const auto strip = juce::Rectangle<int> (0, 0, iconW, H);
    const auto titleArea = juce::Rectangle<int> (iconW, 0, W - iconW, H);

    // Rows 0 and 1 have a picture and title of their own; the rows from 2 on share one picture and
    // are numbered from 1, so row 2 reads "REMIXES 1".
    const char* image = row == 0 ? "performance_cue" : row == 1 ? "performance_solo" : "performance_snapshot";
    const auto reduce = row == 0 ? pct (H, 41) : row == 1 ? pct (H, 35) : pct (H, 38);
    const auto title = row == 0 ? juce::String ("ONESHOTS") : row == 1 ? juce::String ("SEQUENCER")
                                                                       : "REMIXES " + juce::String (row - 1);

    if (auto* icon = TQResources::getIcon (image))
        icon->drawWithin (g, strip.reduced (reduce).toFloat(), juce::RectanglePlacement::centred, 1.0f);

    // Each caption fits its own part of the row: the title ends where the combos begin.
    const auto hx = pct (W, 40);
    g.setColour (TQPalette::text);
    g.setFont (TQFittedFont::fit (TQResources::getWavehausBoldFont ((float) H * 0.18f, 0.1f), title,
                                  (float) (hx - iconW), (float) H));
    g.drawText (title, titleArea, juce::Justification::centredLeft, true);

    // The captions split the row at 40 per cent and then in halves, just as resized() does for the
    // combos. Each caption is thereby centred above its combo; change both places together.
    const auto header = juce::Rectangle<int> (hx, 0, W - hx, pct (H, 40));
    const auto half = pct (header.getWidth(), 50);

    for (auto [caption, area] : { std::pair<const char*, juce::Rectangle<int>> { "MIDI CHANNEL", header.withWidth (half) },
                                  std::pair<const char*, juce::Rectangle<int>> { "ROOT NOTE", header.withTrimmedLeft (half) } })
    {
        g.setFont (TQFittedFont::fit (TQResources::getNexaBoldFont ((float) H * 0.15f, 0.1f), caption,
                                      (float) area.getWidth(), (float) area.getHeight()));
        g.drawText (caption, area, juce::Justification::centred, true);
    }
}

void TQSettingsPanel::PerformanceListItem::resized()
{
    const auto W = getWidth(), H = getHeight();
    // With a row of 400 by 72 the combos are 80 wide and 40 high, at x = 180 and x = 300. They
    // start at 35 per cent of the height to leave room for the captions.
    const auto x0 = pct (W, 40);
    const auto rest = W - x0;
    const auto half = pct (rest, 50);
    const auto m = pct (W, 5);
    const auto y = pct (H, 35);
    const auto h = juce::jmax (0, H - y - pct (H, 10));
    channelCombo.setBounds (x0 + m, y, juce::jmax (0, half - 2 * m), h);
    rootCombo.setBounds (x0 + half + m, y, juce::jmax (0, rest - half - 2 * m), h);
}

void TQSettingsPanel::PerformanceListItem::showRow (int)
{
    const auto zone = page.midiManager.getPerformanceRow (row);
    // Octave and channel are used directly as item indices, and silently, so that showing a row
    // does not set it.
    rootCombo.setSelectedItemIndex (zone.octave, juce::dontSendNotification);
    channelCombo.setSelectedItemIndex (zone.channel, juce::dontSendNotification);

    auto* midi = &page.midiManager;
    const auto r = row;
    // The index is -1 while nothing is selected; that is ignored, as it would turn into 255 when
    // narrowed to a byte.
    rootCombo.onChange = [midi, this, r]
    {
        const auto i = rootCombo.getSelectedItemIndex();

        if (i >= 0)
            midi->setPerformanceRowOctave (r, (std::uint8_t) i);
    };
    channelCombo.onChange = [midi, this, r]
    {
        const auto i = channelCombo.getSelectedItemIndex();

        // The channel is handed on only when it differs from the one the row already has.
        if (i >= 0 && i != midi->getPerformanceRow (r).channel)
            midi->setPerformanceRowChannel (r, (std::uint8_t) i);
    };
}

//==============================================================================
// MIDI mappings: one row per learnable action.

TQSettingsPanel::MidiMappingsListItem::MidiMappingsListItem (TQSettingsPanel& p, int)
    : page (p)
{
    setupLabel (label, juce::Justification::centredLeft, TQPalette::text);
    addAndMakeVisible (label);

    // ID 1 is "-" and number n has ID n + 2, in both combos. The item index is therefore n + 1,
    // which showRow() uses to select.
    controllerCombo.addItem ("-", 1);
    noteCombo.addItem ("-", 1);

    for (int n = 0; n < 128; ++n)
    {
        controllerCombo.addItem ("CC" + juce::String (n), n + 2);
        noteCombo.addItem (TQSettingsPanel::noteText (n), n + 2);
    }

    for (auto* c : { &controllerCombo, &noteCombo })
    {
        c->setLookAndFeel (&page.mappingComboLook);
        c->setJustificationType (juce::Justification::centred);
        c->setSelectedId (1, juce::dontSendNotification);
        c->addListener (&page);
    }

    // The note combo starts hidden to match isController, which starts as true. setIsController()
    // returns early when nothing changes, so it would not put a different start right.
    addAndMakeVisible (controllerCombo);
    addChildComponent (noteCombo);
    addAndMakeVisible (kindSwitch);
    addAndMakeVisible (modeSwitch);
}

TQSettingsPanel::MidiMappingsListItem::~MidiMappingsListItem()
{
    controllerCombo.setLookAndFeel (nullptr);
    noteCombo.setLookAndFeel (nullptr);
}

// Both combos lie in the same place, and this keeps exactly one of them visible.
void TQSettingsPanel::MidiMappingsListItem::setIsController (bool controller)
{
    if (controller == isController)
        return;

    isController = controller;
    controllerCombo.setVisible (controller);
    noteCombo.setVisible (! controller);
}

void TQSettingsPanel::MidiMappingsListItem::resized()
{
    const auto W = getWidth(), H = getHeight();
    const auto m = pct (W, 3);
    const auto D = W - 2 * m;
    // In a row of 500 by 50 the combos start at 422 and are 63 wide, the kind switch covers 322 to
    // 422 and the mode switch 162 to 307. Both switches are placed from the right, each from the
    // one beside it.
    const auto cw = juce::jmin (D, pct (W, 12.7));
    const auto y = pct (H, 25);
    const auto h = juce::jmax (0, H - 2 * y);

    for (auto* c : { &controllerCombo, &noteCombo })
        c->setBounds (m + D - cw, y, juce::jmax (0, cw), h);

    const auto kw = pct (W, 20);
    const auto kindRight = W - cw - pct (W, 3);
    kindSwitch.setBounds (kindRight - kw, 0, kw, H);
    const auto mw = pct (W, 29);
    modeSwitch.setBounds (kindSwitch.getX() - pct (W, 3) - mw, 0, mw, H);

    label.setBounds (m, y, juce::jmax (0, D - pct (W, 10) - cw), h);
    // Measured from the switches' positions and the label's own, so it must follow their
    // setBounds(), and it must be stored before setLabelFont() fits the text.
    label.getProperties().set ("textWidth", labelTextWidth());
    setLabelFont (label, (float) h * 0.85f);
}

// In a row 500 wide the label starts at 15. The text gets 147 pixels with the mode switch shown,
// 307 with only the kind switch and 407 with neither; fitLabel() then holds the last to the
// label's width of 357.
int TQSettingsPanel::MidiMappingsListItem::labelTextWidth() const
{
    // The label reaches under the switches; its text ends before the first one shown.
    const auto& first = modeSwitch.isVisible() ? (const juce::Component&) modeSwitch
                      : kindSwitch.isVisible() ? (const juce::Component&) kindSwitch : (const juce::Component&) controllerCombo;
    return juce::jmax (0, first.getX() - label.getX());
}

void TQSettingsPanel::MidiMappingsListItem::showRow (int row)
{
    auto& learn = page.midiLearnManager;
    const auto slot = (std::uint8_t) row;
    const auto mapping = learn.getMapping (row);
    // The row is used directly as an index into the table of actions, so the list must not have
    // more rows than the table has entries.
    const juce::String name (TQMidiLearn::midiLearnActions[(size_t) row].name);

    // Which switches a row has is decided by the text of its action's name. Renaming an action, or
    // dropping the space at the end of one of these parts, changes the switches shown.
    modeSwitch.setVisible (containsAny (name, { "Track Solo ", "Track Mute ", "Lock Track ", "Filter Active" }));
    modeSwitch.setToggleState (mapping.toggle, juce::dontSendNotification);

    const bool kindShown = ! containsAny (name, { "Volume Track ", "Shuffle", "Volume Master ", "Start Sample", "End Sample" });
    kindSwitch.setVisible (kindShown);
    // An action without the kind switch is shown as a controller, whatever its mapping says. This
    // has to come before the combo is chosen further down, which goes by isController.
    setIsController (kindShown ? mapping.isController : true);
    kindSwitch.setToggleState (mapping.isController, juce::dontSendNotification);

    auto* p = &page;
    // The state is written to the file at once only while MIDI learn is not active. The refresh
    // waits until the handler has returned, since it rebuilds the row the switch sits in.
    auto afterSwitch = [p]
    {
        if (! p->midiLearnManager.isActive())
            p->midiLearnManager.writeStateToFile();

        p->refreshListLater (*p->midiMappingsList);
    };

    modeSwitch.onClick = [p, this, slot, afterSwitch]
    {
        p->midiLearnManager.setMappingToggle (slot, modeSwitch.getToggleState());
        afterSwitch();
    };
    kindSwitch.onClick = [p, this, slot, afterSwitch]
    {
        p->midiLearnManager.setMappingKind (slot, kindSwitch.getToggleState());
        afterSwitch();
    };

    // Only the visible combo is brought up to date; after a change of kind the refresh does it for
    // the other. A number of 128 or more means no assignment and selects "-", while controller 7
    // selects index 8.
    if (isController)
    {
        controllerCombo.setSelectedItemIndex (mapping.controller >= 128 ? 0 : mapping.controller + 1, juce::dontSendNotification);
        controllerCombo.setComponentID ("CC" + juce::String (row));
    }
    else
    {
        noteCombo.setSelectedItemIndex (mapping.note >= 128 ? 0 : mapping.note + 1, juce::dontSendNotification);
        noteCombo.setComponentID ("KEY" + juce::String (row));
    }

    // The switches may have been shown or hidden above, so the room for the text is measured again
    // before setLabelText() fits the name to it.
    label.getProperties().set ("textWidth", labelTextWidth());
    setLabelText (label, name);
}

//==============================================================================
// Linear and choke groups.

TQSettingsPanel::LinearGroupListItem::LinearGroupListItem (TQSettingsPanel& p, int)
    : page (p)
{
    setupLabel (label, juce::Justification::centredLeft, TQPalette::text);
    addAndMakeVisible (label);
    addAndMakeVisible (toggle);
}

void TQSettingsPanel::LinearGroupListItem::resized()
{
    const auto W = getWidth(), H = getHeight();
    // In a row 400 wide the toggle is 95 wide and starts at 297, with 8 free at the right; the
    // label takes everything before it.
    const auto tw = pct (W, 23.8);
    toggle.setBounds (W - pct (W, 2) - tw, 0, tw, H);
    label.setBounds (0, 0, juce::jmax (0, toggle.getX()), H);
    setLabelFont (label, (float) H * 0.45f);
}

void TQSettingsPanel::LinearGroupListItem::showRow (int row)
{
    setLabelText (label, "Track " + juce::String (row + 1));

    if (auto* track = page.manager.getTrack (row))
        toggle.setToggleState (track->getSettings().isLinearGroupActive(), juce::dontSendNotification);

    auto* m = &page.manager;
    // Set again on each call because the component may now stand for another row, and the lambda
    // keeps the row number by value. A callback from before would change the wrong track.
    toggle.onClick = [m, this, row]
    {
        if (auto* track = m->getTrack (row))
            track->setLinearGroupActive (toggle.getToggleState());
    };
}

TQSettingsPanel::ChokeGroupListItem::ChokeGroupListItem (TQSettingsPanel& p, int)
    : page (p)
{
    setupLabel (label, juce::Justification::centredLeft, TQPalette::text);
    addAndMakeVisible (label);
    // Group 0 appears as "-" with ID 1, and groups 1 to 4 have the IDs 2 to 5.
    combo.addItem ("-", 1);
    for (int g = 1; g <= 4; ++g)
        combo.addItem (juce::String (g), g + 1);
    combo.setJustificationType (juce::Justification::centred);
    combo.setLookAndFeel (&page.mappingComboLook);
    addAndMakeVisible (combo);
}

TQSettingsPanel::ChokeGroupListItem::~ChokeGroupListItem()
{
    combo.setLookAndFeel (nullptr);
}

void TQSettingsPanel::ChokeGroupListItem::resized()
{
    const auto W = getWidth(), H = getHeight();
    const auto cw = pct (W, 28.8);
    // The combo's column is kept free of the label, and the combo itself is reduced inside it, by
    // 2.5 per cent of the width at the sides and a tenth of the height above and below.
    combo.setBounds (juce::Rectangle<int> (W - cw, 0, cw, H).reduced (pct (W, 2.5), pct (H, 10)));
    label.setBounds (0, 0, juce::jmax (0, W - cw), H);
    setLabelFont (label, (float) H * 0.45f);
}

void TQSettingsPanel::ChokeGroupListItem::showRow (int row)
{
    setLabelText (label, "Track " + juce::String (row + 1));

    // Limited to 0 to 4 so that an ID that exists is selected: group 3 selects ID 4. It is done
    // silently, so the onChange of an earlier row does not run.
    if (auto* track = page.manager.getTrack (row))
        combo.setSelectedId (juce::jlimit (0, 4, (int) track->getSettings().getChokeGroup()) + 1, juce::dontSendNotification);

    auto* m = &page.manager;
    // Turns the ID back into the group, ID 4 into 3. With nothing selected the ID is 0, and the
    // limit makes the resulting -1 a 0, which is shown as "-".
    combo.onChange = [m, this, row]
    {
        // Through the setter, so that every view of the track hears of it.
        if (auto* track = m->getTrack (row))
            track->setChokeGroup ((std::uint8_t) juce::jlimit (0, 4, combo.getSelectedId() - 1));
    };
}
