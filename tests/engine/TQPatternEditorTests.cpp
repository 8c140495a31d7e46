/*
 * Exercises the edits a track makes to its 32 steps: remixing, templates, resetting, copying,
 * shifting, pitch fitting and joining. Most tests load a pattern into a track, run one edit and
 * read the steps back; the remix and template tests hand over a bare pattern instead, and the
 * track rewrites it in place. Small helpers build patterns and reduce them to lists of active step
 * numbers, so one comparison covers all 32 steps. The last test runs edits and copies on three
 * threads at once.
 */
#include "TQMessageLoop.h"
#include "TQProcessor.h"
#include "TQTrack.h"
#include "TQTrackTestAccess.h"
#include "TQJoiningThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using Step = TQTrackBase::Step;

// Counts callbacks, so a test can show that a refused edit stays silent as well as that a
// successful one reports.
struct Recorder : TQTrack::Listener
{
    void patternChanged (bool) override                          { ++patterns; }
    void lockStepsChanged (std::uint8_t, bool) override          { ++lockSteps; }
    void stepsRandomized (std::uint8_t) override                 { ++randomized; }
    void quantizationChanged (std::uint8_t, TQNoteLength q) override { lengths.push_back (q); }
    int patterns = 0, lockSteps = 0, randomized = 0;
    std::vector<int> lengths;
};

// A test's own locals, listeners included, are gone before this fixture is torn down, so each
// listener has to be removed within its test.
struct PatternEdits : ::testing::Test
{
    // The destructor body runs before the members are destroyed, so messages still queued are
    // delivered while the processor exists.
    ~PatternEdits() override   { tqtest::runMessageLoopFor (5); }

    // Counts from 0 and dereferences the manager's pointer unchecked, so the index must name an
    // existing track.
    TQTrack& track (int i)   { return *processor.getManager().getTrack (i); }

    // The numbers come out in ascending order, so expected lists must be written in that order
    // too.
    std::vector<int> active (const TQTrackBase::Pattern& steps) const
    {
        std::vector<int> result;
        for (int i = 0; i < 32; ++i)
            if (steps[(size_t) i].active)
                result.push_back (i);
        return result;
    }

    std::vector<int> active (int t)   { return active (track (t).getSteps()); }

    static TQTrackBase::Pattern pattern (std::initializer_list<int> on, std::initializer_list<int> locked = {})
    {
        TQTrackBase::Pattern p;
        // A step that starts and ends its own span is unjoined; each step begins that way here.
        for (std::uint8_t i = 0; i < 32; ++i)
            p[i].joinStart = p[i].joinEnd = i;
        for (auto i : on)
            p[(size_t) i].active = true;
        for (auto i : locked)
            p[(size_t) i].lock = true;
        return p;
    }

    TQProcessor processor;
};
} // namespace

TEST_F (PatternEdits, RemixMovesAFifthOfTheActiveSteps)
{
    // The remix picks at random, so the properties are checked over many rounds rather than one
    // exact result.
    for (int round = 0; round < 20; ++round)
    {
        // Ten active unlocked steps: two move, so ten stay active.
        auto p = pattern ({ 0, 2, 4, 6, 8, 10, 12, 14, 16, 18 }, { 1 });
        track (0).remixPattern (p.data(), 0);
        EXPECT_EQ (active (p).size(), 10u);
        // Step 1 is locked and off, so no hit may land on it.
        EXPECT_FALSE (p[1].active);

        int moved = 0;
        // A step just switched off counts as a free place and may be chosen again, so zero, one or
        // two of the original steps can be missing.
        for (int i : { 0, 2, 4, 6, 8, 10, 12, 14, 16, 18 })
            moved += p[(size_t) i].active ? 0 : 1;
        EXPECT_LE (moved, 2);
    }

    // Four active unlocked steps and every other step locked: the one switched off comes back.
    auto p = pattern ({ 3, 9, 20, 31 });
    for (int i = 0; i < 32; ++i)
        if (! p[(size_t) i].active)
            p[(size_t) i].lock = true;
    track (0).remixPattern (p.data(), 0);
    EXPECT_EQ (active (p), (std::vector<int> { 3, 9, 20, 31 }));

    // All 32 active: the six switched off are the only free places.
    p = pattern ({});
    // A fifth of 32 is 6.4, which makes six steps to move.
    for (auto& s : p) s.active = true;
    track (0).remixPattern (p.data(), 0);
    EXPECT_EQ (active (p).size(), 32u);
}

