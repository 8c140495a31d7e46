#include "TQAudioFixtures.h"
#include "TQAudioSource.h"
#include "TQSampleBase.h"

#include <gtest/gtest.h>

namespace
{
/** The voice's largest block: not a multiple of the run grain, so that a range longer than it
    is pulled in pieces that do not line up with the grain. */
constexpr int voiceBlock = 100;

/** A sample holding the given audio and a voice playing it, started from its beginning. */
struct PlayingVoice
{
    PlayingVoice (const juce::AudioBuffer<float>& audio, double ratio)
    {
        auto copy = audio;
        sample.installReader (std::make_unique<TQSampleBase::MemoryReader> (std::move (copy), 44100.0), {});
        voice.prepare (voiceBlock);
        voice.setResamplingRatio (ratio);
        voice.gain = 0.8f;
        voice.pan = 0.3f;
        sample.restart();
    }

    TQSampleBase sample { nullptr };
    TQAudioSource voice { &sample };
};
} // namespace

TEST (AudioSourceRun, ARunWrittenInPiecesIsTheWholeRangeSampleForSample)
{
    // A sound that ends while the voice plays (the window's end fade, the low-pass ringing
    // out, then silence), at ratios on whole samples, slower, and faster through the low-pass.
    // Each range is written in one call by one voice and in pieces cut at uneven points by
    // another; what a piece has written must already be final, and the whole must match.
    const auto audio = tqtest::makeSine (700, 330.0, 44100.0, 0.6f, 2);
    const int range = 150;
    const int length = 1800;
    const std::vector<int> cuts { 1, 13, 14, 37, 38, 64, 99, 101, 123, 149 };

    for (double ratio : { 1.0, 0.77, 1.5, 3.3 })
    {
        SCOPED_TRACE (ratio);
        PlayingVoice whole (audio, ratio), pieces (audio, ratio);
        juce::AudioBuffer<float> expected (2, length), actual (2, length);
        expected.clear();
        actual.clear();

        for (int start = 0, block = 0; start < length; start += range, ++block)
        {
            whole.voice.getNextAudioBlock (juce::AudioSourceChannelInfo (&expected, start, range));
            pieces.voice.beginRun (actual, start, range);

            // Every block is cut at a different share of the points.
            for (size_t c = (size_t) block % 3; c < cuts.size(); c += 1 + (size_t) block % 2)
            {
                const int asked = start + cuts[c];
                const int reached = pieces.voice.renderRunTo (asked);
                ASSERT_GE (reached, asked);
                ASSERT_LE (reached, start + range);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = start; i < reached; ++i)
                        ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i)) << "channel " << ch << " sample " << i;
            }

            pieces.voice.finishRun();
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i)) << "channel " << ch << " sample " << i;

        EXPECT_GT (expected.getMagnitude (0, 0, 300), 0.1f);
        EXPECT_EQ (expected.getMagnitude (0, length - range, range), 0.0f);   // the sound has ended
    }
}

TEST (AudioSourceRun, ARunCutShortWritesNothingPastWhereItGot)
{
    // A new note restarts the voice in the middle of a range: what the old run had not
    // reached stays as it was, and the new run writes the rest.
    const auto audio = tqtest::makeSine (4000, 220.0, 44100.0, 0.5f, 2);
    PlayingVoice voice (audio, 1.25);
    juce::AudioBuffer<float> buffer (2, 256);

    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 7.0f, 256);

    voice.voice.beginRun (buffer, 0, 256);
    const int reached = voice.voice.renderRunTo (50);
    EXPECT_GE (reached, 50);
    EXPECT_LT (reached, 50 + TQAudioSource::runGrain);
    EXPECT_EQ (buffer.getSample (0, reached), 7.0f);
    EXPECT_EQ (buffer.getSample (1, 255), 7.0f);

    voice.sample.restart();
    voice.voice.flushBuffers();
    voice.voice.beginRun (buffer, 200, 56);
    voice.voice.finishRun();
    EXPECT_EQ (buffer.getSample (0, reached), 7.0f);
    EXPECT_EQ (buffer.getSample (0, 199), 7.0f);
    EXPECT_NE (buffer.getSample (0, 255), 7.0f);

    // With the run ended, asking for more writes nothing.
    voice.voice.renderRunTo (256);
    EXPECT_EQ (buffer.getSample (0, 199), 7.0f);
}
