/*
 * Rolls random patterns for one track of a real processor and checks them against the limits that
 * complexity, fixed values, locks, scales and the linear group set. The rolls write into a mask or
 * a 32-entry buffer owned by the test, so they can be repeated without touching the track. Because
 * the results are random, the tests check ranges and bit counts over many rolls, and exact values
 * only where a fixed value or an empty range leaves no choice. A listener turns notifications into
 * text so that their order can be compared too.
 */
#include "TQProcessor.h"
#include "TQTrack.h"

#include <gtest/gtest.h>

namespace
{
// Each callback adds one line, with the lane as its number: 0 steps, 1 density, 2 pitch, 3 volume,
// 4 pan. The trailing flag of the fixed-value callbacks is left out of the text.
struct DiceEvents : TQDice::Listener
{
    void pitchScaleChanged (std::uint8_t, TQScale s) override { events.add ("scale " + juce::String (s.id)); }
    void lockChanged (std::uint8_t, TQSequencerMode lane, bool on) override { events.add ("lock " + juce::String ((int) lane) + " " + juce::String ((int) on)); }
    void fixedValueActiveChanged (std::uint8_t, TQSequencerMode lane, bool on, bool) override { events.add ("active " + juce::String ((int) lane) + " " + juce::String ((int) on)); }
    void fixedValueChanged (std::uint8_t, TQSequencerMode lane, std::int32_t v, bool) override { events.add ("value " + juce::String ((int) lane) + " " + juce::String (v)); }
    juce::StringArray events;
};

struct DiceFixture : ::testing::Test
{
    // The references below are taken from the processor, so it has to be declared, and thus built,
    // before them.
    TQProcessor processor;
    TQManager& manager = processor.getManager();
    TQTrack& track = *manager.getTrack (0);
    TQDice& dice = track.getDice();

    std::uint32_t mask (bool linear = false)
    {
        std::uint32_t m = 0;
        dice.generateStepMask (m, linear);
        return m;
    }
};
} // namespace

TEST_F (DiceFixture, ComplexityZeroGivesNoStepsNoDensityAndMiddleC)
{
    manager.setGlobalComplexityPercentage (0, false, false);
    EXPECT_EQ (mask(), 0u);

    std::array<std::uint8_t, 32> values {};
    // Filled with something other than the expected result, so that a roll that writes nothing
    // would fail.
    values.fill (9);
    dice.generateDensities (values.data());
    for (auto v : values) EXPECT_EQ (v, 0);

    values.fill (0);
    dice.generatePitches (values.data());
    for (auto v : values) EXPECT_EQ (v, 60);
}

TEST_F (DiceFixture, FullComplexityDrawsItsRanges)
{
    manager.setGlobalComplexityPercentage (100, false, false);

    // A drawn density may itself be 0, so the number of non-zero entries can only be bounded from
    // above, by 5.
    for (int roll = 0; roll < 200; ++roll)
    {
        const int bits = juce::countNumberOfBits (mask());
        EXPECT_GE (bits, 6);
        EXPECT_LE (bits, 16);

        std::array<std::uint8_t, 32> d {};
        dice.generateDensities (d.data());
        int nonZero = 0;
        for (auto v : d) { EXPECT_LE (v, 5); nonZero += v != 0; }
        EXPECT_LE (nonZero, 5);
    }
}

TEST_F (DiceFixture, FixedStepCountsAreExactAndNeverHang)
{
    dice.setFixedValueActive (TQSequencerMode::steps, true, false, false);

    // A mask has 32 bits, so 40 is cut to 32 and -5 to 0. A draw that kept looking for free steps
    // until it had placed 40 would never finish.
    for (auto [count, expected] : { std::pair { 3, 3 }, { 0, 0 }, { 32, 32 }, { 40, 32 }, { -5, 0 } })
    {
        dice.setFixedValueStepper (TQSequencerMode::steps, count, false, false, false);
        EXPECT_EQ (juce::countNumberOfBits (mask()), expected) << count;
    }
}

TEST_F (DiceFixture, FixedDensityAboveFiveIsClampedAndLowComplexityStaysZero)
{
    manager.setGlobalComplexityPercentage (100, false, false);
    dice.setFixedValueActive (TQSequencerMode::density, true, false, false);
    dice.setFixedValueStepper (TQSequencerMode::density, 9, false, false, false);

    std::array<std::uint8_t, 32> d {};
    dice.generateDensities (d.data());
    // The 9 is cut to 5, the top of the density row for full complexity, and exactly five of the
    // 32 steps receive it.
    EXPECT_EQ (std::count (d.begin(), d.end(), (std::uint8_t) 5), 5);

    manager.setGlobalComplexityPercentage (10, false, false);   // row (0, 0): nothing even with a fixed value
    dice.generateDensities (d.data());
    EXPECT_EQ (std::count (d.begin(), d.end(), (std::uint8_t) 0), 32);
}

