// What a musician hears while the host loads projects: a render thread plays 256-sample
// blocks at the audio pace while the host thread loads, once a second, one of two states in
// turn, each of which puts a different long stereo sample on every track. Beside it the same
// render with no loads, and one in which the host automates every parameter in every block
// while the message thread loads presets and edits steps. Each reports the blocks that
// finished after their deadline and the longest block against the period.

#include "TQAudioFixtures.h"
#include "TQBenchHome.h"
#include "TQProcessor.h"
#include "TQTrack.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 256;
constexpr double sampleSeconds = 150.0;
constexpr int runSeconds = 6;

using Clock = std::chrono::steady_clock;

/** Two saved states whose tracks each hold a long sample of their own, written once. */
struct LongSampleStates
{
    static const LongSampleStates& get()
    {
        static const LongSampleStates states;
        return states;
    }

    juce::MemoryBlock state[2];

private:
    LongSampleStates()
    {
        const auto folder = TQPaths::instance().getLibraryRoot().getChildFile ("Long Samples");
        folder.createDirectory();

        for (int s = 0; s < 2; ++s)
        {
            TQProcessor writer;
            writer.getManager().getThreadPool().cancelAllJobs();

            for (int t = 0; t < TQManager::numTracks; ++t)
            {
                const auto file = folder.getChildFile ("long " + juce::String (s) + "-" + juce::String (t) + ".wav");

                if (! file.existsAsFile())
                    tqtest::writeAudioFile (file, tqtest::makeSine ((int) (sampleSeconds * sampleRate),
                                                                    80.0 + 40.0 * t + 7.0 * s, sampleRate, 0.3f, 2),
                                            sampleRate);

                auto& track = *writer.getManager().getTrack (t);
                track.getSample().loadFile (tqk::File (file), false);

                for (std::uint8_t step = 0; step < TQTrackBase::numSteps; step += (std::uint8_t) (2 + (t % 3)))
                    track.setStepActive (step, true);
            }

            for (int t = 0; t < TQManager::numTracks; ++t)
                while (! writer.getManager().getTrack (t)->getSample().isLoaded())
                    juce::Thread::sleep (5);

            writer.getStateInformation (state[s]);
        }
    }
};

/** Plays blocks at the audio pace on a thread of its own and counts the late ones. */
struct PacedRender
{
    explicit PacedRender (TQProcessor& p) : processor (p)
    {
        buffer.setSize (processor.getTotalNumOutputChannels(), blockSize);
    }

    void run (const std::atomic<bool>& stop)
    {
        const auto period = std::chrono::duration<double> (blockSize / sampleRate);
        const auto start = Clock::now();

        for (int block = 0; ! stop.load(); ++block)
        {
            const auto due = start + std::chrono::duration_cast<Clock::duration> (period * block);
            std::this_thread::sleep_until (due);

            const auto began = Clock::now();

            // What the host does on its audio thread before the block (its automation).
            if (beforeBlock)
                beforeBlock (block);

            midi.clear();
            processor.processBlock (buffer, midi);
            const auto ended = Clock::now();

            worst = juce::jmax (worst, std::chrono::duration<double> (ended - began).count());

            if (ended > due + std::chrono::duration_cast<Clock::duration> (period))
                ++late;

            ++blocks;
        }
    }

    TQProcessor& processor;
    std::function<void (int)> beforeBlock;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    int blocks = 0, late = 0;
    double worst = 0.0;
};

void reportPace (benchmark::State& state, const PacedRender& render)
{
    const auto periodMs = 1000.0 * blockSize / sampleRate;
    state.counters["blocks"] = render.blocks;
    state.counters["late_blocks"] = render.late;
    state.counters["worst_ms"] = 1000.0 * render.worst;
    state.counters["period_ms"] = periodMs;
    state.counters["worst_x_period"] = 1000.0 * render.worst / periodMs;
}

