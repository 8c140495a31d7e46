/*
 * Sends MIDI messages through the processor's managers and checks where they end up: as a
 * performance key, as a newly learnt mapping, or as a changed setting. A message passes the MIDI
 * manager's row and channel filters before it reaches the learn manager, though many tests call
 * the learn manager directly to leave those filters out. While learning is active a fitting
 * message is bound to the selected slot; once it is off, the same number runs the slot's action.
 * Some results arrive later through the message loop, so those tests poll before they check. The
 * last group covers the stored mapping file, down to its bytes and its damaged forms.
 */
#include "TQAudioFixtures.h"
#include "TQMidiLearnAction.h"
#include "TQMessageLoop.h"
#include "TQMidiLearnManager.h"
#include "TQPopupController.h"
#include "TQProcessor.h"
#include "TQRenderLock.h"
#include "TQTrack.h"
#include "tqkRealtimeScope.h"
#include "tqkWriter.h"
#include "TQJoiningThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace tqtest;

namespace
{
juce::MidiMessage cc (int channel, int number, int value)   { return juce::MidiMessage::controllerEvent (channel, number, value); }
juce::MidiMessage on (int channel, int note, int velocity)  { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity); }
juce::MidiMessage off (int channel, int note)               { return juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0); }

// Records the listener calls in the order they arrive, so a test can tell which slot lost a number
// and which gained one. The pairs in assigned hold the number first and the slot second.
struct Removals : TQMidiLearnManager::Listener
{
    void mappingRemoved (std::uint8_t slot) override                  { removed.push_back (slot); }
    void mappingAssigned (std::uint8_t n, std::uint8_t slot) override { assigned.push_back ({ n, slot }); }
    std::vector<int> removed;
    std::vector<std::pair<int, int>> assigned;
};

/** Writes a mapping document as given. */
void writeMappingFile (const juce::File& file, const std::function<void (tqk::Writer&)>& body)
{
    // A JUCE file stream opens an existing file at its end, so without this the new document would
    // be appended to the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    tqk::Writer w (out);
    body (w);
    // Finishes the document while the stream is still open; the stream closes when it goes out of
    // scope just after.
    w.finish();
}
} // namespace

