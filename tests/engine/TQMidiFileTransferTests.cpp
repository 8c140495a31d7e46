/*
 * Exports patterns to MIDI files, reads them back and compares ticks, then imports files built
 * here and looks at the steps they leave. Each test sets up tracks of a real processor running on
 * its own clock at 120 beats per minute. Exports use 960 ticks per quarter note, so a sixteenth is
 * 240 ticks, whereas the files made for import use 480 by default and a sixteenth is 120. Track
 * numbers differ as well: the helpers count from 0, but an export takes 1 for the first track and
 * 0 for all of them. Files live in a temporary folder belonging to the fixture.
 */
#include "TQAudioFixtures.h"
#include "TQMessageLoop.h"
#include "TQMidiFileTransfer.h"
#include "TQProcessor.h"
#include "TQTrack.h"

#include "TQTestPopups.h"

#include "TQFifo.h"

#include <gtest/gtest.h>

namespace
{
// One note event as the file holds it. The status is the raw first byte, so it carries the channel
// as well as on or off.
struct Event
{
    int tick;
    int status;
    int note;
    int velocity;

    bool operator== (const Event& o) const   { return tick == o.tick && status == o.status && note == o.note && velocity == o.velocity; }
};

std::ostream& operator<< (std::ostream& os, const Event& e)
{
    // The stream belongs to the caller, so it is switched back to decimal after the status;
    // otherwise later numbers would print in hex.
    return os << "{" << e.tick << " " << std::hex << e.status << std::dec << " " << e.note << " " << e.velocity << "}";
}

struct MidiFiles : ::testing::Test
{
    MidiFiles()
    {
        // Without this the tempo would follow a host, and delays and flams, which are given in
        // milliseconds, would have no fixed length in ticks.
        processor.getPlayhead().setSyncToHost (false);
        processor.getPlayhead().setTempo (120.0);
        processor.prepareToPlay (44100.0, 512);
    }

    ~MidiFiles() override
    {
        processor.releaseResources();
        // The members are destroyed after this body, so messages still waiting get a chance to run
        // while the processor exists.
        tqtest::runMessageLoopFor (5);
    }

    TQManager& manager()     { return processor.getManager(); }
    TQTrack& track (int i)   { return *manager().getTrack (i); }

    void activate (int t, std::initializer_list<int> steps)
    {
        for (auto s : steps)
            track (t).setStepActive ((std::uint8_t) s, true);
    }