TEST_F (PatternEdits, RemixRespectsTheLinearGroupMaskAndTheTrackLock)
{
    track (1).setLinearGroupActive (true);
    auto p = pattern ({ 0, 1, 2, 3, 4 });
    // The mask leaves only step 31 free: one step goes off and the hit lands there.
    track (1).remixPattern (p.data(), 1u << 31);
    // A fifth of five is one: four of steps 0 to 4 stay on and step 31 joins them.
    EXPECT_EQ (active (p).size(), 5u);
    EXPECT_TRUE (p[31].active);

    track (2).setLockTrack (true);
    auto q = pattern ({ 5, 6 });
    track (2).remixPattern (q.data(), 0);
    EXPECT_EQ (active (q), (std::vector<int> { 5, 6 }));
}

TEST_F (PatternEdits, TripletTemplatesOfTheFirstTwoTracks)
{
    const std::vector<std::vector<int>> track0 { { 0, 6, 12, 18 }, { 0, 12 } };
    const std::vector<std::vector<int>> track1 { { 9, 21 }, { 3, 9, 15, 21 }, { 3, 9, 15 } };

    // The template is chosen anew in each round, so the result only has to be one of the allowed
    // lists; nothing requires each of them to turn up.
    for (int round = 0; round < 30; ++round)
    {
        auto p = pattern ({ 1, 2, 30 }, { 1 });
        track (0).generateTripletTemplate (p.data(), 0);
        EXPECT_NE (std::find (track0.begin(), track0.end(), active (p)), track0.end());
        // The step was locked on the way in: a template replaces locked steps as well.
        EXPECT_FALSE (p[1].lock);
        EXPECT_EQ (p[1].pitch, 60);

        // The pattern still holds the first track's template here, so a match also shows that the
        // old hits were cleared.
        track (1).generateTripletTemplate (p.data(), 1);
        EXPECT_NE (std::find (track1.begin(), track1.end(), active (p)), track1.end());
    }
}

TEST_F (PatternEdits, ResetGivesAnEmptyPatternUnlessTheTrackIsLocked)
{
    auto& t = track (0);
    Recorder rec;
    t.addListener (&rec);
    t.loadPattern (pattern ({ 1, 5 }, { 5 }), false);
    t.cycleStepJoin (2, true);
    // Loading and joining may have notified already; only what follows counts.
    rec.patterns = 0;

    t.setLockTrack (true);
    t.reset();
    EXPECT_EQ (rec.patterns, 0);
    EXPECT_EQ (active (0), (std::vector<int> { 1, 5 }));

    t.setLockTrack (false);
    t.reset();
    EXPECT_TRUE (active (0).empty());
    // This counter was never zeroed, so the single call covers the whole test: the refused reset
    // adds none.
    EXPECT_EQ (rec.lockSteps, 1);
    EXPECT_GE (rec.patterns, 1);

    for (std::uint8_t i = 0; i < 32; ++i)
    {
        EXPECT_FALSE (t.getStep (i).lock);
        EXPECT_EQ (t.getStep (i).joinStart, i);
        EXPECT_EQ (t.getStep (i).joinEnd, i);
    }

    // The first row holds the straight join values, where 4 means four separate steps; the second
    // holds the triplet values, where 3 means three separate steps.
    for (auto g : t.getJoinGroups()[0]) EXPECT_EQ (g, 4);
    for (auto g : t.getJoinGroups()[1]) EXPECT_EQ (g, 3);

    processor.getManager().setLockMidiOutputNotes (true);
    // With the output notes locked, a reset gives each step the fixed pitch, 36, set here.
    t.getDice().setFixedValueStepper (TQSequencerMode::pitch, 36, false, true, true);
    t.reset();
    for (auto& s : t.getSteps()) EXPECT_EQ (s.pitch, 36);
    t.removeListener (&rec);
}

