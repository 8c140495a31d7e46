/*
 * Drives the midi mapping overlay of a real editor on a real processor: the tests click the header
 * button and the boxes, feed midi messages to the learn manager, and read back the boxes, the hint
 * label, the manager's state and the mapping file. A slot number ties these together, since it
 * indexes the action table, the panel's boxes and the manager's mappings alike. The fixture opens
 * and closes the overlay by the same toggle button, so each opening has to be paired with a close
 * or with the end of the test. Some tests check single rules with a few chosen slots; the last one
 * compares each box's control and place, in six views, with a recorded table.
 */
#include "TQInkBounds.h"
#include "../panels/TQPanelTestSupport.h"
#include "TQTestPopups.h"
#include "TQMidiLearnAction.h"

#include <gtest/gtest.h>

using namespace tqpanels;
using namespace tqtest;

namespace
{
// These are slots, that is positions in the action table, and not the action IDs that
// findMidiLearnSlot turns into slots. Inserting or moving an action shifts them, and the rows
// starting 108, 109, 110 and 113 in the table of the last test shift with them.
constexpr int cueHoldSlot = 108, soloHoldSlot = 109, generateSlot = 110, quantiseSlot = 113;
// Slots that belong to actions without a control, so their boxes have a null target.
constexpr int nextPresetSlot = 114, previousPresetSlot = 115;

// The processor is declared before the editor rig, so it is built first and destroyed last. The
// rig is constructed on it and must not outlive it.
struct MappingFixture : ::testing::Test
{
    TQProcessor processor { false };
    std::unique_ptr<EditorRig> ui;

    void SetUp() override
    {
        // Clearing comes before the editor is built, so the boxes start from an empty set of
        // mappings whatever the manager held once the processor was constructed.
        learn().removeAllMappings();
        ui = std::make_unique<EditorRig> (processor);
        // Messages posted while the editor was built get a chance to run before a test looks at
        // it.
        runMessageLoopFor (10);
    }

    // Resetting an empty pointer does nothing, so a test may destroy the editor itself and still
    // pass through here.
    void TearDown() override   { ui.reset(); }

    // This and the helpers built on it dereference ui, so they may not be called once a test has
    // reset it.
    TQEditor& editor()                 { return *ui->editor; }
    // Reached through the processor and not the editor, so it stays usable after the editor is
    // gone; the test that closes the editor while learning depends on this.
    TQMidiLearnManager& learn()        { return processor.getManager().getMidiLearnManager(); }
    TQMidiMappingPanel& panel()        { return editor().getMidiMappingPanel(); }
    TQMidiMappingBox& box (int slot)   { return panel().getBox (slot); }
    juce::String hint()                { return editor().getHeader().getHintLabel().getText(); }

    // The button is a toggle, so the overlay has to be closed beforehand; a call with it open
    // would close it and fail the first assertion. A failed ASSERT returns from this helper alone,
    // and the calling test carries on.
    void openOverlay()
    {
        click (*editor().getHeader().midiLearnButton);
        ASSERT_EQ (editor().getOpenOverlay(), TQOverlay::midiMapping);
        ASSERT_TRUE (learn().isActive());
    }

    // Clicks the same toggle as openOverlay, so it needs the overlay open. It leaves the editor in
    // the state the next openOverlay expects.
    void closeOverlay()
    {
        click (*editor().getHeader().midiLearnButton);
        ASSERT_EQ (editor().getOpenOverlay(), TQOverlay::none);
    }

    // Plays a controller message on channel 1 into the manager, which binds the number to the
    // selected slot, so a box must have been clicked first. The message loop then runs so that the
    // box can show the result before the caller checks it. The value 64 plays no part in the
    // checks; the number is what gets learned.
    void learnController (int number)
    {
        learn().handleIncomingMidi (juce::MidiMessage::controllerEvent (1, number, 64));
        runMessageLoopFor (10);
    }
};
} // namespace

TEST_F (MappingFixture, BoxesCoverTheControlsFoundByTheirIDs)
{
    openOverlay();
    // Box bounds are relative to this panel and not to its parent. With the panel at 1,40, the cue
    // box at 192,629 lies at 193,669 in the parent. Comparing the text form makes a failure print
    // both rectangles.
    EXPECT_EQ (panel().getBounds().toString(), juce::Rectangle<int> (1, 40, 1022, 727).toString());

    auto& keys = editor().getKeyboardPanel();
    struct Row { int slot; juce::Component* target; juce::Rectangle<int> bounds; };
    // The solo box spans y 633 to 643 while the others here span 629 to 646, so it gives up 4 px
    // at the top and 3 px at the bottom.
    const Row rows[] = {
        { cueHoldSlot,  &keys.getButton (TQKeyboardPanel::cueHold),  { 192, 629, 58, 17 } },
        { soloHoldSlot, &keys.getButton (TQKeyboardPanel::soloHold), { 447, 633, 58, 10 } },   // a solo control keeps its edges free
        { generateSlot, &keys.getButton (TQKeyboardPanel::generate), { 596, 629, 58, 17 } },
        { quantiseSlot, &keys.getButton (TQKeyboardPanel::quantise), { 974, 629, 19, 17 } },
    };

    for (auto& r : rows)
    {
        EXPECT_EQ (box (r.slot).getTarget(), r.target) << r.slot;
        EXPECT_EQ (box (r.slot).getBounds().toString(), r.bounds.toString()) << r.slot;
        EXPECT_TRUE (box (r.slot).isVisible()) << r.slot;
        // The slot is used directly as an index into the action table, so the tooltip ties the
        // box's position to the action of the same position.
        EXPECT_EQ (box (r.slot).getTooltip(), juce::String (TQMidiLearn::midiLearnActions[(size_t) r.slot].name));
    }

    // The control panel's own controls and those of its lane switch, one level further down.
    for (int id : { 0, 20, 30 })
    {
        // The loop holds action IDs, which are not positions in the table, so each one is
        // translated before it can pick a box.
        const int slot = TQMidiLearn::findMidiLearnSlot (id);
        auto* target = box (slot).getTarget();
        // Stops the test here, because the next lines dereference the target.
        ASSERT_NE (target, nullptr) << id;
        EXPECT_EQ (target->getComponentID(), juce::String (TQMidiLearn::midiLearnActions[(size_t) slot].name));
        // isParentOf accepts a descendant at any depth, so this also holds for controls that sit
        // inside the lane switch and not directly in the control panel.
        EXPECT_TRUE (editor().getControlPanel().isParentOf (target));
        // getLocalArea converts through however many parents lie between the two, so the box must
        // cover its control exactly even when the control is nested.
        EXPECT_EQ (box (slot).getBounds(), panel().getLocalArea (target, target->getLocalBounds()));
    }

    // The preset actions have no control, and so never a place on screen.
    for (int slot : { nextPresetSlot, previousPresetSlot })
    {
        // A null target is a valid state and not an error. Such a box may still count as visible:
        // the last test records 0,0,0,0 for these slots in each view and not the "-" of a hidden
        // box, so it is the empty bounds that keep them off the screen.
        EXPECT_EQ (box (slot).getTarget(), nullptr);
        EXPECT_TRUE (box (slot).getBounds().isEmpty());
    }

    // The search looks through the direct children of one component only.
    juce::Component root, child, grandchild;
    // addChildComponent adds a child without making it visible, so the finds below also show that
    // a hidden component can be found by its ID.
    root.addChildComponent (child);
    child.addChildComponent (grandchild);
    grandchild.setComponentID ("Shift Left");
    child.setComponentID ("Shift Right");
    EXPECT_EQ (TQMidiMappingPanel::findByID (&root, "Shift Left"), nullptr);
    EXPECT_EQ (TQMidiMappingPanel::findByID (&root, "Shift Right"), &child);
    EXPECT_EQ (TQMidiMappingPanel::findByID (&child, "Shift Left"), &grandchild);
}