TEST_F (DiceFixture, LinearGroupTakesOnlyFreeStepsAndSharesThemWhenAllTracksRoll)
{
    manager.setGlobalComplexityPercentage (100, false, false);
    dice.setFixedValueActive (TQSequencerMode::steps, true, false, false);
    dice.setFixedValueStepper (TQSequencerMode::steps, 30, false, false, false);

    for (int t = 1; t < 4; ++t)
    {
        auto& other = *manager.getTrack (t);
        other.setLinearGroupActive (true);
        for (int s = 0; s < 4; ++s)
            other.setStepActive ((std::uint8_t) (t * 4 + s), true);
    }

    // Tracks 1 to 3 hold steps 4 to 15 between them (t * 4 + s), which are bits 4 to 15 of the
    // mask.
    const std::uint32_t taken = 0x0000fff0u;
    const auto grouped = mask (true);
    EXPECT_EQ (grouped & taken, 0u);
    EXPECT_EQ (juce::countNumberOfBits (grouped), 8);   // 32 / 4 tracks

    // Once a track is selected, its roll no longer leaves a share for the others. It gets the
    // smaller of the 30 steps asked for and the 32 - 12 = 20 free ones.
    manager.setSelectedTrack (1);
    const auto alone = mask (true);
    EXPECT_EQ (alone & taken, 0u);
    EXPECT_EQ (juce::countNumberOfBits (alone), 20);   // every free step
}

TEST_F (DiceFixture, PitchesLandOnTheScaleInsideTheRange)
{
    dice.setPitchScaleId (3);   // Major
    dice.setFixedPitchRangeStepper ({ 60, 72 }, false);
    dice.setFixedPitchRangeActive (true, false);
    const int major[] = { 0, 2, 4, 5, 7, 9, 11 };

    for (int root : { 0, 2 })
    {
        dice.setScaleRoot ((std::uint8_t) root);

        for (int roll = 0; roll < 50; ++roll)
        {
            std::array<std::uint8_t, 32> p {};
            dice.generatePitches (p.data());

            for (auto note : p)
            {
                EXPECT_GE (note, 60);
                EXPECT_LE (note, 72);
                // The distance from the root, brought into 0 to 11, must be a degree of the scale.
                // With root 2, note 61 gives 59 % 12 = 11, which is allowed, although with root 0
                // it would give 1 and fail.
                EXPECT_NE (std::find (std::begin (major), std::end (major), ((note - root) % 12 + 12) % 12), std::end (major));
            }
        }
    }

    // No note of the scale in the range: the buffer keeps what it held.
    dice.setScaleRoot (0);
    // With root 0, note 61 is degree 1, which the major scale lacks, so there is nothing to draw
    // from.
    dice.setFixedPitchRangeStepper ({ 61, 61 }, false);
    std::array<std::uint8_t, 32> kept {};
    kept.fill (33);
    dice.generatePitches (kept.data());
    for (auto v : kept) EXPECT_EQ (v, 33);
}

TEST_F (DiceFixture, NotificationsOfLocksScalesAndFixedValues)
{
    DiceEvents e;
    dice.addListener (&e);

    dice.setPitchScaleId (1);    // the current scale: nothing
    dice.setPitchScaleId (0);    // unknown: told, scale kept
    EXPECT_EQ (e.events, juce::StringArray ({ "scale 1" }));

    e.events.clear();
    dice.setLockUnit (TQSequencerMode::pitch, true);
    dice.setLockUnit (TQSequencerMode::pitch, true);
    // Two identical calls produce three messages, so a listener has to cope with repeats of a
    // state it already knows.
    EXPECT_EQ (e.events, juce::StringArray ({ "lock 2 1", "lock 2 1", "lock 2 1" }));

    e.events.clear();
    track.setStepDensity (0, 1);
    dice.setFixedValueStepper (TQSequencerMode::density, 6, false, false, false);
    dice.setFixedValueActive (TQSequencerMode::density, true, true, false);
    // Switching the fixed density on leaves the density of existing steps alone. The message
    // carries the 6 as it was set, although a roll would cut it to 5.
    EXPECT_EQ (track.getStep (0).density, 1);
    EXPECT_EQ (e.events, juce::StringArray ({ "value 1 6", "active 1 1" }));

    e.events.clear();
    dice.reset();
    // All values are announced first, then all active flags, even those that were already off. The
    // unlock comes last and only for pitch, the one lane that was locked.
    EXPECT_EQ (e.events, juce::StringArray ({ "value 1 2", "value 0 3", "value 3 100", "value 4 0", "value 2 60", "active 2 0",
                                              "active 1 0", "active 4 0", "active 0 0", "active 3 0", "lock 2 0" }));
    // The dice belongs to the fixture and outlives this local listener, so it must be detached
    // before the test returns.
    dice.removeListener (&e);
}

TEST_F (DiceFixture, FixedValuesAreWrittenIntoUnlockedSteps)
{
    track.setStepLock (3, true);
    dice.setFixedValueStepper (TQSequencerMode::volume, 77, false, false, false);
    dice.setFixedValueActive (TQSequencerMode::volume, true, true, false);

    // Step 3 is locked and keeps its volume of 100, while inactive steps take the fixed value as
    // well.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (track.getStep (i).volume, i == 3 ? 100 : 77);

    dice.setFixedValueStepper (TQSequencerMode::pan, -20, true, false, false);
    EXPECT_EQ (track.getStep (0).pan, 0);   // the pan lane's fixed flag is off
}