//==============================================================================
TEST (MidiRouting, NotesOfThePerformanceRowsBecomeKeysAndTheRestReachesLearnThroughItsChannel)
{
    struct Case
    {
        const char* name;
        juce::MidiMessage message;
        int key;              // pressed key, or -1
        bool learnt;          // bound to the selected key or controller slot
        // With 0 a filter lets different channels through: the rows below accept notes from
        // channels 1, 2 and 16. Any other value admits just that channel.
        std::uint8_t rowChannel = 0, learnChannel = 0;
    };

    // In these rows the key is the note minus 36, as each row covers one octave of twelve: note 60
    // is the first key of row 2, 60 - 36 = 24, and note 83 is key 47. Rows 0 and 1 have only nine
    // keys, so notes 45 and 57 fall through to learn although their octave belongs to a row.
    const Case cases[] = {
        { "first key of row 0", on (1, 36, 100), 0, false },
        { "ninth key of row 0", on (1, 44, 100), 8, false },
        { "tenth pitch class of row 0", on (1, 45, 100), -1, true },
        { "row 1", on (2, 48, 100), 12, false },
        { "row 1 beyond its nine keys", on (1, 57, 100), -1, true },
        { "row 2", on (1, 60, 100), 24, false },
        { "last key of row 3", on (16, 83, 100), 47, false },
        { "outside the rows", on (1, 90, 100), -1, true },
        { "row channel 5 lets channel 5 through", on (5, 60, 100), 24, false, 5 },
        { "row channel 5 sends channel 6 to learn", on (6, 60, 100), -1, true, 5 },
        { "learn channel 3 takes channel 3", cc (3, 7, 10), -1, true, 0, 3 },
        { "learn channel 3 drops channel 4", cc (4, 7, 10), -1, false, 0, 3 },
        { "pitch bend is dropped", juce::MidiMessage::pitchWheel (1, 100), -1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new processor for each case, so that no pressed key or channel setting carries over.
        TQProcessor p;
        auto& midi = p.getManager().getMidiManager();
        auto& learn = p.getManager().getMidiLearnManager();
        auto& keys = p.getManager().getPerformanceManager().getKeyboardState();

        midi.setPerformanceRowChannel (2, c.rowChannel);
        midi.setLearnChannel (c.learnChannel);

        // Slot 50 ("Track Solo 1") as a key slot, slot 90 as a controller slot.
        const bool controller = c.message.isController();
        // The slot's kind has to suit the message, because a key slot ignores controllers and a
        // controller slot ignores notes. Pitch bend gets the key slot and must leave it empty.
        const std::uint8_t slot = controller ? 90 : 50;
        learn.setMappingKind (slot, controller);
        learn.setActive (true);
        learn.setSelectedSlot (slot);

        midi.processIncomingMidi (c.message);

        // Looks at all 48 keys, so a note that also pressed a second key would fail. A case with
        // key -1 matches no k and therefore demands that every key is up.
        for (int k = 0; k < 48; ++k)
            EXPECT_EQ (keys.isNoteOn (1, k), k == c.key) << k;

        const auto m = learn.getMapping (slot);
        // 255 marks an empty number; MIDI numbers end at 127, so it cannot be mistaken for a
        // learnt one.
        EXPECT_EQ ((controller ? m.controller : m.note) != 255, c.learnt);

        learn.removeAllMappings();
        learn.setActive (false);
    }
}

TEST (MidiRouting, ANoteOnOfVelocityZeroReleasesItsKeyAndTheFirstOfTwoEqualRowsTakesTheOctave)
{
    TQProcessor p;
    auto& midi = p.getManager().getMidiManager();
    auto& keys = p.getManager().getPerformanceManager().getKeyboardState();

    midi.processIncomingMidi (on (1, 62, 90));
    EXPECT_TRUE (keys.isNoteOn (1, 26));
    // In MIDI a note-on with velocity 0 counts as a note-off. Note 62 is key 62 - 36 = 26.
    midi.processIncomingMidi (on (1, 62, 0));
    EXPECT_FALSE (keys.isNoteOn (1, 26));

    midi.setPerformanceRowOctave (3, 5);   // rows 2 and 3 both on octave 5
    // Note 61 is the second pitch class of octave 5: key 24 + 1 = 25 in row 2, or 36 + 1 = 37 in
    // row 3. The lower row wins, and the note must not press both.
    midi.processIncomingMidi (on (1, 61, 90));
    EXPECT_TRUE (keys.isNoteOn (1, 25));
    EXPECT_FALSE (keys.isNoteOn (1, 37));
}

TEST (MidiRouting, AKeyFromTheAudioThreadIsPerformedOutsideTheMidiManagersLock)
{
    // Performing takes the callback lock, which comes before the MIDI manager's: a key
    // performed inside it would be taken out of order (and would wait for the callback lock
    // with the MIDI manager's held).
    TQProcessor p;
    auto& midi = p.getManager().getMidiManager();
    // The count is shared by the whole process and may already be above zero, so the test compares
    // it with its value before the messages.
    const auto before = TQRenderLock::getNumViolations();

    // A thread of its own stands in for the audio thread, with the realtime scope alive across all
    // three messages. The lambda uses locals by reference, which is fine because the thread is
    // joined before they go.
    tqtest::JoiningThread audio ([&]
    {
        const tqk::RealtimeScope realtime;
        midi.processIncomingMidi (on (1, 48, 100));   // key 12, all sequencers
        midi.processIncomingMidi (on (1, 37, 100));   // key 1, the cue of track 2
        midi.processIncomingMidi (off (1, 37));
    });
    audio.join();

    EXPECT_EQ (TQRenderLock::getNumViolations(), before) << TQRenderLock::getLastViolation();
    EXPECT_TRUE (p.getPerformanceSolo (0));
    // Key 12 got no note-off and is still down, while key 1 was released and must have given up
    // its cue. Tracks count from 0 here, so the cue of track 2 is read with index 1.
    EXPECT_TRUE (p.getManager().getPerformanceManager().isKeyDown (12));
    EXPECT_FALSE (p.getManager().getPerformanceManager().isKeyDown (1));
    EXPECT_FALSE (p.getPerformanceCue (1));
}

//==============================================================================
TEST (MidiLearn, LearnsIntoTheSelectedSlotAndRemovesTheNumberFromOtherSlots)
{
    TQProcessor p;
    auto& learn = p.getManager().getMidiLearnManager();
    Removals events;
    learn.addListener (&events);

    learn.setActive (true);
    // Slots start out as controller slots, so 91 and 90 need no setMappingKind() before they learn
    // a controller.
    learn.setSelectedSlot (91);
    learn.handleIncomingMidi (cc (1, 7, 30));
    learn.setSelectedSlot (90);
    learn.handleIncomingMidi (on (1, 40, 100));   // a key for a controller slot: ignored
    EXPECT_EQ (learn.getMapping (90).note, 255);

    // Drops what was recorded so far, so that the check below sees only what learning controller 7
    // into slot 90 removed. The removal is checked without waiting, so it has to be reported
    // before handleIncomingMidi() returns.
    events.removed.clear();
    learn.handleIncomingMidi (cc (1, 7, 30));
    EXPECT_EQ (learn.getMapping (90).controller, 7);
    EXPECT_EQ (learn.getMapping (91).controller, 255);
    EXPECT_EQ (events.removed, (std::vector<int> { 91 }));

    // A key slot ignores controllers and note-offs, and learns a note-on.
    learn.setMappingKind (60, false);
    learn.setSelectedSlot (60);
    learn.handleIncomingMidi (cc (1, 9, 10));
    learn.handleIncomingMidi (off (1, 50));
    // Only the kind differs from the defaults: both numbers are still 255 and the toggle flag is
    // still set.
    EXPECT_EQ (learn.getMapping (60), (TQMidiMapping { 255, 255, false, true }));
    events.removed.clear();
    // Velocity 1 is the lowest that still counts as a press.
    learn.handleIncomingMidi (on (1, 50, 1));
    EXPECT_EQ (learn.getMapping (60).note, 50);
    EXPECT_TRUE (events.removed.empty());   // nobody held it

    // A slot switched to a controller keeps its note; learning the note elsewhere clears it.
    learn.setMappingKind (60, true);
    learn.setMappingKind (61, false);
    learn.setSelectedSlot (61);
    learn.handleIncomingMidi (on (1, 50, 64));
    // A number has one owner even if that slot currently listens to the other kind. Otherwise
    // switching slot 60 back to a key would leave note 50 bound twice.
    EXPECT_EQ (learn.getMapping (60).note, 255);
    EXPECT_EQ (learn.getMapping (61).note, 50);

    learn.setActive (false);
    // Unlike removals, assignments are polled for, since they may be reported only after the
    // message loop has run.
    settleUntil ([&] { return (events.assigned.back()) == ((std::pair<int, int> { 50, 61 })); });
    EXPECT_EQ (events.assigned.back(), (std::pair<int, int> { 50, 61 }));
    // The listener is destroyed before the processor, being declared after it, so it must be taken
    // off first or the manager would keep a dangling pointer.
    learn.removeListener (&events);
    learn.removeAllMappings();
    learn.writeStateToFile();
}

// Learns one control for each action, then plays values through it and reads back the setting it
// changed. This pins the range and the rounding of every action listed, and how keys differ from
// controllers.
TEST (MidiLearn, EachActionScalesItsValue)
{
    struct Case
    {
        const char* name;
        int actionId;
        bool key;          // a key slot (127 on press, 0 on release) or a controller slot
        bool toggle;
        std::vector<int> values;   // controller values, or 1 press / 0 release
        // Reads the result as a double, so that switches, counts and levels can share one
        // comparison.
        std::function<double (TQManager&)> read;
        double expected;
    };

    // Returns a function instead of a track, because each case builds its own processor and the
    // track does not exist yet. Indices count from 0, so track (2) is the third track. The inner
    // return type is spelt out to give a reference; plain deduction would copy the track.
    auto track = [] (int i) { return [i] (TQManager& m) -> TQTrack& { return *m.getTrack (i); }; };
    auto t0 = track (0);
    auto t2 = track (2);

    // A switch driven by a controller turns on above 64: 64 is off, 65 is on. A toggling key flips
    // on the press and ignores the release, while a key that does not toggle follows both. Scaled
    // values that are whole numbers can round down: complexity at 1 is 100 / 127 = 0.79 and must
    // read 0. Cases that check two settings pack them into one number: quantization 8 with
    // triplets reads 8 + 100 = 108.
    const Case cases[] = {
        { "mute 3 at 64", 322, false, false, { 64 }, [t2] (TQManager& m) { return (double) t2 (m).getSettings().isMuted(); }, 0 },
        { "mute 3 at 65", 322, false, false, { 65 }, [t2] (TQManager& m) { return (double) t2 (m).getSettings().isMuted(); }, 1 },
        { "mute 3 toggled by a key", 322, true, true, { 1, 0 }, [t2] (TQManager& m) { return (double) t2 (m).getSettings().isMuted(); }, 1 },
        { "mute 3 toggled twice", 322, true, true, { 1, 0, 1, 0 }, [t2] (TQManager& m) { return (double) t2 (m).getSettings().isMuted(); }, 0 },
        { "mute 3 key held as a button", 322, true, false, { 1 }, [t2] (TQManager& m) { return (double) t2 (m).getSettings().isMuted(); }, 1 },
        { "mute 3 button released", 322, true, false, { 1, 0 }, [t2] (TQManager& m) { return (double) t2 (m).getSettings().isMuted(); }, 0 },
        { "infinity step at 0", 2, false, false, { 0 }, [t0] (TQManager& m) { return (double) t0 (m).getSettings().getInfinityTimes(); }, 1 },
        { "infinity step at 127", 2, false, false, { 127 }, [t0] (TQManager& m) { return (double) t0 (m).getSettings().getInfinityTimes(); }, 32 },
        { "pan 1 at 64", 600, false, false, { 64 }, [t0] (TQManager& m) { return (double) t0 (m).getSettings().getPan(); }, 0 },
        { "pan 1 at 0", 600, false, false, { 0 }, [t0] (TQManager& m) { return (double) t0 (m).getSettings().getPan(); }, -50 },
        { "pan 1 at 127", 600, false, false, { 127 }, [t0] (TQManager& m) { return (double) t0 (m).getSettings().getPan(); }, 50 },
        { "volume 1 at 127", 610, false, false, { 127 }, [t0] (TQManager& m) { return (double) t0 (m).getSettings().getVolume(); }, 1 },
        { "quantization at 127", 203, false, false, { 127 }, [t0] (TQManager& m) { return (double) t0 (m).getSettings().getQuantization(); }, 11 },
        { "quantization at 93 is triplet", 203, false, false, { 93 }, [t0] (TQManager& m) { return t0 (m).getSettings().getQuantization() + 100.0 * t0 (m).getSettings().isTripletMode(); }, 108 },
        { "complexity at 127", 11, false, false, { 127 }, [] (TQManager& m) { return (double) m.getGlobalComplexityPercentage(); }, 100 },
        { "complexity at 1", 11, false, false, { 1 }, [] (TQManager& m) { return (double) m.getGlobalComplexityPercentage(); }, 0 },
        { "shuffle at 127", 207, false, false, { 127 }, [t0] (TQManager& m) { return t0 (m).getSettings().getShuffle(); }, 100 },
        { "delay at 127", 206, false, false, { 127 }, [t0] (TQManager& m) { return (double) t0 (m).getSettings().getDelay(); }, 250 },
        { "filter frequency at 127", 703, false, false, { 127 }, [t0] (TQManager& m) { return (double) t0 (m).getSettings().getCutoff(); }, 20000 },
        { "filter resonance at 127", 704, false, false, { 127 }, [t0] (TQManager& m) { return (double) t0 (m).getSettings().getResonance(); }, 15 },
        { "master volume at 0", 620, false, false, { 0 }, [] (TQManager& m) { return (double) m.getMasterVolume(); }, 0 },
        { "select track 4", 303, true, false, { 1 }, [] (TQManager& m) { return (double) m.getSelectedTrack(); }, 4 },
        { "start sample with all tracks selected", 700, false, false, { 127 }, [t0] (TQManager& m) { return t0 (m).getSample().getStartPosition(); }, 0 },
        { "last step at 64", 291, false, false, { 64 }, [t0] (TQManager& m) { return (double) t0 (m).getRange().end; }, 16 },
        { "cue hold key pressed and released", 800, true, false, { 1, 0 }, [] (TQManager& m) { return (double) m.getPerformanceManager().isHoldCue(); }, 0 },
        { "cue hold key held", 800, true, false, { 1 }, [] (TQManager& m) { return (double) m.getPerformanceManager().isHoldCue(); }, 1 },
        { "dice remix mode", 4, true, false, { 1 }, [] (TQManager& m) { return (double) m.getDiceMode() + 10.0 * (double) m.getGenerationSelection(); }, (double) TQDiceMode::remix + 10.0 * (double) TQGenerationSelection::pattern },
        { "erase track 2 (on the message thread)", 341, true, false, { 1 }, [] (TQManager& m) { return (double) m.getTrack (1)->getStep (0).active; }, 0 },
        { "performance quantization does nothing", 805, false, false, { 127 }, [] (TQManager& m) { return (double) m.getGlobalComplexityPercentage(); }, 40 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TQProcessor p;
        auto& m = p.getManager();
        auto& learn = m.getMidiLearnManager();
        // Gives the erase case a step to clear; without it the step would be inactive whether or
        // not the erase ran.
        m.getTrack (1)->setStepActive (0, true);
        // 40 differs from both complexity results, 0 and 100, and is what the case that must do
        // nothing expects to find unchanged.
        m.setGlobalComplexityPercentage (40, false, false);

        // An unknown action gives -1, which becomes 255 in a std::uint8_t and is then caught by
        // the check against 119.
        const auto slot = (std::uint8_t) TQMidiLearn::findMidiLearnSlot (c.actionId);
        ASSERT_LT (slot, 119);
        learn.setMappingKind (slot, ! c.key);
        learn.setMappingToggle (slot, c.toggle);
        learn.setActive (true);
        learn.setSelectedSlot (slot);
        // Binds note 70 or controller 20 without running the action: if this press also toggled,
        // "mute 3 toggled by a key" would end at 0 instead of 1.
        learn.handleIncomingMidi (c.key ? on (1, 70, 100) : cc (1, 20, 0));
        // Learning has to end here, or the values below would be learnt again instead of
        // performed.
        learn.setActive (false);

        // These arrive on channels 2 and 9 though the number was learnt on channel 1, so a mapping
        // must hold for its number on any channel.
        for (int v : c.values)
            learn.handleIncomingMidi (c.key ? (v != 0 ? on (2, 70, 100) : off (2, 70)) : cc (9, 20, v));

        // Actions such as the erase run on the message thread and finish later. The check after
        // the wait reports the actual value if the time runs out.
        tqtest::settleUntil ([&] { return std::abs (c.read (m) - c.expected) <= 1.0e-4; });
        EXPECT_NEAR (c.read (m), c.expected, 1.0e-4);
        // Clears the mapping and stores the empty state, so that the learnt number does not stay
        // behind in the saved mappings.
        learn.removeAllMappings();
        learn.writeStateToFile();
    }
}

//==============================================================================
TEST (MidiMappingFile, WritesItsExactBytesAndReadsThemBack)
{
    TempFolder folder;
    const auto file = folder.file ("MidiMappings.tqx");
    TQPopupController popups;

    {
        // The manager lives only in this block, so the bytes below are read after it is gone.
        TQMidiLearnManager learn (popups, file);

        // There is no file in the new folder yet, so every slot must hold the defaults.
        for (int i = 0; i < 119; ++i)
            EXPECT_EQ (learn.getMapping (i), TQMidiMapping());

        learn.setMappingKind (3, false);
        learn.setMappingToggle (3, false);
        learn.setSelectedSlot (3);
        learn.setMappingComponent (61);   // learn mode off: written at once
        learn.setSelectedSlot (118);
        // The number goes into the field that matches the slot's kind: 61 became the note of slot
        // 3, while 127, the highest MIDI number, becomes the controller of slot 118.
        learn.setMappingComponent (127);
    }

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // 39 bytes come before the items, then 119 items of 5 bytes: 39 + 595 = 634. The offsets below
    // rely on this size.
    ASSERT_EQ (bytes.getSize(), 634u);
    const auto* b = static_cast<const std::uint8_t*> (bytes.getData());

    const std::uint8_t head[] = { 't', 'q', 's', 't', 0, 0, 0, 0, 0x00 };
    EXPECT_EQ (std::memcmp (b, head, sizeof (head)), 0);
    // The first four bytes are the tag 0x76d28a1a with its lowest byte first.
    const std::uint8_t version[] = { 0x1a, 0x8a, 0xd2, 0x76, 0x10, 1, 2, 2 };
    EXPECT_EQ (std::memcmp (b + 18, version, sizeof (version)), 0);
    // Again the tag comes first, 0xd5130583 in little-endian order. The last eight bytes hold the
    // size of the items: 0x0253 = 595 = 119 * 5.
    const std::uint8_t list[] = { 0x83, 0x05, 0x13, 0xd5, 0x20, 0x53, 0x02, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ (std::memcmp (b + 26, list, sizeof (list)), 0);
    const auto* items = b + 39;
    // An item is the controller in two bytes, low byte first, then one byte each for the note, the
    // kind and the toggle flag. Slot n starts at n * 5, so slot 3 is at 15 and slot 118 at 590.
    const std::uint8_t slot0[] = { 255, 0, 255, 1, 1 }, slot3[] = { 255, 0, 61, 0, 0 }, slot118[] = { 127, 0, 255, 1, 1 };
    EXPECT_EQ (std::memcmp (items, slot0, 5), 0);
    EXPECT_EQ (std::memcmp (items + 15, slot3, 5), 0);
    EXPECT_EQ (std::memcmp (items + 590, slot118, 5), 0);

    TQMidiLearnManager again (popups, file);
    EXPECT_EQ (again.getMapping (3), (TQMidiMapping { 255, 61, false, false }));
    EXPECT_EQ (again.getMapping (118), (TQMidiMapping { 127, 255, true, true }));
    EXPECT_TRUE (popups.getMessages().isEmpty());
}

// Loads files that are damaged, odd or too new, and checks how many slots are taken from each,
// whether the user is told, and that a later save still works. Only a newer version raises a
// popup; the other cases fall back silently.
TEST (MidiMappingFile, DamagedFilesKeepTheDefaultsOrWhatWasReadBeforeTheDamage)
{
    TempFolder folder;
    const auto file = folder.file ("MidiMappings.tqx");
    // The types set the width of the stored fields: a 16-bit controller and three single bytes
    // give the same 5 bytes as a real item. The controller equals the slot number, so a shifted
    // item would show.
    auto item = [] (std::uint16_t c) { return std::make_tuple (c, (std::uint8_t) 255, true, true); };

    struct Case
    {
        const char* name;
        std::function<void()> write;
        int firstDefaultSlot;   // slots before it hold controller = slot number
        bool popup;
    };

    const Case cases[] = {
        { "newer version", [&] { writeMappingFile (file, [&] (tqk::Writer& w) { w.write (0x76d28a1au, (std::uint8_t) 3);
                                   w.writeList (0xd5130583u, [&] (size_t i) { return item ((std::uint16_t) i); }, 119); }); }, 0, true },
        { "no version", [&] { writeMappingFile (file, [&] (tqk::Writer& w) {
                                   w.writeList (0xd5130583u, [&] (size_t i) { return item ((std::uint16_t) i); }, 119); }); }, 0, false },
        { "fewer items", [&] { writeMappingFile (file, [&] (tqk::Writer& w) { w.write (0x76d28a1au, (std::uint8_t) 2);
                                   // A short but complete list is used as far as it goes: slots 0
                                   // to 9 are read and the rest keep their defaults.
                                   w.writeList (0xd5130583u, [&] (size_t i) { return item ((std::uint16_t) i); }, 10); }); }, 10, false },
        { "more items", [&] { writeMappingFile (file, [&] (tqk::Writer& w) { w.write (0x76d28a1au, (std::uint8_t) 1);
                                   // Version 1 is still read. The list has 381 items more than
                                   // there are slots, and these must be ignored without harming
                                   // the first 119.
                                   w.writeList (0xd5130583u, [&] (size_t i) { return item ((std::uint16_t) i); }, 500); }); }, 119, false },
        { "numbers outside MIDI", [&] { writeMappingFile (file, [&] (tqk::Writer& w) { w.write (0x76d28a1au, (std::uint8_t) 2);
                                   // 1000 and above fit the 16-bit field but are no MIDI numbers,
                                   // so each slot must fall back to 255.
                                   w.writeList (0xd5130583u, [&] (size_t i) { return item ((std::uint16_t) (1000 + i)); }, 119); }); }, 0, false },
        { "wrong tag", [&] { file.replaceWithText ("nope, not a mapping file at all"); }, 0, false },
        { "truncated", [&] { writeMappingFile (file, [&] (tqk::Writer& w) { w.write (0x76d28a1au, (std::uint8_t) 2);
                                   w.writeList (0xd5130583u, [&] (size_t i) { return item ((std::uint16_t) i); }, 119); });
                              // Cuts into the list itself. Whole items are still left in front of
                              // the cut, yet none may be used, unlike in the shorter list that was
                              // written complete.
                              juce::MemoryBlock b; file.loadFileAsData (b); b.setSize (b.getSize() - 300); file.replaceWithData (b.getData(), b.getSize()); }, 0, false },
        { "a folder in its place", [&] { file.deleteFile(); file.createDirectory(); }, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The file has to be in place first, because the manager loads it in its constructor.
        c.write();
        TQPopupController popups;
        TQMidiLearnManager learn (popups, file);

        for (int i = 0; i < 119; ++i)
        {
            const bool read = i < c.firstDefaultSlot;
            EXPECT_EQ (learn.getMapping (i).controller, read ? i : 255) << i;
        }

        EXPECT_EQ (popups.getMessages().size(), c.popup ? 1 : 0);

        if (c.popup)
            EXPECT_EQ (popups.getMessages()[0].type, TQPopupType::newerVersion);

        // A save never removes what sits in its place and otherwise replaces the file whole.
        const bool folderThere = file.isDirectory();
        EXPECT_EQ (learn.writeStateToFile(), ! folderThere);
        EXPECT_EQ (file.isDirectory(), folderThere);
        // Removes a folder as well as a file, so the next case finds the path free.
        file.deleteRecursively();
    }
}

// A save requested on another thread must not touch the file there: the call returns false and the
// write follows once the message loop runs.
TEST (MidiMappingFile, ASaveAskedForOffTheMessageThreadIsWrittenThere)
{
    TempFolder folder;
    const auto file = folder.file ("MidiMappings.tqx");
    TQPopupController popups;
    TQMidiLearnManager learn (popups, file);
    // Slots are controllers by default, so finding a key slot after reloading proves that this
    // change reached the file.
    learn.setMappingKind (7, false);

    // Starts as true so that the false expected below can only come from the call.
    bool written = true;
    tqtest::JoiningThread other ([&] { written = learn.writeStateToFile(); });
    other.join();

    EXPECT_FALSE (written);
    EXPECT_FALSE (file.exists());
    // Nothing is written until the loop runs on this thread. The manager has to stay alive until
    // then.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return file.existsAsFile(); }, 2000));
    EXPECT_EQ (TQMidiLearnManager (popups, file).getMapping (7).isController, false);
}
