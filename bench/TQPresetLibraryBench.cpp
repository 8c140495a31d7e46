#include "TQAudioFixtures.h"
#include "TQPresetLibraryWriter.h"
#include "TQProcessor.h"
#include "TQTrackRoll.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
/** Processors write their data folder (the factory "Empty" preset, catalogue saves): the
    benchmarks get a home of their own, set before anything asks for a folder. */
struct PrivateHome
{
    PrivateHome()
    {
        char pattern[] = "/tmp/tq-bench-XXXXXX";

        if (const char* dir = ::mkdtemp (pattern))
        {
            home = dir;
            ::setenv ("HOME", dir, 1);
            ::setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
            ::setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        }
    }

    ~PrivateHome()
    {
        if (! home.empty())
            juce::File (home).deleteRecursively();
    }

    std::string home;
};

const PrivateHome privateHome;

/** A library of 1,000 presets in the processors' own data folder, over synthesised samples;
    written once and left for the private home to take away. */
void writeRollLibrary()
{
    static const bool written = []
    {
        const auto samples = tqtest::PresetLibraryWriter::writeSamples (TQPaths::instance().getLibraryRoot(), 4, 11);
        tqtest::PresetLibraryWriter::writeLibrary (TQPaths::instance().presetsFolder, samples, 1000, 11);
        return true;
    }();

    juce::ignoreUnused (written);
}

void rollAllTracks (benchmark::State& state, bool useAi)
{
    writeRollLibrary();
    TQProcessor processor;
    auto& manager = processor.getManager();
    auto& presets = manager.getPresetManager();

    if (useAi)
        for (std::uint8_t tag : { 2, 5, 9 })
            presets.toggleGenreRandomTag (tag, true);
    else
        presets.resetGenreRandomTags();

    for (auto _ : state)
        benchmark::DoNotOptimize (TQTrackRoll::rollTracks (manager, 0, useAi, TQDiceMode::random, TQGenerationSelection::all));

    // Let the sample loads that the rolls queued finish before the next case.
    manager.getThreadPool().cancelAllJobs();
}

void BM_RollAllTracksRandom (benchmark::State& state)     { rollAllTracks (state, false); }
void BM_RollAllTracksRandomAi (benchmark::State& state)   { rollAllTracks (state, true); }

BENCHMARK (BM_RollAllTracksRandom)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_RollAllTracksRandomAi)->Unit (benchmark::kMicrosecond);

/** A rescan of 10,000 presets in a folder of their own. */
void BM_RescanTenThousandPresets (benchmark::State& state)
{
    tqtest::TempFolder folder;
    const auto presetsRoot = folder.file ("Presets");
    tqtest::PresetLibraryWriter::writeLibrary (presetsRoot, { "Factory Samples/Kicks/Kick 1.wav" }, 10000, 21);

    TQProcessor processor;
    TQPresetManager presets (processor.getManager(), presetsRoot);

    for (auto _ : state)
        presets.updateContent();

    state.counters["presets"] = (double) presets.userPresets.size();
}

BENCHMARK (BM_RescanTenThousandPresets)->Unit (benchmark::kMillisecond)->Iterations (5);
} // namespace
