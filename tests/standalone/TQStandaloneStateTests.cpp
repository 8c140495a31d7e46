/*
 * Checks how the standalone state travels between a model, a content value and a file. File tests
 * go through State::write() and State::read(); documents that write() would not produce are built
 * item by item with writeDocument() from the same ids. A file that read() refuses must leave the
 * caller's content as it was. The last tests use a live processor to check capture() and
 * applyOutputNotes(), and run the message loop before that processor is destroyed.
 */
#include "TQMessageLoop.h"
#include "TQProcessor.h"
#include "TQStandaloneState.h"
#include "TQTrack.h"

#include <gtest/gtest.h>

namespace
{
using State = TQStandaloneState;

// The folder member is initialised before the constructor body runs, so its path is already chosen
// when it is created. The destructor removes everything in it, also when an ASSERT leaves the test
// early. file() only forms a path.
struct StateFolder
{
    StateFolder()   { folder.createDirectory(); }
    ~StateFolder()  { folder.deleteRecursively(); }

    juce::File file (const juce::String& name = "state.tqx") const   { return folder.getChildFile (name); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("tq-standalone-state", "", false);
};

// Even tracks are switched on and the note is 36 + track: track 0 holds { true, 36 }, track 1 {
// false, 37 }, track 7 { false, 43 }. A pair read into the wrong track therefore shows up in a
// comparison.
State::Content sampleContent()
{
    State::Content c;
    c.lockMidiOutputNotes = true;
    c.hasOutputNotes = true;
    for (int i = 0; i < State::numTracks; ++i)
        c.outputNotes[(size_t) i] = { i % 2 == 0, 36 + i };
    c.audioDevice = "Built-in Audio Analog Stereo";
    c.midiInputs = { "hw:1,0,0", "Keyboard \xc3\xa9 2" };
    return c;
}

/** A content that no file of these tests holds, to show that a refused file changes nothing. */
State::Content untouchedContent()
{
    State::Content c;
    c.audioDevice = "untouched";
    c.midiInputs = { "untouched" };
    return c;
}

// Builds a whole document in memory, with body supplying its items. The stream must be destroyed
// before the block is returned: a MemoryOutputStream grows its block ahead of need and cuts it to
// the written length in its destructor.
juce::MemoryBlock writeDocument (const std::function<void (tqk::Writer&)>& body)
{
    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out (block, false);
        tqk::Writer w (out);
        body (w);
        w.finish();
    }
    return block;
}

void writeCommonTail (tqk::Writer& w)
{
    w.write (State::audioDeviceId, juce::String ("Device"));
    w.writeList (State::midiInputsId, [] (size_t) { return std::make_tuple (juce::String ("in")); }, 1);
}
} // namespace

TEST (StandaloneState, WriteAndReadGiveTheSameContentAndTheMidiManagersContainer)
{
    StateFolder dir;
    const auto file = dir.file();
    const auto written = sampleContent();

    // Id 7 is this test's own choice: the read below must ask for the same id and type. Its result
    // starts at -1, which no uint8_t can give, so a callback that never ran would be noticed.
    ASSERT_TRUE (State::write (file, written, [] (tqk::Writer& w) { w.write (7u, (std::uint8_t) 42); }));

    State::Content read;
    int midiValue = -1;
    ASSERT_TRUE (State::read (file, read, [&] (tqk::Reader& r) { midiValue = r.read<std::uint8_t> (7u); }));
    EXPECT_EQ (read, written);
    EXPECT_EQ (midiValue, 42);

    // The document starts with its tag and keeps the version byte 1.
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), 4), "tqst");
}

TEST (StandaloneState, OutputNotesAreReadOnlyWhenTheLockIsSet)
{
    StateFolder dir;
    auto written = sampleContent();
    // The content still carries notes, { true, 36 } for track 0 among them, and hasOutputNotes
    // stays true; the lock alone decides that they do not come back.
    written.lockMidiOutputNotes = false;
    ASSERT_TRUE (State::write (dir.file(), written, {}));

    State::Content read;
    ASSERT_TRUE (State::read (dir.file(), read));
    EXPECT_FALSE (read.lockMidiOutputNotes);
    EXPECT_FALSE (read.hasOutputNotes);
    EXPECT_EQ (read.outputNotes[0], State::OutputNote {});
    EXPECT_EQ (read.audioDevice, written.audioDevice);
}

TEST (StandaloneState, ItemsBeyondTheEighthTrackAreSkipped)
{
    StateFolder dir;
    const auto doc = writeDocument ([] (tqk::Writer& w)
    {
        w.write (State::versionId, (std::uint8_t) 1);
        w.write (State::lockMidiOutputNotesId, true);
        // Twelve items with notes 40 to 51: index 7 holds 47, and the four after it have no track
        // to go to, yet the read must still succeed.
        w.writeList (State::outputNotesId, [] (size_t i) { return std::make_tuple (true, (std::uint32_t) (40 + i)); }, 12);
        writeCommonTail (w);
    });
    ASSERT_TRUE (dir.file().replaceWithData (doc.getData(), doc.getSize()));

    State::Content read;
    ASSERT_TRUE (State::read (dir.file(), read));
    EXPECT_EQ (read.outputNotes[7], (State::OutputNote { true, 47 }));
}

