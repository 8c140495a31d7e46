// The processor follows the host's transport: a host that pre-rolls before the song's start
// (for latency, or a count-in) plays blocks at negative positions, and the first step still
// sounds on position 0.
#include "TQRenderRig.h"

#include <gtest/gtest.h>

using namespace tqtest;

namespace
{
constexpr int clickAt = 64;   // after the voice's fade-in: the onset is exact

/** A host's play head. JUCE's VST3 wrapper reports the time in samples no lower than 0 and
    the position in quarter notes as the host gives it; other hosts report both as they are. */
struct HostPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (bpm);
        info.setTimeInSamples (clampsTimeAtZero ? juce::jmax<juce::int64> (0, position) : position);
        info.setTimeInSeconds ((double) *info.getTimeInSamples() / sampleRate);
        info.setPpqPosition ((double) position / sampleRate * bpm / 60.0);
        return info;
    }

    juce::int64 position = 0;
    double bpm = 120.0;
    double sampleRate = 44100.0;
    bool clampsTimeAtZero = false;
};
} // namespace

TEST (HostPosition, TheFirstStepSoundsAtPositionZeroAfterAPreRoll)
{
    TempFolder folder;
    const auto click = folder.file ("click.wav");
    ASSERT_TRUE (writeAudioFile (click, makeClick (2000, clickAt), 44100.0));

    struct Case { int blockSize; int firstBlockAt; bool clamps; };
    const Case cases[] = {
        { 512, -512, true },    // a pre-roll of 512 samples of latency, in VST3
        { 1024, -824, true },   // 200 samples of latency, the pre-roll rounded to whole blocks
        { 256, -768, true },
        { 441, -1000, true },   // zero falls inside a block
        { 64, -1, true },
        { 512, -512, false },   // a host that reports negative times as they are
        { 1024, -824, false },
        { 333, -700, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.blockSize) + " samples a block, from " + juce::String (c.firstBlockAt)
                      + (c.clamps ? ", time clamped at 0" : ""));

        RenderRig rig (44100.0, c.blockSize);
        ASSERT_TRUE (rig.load (0, click));

        for (int t = 0; t < 8; ++t)
            setActiveSteps (rig.track (t), {});

        setActiveSteps (rig.track (0), { 0, 1, 2, 3 });

        HostPlayHead host;
        host.clampsTimeAtZero = c.clamps;
        rig.playhead().setSyncToHost (true);
        rig.processor.setPlayHead (&host);

        // The host's whole run, from its first block before zero; index 0 is position 0.
        constexpr int length = 24000;
        const int before = -c.firstBlockAt;
        juce::AudioBuffer<float> out (2, before + length);
        out.clear();
        juce::AudioBuffer<float> block (rig.processor.getTotalNumOutputChannels(), c.blockSize);
        juce::MidiBuffer midi;

        for (int at = 0; at < before + length; at += c.blockSize)
        {
            const int n = juce::jmin (c.blockSize, before + length - at);
            block.setSize (block.getNumChannels(), n, false, false, true);
            midi.clear();
            host.position = at - before;
            rig.processor.processBlock (block, midi);

            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, at, block, ch, 0, n);
        }

        rig.processor.setPlayHead (nullptr);

        // Nothing before zero; then a sixteenth of 5512.5 samples at 120 bpm and 44100 Hz:
        // each step on the first sample at or after its grid point.
        const auto onsets = findOnsets (out.getReadPointer (0), out.getNumSamples(), 0.01f);
        ASSERT_EQ (onsets.size(), 4);
        const int expected[] = { 0, 5513, 11025, 16538 };

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (onsets[i] - before - clickAt, expected[i]) << "step " << i + 1;
    }
}
