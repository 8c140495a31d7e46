/*
 * Rolls a track from a small preset library written to disk and checks which parts of its pattern,
 * joins and sample change. The fixture writes one sample and four identical presets, files them in
 * the processor's preset manager and counts pattern events on the track under test. Patterns are
 * replaced before the roll call returns, so steps are checked at once, while samples arrive later
 * and need the message loop to run first. Because the presets are identical, the result does not
 * depend on which one is picked. The last two tests stand apart from this flow: one scores
 * hand-built patterns, the other starts whole processors.
 */
#include "TQMessageLoop.h"
#include "TQPresetLibraryWriter.h"
#include "TQRenderRig.h"
#include "TQProcessor.h"
#include "TQTrack.h"
#include "TQTrackRoll.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using Step = TQTrackBase::Step;
using Pattern = TQTrackBase::Pattern;

// Counts notifications, so a test can tell one event for a whole roll from one per step, or from
// none at all.
struct PatternEvents : TQTrack::Listener
{
    void patternChanged (bool) override   { ++patterns; }
    int patterns = 0;
};

// Compares whole steps as raw bytes, so a change in a lock, a join or a field that no test names
// still counts as a difference.
bool samePattern (const Pattern& a, const Pattern& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (Step)) != 0)
            return false;

    return true;
}

/** A preset pattern: every third step on, with its own pitch, volume, pan and density. */
tqtest::PresetContent sourcePreset (const juce::String& samplePath)
{
    tqtest::PresetContent c;

    for (auto& t : c.tracks)
    {
        // Turns on steps 0, 3, 6 up to 30, which makes 11 active steps. Other tests rely on that
        // count and on step 3 being on with pitch 64.
        for (int i = 0; i < 32; i += 3)
        {
            auto& s = t.steps[(size_t) i];
            s.active = true;
            s.pitch = 64;
            s.volume = 90;
            s.pan = -10;
            s.density = 2;
            s.flam = 3;
        }

        t.steps[1].lock = true;   // a stored lock never survives into a roll
        // On the straight grid only group 4, steps 16 to 19, has a different join from its
        // neighbours. That one difference shows whether a roll took the preset's joins.
        t.joinGroups[0] = { 4, 4, 4, 4, 2, 4, 4, 4 };
        t.samplePath = samplePath;
    }

    return c;
}

/** Presets in the shared library of the processor's own preset manager, removed again at
    the end so that other tests' first rolls stay on an empty library. */
struct TrackRoll : ::testing::Test
{
    // Order matters here: the sample must exist before the content can name its path, and the
    // content must be complete before it is written to the four presets. Complexity 40 is the
    // setting at which presets filed at level 2 are candidates.
    void SetUp() override
    {
        samplePaths = tqtest::PresetLibraryWriter::writeSamples (TQPaths::instance().getLibraryRoot(), 1, 5);
        content = sourcePreset (samplePaths[0]);
        addPresets (4, content);
        track.addListener (&events);
        manager.setGlobalComplexityPercentage (40, false, false);
    }

    // The listener has to go first, since events is destroyed before the processor that owns the
    // track. Running the loop briefly lets posted calls finish while the processor still exists.
    void TearDown() override
    {
        track.removeListener (&events);

        for (auto& k : written)
            presets.getPresetFile (k).deleteFile();

        tqtest::runMessageLoopFor (20);
    }

    /** count identical presets, filed at level 2 (so that the picker finds count candidates). */
    void addPresets (int count, const tqtest::PresetContent& c, const juce::String& stem = "Roll Source ")
    {
        for (int i = 0; i < count; ++i)
        {
            // Gives keys such as "URoll Source 0" to "URoll Source 3", which several tests spell
            // out to unindex or mark single presets. A change to the stem must be made there too.
            const auto key = "U" + stem + juce::String (i);
            // A failed assertion leaves only this helper, not the test that called it, and the key
            // is then not recorded for deletion.
            ASSERT_TRUE (tqtest::PresetLibraryWriter::writePreset (presets.getPresetFile (key), c));
            presets.indexPreset (key, 2, { 1, 255, 255 });
            written.push_back (key);
        }
    }

    // Track numbers count from one here, so the default 3 is the fixture's track at index 2, and 0
    // rolls all tracks.
    void roll (TQDiceMode mode = TQDiceMode::random, TQGenerationSelection selection = TQGenerationSelection::all,
               std::uint8_t trackNumber = 3)
    {
        // Through the single dice entry point, as the buttons, infinity and INSTANT roll.
        manager.getControlsManager().randomize (trackNumber, false, mode, selection);
    }

