#include "TQInkBounds.h"
#include "../panels/TQPanelTestSupport.h"
#include "TQTestPopups.h"
#include "TQMidiLearnAction.h"

#include <gtest/gtest.h>

using namespace tqpanels;
using namespace tqtest;

namespace
{
constexpr int cueHoldSlot = 108, soloHoldSlot = 109, generateSlot = 110, quantiseSlot = 113;
constexpr int nextPresetSlot = 114, previousPresetSlot = 115;

struct MappingFixture : ::testing::Test
{
    TQProcessor processor { false };
    std::unique_ptr<EditorRig> ui;

    void SetUp() override
    {
        learn().removeAllMappings();
        ui = std::make_unique<EditorRig> (processor);
        runMessageLoopFor (10);
    }

    void TearDown() override   { ui.reset(); }

    TQEditor& editor()                 { return *ui->editor; }
    TQMidiLearnManager& learn()        { return processor.getManager().getMidiLearnManager(); }
    TQMidiMappingPanel& panel()        { return editor().getMidiMappingPanel(); }
    TQMidiMappingBox& box (int slot)   { return panel().getBox (slot); }
    juce::String hint()                { return editor().getHeader().getHintLabel().getText(); }

    void openOverlay()
    {
        click (*editor().getHeader().midiLearnButton);
        ASSERT_EQ (editor().getOpenOverlay(), TQOverlay::midiMapping);
        ASSERT_TRUE (learn().isActive());
    }

    void closeOverlay()
    {
        click (*editor().getHeader().midiLearnButton);
        ASSERT_EQ (editor().getOpenOverlay(), TQOverlay::none);
    }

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
    EXPECT_EQ (panel().getBounds().toString(), juce::Rectangle<int> (1, 40, 1022, 727).toString());

    auto& keys = editor().getKeyboardPanel();
    struct Row { int slot; juce::Component* target; juce::Rectangle<int> bounds; };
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
        EXPECT_EQ (box (r.slot).getTooltip(), juce::String (TQMidiLearn::midiLearnActions[(size_t) r.slot].name));
    }

    // The control panel's own controls and those of its lane switch, one level further down.
    for (int id : { 0, 20, 30 })
    {
        const int slot = TQMidiLearn::findMidiLearnSlot (id);
        auto* target = box (slot).getTarget();
        ASSERT_NE (target, nullptr) << id;
        EXPECT_EQ (target->getComponentID(), juce::String (TQMidiLearn::midiLearnActions[(size_t) slot].name));
        EXPECT_TRUE (editor().getControlPanel().isParentOf (target));
        EXPECT_EQ (box (slot).getBounds(), panel().getLocalArea (target, target->getLocalBounds()));
    }

    // The preset actions have no control, and so never a place on screen.
    for (int slot : { nextPresetSlot, previousPresetSlot })
    {
        EXPECT_EQ (box (slot).getTarget(), nullptr);
        EXPECT_TRUE (box (slot).getBounds().isEmpty());
    }

    // The search looks through the direct children of one component only.
    juce::Component root, child, grandchild;
    root.addChildComponent (child);
    child.addChildComponent (grandchild);
    grandchild.setComponentID ("Shift Left");
    child.setComponentID ("Shift Right");
    EXPECT_EQ (TQMidiMappingPanel::findByID (&root, "Shift Left"), nullptr);
    EXPECT_EQ (TQMidiMappingPanel::findByID (&root, "Shift Right"), &child);
    EXPECT_EQ (TQMidiMappingPanel::findByID (&child, "Shift Left"), &grandchild);
}

TEST_F (MappingFixture, EachActionsBoxCoversAChildOfThePanelNamedForIt)
{
    auto& ed = editor();
    auto& mixer = ed.getMixer();
    auto& sequencer = ed.getSequencerPanel();
    const auto slotOf = [] (int id) { return TQMidiLearn::findMidiLearnSlot (id); };

    // The master volume box covers the master strip's fader, not the whole strip.
    auto* master = box (slotOf (620)).getTarget();
    ASSERT_NE (master, nullptr);
    EXPECT_EQ (master->getParentComponent(), &mixer.getMasterStrip());
    EXPECT_NE (master, &mixer.getMasterStrip());

    struct Row { int id; juce::Component* parent; };
    const Row rows[] = {
        { 0, &ed.getControlPanel() }, { 20, ed.getControlPanel().modeSwitch.get() },
        { 23, &sequencer }, { 204, sequencer.strip->shiftComponent.get() }, { 209, sequencer.strip->shiftComponent.get() },
        { 290, sequencer.strip->rangeBar.get() }, { 291, sequencer.strip->rangeBar.get() },
        { 600, &mixer.getStrip (0) }, { 617, &mixer.getStrip (7) }, { 630, &mixer },
    };

    for (auto& r : rows)
    {
        auto* target = box (slotOf (r.id)).getTarget();
        ASSERT_NE (target, nullptr) << r.id;
        EXPECT_EQ (target->getParentComponent(), r.parent) << r.id;
    }
}

