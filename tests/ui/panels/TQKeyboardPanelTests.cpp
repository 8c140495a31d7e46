/*
 * Drives the on-screen performance keyboard and its caption buttons through an editor and
 * processor, and checks the outcome in the managers, in the keys' colours and in the rendered
 * sound. Mouse events are built by hand and handed straight to the keyboard. Some results are
 * there at once and others arrive through the message loop, so the tests run the loop or wait for
 * a condition before they look at those. Key 24 + n stands for snapshot slot n, a sum the tests
 * rely on without spelling it out: key 30 is slot 6.
 */
#include "TQPanelTestSupport.h"
#include "TQRenderRig.h"
#include "TQResources.h"
#include "TQPalette.h"

#include <thread>

#include <gtest/gtest.h>

using namespace tqpanels;
using namespace tqtest;

namespace
{
// The editor works on rig's processor, so SetUp builds it on the finished rig and TearDown removes
// it while the rig still exists. The rate of 48000 and the block of 512 are the basis of the
// sample sums in the last test.
struct KeyboardFixture : ::testing::Test
{
    RenderRig rig { 48000.0, 512 };
    std::unique_ptr<EditorRig> ui;

    void SetUp() override   { ui = std::make_unique<EditorRig> (rig.processor); }
    void TearDown() override { ui.reset(); }

    TQKeyboardPanel& panel()             { return ui->editor->getKeyboardPanel(); }
    TQPerformanceKeyboard& keyboard()    { return panel().getKeyboard(); }
    TQPerformanceManager& pm()           { return rig.manager().getPerformanceManager(); }
    TQActionManager& actions()           { return rig.manager().getActionManager(); }
    juce::TextButton& button (TQKeyboardPanel::ButtonIndex i)   { return panel().getButton (i); }

    /** A point on the face of a key, below the caption strip and above its bar and texts. */
    juce::Point<float> keyPoint (int key)
    {
        // At the default size the captions take 27 pixels, so the point lies at y = 33 on the
        // key's centre line. It serves both the mouse events and the pixel check of a key's
        // colour.
        const auto r = keyboard().getRectangleForKey (key);
        return { r.getCentreX(), (float) keyboard().getCaptionHeight() + 6.0f };
    }

    // Leaves the key held, so a releaseKey has to follow. It does not run the message loop;
    // callers that look at delayed results do that themselves.
    void pressKey (int key, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        keyboard().mouseDown (mouseAt (keyboard(), keyPoint (key), mods));
    }

    void releaseKey (int key)
    {
        keyboard().mouseUp (mouseAt (keyboard(), keyPoint (key), {}));
    }

    void clickKey (int key, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        pressKey (key, mods);
        releaseKey (key);
        runMessageLoopFor (20);
    }
};
} // namespace

