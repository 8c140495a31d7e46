/*
 * Times rolling every track from the benchmarks' shared library, with and without genre tags, and
 * rescanning a separate folder of 10,000 presets. Both roll cases go through rollAllTracks, which
 * prepares the library, the processor and the tags before the timed loop. The rescan works on its
 * own preset manager, so the shared library is left as it was.
 */
#include "TQAudioFixtures.h"
#include "TQBenchHome.h"
#include "TQPresetLibraryWriter.h"
#include "TQProcessor.h"
#include "TQTrackRoll.h"

#include <benchmark/benchmark.h>

namespace
{
void rollAllTracks (benchmark::State& state, bool useAi)
{
    // Writes the library on the first call only and before the loop, so neither roll case has it
    // in its times.
    TQBenchHome::ensureRollLibrary();
    TQProcessor processor;
    auto& manager = processor.getManager();
    auto& presets = manager.getPresetManager();

    if (useAi)
        for (std::uint8_t tag : { 2, 5, 9 })
            presets.toggleGenreRandomTag (tag, true);
    else
        presets.resetGenreRandomTags();

    for (auto _ : state)
        benchmark::DoNotOptimize (manager.rollTracks (0, useAi, TQDiceMode::random, TQGenerationSelection::all));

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
    // Declared after the folder and the processor, so it is destroyed before both.
    TQPresetManager presets (processor.getManager(), presetsRoot);

    for (auto _ : state)
        presets.updateContent();

    state.counters["presets"] = (double) presets.getUserPresets().size();
}

BENCHMARK (BM_RescanTenThousandPresets)->Unit (benchmark::kMillisecond)->Iterations (5);
} // namespace
