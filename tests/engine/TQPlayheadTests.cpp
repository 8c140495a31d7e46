/*
 * Checks how the playhead turns tempo and sample rate into note lengths, when it moves its
 * position, and which notifications it sends in which order. Most tests change one property on a
 * prepared processor and compare the recorded events as a list. Two use a second thread: one for
 * changes made away from the message thread, one for reading the position while blocks are
 * rendered.
 */
#include "TQMessageLoop.h"
#include "TQProcessor.h"
#include "TQRenderRig.h"
#include "TQJoiningThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

namespace
{
// Writes each callback as text with its value, so a single list comparison checks order, values
// and the absence of extra calls.
struct PlayheadEvents : TQPlayhead::Listener
{
    void syncToHostChanged (bool on) override        { events.add ("sync " + juce::String ((int) on)); }
    void performanceModeChanged (bool on) override   { events.add ("perf " + juce::String ((int) on)); }
    void playingChanged (bool on) override           { events.add ("play " + juce::String ((int) on)); }
    void tempoChanged (double bpm) override          { events.add ("tempo " + juce::String (bpm)); }

    juce::StringArray events;
};

struct PlayheadTest : ::testing::Test
{
    void SetUp() override
    {
        processor.prepareToPlay (44100.0, 512);
        // Attached after the preparation, so nothing that it triggers ends up in the list.
        playhead.addListener (&events);
    }

    void TearDown() override   { playhead.removeListener (&events); }

    TQProcessor processor;
    // Bound to the processor declared above it, so that order has to stay.
    TQPlayhead& playhead = processor.getPlayhead();
    PlayheadEvents events;
};
} // namespace

// At 120 bpm a quarter note lasts half a second, 22050 samples at 44100 Hz, so a whole note is
// 88200.
TEST_F (PlayheadTest, NoteAndCellLengthsAt120Bpm)
{
    EXPECT_DOUBLE_EQ (playhead.getSamplesPerWholeNote(), 88200.0);

    // Straight and triplet lengths are mixed: index 2 is 88200 / 3 and index 7 is 88200 / 16, with
    // fractions kept.
    const double expected[12] = { 88200.0, 44100.0, 29400.0, 22050.0, 14700.0, 11025.0,
                                  7350.0, 5512.5, 3675.0, 2756.25, 1837.5, 1378.125 };

    for (int i = 0; i < 12; ++i)
    {
        EXPECT_DOUBLE_EQ (playhead.getNoteLength (i), expected[i]) << i;
        EXPECT_DOUBLE_EQ (playhead.getCellLength (i), 2.0 * expected[i]) << i;
    }

    EXPECT_FALSE (TQPlayhead::isTripletNoteLength (1));
    EXPECT_TRUE (TQPlayhead::isTripletNoteLength (2));
    EXPECT_TRUE (TQPlayhead::isTripletNoteLength (8));
    EXPECT_FALSE (TQPlayhead::isTripletNoteLength (11));
}

TEST_F (PlayheadTest, NewSampleRateScalesEveryLength)
{
    std::array<double, TQPlayhead::numNoteLengths> before {};
    for (size_t i = 0; i < before.size(); ++i)
        before[i] = playhead.getNoteLength ((int) i);

    processor.prepareToPlay (88200.0, 512);

    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_DOUBLE_EQ (playhead.getNoteLength ((int) i), 2.0 * before[i]);
}

TEST_F (PlayheadTest, TempoChangeRescalesOnlyTheOwnClock)
{
    playhead.setSyncToHost (false);
    playhead.setPosition (1001);
    playhead.setTempo (60.0);
    // Half the tempo doubles the samples up to the same musical place: 1001 * 120 / 60.
    EXPECT_EQ (playhead.getPosition(), 2002);
    EXPECT_DOUBLE_EQ (playhead.getNoteLength (7), 11025.0);

    playhead.setTempo (90.0);
    EXPECT_EQ (playhead.getPosition(), 1334);   // floor (60 / 90 * 2002)

    playhead.setSyncToHost (true);
    playhead.setPosition (1000);
    playhead.setTempo (45.0);
    // When synced, the position is the host's and is not rescaled.
    EXPECT_EQ (playhead.getPosition(), 1000);

    EXPECT_EQ (events.events, juce::StringArray ({ "sync 0", "tempo 60", "tempo 90", "sync 1", "tempo 45" }));
}

