#include "TQBenchHome.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

// The benchmarks build real processors, whose model objects need JUCE's message manager;
// their home folder is set first.
int main (int argc, char** argv)
{
    TQBenchHome::instance();
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
