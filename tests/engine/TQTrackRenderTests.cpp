#include "TQRenderRig.h"

#include <gtest/gtest.h>

using namespace tqtest;

namespace
{
constexpr int clickAt = 64;

struct TrackRender : ::testing::Test
{
    void SetUp() override
    {
        click = folder.file ("click.wav");
        ASSERT_TRUE (writeAudioFile (click, makeClick (2000, clickAt), 44100.0));
    }

    TempFolder folder;
    juce::File click;
};
} // namespace

TEST_F (TrackRender, StraightSixteenthsStartWhereThePhaseWraps)
{
    RenderRig rig;
    ASSERT_TRUE (rig.load (0, click));
    setActiveSteps (rig.track (0), { 0, 1, 2, 3 });
    rig.start();
    auto out = rig.render (30000);
    auto onsets = findOnsets (out.channel (0), out.length(), 0.01f);

    // 120 bpm at 44100 Hz: a sixteenth is 5512.5 samples; a note starts at the first sample
    // at or after its grid point.
    ASSERT_EQ (onsets.size(), 4);
    EXPECT_EQ (onsets[0], clickAt);
    EXPECT_EQ (onsets[1], 5513 + clickAt);
    EXPECT_EQ (onsets[2], 11025 + clickAt);
    EXPECT_EQ (onsets[3], 16538 + clickAt);
}
