#include "TQRenderRig.h"
#include "TQOfflineProcessor.h"
#include "TQTestPopups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <thread>

using namespace tqtest;

namespace
{
constexpr int clickAt = 64;

/** A WAV file read back whole. */
struct ReadBack
{
    explicit ReadBack (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr)
            return;

        ok = true;
        channels = (int) reader->numChannels;
        bits = (int) reader->bitsPerSample;
        rate = reader->sampleRate;
        description = reader->metadataValues[juce::WavAudioFormat::bwavDescription];
        audio.setSize (channels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    }

    int length() const   { return audio.getNumSamples(); }

    bool ok = false;
    int channels = 0, bits = 0;
    double rate = 0.0;
    juce::String description;
    juce::AudioBuffer<float> audio;
};

struct OfflineRender : ::testing::Test
{
    void SetUp() override
    {
        click = folder.file ("click.wav");
        ASSERT_TRUE (writeAudioFile (click, makeClick (2000, clickAt), 44100.0));
        long20k = folder.file ("long.wav");
        ASSERT_TRUE (writeAudioFile (long20k, makeConstant (20000, 0.5f), 44100.0));
        rig.playhead().setTempo (120.0);
    }

    TQManager& manager()   { return rig.manager(); }
    TQOfflineProcessor& offline()   { return manager().getOfflineProcessor(); }

    /** Exports and waits for the completion; true when it came. */
    bool exportAndWait (std::uint8_t track, const juce::File& file)
    {
        bool done = false;

        if (! manager().exportAudio (track, file, [&done] { done = true; }))
            return false;

        return runMessageLoopUntil ([&] { return done; }, 20000);
    }

    /** Gives a track a long pattern (32 whole notes, 64 s at 120 bpm); slow, it lasts an
        hour, so that its render is sure to be running for a while. */
    void makeLong (int t, bool slow = false)
    {
        rig.track (t).setQuantization (0, true, false);
        setActiveSteps (rig.track (t), { 0, 5, 9, 31 });

        if (slow)
            rig.playhead().setTempo (2.0);
    }

    TempFolder folder;
    RenderRig rig;
    juce::File click, long20k;
};

//==============================================================================
struct ExportCase
{
    const char* name;
    std::uint8_t exported;   // 0 the mix, 1 to 8 one track
    int first, last;
    double shuffle;
    int delayMs;
    bool soloSecond, muteFirst;
    std::int64_t length;
    std::vector<int> onsets;
};

// 120 bpm at 44100 Hz: a sixteenth is 5512.5 samples, and a note starts at the first
// sample at or after its grid point. Track 1 plays steps 0, 4, 8 and 12 (and 1 to 3 when
// swung); track 2, a range 0..7, only step 2 (at 11025), twice in a 16-step mix.
const ExportCase exportCases[] =
{
    { "straight",     1, 0, 15, 0.0,   0,   false, false, 88200,        { 0, 22050, 44100, 66150 } },
    { "delayed",      1, 0, 15, 0.0,   100, false, false, 88200 + 4410, { 4410, 26460, 48510, 70560 } },
    { "swung",        1, 0, 3,  100.0, 0,   false, false, 22050,        { 0, 8269, 11025, 19294 } },
    { "range",        1, 8, 15, 0.0,   0,   false, false, 44100,        { 0, 22050 } },
    { "mix",          0, 0, 15, 0.0,   0,   false, false, 88200,        { 0, 11025, 22050, 44100, 55125, 66150 } },
    { "soloed",       0, 0, 15, 0.0,   0,   true,  false, 44100,        { 11025 } },
    { "muted",        0, 0, 15, 0.0,   0,   false, true,  44100,        { 11025 } },
    { "muted alone",  1, 0, 15, 0.0,   0,   false, true,  88200,        { 0, 22050, 44100, 66150 } },
};
} // namespace