void renderWhileLoading (benchmark::State& state, bool withLoads)
{
    TQBenchHome::ensureRollLibrary();
    const auto& states = LongSampleStates::get();

    for (auto _ : state)
    {
        TQProcessor processor;
        processor.getPlayhead().setSyncToHost (false);
        processor.prepareToPlay (sampleRate, blockSize);
        processor.setStateInformation (states.state[0].getData(), (int) states.state[0].getSize());
        processor.getPlayhead().setPlaying (true, true);

        PacedRender render (processor);
        std::atomic<bool> stop { false };
        std::thread audio ([&] { render.run (stop); });

        // The host thread: a load a second, alternating between the two states.
        const auto end = Clock::now() + std::chrono::seconds (runSeconds);

        for (int load = 1; Clock::now() < end; ++load)
        {
            const auto next = Clock::now() + std::chrono::seconds (1);

            if (withLoads)
            {
                const auto& doc = states.state[load % 2];
                processor.setStateInformation (doc.getData(), (int) doc.getSize());
            }

            std::this_thread::sleep_until (juce::jmin (next, end));
        }

        stop = true;
        audio.join();
        processor.releaseResources();
        reportPace (state, render);
    }
}

/** The host writes all 84 parameters before every block (a slow sweep each, the dice
    triggers rising now and then), while the message thread loads a preset every second and
    edits steps in between, each edit under its track's lock, and carries out what the
    automation handed on. */
void renderWhileHostAutomates (benchmark::State& state)
{
    TQBenchHome::ensureRollLibrary();
    const auto& states = LongSampleStates::get();

    for (auto _ : state)
    {
        TQProcessor processor (true);
        processor.getPlayhead().setSyncToHost (false);
        processor.prepareToPlay (sampleRate, blockSize);
        processor.setStateInformation (states.state[0].getData(), (int) states.state[0].getSize());
        processor.getPlayhead().setPlaying (true, true);

        auto& parameters = *processor.getHostParameters();
        PacedRender render (processor);
        render.beforeBlock = [&parameters] (int block)
        {
            for (int id = 0; id < TQHostParameters::numParameters; ++id)
                if (auto* p = parameters.getParameter (id))
                    p->setValue ((float) ((block + 7 * id) % 400) / 400.0f);
        };

        std::atomic<bool> stop { false };
        std::thread audio ([&] { render.run (stop); });

        auto& manager = processor.getManager();
        auto& presets = manager.getPresetManager();
        const auto keys = presets.getBrowserCandidates();
        const auto end = Clock::now() + std::chrono::seconds (runSeconds);
        juce::Random random (11);

        for (int load = 1; Clock::now() < end; ++load)
        {
            const auto next = juce::jmin (Clock::now() + std::chrono::seconds (1), end);
            if (! keys.empty())
                manager.loadPreset (keys[(size_t) random.nextInt ((int) keys.size())], LoadingMode::everything);

            while (Clock::now() < next)
            {
                auto& track = *manager.getTrack (random.nextInt (TQManager::numTracks));
                track.setStepActive ((std::uint8_t) random.nextInt (TQTrackBase::numSteps), random.nextBool());
                juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
            }
        }

        stop = true;
        audio.join();
        processor.releaseResources();
        reportPace (state, render);
    }
}

void BM_RenderAtAudioPaceNoLoads (benchmark::State& state)       { renderWhileLoading (state, false); }
void BM_RenderAtAudioPaceWhileHostLoads (benchmark::State& state) { renderWhileLoading (state, true); }
void BM_RenderAtAudioPaceWhileHostAutomates (benchmark::State& state) { renderWhileHostAutomates (state); }

BENCHMARK (BM_RenderAtAudioPaceNoLoads)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
BENCHMARK (BM_RenderAtAudioPaceWhileHostLoads)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
BENCHMARK (BM_RenderAtAudioPaceWhileHostAutomates)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
} // namespace
