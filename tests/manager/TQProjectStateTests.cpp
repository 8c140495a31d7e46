/*
 * Exercises saving and loading of the project state on three levels: a whole processor through its
 * host state calls, a manager through its preset calls, and a single track. The documents come
 * either from a live processor or from a hand-built minimal writer that lets a test leave out,
 * damage or overfill elements. The usual path is to set up one processor, save it, restore the
 * bytes into another and compare getters. Sample loads run on a thread pool and finish through the
 * message loop, so those tests pump the loop until a condition holds before they check. The
 * library root belongs to a process-wide singleton, so a test that moves it puts it back at its
 * end.
 */
#include "TQAudioFixtures.h"
#include "TQMessageLoop.h"
#include "TQPaths.h"
#include "TQProcessor.h"
#include "TQProjectState.h"
#include "TQTrack.h"
#include "TQTrackState.h"
#include "tqkElementTree.h"

#include "TQTestPopups.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace
{
using Ids = TQProjectState;
using TrackIds = TQTrackState;

juce::MemoryBlock stateOf (TQProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restore (TQProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// Lists the ids in the order the reader visits them, one level deep: a nested container adds its
// own id but not those of its children. This is what lets the order tests compare a whole level
// with one vector.
std::vector<std::uint32_t> idsOf (tqk::Reader& reader)
{
    std::vector<std::uint32_t> ids;
    reader.forEachElement ([&ids] (const tqk::Reader::ElementInfo& info) { ids.push_back (info.id); });
    return ids;
}

/** A document written by hand: every required element, with the chance to add to a track
    container, its step records and the root. */
struct HandWrittenState
{
    // Called inside each track container, before its pattern and dice, with the track index 0 to
    // 7. An empty function is skipped, as with the other two hooks.
    std::function<void (tqk::Writer&, int)> track;
    // Gets the step index but no track index, so the same 32 records go into all eight tracks.
    // Without it the records are written with no fields.
    std::function<void (size_t, tqk::RecordWriter&)> step;
    // Called on the root level after the tracks, the MIDI state and the genres, just before the
    // format version.
    std::function<void (tqk::Writer&)> root;
    // 2 is the version a processor writes itself; a test sets 3 to stand for a newer format.
    std::uint8_t version = 2;
    // When false, the MIDI container is left out, which makes the whole document unloadable.
    bool withMidi = true;

    juce::MemoryBlock write() const
    {
        juce::MemoryBlock block;

        {
            // The inner scope matters: JUCE's MemoryOutputStream lets its target block grow in
            // larger steps than needed and trims it to the written size when the stream goes away.
            // Returning the block from inside the scope could hand out unused bytes at its end.
            juce::MemoryOutputStream out (block, false);
            tqk::Writer w (out);

            for (int i = 0; i < 8; ++i)
            {
                auto t = w.beginElement (TrackIds::trackElementIds[(size_t) i]);

                if (track)
                    track (t, i);

                {
                    auto pattern = t.beginElement (TrackIds::patternId);
                    // All 32 records are written even without a step hook, so a test that doesn't
                    // care about steps still has a full array.
                    pattern.writeArray (TrackIds::stepArrayId, 32, [this] (size_t s, tqk::RecordWriter& r) { if (step) step (s, r); });
                    pattern.endElement();
                }

                // Empty but required: loading a whole track throws when the dice container is
                // absent.
                auto dice = t.beginElement (TrackIds::diceId);
                dice.endElement();
                t.endElement();
            }

            if (withMidi)
            {
                auto midi = w.beginElement (Ids::midiId);
                midi.endElement();
            }

            // A count of 0 writes a list without entries; the function only supplies the record
            // type, one byte per genre.
            w.writeList (Ids::genresId, [] (size_t) { return std::make_tuple ((std::uint8_t) 0); }, 0);

            if (root)
                root (w);

            w.write (Ids::formatVersionId, version);
            w.finish();
        }

        return block;
    }
};

struct ProjectState : ::testing::Test
{
    // Runs after the test body has returned, so its processors are gone by now. Calls still
    // waiting in the message queue are handled here rather than in the middle of the next test.
    void TearDown() override   { tqtest::runMessageLoopFor (5); }
};

/** The sample path that a saved state stores for a track. */
juce::String storedSamplePath (const juce::MemoryBlock& state, int trackIndex)
{
    // With false the stream reads straight from the caller's memory instead of a copy, so the
    // block must outlive both stream and reader. A temporary passed as the argument does, since it
    // lives until the full call expression ends.
    juce::MemoryInputStream in (state, false);
    tqk::Reader r (in);
    auto track = r.openContainer (TrackIds::trackElementIds[(size_t) trackIndex]);
    return track.read<juce::String> (TrackIds::samplePathId);
}

/** Keeps every thread of a pool busy, so that jobs added meanwhile wait in its queue. */
struct BusyPool
{
    // Returns only once the pool is full, so a job added after construction can't start before
    // destruction.
    explicit BusyPool (tqk::ThreadPool& p) : pool (p)
    {
        // One job per thread is enough because a job keeps its thread until the release: with four
        // threads, the count can reach 4 only when all four are held.
        for (int i = 0; i < pool.getNumThreads(); ++i)
            pool.addJob (std::function<void()> ([this] { ++running; released.wait(); ++finished; }));

        while (running.load() < pool.getNumThreads())
            juce::Thread::sleep (1);
    }

    // Lets the blocked jobs go and waits until the last has counted itself as finished. The jobs
    // use this object's members through the captured pointer, so returning earlier would let them
    // touch a destroyed event or counter.
    ~BusyPool()
    {
        released.signal();

        while (finished.load() < pool.getNumThreads())
            juce::Thread::sleep (1);
    }

    tqk::ThreadPool& pool;
    // Atomic because the pool's threads count up while the test's thread polls.
    std::atomic<int> running { 0 }, finished { 0 };
    // True makes the event manual-reset: it stays signalled, so a single signal frees all waiting
    // jobs. An auto-reset event would let just one through and the destructor would wait forever
    // on a pool with more threads.
    juce::WaitableEvent released { true };
};
} // namespace

//==============================================================================
TEST_F (ProjectState, WritesTheElementsInTheirOrder)
{
    TQProcessor p;
    // The tempo element is written only while host sync is off, so it has to be off for the full
    // list below.
    p.getPlayhead().setSyncToHost (false);
    auto block = stateOf (p);
    juce::MemoryInputStream in (block, false);
    tqk::Reader root (in);

    // The eight track containers come first, then the root values in the order of the loop below.
    // Comparing the whole vector catches an element that is missing, extra or moved.
    std::vector<std::uint32_t> expected (TrackIds::trackElementIds.begin(), TrackIds::trackElementIds.end());
    // The standalone program writes neither the output-notes lock nor the host sync flag.
    for (auto id : { Ids::performanceId, Ids::performanceModeId, Ids::snapshotsId, Ids::masterVolumeId, Ids::complexityId,
                     Ids::tempoId, Ids::editorHeightId, Ids::editorWidthId, Ids::selectedTrackId, Ids::sequencerModeId,
                     Ids::aiActiveId, Ids::currentPresetId, Ids::diceModeId, Ids::generationSelectionId, Ids::genresId,
                     Ids::midiId, Ids::productNameId, Ids::formatVersionId, Ids::productVersionId })
        expected.push_back (id);

    EXPECT_EQ (idsOf (root), expected);
    EXPECT_EQ (root.read<juce::String> (Ids::productNameId), "Tactera 4");
    EXPECT_EQ (root.read<std::uint8_t> (Ids::formatVersionId), 2);
    EXPECT_EQ (root.read<std::int32_t> (Ids::productVersionId), 0x40009);
    EXPECT_EQ (root.read<double> (Ids::tempoId), 120.0);

    // Elements are looked up by id, so the reader can still open this track after the calls above
    // have walked and read the root.
    auto track = root.openContainer (TrackIds::trackElementIds[3]);
    // Spelled out as numbers, so that a changed id constant fails here. Built from the constants,
    // the list would follow the change and still match, while older documents would no longer be
    // understood.
    const std::vector<std::uint32_t> trackOrder {
        0x96e382a7, 0xd6069f54, 0xe9634b4a, 0xb6ea1cd1, 0xfb8bc804, 0x790c294e, 0x2ee0698f, 0x4f55eeec, 0xbdb22cc3,
        0x4ed1f1d8, 0xc03183c0, 0x1ae8a63e, 0x6f8d1529, 0x77ec34af, 0xc8fe08a5, 0xcc0ea58f, 0x50cb222e, 0x43ad5579,
        0x4e66520a, 0x6c0868c3, 0xd4c27af4, 0x8117e053, 0x0205e0fd, 0xc75e4e61, 0xbe47abca, 0xadb24940, 0x82cb0e05,
        0x21506c05, 0x652b04df, 0x6a8e75aa, 0xf6a14f22, 0x873d0129, 0x5b37c0d6 };
    EXPECT_EQ (idsOf (track), trackOrder);
    EXPECT_EQ (track.read<std::uint8_t> (0x0205e0fd), 5);   // colour 2 + index

    auto dice = track.openContainer (TrackIds::diceId);
    const std::vector<std::uint32_t> diceOrder {
        0xf91d85e9, 0x06004226, 0x15e06e80, 0xc1c42804, 0x7bc69121, 0x29944119, 0x4af0c580, 0x13efcd6f, 0x16a3e984,
        0x4f921256, 0x139244b2, 0xa039d4df, 0x00121325, 0x9c2d8882, 0x9e476814, 0xd58eee98, 0x88899395, 0x7ff1e614,
        0xd75c6752 };
    EXPECT_EQ (idsOf (dice), diceOrder);
    EXPECT_EQ (dice.read<std::int32_t> (0x9e476814), 60);

    auto pattern = track.openContainer (TrackIds::patternId);
    int records = 0;
    pattern.readArray (TrackIds::stepArrayId, [&records] (size_t i, tqk::RecordReader& r)
    {
        EXPECT_EQ (r.getNumFields(), 9u);
        // A step that is not joined ends at itself, so record 7 must hold 7. The fallback 99 lies
        // outside 0 to 31 and can't match, so a missing field fails too.
        EXPECT_EQ (r.readOr<std::uint8_t> (TrackIds::stepJoinEndId, 99), (std::uint8_t) i);
        ++records;
    });
    // Guards the checks inside the callback, which would pass unnoticed if it were never called.
    EXPECT_EQ (records, 32);

    // Sync to host on: no tempo element.
    p.getPlayhead().setSyncToHost (true);
    auto synced = stateOf (p);
    juce::MemoryInputStream in2 (synced, false);
    tqk::Reader root2 (in2);
    EXPECT_FALSE (root2.findElement (Ids::tempoId).has_value());
}

TEST_F (ProjectState, RoundTripRestoresTracksDiceAndSettings)
{
    TQProcessor a;
    auto& m = a.getManager();
    auto& t = *m.getTrack (2);

    // The step's volume has no check of its own further down; it is covered by the final
    // comparison of the two saved states.
    TQTrackBase::Step hit;
    hit.active = true;
    hit.density = 3;
    hit.pitch = 40;
    hit.flam = 30;
    hit.volume = 90;
    hit.pan = -12;
    t.setStep (5, hit);
    t.setStepLock (9, true);
    t.setQuantization (5, true, false);
    t.setShuffle (40.0);
    t.setVolume (0.5f);
    t.setPan (-20);
    t.setDelay (100.0);
    t.setMute (true);
    t.setChokeGroup (3);
    t.setInfinity (true, true);
    t.setInfinityTimes (5, true);
    t.setIconName ("snare");
    t.setColourIndex (7);
    t.setRange ({ 4, 29 });
    t.cycleStepJoin (1, true);
    t.setFilterFrequency (900.0f, true, false);
    t.setFilterActive (true, true, false);
    t.setFilterType (TQFilterType::highPass);
    t.setBypass (TQSequencerMode::pan, true);
    t.setLockTrack (true);

    t.getDice().setLockDensity (true);
    t.getDice().setScaleRoot (7);
    t.getDice().setPitchScaleId (3);
    t.getDice().setFixedValueActive (TQSequencerMode::steps, true, false, false);
    t.getDice().setFixedValueStepper (TQSequencerMode::steps, 5, false, false, false);
    t.getDice().setFixedPitchRangeActive (true, false);
    t.getDice().setFixedPitchRangeStepper ({ 48, 60 }, false);

    m.setSelectedTrack (3);
    m.setSequencerMode (TQSequencerMode::pitch);
    m.rememberEditorSize (900, 700);
    m.setMasterVolume (0.5f);
    m.setGlobalComplexityPercentage (70, false, true);
    m.setDiceMode (TQDiceMode::smart);
    m.setGenerationSelection (TQGenerationSelection::pattern);
    // Sync goes off so that the tempo of 97 is written at all.
    a.getPlayhead().setSyncToHost (false);
    a.getPlayhead().setTempo (97.0);
    a.getPlayhead().setPerformanceMode (true);
    m.getMidiManager().setMidiImportNotes (4, 40);

    const auto saved = stateOf (a);

    TQProcessor b;
    // The sync flag is not part of this document, so the target has to be set by hand. If it were
    // syncing, its own saved state would lack the tempo element and the byte comparison at the end
    // would fail.
    b.getPlayhead().setSyncToHost (false);
    restore (b, saved);
    auto& n = b.getManager();
    auto& u = *n.getTrack (2);

    EXPECT_EQ (u.getStep (5).active, true);
    EXPECT_EQ (u.getStep (5).density, 3);
    EXPECT_EQ (u.getStep (5).pitch, 40);
    EXPECT_EQ (u.getStep (5).flam, 30);
    EXPECT_EQ (u.getStep (5).pan, -12);
    EXPECT_TRUE (u.getStep (9).lock);
    // A locked track keeps the note length, shuffle and delay it was saved with.
    EXPECT_TRUE (u.getSettings().isTrackLocked());
    EXPECT_EQ (u.getSettings().getQuantization(), 5);
    EXPECT_EQ (u.getSettings().getShuffle(), 40.0);
    EXPECT_EQ (u.getSettings().getDelay(), 100);
    EXPECT_EQ (u.getSettings().getVolume(), 0.5f);
    EXPECT_EQ (u.getSettings().getPan(), -20);
    EXPECT_TRUE (u.getSettings().isMuted());
    EXPECT_EQ (u.getSettings().getChokeGroup(), 3);
    EXPECT_TRUE (u.getSettings().isInfinityOn());
    EXPECT_EQ (u.getSettings().getInfinityTimes(), 5);
    EXPECT_EQ (u.getSettings().getIconName(), "snare");
    EXPECT_EQ (u.getSettings().getColourIndex(), 7);
    // Range and join groups are compared with the source track, which is still alive, and so with
    // what its setters really stored rather than with the arguments they were given.
    EXPECT_EQ (u.getRange(), t.getRange());
    EXPECT_EQ (u.getJoinGroups(), t.getJoinGroups());
    EXPECT_EQ (u.getStep (4).joinEnd, t.getStep (4).joinEnd);
    EXPECT_EQ (u.getSettings().getCutoff(), 900.0f);
    EXPECT_TRUE (u.getSettings().isFilterActive());
    // The settings give the filter type as a number; high pass is 2.
    EXPECT_EQ (u.getSettings().getFilterType(), 2);
    EXPECT_TRUE (u.getSettings().isPanBypassed());
    EXPECT_TRUE (u.getDice().isLaneLocked (TQSequencerMode::density));
    EXPECT_FALSE (u.getDice().isLaneLocked (TQSequencerMode::pan));
    EXPECT_EQ (u.getDice().getScaleRoot(), 7);
    EXPECT_EQ (u.getDice().getPitchScale().id, 3);
    EXPECT_TRUE (u.getDice().isFixedValueActive (TQSequencerMode::steps));
    EXPECT_EQ (u.getDice().getFixedValue (TQSequencerMode::steps), 5);
    EXPECT_TRUE (u.getDice().isFixedPitchRangeActive());
    EXPECT_EQ (u.getDice().getFixedPitchRange(), juce::Range<int> (48, 60));

    EXPECT_EQ (n.getSelectedTrack(), 3);
    EXPECT_EQ (n.getSequencerMode(), TQSequencerMode::pitch);
    EXPECT_EQ (n.getEditorWidth(), 900);
    EXPECT_EQ (n.getEditorHeight(), 700);
    EXPECT_EQ (n.getMasterVolume(), 0.5f);
    EXPECT_EQ (n.getGlobalComplexityPercentage(), 70);
    EXPECT_EQ (n.getDiceMode(), TQDiceMode::smart);
    EXPECT_EQ (n.getGenerationSelection(), TQGenerationSelection::pattern);
    EXPECT_EQ (b.getPlayhead().getTempo(), 97.0);
    EXPECT_TRUE (b.getPlayhead().isInPerformanceMode());
    EXPECT_EQ (n.getMidiManager().getMidiImportNotes()[4], 40);

    // Nothing is lost or added on the way: the second state is the first, byte for byte.
    EXPECT_EQ (stateOf (b), saved);
}

TEST_F (ProjectState, NewerFormatShowsThePopupAndChangesNothing)
{
    TQProcessor p;
    auto& m = p.getManager();
    // A marker the document would wipe: it stores every step as inactive and a master volume of
    // 0.1, so a partial load shows up as a cleared step or a changed volume.
    m.getTrack (0)->setStepActive (3, true);

    HandWrittenState doc;
    doc.version = 3;
    doc.root = [] (tqk::Writer& w) { w.write (Ids::masterVolumeId, 0.1f); };
    doc.step = [] (size_t, tqk::RecordWriter& r) { r.write (TrackIds::stepActiveId, false); };
    restore (p, doc.write());

    EXPECT_TRUE (m.getTrack (0)->getStep (3).active);
    EXPECT_EQ (m.getMasterVolume(), 0.9f);
    // Must be an ASSERT, since the next line takes the last popup of the list.
    ASSERT_FALSE (tqtest::popupMessages (m).isEmpty());
    EXPECT_EQ (tqtest::popupMessages (m).getLast().type, TQPopupType::newerVersion);
    // No reset means that the undo ring survives the refused document.
    EXPECT_EQ (m.getActionManager().getNumResets(), 0);
}

TEST_F (ProjectState, DocumentThatFailsHalfWayLeavesTheModelAsItWas)
{
    // Each of these lacks an element that is required after others have been read.
    std::vector<std::pair<const char*, HandWrittenState>> cases;

    HandWrittenState noMidi;
    noMidi.withMidi = false;
    cases.push_back ({ "no MIDI state", noMidi });

    HandWrittenState badLastTrack;
    // Tracks 0 to 6 are sound, so a loader that applied tracks one by one would have changed seven
    // of them before it met the bad one.
    badLastTrack.track = [] (tqk::Writer& w, int i)
    {
        // Eight bytes where a 32-bit float is expected: "wrong property size" on the last track.
        if (i == 7)
            w.write (TrackIds::volumeId, 0.5);
    };
    cases.push_back ({ "damaged last track", badLastTrack });

    // Taken by non-const reference because the loop adds the same step and root hooks to both
    // cases. Neither case uses those hooks itself, so nothing is overwritten.
    for (auto& [name, doc] : cases)
    {
        SCOPED_TRACE (name);
        // A new processor per case keeps a change left by the first from hiding in the second.
        TQProcessor p;
        auto& m = p.getManager();
        m.getTrack (0)->setStepActive (3, true);
        m.setSelectedTrack (2);
        m.getMidiManager().setMidiImportNotes (0, 50);

        doc.step = [] (size_t, tqk::RecordWriter& r) { r.write (TrackIds::stepActiveId, true); };
        doc.root = [] (tqk::Writer& w) { w.write (Ids::selectedTrackId, (std::uint8_t) 5); };
        restore (p, doc.write());

        // The document turns on all steps of all tracks and selects track 5. Step 0 staying off on
        // tracks 0 and 1, and the selection staying 2, shows that neither the tracks nor the root
        // values were applied.
        EXPECT_FALSE (m.getTrack (1)->getStep (0).active);
        EXPECT_TRUE (m.getTrack (0)->getStep (3).active);
        EXPECT_FALSE (m.getTrack (0)->getStep (0).active);
        EXPECT_EQ (m.getSelectedTrack(), 2);
        EXPECT_EQ (m.getMidiManager().getMidiImportNotes()[0], 50);
        EXPECT_EQ (m.getActionManager().getNumResets(), 0);
    }
}

TEST_F (ProjectState, HostileValuesAreBroughtIntoRange)
{
    HandWrittenState doc;
    doc.track = [] (tqk::Writer& w, int i)
    {
        // The C++ type passed to write decides the stored width, so the casts matter: a value of
        // the wrong size would make the whole load fail, and its range would never be tested.
        w.write (TrackIds::quantizationId, (TQSequencerMode) 200);
        w.write (TrackIds::shuffleId, std::numeric_limits<double>::quiet_NaN());
        w.write (TrackIds::volumeId, std::numeric_limits<float>::infinity());
        w.write (TrackIds::panId, (std::int8_t) -128);
        w.write (TrackIds::delayId, (std::int32_t) 100000);
        w.write (TrackIds::tuneId, (std::int32_t) -5000);
        w.write (TrackIds::filterTypeId, (TQSequencerMode) 9);
        w.write (TrackIds::cutoffId, -3.0f);
        w.write (TrackIds::resonanceId, 1.0e9f);
        w.write (TrackIds::colourIndexId, (std::uint8_t) 250);
        w.write (TrackIds::infinityTimesId, (std::uint8_t) 0);
        w.write (TrackIds::rangeStartId, (std::uint8_t) 200);
        w.write (TrackIds::rangeEndId, (std::uint8_t) 3);
        const std::array<std::uint8_t, 16> groups { 9, 0, 2, 4, 4, 4, 4, 4, 7, 1, 3, 3, 3, 3, 3, 3 };
        w.writeRaw (TrackIds::joinGroupsId, groups);

        // Only track 0 names a sample, so the popup at the end can come from this path alone.
        if (i == 0)
            w.write (TrackIds::samplePathId, "../../outside.wav");
    };
    doc.step = [] (size_t s, tqk::RecordWriter& r)
    {
        r.write (TrackIds::stepActiveId, true);
        r.write (TrackIds::stepDensityId, (std::uint8_t) 200);
        r.write (TrackIds::stepPitchId, (std::uint8_t) 255);
        r.write (TrackIds::stepFlamId, (std::uint8_t) 255);
        r.write (TrackIds::stepVolumeId, (std::uint8_t) 255);
        r.write (TrackIds::stepPanId, (std::int8_t) 127);
        r.write (TrackIds::stepJoinStartId, (std::uint8_t) (s + 3));   // does not bracket its step
        r.write (TrackIds::stepJoinEndId, (std::uint8_t) 250);
    };
    doc.root = [] (tqk::Writer& w)
    {
        w.write (Ids::selectedTrackId, (std::uint8_t) 77);
        w.write (Ids::sequencerModeId, (TQDiceMode) 40);
        w.write (Ids::diceModeId, (TQDiceMode) 9);
        w.write (Ids::complexityId, (std::uint8_t) 250);
        w.write (Ids::masterVolumeId, std::numeric_limits<float>::quiet_NaN());
        w.write (Ids::editorWidthId, (std::int32_t) -4);
        w.write (Ids::tempoId, 0.0);
    };

    // The outside file exists: it must still not be loaded.
    auto outside = TQPaths::instance().getLibraryRoot().getParentDirectory().getParentDirectory().getChildFile ("outside.wav");
    // Two levels above the library root is exactly where "../../outside.wav" leads. With the file
    // really there and readable, a failure to load it can't be put down to a missing file.
    ASSERT_TRUE (outside.getParentDirectory().createDirectory());
    ASSERT_TRUE (tqtest::writeAudioFile (outside, tqtest::makeClick (100), 44100.0));

    TQProcessor p;
    p.getPlayhead().setSyncToHost (false);
    restore (p, doc.write());
    auto& m = p.getManager();

    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE (i);
        auto& t = *m.getTrack (i);
        // Out-of-range input is treated in two ways. Numbers with a limit are clamped: 200 becomes
        // 7, a pan of -128 becomes -50, a delay of 100000 becomes 250, a cutoff of -3 becomes 20.
        // Values with no sensible nearest neighbour fall back to the default: a NaN shuffle gives
        // 0, an infinite volume gives 0.9 rather than the maximum, and colour 250 gives 2 plus the
        // track index.
        EXPECT_EQ (t.getSettings().getQuantization(), 7);
        EXPECT_EQ (t.getSettings().getShuffle(), 0.0);
        EXPECT_EQ (t.getSettings().getVolume(), 0.9f);
        EXPECT_EQ (t.getSettings().getPan(), -50);
        EXPECT_EQ (t.getSettings().getDelay(), 250);
        EXPECT_EQ (t.getSettings().getFilterType(), 0);
        EXPECT_EQ (t.getSettings().getCutoff(), 20.0f);
        EXPECT_EQ (t.getSettings().getResonance(), 15.0f);
        EXPECT_EQ (t.getSettings().getColourIndex(), 2 + i);
        EXPECT_GE (t.getSettings().getInfinityTimes(), 1);
        // The stored range is reversed, 200 to 3. The test fixes no exact result, only that the
        // range is in order and ends within the 32 steps.
        EXPECT_LE (t.getRange().start, t.getRange().end);
        EXPECT_LE (t.getRange().end, 31);

        // The first row may hold groups 1 to 4, the second only 1 or 3. The stored bytes include
        // 0, 7 and 9, which must not survive in either.
        for (auto g : t.getJoinGroups()[0]) EXPECT_TRUE (g >= 1 && g <= 4);
        for (auto g : t.getJoinGroups()[1]) EXPECT_TRUE (g == 1 || g == 3);

        for (int s = 0; s < 32; ++s)
        {
            const auto& step = t.getStep (s);
            EXPECT_LE (step.density, 5);
            EXPECT_LE (step.pitch, 127);
            EXPECT_LE (step.flam, 120);
            EXPECT_LE (step.volume, 127);
            EXPECT_EQ (step.pan, 50);
            // A join that doesn't enclose its step is dropped and the step stands alone: step 0
            // was stored as 3 to 250 and comes back as 0 to 0.
            EXPECT_EQ (step.joinStart, s);
            EXPECT_EQ (step.joinEnd, s);
        }
    }

    // Indices and modes fall back instead of being clamped: track 77 gives 0, not 7. The
    // complexity is a plain percentage, so 250 is clamped to 100. The NaN volume, the negative
    // width and the zero tempo take their defaults.
    EXPECT_EQ (m.getSelectedTrack(), 0);
    EXPECT_EQ (m.getSequencerMode(), TQSequencerMode::steps);
    EXPECT_EQ (m.getDiceMode(), TQDiceMode::random);
    EXPECT_EQ (m.getGlobalComplexityPercentage(), 100);
    EXPECT_EQ (m.getMasterVolume(), 0.9f);
    EXPECT_EQ (m.getEditorWidth(), 1024);
    EXPECT_EQ (p.getPlayhead().getTempo(), 120.0);

    // The path that climbs out of the library is reported missing and never loaded.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return ! tqtest::popupMessages (m).isEmpty(); }));
    EXPECT_FALSE (m.getTrack (0)->getSample().isLoaded());
    EXPECT_EQ (tqtest::popupMessages (m).getLast().type, TQPopupType::missingSamples);
    outside.deleteFile();
}

TEST_F (ProjectState, PerformanceModeStaysOffWithoutItsElement)
{
    TQProcessor p;
    // Switched on first, so that the off state at the end can only come from the load: a missing
    // element means off, not unchanged.
    p.getPlayhead().setPerformanceMode (true);
    restore (p, HandWrittenState().write());
    EXPECT_FALSE (p.getPlayhead().isInPerformanceMode());
}

TEST_F (ProjectState, SampleLoadsFromTheLibraryAndKeepsItsWindow)
{
    const auto root = TQPaths::instance().getLibraryRoot();
    const auto file = root.getChildFile ("Factory Samples").getChildFile ("Kits").getChildFile ("kick.wav");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (tqtest::writeAudioFile (file, tqtest::makeClick (4000), 44100.0));

    TQProcessor a;
    auto& sample = a.getManager().getTrack (1)->getSample();
    sample.loadFile (tqk::File (file), false);
    // The load is asynchronous; the window is set only after the sample has arrived.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return sample.isLoaded(); }));
    sample.setEndPosition (0.95, juce::sendNotification);
    sample.setStartPosition (0.85, juce::sendNotification);
    const auto saved = stateOf (a);

    {
        juce::MemoryInputStream in (saved, false);
        tqk::Reader r (in);
        auto track = r.openContainer (TrackIds::trackElementIds[1]);
        // A file below the library root is stored relative to it, with forward slashes. A file
        // elsewhere keeps its full path.
        EXPECT_EQ (track.read<juce::String> (TrackIds::samplePathId), "Factory Samples/Kits/kick.wav");
    }

    // The same file stays loaded while its window moves to one wholly after the current one.
    sample.setStartPosition (0.1, juce::sendNotification);
    // The start had to move first: an end of 0.3 with the start still at 0.85 would lie before it.
    sample.setEndPosition (0.3, juce::sendNotification);
    // Going from 0.1-0.3 to 0.85-0.95 needs the opposite order, as a start of 0.85 lies beyond the
    // old end of 0.3. This would expose a loader that sets the start first and has it limited by
    // the old end. No waiting is needed, because the file is already loaded.
    restore (a, saved);
    EXPECT_DOUBLE_EQ (sample.getStartPosition(), 0.85);
    EXPECT_DOUBLE_EQ (sample.getEndPosition(), 0.95);

    // A fresh instance finds the file again from the relative path.
    TQProcessor b;
    restore (b, saved);
    auto& other = b.getManager().getTrack (1)->getSample();
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return other.isLoaded(); }));
    EXPECT_EQ (other.getFile().getFile(), file);
    EXPECT_DOUBLE_EQ (other.getStartPosition(), 0.85);
    EXPECT_DOUBLE_EQ (other.getEndPosition(), 0.95);

    // A stored path that names a folder is missing, not loaded.
    HandWrittenState doc;
    doc.track = [] (tqk::Writer& w, int i) { if (i == 5) w.write (TrackIds::samplePathId, "Factory Samples/Kits"); };
    // Counted beforehand so that the wait below ends on a new popup and not on one left from an
    // earlier restore.
    const auto reported = tqtest::popupMessages (b.getManager()).size();
    restore (b, doc.write());
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return tqtest::popupMessages (b.getManager()).size() > reported; }));
    EXPECT_FALSE (b.getManager().getTrack (5)->getSample().isLoaded());
    EXPECT_EQ (tqtest::popupMessages (b.getManager()).getLast().type, TQPopupType::missingSamples);

    // Two levels up from the file is "Factory Samples", so the whole folder made for this test
    // goes.
    file.getParentDirectory().getParentDirectory().deleteRecursively();
}

