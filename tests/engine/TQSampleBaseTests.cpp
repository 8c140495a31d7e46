#include "TQSampleBase.h"
#include "TQJoiningThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** A sample whose window and fades are set the way the live sample sets them: whole, under
    the sample lock, by whichever thread edits. */
struct EditedSample : TQSampleBase
{
    EditedSample() : TQSampleBase (nullptr) {}

    void edit (const Window& w)
    {
        const TQRenderLock::ScopedLockType sl (lock);
        setWindowLocked (w);
    }
};

constexpr int fileLength = 8192;
constexpr int numEdits = 8;
constexpr int probeLength = 32;   // shorter than the fade-in of every edit

/** What the render played in the first block after a restart: the file frame it began at and
    the length of its fade-in in frames. */
struct Played
{
    int start = 0, fadeIn = 0;
    bool operator== (const Played& o) const noexcept   { return start == o.start && fadeIn == o.fadeIn; }
};

/** Edit k: a start, an end, a fade-in and a fade-out of its own. The positions are multiples
    of a frame of the file and the fades of a sixteenth (or thirty-second), so that the frame
    counts of the render are exact. */
TQSampleBase::Window editOf (int k)
{
    const int start = 256 + 128 * k, length = 1024 + 64 * k;
    return { (double) start / fileLength, (double) (start + length) / fileLength, (4 + k) / 16.0, (12 - k) / 32.0 };
}

/** The fade-in covers its share of the window, so it tells the window's length (the end) as
    well as its own value: a start of one edit with the end or the fade-in of another plays as
    none of the edits. */
Played playedOf (int k)
{
    return { 256 + 128 * k, (1024 + 64 * k) * (4 + k) / 16 };
}

/** The file: a constant full level on the left, so that the left output is the gain, and the
    frame's position on the right, so that right over left tells which frame was played. */
juce::AudioBuffer<float> positionFile()
{
    juce::AudioBuffer<float> b (2, fileLength);

    for (int i = 0; i < fileLength; ++i)
    {
        b.setSample (0, i, 1.0f);
        b.setSample (1, i, (float) (i + 1) / fileLength);
    }

    return b;
}
} // namespace

TEST (SampleWindow, TheRenderNeverPlaysAWindowOrFadesMixedFromTwoEdits)
{
    EditedSample sample;
    sample.installReader (std::make_unique<TQSampleBase::MemoryReader> (positionFile(), 44100.0), {});
    sample.edit (editOf (0));
    sample.restart();   // the render has taken the first edit: from now on it keeps an edit it read

    // The writer changes the window and fades without a pause, one whole edit at a time.
    std::atomic<bool> done { false };
    tqtest::JoiningThread writer ([&]
    {
        for (int k = 1; ! done.load (std::memory_order_relaxed); k = (k + 1) % numEdits)
            sample.edit (editOf (k));
    });

    // The render: a restarted voice's first block each time. The fade-in rises from silence
    // by 1/f a frame, so that f is read off the gain of the block's last frame.
    juce::AudioBuffer<float> block (2, probeLength);
    constexpr int wantedChanges = 200000;
    int changes = 0, mixed = 0, shownEdit = -1;
    juce::String firstMixed;

    for (int reads = 0; changes < wantedChanges && reads < 20000000; ++reads)
    {
        block.clear();
        sample.restart();
        const auto count = sample.readWindow (juce::AudioSourceChannelInfo (&block, 0, probeLength));
        const auto gain = block.getSample (0, probeLength - 1);
        const auto position = block.getSample (1, probeLength - 1);

        Played played;

        if (gain > 0.0f)
            played = { juce::roundToInt (position / gain * fileLength) - probeLength,
                       juce::roundToInt ((float) (probeLength - 1) / gain) };

        int edit = -1;

        for (int k = 0; k < numEdits; ++k)
            if (count == probeLength && played == playedOf (k))
                edit = k;

        if (edit < 0)
        {
            if (mixed++ == 0)
                firstMixed << "read " << reads << ": " << count << " frames from " << played.start
                           << " with a fade-in of " << played.fadeIn;
        }
        else if (edit != shownEdit)
        {
            shownEdit = edit;
            ++changes;
        }
    }

    done = true;
    writer.join();

    EXPECT_EQ (mixed, 0) << firstMixed;
    EXPECT_EQ (changes, wantedChanges);   // the render went on seeing the edits come
}