TEST_F (KeyboardFixture, ButtonsSitOverTheCaptionStripWithTheirCaptionsAndIDs)
{
    struct Row { TQKeyboardPanel::ButtonIndex index; const char* caption; const char* id; juce::Rectangle<int> at1024, at820; };
    // Bounds are relative to the panel. From GENERATE to Q the left edges are 63 apart, a width of
    // 58 and a gap of 5; at the smaller size the step is 50, made of 46 and 4.
    const Row rows[] = {
        { TQKeyboardPanel::cueHold,      "HOLD",      "Cue Hold",                 { 192, 5, 58, 17 }, { 154, 4, 47, 14 } },
        { TQKeyboardPanel::soloHold,     "HOLD",      "Solo Hold",                { 447, 5, 58, 17 }, { 359, 4, 47, 14 } },
        { TQKeyboardPanel::generate,     "GENERATE",  "Snapshot Generate",        { 596, 5, 58, 17 }, { 482, 4, 46, 14 } },
        { TQKeyboardPanel::move,         "MOVE",      "",                         { 659, 5, 58, 17 }, { 532, 4, 46, 14 } },
        { TQKeyboardPanel::lock,         "LOCK",      "",                         { 722, 5, 58, 17 }, { 582, 4, 46, 14 } },
        { TQKeyboardPanel::clear,        "CLEAR",     "",                         { 785, 5, 58, 17 }, { 632, 4, 46, 14 } },
        { TQKeyboardPanel::clearAll,     "CLEAR ALL", "Snapshot Clear All",       { 848, 5, 58, 17 }, { 682, 4, 46, 14 } },
        { TQKeyboardPanel::snapshotHold, "HOLD",      "Snapshot Hold",            { 911, 5, 58, 17 }, { 732, 4, 46, 14 } },
        { TQKeyboardPanel::quantise,     "Q",         "Performance Quantization", { 974, 5, 19, 17 }, { 782, 4, 15, 14 } },
        { TQKeyboardPanel::retrigger,    "R",         "Performance Retrigger",    { 998, 5, 19, 17 }, { 801, 4, 15, 14 } },
    };

    EXPECT_EQ (panel().getBounds().toString(), juce::Rectangle<int> (1, 664, 1022, 102).toString());
    EXPECT_EQ (keyboard().getBounds().toString(), juce::Rectangle<int> (0, 0, 1022, 102).toString());
    // Four octaves of seven white keys share the width, 36.5 pixels for each.
    EXPECT_FLOAT_EQ (keyboard().getKeyWidth(), 1022.0f / 28.0f);
    EXPECT_EQ (keyboard().getCaptionHeight(), 27);

    for (auto& r : rows)
    {
        EXPECT_EQ (button (r.index).getButtonText(), r.caption);
        EXPECT_EQ (button (r.index).getComponentID(), r.id);
        EXPECT_EQ (button (r.index).getBounds().toString(), r.at1024.toString()) << r.caption << " " << r.index;
        EXPECT_EQ (button (r.index).getTooltip(), r.index == TQKeyboardPanel::retrigger ? juce::String (TQKeyboardPanel::retriggerTooltip) : juce::String());
    }

    ui->editor->setSize (820, 615);
    EXPECT_EQ (panel().getBounds().toString(), juce::Rectangle<int> (0, 533, 820, 81).toString());

    for (auto& r : rows)
        EXPECT_EQ (button (r.index).getBounds().toString(), r.at820.toString()) << r.caption << " " << r.index;

    // Too small for its layout, the panel still keeps every button and the keyboard inside
    // itself and no two buttons on top of each other.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (30, 4), juce::Point<int> (200, 20) })
    {
        panel().setSize (size.x, size.y);

        for (auto* c : panel().getChildren())
            if (! c->getBounds().isEmpty())
                EXPECT_TRUE (panel().getLocalBounds().contains (c->getBounds())) << size.toString() << ": " << c->getBounds().toString();

        // Comparing the indices takes each pair once and keeps a button from being tested against
        // itself: ten buttons give 45 pairs.
        for (auto& a : rows)
            for (auto& b : rows)
                if (a.index < b.index)
                    EXPECT_FALSE (button (a.index).getBounds().intersects (button (b.index).getBounds()))
                        << size.toString() << ": " << a.index << " " << button (a.index).getBounds().toString()
                        << " and " << b.index << " " << button (b.index).getBounds().toString();
    }
}

