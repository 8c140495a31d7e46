// Quantised performance keys played into the processor as MIDI: a cue sounds from the sample
// on which its sixteenth begins, whatever the host's block size.
#include "TQPerformanceManager.h"
#include "TQRenderRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tqtest;

TEST (QuantisedPerformance, ACueStartsOnItsSixteenthAtEveryBlockSize)
{
    TempFolder folder;
    const auto click = folder.file ("click.wav");
    constexpr int clickAt = 64;   // after the voice's fade-in: the onset is exact
    ASSERT_TRUE (writeAudioFile (click, makeClick (4096, clickAt), 44100.0));

    // At 120 bpm and 44100 Hz a sixteenth is 5512.5 samples: the sixteenths after the presses
    // at 7000 and 20000 begin on samples 11025 and 22050; one at 30000 waits for 33075.
    struct Press { int at; int note; int track; int sixteenth; };
    const Press presses[] = { { 7000, 36, 0, 11025 }, { 20000, 37, 1, 22050 }, { 30000, 38, 2, 33075 } };

    for (const int blockSize : { 64, 512, 2048 })
    {
        SCOPED_TRACE (blockSize);
        RenderRig rig (44100.0, blockSize);

        for (int t = 0; t < 8; ++t)
            setActiveSteps (rig.track (t), {});

        for (const auto& p : presses)
            ASSERT_TRUE (rig.load (p.track, click));

        rig.manager().getPerformanceManager().setQuantMode (true);
        rig.start();

        juce::MidiBuffer input;
        for (const auto& p : presses)
            input.addEvent (juce::MidiMessage::noteOn (1, p.note, (juce::uint8) 127), p.at);

        const auto out = rig.render (40000, blockSize, input);

        for (const auto& p : presses)
        {
            // The track's own bus: channels 2 + 2 × track.
            const auto onsets = findOnsets (out.channel (2 + 2 * p.track), out.length(), 0.01f);
            ASSERT_EQ (onsets.size(), 1) << "track " << p.track;
            const int start = onsets[0] - clickAt;
            EXPECT_GE (start, p.sixteenth) << "track " << p.track << " sounded before its sixteenth";
            EXPECT_LE (start, p.sixteenth + 1) << "track " << p.track;
        }
    }
}