// Checks the parent of each box's control, which tells apart controls that sit at different depths
// or in different strips even if a search by name would accept either.
TEST_F (MappingFixture, EachActionsBoxCoversAChildOfThePanelNamedForIt)
{
    auto& ed = editor();
    auto& mixer = ed.getMixer();
    auto& sequencer = ed.getSequencerPanel();
    const auto slotOf = [] (int id) { return TQMidiLearn::findMidiLearnSlot (id); };

    // The master volume box covers the master strip's fader, not the whole strip.
    auto* master = box (slotOf (620)).getTarget();
    // The parent check below dereferences this pointer.
    ASSERT_NE (master, nullptr);
    EXPECT_EQ (master->getParentComponent(), &mixer.getMasterStrip());
    // In the recorded table both the fader and its strip read "Volume Master ", so a search that
    // starts at the mixer could stop at the strip. The box would then cover the whole strip and
    // not the fader.
    EXPECT_NE (master, &mixer.getMasterStrip());

    struct Row { int id; juce::Component* parent; };
    // Each row pairs an action ID with the direct parent its control must have. The mixer rows
    // reach both ends of the strips: volume IDs start at 610 for track 1, so 617 is 610 + 7 and
    // belongs to strip 7. Rows 204 and 209 share one parent although the visibility test shows the
    // shift and transpose boxes in different lanes.
    const Row rows[] = {
        { 0, &ed.getControlPanel() }, { 1, ed.getControlPanel().infinity.get() }, { 2, ed.getControlPanel().infinity.get() },
        { 20, ed.getControlPanel().modeSwitch.get() },
        { 23, &sequencer }, { 204, sequencer.strip->shiftComponent.get() }, { 209, sequencer.strip->shiftComponent.get() },
        { 290, sequencer.strip->rangeBar.get() }, { 291, sequencer.strip->rangeBar.get() },
        { 600, &mixer.getStrip (0) }, { 617, &mixer.getStrip (7) }, { 630, &mixer },
    };

    for (auto& r : rows)
    {
        auto* target = box (slotOf (r.id)).getTarget();
        // Ends the test on a missing control, since the parent is read through the pointer on the
        // next line.
        ASSERT_NE (target, nullptr) << r.id;
        EXPECT_EQ (target->getParentComponent(), r.parent) << r.id;
    }
}

// Visibility depends on two settings at once, the open editor panel and the sequencer lane. Each
// row sets both, opens the overlay, samples one box from each group and closes the overlay again.
TEST_F (MappingFixture, WhatIsShownDecidesWhichBoxesAppear)
{
    auto& state = processor.getEditorState();
    auto& manager = processor.getManager();

    struct Row { TQEditorPanel panel; TQSequencerMode lane; bool shiftLeft, transposeDown, performance, mixer, sampleEditor; };
    // The shift box belongs to the steps lane and the transpose box to the pitch lane, so at most
    // one of them shows. The volume mixer hides both together with the cue box, whereas the sample
    // editor adds its own boxes and leaves the others in place.
    const Row rows[] = {
        { TQEditorPanel::none,         TQSequencerMode::steps, true,  false, true,  false, false },
        { TQEditorPanel::none,         TQSequencerMode::pitch, false, true,  true,  false, false },
        { TQEditorPanel::volumeMixer,  TQSequencerMode::steps, false, false, false, true,  false },
        { TQEditorPanel::sampleEditor, TQSequencerMode::steps, true,  false, true,  false, true },
    };

    // Looked up by action ID, so these stay right when the order of the action table changes,
    // unlike the slot constants at the top.
    const int shiftLeft = TQMidiLearn::findMidiLearnSlot (204), transposeDown = TQMidiLearn::findMidiLearnSlot (208);
    const int volumeTrack1 = TQMidiLearn::findMidiLearnSlot (610), startSample = TQMidiLearn::findMidiLearnSlot (700);

    for (auto& r : rows)
    {
        // The view is changed and the message loop run while the overlay is closed. What gets
        // checked is therefore the boxes as they stand on opening, not how an open overlay follows
        // a change of view.
        manager.setSequencerMode (r.lane);
        state.setCurrentEditorPanel (r.panel);
        runMessageLoopFor (10);
        openOverlay();
        EXPECT_EQ (box (shiftLeft).isVisible(), r.shiftLeft) << (int) r.panel << " " << (int) r.lane;
        EXPECT_EQ (box (transposeDown).isVisible(), r.transposeDown) << (int) r.panel << " " << (int) r.lane;
        EXPECT_EQ (box (cueHoldSlot).isVisible(), r.performance) << (int) r.panel;
        EXPECT_EQ (box (volumeTrack1).isVisible(), r.mixer) << (int) r.panel;
        EXPECT_EQ (box (startSample).isVisible(), r.sampleEditor) << (int) r.panel;
        // Without this the next round's openOverlay would toggle the overlay shut and fail.
        closeOverlay();
    }
}