TEST_F (KeyboardFixture, TheSnapshotActionButtonsExcludeEachOtherThroughTheManager)
{
    click (button (TQKeyboardPanel::move));
    EXPECT_EQ (pm().getSnapshotAction(), TQSnapshotAction::move);

    click (button (TQKeyboardPanel::lock));
    EXPECT_EQ (pm().getSnapshotAction(), TQSnapshotAction::lock);
    EXPECT_FALSE (button (TQKeyboardPanel::move).getToggleState());
    EXPECT_TRUE (button (TQKeyboardPanel::lock).getToggleState());

    click (button (TQKeyboardPanel::lock));
    EXPECT_EQ (pm().getSnapshotAction(), TQSnapshotAction::none);
    for (auto i : { TQKeyboardPanel::move, TQKeyboardPanel::lock, TQKeyboardPanel::clear })
        EXPECT_FALSE (button (i).getToggleState());

    // The options follow the manager, also when it changes elsewhere (a learned action).
    struct Row { TQKeyboardPanel::ButtonIndex index; std::function<bool()> value; };
    // Each entry pairs a button with the manager's own flag. The loop clicks once and expects
    // true, so these five have to start switched off, and they stay on for the part after it.
    const Row rows[] = {
        { TQKeyboardPanel::cueHold,      [this] { return pm().isHoldCue(); } },
        { TQKeyboardPanel::soloHold,     [this] { return pm().isHoldSolo(); } },
        { TQKeyboardPanel::snapshotHold, [this] { return pm().isHoldSnapshot(); } },
        { TQKeyboardPanel::quantise,     [this] { return pm().isQuantMode(); } },
        { TQKeyboardPanel::retrigger,    [this] { return pm().isRetriggerMode(); } },
    };

    for (auto& r : rows)
    {
        click (button (r.index));
        EXPECT_TRUE (r.value()) << r.index;
        EXPECT_TRUE (button (r.index).getToggleState());
    }

    // join lets both setters finish before the next line, so the button that is still on there
    // cannot be explained by a late thread. The message loop has not run since.
    std::thread ([this] { pm().setHoldCue (false); pm().setQuantMode (false); }).join();
    EXPECT_TRUE (button (TQKeyboardPanel::cueHold).getToggleState());   // not yet: delivered on the message thread
    // Calls from other threads arrive with the drainer's next visit.
    EXPECT_TRUE (runMessageLoopUntil ([this] { return ! button (TQKeyboardPanel::cueHold).getToggleState()
                                                      && ! button (TQKeyboardPanel::quantise).getToggleState(); }));
    EXPECT_FALSE (button (TQKeyboardPanel::cueHold).getToggleState());
    EXPECT_FALSE (button (TQKeyboardPanel::quantise).getToggleState());
    EXPECT_FALSE (pm().isQuantMode());   // no click handler ran again
}

TEST_F (KeyboardFixture, GenerateAndClearAllAreOneUndoStepEach)
{
    // Counts the history by walking it: undo until nothing is left, then redo the same number,
    // which puts the state back. The limit of 50 ends the walk if canUndo never turns false.
    auto undoSteps = [this]
    {
        int n = 0;
        for (; actions().canUndo() && n < 50; ++n)
            actions().undo();
        for (int i = 0; i < n; ++i)
            actions().redo();
        return n;
    };

    // Taken before the locks are set. The later counts are before + 1, + 2 and + 3 after three
    // button clicks, so the direct calls to lock, reset and save in between must add no step.
    const auto before = undoSteps();

    // Leaves slot 5 as the one open slot, so GENERATE may fill it and has to pass over the others,
    // of which slot 6 is looked at.
    for (std::uint8_t s = 0; s < 24; ++s)
        actions().setSnapshotLocked (s, s != 5);

    click (button (TQKeyboardPanel::generate));
    EXPECT_EQ (undoSteps(), before + 1);
    EXPECT_TRUE (actions().getSlotFlags (5).valid);
    EXPECT_FALSE (actions().getSlotFlags (5).saved);
    EXPECT_FALSE (actions().getSlotFlags (6).valid);

    // All locked: nothing changes, still one step.
    actions().resetSnapshot (5);
    actions().setSnapshotLocked (5, true);
    click (button (TQKeyboardPanel::generate));
    EXPECT_EQ (undoSteps(), before + 2);
    for (std::uint8_t s = 0; s < 24; ++s)
        EXPECT_FALSE (actions().getSlotFlags (s).valid) << (int) s;

    actions().saveSnapshot (7);
    click (button (TQKeyboardPanel::clearAll));
    EXPECT_EQ (undoSteps(), before + 3);
    // Locks were set on the slots above, and CLEAR ALL has to take them off as well as empty the
    // slots.
    for (std::uint8_t s = 0; s < 24; ++s)
    {
        EXPECT_FALSE (actions().getSlotFlags (s).valid) << (int) s;
        EXPECT_FALSE (actions().getSlotFlags (s).locked) << (int) s;
    }
}

