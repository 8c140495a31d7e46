#include "TQMessageLoop.h"
#include "TQPresetLibraryWriter.h"
#include "TQRenderLock.h"
#include "TQRenderRig.h"
#include "TQTrackRoll.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
/** A running processor over a small preset library in the shared presets folder (random
    patterns over synthesised samples, one preset smart), removed again at the end so that
    other tests' first rolls stay on an empty library. */
struct RenderWhileEditing : ::testing::Test
{
    void SetUp() override
    {
        const auto samples = tqtest::PresetLibraryWriter::writeSamples (TQPaths::instance().getLibraryRoot(), 2, 11);
        juce::Random rng (7);

        for (int n = 0; n < 6; ++n)
        {
            tqtest::PresetContent c;

            for (size_t t = 0; t < 8; ++t)
            {
                c.tracks[t].steps = tqtest::PresetLibraryWriter::randomPattern (rng, 3 + rng.nextInt (8), true);
                c.tracks[t].samplePath = samples[(t + (size_t) n) % samples.size()];
            }

            const auto key = "ULock Source " + juce::String (n);
            ASSERT_TRUE (tqtest::PresetLibraryWriter::writePreset (presets.getPresetFile (key), c));
            presets.indexPreset (key, 2, { 1, 255, 255 });
            written.push_back (key);
        }

        presets.setSmart (written[1], true);
        manager.setGlobalComplexityPercentage (40, false, false);
        rig.start();
        violationsBefore = TQRenderLock::getNumViolations();
    }

    void TearDown() override
    {
        rig.stop();

        if (! written.empty())
            presets.setSmart (written[1], false);

        for (auto& k : written)
            presets.getPresetFile (k).deleteFile();

        tqtest::runMessageLoopFor (20);
    }

    /** RANDOM rolls of all tracks and of one, a SMART roll, a host state load and a preset
        preview in and out, each followed by a little of the message loop (the sample loads
        report there); between the steps runs whatever the caller passes. */
    void editWhilePlaying (const std::function<void()>& between)
    {
        auto& controls = manager.getControlsManager();

        for (int round = 0; round < 3; ++round)
        {
            controls.randomize (0, false, TQDiceMode::random, TQGenerationSelection::all);
            between();
            controls.randomize (3, false, TQDiceMode::random, TQGenerationSelection::all);
            between();
            controls.randomize (0, false, TQDiceMode::smart, TQGenerationSelection::all);
            between();

            juce::MemoryBlock state;
            rig.processor.getStateInformation (state);
            rig.processor.setStateInformation (state.getData(), (int) state.getSize());
            between();

            manager.previewPreset (written[(size_t) round + 2]);
            between();
            manager.previewPreset ({});
            between();
        }
    }

    bool anySampleLoaded()
    {
        for (int i = 0; i < TQManager::numTracks; ++i)
            if (rig.track (i).getSample().isLoaded())
                return true;

        return false;
    }

    tqtest::RenderRig rig;
    TQManager& manager = rig.manager();
    TQPresetManager& presets = manager.getPresetManager();
    std::vector<juce::String> written;
    int violationsBefore = 0;
};
} // namespace

TEST_F (RenderWhileEditing, RollsStateLoadsAndPreviewsTakeNoFileOrPoolWorkIntoARenderLock)
{
    ASSERT_TRUE (TQRenderLock::isCheckingEnabled());

    editWhilePlaying ([this]
    {
        rig.render (4 * rig.blockSize);
        tqtest::runMessageLoopFor (10);
    });

    EXPECT_EQ (TQRenderLock::getNumViolations(), violationsBefore) << TQRenderLock::getLastViolation();

    // The rolls did take patterns and sounds from the library.
    EXPECT_TRUE (tqtest::runMessageLoopUntil ([this] { return anySampleLoaded(); }));
    EXPECT_TRUE (rig.playhead().isPlaying());
}