TEST_F (PatternEdits, CopyTakesPatternJoinsAndSettingsEvenOntoALockedTrack)
{
    auto& from = track (0);
    auto& to = track (1);
    from.loadPattern (pattern ({ 0, 9 }), false);
    from.cycleStepJoin (2, true);   // steps 8 to 11 joined
    from.setQuantization (5, true, false);
    from.setRange ({ 2, 20 });
    from.setVolume (0.3f);
    from.setPan (12);
    from.setShuffle (60.0);
    from.setDelay (40.0);
    to.setLockTrack (true);

    // The numbers are the first source group, the first target group and the count of groups, so
    // 0, 0, 8 takes all 32 steps.
    to.copyFromOther (&from, 0, 0, 8, true);

    EXPECT_EQ (active (1), (std::vector<int> { 0, 9 }));
    EXPECT_EQ (to.getJoinGroups(), from.getJoinGroups());
    EXPECT_EQ (to.getStep (9).joinStart, from.getStep (9).joinStart);
    EXPECT_EQ (to.getSettings().getQuantization(), 7);   // a locked track keeps its note length
    EXPECT_EQ (to.getRange(), from.getRange());
    EXPECT_EQ (to.getSettings().getVolume(), 0.3f);
    EXPECT_EQ (to.getSettings().getPan(), 12);
    EXPECT_EQ (to.getSettings().getShuffle(), 60.0);
    // The ratio follows from the copied shuffle: 60 gives 0.65.
    EXPECT_DOUBLE_EQ (to.getSettings().getSwingRatio(), 0.65);
    EXPECT_EQ (to.getSettings().getDelay(), 40);
    EXPECT_EQ (to.getSettings().getDelaySamples(), from.getSettings().getDelaySamples());
    EXPECT_TRUE (to.getSettings().isTrackLocked());

    // One group inside the same track moves with its joins.
    auto& t = track (2);
    t.loadPattern (pattern ({ 1 }), false);
    // This joins the steps but leaves the group's join value at 4, which is why the next cycle
    // step gives 1.
    t.setJoined (0, 3);
    t.cycleStepJoin (0, true);   // 4 -> 1: the group joined whole
    t.copyFromOther (&t, 0, 3, 1, false);
    EXPECT_TRUE (t.getStep (13).active);
    // Spans hold absolute step numbers, so the copy has to move them by the same 12 steps as the
    // hits: 0 to 3 becomes 12 to 15.
    EXPECT_EQ (t.getStep (13).joinStart, 12);
    EXPECT_EQ (t.getStep (13).joinEnd, 15);
    EXPECT_EQ (t.getJoinGroups()[0][3], 1);

    // Groups past the last step are never written.
    t.copyFromOther (&from, 6, 7, 8, false);
    EXPECT_EQ (t.getSteps().size(), 32u);
}

TEST_F (PatternEdits, ShiftRotatesInsideTheRange)
{
    auto& t = track (0);
    t.setRange ({ 0, 7 });
    t.loadPattern (pattern ({ 0, 4 }), false);
    t.shiftPattern (true);
    // Shifting down, step 4 goes to 3 and step 0 wraps to 7, the inclusive end of the range.
    EXPECT_EQ (active (0), (std::vector<int> { 3, 7 }));

    // Locked step 2 stays; step 1 moves past it to step 3.
    t.loadPattern (pattern ({ 1, 2 }, { 2 }), false);
    t.shiftPattern (false);
    EXPECT_EQ (active (0), (std::vector<int> { 2, 3 }));

    Recorder rec;
    t.addListener (&rec);
    // A range of one step has nowhere to rotate to, so no notification is due.
    t.setRange ({ 5, 5 });
    t.shiftPattern (true);
    // The full range is restored so that the dice's step lock alone stops the next shift.
    t.setRange ({ 0, 7 });
    t.getDice().setLockSteps (true);
    t.shiftPattern (true);
    EXPECT_EQ (rec.patterns, 0);
    EXPECT_EQ (active (0), (std::vector<int> { 2, 3 }));
    t.removeListener (&rec);
}

