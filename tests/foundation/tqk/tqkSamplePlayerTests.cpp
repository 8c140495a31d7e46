#include "TQAudioFixtures.h"
#include "TQMessageLoop.h"
#include "tqkSamplePlayer.h"

#include <gtest/gtest.h>

using namespace tqtest;

namespace
{
struct PlayerEvents : tqk::SamplePlayer::Listener
{
    void playbackStarted (juce::String name) override   { events.add ("started " + name); }
    void playbackStopped (juce::String name) override   { events.add ("stopped " + name); }
    juce::StringArray events;
};

/** Renders until the player stops by itself; returns the number of samples it sounded. */
int renderToEnd (tqk::SamplePlayer& player, int block = 512, int limit = 1 << 20)
{
    juce::AudioBuffer<float> b (2, block);
    int sounding = 0;

    for (int done = 0; done < limit && player.isPlaying(); done += block)
    {
        b.clear();
        player.getNextAudioBlock (juce::AudioSourceChannelInfo (&b, 0, block));

        for (int i = 0; i < block; ++i)
            if (std::abs (b.getSample (0, i)) > 1.0e-4f)
                ++sounding;
    }

    return sounding;
}
} // namespace

TEST (SamplePlayer, ContentDecidesTheFormatAndTheFilePlaysAtItsOwnRate)
{
    TempFolder folder;
    const auto f = folder.file ("really-a-wav.mp3");
    ASSERT_TRUE (juce::WavAudioFormat().canHandleFile (folder.file ("x.wav")));
    {
        const auto wav = folder.file ("tmp.wav");
        ASSERT_TRUE (writeAudioFile (wav, makeConstant (11025, 0.5f), 22050.0));
        ASSERT_TRUE (wav.moveFileTo (f));
    }

    PlayerEvents events;
    tqk::SamplePlayer player (1.0f);
    player.listeners.add (&events);
    player.prepareToPlay (512, 44100.0);
    player.play (tqk::File (f), {});

    ASSERT_TRUE (runMessageLoopUntil ([&] { return events.events.size() == 1; }));
    EXPECT_EQ (events.events[0], "started " + f.getFullPathName());
    EXPECT_EQ (player.getName(), f.getFullPathName());

    // Half a second of a 22.05 kHz file lasts half a second at 44.1 kHz.
    EXPECT_NEAR (renderToEnd (player), 22050, 64);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return events.events.size() == 2; }));
    EXPECT_EQ (events.events[1], "stopped " + f.getFullPathName());
    EXPECT_TRUE (player.getName().isEmpty());

    runMessageLoopFor (20);
    EXPECT_EQ (events.events.size(), 2);
    player.listeners.remove (&events);
    player.releaseResources();
}

TEST (SamplePlayer, OggMissingAndStopWithoutPlaybackStaySilent)
{
    TempFolder folder;
    const auto ogg = folder.file ("a.ogg");
    ASSERT_TRUE (writeAudioFile (ogg, makeSine (4410, 440.0, 44100.0), 44100.0));

    PlayerEvents events;
    tqk::SamplePlayer player (0.708f);
    player.listeners.add (&events);
    // Each request runs to its end before the next, so a later one cannot hide an earlier one.
    for (auto [file, name] : { std::pair { ogg, "ogg" }, std::pair { folder.file ("missing.wav"), "missing" } })
    {
        player.play (tqk::File (file), name);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return tqk::ThreadPool::getShared()->getNumJobs() == 0; }));
        runMessageLoopFor (20);
        EXPECT_TRUE (events.events.isEmpty()) << name;
        EXPECT_FALSE (player.isPlaying()) << name;
    }

    player.stop();
    EXPECT_EQ (events.events, juce::StringArray ({ "stopped " }));
    player.listeners.remove (&events);
}

TEST (SamplePlayer, PlayersKeepTheirOwnJobsAndShareOnePool)
{
    TempFolder folder;
    const auto wav = folder.file ("a.wav");
    ASSERT_TRUE (writeAudioFile (wav, makeConstant (44100, 0.5f), 44100.0));

    auto a = std::make_unique<tqk::SamplePlayer> (1.0f);
    auto b = std::make_unique<tqk::SamplePlayer> (1.0f);
    EXPECT_EQ (a->pool, b->pool);
    EXPECT_NE (a->getJobName(), b->getJobName());
    EXPECT_TRUE (a->getJobName().startsWith (tqk::SamplePlayer::jobNamePrefix));

    PlayerEvents events;
    a->listeners.add (&events);
    a->play (tqk::File (wav), "first");
    b->play (tqk::File (wav), "second");   // must not cancel the first player's preview
    ASSERT_TRUE (runMessageLoopUntil ([&] { return events.events.contains ("started first"); }));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return b->isPlaying(); }));
    a->listeners.remove (&events);

    // A player destroyed while its job may still be queued takes the job with it.
    auto c = std::make_unique<tqk::SamplePlayer> (1.0f);
    c->play (tqk::File (wav), "again");
    c.reset();
    b->setSource (nullptr);
    b.reset();
    a.reset();
    runMessageLoopFor (20);
}