TEST_F (OfflineRender, LengthsAndOnsetsFollowTheGrid)
{
    for (const auto& c : exportCases)
    {
        SCOPED_TRACE (c.name);
        RenderRig r;
        r.playhead().setTempo (120.0);
        ASSERT_TRUE (r.load (0, click));
        ASSERT_TRUE (r.load (1, click));

        auto& one = r.track (0);
        one.setRange ({ (std::uint8_t) c.first, (std::uint8_t) c.last });
        setActiveSteps (one, c.shuffle > 0.0 ? std::initializer_list<int> { 0, 1, 2, 3 } : std::initializer_list<int> { 0, 4, 8, 12 });

        if (c.first == 8)
            setActiveSteps (one, { 8, 12 });

        one.setShuffle (c.shuffle);
        one.setDelay (c.delayMs);
        one.setMute (c.muteFirst);

        auto& two = r.track (1);
        two.setRange ({ 0, 7 });
        setActiveSteps (two, { 2 });
        two.setSolo (c.soloSecond);

        if (c.exported == 1 && ! c.muteFirst)
            two.getSample().clearFile();   // only the first track in a track export

        const auto file = folder.file (juce::String ("export_") + juce::String (c.name).replace (" ", "_") + ".wav");
        bool done = false;
        ASSERT_TRUE (r.manager().exportAudio (c.exported, file, [&done] { done = true; }));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return done; }, 20000));

        ReadBack back (file);
        ASSERT_TRUE (back.ok);
        EXPECT_EQ (back.length(), c.length);

        const auto onsets = findOnsets (back.audio.getReadPointer (0), back.length(), 0.01f);
        ASSERT_EQ ((size_t) onsets.size(), c.onsets.size());

        for (size_t i = 0; i < c.onsets.size(); ++i)
            EXPECT_EQ (onsets[(int) i], c.onsets[i] + clickAt) << "onset " << i;
    }
}

TEST_F (OfflineRender, TheMixExportSoundsTheTracksThatTheLiveRenderLetsBeHeard)
{
    // Three tracks, each on its own step (0, 4, 8 of a 16-step range): the export's onsets
    // name the tracks in the mix, the live render's track buses name those it lets through.
    struct Case { const char* name; std::array<bool, 3> mute, solo, heard; };
    const Case cases[] = {
        { "none",            { false, false, false }, { false, false, false }, { true,  true,  true  } },
        { "one muted",       { false, true,  false }, { false, false, false }, { true,  false, true  } },
        { "one soloed",      { false, false, false }, { false, false, true  }, { false, false, true  } },
        { "two soloed",      { false, false, false }, { true,  false, true  }, { true,  false, true  } },
        { "soloed and muted", { true, false, false }, { false, true,  false }, { false, true,  false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RenderRig r;
        r.playhead().setTempo (120.0);

        for (int t = 0; t < 3; ++t)
        {
            ASSERT_TRUE (r.load (t, click));
            auto& track = r.track (t);
            track.setRange ({ 0, 15 });
            setActiveSteps (track, { 4 * t });
            track.setMute (c.mute[(size_t) t]);
            track.setSolo (c.solo[(size_t) t]);   // a solo unmutes its track
        }

        const auto file = folder.file (juce::String ("heard_") + juce::String (c.name).replace (" ", "_") + ".wav");
        bool done = false;
        ASSERT_TRUE (r.manager().exportAudio (0, file, [&done] { done = true; }));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return done; }, 20000));

        ReadBack back (file);
        ASSERT_TRUE (back.ok);
        const auto onsets = findOnsets (back.audio.getReadPointer (0), back.length(), 0.01f);

        r.start();
        const auto live = r.render (88200);   // the 16 steps

        for (int t = 0; t < 3; ++t)
        {
            const int hit = 22050 * t + clickAt;   // four sixteenths of 5512.5 samples a track
            const bool exported = onsets.contains (hit);
            const bool heardLive = live.audio.getMagnitude (2 + 2 * t, 0, live.length()) > 0.01f;

            EXPECT_EQ (exported, c.heard[(size_t) t]) << "track " << t + 1 << " in the export";
            EXPECT_EQ (heardLive, c.heard[(size_t) t]) << "track " << t + 1 << " live";
        }
    }
}