TEST_F (KeyboardFixture, ButtonsArePaintedInTheirLook)
{
    auto& q = button (TQKeyboardPanel::quantise);
    auto& hold = button (TQKeyboardPanel::cueHold);

    auto pixel = [] (juce::Component& c, int x, int y)
    {
        return c.createComponentSnapshot (c.getLocalBounds()).getPixelAt (x, y).getARGB();
    };

    EXPECT_EQ (pixel (hold, 4, 8), 0xff3b3c53u);
    click (hold);
    EXPECT_EQ (pixel (hold, 4, 8), 0xff6c495fu);
    EXPECT_EQ (pixel (hold, 0, 8), 0xff3b3c53u);   // the outer face shows around the inner one

    EXPECT_EQ (pixel (q, 1, 8), 0xff3b3c53u);

    TQPerfKeyboardButtonLAF look;
    EXPECT_FLOAT_EQ (look.getTextButtonFont (q, 20).getHeight(), TQResources::getNexaBoldFont (9.0f, 0.1f).getHeight());
}

TEST_F (KeyboardFixture, KeysShowTheirTrackFlagsQueuedPressesAndSnapshots)
{
    auto& kb = keyboard();
    auto& tracks = rig.manager().getTracks();
    // The colour comes from the colour index in the track's settings and not from its position, so
    // the expectations hold whatever index a track has.
    const auto soft = [&] (int trackIndex) { return juce::Colour (TQPalette::trackColoursKeyboard[tracks[(size_t) trackIndex]->getSettings().getColourIndex()]); };

    EXPECT_EQ (kb.getKeyColour (3, false), juce::Colour (0xff4e506c));
    EXPECT_EQ (kb.getKeyColour (3, true), juce::Colour (0xff4e506c).overlaidWith (juce::Colour (0xff616482)));
    EXPECT_EQ (kb.getKeyColour (25, false), juce::Colour (0xff3b3c53));   // a black snapshot key
    EXPECT_EQ (kb.getKeyColour (9, false), juce::Colour (0xff4e506c));

    // Solo numbers run one ahead of the track index and cue numbers do not: cue 2 lights key 2 in
    // the colour of tracks[2], while solo 5 lights key 12 + 5 = 17 in the colour of tracks[4].
    // Solo 0 belongs to key 12, used further down.
    rig.processor.setPerformanceCue (2, true);
    rig.processor.setPerformanceSolo (5, true);
    settleUntil ([&] { return (kb.getKeyColour (2, false)) == (soft (2)); });
    EXPECT_EQ (kb.getKeyColour (2, false), soft (2));
    EXPECT_EQ (kb.getKeyColour (17, false), soft (4));

    // Painted as it says: the face of key 2 below the caption strip.
    const auto image = kb.createComponentSnapshot (kb.getLocalBounds());
    const auto p = keyPoint (2);
    EXPECT_EQ (image.getPixelAt ((int) p.x, (int) p.y).getARGB(), soft (2).getARGB());

    // Key 12 lights while the transport plays in normal mode with nothing cued or soloed.
    rig.processor.setPerformanceCue (2, false);
    rig.processor.setPerformanceSolo (5, false);
    EXPECT_EQ (kb.getKeyColour (12, false), juce::Colour (0xff4e506c));
    rig.start();
    EXPECT_EQ (kb.getKeyColour (12, false), juce::Colour (0xffff6e81));
    rig.processor.setPerformanceSolo (3, true);
    EXPECT_EQ (kb.getKeyColour (12, false), juce::Colour (0xff4e506c));
    // Solo 3 is still on here, so solo 0 has to light key 12 in spite of it.
    rig.processor.setPerformanceSolo (0, true);
    EXPECT_EQ (kb.getKeyColour (12, false), juce::Colour (0xffff6e81));
    rig.processor.setPerformanceSolo (0, false);
    rig.processor.setPerformanceSolo (3, false);

    // A queued press shows at half strength.
    pm().setQuantMode (true);
    // With quantising on, the press waits for its sixteenth, and the key shows its track colour at
    // alpha 0x80, which is 128 of 255. The key is released and quantising switched off again
    // before the snapshot part begins.
    pm().pressKey (4, 1.0f);
    settleUntil ([&] { return (kb.getKeyColour (4, false)) == (soft (4).withAlpha ((std::uint8_t) 0x80)); });
    EXPECT_EQ (kb.getKeyColour (4, false), soft (4).withAlpha ((std::uint8_t) 0x80));
    pm().releaseKey (4);
    pm().setQuantMode (false);
    runMessageLoopFor (10);
    rig.stop();

    // Snapshot keys: saved and generated colours when current while playing, pending at half.
    actions().saveSnapshot (1);
    actions().generateSnapshot (2);
    settleUntil ([&] { return (kb.getKeyColour (25, false)) == (juce::Colour (0xff3b3c53)); });
    EXPECT_EQ (kb.getKeyColour (25, false), juce::Colour (0xff3b3c53));
    rig.start();
    EXPECT_EQ (kb.getKeyColour (25, false), juce::Colour (0xff898972));   // current, saved
    EXPECT_EQ (kb.getSlotView (2).valid, true);
    EXPECT_EQ (kb.getSlotView (2).saved, false);
    pm().setQuantMode (true);
    // Key 26 is slot 2, filled by generateSnapshot and not saved, so it shows the generated
    // colour, at half strength because the press is still waiting.
    pm().pressKey (26, 1.0f);
    settleUntil ([&] { return (kb.getKeyColour (26, false)) == (juce::Colour (0xff8c5a73).withAlpha ((std::uint8_t) 0x80)); });
    EXPECT_EQ (kb.getKeyColour (26, false), juce::Colour (0xff8c5a73).withAlpha ((std::uint8_t) 0x80));
    pm().releaseAllKeys();
    pm().setQuantMode (false);
}