TEST_F (ProjectState, StoredGenresReplaceTheSelection)
{
    // A genre can be selected once a preset carries it.
    auto fileGenres = [] (TQPresetManager& presets) { presets.indexPreset ("Ugenres", 2, { 2, 5, 9 }); };

    TQProcessor a;
    fileGenres (a.getManager().getPresetManager());
    a.getManager().getPresetManager().toggleGenreRandomTag (2, true);
    a.getManager().getPresetManager().toggleGenreRandomTag (9, true);
    const auto saved = stateOf (a);

    TQProcessor b;
    auto& presets = b.getManager().getPresetManager();
    fileGenres (presets);
    // Genre 5 is selected only in the target. The result 2 and 9, without 5, shows that the stored
    // list replaces the selection instead of being added to it.
    presets.toggleGenreRandomTag (5, true);
    restore (b, saved);

    std::vector<int> selected;
    for (const auto& [genre, on] : presets.getGenreTags())
        if (on)
            selected.push_back (genre);

    EXPECT_EQ (selected, std::vector<int> ({ 2, 9 }));
    EXPECT_TRUE (b.getManager().isAiActive());

    // A document without genres clears the selection.
    restore (b, HandWrittenState().write());
    for (const auto& [genre, on] : presets.getGenreTags())
        EXPECT_FALSE (on) << (int) genre;
}