TEST_F (OfflineRender, TheFileIsStereoTwentyFourBitBroadcastWaveAtThePlayheadRate)
{
    for (const double rate : { 44100.0, 48000.0 })
    {
        RenderRig r (rate);
        ASSERT_TRUE (r.load (0, click));
        setActiveSteps (r.track (0), { 0 });
        r.track (0).setRange ({ 0, 3 });

        const auto file = folder.file ("format" + juce::String ((int) rate) + ".wav");
        bool done = false;
        ASSERT_TRUE (r.manager().exportAudio (1, file, [&done] { done = true; }));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return done; }, 20000));

        ReadBack back (file);
        ASSERT_TRUE (back.ok);
        EXPECT_EQ (back.channels, 2);
        EXPECT_EQ (back.bits, 24);
        EXPECT_EQ (back.rate, rate);
        EXPECT_EQ (back.description, "Sample created with Ostrovane Tactera 4");
        EXPECT_EQ (back.length(), (int) std::floor (4 * r.playhead().getNoteLength (TQPlayhead::sixteenthNote)));
    }
}

TEST_F (OfflineRender, KeptTailsLastUntilTheLastSampleHasPlayedAndEndWithoutAFade)
{
    ASSERT_TRUE (rig.load (0, long20k));
    auto& t = rig.track (0);
    t.setRange ({ 0, 15 });
    setActiveSteps (t, { 0, 15 });

    const auto cut = folder.file ("cut.wav");
    ASSERT_TRUE (exportAndWait (1, cut));
    ReadBack a (cut);
    ASSERT_EQ (a.length(), 88200);
    // Faded out over the last block, here the 8 samples after the last whole block of 128.
    EXPECT_LT (std::abs (a.audio.getSample (0, a.length() - 1)), 0.2f * std::abs (a.audio.getSample (0, a.length() - 9)));
    EXPECT_GT (std::abs (a.audio.getSample (0, a.length() - 129)), 0.1f);

    manager().setKeepTails (true);
    const auto kept = folder.file ("kept.wav");
    ASSERT_TRUE (exportAndWait (1, kept));
    ReadBack b (kept);
    // The last active step starts at 15 sixteenths (82687 samples); its sample lasts 20000.
    ASSERT_EQ (b.length(), 82687 + 20000);
    EXPECT_GT (std::abs (b.audio.getSample (0, 88200 + 1000)), 0.1f);   // still sounding
    EXPECT_GT (std::abs (b.audio.getSample (0, b.length() - 200)), 0.1f); // no fade at the end

}

TEST_F (OfflineRender, NoNoteStartsInsideAKeptTail)
{
    const auto sparse = folder.file ("sparse.wav");
    ASSERT_TRUE (writeAudioFile (sparse, makeClick (20000, clickAt), 44100.0));
    ASSERT_TRUE (rig.load (0, sparse));
    rig.track (0).setRange ({ 0, 15 });
    setActiveSteps (rig.track (0), { 0, 15 });
    manager().setKeepTails (true);

    const auto file = folder.file ("tail.wav");
    ASSERT_TRUE (exportAndWait (1, file));
    ReadBack back (file);
    ASSERT_EQ (back.length(), 82687 + 20000);

    // Steps 0 and 15 once; step 0 does not come again at 88200.
    const auto onsets = findOnsets (back.audio.getReadPointer (0), back.length(), 0.01f);
    ASSERT_EQ (onsets.size(), 2);
    EXPECT_EQ (onsets[0], clickAt);
    EXPECT_EQ (onsets[1], 82688 + clickAt);
}