TEST_F (MappingFixture, WhatIsShownDecidesWhichBoxesAppear)
{
    auto& state = processor.getEditorState();
    auto& manager = processor.getManager();

    struct Row { TQEditorPanel panel; TQSequencerMode lane; bool shiftLeft, transposeDown, performance, mixer, sampleEditor; };
    const Row rows[] = {
        { TQEditorPanel::none,         TQSequencerMode::steps, true,  false, true,  false, false },
        { TQEditorPanel::none,         TQSequencerMode::pitch, false, true,  true,  false, false },
        { TQEditorPanel::volumeMixer,  TQSequencerMode::steps, false, false, false, true,  false },
        { TQEditorPanel::sampleEditor, TQSequencerMode::steps, true,  false, true,  false, true },
    };

    const int shiftLeft = TQMidiLearn::findMidiLearnSlot (204), transposeDown = TQMidiLearn::findMidiLearnSlot (208);
    const int volumeTrack1 = TQMidiLearn::findMidiLearnSlot (610), startSample = TQMidiLearn::findMidiLearnSlot (700);

    for (auto& r : rows)
    {
        manager.setSequencerMode (r.lane);
        state.setCurrentEditorPanel (r.panel);
        runMessageLoopFor (10);
        openOverlay();
        EXPECT_EQ (box (shiftLeft).isVisible(), r.shiftLeft) << (int) r.panel << " " << (int) r.lane;
        EXPECT_EQ (box (transposeDown).isVisible(), r.transposeDown) << (int) r.panel << " " << (int) r.lane;
        EXPECT_EQ (box (cueHoldSlot).isVisible(), r.performance) << (int) r.panel;
        EXPECT_EQ (box (volumeTrack1).isVisible(), r.mixer) << (int) r.panel;
        EXPECT_EQ (box (startSample).isVisible(), r.sampleEditor) << (int) r.panel;
        closeOverlay();
    }
}

TEST_F (MappingFixture, ALearnThroughTheOverlayEndsInTheMappingFile)
{
    const auto file = TQMidiLearnManager::defaultMappingFile();
    openOverlay();
    EXPECT_EQ (hint(), "Click a control to activate it for midi learn mode.");

    click (box (cueHoldSlot));
    EXPECT_TRUE (box (cueHoldSlot).getToggleState());
    EXPECT_EQ (learn().getSelectedSlot(), cueHoldSlot);
    EXPECT_EQ (learn().getAssignState(), MidiLearnAssignedState::waitingForController);
    EXPECT_EQ (hint(), "Move a slider/knob on your midi controller to associate it.");

    learnController (7);
    EXPECT_EQ (learn().getMapping (cueHoldSlot).controller, 7);
    EXPECT_TRUE (box (cueHoldSlot).getHasMapping());
    EXPECT_EQ (box (cueHoldSlot).getLabel().getText(), "7");
    EXPECT_TRUE (box (cueHoldSlot).getLabel().isVisible());
    EXPECT_TRUE (box (cueHoldSlot).getRemoveButton().isVisible());

    // Another box takes the selection; learning the same number there moves it.
    click (box (generateSlot));
    EXPECT_FALSE (box (cueHoldSlot).getToggleState());
    learnController (7);
    EXPECT_FALSE (box (cueHoldSlot).getHasMapping());
    EXPECT_FALSE (box (cueHoldSlot).getLabel().isVisible());
    EXPECT_EQ (box (generateSlot).getLabel().getText(), "7");

    click (box (quantiseSlot));
    learnController (21);

    closeOverlay();
    EXPECT_FALSE (learn().isActive());
    EXPECT_EQ (hint(), "");
    ASSERT_TRUE (file.existsAsFile());

    // The same bindings written by a manager of their own give the same bytes.
    TQPopupController popups;
    const auto reference = file.getSiblingFile ("reference.tqx");
    reference.deleteFile();
    {
        TQMidiLearnManager other (popups, reference);
        for (int slot : { generateSlot, quantiseSlot })
        {
            other.setSelectedSlot ((std::uint8_t) slot);
            other.setMappingComponent (slot == generateSlot ? 7 : 21);
        }
        ASSERT_TRUE (other.writeStateToFile());
    }

    juce::MemoryBlock written, expected;
    ASSERT_TRUE (file.loadFileAsData (written));
    ASSERT_TRUE (reference.loadFileAsData (expected));
    EXPECT_EQ (written, expected);
}