    // The same file name is used each time, so a later export in a test replaces the earlier one.
    juce::MemoryBlock exportBytes (std::uint8_t trackIndex)
    {
        const auto file = temp.file ("export.mid");
        EXPECT_TRUE (manager().exportMidiFile (file, trackIndex));
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    /** The note events of an export, read back. */
    std::vector<Event> exportEvents (std::uint8_t trackIndex)
    {
        auto bytes = exportBytes (trackIndex);
        // The stream reads the block in place without copying it, so the bytes must stay alive
        // until parsing is done.
        juce::MemoryInputStream in (bytes, false);
        juce::MidiFile midi;
        // Passing false keeps the reader from adding missing note-offs, so the events are just
        // those the export wrote.
        EXPECT_TRUE (midi.readFrom (in, false));
        std::vector<Event> events;

        // An export of all tracks is expected in a single track too, told apart by channel. Any
        // other count returns an empty list, which fails the caller's comparison.
        if (midi.getNumTracks() != 1)
            return events;

        for (auto* e : *midi.getTrack (0))
            if (e->message.isNoteOnOrOff())
                events.push_back ({ juce::roundToInt (e->message.getTimeStamp()), e->message.getRawData()[0],
                                    e->message.getNoteNumber(), e->message.getVelocity() });

        return events;
    }

    /** The tick of the export's end-of-track event: its one, and its last event; -1 when
        the file has another form. */
    int endOfTrackTick (std::uint8_t trackIndex)
    {
        auto bytes = exportBytes (trackIndex);
        juce::MemoryInputStream in (bytes, false);
        juce::MidiFile midi;

        if (! midi.readFrom (in, false) || midi.getNumTracks() != 1 || midi.getTrack (0)->getNumEvents() == 0)
            return -1;

        const auto& sequence = *midi.getTrack (0);
        int endEvents = 0;

        for (auto* e : sequence)
            endEvents += e->message.isEndOfTrackMetaEvent() ? 1 : 0;

        const auto& last = sequence.getEventPointer (sequence.getNumEvents() - 1)->message;
        return endEvents == 1 && last.isEndOfTrackMetaEvent() ? juce::roundToInt (last.getTimeStamp()) : -1;
    }

    // Builds an input file and returns its path. A ticksPerQuarter of 0 selects SMPTE timing,
    // which has no quarter notes at all.
    juce::File writeMidi (const std::function<void (juce::MidiMessageSequence&)>& fill, int ticksPerQuarter = 480)
    {
        juce::MidiMessageSequence sequence;
        fill (sequence);
        sequence.updateMatchedPairs();
        juce::MidiFile midi;

        if (ticksPerQuarter > 0)
            midi.setTicksPerQuarterNote (ticksPerQuarter);
        else
            midi.setSmpteTimeFormat (25, 40);

        midi.addTrack (sequence);
        // Each call gets a name of its own, so one test can hold several input files at once.
        const auto file = temp.folder.getNonexistentChildFile ("in", ".mid");
        juce::FileOutputStream out (file);
        EXPECT_TRUE (midi.writeTo (out));
        return file;
    }

    // The note is released after 30 ticks, a quarter of a sixteenth at the default resolution.
    // Import goes by where a note starts, and needs its release to accept it.
    static void hit (juce::MidiMessageSequence& s, int note, double tick, int velocity, int channel = 10)
    {
        s.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity), tick);
        s.addEvent (juce::MidiMessage::noteOff (channel, note), tick + 30);
    }

    TQProcessor processor;
    tqtest::TempFolder temp;
};

// The helpers fix the note at 60, the default pitch of a step, and the channel is the track's
// index plus one.
Event on (int tick, int velocity = 100, int channel = 1)   { return { tick, 0x90 + channel - 1, 60, velocity }; }
Event off (int tick, int channel = 1)                      { return { tick, 0x80 + channel - 1, 60, 0 }; }
} // namespace

//==============================================================================
TEST_F (MidiFiles, StraightSixteenthsExportByteForByte)
{
    track (0).setRange ({ 0, 15 });
    activate (0, { 0, 4, 8, 12 });

    // The header asks for format 0, one track and 0x03C0 = 960 ticks per quarter. The tempo
    // 0x07A120 is 500000 microseconds, or 120 beats per minute. Times are variable-length deltas:
    // 0x81 0x6F is 128 + 111 = 239, the note's length, and 0x85 0x51 is 5 * 128 + 81 = 721, which
    // completes the 960 ticks to the next hit. The track's content adds up to the 51 bytes
    // announced.
    const std::vector<std::uint8_t> expected {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xC0,
        'M', 'T', 'r', 'k', 0, 0, 0, 51,
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
        0x00, 0x90, 0x3C, 0x64,
        0x81, 0x6F, 0x80, 0x3C, 0x00,
        0x85, 0x51, 0x90, 0x3C, 0x64,
        0x81, 0x6F, 0x80, 0x3C, 0x00,
        0x85, 0x51, 0x90, 0x3C, 0x64,
        0x81, 0x6F, 0x80, 0x3C, 0x00,
        0x85, 0x51, 0x90, 0x3C, 0x64,
        0x81, 0x6F, 0x80, 0x3C, 0x00,
        0x85, 0x51, 0xFF, 0x2F, 0x00 };   // the end of the track at tick 3840, the loop's end

    const auto bytes = exportBytes (1);
    EXPECT_EQ (std::vector<std::uint8_t> ((const std::uint8_t*) bytes.getData(), (const std::uint8_t*) bytes.getData() + bytes.getSize()),
               expected);
}