// Follows learning from end to end: a click selects a slot, a controller message binds it, and
// closing the overlay saves. Three learns leave two bindings, because the second takes its number
// away from the first.
TEST_F (MappingFixture, ALearnThroughTheOverlayEndsInTheMappingFile)
{
    const auto file = TQMidiLearnManager::defaultMappingFile();
    openOverlay();
    EXPECT_EQ (hint(), "Click a control to activate it for midi learn mode.");

    click (box (cueHoldSlot));
    // One click has to show in three places: the box's toggle state, the manager's selected slot
    // and the hint. The state is waitingForController because the slot is of the controller kind;
    // the key box test has to switch its slot over first.
    EXPECT_TRUE (box (cueHoldSlot).getToggleState());
    EXPECT_EQ (learn().getSelectedSlot(), cueHoldSlot);
    EXPECT_EQ (learn().getAssignState(), MidiLearnAssignedState::waitingForController);
    EXPECT_EQ (hint(), "Move a slider/knob on your midi controller to associate it.");

    learnController (7);
    // Checks the manager first and then the box, so a failure shows whether the binding or its
    // display went wrong.
    EXPECT_EQ (learn().getMapping (cueHoldSlot).controller, 7);
    EXPECT_TRUE (box (cueHoldSlot).getHasMapping());
    EXPECT_EQ (box (cueHoldSlot).getLabel().getText(), "7");
    EXPECT_TRUE (box (cueHoldSlot).getLabel().isVisible());
    EXPECT_TRUE (box (cueHoldSlot).getRemoveButton().isVisible());

    // Another box takes the selection; learning the same number there moves it.
    click (box (generateSlot));
    // Selection is exclusive: selecting one box clears the toggle of the box before it.
    EXPECT_FALSE (box (cueHoldSlot).getToggleState());
    learnController (7);
    // A controller number belongs to one slot at a time. Number 7 moves from the cue slot to the
    // generate slot, and the cue box loses its mapping and label without being clicked.
    EXPECT_FALSE (box (cueHoldSlot).getHasMapping());
    EXPECT_FALSE (box (cueHoldSlot).getLabel().isVisible());
    EXPECT_EQ (box (generateSlot).getLabel().getText(), "7");

    click (box (quantiseSlot));
    // The bindings to be saved are now generate on 7 and quantise on 21, which is what the
    // reference manager is given below.
    learnController (21);

    closeOverlay();
    EXPECT_FALSE (learn().isActive());
    EXPECT_EQ (hint(), "");
    // Existence alone is a weak check, as the default file can be there from an earlier run. The
    // comparison of bytes at the end looks at what the file holds.
    ASSERT_TRUE (file.existsAsFile());

    // The same bindings written by a manager of their own give the same bytes.
    TQPopupController popups;
    const auto reference = file.getSiblingFile ("reference.tqx");
    // A manager picks up the bindings stored in its file, as the test that closes the editor
    // relies on. A leftover reference would bring old bindings into this one.
    reference.deleteFile();
    {
        // The inner scope ends this manager before the files are read, and popups is declared
        // outside it so that it outlives the manager that uses it.
        TQMidiLearnManager other (popups, reference);
        for (int slot : { generateSlot, quantiseSlot })
        {
            // The slot has to be selected first, because setMappingComponent takes just the number
            // and applies it to the selected slot. Both slots, 110 and 113, fit the 8-bit
            // parameter.
            other.setSelectedSlot ((std::uint8_t) slot);
            other.setMappingComponent (slot == generateSlot ? 7 : 21);
        }
        // Nothing is opened or closed on this manager, so the file is written by an explicit call,
        // and the test stops if that fails.
        ASSERT_TRUE (other.writeStateToFile());
    }

    juce::MemoryBlock written, expected;
    ASSERT_TRUE (file.loadFileAsData (written));
    ASSERT_TRUE (reference.loadFileAsData (expected));
    // Compares the raw bytes, so a change in order or formatting fails as well as a wrong number.
    EXPECT_EQ (written, expected);
}

