/*
 * Drives a sample player the way an application would: a request goes to play(), a pool job opens
 * the file, and the message loop delivers the started and stopped reports. No audio device is
 * involved, as the tests call getNextAudioBlock themselves and count the samples that sound. Since
 * loading is asynchronous, a test has to run the message loop until an event or an idle pool shows
 * that a request is settled, and only then render. Where a request must still be queued when the
 * next call comes, a helper first blocks the pool's threads.
 */
#include "TQAudioFixtures.h"
#include "TQFifo.h"
#include "TQMessageLoop.h"
#include "tqkSamplePlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tqtest;

namespace
{
// Keeps the reports in order of arrival as plain text, so one comparison covers kind, name, order
// and number. A stop without a name is recorded as "stopped " with its trailing space.
struct PlayerEvents : tqk::SamplePlayer::Listener
{
    void playbackStarted (juce::String name) override   { events.add ("started " + name); }
    void playbackStopped (juce::String name) override   { events.add ("stopped " + name); }
    juce::StringArray events;
};

/** Renders until the player stops by itself; returns the number of samples it sounded. */
int renderToEnd (tqk::SamplePlayer& player, int block = 512, int limit = 1 << 20)
{
    // Only the first channel is counted, one per sample frame, so the result is a duration: half a
    // second at 44.1 kHz gives 22050. The limit ends the loop for a player that never stops.
    juce::AudioBuffer<float> b (2, block);
    int sounding = 0;

    for (int done = 0; done < limit && player.isPlaying(); done += block)
    {
        // Cleared before each call, so a block the player leaves untouched counts as silence and
        // not as the previous block again.
        b.clear();
        player.getNextAudioBlock (juce::AudioSourceChannelInfo (&b, 0, block));

        for (int i = 0; i < block; ++i)
            if (std::abs (b.getSample (0, i)) > 1.0e-4f)
                ++sounding;
    }

    return sounding;
}

/** Renders a number of blocks and returns how many samples sounded on any channel. */
int countSounding (tqk::SamplePlayer& player, int blocks, int block = 512)
{
    juce::AudioBuffer<float> b (2, block);
    int sounding = 0;

    for (int i = 0; i < blocks; ++i)
    {
        b.clear();
        player.getNextAudioBlock (juce::AudioSourceChannelInfo (&b, 0, block));

        // Every channel counts separately here, unlike in renderToEnd: 22050 frames sounding on
        // both sides give 44100.
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int s = 0; s < block; ++s)
                if (std::abs (b.getSample (ch, s)) > 1.0e-4f)
                    ++sounding;
    }

    return sounding;
}

// Waits for this player's own job name to leave the pool, because other players' jobs may be in
// the same pool.
bool waitForJobs (tqk::SamplePlayer& player)
{
    return runMessageLoopUntil ([&] { return ! player.getPool().hasJobNamed (player.getJobName()); });
}

/** Keeps every thread of a pool busy until released, so that the jobs added meanwhile stay
    queued: a request is then certainly still waiting for its file when it is called off. */
struct PoolHold
{
    // Adds one blocking job per pool thread and returns when all have counted themselves in. That
    // wait can run out, so a test that depends on the hold checks the counter itself.
    explicit PoolHold (tqk::ThreadPool& p) : pool (p)
    {
        for (int i = 0; i < pool.getNumThreads(); ++i)
            pool.addJob ([this] { ++holding; released.wait(); --holding; });

        runMessageLoopUntil ([this] { return holding.load() == pool.getNumThreads(); });
    }

    ~PoolHold()   { release(); }

    // The jobs use this object's members, so it must wait for them to count themselves out before
    // it is destroyed. A second call does no harm, as the event stays signalled and the count is
    // already zero.
    void release()
    {
        released.signal();
        runMessageLoopUntil ([this] { return holding.load() == 0; });
    }

    tqk::ThreadPool& pool;
    // Manual reset: one signal lets every waiting job through. An event that reset itself would
    // free a single job and leave the others blocking their threads.
    juce::WaitableEvent released { true };
    std::atomic<int> holding { 0 };
};
} // namespace

TEST (SamplePlayer, ContentDecidesTheFormatAndTheFilePlaysAtItsOwnRate)
{
    TempFolder folder;
    const auto f = folder.file ("really-a-wav.mp3");
    ASSERT_TRUE (juce::WavAudioFormat().canHandleFile (folder.file ("x.wav")));
    {
        const auto wav = folder.file ("tmp.wav");
        // Written under a .wav name and then moved, so the bytes are WAV while the name claims
        // mp3. 11025 frames at 22050 Hz last half a second.
        ASSERT_TRUE (writeAudioFile (wav, makeConstant (11025, 0.5f), 22050.0));
        ASSERT_TRUE (wav.moveFileTo (f));
    }

    PlayerEvents events;
    tqk::SamplePlayer player (1.0f);
    player.addListener (&events);
    player.prepareToPlay (512, 44100.0);
    // With an empty name the player reports the full path instead, as the expectations below
    // require.
    player.play (tqk::File (f), {});

    ASSERT_TRUE (runMessageLoopUntil ([&] { return events.events.size() == 1; }));
    EXPECT_EQ (events.events[0], "started " + f.getFullPathName());
    EXPECT_EQ (player.getName(), f.getFullPathName());

    // Half a second of a 22.05 kHz file lasts half a second at 44.1 kHz.
    EXPECT_NEAR (renderToEnd (player), 22050, 64);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return events.events.size() == 2; }));
    EXPECT_EQ (events.events[1], "stopped " + f.getFullPathName());
    EXPECT_TRUE (player.getName().isEmpty());

    // One start and one stop are due; a repeated report would raise the count to three.
    settleUntil ([&] { return (events.events.size()) == (2); });
    EXPECT_EQ (events.events.size(), 2);
    player.removeListener (&events);
    player.releaseResources();
}

TEST (SamplePlayer, OggMissingAndStopWithoutPlaybackStaySilent)
{
    TempFolder folder;
    const auto ogg = folder.file ("a.ogg");
    ASSERT_TRUE (writeAudioFile (ogg, makeSine (4410, 440.0, 44100.0), 44100.0));

    PlayerEvents events;
    tqk::SamplePlayer player (0.708f);
    player.addListener (&events);
    // Each request runs to its end before the next, so a later one cannot hide an earlier one.
    for (auto [file, name] : { std::pair { ogg, "ogg" }, std::pair { folder.file ("missing.wav"), "missing" } })
    {
        player.play (tqk::File (file), name);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return tqk::ThreadPool::getShared()->getNumJobs() == 0; }));
        // An empty pool does not mean that the job's reports have arrived, so posted calls are
        // delivered before the event list is judged.
        ASSERT_TRUE (tqtest::deliverPostedCalls());
        EXPECT_TRUE (events.events.isEmpty()) << name;
        EXPECT_FALSE (player.isPlaying()) << name;
    }

    player.stop();
    // stop() reports even though nothing played; no request had started, so the name is empty.
    EXPECT_EQ (events.events, juce::StringArray ({ "stopped " }));
    player.removeListener (&events);
}

TEST (SamplePlayer, AFifoNamedLikeAudioIsRefusedWithoutBlockingThePool)
{
    TempFolder folder;
    const tqtest::Fifo fifo (folder.file ("stream.wav"));
    ASSERT_TRUE (fifo.created);

    PlayerEvents events;
    tqk::SamplePlayer player (0.708f);
    player.addListener (&events);

    {
        const tqtest::FifoValve valve (fifo, 3000);
        // Opening a FIFO for reading normally blocks until a writer appears, so a job that tried
        // it would hold a pool thread. The pool has to empty while the valve is still unopened.
        player.play (tqk::File (fifo.file), "fifo");
        ASSERT_TRUE (runMessageLoopUntil ([&] { return tqk::ThreadPool::getShared()->getNumJobs() == 0; }, 20000));
        EXPECT_FALSE (valve.opened());
    }

    EXPECT_FALSE (player.isPlaying());
    player.removeListener (&events);
}

TEST (SamplePlayer, PlayersKeepTheirOwnJobsAndShareOnePool)
{
    TempFolder folder;
    const auto wav = folder.file ("a.wav");
    ASSERT_TRUE (writeAudioFile (wav, makeConstant (44100, 0.5f), 44100.0));

    auto a = std::make_unique<tqk::SamplePlayer> (1.0f);
    auto b = std::make_unique<tqk::SamplePlayer> (1.0f);
    EXPECT_EQ (&a->getPool(), &b->getPool());
    // Different job names let one player cancel its own request without touching another's in the
    // shared pool.
    EXPECT_NE (a->getJobName(), b->getJobName());
    EXPECT_TRUE (a->getJobName().startsWith (tqk::SamplePlayer::jobNamePrefix));

    PlayerEvents events;
    a->addListener (&events);
    a->play (tqk::File (wav), "first");
    b->play (tqk::File (wav), "second");   // must not cancel the first player's preview
    ASSERT_TRUE (runMessageLoopUntil ([&] { return events.events.contains ("started first"); }));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return b->isPlaying(); }));
    a->removeListener (&events);

    // A player destroyed while its job may still be queued takes the job with it.
    auto c = std::make_unique<tqk::SamplePlayer> (1.0f);
    c->play (tqk::File (wav), "again");
    c.reset();
    b->setSource (nullptr);
    b.reset();
    a.reset();
    // Runs the loop after all three players are gone, so that a call still posted on their behalf
    // would run now, inside the test.
    runMessageLoopFor (20);
}