namespace
{
// Saves in the preset form, chosen by the true argument, which leaves out the selected track, the
// MIDI state and the genres.
juce::MemoryBlock presetOf (TQManager& m)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    tqk::Writer w (out);
    m.saveState (w, true);
    w.finish();
    return block;
}

// Calls the manager directly instead of going through the processor, because only this call takes
// a loading mode.
void loadPreset (TQManager& m, const juce::MemoryBlock& block, LoadingMode mode)
{
    juce::MemoryInputStream in (block, false);
    tqk::Reader r (in);
    m.loadState (r, true, mode);
}
} // namespace

TEST_F (ProjectState, PresetModesApplyTheirPartOnly)
{
    // The source changes one value from each part that a mode can pick: a step for the pattern,
    // the volume for the mix, the cutoff for the sound, the scale root for the dice and the master
    // volume for the globals.
    TQProcessor a;
    auto& src = *a.getManager().getTrack (0);
    src.setStepActive (6, true);
    src.setVolume (0.4f);
    src.setFilterFrequency (3000.0f, true, false);
    src.getDice().setScaleRoot (4);
    a.getManager().setMasterVolume (0.2f);
    // Not carried by a preset; a new manager must still have track 0 selected after the full load
    // below.
    a.getManager().setSelectedTrack (5);
    const auto preset = presetOf (a.getManager());

    {
        juce::MemoryInputStream in (preset, false);
        tqk::Reader r (in);
        EXPECT_FALSE (r.findElement (Ids::selectedTrackId).has_value());
        EXPECT_FALSE (r.findElement (Ids::midiId).has_value());
        EXPECT_FALSE (r.findElement (Ids::genresId).has_value());
        EXPECT_TRUE (r.findElement (Ids::masterVolumeId).has_value());
    }

    // Sounds only: the filter comes, the pattern, mix, dice and globals stay.
    TQProcessor b;
    auto& m = b.getManager();
    auto& t = *m.getTrack (0);
    loadPreset (m, preset, LoadingMode::samplePartOnly);
    EXPECT_EQ (t.getSettings().getCutoff(), 3000.0f);
    EXPECT_FALSE (t.getStep (6).active);
    // 0.9 is the volume of an untouched track, while the preset holds 0.4.
    EXPECT_EQ (t.getSettings().getVolume(), 0.9f);
    EXPECT_EQ (t.getDice().getScaleRoot(), 0);
    EXPECT_EQ (m.getMasterVolume(), 0.9f);

    // Everything but the sounds: the pattern and mix come, the filter and dice stay.
    TQProcessor c;
    auto& n = c.getManager();
    auto& u = *n.getTrack (0);
    loadPreset (n, preset, LoadingMode::allButSample);
    EXPECT_TRUE (u.getStep (6).active);
    EXPECT_EQ (u.getSettings().getVolume(), 0.4f);
    EXPECT_EQ (u.getSettings().getCutoff(), 150.0f);
    EXPECT_EQ (u.getDice().getScaleRoot(), 0);
    EXPECT_EQ (n.getMasterVolume(), 0.9f);

    // A whole preset brings the globals it carries, not the host-only ones, and keeps the undo ring.
    loadPreset (n, preset, LoadingMode::everything);
    // This manager already has the pattern and mix from the previous load, so only the dice and
    // the master volume show what the full mode adds.
    EXPECT_EQ (u.getDice().getScaleRoot(), 4);
    EXPECT_EQ (n.getMasterVolume(), 0.2f);
    EXPECT_EQ (n.getSelectedTrack(), 0);
    EXPECT_EQ (n.getActionManager().getNumResets(), 0);
}

