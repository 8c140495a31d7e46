#include "TQAudioFixtures.h"
#include "TQProcessor.h"
#include "TQTrack.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace
{
constexpr double sampleRate = 44100.0;

/** The dense groove of the render benchmark (eight tracks, 32 steps with densities and
    pitches, every filter on), at a tempo at which one pass of whole-note steps lasts 120 s. */
struct DenseExportSession
{
    DenseExportSession()
    {
        const auto sound = folder.file ("sound.wav");
        tqtest::writeAudioFile (sound, tqtest::makeSine (8000, 180.0, 44100.0, 0.5f, 2), 44100.0);

        processor.getPlayhead().setSyncToHost (false);
        processor.prepareToPlay (sampleRate, 512);
        processor.getPlayhead().setTempo (64.0);   // a whole note lasts 3.75 s
        juce::Random random (3);

        for (int t = 0; t < 8; ++t)
        {
            auto& track = *processor.getManager().getTrack (t);
            track.getSample().loadFile (tqk::File (sound), false);
            track.setQuantization (0, true, false);

            for (int s = 0; s < 32; ++s)
            {
                track.setStepActive ((std::uint8_t) s, true);
                track.setStepDensity ((std::uint8_t) s, (std::uint8_t) (2 + random.nextInt (4)));
                track.setStepPitch ((std::uint8_t) s, (std::uint8_t) (48 + random.nextInt (24)));
            }

            track.setFilterActive (true, true, false);
            track.setFilterFrequency (600.0f + 500.0f * (float) t, true, false);
        }

        for (int t = 0; t < 8; ++t)
            while (! processor.getManager().getTrack (t)->getSample().isLoaded())
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    ~DenseExportSession()   { processor.releaseResources(); }

    tqtest::TempFolder folder;
    TQProcessor processor;
};

double peakMemoryMiB()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_maxrss / 1024.0;   // kilobytes on Linux
}
} // namespace

// The audio export of the whole mix to a 24-bit WAV file in a temporary folder, from the
// start of the render until its completion reaches the message thread.
static void BM_OfflineExportDenseMix (benchmark::State& state)
{
    DenseExportSession session;
    auto& manager = session.processor.getManager();
    std::int64_t samples = 0;
    double wallSeconds = 0.0;

    for (auto _ : state)
    {
        const auto file = session.folder.file ("export.wav");
        bool done = false;
        const auto start = juce::Time::getMillisecondCounterHiRes();

        if (! manager.exportAudio (0, file, [&done] { done = true; }))
        {
            state.SkipWithError ("the export did not start");
            break;
        }

        while (! done)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        wallSeconds += (juce::Time::getMillisecondCounterHiRes() - start) * 0.001;
        samples += manager.getOfflineProcessor().getRenderLength();
        benchmark::DoNotOptimize (file.getSize());
    }

    const double audioSeconds = (double) samples / sampleRate;
    state.counters["audio_s_per_export"] = audioSeconds / juce::jmax (1.0, (double) state.iterations());
    state.counters["audio_s_per_wall_s"] = wallSeconds > 0.0 ? audioSeconds / wallSeconds : 0.0;
    state.counters["peak_MiB"] = peakMemoryMiB();
}
BENCHMARK (BM_OfflineExportDenseMix)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
