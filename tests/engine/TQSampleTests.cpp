#include "TQFifo.h"
#include "TQRenderLock.h"
#include "TQRenderRig.h"

#include "TQTestPopups.h"

#include <gtest/gtest.h>

#include <thread>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace tqtest;

namespace
{
struct SampleEvents : TQSample::Listener
{
    void fileChanged (TQSample&) override            { events.add ("file"); }
    void startPositionChanged (TQSample&) override   { events.add ("start"); }
    void endPositionChanged (TQSample&) override     { events.add ("end"); }
    void fadeInChanged (TQSample& s) override        { events.add ("fadeIn " + juce::String (s.getFadeIn(), 2)); }
    void fadeOutChanged (TQSample& s) override       { events.add ("fadeOut " + juce::String (s.getFadeOut(), 2)); }
    void lockParamsChanged (TQSample&) override      { events.add ("lock"); }
    void reverseChanged (TQSample&) override         { events.add ("reverse"); }
    juce::StringArray events;
};

/** Renders the sample's own output (at the file's rate) block by block. */
juce::AudioBuffer<float> renderSample (TQSampleBase& sample, int numSamples, int block = 512)
{
    juce::AudioBuffer<float> out (2, numSamples), tmp (2, block);
    out.clear();
    sample.prepareToPlay (block, 44100.0);
    sample.restart();

    for (int pos = 0; pos < numSamples; pos += block)
    {
        const int n = juce::jmin (block, numSamples - pos);
        sample.getNextAudioBlock (juce::AudioSourceChannelInfo (&tmp, 0, n));
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, pos, tmp, ch, 0, n);
    }

    return out;
}

/** Holds a write lease on a file: another open of it then blocks until the lease goes, as an
    open on a network share that does not answer. The kernel tells the holder with SIGIO,
    ignored while this lives. */
struct HeldOpen
{
    explicit HeldOpen (const juce::File& file)
        : previous (std::signal (SIGIO, SIG_IGN)),
          fd (::open (file.getFullPathName().toRawUTF8(), O_RDONLY))
    {
        held = fd >= 0 && ::fcntl (fd, F_SETLEASE, F_WRLCK) == 0;
    }

    ~HeldOpen()
    {
        release();
        std::signal (SIGIO, previous);
    }

    /** True once another open of the file waits for the lease. */
    bool isWaitedFor() const   { return held && ::fcntl (fd, F_GETLEASE) != F_WRLCK; }

    void release()
    {
        if (fd >= 0)
        {
            ::fcntl (fd, F_SETLEASE, F_UNLCK);
            ::close (fd);
            fd = -1;
        }
    }

    void (*previous) (int);
    int fd = -1;
    bool held = false;
};

struct SampleFixture : ::testing::Test
{
    TempFolder folder;
    RenderRig rig;
    TQSample& sample() { return rig.track (0).getSample(); }
};
} // namespace

TEST_F (SampleFixture, LoadsEveryFormatAndDecodesItIntoMemory)
{
    const auto data = makeRamp (4000, 2);
    const char* names[] = { "a.wav", "a.aiff", "a.flac", "a.ogg" };

    for (auto* name : names)
    {
        SCOPED_TRACE (name);
        const auto f = folder.file (name);
        ASSERT_TRUE (writeAudioFile (f, data, 44100.0));
        ASSERT_TRUE (rig.load (0, f));
        EXPECT_EQ (sample().getFile().fullPath, f.getFullPathName());
        EXPECT_EQ (sample().getName(), "a");
        EXPECT_EQ (sample().getNumChannels(), 2);
        EXPECT_NEAR ((double) sample().getLengthInSamples(), 4000.0, 2048.0);

        // Every format, WAV and AIFF included, is played from memory, never from the file.
        const auto decoded = sample().shareDecodedSamples();
        ASSERT_NE (decoded, nullptr);
        EXPECT_EQ ((juce::int64) decoded->getNumSamples(), sample().getLengthInSamples());
        EXPECT_EQ (decoded->getNumChannels(), 2);
    }
}

