// Creating the plug-in through JUCE's VST3 hosting, as a host does it (the module load
// comes with the first creation, the first roll with every one), over the 1,000-preset
// library in the benchmarks' own home and then over the same library grown to 10,000;
// beside it the same for an instrument with nothing in it but the same buses. Only the
// creation is timed, not the destruction. Last, a host project with sixteen drum tracks:
// sixteen instances alive at once, against sixteen empty instruments, with the threads the
// process has while they live.

#include "TQBenchHome.h"
#include "TQPluginHosting.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
double emptyInstrumentSeconds = 0.0;   // mean creation time of the empty instrument in this run

/** The bundle's plug-in over the benchmarks' library, or the benchmark skipped with the
    host's reason in error. */
juce::PluginDescription describeOrSkip (benchmark::State& state, const char* bundlePath, juce::String& error)
{
    TQBenchHome::ensureRollLibrary();

    // A host has its windows, and with them its desktop, before it creates a plug-in.
    juce::ignoreUnused (juce::Desktop::getInstance());

    const auto description = tqtest::describeBundle (juce::File (bundlePath), error);

    if (error.isNotEmpty())
        state.SkipWithError (error.toRawUTF8());

    return description;
}

int countThreads();

double createRepeatedly (benchmark::State& state, const char* bundlePath)
{
    juce::String error;
    const auto description = describeOrSkip (state, bundlePath, error);

    if (error.isNotEmpty())
        return 0.0;

    double total = 0.0;
    int ownThreads = 0;   // the most threads that one living instance added to the process

    for (auto _ : state)
    {
        const int threadsBefore = countThreads();
        const auto start = std::chrono::steady_clock::now();
        auto instance = tqtest::createInstance (description, error);
        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        ownThreads = std::max (ownThreads, countThreads() - threadsBefore);

        if (instance == nullptr)
        {
            state.SkipWithError (error.toRawUTF8());
            break;
        }

        state.SetIterationTime (elapsed);
        total += elapsed;
        instance.reset();
    }

    state.counters["threads_own"] = ownThreads;
    return state.iterations() > 0 ? total / (double) state.iterations() : 0.0;
}

void BM_CreateHostedEmptyInstrument (benchmark::State& state)
{
    emptyInstrumentSeconds = createRepeatedly (state, TQ_EMPTY_INSTRUMENT_BUNDLE);
}

/** The library grown to the given number of presets (it only grows within a run). */
void growLibrary (int presets)
{
    static int written = 1000;

    if (presets <= written)
        return;

    const auto samples = tqtest::PresetLibraryWriter::writeSamples (TQPaths::instance().getLibraryRoot(), 4, 11);
    tqtest::PresetLibraryWriter::writeLibrary (TQPaths::instance().presetsFolder, samples, presets, 11);
    written = presets;
}

void BM_CreateHostedPlugin (benchmark::State& state)
{
    TQBenchHome::ensureRollLibrary();
    growLibrary ((int) state.range (0));
    const auto seconds = createRepeatedly (state, TQ_VST3_BUNDLE);

    // How many empty instruments one creation of the plug-in costs.
    if (emptyInstrumentSeconds > 0.0)
        state.counters["x_empty"] = seconds / emptyInstrumentSeconds;
}

/** The threads this process runs now. */
int countThreads()
{
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

double sixteenEmptySeconds = 0.0;

double createSixteen (benchmark::State& state, const char* bundlePath)
{
    juce::String error;
    const auto description = describeOrSkip (state, bundlePath, error);

    if (error.isNotEmpty())
        return 0.0;

    double total = 0.0;
    int threadsBefore = 0, threadsWith = 0;

    for (auto _ : state)
    {
        std::vector<std::unique_ptr<juce::AudioPluginInstance>> project;
        threadsBefore = countThreads();
        const auto start = std::chrono::steady_clock::now();

        for (int i = 0; i < 16; ++i)
        {
            project.push_back (tqtest::createInstance (description, error));

            if (project.back() == nullptr)
            {
                state.SkipWithError (error.toRawUTF8());
                return 0.0;
            }
        }

        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        threadsWith = countThreads();
        state.SetIterationTime (elapsed);
        total += elapsed;
    }

    state.counters["threads_before"] = threadsBefore;
    state.counters["threads_with_16"] = threadsWith;
    return state.iterations() > 0 ? total / (double) state.iterations() : 0.0;
}

void BM_CreateSixteenEmptyInstruments (benchmark::State& state)
{
    sixteenEmptySeconds = createSixteen (state, TQ_EMPTY_INSTRUMENT_BUNDLE);
}

void BM_CreateSixteenHostedPlugins (benchmark::State& state)
{
    const auto seconds = createSixteen (state, TQ_VST3_BUNDLE);

    if (sixteenEmptySeconds > 0.0)
        state.counters["x_empty"] = seconds / sixteenEmptySeconds;
}

// The empty instrument first, so that the plug-in's lines can report the ratio.
BENCHMARK (BM_CreateHostedEmptyInstrument)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (BM_CreateHostedPlugin)->Arg (1000)->Arg (10000)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (BM_CreateSixteenEmptyInstruments)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_CreateSixteenHostedPlugins)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace
