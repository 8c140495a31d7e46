// Writing and reading the whole project state of a processor whose eight tracks all hold
// a sample and a full pattern, through TQManager::saveState and loadState into memory.
// Each reports bytes per second of the state.

#include "TQBenchHome.h"
#include "TQProcessor.h"
#include "TQTrack.h"

#include <benchmark/benchmark.h>

namespace
{
/** A processor with every track filled: sample, 32 varied steps, filter and dice settings. */
struct FullSession
{
    FullSession()
    {
        TQBenchHome::ensureRollLibrary();
        auto& manager = processor.getManager();
        // Cancels jobs the new processor may have queued, before the tracks are given their own
        // samples below.
        manager.getThreadPool().cancelAllJobs();
        // The fixed seed gives the same steps in every session, so both benchmarks work on the
        // same pattern.
        juce::Random random (5);
        const auto samples = TQPaths::instance().getFactorySamplesFolder();

        for (int t = 0; t < TQManager::numTracks; ++t)
        {
            auto& track = *manager.getTrack (t);
            // The index wraps at six: tracks 6 and 7 take kinds 0 and 1 again. Dropping the last
            // letter of the folder name gives the file name, so "Kicks" leads to "Kicks/Kick
            // 1.wav".
            const auto kind = juce::String (tqtest::PresetLibraryWriter::sampleKinds()[(size_t) t % 6]);
            track.getSample().loadFile (tqk::File (samples.getChildFile (kind).getChildFile (kind.dropLastCharacters (1) + " 1.wav")), false);

            for (std::uint8_t s = 0; s < TQTrackBase::numSteps; ++s)
            {
                TQTrackBase::Step step;
                step.active = random.nextBool();
                step.density = (std::uint8_t) random.nextInt (4);
                step.pitch = (std::uint8_t) (48 + random.nextInt (24));
                step.flam = (std::uint8_t) random.nextInt (40);
                step.volume = (std::uint8_t) (60 + random.nextInt (60));
                // nextInt (61) gives 0 to 60, so the pan runs from -30 to 30, both ends included.
                step.pan = (std::int8_t) (random.nextInt (61) - 30);
                step.joinStart = step.joinEnd = s;
                track.setStep (s, step);
            }

            track.setFilterActive (true, true, false);
            track.setFilterFrequency (400.0f + 700.0f * (float) t, true, false);
        }

        // loadFile can return before the sample is there. Waiting only after all tracks have been
        // started keeps one load from holding up the next.
        for (int t = 0; t < TQManager::numTracks; ++t)
            while (! manager.getTrack (t)->getSample().isLoaded())
                juce::Thread::sleep (1);

        // This copy is the input of the load benchmark, and its size is the byte count in both
        // reports.
        save (document);
    }

    void save (juce::MemoryOutputStream& out)
    {
        // Without the reset a second save into the same stream would append to the first.
        out.reset();
        tqk::Writer writer (out);
        processor.getManager().saveState (writer, false);
        writer.finish();
    }

    TQProcessor processor;
    juce::MemoryOutputStream document;
};

void BM_SaveFullProjectState (benchmark::State& state)
{
    FullSession session;
    // Reserves the known size and 1024 bytes more, so that growing the buffer stays out of the
    // timed saves.
    juce::MemoryOutputStream out (session.document.getDataSize() + 1024);

    for (auto _ : state)
    {
        session.save (out);
        benchmark::DoNotOptimize (out.getData());
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) session.document.getDataSize());
    state.counters["bytes"] = (double) session.document.getDataSize();
}

void BM_LoadFullProjectState (benchmark::State& state)
{
    FullSession session;
    const auto& doc = session.document;

    for (auto _ : state)
    {
        // The false makes the stream read the document in place instead of copying it. A new
        // stream for each load starts again at the first byte.
        juce::MemoryInputStream in (doc.getData(), doc.getDataSize(), false);
        tqk::Reader reader (in);
        session.processor.getManager().loadState (reader, false, LoadingMode::everything);
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) doc.getDataSize());
    state.counters["bytes"] = (double) doc.getDataSize();
}

BENCHMARK (BM_SaveFullProjectState);
BENCHMARK (BM_LoadFullProjectState);
} // namespace