// Takes a slot of the key kind through learning and removal, then checks the note names and what a
// click beside the boxes does.
TEST_F (MappingFixture, KeyBoxesShowNoteNamesAndRemovingLeavesTheBox)
{
    // False makes the slot take keys and not controllers. It is set before the overlay opens, so
    // the box has to come up as a key box, and the hint after the click then asks for a key.
    learn().setMappingKind ((std::uint8_t) soloHoldSlot, false);
    openOverlay();
    EXPECT_FALSE (box (soloHoldSlot).isControllerBox());

    click (box (soloHoldSlot));
    EXPECT_EQ (hint(), "Press a key on your midi controller to associate it.");
    learn().handleIncomingMidi (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    // Runs until the label has caught up with the note. The check that follows repeats the
    // condition so that a failure prints the text actually shown.
    settleUntil ([&] { return (box (soloHoldSlot).getLabel().getText()) == ("C3"); });
    EXPECT_EQ (box (soloHoldSlot).getLabel().getText(), "C3");

    click (box (soloHoldSlot).getRemoveButton());
    // Removing clears the note in the manager and hides the label and the remove button, but the
    // box itself stays so that the control can be learned again. It also drops the selection, so a
    // later key is not bound to this slot.
    EXPECT_EQ (learn().getMapping (soloHoldSlot).note, TQMidiMapping::noNote);
    EXPECT_FALSE (box (soloHoldSlot).getLabel().isVisible());
    EXPECT_FALSE (box (soloHoldSlot).getRemoveButton().isVisible());
    EXPECT_TRUE (box (soloHoldSlot).isVisible());
    EXPECT_EQ (learn().getAssignState(), MidiLearnAssignedState::nothingSelected);

    struct Row { int number; const char* name; };
    // The octave is the number divided by 12, minus 2, and the remainder picks the note. So 60
    // gives 5 - 2 with remainder 0, "C3"; 61 has remainder 1, "C#3"; 127 gives 10 - 2 with
    // remainder 7, "G8". Midi notes end at 127, so 128 and 255 give an empty name.
    for (auto r : { Row { 0, "C-2" }, Row { 60, "C3" }, Row { 61, "C#3" }, Row { 127, "G8" }, Row { 128, "" }, Row { 255, "" } })
        EXPECT_EQ (TQMidiMappingBox::noteName (r.number), r.name) << r.number;

    // A click on the veil picks nothing and clears the hint back to its first line.
    click (box (cueHoldSlot));
    EXPECT_EQ (learn().getSelectedSlot(), cueHoldSlot);
    // mouseDown and mouseUp are public in juce::Component, so they can be called through the base
    // class whatever access the panel gives them. They are virtual, so an override in the panel
    // still runs.
    auto& veil = static_cast<juce::Component&> (panel());
    // The events go straight to the panel without hit testing. The point 500,300 also lies outside
    // the boxes shown in this view, as the recorded table bears out.
    veil.mouseDown (mouseAt (panel(), { 500.0f, 300.0f }));
    veil.mouseUp (mouseAt (panel(), { 500.0f, 300.0f }));
    settleUntil ([&] { return (learn().getSelectedSlot()) == (TQMidiLearnManager::noSlot); });
    // A click on the veil cancels the pending selection in the manager, in the box's toggle state
    // and in the hint, while the overlay stays open for another choice.
    EXPECT_EQ (learn().getSelectedSlot(), TQMidiLearnManager::noSlot);
    EXPECT_EQ (learn().getAssignState(), MidiLearnAssignedState::nothingSelected);
    EXPECT_FALSE (box (cueHoldSlot).getToggleState());
    EXPECT_EQ (hint(), "Click a control to activate it for midi learn mode.");
}

// Samples single pixels from snapshots: the fill of an unselected box, the frame of a selected
// one, and the veil between the boxes.
TEST_F (MappingFixture, BoxesAreDrawnInTheirKindsColours)
{
    openOverlay();
    auto& b = box (cueHoldSlot);
    const auto image = b.createComponentSnapshot (b.getLocalBounds());
    // Halfway across and 4 px down lies in the fill, clear of the left edge where the frame is
    // sampled further down.
    const auto fill = image.getPixelAt (b.getWidth() / 2, 4);
    // 0x33 is 51 of 255, a fill of 20 percent.
    EXPECT_EQ (fill.getAlpha(), 0x33);
    EXPECT_NEAR (fill.getGreen(), 0xff, 4);   // stored premultiplied
    // At alpha 51 a stored step is worth 255 / 51 = 5 in the full colour. 0x94 is 148, stored as
    // 148 * 51 / 255 = 29.6, rounded to 30, which reads back as 150. The tolerance of 4 covers
    // that rounding.
    EXPECT_NEAR (fill.getBlue(), 0x94, 4);

    click (b);
    const auto on = b.createComponentSnapshot (b.getLocalBounds());
    // The frame is opaque, so premultiplying loses nothing and the colour can be compared exactly.
    EXPECT_EQ (on.getPixelAt (0, b.getHeight() / 2).getARGB(), 0xffff5a50u);

    // A snapshot includes child components, so the point has to lie clear of the boxes for the
    // veil alone to be measured. 0x4c is 76 of 255, about 30 percent.
    const auto veil = panel().createComponentSnapshot ({ 500, 300, 1, 1 });
    EXPECT_EQ (veil.getPixelAt (0, 0).getAlpha(), 0x4c);
}

TEST_F (MappingFixture, ClosingTheEditorWhileLearningEndsLearningAndWritesTheFile)
{
    const auto file = TQMidiLearnManager::defaultMappingFile();
    openOverlay();
    click (box (cueHoldSlot));
    learnController (42);
    // Deleted after the learn, so the file found below can only have been written while the editor
    // was being destroyed.
    file.deleteFile();

    // Destroys the editor with the overlay still open, in place of closeOverlay. From here on just
    // the processor and learn() may be used.
    ui.reset();
    EXPECT_FALSE (learn().isActive());
    ASSERT_TRUE (file.existsAsFile());

    TQPopupController popups;
    // A second manager reads the file afresh, so the check does not rest on what the processor's
    // own manager still holds in memory.
    TQMidiLearnManager reread (popups, file);
    EXPECT_EQ (reread.getMapping (cueHoldSlot).controller, 42);
}

TEST_F (MappingFixture, LearnedNumbersAndNamesOnTheKeyboardPanelAreReadable)
{
    openOverlay();
    auto& keyboardPanel = editor().getKeyboardPanel();
    // Counts the boxes that were really measured. Without it the test would pass if the filter
    // below skipped them all.
    int checked = 0;

    for (int k = 0; k < TQMidiMappingPanel::numBoxes; ++k)
    {
        auto& b = box (k);
        auto* target = b.getTarget();

        // Leaves boxes without a control, boxes over other panels and hidden boxes. In the view
        // the editor opens with, slots 108 to 113 remain.
        if (target == nullptr || ! keyboardPanel.isParentOf (target) || ! b.isVisible())
            continue;

        for (const bool controller : { true, false })
        {
            // The values are set on the box directly, without a learn through the manager. The
            // kind matters as much as the number, since 61 reads as a plain number on a controller
            // box and as "C#3" on a key box.
            b.setController (controller);
            b.setMapping (controller ? (std::uint8_t) 64 : (std::uint8_t) 61);   // "64", "C#3"
            b.setHasMapping (true);
            b.getRemoveButton().setVisible (false);   // it shares the label's red
            const auto image = b.createComponentSnapshot (b.getLocalBounds());
            // Leaves out the outermost pixel on each side, where the frame of a selected box is
            // drawn in the same red as the label. In the 10 px high solo box that leaves 8 rows,
            // enough for the 6 asked for below.
            const auto labelArea = b.getLocalBounds().reduced (1);
            // The tolerance lets softened glyph edges count as ink, where a match on the exact red
            // would measure the text too small.
            const auto ink = inkBounds (image, near (juce::Colour (0xffff5a50), 48), labelArea);

            // Digits and capitals of a 10 px face stand about 7 px high; the keys' boxes are
            // 10 and 17 px high, where the size rule alone gives 3.5 and 6 px.
            EXPECT_GE (ink.getHeight(), 6) << k << " " << b.getLabel().getText() << " " << ink.toString()
                                           << " in " << b.getBounds().toString();
            EXPECT_TRUE (b.getLocalBounds().contains (ink)) << k;
        }

        b.setHasMapping (false);
        ++checked;
    }

    EXPECT_GT (checked, 0);
}

namespace
{
/** Where a box's control sits: its ID, then each component from it up to the editor by its
    name (or ID, or which of the editor's panels it is) and its index among its parent's children. */
juce::String describeTarget (const juce::Component* target, TQEditor& editor)
{
    // Gives the "none" in rows 114 and 115 of the recorded table.
    if (target == nullptr)
        return "none";

    // Panels are recognised by address, so their label in the record does not depend on the name
    // or ID they carry.
    const std::pair<const juce::Component*, const char*> panels[] = {
        { &editor.getControlPanel(), "controlPanel" }, { &editor.getSequencerPanel(), "sequencer" },
        { &editor.getMixer(), "mixer" }, { &editor.getSampleEditor(), "sampleEditor" },
        { &editor.getKeyboardPanel(), "keyboard" },
    };

    // The ID comes first, and the walk below then starts at the control itself, so a control whose
    // name equals its ID appears twice, as in "Global Dice < Global Dice#1". Where they differ
    // both are kept, as in "Cue Hold < HOLD#1".
    juce::String text = target->getComponentID();

    // Stops below the editor, or at the top of the tree if the control is not inside this editor.
    for (auto* c = target; c != nullptr && c != &editor; c = c->getParentComponent())
    {
        auto* parent = c->getParentComponent();
        // A component with neither name nor ID leaves this empty, and its index alone identifies
        // it, as in "#12".
        auto name = c->getName().isNotEmpty() ? c->getName() : c->getComponentID();

        for (auto& [panel, panelName] : panels)
            if (c == panel)
                name = panelName;

        // The index is the position among the parent's children, so adding a child earlier or
        // changing the order alters the record even if nothing moves on screen.
        text << " < " << name << "#" << (parent != nullptr ? parent->getIndexOfChildComponent (c) : -1);
    }

    return text;
}

/** One line per box: where its control sits, then in each view whether it shows and where. */
juce::StringArray recordBoxes (MappingFixture& f)
{
    struct View { TQEditorPanel panel; TQSequencerMode lane; };
    // The order of the views sets the order of the columns in the recorded table; the two have to
    // change together.
    const View views[] = {
        { TQEditorPanel::none,         TQSequencerMode::steps }, { TQEditorPanel::none,         TQSequencerMode::pitch },
        { TQEditorPanel::volumeMixer,  TQSequencerMode::steps }, { TQEditorPanel::volumeMixer,  TQSequencerMode::pitch },
        { TQEditorPanel::sampleEditor, TQSequencerMode::steps }, { TQEditorPanel::sampleEditor, TQSequencerMode::pitch },
    };

    juce::StringArray lines;

    // The controls are read before the overlay has been opened, so the boxes must know their
    // targets from the time the editor is built. Line k belongs to box k, which the loop below
    // relies on when it appends by index.
    for (int k = 0; k < TQMidiMappingPanel::numBoxes; ++k)
        lines.add (juce::String (k) + " " + describeTarget (f.box (k).getTarget(), f.editor()) + " |");

    for (auto& v : views)
    {
        // Lane and panel change while the overlay is closed, as openOverlay needs, and the message
        // loop runs before it opens.
        f.processor.getManager().setSequencerMode (v.lane);
        f.processor.getEditorState().setCurrentEditorPanel (v.panel);
        runMessageLoopFor (10);
        f.openOverlay();

        for (int k = 0; k < TQMidiMappingPanel::numBoxes; ++k)
        {
            auto& b = f.box (k);
            // Rectangle text has spaces between its numbers. Turning them into commas keeps each
            // view one word, so "467 18 87 87" becomes "467,18,87,87" and a row splits cleanly
            // into six columns.
            lines.getReference (k) << " " << (b.isVisible() ? b.getBounds().toString().replaceCharacter (' ', ',') : juce::String ("-"));
        }

        f.closeOverlay();
    }

    return lines;
}
} // namespace

// Pins the whole layout, so a deliberate move of a control means updating its row. Two slots may
// share one control: 36 and 117 both sit on the Shift Left button at 317,210, but 36 has bounds in
// the first and fifth columns, the steps lane, and 117 in the second and sixth, the pitch lane.
TEST_F (MappingFixture, EveryBoxKeepsItsControlAndItsPlaceInEveryView)
{
    // Per slot: the control's ID and where it sits, then the box's bounds (or "-" when hidden)
    // beside the sequencer, with the mixer and with the sample editor, each in the steps lane
    // and in the pitch lane.
    const char* const expected[] = {
        "0 Global Dice < Global Dice#1 < controlPanel#4 | 467,18,87,87 467,18,87,87 467,18,87,87 467,18,87,87 467,18,87,87 467,18,87,87",
        "1 Infinity On / Off < infinityButton#3 < #12 < controlPanel#4 | 929,135,75,15 929,135,75,15 929,135,75,15 929,135,75,15 929,135,75,15 929,135,75,15",
        "2 Infinity Step < Infinity Step#0 < #12 < controlPanel#4 | 929,151,75,15 929,151,75,15 929,151,75,15 929,151,75,15 929,151,75,15 929,151,75,15",
        "3 Reset All < Reset All#6 < controlPanel#4 | 995,172,27,37 995,172,27,37 995,172,27,37 995,172,27,37 995,172,27,37 995,172,27,37",
        "4 Dice Remix Mode < Dice Remix Mode#2 < controlPanel#4 | 385,50,73,22 385,50,73,22 385,50,73,22 385,50,73,22 385,50,73,22 385,50,73,22",
        "5 Dice Random Mode < Dice Random Mode#3 < controlPanel#4 | 304,50,73,22 304,50,73,22 304,50,73,22 304,50,73,22 304,50,73,22 304,50,73,22",
        "6 Mixer < Mixer#14 < controlPanel#4 | 755,136,75,23 755,136,75,23 755,136,75,23 755,136,75,23 755,136,75,23 755,136,75,23",
        "7 Temporarily Random < Temporarily Random#5 < controlPanel#4 | 641,50,73,22 641,50,73,22 641,50,73,22 641,50,73,22 641,50,73,22 641,50,73,22",
        "8 Change performance mode < Change performance mode#17 < controlPanel#4 | 61,46,30,31 61,46,30,31 61,46,30,31 61,46,30,31 61,46,30,31 61,46,30,31",
        "9 Lock < Lock#10 < controlPanel#4 | 837,136,39,23 837,136,39,23 837,136,39,23 837,136,39,23 837,136,39,23 837,136,39,23",
        "10 Reset Lock < Reset Lock#11 < controlPanel#4 | 876,136,19,23 876,136,19,23 876,136,19,23 876,136,19,23 876,136,19,23 876,136,19,23",
        "11 Steps Editor < Steps Editor#15 < #13 < controlPanel#4 | 11,172,15,37 11,172,15,37 11,172,15,37 11,172,15,37 11,172,15,37 11,172,15,37",
        "12 Density Editor < Density Editor#16 < #13 < controlPanel#4 | 210,172,15,37 210,172,15,37 210,172,15,37 210,172,15,37 210,172,15,37 210,172,15,37",
        "13 Pitch Editor < Pitch Editor#17 < #13 < controlPanel#4 | 409,172,15,37 409,172,15,37 409,172,15,37 409,172,15,37 409,172,15,37 409,172,15,37",
        "14 Flam Editor < Flam Editor#11 < sequencer#1 | 926,210,47,30 926,210,47,30 926,210,47,30 926,210,47,30 926,210,47,30 926,210,47,30",
        "15 Volume Editor < Volume Editor#18 < #13 < controlPanel#4 | 608,172,15,37 608,172,15,37 608,172,15,37 608,172,15,37 608,172,15,37 608,172,15,37",
        "16 Pan Editor < Pan Editor#19 < #13 < controlPanel#4 | 807,172,15,37 807,172,15,37 807,172,15,37 807,172,15,37 807,172,15,37 807,172,15,37",
        "17 Steps Dice < Steps Dice#0 < #13 < controlPanel#4 | 129,183,14,14 129,183,14,14 129,183,14,14 129,183,14,14 129,183,14,14 129,183,14,14",
        "18 Steps Active < Steps Active#2 < #13 < controlPanel#4 | 175,183,14,14 175,183,14,14 175,183,14,14 175,183,14,14 175,183,14,14 175,183,14,14",
        "19 Steps Reset < Steps Reset#1 < #13 < controlPanel#4 | 152,183,14,14 152,183,14,14 152,183,14,14 152,183,14,14 152,183,14,14 152,183,14,14",
        "20 Density Dice < Density Dice#3 < #13 < controlPanel#4 | 328,183,14,14 328,183,14,14 328,183,14,14 328,183,14,14 328,183,14,14 328,183,14,14",
        "21 Density Active < Density Active#5 < #13 < controlPanel#4 | 374,183,14,14 374,183,14,14 374,183,14,14 374,183,14,14 374,183,14,14 374,183,14,14",
        "22 Density Reset < Density Reset#4 < #13 < controlPanel#4 | 351,183,14,14 351,183,14,14 351,183,14,14 351,183,14,14 351,183,14,14 351,183,14,14",
        "23 Pitch Dice < Pitch Dice#6 < #13 < controlPanel#4 | 527,183,14,14 527,183,14,14 527,183,14,14 527,183,14,14 527,183,14,14 527,183,14,14",
        "24 Pitch Active < Pitch Active#8 < #13 < controlPanel#4 | 573,183,14,14 573,183,14,14 573,183,14,14 573,183,14,14 573,183,14,14 573,183,14,14",
        "25 Pitch Reset < Pitch Reset#7 < #13 < controlPanel#4 | 550,183,14,14 550,183,14,14 550,183,14,14 550,183,14,14 550,183,14,14 550,183,14,14",
        "26 Volume Dice < Volume Dice#9 < #13 < controlPanel#4 | 726,183,14,14 726,183,14,14 726,183,14,14 726,183,14,14 726,183,14,14 726,183,14,14",
        "27 Volume Active < Volume Active#11 < #13 < controlPanel#4 | 772,183,14,14 772,183,14,14 772,183,14,14 772,183,14,14 772,183,14,14 772,183,14,14",
        "28 Volume Reset < Volume Reset#10 < #13 < controlPanel#4 | 749,183,14,14 749,183,14,14 749,183,14,14 749,183,14,14 749,183,14,14 749,183,14,14",
        "29 Pan Dice < Pan Dice#12 < #13 < controlPanel#4 | 925,183,14,14 925,183,14,14 925,183,14,14 925,183,14,14 925,183,14,14 925,183,14,14",
        "30 Pan Active < Pan Active#14 < #13 < controlPanel#4 | 971,183,14,14 971,183,14,14 971,183,14,14 971,183,14,14 971,183,14,14 971,183,14,14",
        "31 Pan Reset < Pan Reset#13 < #13 < controlPanel#4 | 948,183,14,14 948,183,14,14 948,183,14,14 948,183,14,14 948,183,14,14 948,183,14,14",
        "32 Select All Tracks < Select All Tracks#10 < sequencer#1 | 0,210,45,46 0,210,45,46 - - 0,210,45,46 0,210,45,46",
        "33 Random Sample < Random Sample#1 < sequencer#1 | 45,210,40,30 45,210,40,30 - - 45,210,40,30 45,210,40,30",
        "34 Sample Editor < Sample Editor#2 < sequencer#1 | 268,210,49,30 268,210,49,30 - - 268,210,49,30 268,210,49,30",
        "35 Quantization < quantizationCombo#7 < sequencer#1 | 470,210,110,30 470,210,110,30 - - 470,210,110,30 470,210,110,30",
        "36 Shift Left < Shift Left#0 < #4 < sequencer#1 | 317,210,52,30 - - - 317,210,52,30 -",
        "37 Shift Right < Shift Right#1 < #4 < sequencer#1 | 369,210,52,30 - - - 369,210,52,30 -",
        "38 Track Delay < Track Delay#5 < sequencer#1 | 690,210,110,30 690,210,110,30 - - 690,210,110,30 690,210,110,30",
        "39 Shuffle < Shuffle#6 < sequencer#1 | 580,210,110,30 580,210,110,30 - - 580,210,110,30 580,210,110,30",
        "40 First Step < First Step#0 < #15 < sequencer#1 | 69,246,27,5 69,246,27,5 - - 69,246,27,5 69,246,27,5",
        "41 Last Step < Last Step#1 < #15 < sequencer#1 | 928,246,28,5 928,246,28,5 - - 928,246,28,5 928,246,28,5",
        "42 Select Track 1 < Select Track 1#24 < sequencer#1 | 0,256,45,46 0,256,45,46 - - 0,256,45,46 0,256,45,46",
        "43 Select Track 2 < Select Track 2#34 < sequencer#1 | 0,302,45,46 0,302,45,46 - - 0,302,45,46 0,302,45,46",
        "44 Select Track 3 < Select Track 3#44 < sequencer#1 | 0,348,45,46 0,348,45,46 - - 0,348,45,46 0,348,45,46",
        "45 Select Track 4 < Select Track 4#54 < sequencer#1 | 0,394,45,46 0,394,45,46 - - 0,394,45,46 0,394,45,46",
        "46 Select Track 5 < Select Track 5#64 < sequencer#1 | 0,440,45,46 0,440,45,46 - - 0,440,45,46 0,440,45,46",
        "47 Select Track 6 < Select Track 6#74 < sequencer#1 | 0,486,45,46 0,486,45,46 - - 0,486,45,46 0,486,45,46",
        "48 Select Track 7 < Select Track 7#84 < sequencer#1 | 0,532,45,46 0,532,45,46 - - 0,532,45,46 0,532,45,46",
        "49 Select Track 8 < Select Track 8#94 < sequencer#1 | 0,578,45,46 0,578,45,46 - - 0,578,45,46 0,578,45,46",
        "50 Track Solo 1 < S#18 < sequencer#1 | 45,260,24,16 45,260,24,16 - - 45,260,24,16 45,260,24,16",
        "51 Track Solo 2 < S#28 < sequencer#1 | 45,306,24,16 45,306,24,16 - - 45,306,24,16 45,306,24,16",
        "52 Track Solo 3 < S#38 < sequencer#1 | 45,352,24,16 45,352,24,16 - - 45,352,24,16 45,352,24,16",
        "53 Track Solo 4 < S#48 < sequencer#1 | 45,398,24,16 45,398,24,16 - - 45,398,24,16 45,398,24,16",
        "54 Track Solo 5 < S#58 < sequencer#1 | 45,444,24,16 45,444,24,16 - - 45,444,24,16 45,444,24,16",
        "55 Track Solo 6 < S#68 < sequencer#1 | 45,490,24,16 45,490,24,16 - - 45,490,24,16 45,490,24,16",
        "56 Track Solo 7 < S#78 < sequencer#1 | 45,536,24,16 45,536,24,16 - - 45,536,24,16 45,536,24,16",
        "57 Track Solo 8 < S#88 < sequencer#1 | 45,582,24,16 45,582,24,16 - - 45,582,24,16 45,582,24,16",
        "58 Track Mute 1 < M#19 < sequencer#1 | 45,283,24,16 45,283,24,16 - - 45,283,24,16 45,283,24,16",
        "59 Track Mute 2 < M#29 < sequencer#1 | 45,329,24,16 45,329,24,16 - - 45,329,24,16 45,329,24,16",
        "60 Track Mute 3 < M#39 < sequencer#1 | 45,375,24,16 45,375,24,16 - - 45,375,24,16 45,375,24,16",
        "61 Track Mute 4 < M#49 < sequencer#1 | 45,421,24,16 45,421,24,16 - - 45,421,24,16 45,421,24,16",
        "62 Track Mute 5 < M#59 < sequencer#1 | 45,467,24,16 45,467,24,16 - - 45,467,24,16 45,467,24,16",
        "63 Track Mute 6 < M#69 < sequencer#1 | 45,513,24,16 45,513,24,16 - - 45,513,24,16 45,513,24,16",
        "64 Track Mute 7 < M#79 < sequencer#1 | 45,559,24,16 45,559,24,16 - - 45,559,24,16 45,559,24,16",
        "65 Track Mute 8 < M#89 < sequencer#1 | 45,605,24,16 45,605,24,16 - - 45,605,24,16 45,605,24,16",
        "66 Lock Track 1 < Lock Track 1#23 < sequencer#1 | 987,256,31,23 987,256,31,23 - - 987,256,31,23 987,256,31,23",
        "67 Lock Track 2 < Lock Track 2#33 < sequencer#1 | 987,302,31,23 987,302,31,23 - - 987,302,31,23 987,302,31,23",
        "68 Lock Track 3 < Lock Track 3#43 < sequencer#1 | 987,348,31,23 987,348,31,23 - - 987,348,31,23 987,348,31,23",
        "69 Lock Track 4 < Lock Track 4#53 < sequencer#1 | 987,394,31,23 987,394,31,23 - - 987,394,31,23 987,394,31,23",
        "70 Lock Track 5 < Lock Track 5#63 < sequencer#1 | 987,440,31,23 987,440,31,23 - - 987,440,31,23 987,440,31,23",
        "71 Lock Track 6 < Lock Track 6#73 < sequencer#1 | 987,486,31,23 987,486,31,23 - - 987,486,31,23 987,486,31,23",
        "72 Lock Track 7 < Lock Track 7#83 < sequencer#1 | 987,532,31,23 987,532,31,23 - - 987,532,31,23 987,532,31,23",
        "73 Lock Track 8 < Lock Track 8#93 < sequencer#1 | 987,578,31,23 987,578,31,23 - - 987,578,31,23 987,578,31,23",
        "74 Erase Track 1 < Erase Track 1#20 < sequencer#1 | 956,256,31,23 956,256,31,23 - - 956,256,31,23 956,256,31,23",
        "75 Erase Track 2 < Erase Track 2#30 < sequencer#1 | 956,302,31,23 956,302,31,23 - - 956,302,31,23 956,302,31,23",
        "76 Erase Track 3 < Erase Track 3#40 < sequencer#1 | 956,348,31,23 956,348,31,23 - - 956,348,31,23 956,348,31,23",
        "77 Erase Track 4 < Erase Track 4#50 < sequencer#1 | 956,394,31,23 956,394,31,23 - - 956,394,31,23 956,394,31,23",
        "78 Erase Track 5 < Erase Track 5#60 < sequencer#1 | 956,440,31,23 956,440,31,23 - - 956,440,31,23 956,440,31,23",
        "79 Erase Track 6 < Erase Track 6#70 < sequencer#1 | 956,486,31,23 956,486,31,23 - - 956,486,31,23 956,486,31,23",
        "80 Erase Track 7 < Erase Track 7#80 < sequencer#1 | 956,532,31,23 956,532,31,23 - - 956,532,31,23 956,532,31,23",
        "81 Erase Track 8 < Erase Track 8#90 < sequencer#1 | 956,578,31,23 956,578,31,23 - - 956,578,31,23 956,578,31,23",
        "82 Pan Track 1 < Pan Track 1#4 < #0 < mixer#3 | - - 209,311,19,19 209,311,19,19 - -",
        "83 Pan Track 2 < Pan Track 2#4 < #1 < mixer#3 | - - 273,311,19,19 273,311,19,19 - -",
        "84 Pan Track 3 < Pan Track 3#4 < #2 < mixer#3 | - - 337,311,19,19 337,311,19,19 - -",
        "85 Pan Track 4 < Pan Track 4#4 < #3 < mixer#3 | - - 401,311,19,19 401,311,19,19 - -",
        "86 Pan Track 5 < Pan Track 5#4 < #4 < mixer#3 | - - 465,311,19,19 465,311,19,19 - -",
        "87 Pan Track 6 < Pan Track 6#4 < #5 < mixer#3 | - - 529,311,19,19 529,311,19,19 - -",
        "88 Pan Track 7 < Pan Track 7#4 < #6 < mixer#3 | - - 593,311,19,19 593,311,19,19 - -",
        "89 Pan Track 8 < Pan Track 8#4 < #7 < mixer#3 | - - 657,311,19,19 657,311,19,19 - -",
        "90 Volume Track 1 < Volume Track 1#0 < #0 < mixer#3 | - - 192,418,64,213 192,418,64,213 - -",
        "91 Volume Track 2 < Volume Track 2#0 < #1 < mixer#3 | - - 256,418,64,213 256,418,64,213 - -",
        "92 Volume Track 3 < Volume Track 3#0 < #2 < mixer#3 | - - 320,418,64,213 320,418,64,213 - -",
        "93 Volume Track 4 < Volume Track 4#0 < #3 < mixer#3 | - - 384,418,64,213 384,418,64,213 - -",
        "94 Volume Track 5 < Volume Track 5#0 < #4 < mixer#3 | - - 448,418,64,213 448,418,64,213 - -",
        "95 Volume Track 6 < Volume Track 6#0 < #5 < mixer#3 | - - 512,418,64,213 512,418,64,213 - -",
        "96 Volume Track 7 < Volume Track 7#0 < #6 < mixer#3 | - - 576,418,64,213 576,418,64,213 - -",
        "97 Volume Track 8 < Volume Track 8#0 < #7 < mixer#3 | - - 640,418,64,213 640,418,64,213 - -",
        "98 Volume Master  < Volume Master #0 < Volume Master #8 < mixer#3 | - - 774,418,64,213 774,418,64,213 - -",
        "99 Reset Mixer < RESET#9 < mixer#3 | - - 849,634,71,27 849,634,71,27 - -",
        "100 Start Sample < Start Sample#7 < sampleEditor#2 | - - - - 174,539,132,32 174,539,132,32",
        "101 End Sample < End Sample#8 < sampleEditor#2 | - - - - 716,539,132,32 716,539,132,32",
        "102 Filter Active < Filter Active#15 < sampleEditor#2 | - - - - 174,281,36,14 174,281,36,14",
        "103 Filter Frequency < Filter Frequency#11 < sampleEditor#2 | - - - - 264,281,160,14 264,281,160,14",
        "104 Filter Resonance < Filter Resonance#13 < sampleEditor#2 | - - - - 483,281,160,14 483,281,160,14",
        "105 Filter Type LP < Filter Type LP#16 < sampleEditor#2 | - - - - 816,272,21,32 816,272,21,32",
        "106 Filter Type BP < Filter Type BP#17 < sampleEditor#2 | - - - - 750,272,21,32 750,272,21,32",
        "107 Filter Type HP < Filter Type HP#18 < sampleEditor#2 | - - - - 684,272,21,32 684,272,21,32",
        "108 Cue Hold < HOLD#1 < keyboard#0 | 192,629,58,17 192,629,58,17 - - 192,629,58,17 192,629,58,17",
        "109 Solo Hold < HOLD#2 < keyboard#0 | 447,633,58,10 447,633,58,10 - - 447,633,58,10 447,633,58,10",
        "110 Snapshot Generate < GENERATE#3 < keyboard#0 | 596,629,58,17 596,629,58,17 - - 596,629,58,17 596,629,58,17",
        "111 Snapshot Clear All < CLEAR ALL#7 < keyboard#0 | 848,629,58,17 848,629,58,17 - - 848,629,58,17 848,629,58,17",
        "112 Snapshot Hold < HOLD#8 < keyboard#0 | 911,629,58,17 911,629,58,17 - - 911,629,58,17 911,629,58,17",
        "113 Performance Quantization < Q#9 < keyboard#0 | 974,629,19,17 974,629,19,17 - - 974,629,19,17 974,629,19,17",
        "114 none | 0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0",
        "115 none | 0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0",
        "116 Complexity < Complexity#16 < controlPanel#4 | 291,136,455,23 291,136,455,23 291,136,455,23 291,136,455,23 291,136,455,23 291,136,455,23",
        "117 Shift Left < Shift Left#0 < #4 < sequencer#1 | - 317,210,52,30 - - - 317,210,52,30",
        "118 Shift Right < Shift Right#1 < #4 < sequencer#1 | - 369,210,52,30 - - - 369,210,52,30",
    };

    const auto lines = recordBoxes (*this);
    // Has to stop the test on a mismatch, because the loop runs to the number of recorded lines
    // and indexes the plain array with it.
    ASSERT_EQ (lines.size(), (int) std::size (expected));

    // Each row is compared as one string, so a failure prints the recorded and the expected line
    // in full and the loop goes on to the next slot.
    for (int k = 0; k < lines.size(); ++k)
        EXPECT_EQ (lines[k], juce::String (expected[k]));
}