TEST_F (OfflineRender, TheExportIsWhatTheLiveTrackPlays)
{
    // The export plays the sound the track decoded when it loaded, never the file again: one
    // changed or gone since then still exports as the track sounds, and nothing is decoded
    // when the export starts.
    const std::vector<std::pair<const char*, std::function<bool (const juce::File&)>>> afterLoading {
        { "as loaded", [] (const juce::File&) { return true; } },
        { "file replaced", [] (const juce::File& f) { return writeAudioFile (f, makeConstant (9000, -0.25f), 44100.0); } },
        { "file deleted", [] (const juce::File& f) { return f.deleteFile(); } },
    };

    for (const auto& [name, changeFile] : afterLoading)
    {
        SCOPED_TRACE (name);
        const auto sound = folder.file ("sine.wav");
        ASSERT_TRUE (writeAudioFile (sound, makeSine (9000, 220.0, 44100.0, 0.5f, 2), 44100.0));
        // The live engine in blocks of the render's size, so that both cut the voices'
        // cross-fades at the same places.
        RenderRig rig (44100.0, TQOfflineProcessor::blockSize);
        rig.playhead().setTempo (120.0);
        ASSERT_TRUE (rig.load (0, sound));
        ASSERT_TRUE (changeFile (sound));

        auto& t = rig.track (0);
        t.setRange ({ 0, 15 });
        setActiveSteps (t, { 0, 2, 3, 6, 9, 13 });
        t.setStepDensity (3, 2);
        t.setStepDensity (9, 3);
        t.setStepPitch (6, 67);
        t.setStepPan (13, -30);
        t.setStepFlam (2, 20);
        t.setShuffle (40.0);
        t.setDelay (20);
        t.setPan (10);
        t.setFilterActive (true, true, false);
        t.setFilterFrequency (2000.0f, true, false);
        t.getSample().setWindow (0.05, 0.9);
        t.getSample().setFades (0.1, 0.2);
        t.getRender().getPlayer().startAtVolume (t.getSettings().getVolume());   // no ramp from silence in the live run

        const auto file = folder.file ("live.wav");
        bool done = false;
        ASSERT_TRUE (rig.manager().exportAudio (1, file, [&done] { done = true; }));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return done; }, 20000));
        ReadBack back (file);
        ASSERT_TRUE (back.ok);

        // The live filter glides to its new setting before the transport starts, as the
        // render's does at once.
        rig.renderTrack (0, 4096);
        rig.start();
        const auto live = rig.renderTrack (0, back.length());

        // Equal to the 24-bit resolution, but for the export's fade over its last block.
        double worst = 0.0;
        int where = -1;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < back.length() - 128; ++i)
            {
                const double d = std::abs (back.audio.getSample (ch, i) - live.audio.getSample (ch, i));
                if (d > worst) { worst = d; where = i; }
            }

        EXPECT_LT (worst, 1.0e-5) << "at " << where;
        EXPECT_GT (live.audio.getMagnitude (0, 0, back.length()), 0.1f);
    }
}

TEST_F (OfflineRender, CancelRemovesThePartialFileKeepsTheOldOneAndCallsNothingBack)
{
    ASSERT_TRUE (rig.load (0, click));
    makeLong (0, true);

    const auto file = folder.file ("cancelled.wav");
    ASSERT_TRUE (file.replaceWithText ("old"));
    bool done = false;
    ASSERT_TRUE (manager().exportAudio (1, file, [&done] { done = true; }));
    EXPECT_TRUE (offline().isRendering());
    EXPECT_TRUE (rig.playhead().isOfflineRendering());

    offline().cancelRender();
    EXPECT_FALSE (offline().isRendering());
    EXPECT_FALSE (rig.playhead().isOfflineRendering());
    ASSERT_TRUE (tqtest::deliverPostedCalls());
    EXPECT_FALSE (done);
    EXPECT_EQ (file.loadFileAsString(), "old");

    // No temporary file is left beside it.
    juce::Array<juce::File> left;
    folder.folder.findChildFiles (left, juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*");
    juce::Array<juce::File> hidden;
    folder.folder.findChildFiles (hidden, juce::File::findFiles, false, ".*");
    EXPECT_EQ (hidden.size(), 0);
    EXPECT_EQ (left.size(), 3);   // click.wav, long.wav, cancelled.wav

    // Cancelling again, or with nothing running, changes nothing; the next export works.
    offline().cancelRender();
    rig.track (0).setQuantization (TQPlayhead::sixteenthNote, true, false);
    rig.playhead().setTempo (120.0);
    ASSERT_TRUE (exportAndWait (1, file));
    EXPECT_TRUE (ReadBack (file).ok);
    offline().cancelRender();
    EXPECT_TRUE (ReadBack (file).ok);
}

/** Files of this process may grow only to the given size while it lives, as on a full disk;
    the signal such a write would raise is ignored, so that the write fails instead. */
struct FileSizeLimit
{
    explicit FileSizeLimit (rlim_t bytes)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        ::getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        applied = ::setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }

    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    rlimit previous {};
    void (*previousHandler) (int) = SIG_DFL;
    bool applied = false;
};