TEST_F (MidiFiles, SwungDenseJoinedAndDelayedPatterns)
{
    // Swing 0.75: the steps of a cell last 360 and 120 ticks.
    track (0).setRange ({ 0, 3 });
    track (0).setShuffle (100.0);
    activate (0, { 0, 1, 2 });
    // Each note ends one tick before its own swung step does, so step 1 lasts only from 360 to 479
    // and step 2 runs on to 480 + 359 = 839.
    EXPECT_EQ (exportEvents (1), (std::vector<Event> { on (0), off (359), on (360), off (479), on (480), off (839) }));

    // Density 3: four notes of 59 ticks, 60 apart.
    track (1).setRange ({ 0, 1 });
    activate (1, { 0 });
    // Density is not a plain note count: 3 splits the step into four notes, and 5 splits it into
    // eight in a later test.
    track (1).setStepDensity (0, 3);
    EXPECT_EQ (exportEvents (2), (std::vector<Event> { on (0, 100, 2), off (59, 2), on (60, 100, 2), off (119, 2),
                                                        on (120, 100, 2), off (179, 2), on (180, 100, 2), off (239, 2) }));

    // Steps 4 to 7 joined play as one note of 960 ticks.
    track (2).setRange ({ 4, 11 });
    activate (2, { 4 });
    track (2).setJoined (4, 7);
    // The range begins at step 4, so that step sits at tick 0, and only the first step of the join
    // needs to be active.
    EXPECT_EQ (exportEvents (3), (std::vector<Event> { on (0, 100, 3), off (959, 3) }));

    // A delay of 100 ms at 120 beats per minute starts the track 192 ticks late.
    track (3).setRange ({ 0, 1 });
    activate (3, { 0 });
    track (3).setDelay (100.0);
    // At this tempo 500 ms are 960 ticks, so 100 ms are 192. The note keeps its length and ends at
    // 192 + 239 = 431.
    EXPECT_EQ (exportEvents (4), (std::vector<Event> { on (192, 100, 4), off (431, 4) }));

    // A flam of 30 ms: a half-volume grace note, then the full note 57.6 ticks later.
    track (4).setRange ({ 0, 1 });
    activate (4, { 0 });
    track (4).setStepFlam (0, 30);
    // The main note starts at 57.6 rounded to 58, and the grace note stops one tick earlier. The
    // main note's end stays at 239, so the flam shortens it instead of pushing it past its step.
    EXPECT_EQ (exportEvents (5), (std::vector<Event> { on (0, 50, 5), off (57, 5), on (58, 100, 5), off (239, 5) }));
}

