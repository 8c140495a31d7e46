/*
 * Measures the processor's block callback with eight dense tracks, and beside it a baseline that
 * only mixes ready-made blocks. DenseSession prepares the processor, fills the tracks, waits for
 * their samples and only then starts the playhead. Both cases report through reportAudioSeconds,
 * so their speeds compare directly. The processor case also publishes a hash of the sound, taken
 * from a second session after the timing.
 */
#include "TQAudioFixtures.h"
#include "TQProcessor.h"
#include "TQTrack.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

/** A processor with eight tracks playing dense patterns through their filters. */
struct DenseSession
{
    DenseSession()
    {
        const auto sound = folder.file ("sound.wav");
        tqtest::writeAudioFile (sound, tqtest::makeSine (8000, 180.0, 44100.0, 0.5f, 2), 44100.0);

        processor.getPlayhead().setSyncToHost (false);
        processor.prepareToPlay (sampleRate, blockSize);
        // The hash relies on this fixed seed: other densities or pitches would change the sound.
        juce::Random random (3);

        for (int t = 0; t < 8; ++t)
        {
            auto& track = *processor.getManager().getTrack (t);
            track.getSample().loadFile (tqk::File (sound), false);

            for (int s = 0; s < 32; ++s)
            {
                track.setStepActive ((std::uint8_t) s, true);
                track.setStepDensity ((std::uint8_t) s, (std::uint8_t) random.nextInt (4));
                track.setStepPitch ((std::uint8_t) s, (std::uint8_t) (48 + random.nextInt (24)));
            }

            track.setFilterActive (true, true, false);
            // The tracks get different frequencies, from 600 on track 0 to 4100 on track 7.
            track.setFilterFrequency (600.0f + 500.0f * (float) t, true, false);
        }

        // A track still loading when the playhead starts could be missing from the first blocks,
        // which would make the hash vary between runs.
        for (int t = 0; t < 8; ++t)
            while (! processor.getManager().getTrack (t)->getSample().isLoaded())
                juce::Thread::sleep (1);

        processor.getPlayhead().setPlaying (true, true);
        buffer.setSize (processor.getTotalNumOutputChannels(), blockSize);
    }

    ~DenseSession()   { processor.releaseResources(); }

    // Declared before the processor, so the folder with the sound file is destroyed after it.
    tqtest::TempFolder folder;
    TQProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

/** A hash (FNV-1a over the samples' bits) of what a fresh session renders in its first 64
    blocks: a change of the sound shows as a change of the number. */
std::uint32_t hashOfFirstBlocks()
{
    DenseSession session;
    std::uint32_t hash = 2166136261u;

    // 64 blocks of 512 samples are 32,768 samples per channel, about 0.74 s of sound.
    for (int block = 0; block < 64; ++block)
    {
        session.midi.clear();
        session.processor.processBlock (session.buffer, session.midi);

        for (int ch = 0; ch < session.buffer.getNumChannels(); ++ch)
        {
            const auto* data = session.buffer.getReadPointer (ch);

            for (int i = 0; i < session.buffer.getNumSamples(); ++i)
            {
                std::uint32_t bits = 0;
                std::memcpy (&bits, data + i, sizeof (bits));
                // Takes in a whole 32-bit sample per step, not single bytes, so the result differs
                // from a bytewise FNV-1a. The unsigned product wraps at 32 bits by design of the
                // hash.
                hash = (hash ^ bits) * 16777619u;
            }
        }
    }

    return hash;
}

// One iteration is one block of 512 / 44100 s, about 11.6 ms. 1,000 iterations in 0.1 CPU seconds
// would report about 116.
void reportAudioSeconds (benchmark::State& state)
{
    // Audio seconds rendered per CPU second.
    state.counters["audio_s_per_cpu_s"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                             benchmark::Counter::kIsRate);
}
} // namespace

static void BM_ProcessBlockEightDenseTracks (benchmark::State& state)
{
    DenseSession session;

    for (auto _ : state)
    {
        session.midi.clear();
        session.processor.processBlock (session.buffer, session.midi);
        benchmark::DoNotOptimize (session.buffer.getReadPointer (0));
    }

    reportAudioSeconds (state);

    // The timed session can't supply the hash, since the number of blocks it has played varies
    // with the iteration count.
    const auto hash = hashOfFirstBlocks();
    state.counters["sound_hash"] = (double) hash;
    state.SetLabel ("sound " + juce::String::toHexString ((juce::int64) hash).toStdString());
}
BENCHMARK (BM_ProcessBlockEightDenseTracks);

// Baseline: only the mixing of eight pre-rendered track blocks into the main bus and the
// eight track buses, with the master ramp and the meters, as the block does it.
static void BM_MixEightPrerenderedTracks (benchmark::State& state)
{
    std::array<juce::AudioBuffer<float>, 8> tracks;

    for (int t = 0; t < 8; ++t)
        tracks[(size_t) t] = tqtest::makeSine (blockSize, 100.0 * (t + 1), sampleRate, 0.2f, 2);

    // 18 channels: the main stereo pair and a pair for each of the eight tracks.
    juce::AudioBuffer<float> out (18, blockSize);
    float peak = 0.0f;

    for (auto _ : state)
    {
        // addFrom adds to what is there, so without this each iteration would pile onto the last.
        out.clear();

        for (int t = 0; t < 8; ++t)
            for (int ch = 0; ch < 2; ++ch)
            {
                out.addFrom (ch, 0, tracks[(size_t) t], ch, 0, blockSize);
                // Track 0 goes to channels 2 and 3, track 7 to 16 and 17.
                out.addFrom (2 + 2 * t + ch, 0, tracks[(size_t) t], ch, 0, blockSize);
            }

        // Only the main pair is scaled; the track pairs keep their level.
        for (int ch = 0; ch < 2; ++ch)
            out.applyGainRamp (ch, 0, blockSize, 0.9f, 0.9f);

        peak = juce::jmax (out.getMagnitude (0, 0, blockSize), out.getMagnitude (1, 0, blockSize));
        benchmark::DoNotOptimize (peak);
    }

    reportAudioSeconds (state);
}
BENCHMARK (BM_MixEightPrerenderedTracks);