TEST_F (KeyboardFixture, SnapshotKeysStoreLockClearAndPlayByTheAction)
{
    // An empty slot stores the present state in every mode but lock, without playing.
    struct Row { TQSnapshotAction action; bool stores; };
    for (auto r : { Row { TQSnapshotAction::none, true }, Row { TQSnapshotAction::move, true },
                    Row { TQSnapshotAction::clear, true }, Row { TQSnapshotAction::lock, false } })
    {
        pm().setSnapshotAction (r.action);
        // Empties slot 4 for each row, as the row before may have filled it. The unlocking at the
        // end of the pass does the same for the lock.
        actions().resetSnapshot (4);
        clickKey (28);
        EXPECT_EQ (actions().getSlotFlags (4).valid, r.stores) << (int) r.action;
        EXPECT_EQ (actions().getSlotFlags (4).locked, ! r.stores) << (int) r.action;   // lock paints the empty slot
        EXPECT_EQ (pm().getActiveSnapshot(), -1);
        EXPECT_EQ (keyboard().getPressedSnapshotSlot(), TQPerformanceKeyboard::noSlot);
        actions().setSnapshotLocked (4, false);
    }

    // Right, Ctrl or Shift overwrite a filled slot in every mode.
    pm().setSnapshotAction (TQSnapshotAction::none);
    actions().saveSnapshot (6);
    // Flips a step after slot 6 was saved, so the stored record and the present pattern differ.
    // Finding the flipped value in the slot proves that the click stored again.
    rig.track (0).setStepActive (3, ! rig.track (0).getStep (3).active);
    const bool step3 = rig.track (0).getStep (3).active;

    for (auto mods : { juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                       juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier),
                       juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier) })
    {
        // In this mode a plain click would empty slot 6. That it stays filled shows that the right
        // button or the modifier key goes before the action.
        pm().setSnapshotAction (TQSnapshotAction::clear);
        clickKey (30, mods);
        EXPECT_TRUE (actions().getSlotFlags (6).valid);
        EXPECT_EQ (actions().getRecord (TQActionManager::Bank::snapshots, 6).tracks[0].steps[3].active, step3);
    }

    // Lock toggles a filled slot; clear empties it.
    pm().setSnapshotAction (TQSnapshotAction::lock);
    clickKey (30);
    EXPECT_TRUE (actions().getSlotFlags (6).locked);
    EXPECT_TRUE (keyboard().getSlotView (6).locked);
    clickKey (30);
    EXPECT_FALSE (actions().getSlotFlags (6).locked);

    pm().setSnapshotAction (TQSnapshotAction::clear);
    clickKey (30);
    EXPECT_FALSE (actions().getSlotFlags (6).valid);

    // Play mode plays a filled slot through the keyboard state, held while the mouse is.
    pm().setSnapshotAction (TQSnapshotAction::none);
    actions().saveSnapshot (6);
    // Pressed and released in two calls, because the slot is active just for as long as the key is
    // held; clickKey would let go before it could be seen.
    pressKey (30);
    settleUntil ([&] { return (pm().getActiveSnapshot()) == (6); });
    EXPECT_EQ (pm().getActiveSnapshot(), 6);
    EXPECT_EQ (keyboard().getPressedSnapshotSlot(), 6);
    releaseKey (30);
    settleUntil ([&] { return (pm().getActiveSnapshot()) == (-1); });
    EXPECT_EQ (pm().getActiveSnapshot(), -1);
}