    // The processor must stay the first member: the references below are initialised from it in
    // declaration order, and it has to outlive them.
    TQProcessor processor;
    TQManager& manager = processor.getManager();
    TQPresetManager& presets = manager.getPresetManager();
    TQTrack& track = *manager.getTrack (2);
    PatternEvents events;
    std::vector<juce::String> samplePaths, written;
    tqtest::PresetContent content;
};
} // namespace

TEST_F (TrackRoll, RandomTakesTheStepsJoinsAndSampleOfTheSameTrack)
{
    // Volume and range get distinctive values first, because even a roll of everything must leave
    // them alone.
    track.setVolume (0.5f);
    track.setRange ({ 2, 20 });

    roll();

    const auto& expected = content.tracks[2].steps;

    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ (track.getStep (i).active, expected[(size_t) i].active) << i;
        EXPECT_EQ (track.getStep (i).flam, expected[(size_t) i].flam) << i;
        EXPECT_FALSE (track.getStep (i).lock) << i;
    }

    EXPECT_EQ (track.getStep (3).pitch, 64);
    EXPECT_EQ (track.getJoinGroups()[0][4], 2);
    EXPECT_EQ (track.getSettings().getVolume(), 0.5f);
    EXPECT_EQ (track.getRange(), (TQTrackRange { 2, 20 }));
    // The whole roll reports one change, not one per step, and the picked presets are let go once
    // it is over.
    EXPECT_EQ (events.patterns, 1);
    EXPECT_FALSE (presets.hasPickedPresets());

    // Loading finishes on the message loop, so the file can be compared only after the wait.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return track.getSample().isLoaded(); }));
    EXPECT_EQ (track.getSample().getFile().getFile(), TQPaths::instance().getLibraryRoot().getChildFile (samplePaths[0]));
}

// Two kinds of lock are covered. A locked track refuses both the direct remix and the dice roll
// and sends no event. A locked step lane fixes only the on/off states, so a remix has nothing to
// do, while a random roll still replaces pitch and the other lanes.
TEST_F (TrackRoll, LockedTracksAndLockedStepLanesAreLeftAlone)
{
    track.setLockTrack (true);
    const auto before = track.getSteps();
    track.randomizeAll (TQDiceMode::remix, TQGenerationSelection::pattern);
    roll();
    EXPECT_EQ (events.patterns, 0);
    EXPECT_TRUE (samePattern (track.getSteps(), before));

    track.setLockTrack (false);
    track.setStepActive (0, true);
    track.setStepActive (1, true);
    track.getDice().setLockSteps (true);
    // Restarts the count so that only the remix below is measured, not the edits that set it up.
    events.patterns = 0;

    track.randomizeAll (TQDiceMode::remix, TQGenerationSelection::pattern);
    EXPECT_EQ (events.patterns, 0);

    // RANDOM still takes the other lanes, every on/off state stays.
    const auto onOff = track.getSteps();
    roll();

    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (track.getStep (i).active, onOff[(size_t) i].active) << i;

    // Step 3 is off in the track and stays off, yet it takes the preset's pitch.
    EXPECT_EQ (track.getStep (3).pitch, 64);
}

TEST_F (TrackRoll, LockedStepsKeepAllTheirBytesAndTheirGroup)
{
    track.setStepActive (5, true);
    track.setStepPitch (5, 70);
    track.setStepLock (5, true);    // group 1 keeps its join (the preset changes group 4)
    track.setStepPitch (17, 50);
    // Step 17 is off, which shows that a lock protects a silent step as well.
    track.setStepLock (17, true);   // group 4: the preset's join differs, so the group stays

    const auto before = track.getSteps();
    const auto groupsBefore = track.getJoinGroups();
    roll();

    EXPECT_EQ (std::memcmp (&track.getStep (5), &before[5], sizeof (Step)), 0);
    EXPECT_EQ (track.getJoinGroups()[0][4], groupsBefore[0][4]);

    // One lock holds all four steps when the joins differ. The preset turns step 18 on, but it
    // must stay as it was because step 17 in the same group is locked.
    for (int i = 16; i < 20; ++i)
        EXPECT_EQ (std::memcmp (&track.getStep (i), &before[(size_t) i], sizeof (Step)), 0) << i;

    // Step 6 shares group 1 with locked step 5, but the joins there agree, so only step 5 is held
    // back and step 6 comes on.
    EXPECT_EQ (track.getStep (6).active, content.tracks[2].steps[6].active);
}