TEST_F (SampleFixture, OnlyRegularFilesAreOpened)
{
    // A FIFO and a folder named like audio files: nothing may wait on them.
    const tqtest::Fifo stream (folder.file ("stream.wav"));
    ASSERT_TRUE (stream.created);
    const auto fifo = stream.file;
    const auto dir = folder.file ("folder.wav");
    ASSERT_TRUE (dir.createDirectory());
    const auto good = folder.file ("good.wav");
    ASSERT_TRUE (writeAudioFile (good, makeClick (500), 44100.0));

    EXPECT_TRUE (TQSample::isRegularFile (good));
    EXPECT_FALSE (TQSample::isRegularFile (fifo));
    EXPECT_FALSE (TQSample::isRegularFile (dir));
    EXPECT_FALSE (TQSample::isRegularFile (folder.file ("absent.wav")));
    EXPECT_FALSE (TQSample::isRegularFile (juce::File()));

    auto& popups = tqtest::popupController (rig.manager());

    for (auto& f : { fifo, dir })
    {
        sample().loadFile (tqk::File (f), false);
        tqtest::settleUntil ([&] { return ! (sample().isLoadRequested()); });
        EXPECT_FALSE (sample().isLoadRequested()) << f.getFileName();
        EXPECT_FALSE (rig.manager().getThreadPool().hasJobNamed (sample().getJobName())) << f.getFileName();
        ASSERT_FALSE (popups.getMessages().isEmpty());
        EXPECT_EQ (popups.getMessages().getLast().type, TQPopupType::missingSamples);
        EXPECT_TRUE (popups.getMessages().getLast().text.contains (f.getFullPathName())) << f.getFileName();
    }

    EXPECT_FALSE (stream.releaseReaders());   // nobody waits to read the FIFO

    ASSERT_TRUE (rig.load (0, good));
}

TEST_F (SampleFixture, SixChannelFileUsesTwoChannels)
{
    const auto f = folder.file ("six.wav");
    ASSERT_TRUE (writeAudioFile (f, makeRamp (1000, 6), 44100.0));
    ASSERT_TRUE (rig.load (0, f));
    EXPECT_EQ (sample().getNumChannels(), 2);
}

TEST_F (SampleFixture, MissingOrUnreadableFilesGiveAPopupAndLeaveAnEmptySample)
{
    auto& popups = tqtest::popupController (rig.manager());
    sample().loadFile (tqk::File (folder.file ("nothing.wav")), false);
    tqtest::settleUntil ([&] { return ! (sample().isLoadRequested()); });
    EXPECT_FALSE (sample().isLoadRequested());   // nothing at the path: no job
    ASSERT_FALSE (popups.getMessages().isEmpty());
    EXPECT_EQ (popups.getMessages().getLast().type, TQPopupType::missingSamples);

    SampleEvents events;
    sample().addListener (&events);
    const juce::ScopeGuard stopListening { [&] { sample().removeListener (&events); } };
    const auto junk = folder.file ("junk.wav");
    junk.replaceWithText ("this is not audio");
    sample().loadFile (tqk::File (junk), false);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return events.events.contains ("file"); }));
    EXPECT_FALSE (sample().isLoaded());
    EXPECT_TRUE (sample().getFile().isEmpty());
    EXPECT_TRUE (popups.getMessages().getLast().text.contains ("junk.wav"));
}