TEST_F (ProjectState, DiceSettingsAnnounceAsTheyLoad)
{
    // Records lock changes by lane number, in order of arrival, and only counts the other
    // announcements.
    struct DiceLog : TQDice::Listener
    {
        void lockChanged (std::uint8_t, TQSequencerMode lane, bool) override          { locks.push_back ((int) lane); }
        void scaleRootChanged (std::uint8_t, std::uint8_t) override                  { ++roots; }
        void pitchScaleChanged (std::uint8_t, TQScale) override                      { ++scales; }
        void fixedValueChanged (std::uint8_t, TQSequencerMode, std::int32_t, bool) override { ++values; }
        std::vector<int> locks;
        int roots = 0, scales = 0, values = 0;
    };

    TQProcessor a;
    auto& dice = a.getManager().getTrack (0)->getDice();
    dice.setLockDensity (true);
    dice.setLockPan (true);
    dice.setScaleRoot (7);
    dice.setPitchScaleId (3);
    dice.setFixedValueStepper (TQSequencerMode::pitch, 48, false, false, false);
    const auto saved = stateOf (a);

    TQProcessor b;
    auto& other = b.getManager().getTrack (0)->getDice();
    DiceLog log;
    other.addListener (&log);
    restore (b, saved);
    // Waits for the expected locks without failing by itself; the checks that follow report the
    // difference if they never arrive.
    tqtest::settleUntil ([&] { return (log.locks) == ((std::vector<int> { 1, 4 })); });
    EXPECT_EQ (log.locks, (std::vector<int> { 1, 4 }));
    EXPECT_EQ (log.roots, 1);
    EXPECT_EQ (log.scales, 1);
    // Only one fixed value was changed, yet five are announced: a load announces fixed values
    // whether or not they differ.
    EXPECT_EQ (log.values, 5);
    EXPECT_EQ (other.getFixedValue (TQSequencerMode::pitch), 48);

    restore (b, saved);
    // The same state again: locks and scale root are already as stored and stay silent, while the
    // fixed values are announced once more, 5 + 5 = 10.
    EXPECT_EQ (log.locks.size(), 2u);
    EXPECT_EQ (log.roots, 1);
    EXPECT_EQ (log.values, 10);

    // While the output notes are locked the stored pitch value is not taken.
    other.setFixedValueStepper (TQSequencerMode::pitch, 60, false, true, true);
    // The target holds 60 and the document 48, so the number read afterwards tells which one won.
    b.getManager().setLockMidiOutputNotes (true);
    restore (b, saved);
    EXPECT_EQ (other.getFixedValue (TQSequencerMode::pitch), 60);
    // The log is declared after the processor and so is destroyed before it; left registered, it
    // would leave the dice with a dangling pointer.
    other.removeListener (&log);
}