TEST (StandaloneState, DamagedMissingAndNewerFilesChangeNothing)
{
    StateFolder dir;
    ASSERT_TRUE (State::write (dir.file ("good.tqx"), sampleContent(), [] (tqk::Writer& w) { w.write (7u, true); }));
    juce::MemoryBlock good;
    dir.file ("good.tqx").loadFileAsData (good);

    // Keeps the type of its argument, so true gives a version item of another type, not the number
    // 1. The lock is off, so no notes are needed and the version is left as the ground for
    // refusal.
    auto withVersion = [] (auto value)
    {
        return writeDocument ([value] (tqk::Writer& w)
        {
            w.write (State::versionId, value);
            w.write (State::lockMidiOutputNotesId, false);
            writeCommonTail (w);
        });
    };

    // make returns whether the case's file could be put in place, not whether it is valid; the
    // missing file needs no preparation and just returns true.
    struct Case { const char* name; std::function<bool (const juce::File&)> make; };
    const Case cases[] = {
        { "missing file", [] (const juce::File&) { return true; } },
        { "empty file", [] (const juce::File& f) { return f.replaceWithData ("", 0); } },
        { "a folder of that name", [] (const juce::File& f) { return f.createDirectory().wasOk(); } },
        { "wrong tag", [&] (const juce::File& f)
          {
              auto b = good;
              static_cast<char*> (b.getData())[0] = 'x';
              return f.replaceWithData (b.getData(), b.getSize());
          } },
        { "cut in half", [&] (const juce::File& f) { return f.replaceWithData (good.getData(), good.getSize() / 2); } },
        { "damaged root check byte", [&] (const juce::File& f)
          {
              auto b = good;
              static_cast<std::uint8_t*> (b.getData())[13] ^= 0xff;   // tag 4, type 1, length 8: the check byte
              return f.replaceWithData (b.getData(), b.getSize());
          } },
        { "version 2", [&] (const juce::File& f) { auto d = withVersion ((std::uint8_t) 2); return f.replaceWithData (d.getData(), d.getSize()); } },
        { "version 255", [&] (const juce::File& f) { auto d = withVersion ((std::uint8_t) 255); return f.replaceWithData (d.getData(), d.getSize()); } },
        { "version of another type", [&] (const juce::File& f) { auto d = withVersion (true); return f.replaceWithData (d.getData(), d.getSize()); } },
        { "no version", [] (const juce::File& f)
          {
              auto d = writeDocument ([] (tqk::Writer& w) { w.write (State::lockMidiOutputNotesId, false); writeCommonTail (w); });
              return f.replaceWithData (d.getData(), d.getSize());
          } },
        { "lock set, no output notes", [] (const juce::File& f)
          {
              // A document with the lock off may leave the notes out; once the lock is set, their
              // absence refuses the file.
              auto d = writeDocument ([] (tqk::Writer& w)
              {
                  w.write (State::versionId, (std::uint8_t) 1);
                  w.write (State::lockMidiOutputNotesId, true);
                  writeCommonTail (w);
              });
              return f.replaceWithData (d.getData(), d.getSize());
          } },
        { "MIDI inputs of another kind", [] (const juce::File& f)
          {
              auto d = writeDocument ([] (tqk::Writer& w)
              {
                  w.write (State::versionId, (std::uint8_t) 1);
                  w.write (State::lockMidiOutputNotesId, false);
                  w.write (State::midiInputsId, juce::String ("in"));
              });
              return f.replaceWithData (d.getData(), d.getSize());
          } },
        { "larger than any state file", [&] (const juce::File& f)
          {
              // Starts with the intact document and is filled with zeros to 16 bytes over the
              // limit, so a wrong tag or check byte cannot be the ground for refusal.
              juce::MemoryBlock big (good);
              big.setSize ((size_t) State::maxFileSize + 16, true);
              return f.replaceWithData (big.getData(), big.getSize());
          } },
    };

    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = dir.file ("case" + juce::String (index++) + ".tqx");
        ASSERT_TRUE (c.make (file));

        auto content = untouchedContent();
        // read() can leave content alone but cannot undo what a callback has done, so the callback
        // must not run at all for a refused file.
        bool midiCalled = false;
        EXPECT_FALSE (State::read (file, content, [&] (tqk::Reader&) { midiCalled = true; }));
        EXPECT_EQ (content, untouchedContent());
        EXPECT_FALSE (midiCalled);
    }
}