TEST_F (MappingFixture, KeyBoxesShowNoteNamesAndRemovingLeavesTheBox)
{
    learn().setMappingKind ((std::uint8_t) soloHoldSlot, false);
    openOverlay();
    EXPECT_FALSE (box (soloHoldSlot).isControllerBox());

    click (box (soloHoldSlot));
    EXPECT_EQ (hint(), "Press a key on your midi controller to associate it.");
    learn().handleIncomingMidi (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    settleUntil ([&] { return (box (soloHoldSlot).getLabel().getText()) == ("C3"); });
    EXPECT_EQ (box (soloHoldSlot).getLabel().getText(), "C3");

    click (box (soloHoldSlot).getRemoveButton());
    EXPECT_EQ (learn().getMapping (soloHoldSlot).note, TQMidiMapping::noNote);
    EXPECT_FALSE (box (soloHoldSlot).getLabel().isVisible());
    EXPECT_FALSE (box (soloHoldSlot).getRemoveButton().isVisible());
    EXPECT_TRUE (box (soloHoldSlot).isVisible());
    EXPECT_EQ (learn().getAssignState(), MidiLearnAssignedState::nothingSelected);

    struct Row { int number; const char* name; };
    for (auto r : { Row { 0, "C-2" }, Row { 60, "C3" }, Row { 61, "C#3" }, Row { 127, "G8" }, Row { 128, "" }, Row { 255, "" } })
        EXPECT_EQ (TQMidiMappingBox::noteName (r.number), r.name) << r.number;

    // A click on the veil picks nothing and clears the hint back to its first line.
    click (box (cueHoldSlot));
    EXPECT_EQ (learn().getSelectedSlot(), cueHoldSlot);
    auto& veil = static_cast<juce::Component&> (panel());
    veil.mouseDown (mouseAt (panel(), { 500.0f, 300.0f }));
    veil.mouseUp (mouseAt (panel(), { 500.0f, 300.0f }));
    settleUntil ([&] { return (learn().getSelectedSlot()) == (TQMidiLearnManager::noSlot); });
    EXPECT_EQ (learn().getSelectedSlot(), TQMidiLearnManager::noSlot);
    EXPECT_EQ (learn().getAssignState(), MidiLearnAssignedState::nothingSelected);
    EXPECT_FALSE (box (cueHoldSlot).getToggleState());
    EXPECT_EQ (hint(), "Click a control to activate it for midi learn mode.");
}

TEST_F (MappingFixture, BoxesAreDrawnInTheirKindsColours)
{
    openOverlay();
    auto& b = box (cueHoldSlot);
    const auto image = b.createComponentSnapshot (b.getLocalBounds());
    const auto fill = image.getPixelAt (b.getWidth() / 2, 4);
    EXPECT_EQ (fill.getAlpha(), 0x33);
    EXPECT_NEAR (fill.getGreen(), 0xff, 4);   // stored premultiplied
    EXPECT_NEAR (fill.getBlue(), 0x94, 4);

    click (b);
    const auto on = b.createComponentSnapshot (b.getLocalBounds());
    EXPECT_EQ (on.getPixelAt (0, b.getHeight() / 2).getARGB(), 0xffff5a50u);

    const auto veil = panel().createComponentSnapshot ({ 500, 300, 1, 1 });
    EXPECT_EQ (veil.getPixelAt (0, 0).getAlpha(), 0x4c);
}

TEST_F (MappingFixture, ClosingTheEditorWhileLearningEndsLearningAndWritesTheFile)
{
    const auto file = TQMidiLearnManager::defaultMappingFile();
    openOverlay();
    click (box (cueHoldSlot));
    learnController (42);
    file.deleteFile();

    ui.reset();
    EXPECT_FALSE (learn().isActive());
    ASSERT_TRUE (file.existsAsFile());

    TQPopupController popups;
    TQMidiLearnManager reread (popups, file);
    EXPECT_EQ (reread.getMapping (cueHoldSlot).controller, 42);
}

TEST_F (MappingFixture, LearnedNumbersAndNamesOnTheKeyboardPanelAreReadable)
{
    openOverlay();
    auto& keyboardPanel = editor().getKeyboardPanel();
    int checked = 0;

    for (int k = 0; k < TQMidiMappingPanel::numBoxes; ++k)
    {
        auto& b = box (k);
        auto* target = b.getTarget();

        if (target == nullptr || ! keyboardPanel.isParentOf (target) || ! b.isVisible())
            continue;

        for (const bool controller : { true, false })
        {
            b.setController (controller);
            b.setMapping (controller ? (std::uint8_t) 64 : (std::uint8_t) 61);   // "64", "C#3"
            b.setHasMapping (true);
            b.getRemoveButton().setVisible (false);   // it shares the label's red
            const auto image = b.createComponentSnapshot (b.getLocalBounds());
            const auto labelArea = b.getLocalBounds().reduced (1);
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