TEST_F (ProjectState, TrackAndDiceElementsRoundTripThroughTheTrack)
{
    TQProcessor a;
    auto& t = *a.getManager().getTrack (6);
    t.setStepActive (11, true);
    t.setInfinityTimes (5, true);
    t.getDice().setScaleRoot (3);

    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out (block, false);
        tqk::Writer w (out);
        auto element = w.beginElement (TrackIds::trackElementIds[6]);
        // The track writes its contents only. Opening and closing the container around them is the
        // caller's job, just as loading expects a reader that is already inside it.
        t.saveState (element);
        element.endElement();
        w.finish();
    }

    TQProcessor b;
    auto& u = *b.getManager().getTrack (6);
    juce::MemoryInputStream in (block, false);
    tqk::Reader r (in);
    auto element = r.openContainer (TrackIds::trackElementIds[6]);
    u.loadState (element, LoadingMode::everything);
    EXPECT_TRUE (u.getStep (11).active);
    EXPECT_EQ (u.getSettings().getInfinityTimes(), 5);
    EXPECT_EQ (u.getDice().getScaleRoot(), 3);

    // Without the dice container the element is refused before anything changes.
    u.setStepActive (11, false);
    juce::MemoryBlock noDice;
    {
        juce::MemoryOutputStream out (noDice, false);
        tqk::Writer w (out);
        // There is no track container here: the root of this document is passed to the track as
        // its element. The pattern has a single record, enough to see whether step 0 is touched.
        auto pattern = w.beginElement (TrackIds::patternId);
        pattern.writeArray (TrackIds::stepArrayId, 1, [] (size_t, tqk::RecordWriter& rw) { rw.write (TrackIds::stepActiveId, true); });
        pattern.endElement();
        w.write (TrackIds::volumeId, 0.1f);
        w.finish();
    }

    juce::MemoryInputStream in2 (noDice, false);
    tqk::Reader r2 (in2);
    EXPECT_THROW (u.loadState (r2, LoadingMode::everything), tqk::SerializationElementNotFoundError);
    // The document holds a volume of 0.1 and an active step 0. Neither has been applied when the
    // exception arrives, so the required containers must be looked up before the first change.
    EXPECT_EQ (u.getSettings().getVolume(), 0.9f);
    EXPECT_FALSE (u.getStep (0).active);

    // Everything but the sound needs no dice.
    juce::MemoryInputStream in3 (noDice, false);
    // A new stream and reader over the same bytes, so that the failed attempt has no influence on
    // this one.
    tqk::Reader r3 (in3);
    u.loadState (r3, LoadingMode::allButSample);
    EXPECT_EQ (u.getSettings().getVolume(), 0.1f);
    EXPECT_TRUE (u.getStep (0).active);
}