TEST_F (KeyboardFixture, DraggingOverSnapshotKeysFollowsTheAction)
{
    // Ends with the key still down, so that a test can drag on from there or release. The point of
    // the press goes along with the drag event as its origin. A single event jumps to the target
    // key, without stopping on keys between.
    auto drag = [this] (int from, int to)
    {
        pressKey (from);
        keyboard().mouseDrag (mouseAt (keyboard(), keyPoint (to), juce::ModifierKeys::leftButtonModifier, 1, keyPoint (from)));
        runMessageLoopFor (20);
    };

    actions().saveSnapshot (0);
    actions().saveSnapshot (2);

    // Play: onto an empty slot nothing changes; onto a filled one it switches.
    pm().setSnapshotAction (TQSnapshotAction::none);
    drag (24, 25);
    EXPECT_EQ (pm().getActiveSnapshot(), 0);
    EXPECT_FALSE (actions().getSlotFlags (1).valid);
    // Goes on with the same press, held since key 24, so this is one gesture over three keys. The
    // empty slot 1 on the way must not have ended it.
    keyboard().mouseDrag (mouseAt (keyboard(), keyPoint (26), juce::ModifierKeys::leftButtonModifier, 1, keyPoint (24)));
    settleUntil ([&] { return (pm().getActiveSnapshot()) == (2); });
    EXPECT_EQ (pm().getActiveSnapshot(), 2);
    releaseKey (26);
    settleUntil ([&] { return (keyboard().getPressedSnapshotSlot()) == (TQPerformanceKeyboard::noSlot); });
    EXPECT_EQ (keyboard().getPressedSnapshotSlot(), TQPerformanceKeyboard::noSlot);

    // Lock: the first key's lock is painted onto the keys passed.
    pm().setSnapshotAction (TQSnapshotAction::lock);
    drag (24, 26);   // the press toggles slot 0's lock on, the drag copies it to slot 2
    releaseKey (26);
    EXPECT_TRUE (actions().getSlotFlags (0).locked);
    EXPECT_TRUE (actions().getSlotFlags (2).locked);

    // Clear: every key passed is cleared (the pressed one too, by its press).
    actions().setSnapshotLocked (0, false);
    actions().setSnapshotLocked (2, false);
    actions().saveSnapshot (3);
    pm().setSnapshotAction (TQSnapshotAction::clear);
    drag (26, 27);
    releaseKey (27);
    EXPECT_FALSE (actions().getSlotFlags (2).valid);
    EXPECT_FALSE (actions().getSlotFlags (3).valid);
    EXPECT_TRUE (actions().getSlotFlags (0).valid);

    // Gliding over track keys works only while no snapshot key is pressed.
    pm().setSnapshotAction (TQSnapshotAction::none);
    EXPECT_TRUE (keyboard().mouseDraggedToKey (3, mouseAt (keyboard(), keyPoint (3))));
}