TEST_F (MidiFiles, TheFileEndsAtTheLoopsEnd)
{
    // A host that loops the file repeats it at its end-of-track event: the loop's length,
    // not its last note, whatever the tempo.
    struct Case
    {
        const char* name;
        TQTrackRange range;
        TQNoteLength noteLength;
        double tempo, delay;
        std::initializer_list<int> steps;
        int endTick;
        std::vector<Event> notes;
    };

    // The end tick is the number of steps times the step length: 240 for note length 7, 480 for 5,
    // 320 for 6 and 120 for 9. In the last case 250 ms are 480 ticks, so step 3 would start at 720
    // + 480 = 1200, which wraps to 240 in a loop of 960.
    const Case cases[] = {
        { "a bar of sixteenths", { 0, 15 }, 7, 120.0, 0.0, { 0 }, 3840, { on (0), off (239) } },
        { "two bars", { 0, 31 }, 7, 93.0, 0.0, { 0, 8 }, 7680, { on (0), off (239), on (1920), off (2159) } },
        { "eighths of a part range", { 4, 11 }, 5, 140.0, 0.0, { 5 }, 3840, { on (480), off (959) } },
        { "eighth triplets", { 0, 5 }, 6, 77.0, 0.0, { 0 }, 1920, { on (0), off (319) } },
        { "three thirty-seconds", { 0, 2 }, 9, 200.0, 0.0, { 2 }, 360, { on (240), off (359) } },
        // A delay that carries the last note past the end cuts it there...
        { "a delayed last note", { 0, 7 }, 7, 120.0, 100.0, { 7 }, 1920, { on (1872), off (1920) } },
        // ...and one that carries its start past the end plays it at the loop's start, where
        // the repeating loop has it.
        { "a note delayed into the next pass", { 0, 3 }, 7, 120.0, 250.0, { 3 }, 960, { on (240), off (479) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& t = track (0);
        // The cases share one track, so steps and delay left by the previous case have to go
        // first.
        t.reset();
        t.setQuantization (c.noteLength, false, false);   // first: a triplet switch moves the range
        t.setRange (c.range);
        t.setDelay (c.delay);
        activate (0, c.steps);
        processor.getPlayhead().setTempo (c.tempo);

        EXPECT_EQ (endOfTrackTick (1), c.endTick);

        EXPECT_EQ (exportEvents (1), c.notes);
    }

    processor.getPlayhead().setTempo (120.0);
}

TEST_F (MidiFiles, AllTracksEndAtTheLongestLoop)
{
    // These tracks have no notes but are not muted, so their loops are cut short to keep them from
    // deciding where the file ends.
    for (int t = 3; t < 8; ++t)
        track (t).setRange ({ 0, 3 });

    track (1).setQuantization (5, false, false);
    track (0).setRange ({ 0, 7 });
    track (1).setRange ({ 0, 11 });   // twelve eighths: 5760 ticks
    track (2).setRange ({ 0, 31 });
    activate (0, { 0 });
    activate (1, { 0 });
    activate (2, { 0 });
    track (2).setMute (true);   // its 7680 ticks are not in the file

    EXPECT_EQ (endOfTrackTick (0), 5760);
}

TEST_F (MidiFiles, LongFlamsNeverOutliveTheirNote)
{
    track (0).setRange ({ 0, 0 });
    activate (0, { 0 });
    track (0).setStepDensity (0, 5);
    // The step has 240 ticks and eight notes, so each note gets 30. At 120 beats per minute the
    // flam would take 230 ticks, far beyond that, and has to be shortened to fit its note.
    track (0).setStepFlam (0, 120);

    const auto events = exportEvents (1);
    // The loop below reads four events at a time, so a wrong count must stop the test here.
    ASSERT_EQ (events.size(), 8u * 4u);
    int lastTick = -1;

    for (size_t i = 0; i < events.size(); i += 4)
    {
        // grace on, grace off, main on, main off: strictly in that order in time.
        EXPECT_LE (lastTick, events[i].tick);
        EXPECT_LT (events[i].tick, events[i + 1].tick);
        EXPECT_LT (events[i + 1].tick, events[i + 2].tick);
        EXPECT_LT (events[i + 2].tick, events[i + 3].tick);
        lastTick = events[i + 3].tick;
    }
}

TEST_F (MidiFiles, JoinsThatPointBackwardsStillEndTheWalk)
{
    track (0).setRange ({ 0, 3 });
    activate (0, { 0, 3 });
    auto damaged = track (0).getPatternState();
    // A walk that jumped to the end of a join would go from step 3 back to 1 and circle for ever.
    // The expected events show step 3 played as an ordinary single step, from 720 to 959.
    damaged.steps[3].joinStart = 0;
    damaged.steps[3].joinEnd = 1;   // before its own step
    track (0).applyPatternState (damaged);
    EXPECT_EQ (exportEvents (1), (std::vector<Event> { on (0), off (239), on (720), off (959) }));
}

TEST_F (MidiFiles, AllTracksSkipMutedOnesAndUseFormatOne)
{
    track (0).setRange ({ 0, 1 });
    track (1).setRange ({ 0, 1 });
    track (2).setRange ({ 0, 1 });
    activate (0, { 0 });
    activate (1, { 0 });
    activate (2, { 1 });
    track (1).setMute (true);

    const auto bytes = exportBytes (0);
    ASSERT_GE (bytes.getSize(), 14u);
    // The format is a big-endian 16-bit number at bytes 8 and 9, so its low byte is the second
    // one.
    EXPECT_EQ (((const std::uint8_t*) bytes.getData())[9], 1);   // format 1
    // Channels 1 and 3 appear, but not 2, which belongs to the muted track.
    EXPECT_EQ (exportEvents (0), (std::vector<Event> { on (0), off (239), on (240, 100, 3), off (479, 3) }));

    // One muted track on its own is exported anyway.
    EXPECT_EQ (exportEvents (2), (std::vector<Event> { on (0, 100, 2), off (239, 2) }));
}

TEST_F (MidiFiles, RefusedExportLeavesTheOldFile)
{
    activate (0, { 0 });
    const auto file = temp.file ("keep.mid");
    ASSERT_TRUE (file.replaceWithText ("old"));

    // The transport never takes a tempo that an export could not write, and the export
    // refuses one.
    const auto tempo = processor.getPlayhead().getTempo();
    processor.getPlayhead().setTempo (0.0);
    EXPECT_EQ (processor.getPlayhead().getTempo(), tempo);
    juce::MidiMessageSequence refused;
    // A refused tempo must also leave the sequence empty, not half started.
    EXPECT_FALSE (TQMidiFileTransfer::startSequence (0.0, refused));
    EXPECT_EQ (refused.getNumEvents(), 0);

    // No track has the number 9, and the refusal has to come before the existing file is touched.
    EXPECT_FALSE (manager().exportMidiFile (file, 9));
    EXPECT_EQ (file.loadFileAsString(), "old");

    // A folder at the path is not the user's file to replace.
    const auto folder = temp.file ("folder.mid");
    ASSERT_TRUE (folder.createDirectory());
    // A file inside makes the folder's loss visible if the export were to clear the path first.
    ASSERT_TRUE (folder.getChildFile ("inside.txt").replaceWithText ("x"));
    EXPECT_FALSE (manager().exportMidiFile (folder, 1));
    EXPECT_TRUE (folder.getChildFile ("inside.txt").existsAsFile());

    // The same path works with a valid track, so the refusal above was due to the track number and
    // not to the file.
    EXPECT_TRUE (manager().exportMidiFile (file, 1));
    EXPECT_NE (file.loadFileAsString(), "old");
}

TEST_F (MidiFiles, AudioExportReportsThatItCannotRender)
{
    const auto file = temp.file ("loop.wav");
    ASSERT_TRUE (file.replaceWithText ("old"));
    bool done = false;
    // A refused export returns false and never calls the completion callback, so a caller must not
    // wait for it. The user learns of it through a popup.
    EXPECT_FALSE (manager().exportAudio (0, file, [&done] { done = true; }));
    EXPECT_EQ (file.loadFileAsString(), "old");
    EXPECT_FALSE (done);
    ASSERT_FALSE (tqtest::popupMessages (manager()).isEmpty());
    EXPECT_EQ ((int) tqtest::popupMessages (manager()).getLast().type, 15);
}

//==============================================================================
TEST_F (MidiFiles, ImportPlacesHitsBySixteenthTicksAndNotes)
{
    // Leftovers that the import must clear.
    activate (2, { 7 });
    track (2).setStepPitch (7, 50);
    activate (5, { 3 });
    track (5).setLockTrack (true);

    // The note picks the track, counting up from 24 for the first, and the tick divided by 120 and
    // rounded down picks the step. Tick 119 is therefore step 0 and tick 120 is step 1. The
    // channel plays no part, and the velocity becomes the step's volume.
    const auto file = writeMidi ([] (juce::MidiMessageSequence& s)
    {
        hit (s, 24, 0, 101);
        hit (s, 24, 480, 102);
        hit (s, 24, 960, 103);
        hit (s, 24, 1440, 104);
        hit (s, 25, 119, 90);                 // step 0
        hit (s, 25, 120, 91);                 // step 1
        hit (s, 26, 31 * 120, 70);            // step 31: used
        hit (s, 26, 40 * 120, 70);            // step 40: ignored
        hit (s, 27, 240, 60, 1);
        hit (s, 27, 240 + 40, 61, 3);         // the same step again: the later velocity
        s.addEvent (juce::MidiMessage::noteOn (1, 28, (juce::uint8) 0), 0.0);    // a note-off
        hit (s, 29, 0, 80);
        s.addEvent (juce::MidiMessage::noteOn (10, 30, (juce::uint8) 90), 600.0); // never released
    });

    manager().importMidiFile (file);

    auto activeSteps = [this] (int t)
    {
        std::vector<int> result;
        for (int i = 0; i < 32; ++i)
            if (track (t).getStep (i).active)
                result.push_back (i);
        return result;
    };

    EXPECT_EQ (activeSteps (0), (std::vector<int> { 0, 4, 8, 12 }));
    EXPECT_EQ (track (0).getStep (0).volume, 101);
    EXPECT_EQ (track (0).getStep (12).volume, 104);
    EXPECT_EQ (activeSteps (1), (std::vector<int> { 0, 1 }));
    EXPECT_EQ (track (1).getStep (1).volume, 91);
    EXPECT_EQ (activeSteps (2), (std::vector<int> { 31 }));
    // The import resets the pitch of a cleared step as well, from 50 back to the default 60.
    EXPECT_EQ (track (2).getStep (7).pitch, 60);
    EXPECT_EQ (activeSteps (3), (std::vector<int> { 2 }));
    EXPECT_EQ (track (3).getStep (2).volume, 61);
    EXPECT_TRUE (activeSteps (4).empty());
    EXPECT_EQ (activeSteps (5), (std::vector<int> { 3 }));   // locked: kept
    // The only note for this track was never released, so it sets no step.
    EXPECT_TRUE (activeSteps (6).empty());
    EXPECT_TRUE (activeSteps (7).empty());
}

TEST_F (MidiFiles, ImportWritesTheFixedOutputNoteWhileNotesAreLocked)
{
    manager().setLockMidiOutputNotes (true);
    track (0).getDice().setFixedValueStepper (TQSequencerMode::pitch, 38, false, true, true);
    manager().importMidiFile (writeMidi ([] (juce::MidiMessageSequence& s) { hit (s, 24, 0, 100); }));

    // Every step takes the fixed pitch, not only the one that was hit. The file's note 24 merely
    // selects the track.
    for (auto& s : track (0).getSteps())
        EXPECT_EQ (s.pitch, 38);

    EXPECT_TRUE (track (0).getStep (0).active);
}

TEST_F (MidiFiles, AFifoNamedLikeAMidiFileIsNeverWaitedOn)
{
    activate (0, { 5 });
    const tqtest::Fifo fifo (temp.file ("stream.mid"));
    ASSERT_TRUE (fifo.created);

    {
        // Opening a FIFO for reading normally blocks until something opens it for writing, so the
        // import has to turn such a path away without opening it like a plain file. That the valve
        // never opened shows it did not wait.
        const tqtest::FifoValve valve (fifo, 3000);
        manager().importMidiFile (fifo.file);
        EXPECT_FALSE (valve.opened());
    }

    EXPECT_TRUE (track (0).getStep (5).active);
}

TEST_F (MidiFiles, UnusableFilesChangeNothing)
{
    activate (0, { 5 });

    const auto smpte = writeMidi ([] (juce::MidiMessageSequence& s) { hit (s, 24, 0, 100); }, 0);
    // With 2 ticks per quarter note a sixteenth would be half a tick, so whole ticks cannot place
    // a hit on the grid.
    const auto tiny = writeMidi ([] (juce::MidiMessageSequence& s) { hit (s, 24, 1, 100); }, 2);
    const auto garbage = temp.file ("garbage.mid");
    ASSERT_TRUE (garbage.replaceWithText ("MThd not really"));

    for (const auto& f : { smpte, tiny, garbage, temp.file ("missing.mid") })
    {
        SCOPED_TRACE (f.getFileName());
        manager().importMidiFile (f);
        // Step 5 shows that nothing was cleared before the file was rejected. Step 0 is where the
        // hit of the SMPTE file would land if it were read by ticks.
        EXPECT_TRUE (track (0).getStep (5).active);
        EXPECT_FALSE (track (0).getStep (0).active);
    }
}