TEST_F (SampleFixture, ALateMessageOfAFailedLoadNeverClearsANewerFile)
{
    const auto junk = folder.file ("junk.wav");
    junk.replaceWithText ("not audio either");
    const auto good = folder.file ("good.wav");
    ASSERT_TRUE (writeAudioFile (good, makeClick (1000), 44100.0));

    // The failed load finishes on the pool, but its message is not delivered yet.
    auto& popups = tqtest::popupController (rig.manager());
    const auto junkPopups = [&]
    {
        int n = 0;

        for (auto& m : popups.getMessages())
            n += m.text.contains (junk.getFullPathName()) ? 1 : 0;

        return n;
    };

    const auto poolIsIdle = [&pool = rig.manager().getThreadPool()]
    {
        const auto end = juce::Time::getMillisecondCounter() + 20000;

        while (pool.getNumJobs() > 0 && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (1);

        return pool.getNumJobs() == 0;
    };

    // The newer job must not have installed its file before this thread holds the lock; when
    // it was quicker, the round is played again.
    bool heldOff = false;
    SampleEvents events;
    sample().addListener (&events);
    const juce::ScopeGuard stopListening { [&] { sample().removeListener (&events); } };

    for (int attempt = 0; attempt < 100 && ! heldOff; ++attempt)
    {
        const int junkPopupsBefore = junkPopups();
        sample().loadFile (tqk::File (junk), false);
        ASSERT_TRUE (poolIsIdle());

        sample().loadFile (tqk::File (good), false);
        events.events.clear();

        {
            // The newer job cannot install its file while the lock is held; the old message is
            // delivered in the meantime (and takes the same lock, so this thread must hold it).
            // The failed job posted its popup and then its message: both have arrived once a
            // call posted after them has. The message loop allocates: known here, and only here.
            const TQRenderLock::ScopedLockType sl (sample().getSampleLock());
            const TQRenderLock::ScopedAllocationAllowed messageLoop;

            if (sample().isLoaded())
                continue;

            heldOff = true;
            ASSERT_TRUE (deliverPostedCalls (20000));
            ASSERT_EQ (junkPopups(), junkPopupsBefore + 1);
        }

        // Delivered, the old message announced nothing (what it announced under the lock comes
        // as the lock goes) and left the newer request alone.
        EXPECT_FALSE (events.events.contains ("file")) << events.events.joinIntoString (",");
        EXPECT_EQ (sample().getPathToSave(), good.getFullPathName());
    }

    ASSERT_TRUE (heldOff);

    // The newer job installs its file and posts its own message, delivered before the marker.
    ASSERT_TRUE (poolIsIdle());
    ASSERT_TRUE (deliverPostedCalls (20000));
    EXPECT_TRUE (sample().isLoaded());
    EXPECT_EQ (sample().getFile().fullPath, good.getFullPathName());
}

TEST_F (SampleFixture, SameFileIsNotReloadedAndALaterLoadResetsTuneAndFilter)
{
    const auto a = folder.file ("a.wav");
    const auto b = folder.file ("b.wav");
    ASSERT_TRUE (writeAudioFile (a, makeClick (1000), 44100.0));
    ASSERT_TRUE (writeAudioFile (b, makeClick (1000), 44100.0));
    auto& track = rig.track (0);

    track.setTune (5);
    track.setFilterActive (true, true, false);
    ASSERT_TRUE (rig.load (0, a));
    EXPECT_EQ (track.getSettings().getTune(), 5);   // the first load keeps them
    EXPECT_TRUE (track.getSettings().isFilterActive());

    sample().setStartPosition (0.25, juce::dontSendNotification);
    const auto generation = sample().getLoadGeneration();
    sample().loadFile (tqk::File (a), false);
    EXPECT_EQ (sample().getLoadGeneration(), generation);
    EXPECT_DOUBLE_EQ (sample().getStartPosition(), 0.25);

    ASSERT_TRUE (rig.load (0, b));
    EXPECT_EQ (track.getSettings().getTune(), 0);
    EXPECT_FALSE (track.getSettings().isFilterActive());
    EXPECT_DOUBLE_EQ (sample().getStartPosition(), 0.0);

    // With the parameters locked a new file keeps them.
    track.setTune (3);
    sample().setStartPosition (0.5, juce::dontSendNotification);
    sample().setLockParams (true);
    ASSERT_TRUE (rig.load (0, a));
    EXPECT_EQ (track.getSettings().getTune(), 3);
    EXPECT_DOUBLE_EQ (sample().getStartPosition(), 0.5);
}

TEST_F (SampleFixture, WindowAndFadeSettersKeepTheirBounds)
{
    SampleEvents events;
    sample().addListener (&events);

    sample().setStartPosition (-0.2, juce::sendNotification);
    EXPECT_DOUBLE_EQ (sample().getStartPosition(), 0.0);
    sample().setEndPosition (0.5, juce::sendNotification);
    sample().setStartPosition (0.9, juce::sendNotification);
    EXPECT_DOUBLE_EQ (sample().getStartPosition(), 0.5);
    sample().setStartPosition (0.4, juce::sendNotification);
    sample().setEndPosition (0.3, juce::sendNotification);
    EXPECT_DOUBLE_EQ (sample().getEndPosition(), 0.4);
    sample().setEndPosition (1.5, juce::dontSendNotification);
    EXPECT_DOUBLE_EQ (sample().getEndPosition(), 1.0);

    events.events.clear();
    sample().setFade (TQSample::Fade::out, 0.5);
    sample().setFade (TQSample::Fade::in, 0.7);
    EXPECT_EQ (events.events, juce::StringArray ({ "fadeOut 0.50", "fadeOut 0.30", "fadeIn 0.70" }));

    events.events.clear();
    sample().setReverse (false);
    sample().setLockParams (true);
    sample().setFade (TQSample::Fade::in, 0.1);
    sample().resetParameters();
    EXPECT_EQ (events.events, juce::StringArray ({ "lock" }));
    EXPECT_DOUBLE_EQ (sample().getFadeIn(), 0.7);

    sample().removeListener (&events);
}

TEST_F (SampleFixture, EveryFadeListenerReadsBothFadesAsStored)
{
    // A listener of either fade reads the pair: when one fade shortens the other, both are
    // already stored by the time the first of the two is announced.
    struct BothFades : TQSample::Listener
    {
        void fadeInChanged (TQSample& s) override    { add ("in", s); }
        void fadeOutChanged (TQSample& s) override   { add ("out", s); }
        void add (const char* which, TQSample& s)    { events.add (juce::String (which) + " " + juce::String (s.getFadeIn(), 2) + "/" + juce::String (s.getFadeOut(), 2)); }
        juce::StringArray events;
    };

    struct Case { double firstIn, firstOut; bool setIn; double value; juce::StringArray expected; };
    const Case cases[] {
        { 0.0, 0.5, true, 0.7, { "out 0.70/0.30", "in 0.70/0.30" } },    // the fade-in shortens the fade-out
        { 0.6, 0.0, false, 0.8, { "in 0.20/0.80", "out 0.20/0.80" } },   // the fade-out shortens the fade-in
        { 0.2, 0.3, true, 0.4, { "in 0.40/0.30" } },                     // room for both: only its own
    };

    for (const auto& c : cases)
    {
        sample().setFades (c.firstIn, c.firstOut);
        BothFades listener;
        sample().addListener (&listener);

        sample().setFade (c.setIn ? TQSample::Fade::in : TQSample::Fade::out, c.value);

        sample().removeListener (&listener);
        EXPECT_EQ (listener.events, c.expected) << listener.events.joinIntoString (", ");
    }
}

TEST_F (SampleFixture, ALoadStuckInItsFileOutlivesItsTrackHarmlessly)
{
    const auto wav = folder.file ("share.wav");
    ASSERT_TRUE (writeAudioFile (wav, makeRamp (4000, 1), 44100.0));

    // A track of its own, so that it can go while its load job is stuck in the open.
    constexpr std::uint8_t index = 7;
    auto spare = std::make_unique<TQTrack> (rig.manager(), rig.manager().getFormatManager(), index, rig.playhead());
    const auto jobName = spare->getSample().getJobName();
    auto& pool = rig.manager().getThreadPool();

    HeldOpen share (wav);
    ASSERT_TRUE (share.held);
    spare->getSample().loadFile (tqk::File (wav), false);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return share.isWaitedFor(); }));

    spare.reset();
    share.release();

    // The job goes on with the decoded file and finds no sample to give it to.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! pool.hasJobNamed (jobName); }));
    ASSERT_TRUE (deliverPostedCalls());
    EXPECT_FALSE (rig.track (index).getSample().isLoaded());
}