TEST_F (KeyboardFixture, DropsMoveSnapshotsOnlyBetweenTwoDifferentSlots)
{
    actions().saveSnapshot (5);
    auto& kb = keyboard();
    auto drop = [&] (const juce::String& description, int key)
    {
        kb.itemDropped ({ description, &kb, keyPoint (key).toInt() });
        runMessageLoopFor (10);
    };

    EXPECT_TRUE (kb.isInterestedInDragSource ({ "sk5", &kb, {} }));
    EXPECT_FALSE (kb.isInterestedInDragSource ({ "SK5", &kb, {} }));
    EXPECT_FALSE (kb.isInterestedInDragSource ({ "sf/tmp/x.wav", &kb, {} }));

    struct Row { const char* description; int key; };
    // Each row is refused for its own reason: key 29 is slot 5 itself, 24 and -1 lie outside the
    // slots 0 to 23, key 3 is no snapshot key, and px is another prefix. Key 30 is slot 6, which
    // must stay empty.
    for (auto r : { Row { "sk5", 29 }, Row { "sk24", 30 }, Row { "sk-1", 30 }, Row { "sk5", 3 }, Row { "px5", 30 } })
    {
        drop (r.description, r.key);
        EXPECT_TRUE (actions().getSlotFlags (5).valid) << r.description << " " << r.key;
        EXPECT_FALSE (actions().getSlotFlags (6).valid) << r.description << " " << r.key;
    }

    actions().setSnapshotLocked (9, true);
    drop ("sk5", 33);
    EXPECT_FALSE (actions().getSlotFlags (5).valid);
    EXPECT_TRUE (actions().getSlotFlags (9).valid);
    EXPECT_TRUE (actions().getSlotFlags (9).locked);   // the target keeps its own lock
    EXPECT_TRUE (kb.getSlotView (9).valid);

    // The drag image: a black rounded square with the key's note name.
    const auto image = kb.createDragImage (33);
    EXPECT_EQ (image.getWidth(), 30);
    EXPECT_EQ (image.getPixelAt (15, 3).getARGB(), 0xff000000u);
    EXPECT_EQ (kb.getNoteName (36), "C4");
    EXPECT_EQ (kb.getNoteName (33), "A3");
    EXPECT_EQ (kb.getNoteName (0), "C1");

    // The rows' octaves are copied by the keyboard's poll, never read by its paint.
    rig.manager().getMidiManager().setPerformanceRowOctave (2, 7);
    // Row 2 begins at key 24. Octave 7 makes that MIDI note 7 * 12 = 84, and the names count two
    // octaves lower, so it reads C5 where the default would be C3.
    kb.timerCallback();
    EXPECT_EQ (kb.getNoteName (24), "C5");
}