TEST_F (TrackRoll, SelectionsTakeOnlyTheirPart)
{
    // Step 1 is off in the preset, so it would go out if a sounds roll touched the pattern.
    track.setStepActive (1, true);
    const auto before = track.getSteps();
    const auto groups = track.getJoinGroups();

    roll (TQDiceMode::random, TQGenerationSelection::sounds);
    EXPECT_TRUE (samePattern (track.getSteps(), before));
    EXPECT_EQ (track.getJoinGroups(), groups);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return track.getSample().isLoaded(); }));

    // Clears the sample loaded by the first roll. Otherwise the final check could not tell an old
    // sample from a newly requested one.
    track.getSample().clearFile();
    const auto requests = track.getSample().getLoadGeneration();
    roll (TQDiceMode::random, TQGenerationSelection::pattern);
    EXPECT_EQ (track.getStep (3).pitch, 64);
    EXPECT_EQ (track.getSample().getLoadGeneration(), requests);   // no load was asked for
    ASSERT_TRUE (tqtest::deliverPostedCalls());
    EXPECT_FALSE (track.getSample().isLoaded());
}

TEST_F (TrackRoll, ComplexityZeroResetsThePatternButKeepsLockedSteps)
{
    manager.setGlobalComplexityPercentage (0, false, false);
    // Refiles the four presets from level 2 to level 1, so that complexity 0 has candidates to
    // pick from. The roll still needs one for its sample.
    presets.unindexPreset ("URoll Source 0", 2, { 1, 255, 255 });

    for (int i = 1; i < 4; ++i)
        presets.unindexPreset ("URoll Source " + juce::String (i), 2, { 1, 255, 255 });

    for (int i = 0; i < 4; ++i)
        presets.indexPreset ("URoll Source " + juce::String (i), 1, { 1, 255, 255 });

    track.setStepActive (8, true);
    track.setStepActive (9, true);
    track.setStepVolume (9, 33);
    track.setStepLock (9, true);

    roll();

    // Step 8 was on without a lock and is cleared. Step 9 is also on in the preset, with volume
    // 90, but its lock keeps the volume at 33. Step 3 is on in the preset and stays off, so the
    // pattern was reset rather than taken.
    EXPECT_FALSE (track.getStep (8).active);
    EXPECT_TRUE (track.getStep (9).active);
    EXPECT_EQ (track.getStep (9).volume, 33);
    EXPECT_TRUE (track.getStep (9).lock);
    EXPECT_FALSE (track.getStep (3).active);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return track.getSample().isLoaded(); }));
}

TEST_F (TrackRoll, LinearGroupAndLockedNotesAreRespected)
{
    auto& other = *manager.getTrack (5);
    other.setLinearGroupActive (true);
    track.setLinearGroupActive (true);
    other.setStepActive (3, true);
    track.setStepActive (3, false);
    // Locked notes keep each step's own pitch: step 6 is switched on by the preset, but plays 41
    // instead of the preset's 64.
    manager.setLockMidiOutputNotes (true);
    track.setStepPitch (6, 41);

    // Rolled alone, the track may not take step 3 that the other grouped track plays.
    roll (TQDiceMode::random, TQGenerationSelection::pattern, 3);
    EXPECT_FALSE (track.getStep (3).active);
    EXPECT_TRUE (track.getStep (6).active);
    EXPECT_EQ (track.getStep (6).pitch, 41);
}

// Checks the reset by itself first, where step 2 is locked and survives while step 10 is cleared,
// and then a roll of all tracks, which must keep step 2 on and locked too.
TEST_F (TrackRoll, LinearGroupResetBeforeARollOfAllTracksKeepsLockedSteps)
{
    auto& grouped = *manager.getTrack (6);
    grouped.setLinearGroupActive (true);
    grouped.setStepActive (2, true);
    grouped.setStepLock (2, true);
    grouped.setStepActive (10, true);

    grouped.resetKeepingLockedSteps();
    EXPECT_TRUE (grouped.getStep (2).active && grouped.getStep (2).lock);
    EXPECT_FALSE (grouped.getStep (10).active);

    roll (TQDiceMode::random, TQGenerationSelection::all, 0);
    EXPECT_TRUE (grouped.getStep (2).active && grouped.getStep (2).lock);
}