TEST_F (SampleFixture, ClearFileOnAnEmptySampleTellsNobody)
{
    SampleEvents events;
    sample().addListener (&events);
    sample().clearFile();
    ASSERT_TRUE (tqtest::deliverPostedCalls());
    EXPECT_TRUE (events.events.isEmpty());

    const auto a = folder.file ("a.wav");
    ASSERT_TRUE (writeAudioFile (a, makeClick (1000), 44100.0));
    ASSERT_TRUE (rig.load (0, a));
    events.events.clear();
    sample().clearFile();
    EXPECT_TRUE (events.events.contains ("file"));
    EXPECT_FALSE (sample().isLoaded());
    sample().removeListener (&events);
}

TEST_F (SampleFixture, UnloadingResetsTheWaveformZoomEvenWhenLocked)
{
    struct Zoom : TQWaveform::Listener
    {
        void waveformChanged (std::uint8_t i) override   { calls.push_back (i); }
        std::vector<int> calls;
    } zoom;

    auto& waveform = rig.track (3).getSample().getWaveform();
    waveform.addListener (&zoom);
    EXPECT_EQ (waveform.getZoomLeft(), 0);
    EXPECT_EQ (waveform.getZoomRight(), 100);
    waveform.setZoomLeft (20, false);
    EXPECT_TRUE (zoom.calls.empty());
    waveform.setZoomRight (80);
    EXPECT_EQ (zoom.calls, std::vector<int> ({ 3 }));

    rig.track (3).getSample().setLockParams (true);
    rig.track (3).getSample().unloadFile();
    EXPECT_EQ (waveform.getZoomLeft(), 0);
    EXPECT_EQ (waveform.getZoomRight(), 100);
    EXPECT_EQ (zoom.calls.size(), 2u);
    waveform.removeListener (&zoom);
}

