// Creating the plug-in through JUCE's VST3 hosting, as a host does it (the module load
// comes with the first creation, the first roll with every one), over the 1,000-preset
// library in the benchmarks' own home; beside it the same for an instrument with nothing
// in it but the same buses. Only the creation is timed, not the destruction.

#include "TQBenchHome.h"
#include "TQPluginHosting.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
double emptyInstrumentSeconds = 0.0;   // mean creation time of the empty instrument in this run

double createRepeatedly (benchmark::State& state, const char* bundlePath)
{
    TQBenchHome::ensureRollLibrary();
    juce::String error;
    const auto description = tqtest::describeBundle (juce::File (bundlePath), error);

    if (error.isNotEmpty())
    {
        state.SkipWithError (error.toRawUTF8());
        return 0.0;
    }

    double total = 0.0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto instance = tqtest::createInstance (description, error);
        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        if (instance == nullptr)
        {
            state.SkipWithError (error.toRawUTF8());
            break;
        }

        state.SetIterationTime (elapsed);
        total += elapsed;
        instance.reset();
    }

    return state.iterations() > 0 ? total / (double) state.iterations() : 0.0;
}

void BM_CreateHostedEmptyInstrument (benchmark::State& state)
{
    emptyInstrumentSeconds = createRepeatedly (state, TQ_EMPTY_INSTRUMENT_BUNDLE);
}

void BM_CreateHostedPlugin (benchmark::State& state)
{
    const auto seconds = createRepeatedly (state, TQ_VST3_BUNDLE);

    // How many empty instruments one creation of the plug-in costs.
    if (emptyInstrumentSeconds > 0.0)
        state.counters["x_empty"] = seconds / emptyInstrumentSeconds;
}

// The empty instrument first, so that the plug-in's line can report the ratio.
BENCHMARK (BM_CreateHostedEmptyInstrument)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (BM_CreateHostedPlugin)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);
} // namespace