TEST_F (ProjectState, ASampleMissingAtSaveTimeKeepsItsStoredPath)
{
    tqtest::TempFolder folder;
    const auto file = folder.file ("away.wav");
    ASSERT_TRUE (tqtest::writeAudioFile (file, tqtest::makeClick (2000), 44100.0));

    TQProcessor a;
    auto& sample = a.getManager().getTrack (2)->getSample();
    sample.loadFile (tqk::File (file), false);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return sample.isLoaded(); }));

    ASSERT_TRUE (file.deleteFile());   // its drive is gone
    const auto saved = stateOf (a);
    // The temporary folder is not below the library root, so the full path is stored. It must come
    // from the sample's own record of its file, since the file can no longer be found on disk.
    EXPECT_EQ (storedSamplePath (saved, 2), file.getFullPathName());

    // Reopened while the file is still away, the track reports it missing.
    TQProcessor b;
    restore (b, saved);
    tqtest::settleUntil ([&] { return ! tqtest::popupMessages (b.getManager()).isEmpty(); });
    const auto& popups = tqtest::popupMessages (b.getManager());
    ASSERT_FALSE (popups.isEmpty());
    EXPECT_EQ (popups.getLast().type, TQPopupType::missingSamples);
    EXPECT_TRUE (popups.getLast().text.contains ("away.wav"));
}