TEST_F (SampleFixture, WindowReverseAndFadesShapeTheVoice)
{
    const auto f = folder.file ("ramp.wav");
    const int length = 40000;
    ASSERT_TRUE (writeAudioFile (f, makeRamp (length), 44100.0));
    ASSERT_TRUE (rig.load (0, f));
    auto& s = sample();
    auto value = [length] (int fileIndex) { return (float) (fileIndex + 1) / (float) length; };

    s.setEndPosition (0.75, juce::dontSendNotification);
    s.setStartPosition (0.25, juce::dontSendNotification);
    auto out = renderSample (s, 21000);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), value (10000));
    EXPECT_FLOAT_EQ (out.getSample (0, 10000), value (20000));
    EXPECT_FLOAT_EQ (out.getSample (1, 10000), value (20000));   // mono on both channels
    EXPECT_LT (out.getSample (0, 19999), value (29999) * 0.1f);  // the short fade at the window end
    EXPECT_EQ (out.getMagnitude (0, 20000, 1000), 0.0f);

    s.setEndPosition (0.5, juce::dontSendNotification);
    s.setReverse (true);
    out = renderSample (s, 12000);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), value (29999));
    EXPECT_FLOAT_EQ (out.getSample (0, 5000), value (24999));
    EXPECT_EQ (out.getMagnitude (0, 10000, 2000), 0.0f);

    s.setReverse (false);
    s.setFade (TQSample::Fade::in, 0.1);   // 1000 samples of the 10000-sample window
    out = renderSample (s, 4000);
    EXPECT_EQ (out.getSample (0, 0), 0.0f);
    EXPECT_NEAR (out.getSample (0, 500) / value (10500), 0.5f, 0.02f);
    EXPECT_FLOAT_EQ (out.getSample (0, 1500), value (11500));
}

TEST_F (SampleFixture, LoadingClearingAndResettingWhileTheAudioThreadRenders)
{
    const auto a = folder.file ("a.wav");
    const auto b = folder.file ("b.flac");
    ASSERT_TRUE (writeAudioFile (a, makeSine (20000, 300.0, 44100.0), 44100.0));
    ASSERT_TRUE (writeAudioFile (b, makeSine (20000, 500.0, 44100.0), 44100.0));

    auto& track = rig.track (0);
    for (int s = 0; s < 32; ++s)
        track.setStepActive ((std::uint8_t) s, true);

    rig.start();
    RenderThread audio (rig.processor, 512);

    // The same locks in the same order on both threads: the track lock, then the sample's.
    for (int i = 0; i < 12; ++i)
    {
        sample().loadFile (tqk::File (i % 2 == 0 ? a : b), false);
        runMessageLoopFor (5);
        track.setTune (i);
        sample().resetParameters();
        sample().setReverse (i % 3 == 0);

        if (i % 4 == 3)
            sample().clearFile();
    }

    sample().loadFile (tqk::File (b), false);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return sample().isLoaded(); }));
    audio.stop();
    settleUntil ([&] { return (sample().getFile().fullPath) == (b.getFullPathName()); });
    EXPECT_EQ (sample().getFile().fullPath, b.getFullPathName());
}