TEST_F (KeyboardFixture, AFlashFadesOutInTenFrames)
{
    // A keyboard and an animator of its own let the test step the frames by hand. The animator is
    // declared first, so it outlives the keyboard that was given it.
    tqk::Animator animator;
    TQPerformanceKeyboard kb (rig.manager(), animator);
    kb.setBounds (0, 0, 1022, 102);
    kb.setKeyWidth (1022.0f / 28.0f);
    // A component shows only when it is visible and has a window on the desktop, and the flash
    // depends on that; the end of the test checks the other side.
    kb.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    kb.setVisible (true);
    ASSERT_TRUE (kb.isShowing());

    actions().saveSnapshot (3);   // heard at once on the message thread
    animator.stopTimer();         // the frames are stepped by hand

    std::vector<int> alphas { kb.getBlinkColour (3).getAlpha() };
    // Each frame takes a tenth off: 255 * 0.9 = 229.5 is read as 230, and the tenth frame gives 0,
    // so with the starting value there are eleven entries. The limit of 20 ends the loop if the
    // animation never finishes.
    while (animator.isAnimating (&kb) && alphas.size() < 20)
    {
        animator.timerCallback();
        alphas.push_back (kb.getBlinkColour (3).getAlpha());
    }

    EXPECT_EQ (alphas, (std::vector<int> { 255, 230, 204, 178, 152, 127, 102, 76, 51, 26, 0 }));
    EXPECT_EQ (kb.getBlinkColour (3).withAlpha ((std::uint8_t) 255), juce::Colour (0xff858aab));
    EXPECT_EQ (animator.getNumAnimations(), 0u);

    // Not on screen: no flash.
    kb.removeFromDesktop();
    kb.setVisible (false);
    actions().saveSnapshot (4);
    EXPECT_TRUE (kb.getBlinkColour (4).isTransparent());
}

TEST_F (KeyboardFixture, KeysPressedOnScreenAndByMidiWaitForTheSixteenthWhenQuantised)
{
    TempFolder folder;
    const auto sound = folder.file ("cue.wav");
    ASSERT_TRUE (writeAudioFile (sound, makeSine (2400, 440.0, 48000.0, 0.5f, 1), 48000.0));
    ASSERT_TRUE (rig.load (0, sound));
    // With no active steps the pattern is silent, so what is heard comes from the cue key.
    setActiveSteps (rig.track (0), {});

    click (button (TQKeyboardPanel::quantise));
    ASSERT_TRUE (pm().isQuantMode());
    rig.start();

    // First sound of the main output at or after a sample, or -1.
    auto firstSound = [] (const RenderRig::Output& out)
    {
        for (int i = 0; i < out.length(); ++i)
            if (std::abs (out.channel (0)[i]) > 1.0e-4f)
                return i;
        return -1;
    };

    struct Row { const char* how; };
    for (auto r : { Row { "on screen" }, Row { "by MIDI" } })
    {
        SCOPED_TRACE (r.how);
        const auto start = rig.playhead().getPosition();
        // The first sixteenth strictly after start, at 6000 samples each: a start of 7000 gives
        // 12000, and one of 12000 gives 18000. It is at most 6000 samples away, so the 12000
        // rendered below reach past it.
        const auto boundary = (start / 6000 + 1) * 6000;
        juce::MidiBuffer midi;

        if (juce::String (r.how) == "on screen")
        {
            pressKey (0);
            runMessageLoopFor (20);
        }
        else
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);   // row 0 at octave 3: key 0
        }

        auto out = rig.render (12000, 512, midi);
        runMessageLoopFor (20);

        // The index counts from the start of this render, so start is added before it is compared
        // with the boundary. A block of 512 on either side is allowed: with a boundary of 6000 the
        // sound may begin from 5488 to 6511.
        const int first = firstSound (out);
        ASSERT_GE (first, 0);
        EXPECT_GE (start + first, boundary - 512);   // nothing before the block of the next sixteenth
        EXPECT_LT (start + first, boundary + 512);
        EXPECT_TRUE (rig.processor.getPerformanceCue (0));

        if (juce::String (r.how) == "on screen")
            releaseKey (0), runMessageLoopFor (20);
        else
            midi.clear(), midi.addEvent (juce::MidiMessage::noteOff (1, 36), 0), rig.render (512, 512, midi);

        // The release waits for a sixteenth as well, so the length of two is rendered before the
        // cue has to be off. The next row then begins with no cue held.
        rig.render (12000);
        settleUntil ([&] { return ! (rig.processor.getPerformanceCue (0)); });
        EXPECT_FALSE (rig.processor.getPerformanceCue (0));
    }
}