TEST_F (ProjectState, AStateSavedWhileASampleLoadsNamesTheRequestedFile)
{
    tqtest::TempFolder folder;
    const auto first = folder.file ("first.wav");
    const auto second = folder.file ("second.wav");
    const auto junk = folder.file ("junk.wav");
    ASSERT_TRUE (tqtest::writeAudioFile (first, tqtest::makeClick (2000), 44100.0));
    ASSERT_TRUE (tqtest::writeAudioFile (second, tqtest::makeClick (2000), 44100.0));
    // The file exists but can't be decoded, so its load fails in the job and not because the path
    // is missing.
    ASSERT_TRUE (junk.replaceWithText ("not audio"));

    TQProcessor p;
    auto& sample = p.getManager().getTrack (4)->getSample();
    auto& pool = p.getManager().getThreadPool();
    // Saves the state anew on each call, so it shows what would be stored at that very moment.
    const auto stored = [&] { return storedSamplePath (stateOf (p), 4); };

    {
        // While this lives, loads are requested but can't run, which makes the moment between
        // request and result last as long as the checks need.
        const BusyPool busy (pool);

        sample.loadFile (tqk::File (first), false);
        EXPECT_EQ (stored(), first.getFullPathName());    // the load waits: the request is stored
        sample.loadFile (tqk::File (second), false);
        EXPECT_EQ (stored(), second.getFullPathName());   // a newer request replaces it
        sample.clearFile();
        EXPECT_EQ (stored(), "");                         // clearing drops it
        // Left waiting on purpose: the end of the scope frees the pool, and this request is the
        // one that gets loaded.
        sample.loadFile (tqk::File (second), false);
    }

    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return sample.isLoaded(); }));
    EXPECT_EQ (stored(), second.getFullPathName());

    {
        const BusyPool busy (pool);
        sample.loadFile (tqk::File (junk), false);
        // The second file is still loaded here, yet the junk file is stored: a waiting request
        // goes before the current file.
        EXPECT_EQ (stored(), junk.getFullPathName());
    }

    // A failed load leaves neither a file nor a request behind.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return pool.getNumJobs() == 0; }));
    // An empty pool only means that the job has ended. Its result reaches the sample through a
    // posted call, which has to be delivered before the checks.
    ASSERT_TRUE (tqtest::deliverPostedCalls());
    EXPECT_FALSE (sample.isLoaded());
    EXPECT_EQ (stored(), "");
}