TEST_F (OfflineRender, AWriteErrorIsReportedAndLeavesNoFile)
{
    ASSERT_TRUE (rig.load (0, click));
    const auto file = folder.file ("full disk.wav");
    bool done = false;

    {
        // Two seconds of 24-bit stereo are some 530 KB; the disk takes 128 KB.
        FileSizeLimit limit (128 * 1024);
        ASSERT_TRUE (limit.applied);
        ASSERT_TRUE (manager().exportAudio (1, file, [&done] { done = true; }));
        ASSERT_TRUE (runMessageLoopUntil ([this] { return popupShown (manager(), TQPopupType::audioExportFailed); }, 20000));
        ASSERT_TRUE (runMessageLoopUntil ([this] { return ! offline().isRendering(); }, 20000));
    }

    EXPECT_FALSE (done);
    EXPECT_FALSE (file.exists());
    juce::Array<juce::File> hidden;
    folder.folder.findChildFiles (hidden, juce::File::findFiles, false, ".*");
    EXPECT_EQ (hidden.size(), 0);

    // With room again the same export goes through.
    ASSERT_TRUE (exportAndWait (1, file));
    EXPECT_TRUE (ReadBack (file).ok);
}

TEST_F (OfflineRender, ASecondExportDuringARenderIsRefused)
{
    ASSERT_TRUE (rig.load (0, click));
    makeLong (0, true);
    const auto first = folder.file ("first.wav");
    const auto second = folder.file ("second.wav");
    const auto popupsBefore = popupMessages (manager()).size();

    ASSERT_TRUE (manager().exportAudio (1, first, [] {}));
    EXPECT_FALSE (manager().exportAudio (1, second, [] {}));
    EXPECT_FALSE (second.exists());
    EXPECT_EQ (popupMessages (manager()).size(), popupsBefore);   // refused quietly: the first goes on
    EXPECT_TRUE (offline().isRendering());

    // Its progress is readable while it runs: it only grows and stays inside the length.
    std::int64_t previous = 0;
    for (int i = 0; i < 20; ++i)
    {
        const auto now = offline().getRenderPosition();
        EXPECT_GE (now, previous);
        EXPECT_LE (now, offline().getRenderLength());
        previous = now;
        juce::Thread::sleep (1);
    }

    offline().cancelRender();
    EXPECT_FALSE (first.exists());
}

TEST_F (OfflineRender, AnExportStartedAsThePreviousRenderEndsIsAcceptedAfterThePreviousCompletion)
{
    ASSERT_TRUE (rig.load (0, click));
    rig.track (0).setRange ({ 0, 3 });
    setActiveSteps (rig.track (0), { 0 });

    // The message loop does not run: the render's end is seen the moment it comes, while its
    // thread may still be leaving.
    const auto awaitEnd = [this]
    {
        const auto end = juce::Time::getMillisecondCounter() + 20000;

        while (offline().isRendering() && juce::Time::getMillisecondCounter() < end)
            std::this_thread::yield();

        return ! offline().isRendering();
    };

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        bool first = false, middle = false, second = false;
        const auto a = folder.file ("a" + juce::String (round) + ".wav");
        const auto b = folder.file ("b" + juce::String (round) + ".wav");

        // The completion is posted before the end shows.
        ASSERT_TRUE (manager().exportAudio (1, a, [&first] { first = true; }));
        ASSERT_TRUE (awaitEnd());
        EXPECT_TRUE (a.existsAsFile());
        ASSERT_TRUE (deliverPostedCalls());
        EXPECT_TRUE (first);

        // A new export at once is not refused, and the one before it is heard of first,
        // although its completion had not been delivered yet.
        ASSERT_TRUE (manager().exportAudio (1, a, [&middle] { middle = true; }));
        ASSERT_TRUE (awaitEnd());
        ASSERT_TRUE (manager().exportAudio (1, b, [&second] { second = true; }));
        EXPECT_TRUE (middle);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return second; }, 20000));
        EXPECT_TRUE (b.existsAsFile());
    }
}