TEST_F (SampleFixture, ALongSampleReplacedWhileTheRenderPlaysNeverMakesTheRenderWait)
{
    ASSERT_TRUE (TQRenderLock::isCheckingEnabled());

    // Twenty seconds of stereo each: a replacement frees megabytes of decoded samples.
    const auto a = folder.file ("long-a.wav");
    const auto b = folder.file ("long-b.wav");
    ASSERT_TRUE (writeAudioFile (a, makeSine (20 * 44100, 300.0, 44100.0, 0.5f, 2), 44100.0));
    ASSERT_TRUE (writeAudioFile (b, makeSine (20 * 44100, 500.0, 44100.0, 0.5f, 2), 44100.0));
    ASSERT_TRUE (rig.load (0, a));

    auto& track = rig.track (0);
    for (int s = 0; s < 32; s += 4)
        track.setStepActive ((std::uint8_t) s, true);

    rig.start();
    const auto waitsBefore = TQRenderLock::getNumWaits (TQRenderLock::Role::audio);
    const auto violationsBefore = TQRenderLock::getNumViolations();
    RenderThread audio (rig.processor, 256);

    // Each replacement comes with the edits a user makes meanwhile: steps, window, fades, tune.
    for (int i = 0; i < 8; ++i)
    {
        const auto& next = i % 2 == 0 ? b : a;
        sample().loadFile (tqk::File (next), false);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return sample().isLoaded() && sample().getFile().fullPath == next.getFullPathName(); }));

        track.setStepActive ((std::uint8_t) (i + 1), i % 2 == 0);
        sample().setWindow (0.0, 1.0 - 0.05 * i);
        sample().setFades (0.01 * i, 0.01);
        track.setTune (i % 3);

        const auto played = audio.blocks.load();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return audio.blocks.load() > played + 8; }));
    }

    audio.stop();

    EXPECT_EQ (TQRenderLock::getNumWaits (TQRenderLock::Role::audio), waitsBefore);
    EXPECT_EQ (TQRenderLock::getNumViolations(), violationsBefore) << TQRenderLock::getLastViolation();
}

TEST_F (SampleFixture, ASoundTheRenderLetsGoIsFreedAtTheMessageThreadsNextVisitNotAtTheNextLoad)
{
    // Ten seconds of stereo each: what a replace or a clear leaves behind is megabytes.
    const auto a = folder.file ("a.wav");
    const auto b = folder.file ("b.wav");
    ASSERT_TRUE (writeAudioFile (a, makeSine (10 * 44100, 300.0, 44100.0, 0.5f, 2), 44100.0));
    ASSERT_TRUE (writeAudioFile (b, makeSine (10 * 44100, 500.0, 44100.0, 0.5f, 2), 44100.0));
    ASSERT_TRUE (rig.load (0, a));
    rig.render (512);   // the render takes the sound in

    // Replaced: the render lets the old sound go with its next block.
    std::weak_ptr<const juce::AudioBuffer<float>> replaced = sample().shareDecodedSamples();
    ASSERT_FALSE (replaced.expired());
    ASSERT_TRUE (rig.load (0, b));
    EXPECT_FALSE (replaced.expired());   // the render still plays it
    rig.render (512);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return replaced.expired(); }));

    // Cleared, while an audio thread plays.
    std::weak_ptr<const juce::AudioBuffer<float>> cleared = sample().shareDecodedSamples();
    ASSERT_FALSE (cleared.expired());
    RenderThread audio (rig.processor, 512);
    sample().clearFile();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return cleared.expired(); }));
    EXPECT_FALSE (sample().isLoaded());
}