TEST_F (PlayheadTest, UnusableTempoIsRefused)
{
    playhead.setTempo (120.0);   // unchanged: no notification

    // NaN compares false with everything, so a plain check for zero or less would let it through;
    // infinity passes that check as well.
    for (double bad : { 0.0, -10.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() })
    {
        playhead.setTempo (bad);
        EXPECT_EQ (playhead.getTempo(), 120.0);
        EXPECT_DOUBLE_EQ (playhead.getNoteLength (7), 5512.5);
    }

    EXPECT_TRUE (events.events.isEmpty());
}

TEST_F (PlayheadTest, StartingOnTheOwnClockRestartsButHostSyncKeepsThePosition)
{
    playhead.setSyncToHost (true);
    playhead.setPosition (777);
    playhead.setPlaying (true, false);
    EXPECT_EQ (playhead.getPosition(), 777);

    // The second argument forces a restart even when synced. Playback was already on, so the event
    // list gains no second "play 1".
    playhead.setPlaying (true, true);
    EXPECT_EQ (playhead.getPosition(), 0);

    playhead.setPlaying (false, false);
    playhead.setSyncToHost (false);
    playhead.setPosition (555);
    playhead.setPlaying (true, false);
    EXPECT_EQ (playhead.getPosition(), 0);

    EXPECT_EQ (events.events, juce::StringArray ({ "play 1", "play 0", "sync 0", "play 1" }));
}

TEST_F (PlayheadTest, PerformanceModeStopsPlaybackFirst)
{
    playhead.setPlaying (true, false);
    // Leaves only the events of the mode change to compare.
    events.events.clear();

    playhead.setPerformanceMode (true);
    EXPECT_FALSE (playhead.isPlaying());
    EXPECT_TRUE (playhead.runsOwnClock());
    EXPECT_EQ (events.events, juce::StringArray ({ "play 0", "perf 1" }));

    playhead.setPerformanceMode (true);
    EXPECT_EQ (events.events.size(), 2);
}

TEST_F (PlayheadTest, ChangesFromTheAudioThreadArriveLaterOnTheMessageThread)
{
    tqtest::JoiningThread audio ([this] { playhead.setPlaying (true, false); playhead.setTempo (100.0); });
    audio.join();
    // The other thread has finished, yet nothing has arrived: this thread has not run its message
    // loop since.
    EXPECT_TRUE (events.events.isEmpty());

    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return events.events.size() == 2; }));
    EXPECT_EQ (events.events, juce::StringArray ({ "play 1", "tempo 100" }));
}

TEST (PlayheadPosition, IsReadOnOtherThreadsWhileTheRenderAdvancesIt)
{
    constexpr int blocks = 200, blockSize = 512;
    tqtest::RenderRig rig (44100.0, blockSize);
    rig.start();

    std::atomic<bool> done { false };
    tqtest::JoiningThread audio ([&]
    {
        rig.render (blocks * blockSize);
        done = true;
    });

    // The user interface follows the transport meanwhile: it only ever sees it move on.
    std::int64_t last = 0;
    bool wentBack = false;

    while (! done.load())
    {
        const auto now = rig.playhead().getPosition();
        // Collected in a flag, so one check after the loop covers all the readings.
        wentBack = wentBack || now < last;
        last = now;
    }

    audio.join();
    EXPECT_FALSE (wentBack);
    // 200 blocks of 512 samples make 102400.
    EXPECT_EQ (rig.playhead().getPosition(), (std::int64_t) blocks * blockSize);
    tqtest::runMessageLoopFor (5);
}