TEST_F (OfflineRender, AFailedStartKeepsNothingForTheNextExport)
{
    ASSERT_TRUE (rig.load (0, click));
    ASSERT_TRUE (rig.load (1, click));
    makeLong (0);
    rig.track (1).setRange ({ 0, 3 });
    setActiveSteps (rig.track (1), { 0 });

    bool done = false;
    const auto unwritable = folder.file ("missing").getChildFile ("loop.wav");
    EXPECT_FALSE (manager().exportAudio (1, unwritable, [&done] { done = true; }));
    EXPECT_FALSE (offline().isRendering());
    EXPECT_EQ ((int) popupMessages (manager()).getLast().type, 15);

    // The second export holds only its own track: the long one of the failed start is gone.
    const auto file = folder.file ("short.wav");
    ASSERT_TRUE (exportAndWait (2, file));
    EXPECT_EQ (ReadBack (file).length(), 22050);
    ASSERT_TRUE (deliverPostedCalls());
    EXPECT_FALSE (done);
}

TEST_F (OfflineRender, NothingToRenderKeepsTheFileAndCallsNothingBack)
{
    const auto file = folder.file ("empty.wav");
    ASSERT_TRUE (file.replaceWithText ("old"));
    bool done = false;
    EXPECT_FALSE (manager().exportAudio (0, file, [&done] { done = true; }));
    ASSERT_TRUE (deliverPostedCalls());
    EXPECT_FALSE (done);
    EXPECT_EQ (file.loadFileAsString(), "old");
}

TEST (RenderTrackLength, ABadFileRateOrLengthAddsNoTail)
{
    struct Case { double fileRate; std::int64_t fileLength; std::int64_t expected; };
    const double nan = std::nan ("");
    const Case cases[] =
    {
        { 44100.0, 20000, 1000 + 20000 + 10 },
        { 22050.0, 20000, 1000 + 40000 + 10 },
        { 0.0,     20000, 5000 + 10 },
        { -1.0,    20000, 5000 + 10 },
        { nan,     20000, 5000 + 10 },
        { 44100.0, 0,     5000 + 10 },
        { 1.0e-300, 20000, 1000 + (std::int64_t) std::numeric_limits<std::int32_t>::max() + 10 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TQRenderTrack::lengthOf (5000, 1000, true, 44100.0, c.fileRate, c.fileLength, 10), c.expected) << c.fileRate;

    EXPECT_EQ (TQRenderTrack::lengthOf (5000, 1000, false, 44100.0, 44100.0, 20000, 10), 5010);
}

TEST_F (OfflineRender, StepDataOutsideItsRangeIsBoundedInTheRender)
{
    ASSERT_TRUE (rig.load (0, click));
    auto state = rig.track (0).getPatternState();

    for (auto& s : state.steps)
    {
        s.active = true;
        s.density = 200;
        s.pitch = 250;
        s.joinStart = 40;
        s.joinEnd = 2;
        s.volume = 255;
        s.pan = -128;
    }

    state.range = { 40, 3 };
    for (auto& row : state.joinGroups)
        for (auto& g : row)
            g = 0;

    rig.track (0).applyPatternState (state);

    const auto file = folder.file ("bounded.wav");
    ASSERT_TRUE (exportAndWait (1, file));
    ReadBack back (file);
    ASSERT_TRUE (back.ok);
    EXPECT_EQ (back.length(), (int) std::floor (29 * 5512.5));   // steps 3 to 31
}

TEST_F (OfflineRender, TheSoundsAreTakenWithoutAViolationOfTheRenderLocks)
{
    ASSERT_TRUE (TQRenderLock::isCheckingEnabled());
    ASSERT_TRUE (rig.load (0, click));
    ASSERT_TRUE (rig.load (1, long20k));
    setActiveSteps (rig.track (1), { 3 });
    const auto before = TQRenderLock::getNumViolations();

    ASSERT_TRUE (exportAndWait (0, folder.file ("mix.wav")));
    EXPECT_EQ (TQRenderLock::getNumViolations(), before);
}