TEST_F (TrackRoll, AResetGivesEveryGroupWithoutALockedStepItsDefaultJoin)
{
    // Triplet groups 2 and 6 joined whole, then straight groups 1 and 6 joined whole, with
    // step 25 of straight group 6 locked.
    track.setTripletMode (true);
    track.cycleStepJoin (2, true);
    track.cycleStepJoin (6, true);
    track.setTripletMode (false);
    track.cycleStepJoin (1, true);
    track.cycleStepJoin (6, true);
    track.setStepLock (25, true);
    // These confirm the setup before the reset. A join of 1 turns four straight steps into one
    // block, so step 5 ends at step 7.
    ASSERT_EQ (track.getJoinGroups()[0][1], 1);
    ASSERT_EQ (track.getJoinGroups()[1][2], 1);
    ASSERT_EQ (track.getStep (5).joinEnd, 7);

    track.resetKeepingLockedSteps();

    // The locked step's group keeps its join on both grids; every other group is back to
    // groups of four and three.
    auto expected = TQTrackBase::defaultJoinGroups;
    // The join is kept by group index, so index 6 stays on the triplet grid as well, while triplet
    // group 2 goes back to its default.
    expected[0][6] = 1;
    expected[1][6] = 1;
    EXPECT_EQ (track.getJoinGroups(), expected);

    // After the reset steps 4 to 7 each start and end on themselves, while steps 24 to 27 below
    // remain one block.
    for (std::uint8_t i = 4; i < 8; ++i)
        EXPECT_TRUE (track.getStep (i).joinStart == i && track.getStep (i).joinEnd == i) << (int) i;

    for (std::uint8_t i = 24; i < 28; ++i)
        EXPECT_TRUE (track.getStep (i).joinStart == 24 && track.getStep (i).joinEnd == 27) << (int) i;

    EXPECT_TRUE (track.getStep (25).lock);
}

// Some rolls clear the pattern on the way, either at complexity 0 or for a linear group when all
// tracks are rolled. The cases go through each of these paths with the step and pitch lanes
// locked, and neither lane may change.
TEST_F (TrackRoll, ResetsInsideARollKeepTheLockedLanes)
{
    // Filed one level down, so that complexity 0 and 40 both find the four presets.
    for (auto& k : written)
    {
        presets.unindexPreset (k, 2, { 1, 255, 255 });
        presets.indexPreset (k, 1, { 1, 255, 255 });
    }

    // A smart roll picks from marked presets only, so the second case needs one.
    presets.setSmart ("URoll Source 1", true);

    struct Case
    {
        const char* name;
        TQDiceMode mode;
        std::uint8_t complexity;
        bool linearRollOfAll;   // the linear group's reset before a roll of all tracks
    };

    const Case cases[] {
        { "RANDOM at complexity 0", TQDiceMode::random, 0, false },
        { "SMART at complexity 0", TQDiceMode::smart, 0, false },
        { "linear group, roll of all tracks", TQDiceMode::random, 40, true },
    };

    for (const auto& c : cases)
    {
        // Lanes are unlocked while the pattern is set up and locked again just before the
        // snapshot, since locks would otherwise carry over from the previous case.
        track.getDice().setLockSteps (false);
        track.getDice().setLockPitch (false);
        track.setLinearGroupActive (c.linearRollOfAll);
        manager.setGlobalComplexityPercentage (c.complexity, false, false);
        tqtest::setActiveSteps (track, { 4, 13, 22 });

        // Gives the steps pitches 40 to 71, all different, so that pitches moved between steps
        // would show up too.
        for (int i = 0; i < 32; ++i)
            track.setStepPitch ((std::uint8_t) i, (std::uint8_t) (40 + i));

        track.setStepVolume (4, 30);
        track.getDice().setLockSteps (true);
        track.getDice().setLockPitch (true);
        const auto before = track.getSteps();

        roll (c.mode, TQGenerationSelection::pattern, c.linearRollOfAll ? 0 : 3);

        for (int i = 0; i < 32; ++i)
        {
            EXPECT_EQ (track.getStep (i).active, before[(size_t) i].active) << c.name << ", step " << i;
            EXPECT_EQ (track.getStep (i).pitch, before[(size_t) i].pitch) << c.name << ", step " << i;
        }

        // Step 4 is not one of the preset's steps with volume 90, so 100 is expected whether the
        // pattern was reset or taken from the preset.
        EXPECT_EQ (track.getStep (4).volume, 100) << c.name;   // the unlocked lanes were rolled
    }

    track.setLinearGroupActive (false);
    presets.setSmart ("URoll Source 1", false);
}