TEST (SamplePlayer, StopRightAfterPlayKeepsThePreviewSilent)
{
    TempFolder folder;

    struct Case { const char* file; double rate; int channels; bool twoRequests; };
    const Case cases[] = {
        { "a.wav",  44100.0, 2, false },
        { "b.aiff", 22050.0, 1, false },
        { "c.flac", 48000.0, 2, false },
        { "d.wav",  44100.0, 1, true },   // two requests in a row, both called off
    };

    for (const auto& c : cases)
    {
        const auto f = folder.file (c.file);
        // The cast binds before the division, so each file has rate / 2 frames: 24000 at 48 kHz,
        // half a second at any rate.
        ASSERT_TRUE (writeAudioFile (f, makeConstant ((int) c.rate / 2, 0.5f, c.channels), c.rate)) << c.file;

        PlayerEvents events;
        tqk::SamplePlayer player (1.0f);
        player.addListener (&events);
        player.prepareToPlay (512, 44100.0);

        {
            PoolHold hold (player.getPool());
            // Without a full hold a job could open its file before stop() is called, and the case
            // would no longer test a queued request.
            ASSERT_EQ (hold.holding.load(), player.getPool().getNumThreads());

            if (c.twoRequests)
                player.play (tqk::File (f), "first");

            player.play (tqk::File (f), "late");
            player.stop();
        }

        ASSERT_TRUE (waitForJobs (player)) << c.file;
        settleUntil ([&] { return ! (player.isPlaying()); });

        EXPECT_FALSE (player.isPlaying()) << c.file;
        // 100 blocks are 51200 frames, more than twice the 22050 the file would last, so a late
        // start would be heard.
        EXPECT_EQ (countSounding (player, 100), 0) << c.file;
        EXPECT_TRUE (player.getName().isEmpty()) << c.file;

        // A single stop is reported even when two requests were called off, since the report
        // belongs to the stop() call.
        EXPECT_EQ (events.events, juce::StringArray ({ "stopped " })) << c.file;

        // The player is not stuck: the next request plays.
        player.play (tqk::File (f), "again");
        ASSERT_TRUE (runMessageLoopUntil ([&] { return player.isPlaying(); })) << c.file;
        EXPECT_GT (countSounding (player, 4), 0) << c.file;

        player.removeListener (&events);
        player.releaseResources();
    }
}

TEST (SamplePlayer, OnlyTheLatestRequestPlays)
{
    TempFolder folder;
    const auto quiet = folder.file ("quiet.flac");
    const auto loud = folder.file ("loud.wav");
    // The two levels identify the file that sounds: 0.125 for the earlier request, 0.5 for the
    // later one.
    ASSERT_TRUE (writeAudioFile (quiet, makeConstant (44100, 0.125f), 44100.0));
    ASSERT_TRUE (writeAudioFile (loud, makeConstant (44100, 0.5f, 2), 44100.0));

    PlayerEvents events;
    tqk::SamplePlayer player (1.0f);
    player.addListener (&events);
    player.prepareToPlay (512, 44100.0);

    {
        PoolHold hold (player.getPool());
        player.play (tqk::File (quiet), "quiet");
        player.play (tqk::File (loud), "loud");
    }

    ASSERT_TRUE (runMessageLoopUntil ([&] { return events.events.contains ("started loud"); }));
    ASSERT_TRUE (waitForJobs (player));
    settleUntil ([&] { return (events.events) == (juce::StringArray ({ "started loud" })); });
    EXPECT_EQ (events.events, juce::StringArray ({ "started loud" }));
    EXPECT_EQ (player.getName(), "loud");

    juce::AudioBuffer<float> b (2, 512);
    // The buffer ends up holding the eighth block, frames 3584 to 4095, which lies well inside the
    // one-second file.
    for (int i = 0; i < 8; ++i)
        player.getNextAudioBlock (juce::AudioSourceChannelInfo (&b, 0, 512));

    EXPECT_NEAR (b.getSample (0, 100), 0.5f, 1.0e-3f);
    EXPECT_NEAR (b.getSample (1, 100), 0.5f, 1.0e-3f);

    player.removeListener (&events);
    player.releaseResources();
}

TEST (SamplePlayer, PlaysFromMemoryWhenTheFileChangesUnderIt)
{
    TempFolder folder;

    // A mono file sounds on both sides, also after its file has been emptied on disk.
    for (const auto* name : { "m.wav", "m.aiff", "m.flac" })
    {
        const auto f = folder.file (name);
        ASSERT_TRUE (writeAudioFile (f, makeConstant (22050, 0.5f), 44100.0)) << name;

        PlayerEvents events;
        tqk::SamplePlayer player (1.0f);
        player.addListener (&events);
        player.prepareToPlay (512, 44100.0);
        player.play (tqk::File (f), name);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return events.events.size() == 1; })) << name;

        {
            juce::FileOutputStream out (f);
            ASSERT_TRUE (out.openedOk());
            // An existing file is opened at its end and truncate() cuts at the current position,
            // so without going back to 0 nothing would be removed.
            out.setPosition (0);
            ASSERT_TRUE (out.truncate().wasOk());
        }

        ASSERT_EQ (f.getSize(), 0) << name;
        // 60 blocks are 30720 frames, enough to play all 22050 and reach the end, where the player
        // stops by itself.
        EXPECT_NEAR (countSounding (player, 60), 2 * 22050, 64) << name;   // both channels
        EXPECT_FALSE (player.isPlaying()) << name;

        player.play (tqk::File (f), name);   // an empty file is refused
        ASSERT_TRUE (waitForJobs (player)) << name;
        EXPECT_FALSE (player.isPlaying()) << name;

        player.removeListener (&events);
        player.releaseResources();
    }
}