TEST_F (PatternEdits, GroupShiftMovesWholeJoinGroups)
{
    auto& t = track (0);
    t.setRange ({ 0, 15 });
    // Group 0 plays two notes of two steps: its second note starts at step 2.
    t.loadPattern (pattern ({ 0, 2 }), false);
    t.setStepPitch (2, 70);
    t.cycleStepJoin (0, true);   // 4 -> 1
    t.cycleStepJoin (0, true);   // 1 -> 2
    ASSERT_EQ (t.getJoinGroups()[0][0], 2);

    // Because group 0 is joined, its four steps move together by one group, to 4 to 7, instead of
    // by one step each.
    t.shiftPattern (false);

    EXPECT_EQ (active (0), (std::vector<int> { 4, 6 }));
    EXPECT_EQ (t.getStep (6).pitch, 70);
    EXPECT_EQ (t.getJoinGroups()[0][1], 2);
    // Group 0 takes over the value 4 of an unjoined group, so the join value travels with its
    // group and is not left behind.
    EXPECT_EQ (t.getJoinGroups()[0][0], 4);
    EXPECT_EQ (t.getStep (4).joinEnd, 5);
    EXPECT_EQ (t.getStep (6).joinStart, 6);
    EXPECT_EQ (t.getStep (7).joinEnd, 7);
}

TEST_F (PatternEdits, FitPitchToScaleAndRandomSteps)
{
    // Pitches 61 and 66 lie midway between two scale notes and go up, to 62 and 67. Pitches 0 and
    // 127 are in the scale already and stay, and locked step 4 keeps its 61.
    auto& t = track (0);
    t.getDice().setPitchScaleId (3);   // Major
    t.setStepPitch (0, 61);
    t.setStepPitch (1, 127);
    t.setStepPitch (2, 0);
    t.setStepPitch (3, 66);
    t.setStepPitch (4, 61);
    t.setStepLock (4, true);
    t.fitPitchToScale();
    EXPECT_EQ (t.getStep (0).pitch, 62);
    EXPECT_EQ (t.getStep (1).pitch, 127);
    EXPECT_EQ (t.getStep (2).pitch, 0);
    EXPECT_EQ (t.getStep (3).pitch, 67);
    EXPECT_EQ (t.getStep (4).pitch, 61);

    Recorder rec;
    t.addListener (&rec);
    t.setStepActive (3, true);
    t.setStepLock (3, true);
    for (int round = 0; round < 10; ++round)
    {
        t.randomizeSteps (true);
        EXPECT_TRUE (t.getStep (3).active);
    }
    EXPECT_EQ (rec.randomized, 10);
    t.removeListener (&rec);
}