TEST_F (TrackRoll, RemixInTheLinearGroupWithNoFreeStepSwitchesNothingOn)
{
    auto& other = *manager.getTrack (5);
    other.setLinearGroupActive (true);
    track.setLinearGroupActive (true);

    for (int i = 0; i < 32; ++i)
        other.setStepActive ((std::uint8_t) i, true);   // the group holds every step

    tqtest::setActiveSteps (track, { 0, 4, 8, 12, 16, 20, 24, 28 });
    const auto before = track.getSteps();
    // The other track occupies all 32 steps, so the mask of steps this one may still use is empty.
    ASSERT_EQ (track.availabilityMask(), 0u);

    roll (TQDiceMode::remix, TQGenerationSelection::pattern);

    int active = 0;

    for (int i = 0; i < 32; ++i)
    {
        active += track.getStep (i).active ? 1 : 0;

        EXPECT_TRUE (before[(size_t) i].active || ! track.getStep (i).active) << i;
    }

    // A fifth of 8 steps is 1.6, taken as 1, which leaves 7.
    EXPECT_EQ (active, 7);   // a fifth (at least one) switched off, none switched on
}

TEST_F (TrackRoll, TheFewCandidatesRemixKeepsALockedStepsLane)
{
    // Leaves one candidate, which makes the roll vary the pattern after taking it. That second
    // stage must respect the step lane as well.
    for (int i = 1; i < 4; ++i)
        presets.unindexPreset ("URoll Source " + juce::String (i), 2, { 1, 255, 255 });

    tqtest::setActiveSteps (track, { 1, 2, 5, 30 });
    track.getDice().setLockSteps (true);
    const auto before = track.getSteps();

    // The variation is random, so several attempts make it less likely that a broken lock passes
    // by luck.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        roll (TQDiceMode::random, TQGenerationSelection::pattern);
        ASSERT_TRUE (presets.isFewCandidates());
        EXPECT_EQ (track.getStep (3).pitch, 64);   // the preset's other lanes were taken

        for (int i = 0; i < 32; ++i)
            EXPECT_EQ (track.getStep (i).active, before[(size_t) i].active) << attempt << ", step " << i;
    }
}

TEST_F (TrackRoll, AnUnreadablePresetLeavesTheTrackExactlyAsItWas)
{
    // Takes the good presets out of the index, so that a roll can pick only the broken ones.
    for (auto& k : written)
        presets.unindexPreset (k, 2, { 1, 255, 255 });

    auto broken = content;
    broken.omitPattern = true;   // join groups readable, steps missing
    addPresets (4, broken, "Roll Broken ");

    track.setStepActive (12, true);
    const auto before = track.getSteps();
    const auto groups = track.getJoinGroups();
    roll();

    // Both parts are compared, because the readable join groups must not be applied when the steps
    // cannot be.
    EXPECT_TRUE (samePattern (track.getSteps(), before));
    EXPECT_EQ (track.getJoinGroups(), groups);
    EXPECT_EQ (events.patterns, 1);
    // Waits for background jobs and then for the calls they posted. Without both, a sample still
    // on its way would go unnoticed.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return manager.getThreadPool().getNumJobs() == 0; }));
    ASSERT_TRUE (tqtest::deliverPostedCalls());
    EXPECT_FALSE (track.getSample().isLoaded());
}