TEST_F (SampleFixture, CompletedLoadsCallTheLibraryBackOnlyWhenAsked)
{
    const auto a = folder.file ("a.wav");
    const auto b = folder.file ("b.wav");
    ASSERT_TRUE (writeAudioFile (a, makeClick (1000), 44100.0));
    ASSERT_TRUE (writeAudioFile (b, makeClick (1000), 44100.0));

    juce::StringArray reported;
    sample().setOnFileLoaded ([&] (const tqk::File& f) { reported.add (f.fullPath); });

    ASSERT_TRUE (rig.load (0, a));
    sample().loadFile (tqk::File (b), true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! reported.isEmpty(); }));
    EXPECT_EQ (reported, juce::StringArray ({ b.getFullPathName() }));
    sample().setOnFileLoaded (nullptr);
}

TEST_F (SampleFixture, OnlyOneLoadJobOfATrackIsEverPending)
{
    const auto a = folder.file ("a.flac");
    ASSERT_TRUE (writeAudioFile (a, makeSine (200000, 300.0, 44100.0), 44100.0));
    const auto b = folder.file ("b.wav");
    ASSERT_TRUE (writeAudioFile (b, makeClick (1000), 44100.0));

    auto& pool = rig.manager().getThreadPool();
    sample().loadFile (tqk::File (a), false);
    sample().loadFile (tqk::File (b), false);
    EXPECT_LE (pool.getNumJobs(), 1);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return sample().isLoaded(); }));
    settleUntil ([&] { return (sample().getFile().fullPath) == (b.getFullPathName()); });
    EXPECT_EQ (sample().getFile().fullPath, b.getFullPathName());
}

TEST_F (SampleFixture, TheWaveformIsDrawnFromTheDecodedSamplesAsSoonAsTheFileIsAnnounced)
{
    // Left channel: a quiet half, then a loud half; right channel: silence.
    const int length = 8192;
    juce::AudioBuffer<float> data (2, length);
    data.clear();
    for (int i = 0; i < length; ++i)
        data.setSample (0, i, i < length / 2 ? 0.25f : -0.75f);

    const auto f = folder.file ("halves.wav");
    ASSERT_TRUE (writeAudioFile (f, data, 48000.0));

    struct Seen : TQSample::Listener
    {
        void fileChanged (TQSample& s) override
        {
            fullyLoaded = s.getWaveform().isFullyLoaded();
            channels = s.getWaveform().getNumChannels();
            seconds = s.getWaveform().getTotalLength();
        }
        bool fullyLoaded = false;
        int channels = 0;
        double seconds = 0.0;
    } seen;

    sample().addListener (&seen);
    ASSERT_TRUE (rig.load (0, f));
    sample().removeListener (&seen);

    // Announced with the overview already complete: no second read of the file, no waiting.
    EXPECT_TRUE (seen.fullyLoaded);
    EXPECT_EQ (seen.channels, 2);
    EXPECT_DOUBLE_EQ (seen.seconds, (double) length / 48000.0);

    // The file is gone; the overview still shows what was decoded.
    ASSERT_TRUE (f.deleteFile());
    float lo = 0.0f, hi = 0.0f;
    auto& w = sample().getWaveform();
    const auto half = (double) length / 2.0 / 48000.0;
    w.getApproximateMinMax (0.0, half - 0.001, 0, lo, hi);
    EXPECT_NEAR (hi, 0.25f, 0.01f);
    w.getApproximateMinMax (half + 0.001, 2.0 * half, 0, lo, hi);
    EXPECT_NEAR (lo, -0.75f, 0.01f);
    w.getApproximateMinMax (0.0, 2.0 * half, 1, lo, hi);
    EXPECT_LE (hi - lo, 0.01f);   // silence, within the overview's 8-bit steps
}

TEST_F (SampleFixture, TheReadPositionIsShownWithoutTheSampleLock)
{
    const auto f = folder.file ("ramp.wav");
    ASSERT_TRUE (writeAudioFile (f, makeRamp (20000), 44100.0));
    ASSERT_TRUE (rig.load (0, f));
    auto& s = sample();
    s.setStartPosition (0.25, juce::dontSendNotification);

    juce::AudioBuffer<float> block (2, 512);
    s.restart();
    s.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, 512));
    s.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, 512));
    EXPECT_EQ (s.getShownReadPosition(), 5000 + 512);

    s.setReverse (true);
    s.restart();
    s.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, 512));
    EXPECT_EQ (s.getShownReadPosition(), 20000 - 512 - 5000);
}