TEST_F (PatternEdits, JoinCyclesInStraightAndTripletMode)
{
    auto& t = track (0);
    // The casts to int make the pairs match the Span type they are compared with.
    auto span = [&t] (int step) { return std::make_pair ((int) t.getStep (step).joinStart, (int) t.getStep (step).joinEnd); };
    using Span = std::pair<int, int>;

    // Values 1 and 3 give the same span over the whole group, so only the stored join value tells
    // them apart.
    const std::vector<std::pair<int, std::vector<Span>>> straight {
        { 1, { { 0, 3 }, { 0, 3 }, { 0, 3 }, { 0, 3 } } },
        { 2, { { 0, 1 }, { 0, 1 }, { 2, 3 }, { 2, 3 } } },
        { 3, { { 0, 3 }, { 0, 3 }, { 0, 3 }, { 0, 3 } } },
        { 4, { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } } } };

    for (const auto& [value, spans] : straight)
    {
        t.cycleStepJoin (0, true);
        EXPECT_EQ (t.getJoinGroups()[0][0], value);
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ (span (s), spans[(size_t) s]) << "J " << value << " step " << s;
    }

    t.cycleStepJoin (8, true);   // no such group: nothing happens

    // Into triplet mode: the range follows, locks and joins are cleared, triplet joins apply.
    t.setRange ({ 4, 9 });
    t.setStepLock (10, true);
    t.setJoined (12, 15);
    t.setTripletMode (true);
    // Both ends scale by three quarters to whole steps: 4 becomes 3, and 9 (6.75) becomes 7.
    EXPECT_EQ (t.getRange(), (TQTrackRange { 3, 7 }));
    EXPECT_FALSE (t.getStep (10).lock);
    EXPECT_EQ (span (13), Span (13, 13));

    // Triplet groups have three steps, so group 5 covers 15 to 17. Its value only alternates
    // between 1, joined, and 3, separate.
    t.cycleStepJoin (5, true);
    EXPECT_EQ (t.getJoinGroups()[1][5], 1);
    EXPECT_EQ (span (16), Span (15, 17));
    t.cycleStepJoin (5, true);
    EXPECT_EQ (t.getJoinGroups()[1][5], 3);
    EXPECT_EQ (span (16), Span (16, 16));

    t.setTripletMode (false);
    EXPECT_EQ (t.getRange(), (TQTrackRange { 4, 9 }));

    t.setRange ({ 0, 31 });
    t.setTripletMode (true);
    // Triplet mode has eight groups of three, so the last step is 23, and the full range must come
    // back as 31.
    EXPECT_EQ (t.getRange(), (TQTrackRange { 0, 23 }));
    t.setTripletMode (false);
    EXPECT_EQ (t.getRange(), (TQTrackRange { 0, 31 }));

    // Splitting a span frees every step of it.
    t.setJoined (20, 22);
    t.separateSteps (21);
    for (int s = 20; s <= 22; ++s)
        EXPECT_EQ (span (s), Span (s, s));
}

TEST_F (PatternEdits, CopiesTakeWholePatternsWhileTheSourceIsEditedAndCopiedBack)
{
    auto& a = track (0);
    auto& b = track (1);
    // The two patterns share no step, so a copy torn between them matches neither list.
    const auto first = pattern ({ 0, 4, 8, 12 });
    const auto second = pattern ({ 2, 6, 10, 14, 18, 22, 26, 30 });
    const std::vector<int> firstSteps { 0, 4, 8, 12 }, secondSteps { 2, 6, 10, 14, 18, 22, 26, 30 };
    a.loadPattern (first, false);
    // Both tracks start with a known pattern, so whatever is copied in either direction is one of
    // the two.
    b.loadPattern (first, false);

    std::atomic<bool> done { false };
    tqtest::JoiningThread editor ([&]
    {
        for (int i = 0; ! done.load(); ++i)
            a.loadPattern (i % 2 == 0 ? second : first, false);
    });

    // Only the copier writes this plain int, and it is read after that thread has been joined.
    int mixed = 0;
    tqtest::JoiningThread copier ([&]
    {
        for (int i = 0; i < 300; ++i)
        {
            b.copyFromOther (&a, 0, 0, 8, false);

            TQTrackBase::Pattern steps;

            {
                // The steps are taken out under the track's lock; the comparison happens after its
                // release, so it is held only briefly.
                const TQRenderLock::ScopedLockType sl (TQTrackTestAccess::lockOf (b));
                steps = b.getSteps();
            }

            const auto copied = active (steps);
            mixed += copied == firstSteps || copied == secondSteps ? 0 : 1;
        }
    });

    // The other direction at the same time: neither copy may wait for the other.
    for (int i = 0; i < 300; ++i)
        a.copyFromOther (&b, 0, 0, 8, false);

    copier.join();
    // The editor loops until this flag is set, so joining it any earlier would never return.
    done = true;
    editor.join();
    EXPECT_EQ (mixed, 0);
}