TEST_F (TrackRoll, SmartUsesTheSmartSetAndFewCandidatesRemix)
{
    const auto before = track.getSteps();
    manager.rollTracks (3, false, TQDiceMode::smart, TQGenerationSelection::pattern);
    EXPECT_TRUE (samePattern (track.getSteps(), before));   // empty smart set
    // A roll that finds no candidate leaves the pattern as it was but still sends its one event.
    EXPECT_EQ (events.patterns, 1);

    presets.setSmart ("URoll Source 1", true);
    manager.rollTracks (3, false, TQDiceMode::smart, TQGenerationSelection::pattern);
    EXPECT_EQ (track.getStep (3).pitch, 64);

    // One candidate only: the new pattern is varied, keeping its number of active steps.
    for (int i = 1; i < 4; ++i)
        presets.unindexPreset ("URoll Source " + juce::String (i), 2, { 1, 255, 255 });

    // Summed over all attempts, as a single variation is not required to differ from the preset.
    int differences = 0;

    for (int attempt = 0; attempt < 5; ++attempt)
    {
        roll();
        EXPECT_TRUE (presets.isFewCandidates());
        int active = 0;

        for (int i = 0; i < 32; ++i)
        {
            active += track.getStep (i).active ? 1 : 0;
            differences += track.getStep (i).active != content.tracks[2].steps[(size_t) i].active ? 1 : 0;
        }

        EXPECT_EQ (active, 11);
    }

    EXPECT_GT (differences, 0);
    presets.setSmart ("URoll Source 1", false);
}

TEST_F (TrackRoll, ComplexityScoresOfPatterns)
{
    Pattern p {};

    // Makes every step its own block, so that joins do not affect the first score.
    for (int i = 0; i < 32; ++i)
        p[(size_t) i].joinStart = p[(size_t) i].joinEnd = (std::uint8_t) i;

    EXPECT_EQ (TQTrackBase::computeComplexity (p, { 0, 31 }), 0);

    for (int i = 0; i < 16; ++i)
        p[(size_t) i * 2].active = true;

    // The expected score is half the sum in the note, made whole: 8.58 halves to 4.29, which gives
    // 4. In the second pattern a sum of 4 gives 2.
    EXPECT_EQ (TQTrackBase::computeComplexity (p, { 0, 31 }), 4);   // 8 + 1/3 + 0.25
    EXPECT_EQ (TQTrackBase::computeComplexity (p, { 5, 5 }), 0);    // a single step

    Pattern q = {};
    const int on[] = { 0, 8, 16, 24 };
    const std::uint8_t pitches[] = { 60, 62, 64, 64 };

    // Steps 8 and 24 get volume 90, density 1 and pan 5, steps 0 and 16 get 100, 0 and 0, so each
    // of these lanes varies. The pitches hold three different values, with 64 repeated.
    for (int n = 0; n < 4; ++n)
    {
        auto& s = q[(size_t) on[n]];
        s.active = true;
        s.pitch = pitches[n];
        s.volume = n % 2 ? 90 : 100;
        s.density = (std::uint8_t) (n % 2);
        s.pan = (std::int8_t) (n % 2 ? 5 : 0);
    }

    EXPECT_EQ (TQTrackBase::computeComplexity (q, { 0, 31 }), 2);   // 2 + 1 + 0.5 + 0.25 + 0.25
}

// Needs no fixture, because the roll under test happens as a processor starts up. The first
// processor sees no user presets and stays silent, and its scope ends before the preset is
// written. The second must be created after the file exists in order to find it.
TEST (ManagerFirstRoll, TakesPatternsFromTheLibraryOnlyWhenItHoldsPresets)
{
    {
        TQProcessor empty;
        auto& track = *empty.getManager().getTrack (0);

        for (auto& s : track.getSteps())
            EXPECT_FALSE (s.active);

        EXPECT_TRUE (TQPaths::instance().presetsFolder.getChildFile ("Factory/Empty.tqp").existsAsFile());
    }

    const auto file = TQPaths::instance().presetsFolder.getChildFile ("User/First Roll.tqp");
    tqtest::PresetContent c;

    for (auto& t : c.tracks)
        for (int i = 0; i < 32; i += 2)
            t.steps[(size_t) i].active = true;

    // The level is stored in the file itself here, as nothing in this test files the preset by
    // hand.
    c.level = 4;
    ASSERT_TRUE (tqtest::PresetLibraryWriter::writePreset (file, c));

    {
        TQProcessor rolled;
        int active = 0;

        for (int t = 0; t < 8; ++t)
            for (auto& s : rolled.getManager().getTrack (t)->getSteps())
                active += s.active ? 1 : 0;

        // Sixteen even steps on each of eight tracks make 128.
        EXPECT_EQ (active, 8 * 16);   // one candidate: remixed, the count stays
        EXPECT_FALSE (rolled.getManager().getPresetManager().hasPickedPresets());
    }

    // Removes the preset so that later processors do not roll from it.
    file.deleteFile();
}