// The same stored path, loaded again after the library root moved, names the file below the
// new root; below a root without it, the file is missing and the loaded one stays.
TEST_F (ProjectState, TheSameStoredSamplePathFollowsTheLibraryRoot)
{
    const auto oldRoot = TQPaths::instance().getLibraryRoot();
    const auto base = oldRoot.getParentDirectory().getChildFile ("tq-moving-roots");
    const juce::File roots[] { base.getChildFile ("first"), base.getChildFile ("second"), base.getChildFile ("empty") };

    // Only the first two roots get the file. Their lengths differ, 3000 and 4000 samples, so the
    // two are not the same audio under different names.
    for (int i = 0; i < 2; ++i)
    {
        const auto file = roots[i].getChildFile ("Kits/kick.wav");
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (tqtest::writeAudioFile (file, tqtest::makeClick (3000 + 1000 * i), 44100.0));
    }

    ASSERT_TRUE (roots[2].createDirectory());

    HandWrittenState doc;
    doc.track = [] (tqk::Writer& w, int i) { if (i == 2) w.write (TrackIds::samplePathId, "Kits/kick.wav"); };
    const auto state = doc.write();

    // One processor is used throughout, so every load after the first meets a sample that is
    // already there.
    TQProcessor p;
    auto& sample = p.getManager().getTrack (2)->getSample();

    for (int i = 0; i < 2; ++i)
    {
        TQPaths::instance().setLibraryRoot (roots[i]);

        // Twice under each root: the second load keeps the file loaded by the first.
        for (int pass = 0; pass < 2; ++pass)
        {
            restore (p, state);
            // Being loaded is not enough as a condition: in the second round the file from the
            // first root still satisfies it, and the wait would end before the new one arrives.
            ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return sample.isLoaded() && sample.getFile().getFile().isAChildOf (roots[i]); }));
            EXPECT_EQ (sample.getFile().getFile(), roots[i].getChildFile ("Kits/kick.wav"));
        }
    }

    const auto popupsBefore = tqtest::popupMessages (p.getManager()).size();
    TQPaths::instance().setLibraryRoot (roots[2]);
    restore (p, state);
    tqtest::settleUntil ([&] { return (tqtest::popupMessages (p.getManager()).size()) == (popupsBefore + 1); });
    // The wait above ends as soon as one more popup is there or gives up without failing; this
    // check makes sure that exactly one was added.
    EXPECT_EQ (tqtest::popupMessages (p.getManager()).size(), popupsBefore + 1);
    EXPECT_EQ (tqtest::popupMessages (p.getManager()).getLast().type, TQPopupType::missingSamples);
    EXPECT_EQ (tqtest::popupMessages (p.getManager()).getLast().text, roots[2].getChildFile ("Kits/kick.wav").getFullPathName());
    // A missing file doesn't unload the current one: the sample from the second root stays.
    EXPECT_EQ (sample.getFile().getFile(), roots[1].getChildFile ("Kits/kick.wav"));

    // The root is shared by the whole process, so later tests would otherwise look for their
    // samples in a deleted folder.
    TQPaths::instance().setLibraryRoot (oldRoot);
    base.deleteRecursively();
}