TEST (StandaloneState, TheWriteCreatesItsFolderAndKeepsTheOldFileWhenItFails)
{
    StateFolder dir;
    const auto file = dir.folder.getChildFile ("a").getChildFile ("b").getChildFile ("state.tqx");
    ASSERT_TRUE (State::write (file, sampleContent(), {}));
    ASSERT_TRUE (file.existsAsFile());

    juce::MemoryBlock before;
    file.loadFileAsData (before);

    auto other = sampleContent();
    other.audioDevice = "Another";
    // The exception must come back as a false result. A good file is already in place, so a write
    // straight into it would show as changed bytes below.
    EXPECT_FALSE (State::write (file, other, [] (tqk::Writer&) { throw std::runtime_error ("MIDI state failed"); }));

    juce::MemoryBlock after;
    file.loadFileAsData (after);
    EXPECT_EQ (after, before);

    // No temporary file is left beside it.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // Counted again with hidden files included, since a temporary file whose name starts with a
    // dot would escape the first count. The one entry is the state file itself.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    // An empty folder in the file's place gives way.
    const auto blocked = dir.file ("blocked.tqx");
    ASSERT_TRUE (blocked.createDirectory().wasOk());
    EXPECT_TRUE (State::write (blocked, sampleContent(), {}));
    EXPECT_TRUE (blocked.existsAsFile());
}

TEST (StandaloneState, CaptureTakesTheLockAndEachTracksPitchLane)
{
    TQProcessor p (false);
    auto& m = p.getManager();
    m.setLockMidiOutputNotes (true);
    m.getTrack (4)->getDice().setFixedValueActive (TQSequencerMode::pitch, true, false, true);
    m.getTrack (4)->getDice().setFixedValueStepper (TQSequencerMode::pitch, 50, false, true, false);

    const auto c = State::capture (m);
    EXPECT_TRUE (c.lockMidiOutputNotes);
    EXPECT_EQ (c.outputNotes[4], (State::OutputNote { true, 50 }));
    // Track 0 was not touched: capture() takes its pair even though the fixed value is off, with
    // the initial note 60.
    EXPECT_EQ (c.outputNotes[0], (State::OutputNote { false, 60 }));
    tqtest::runMessageLoopFor (5);
}

// Dice and steps take the note by different rules. The dice gets it bounded to 0 to 127 in each
// case; a step gets it only when the note is in range and neither the track nor the step is
// locked. So 200 leaves 127 in the dice and 60 in the steps, while 36 on an unlocked track reaches
// the dice and all steps but the locked step 5.
TEST (StandaloneState, OutputNotesGoToTheDiceAndToTheUnlockedStepsInRange)
{
    struct Case { std::int32_t note; bool trackLocked; std::int32_t diceNote; bool stepsChange; };
    const Case cases[] = {
        { 36, false, 36, true },
        { 36, true, 36, false },      // a locked track keeps its steps; the dice holds the note
        { 127, false, 127, true },
        { 0, false, 0, true },
        { 200, false, 127, false },   // beyond the MIDI notes: bounded, no step written
        { 300, false, 127, false },   // not its low byte (44)
        { -1, false, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        TQProcessor p (false);
        auto& m = p.getManager();
        auto& track = *m.getTrack (2);
        // 70 differs from the initial 60 and from every note in the table, so a write to the
        // locked step cannot go unseen.
        track.setStepPitch (5, 70);
        track.setStepLock (5, true);
        track.setLockTrack (c.trackLocked);

        State::Content content;
        content.lockMidiOutputNotes = true;
        content.hasOutputNotes = true;
        content.outputNotes[2] = { true, c.note };
        State::applyOutputNotes (content, m);

        EXPECT_TRUE (m.getLockMidiOutputNotes());
        const auto lane = TQDice::laneIndex (TQSequencerMode::pitch);
        EXPECT_TRUE (track.getDice().isFixedValueActive ((TQSequencerMode) lane));
        EXPECT_EQ (track.getDice().getFixedValue ((TQSequencerMode) lane), c.diceNote);

        for (std::uint8_t i = 0; i < 32; ++i)
        {
            const int expected = i == 5 ? 70 : (c.stepsChange ? c.note : 60);
            EXPECT_EQ ((int) track.getStep (i).pitch, expected) << "step " << (int) i;
        }

        // The other tracks took their own (switched-off) pairs and kept their steps.
        EXPECT_FALSE (m.getTrack (0)->getDice().isFixedValueActive ((TQSequencerMode) lane));
        EXPECT_EQ ((int) m.getTrack (0)->getStep (0).pitch, 60);
        tqtest::runMessageLoopFor (5);
    }
}

TEST (StandaloneState, WithTheLockOffNoOutputNoteIsApplied)
{
    TQProcessor p (false);
    auto& m = p.getManager();

    auto content = sampleContent();
    // The sample has hasOutputNotes set and { true, 36 } for track 0, so the switched-off dice and
    // the 60 checked below depend on the lock alone.
    content.lockMidiOutputNotes = false;
    State::applyOutputNotes (content, m);

    const auto lane = TQDice::laneIndex (TQSequencerMode::pitch);
    EXPECT_FALSE (m.getLockMidiOutputNotes());
    EXPECT_FALSE (m.getTrack (0)->getDice().isFixedValueActive ((TQSequencerMode) lane));
    EXPECT_EQ ((int) m.getTrack (0)->getStep (0).pitch, 60);
    tqtest::runMessageLoopFor (5);
}
