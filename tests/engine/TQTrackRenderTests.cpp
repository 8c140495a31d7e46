#include "TQAudioSource.h"
#include "TQRenderRig.h"
#include "TQRunAs.h"
#include "TQTrackTestAccess.h"
#include "TQJoiningThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using namespace tqtest;

namespace
{
constexpr int clickAt = 64;

/** One sample of an output channel. */
float out_of (const RenderRig::Output& out, int channel, int index)   { return out.channel (channel)[index]; }

/** Renders from the start with the track, its volume and the master at unity gain (the
    master ramp warmed up first), so that a hit's level is its velocity's gain. */
RenderRig::Output renderAtFullLevel (RenderRig& rig, TQTrack& track, int numSamples)
{
    track.getRender().getPlayer().startAtVolume (1.0f);
    rig.manager().setMasterVolume (1.0f);
    track.setVolume (1.0f);
    rig.start();
    rig.render (4000);
    rig.start();
    return rig.render (numSamples);
}

struct TrackRender : ::testing::Test
{
    void SetUp() override
    {
        click = folder.file ("click.wav");
        ASSERT_TRUE (writeAudioFile (click, makeClick (2000, clickAt), 44100.0));
    }

    TempFolder folder;
    juce::File click;
};
} // namespace

TEST_F (TrackRender, StraightSixteenthsStartWhereThePhaseWraps)
{
    RenderRig rig;
    ASSERT_TRUE (rig.load (0, click));
    setActiveSteps (rig.track (0), { 0, 1, 2, 3 });
    rig.start();
    auto out = rig.render (30000);
    auto onsets = findOnsets (out.channel (0), out.length(), 0.01f);

    // 120 bpm at 44100 Hz: a sixteenth is 5512.5 samples; a note starts at the first sample
    // at or after its grid point.
    ASSERT_EQ (onsets.size(), 4);
    EXPECT_EQ (onsets[0], clickAt);
    EXPECT_EQ (onsets[1], 5513 + clickAt);
    EXPECT_EQ (onsets[2], 11025 + clickAt);
    EXPECT_EQ (onsets[3], 16538 + clickAt);
}

namespace
{
struct OnsetCase
{
    const char* name;
    std::function<void (RenderRig&, TQTrack&)> setUp;
    std::vector<int> expected;   // note starts in samples from the transport start
};
} // namespace

TEST_F (TrackRender, StepPositionsFollowSwingDelayTripletsJoinsDensityAndFlam)
{
    const std::vector<OnsetCase> cases {
        { "swung", [] (RenderRig&, TQTrack& t) { setActiveSteps (t, { 0, 1, 2, 3 }); t.setShuffle (100.0); },
          { 0, 8269, 11025, 19294 } },
        { "delayed", [] (RenderRig&, TQTrack& t) { setActiveSteps (t, { 0, 1 }); t.setDelay (100.0); },
          { 4410, 4410 + 5513 } },
        { "triplet", [] (RenderRig&, TQTrack& t) { setActiveSteps (t, { 0, 1, 2 }); t.setQuantization (8, true, false); },
          { 0, 3676, 7350 } },   // exactly half a cell still belongs to the first step
        { "joined", [] (RenderRig&, TQTrack& t) { setActiveSteps (t, { 0, 1, 2 }); t.setJoined (0, 1); },
          { 0, 11025 } },
        { "dense", [] (RenderRig&, TQTrack& t) { setActiveSteps (t, { 0 }); t.setStepDensity (0, 2); },
          { 0, 1838, 3675 } },
        { "three even notes of a group", [] (RenderRig&, TQTrack& t) { setActiveSteps (t, { 0 }); for (int k = 0; k < 3; ++k) t.cycleStepJoin (0, true); },
          { 0, 7350, 14700 } },
        { "flammed", [] (RenderRig&, TQTrack& t) { setActiveSteps (t, { 0 }); t.setStepFlam (0, 30); },
          { 0, 1323 } },
        { "range", [] (RenderRig&, TQTrack& t) { setActiveSteps (t, { 4, 6 }); t.setRange ({ 4, 7 }); },
          { 0, 11025, 22050, 33075 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RenderRig rig;
        ASSERT_TRUE (rig.load (0, click));
        auto& track = rig.track (0);
        c.setUp (rig, track);
        rig.start();
        auto out = rig.render (c.expected.back() + 3000);
        auto onsets = findOnsets (out.channel (0), out.length(), 0.005f);

        ASSERT_EQ ((size_t) onsets.size(), c.expected.size());

        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ (onsets[(int) i], c.expected[i] + clickAt) << "note " << i;
    }
}

TEST_F (TrackRender, FlamPlaysAGraceHitAtHalfVelocityThenTheFullHit)
{
    RenderRig rig;
    ASSERT_TRUE (rig.load (0, click));
    auto& track = rig.track (0);
    setActiveSteps (track, { 0 });
    track.setStepFlam (0, 30);
    auto out = renderAtFullLevel (rig, track, 4000);

    const float grace = out.channel (0)[clickAt];
    const float full = out.channel (0)[1323 + clickAt];
    EXPECT_NEAR (full, TQTrackBase::velocityToGain (100), 1.0e-3f);
    EXPECT_NEAR (grace, TQTrackBase::velocityToGain (50), 1.0e-3f);
}

TEST_F (TrackRender, AFlamLongerThanItsRepeatsStillPlaysEveryFullHitWhereTheMidiExportPutsIt)
{
    // Eight repeats of about 689 samples and a 30 ms flam (1323 samples): the full hit of each
    // repeat comes two ticks before the next one, as in the exported MIDI. The click sits
    // early in its file, so that each hit sounds before the next one cuts it.
    constexpr int early = 20;
    const auto earlyClick = folder.file ("early.wav");
    ASSERT_TRUE (writeAudioFile (earlyClick, makeClick (2000, early), 44100.0));

    RenderRig rig;
    ASSERT_TRUE (rig.load (0, earlyClick));
    auto& track = rig.track (0);
    setActiveSteps (track, { 0 });
    track.setStepDensity (0, 5);
    track.setStepFlam (0, 30);
    auto out = renderAtFullLevel (rig, track, 5512);

    juce::MidiMessageSequence exported;
    track.createMidiSequence (exported);
    const double samplesPerTick = rig.playhead().getCellLength (track.getSettings().getQuantization()) / 480.0;
    int fullHits = 0;

    for (int e = 0; e < exported.getNumEvents(); ++e)
    {
        const auto& m = exported.getEventPointer (e)->message;

        if (! m.isNoteOn() || m.getTimeStamp() >= 240.0)
            continue;

        const int at = (int) std::lround (m.getTimeStamp() * samplesPerTick) + early;
        float peak = 0.0f;

        for (int i = at - 1; i <= at + 1; ++i)
            peak = juce::jmax (peak, std::abs (out.channel (0)[i]));

        const int velocity = m.getVelocity();
        EXPECT_NEAR (peak, TQTrackBase::velocityToGain (velocity), 2.0e-3f) << "note-on at tick " << m.getTimeStamp();
        fullHits += velocity == 100 ? 1 : 0;
    }

    EXPECT_EQ (fullHits, 8);
}

TEST_F (TrackRender, LeadInStaysSilentAndTheTrackStartsAtTheTimelineZero)
{
    RenderRig rig;
    ASSERT_TRUE (rig.load (0, click));
    setActiveSteps (rig.track (0), { 0 });
    rig.start();
    rig.playhead().setPosition (-100);
    auto out = rig.render (512);
    auto onsets = findOnsets (out.channel (0), out.length(), 0.001f);

    ASSERT_EQ (onsets.size(), 1);
    EXPECT_EQ (onsets[0], 100 + clickAt);
}

TEST_F (TrackRender, NotesGoOutAsMidiAtTheirSamplesWithStepPitchAndVelocity)
{
    RenderRig rig;
    auto& track = rig.track (2);   // no sample: the clock and the notes still run
    setActiveSteps (track, { 0, 1, 3 });
    track.setStepPitch (1, 64);
    track.setStepVolume (1, 90);
    track.setStepFlam (3, 20);
    rig.start();
    auto out = rig.renderTrack (2, 22050);

    std::vector<std::tuple<int, int, int, bool>> events;   // position, note, velocity, on
    for (auto& e : out.midi)
        events.emplace_back (e.first, e.second.getNoteNumber(), e.second.getVelocity(), e.second.isNoteOn());

    const int flamPoint = 16538 + (int) std::ceil (20 * 0.001 * 44100);   // 882 samples after its grid point
    const std::vector<std::tuple<int, int, int, bool>> expected {
        { 0, 60, 100, true },
        { 5513, 60, 0, false }, { 5513, 64, 90, true },
        { 11025, 64, 0, false },                                    // the next (silent) step ends the note
        { 16538, 60, 50, true },                                    // the grace hit at half velocity
        { flamPoint, 60, 0, false }, { flamPoint, 60, 100, true },
    };

    EXPECT_EQ (events, expected);

    for (auto& e : out.midi)
        EXPECT_EQ (e.second.getChannel(), 3);   // the third track's default channel

    // Stopping the transport answers the sounding note.
    rig.stop();
    auto tail = rig.renderTrack (2, 512);
    ASSERT_EQ (tail.midi.size(), 1u);
    EXPECT_TRUE (tail.midi[0].second.isNoteOff());
    EXPECT_EQ (tail.midi[0].first, 511);
}

TEST_F (TrackRender, MutedTrackFadesWithinFiftyMillisecondsAndSendsNoNotes)
{
    const auto tone = folder.file ("tone.wav");
    ASSERT_TRUE (writeAudioFile (tone, makeConstant (88200, 0.5f), 44100.0));

    RenderRig rig;
    ASSERT_TRUE (rig.load (0, tone));
    auto& track = rig.track (0);
    setActiveSteps (track, { 0, 8, 16, 24 });
    rig.start();
    auto before = rig.render (4096);
    EXPECT_GT (std::abs (before.channel (2)[4000]), 0.1f);   // the track's own bus

    track.setMute (true);
    auto after = rig.render (22050);
    const int ramp = (int) std::floor (0.05 * 44100);
    EXPECT_GT (std::abs (after.channel (2)[10]), 0.05f);
    EXPECT_LT (after.audio.getMagnitude (2, ramp + 512, 22050 - ramp - 512), 1.0e-6f);
    EXPECT_LT (after.audio.getMagnitude (0, ramp + 512, 22050 - ramp - 512), 1.0e-6f);

    rig.start();
    auto notes = rig.renderTrack (0, 22050);
    EXPECT_TRUE (notes.noteOns().empty());
}

TEST_F (TrackRender, SoloSilencesTheOtherTracksOnEveryBus)
{
    const auto tone = folder.file ("tone.wav");
    ASSERT_TRUE (writeAudioFile (tone, makeConstant (88200, 0.5f), 44100.0));

    RenderRig rig;
    for (int t : { 0, 2 })
    {
        ASSERT_TRUE (rig.load (t, tone));
        setActiveSteps (rig.track (t), { 0 });
    }

    rig.start();
    rig.render (1024);
    rig.track (2).setSolo (true);
    auto out = rig.render (8192);
    const int settled = 2205 + 512;

    EXPECT_LT (out.audio.getMagnitude (2, settled, 8192 - settled), 1.0e-6f);   // bus "Track 1"
    EXPECT_GT (out.audio.getMagnitude (6, settled, 8192 - settled), 0.1f);      // bus "Track 3"
    EXPECT_NEAR (out.channel (0)[8000], out.channel (6)[8000] * rig.manager().getMasterVolume(), 1.0e-5f);
}

TEST_F (TrackRender, ChokeGroupFadesTheOtherTrackWhenANoteStarts)
{
    const auto tone = folder.file ("tone.wav");
    ASSERT_TRUE (writeAudioFile (tone, makeConstant (88200, 0.5f), 44100.0));

    RenderRig rig;
    ASSERT_TRUE (rig.load (0, tone));
    ASSERT_TRUE (rig.load (1, click));
    setActiveSteps (rig.track (0), { 0 });
    setActiveSteps (rig.track (1), { 2 });

    for (int t : { 0, 1 })
        rig.track (t).setChokeGroup (1);

    // Track 3 plays the same sound outside any group and is never choked.
    ASSERT_TRUE (rig.load (2, tone));
    setActiveSteps (rig.track (2), { 0 });

    rig.start();
    auto out = rig.render (22050);
    const int chokeAt = 11025;

    EXPECT_GT (std::abs (out.channel (2)[chokeAt - 10]), 0.1f);
    EXPECT_LT (out.audio.getMagnitude (2, chokeAt + 2205 + 512, 4000), 1.0e-6f);
    EXPECT_GT (std::abs (out.channel (6)[chokeAt + 4000]), 0.1f);
}

TEST_F (TrackRender, MonoMainBusGetsTheAverageOfBothChannels)
{
    const auto tone = folder.file ("tone.wav");
    ASSERT_TRUE (writeAudioFile (tone, makeConstant (88200, 0.5f), 44100.0));

    RenderRig rig;
    rig.processor.releaseResources();
    auto layout = rig.processor.getBusesLayout();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (rig.processor.setBusesLayout (layout));
    rig.processor.prepareToPlay (44100.0, 512);

    ASSERT_TRUE (rig.load (0, tone));
    auto& track = rig.track (0);
    setActiveSteps (track, { 0 });
    track.setPan (50);   // hard right: left silent
    rig.start();
    auto out = rig.render (4096);

    // Channel 0 is the mono main bus, channels 1 and 2 the stereo bus of track 1.
    const float left = out.channel (1)[3000];
    const float right = out.channel (2)[3000];
    EXPECT_NEAR (left, 0.0f, 1.0e-6f);
    EXPECT_GT (right, 0.1f);
    EXPECT_NEAR (out.channel (0)[3000], 0.5f * (left + right) * rig.manager().getMasterVolume(), 1.0e-5f);

    // The track's meters see its own level after volume and pan.
    EXPECT_EQ (track.getPeakLeft(), 0.0f);
    EXPECT_NEAR (track.getPeakRight(), right, 1.0e-5f);
}

TEST_F (TrackRender, MasterVolumeChangeRampsOverOneBlock)
{
    const auto tone = folder.file ("tone.wav");
    ASSERT_TRUE (writeAudioFile (tone, makeConstant (88200, 0.5f), 44100.0));

    RenderRig rig;
    ASSERT_TRUE (rig.load (0, tone));
    setActiveSteps (rig.track (0), { 0 });
    rig.manager().setMasterVolume (0.5f);
    rig.start();
    rig.render (4096);
    rig.manager().setMasterVolume (1.0f);
    auto out = rig.render (1024);

    const float trackLevel = out.channel (2)[0];
    EXPECT_NEAR (out.channel (0)[0], 0.5f * trackLevel, 1.0e-5f);
    EXPECT_NEAR (out.channel (0)[256], (0.5f + 0.5f * 256.0f / 512.0f) * out.channel (2)[256], 1.0e-4f);
    EXPECT_NEAR (out.channel (0)[700], out.channel (2)[700], 1.0e-5f);
}

TEST_F (TrackRender, SysExIsNeitherPassedOnNorHandedOn)
{
    RenderRig rig;
    juce::MidiBuffer input;
    const juce::uint8 sysex[] = { 0x7d, 0x01, 0x02 };
    input.addEvent (juce::MidiMessage::createSysExMessage (sysex, 3), 10);
    input.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 20);
    auto out = rig.render (512, 512, input);

    ASSERT_EQ (out.midi.size(), 1u);
    EXPECT_TRUE (out.midi[0].second.isController());
    EXPECT_EQ (out.midi[0].first, 20);
}

namespace
{
struct PassEvents : TQTrack::Listener
{
    void loopRestarted (std::uint8_t, std::uint8_t passes) override     { restarts.push_back (passes); }
    void temporarilyRandomChanged (std::uint8_t number, bool on) override { rerolls.push_back ({ number, on }); }

    std::vector<int> restarts;
    std::vector<std::pair<int, bool>> rerolls;
};

constexpr int passLength = 4 * 5512 + 2;   // four sixteenths, a little more than 22050
} // namespace

TEST_F (TrackRender, InfinityRerollsAfterItsPassesAndCountsOfZeroOrLoweredStillReroll)
{
    struct Case { const char* name; int times; int lowerTo; int expectedRerolls; };
    const Case cases[] = {
        { "every second pass", 2, -1, 2 },
        { "a count of zero rerolls every pass", 0, -1, 4 },
        { "lowered below the passes made", 9, 2, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RenderRig rig;
        auto& track = rig.track (1);
        PassEvents events;
        track.addListener (&events);
        setActiveSteps (track, { 0 });
        track.setRange ({ 0, 3 });
        track.setInfinity (true, true);
        track.setInfinityTimes ((std::uint8_t) c.times, true);
        rig.start();

        if (c.lowerTo >= 0)
        {
            rig.renderTrack (1, 3 * 22050 + 100);   // three restarts counted
            ASSERT_EQ (events.restarts.size(), 3u);
            EXPECT_TRUE (events.rerolls.empty());
            track.setInfinityTimes ((std::uint8_t) c.lowerTo, true);
            rig.renderTrack (1, 22050);
        }
        else
        {
            rig.renderTrack (1, 4 * 22050 + 100);
            EXPECT_EQ (events.restarts.size(), 4u);   // not at the first note
        }

        EXPECT_EQ ((int) events.rerolls.size(), c.expectedRerolls);

        for (auto& r : events.rerolls)
            EXPECT_EQ (r, std::make_pair (2, false));

        track.removeListener (&events);
    }
}

TEST_F (TrackRender, InfinityRerollWhileInstantIsHeldKeepsItsBackup)
{
    RenderRig rig;
    auto& track = rig.track (0);
    setActiveSteps (track, { 0 });
    track.setRange ({ 0, 3 });
    track.setInfinity (true, true);
    track.setTemporarilyRandom (true, true);
    ASSERT_TRUE (track.getSettings().isTemporarilyRandom());

    // What the roll gave while the button is held.
    setActiveSteps (track, { 1, 2 });
    rig.start();
    rig.renderTrack (0, 2 * 22050 + 100);   // two passes: re-rolled each time
    EXPECT_TRUE (track.getSettings().isTemporarilyRandom());

    // Releasing the button returns to the pattern from before the press.
    track.setTemporarilyRandom (false, true);
    EXPECT_TRUE (track.getStep (0).active);
    EXPECT_FALSE (track.getStep (1).active);
    EXPECT_FALSE (track.getStep (2).active);
}

TEST_F (TrackRender, SampleCounterDoesNotWrapAfterHoursOfPlay)
{
    RenderRig rig;
    auto& track = rig.track (0);
    setActiveSteps (track, { 0, 1, 2, 3 });
    track.setDelay (50.0);
    rig.start();
    rig.renderTrack (0, 512);
    track.getRender().getPlayer().setSamplesSinceStart ((std::int64_t) std::numeric_limits<int>::max() - 100);
    auto out = rig.renderTrack (0, 4 * 5513);
    EXPECT_FALSE (out.noteOns().empty());
}

TEST_F (TrackRender, RangeWithStartAfterEndIsKeptInOrderAndStillPlays)
{
    RenderRig rig;
    auto& track = rig.track (0);
    setActiveSteps (track, { 5, 6 });
    track.setRange ({ 6, 5 });
    EXPECT_EQ (track.getRange().start, 5);
    EXPECT_EQ (track.getRange().end, 6);

    // Even a range written past the setters (a damaged state) must not stop the render.
    setActiveSteps (track, { 2, 4 });
    auto damaged = track.getPatternState();
    damaged.range = { 200, 2 };
    track.applyPatternState (damaged);
    rig.start();
    auto out = rig.renderTrack (0, 5 * 5513);
    const auto notes = out.noteOns();
    ASSERT_EQ (notes.size(), 2u);   // played as the range 2 to 31
    EXPECT_EQ (notes[0].first, 0);
    EXPECT_EQ (notes[1].first, 11025);
}

TEST_F (TrackRender, DelayInSamplesFollowsTheSampleRate)
{
    RenderRig rig;
    auto& track = rig.track (0);
    track.setDelay (250.0);
    EXPECT_EQ (track.getSettings().getDelaySamples(), 11025);

    rig.processor.releaseResources();
    rig.processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (track.getSettings().getDelaySamples(), 12000);
}

TEST_F (TrackRender, PreviewSoundsWhileStoppedAndFadesOutWhenReleased)
{
    const auto tone = folder.file ("tone.wav");
    ASSERT_TRUE (writeAudioFile (tone, makeConstant (88200, 0.5f), 44100.0));

    RenderRig rig;
    ASSERT_TRUE (rig.load (4, tone));
    auto& track = rig.track (4);
    track.setPreviewed (true, 60, 0.8f);
    auto on = rig.render (2048);

    // The preview skips the track volume and pan: the sample at the note's level, then the master.
    EXPECT_NEAR (out_of (on, 10, 1000), 0.5f * 0.8f, 1.0e-4f);
    EXPECT_TRUE (track.getRender().getPlayer().isPreviewPlaying());

    track.setPreviewed (false, 60, 0.0f);
    auto off = rig.render (4096);
    EXPECT_LT (off.audio.getMagnitude (10, 2205 + 512, 4096 - 2205 - 512), 1.0e-6f);
    EXPECT_FALSE (track.getRender().getPlayer().isPreviewPlaying());
}

TEST_F (TrackRender, EndOfTheVoiceIsReportedWhileCuesAreHeld)
{
    struct Finished : TQTrack::Listener
    {
        void samplePlaybackFinished (std::uint8_t i) override   { tracks.push_back (i); }
        std::vector<int> tracks;
    } finished;

    RenderRig rig;
    ASSERT_TRUE (rig.load (1, click));   // 2000 samples
    auto& track = rig.track (1);
    track.addListener (&finished);
    setActiveSteps (track, { 0 });

    rig.start();
    rig.render (4096);
    EXPECT_TRUE (finished.tracks.empty());   // hold-cue is off

    rig.stop();
    rig.render (512);
    rig.manager().getPerformanceManager().setHoldCue (true);
    rig.start();
    rig.render (4096);
    EXPECT_EQ (finished.tracks, std::vector<int> ({ 1 }));
    track.removeListener (&finished);
}

TEST (TrackVoice, StepVelocityGivesTwentyFourDecibelsOfRange)
{
    EXPECT_FLOAT_EQ (TQTrackBase::velocityToGain (127), 1.0f);
    EXPECT_NEAR (TQTrackBase::velocityToGain (100), 0.556f, 0.001f);
    EXPECT_EQ (TQTrackBase::velocityToGain (0), 0.0f);
}

TEST_F (TrackRender, PitchTuneAndFileRateSetThePlaybackSpeed)
{
    // Two clicks 1000 samples apart in the file: their distance in the output shows the ratio.
    auto twoClicks = [] (double rate)
    {
        auto b = makeClick (4000, clickAt);
        b.setSample (0, clickAt + 1000, 1.0f);
        return std::make_pair (b, rate);
    };

    struct Case { const char* name; double fileRate; int pitch; int tune; double distance; };
    const Case cases[] = {
        { "untransposed", 44100.0, 60, 0, 1000.0 },
        { "an octave up", 44100.0, 72, 0, 500.0 },
        { "tune takes the octave back", 44100.0, 72, -12, 1000.0 },
        { "a 48 kHz file", 48000.0, 60, 0, 1000.0 * 44100.0 / 48000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto f = folder.file ("two.wav");
        const auto [data, rate] = twoClicks (c.fileRate);
        ASSERT_TRUE (writeAudioFile (f, data, rate));

        RenderRig rig;
        ASSERT_TRUE (rig.load (0, f));
        auto& track = rig.track (0);
        setActiveSteps (track, { 0 });
        track.setStepPitch (0, (std::uint8_t) c.pitch);
        track.setTune (c.tune);
        rig.start();
        auto out = rig.render (4096);

        // The band-limited resampler spreads a click: find the two largest peaks.
        const float* x = out.channel (2);
        int first = 0;
        for (int i = 1; i < 4096; ++i)
            if (std::abs (x[i]) > std::abs (x[first])) first = i;
        int second = -1;
        for (int i = 0; i < 4096; ++i)
            if (std::abs (i - first) > 50 && (second < 0 || std::abs (x[i]) > std::abs (x[second]))) second = i;

        EXPECT_NEAR (std::abs (second - first), c.distance, 2.0);
    }
}

TEST_F (TrackRender, ANoteThatCutsASoundingVoiceCrossfadesWithoutAJump)
{
    const auto tone = folder.file ("tone.wav");
    ASSERT_TRUE (writeAudioFile (tone, makeConstant (88200, 0.5f), 44100.0));

    RenderRig rig;
    ASSERT_TRUE (rig.load (0, tone));
    auto& track = rig.track (0);
    setActiveSteps (track, { 0, 1 });
    rig.start();
    auto out = rig.render (8192);
    const float* x = out.channel (2);

    float largestStep = 0.0f;
    for (int i = 5513 - 40; i < 5513 + 40; ++i)
        largestStep = juce::jmax (largestStep, std::abs (x[i + 1] - x[i]));

    EXPECT_GT (std::abs (x[5513 + 100]), 0.2f);
    EXPECT_LT (largestStep, 0.05f);
}

TEST_F (TrackRender, NotesThatCutASoundingVoiceInsideABlockSoundAsAReferenceRenderOfTheSameNotes)
{
    // Notes of many pitches, velocities and repeats over a long tone: nearly every note cuts
    // a sounding voice inside a block, some within a crossfade of the block's end and several
    // in one block. The reference plays the same notes (taken from the track's MIDI) with a
    // voice of its own, each note written to the end of its block in one call and the
    // 16-sample crossfades made by hand. The track must sound the same, sample for sample.
    const auto tone = folder.file ("tone.wav");
    ASSERT_TRUE (writeAudioFile (tone, makeSine (30000, 190.0, 44100.0, 0.5f, 2), 44100.0));

    const int block = 1103;   // several notes in some blocks, some notes within 16 samples of a block's end
    const int length = 66150;
    RenderRig rig (44100.0, block);
    ASSERT_TRUE (rig.load (0, tone));
    auto& track = rig.track (0);
    juce::Random random (5);

    for (int s = 0; s < 32; ++s)
    {
        track.setStepActive ((std::uint8_t) s, true);
        track.setStepDensity ((std::uint8_t) s, (std::uint8_t) random.nextInt (6));
        track.setStepPitch ((std::uint8_t) s, (std::uint8_t) (40 + random.nextInt (40)));
        track.setStepVolume ((std::uint8_t) s, (std::uint8_t) (60 + random.nextInt (68)));
    }

    track.setVolume (1.0f);
    track.getRender().getPlayer().startAtVolume (1.0f);
    rig.start();
    const auto out = rig.renderTrack (0, length);
    const auto notes = out.noteOns();
    ASSERT_GT (notes.size(), 30u);

    TQSampleBase sample (nullptr);
    const auto decoded = track.getSample().shareDecodedSamples();
    ASSERT_NE (decoded, nullptr);
    sample.installReader (std::make_unique<TQSampleBase::MemoryReader> (juce::AudioBuffer<float> (*decoded), 44100.0), {});
    TQAudioSource voice (&sample);
    voice.prepare (block);

    constexpr int fadeLength = TQTrackBase::crossfadeLength;
    juce::AudioBuffer<float> expected (2, length), tail (2, fadeLength);
    expected.clear();
    bool tailHeld = false;       // the cut voice's faded tail, still to be added
    int fadeDone = fadeLength;   // how much of the last crossfade has been made
    bool sounding = false;
    int cutsNearTheEnd = 0, blocksWithSeveralNotes = 0;
    size_t next = 0;

    auto ramp = [] (juce::AudioBuffer<float>& b, int from, int n, float g0, float g1)
    {
        for (int ch = 0; ch < 2; ++ch)
            b.applyGainRamp (ch, from, n, g0, g1);
    };

    for (int pos = 0; pos < length; pos += block)
    {
        const int n = juce::jmin (block, length - pos);
        voice.getNextAudioBlock (juce::AudioSourceChannelInfo (&expected, pos, n));

        // The rest of a crossfade cut off by the previous block's end.
        if (fadeDone < fadeLength)
        {
            const int m = juce::jmin (n, fadeLength - fadeDone);
            ramp (expected, pos, m, (float) (fadeDone + 1) / fadeLength, 1.0f);

            for (int ch = 0; ch < 2 && tailHeld; ++ch)
                expected.addFrom (ch, pos, tail, ch, fadeDone, m);

            tailHeld = false;
            fadeDone = fadeLength;
        }

        int inBlock = 0;

        for (; next < notes.size() && notes[next].first < pos + n; ++next, ++inBlock)
        {
            const int at = notes[next].first;
            const int r = pos + n - at;
            const int m = juce::jmin (fadeLength, r);

            if (sounding)
            {
                for (int ch = 0; ch < 2; ++ch)
                    tail.copyFrom (ch, 0, expected, ch, at, m);

                if (r < fadeLength)
                    voice.getNextAudioBlock (juce::AudioSourceChannelInfo (&tail, m, fadeLength - m));

                ramp (tail, 0, fadeLength, 1.0f, 0.0f);
                tailHeld = true;
                cutsNearTheEnd += r < fadeLength ? 1 : 0;
            }

            const auto& note = notes[next].second;
            sample.restart();
            voice.flushBuffers();
            voice.setResamplingRatio (std::pow (2.0, (note.getNoteNumber() - 60) / 12.0));
            voice.gain = TQTrackBase::velocityToGain (note.getVelocity());
            voice.pan = 0.0f;
            voice.getNextAudioBlock (juce::AudioSourceChannelInfo (&expected, at, r));

            fadeDone = m;
            ramp (expected, at, m, 0.0f, (float) m / fadeLength);

            for (int ch = 0; ch < 2 && tailHeld; ++ch)
                expected.addFrom (ch, at, tail, ch, 0, m);

            tailHeld = tailHeld && m < fadeLength;
            sounding = true;
        }

        blocksWithSeveralNotes += inBlock > 1 ? 1 : 0;
    }

    EXPECT_GT (cutsNearTheEnd, 0);
    EXPECT_GT (blocksWithSeveralNotes, 0);
    EXPECT_GT (expected.getMagnitude (0, 0, length), 0.2f);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (out.channel (ch)[i], expected.getSample (ch, i)) << "channel " << ch << " sample " << i;
}

TEST_F (TrackRender, PluginSendsTheChosenTracksNotesToTheHost)
{
    const AsPlugin asPlugin;   // for this test only

    RenderRig rig;
    setActiveSteps (rig.track (0), { 0, 1 });
    setActiveSteps (rig.track (5), { 0 });
    rig.track (5).setStepPitch (0, 40);

    auto notesOf = [] (const RenderRig::Output& out)
    {
        std::vector<std::pair<int, int>> notes;   // position, note
        for (auto& e : out.noteOns())
            notes.emplace_back (e.first, e.second.getNoteNumber());
        return notes;
    };

    rig.start();
    auto all = rig.render (8192);
    EXPECT_EQ (notesOf (all), (std::vector<std::pair<int, int>> { { 0, 60 }, { 0, 40 }, { 5513, 60 } }));

    rig.manager().getMidiManager().setPluginMidiOutputTrack (5);
    rig.stop();
    rig.render (512);
    rig.start();
    auto one = rig.render (8192);
    EXPECT_EQ (notesOf (one), (std::vector<std::pair<int, int>> { { 0, 40 } }));
}

TEST_F (TrackRender, MovingTheRangeWhilePlayingKeepsTheStepInPlace)
{
    RenderRig rig;
    auto& track = rig.track (0);

    for (int s = 0; s < 32; ++s)
    {
        track.setStepActive ((std::uint8_t) s, true);
        track.setStepPitch ((std::uint8_t) s, (std::uint8_t) (40 + s));
    }

    rig.start();
    rig.renderTrack (0, 5 * 5513 + 1000);   // step 5 sounds
    EXPECT_EQ (track.getRender().getPlayer().getCurrentStep(), 5);

    track.setRangeStart (4, true);
    auto out = rig.renderTrack (0, 2 * 5513);
    const auto notes = out.noteOns();
    ASSERT_FALSE (notes.empty());
    EXPECT_EQ (notes[0].second.getNoteNumber(), 46);   // step 6 follows, not a jump
    EXPECT_TRUE (track.getPlayingStep() == track.getRender().getPlayer().getCurrentStep() || track.getPlayingStep() == track.getRender().getPlayer().getCurrentStep() + 1);
}

TEST_F (TrackRender, AGridOrRangeChangeReachesTheRenderWholeWhenTheTrackLockIsLetGo)
{
    // A setter stores its values one by one under the track lock: the note length, the
    // triplet switch, the range they rescale, the joins. A render running meanwhile must hear
    // none of them until all have arrived, then all at once: rendered on another thread while
    // the lock is held, the notes are those of a track changed the moment the lock goes.
    const std::vector<std::pair<const char*, std::function<void (TQTrack&)>>> changes {
        { "triplet note length", [] (TQTrack& t) { t.setQuantization (8, true, false); } },
        { "triplet switch",      [] (TQTrack& t) { t.setTripletMode (true); } },
        { "range start",         [] (TQTrack& t) { t.setRangeStart (4, true); } },
    };

    auto setUp = [] (TQTrack& t)
    {
        // Each step's note names it; a group of four plays three even notes while straight.
        for (int s = 0; s < 32; ++s)
        {
            t.setStepActive ((std::uint8_t) s, true);
            t.setStepPitch ((std::uint8_t) s, (std::uint8_t) (40 + s));
        }

        for (int k = 0; k < 3; ++k)
            t.cycleStepJoin (1, true);
    };

    const int before = 5 * 5513 + 700, during = 6 * 5513, after = 12 * 5513;

    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE (name);

        RenderRig reference;
        setUp (reference.track (0));
        reference.start();
        reference.renderTrack (0, before);
        auto expected = reference.renderTrack (0, during).noteOns();
        change (reference.track (0));
        for (auto& e : reference.renderTrack (0, after).noteOns())
            expected.emplace_back (e.first + during, e.second);

        RenderRig rig;
        auto& track = rig.track (0);
        setUp (track);
        rig.start();
        rig.renderTrack (0, before);
        std::vector<std::pair<int, juce::MidiMessage>> played;
        std::atomic<bool> changed { false }, rendered { false };

        // The thread is made before the lock is taken: nothing is allocated under it.
        tqtest::JoiningThread audio ([&]
        {
            while (! changed.load())
                std::this_thread::yield();

            played = rig.renderTrack (0, during).noteOns();
            rendered = true;
        });

        {
            const TQRenderLock::ScopedLockType held (TQTrackTestAccess::lockOf (track));
            change (track);
            changed = true;

            while (! rendered.load())
                std::this_thread::yield();
        }

        audio.join();

        for (auto& e : rig.renderTrack (0, after).noteOns())
            played.emplace_back (e.first + during, e.second);

        EXPECT_GT (expected.size(), 10u);
        EXPECT_EQ (played.size(), expected.size());

        for (size_t i = 0; i < juce::jmin (played.size(), expected.size()); ++i)
        {
            EXPECT_EQ (played[i].first, expected[i].first) << "note " << i;
            EXPECT_EQ (played[i].second.getNoteNumber(), expected[i].second.getNoteNumber()) << "note " << i;
        }
    }
}

TEST_F (TrackRender, ThePlayingStepIsTheStepTheRenderReachesTwoBlocksLater)
{
    // The view's playing step looks two blocks ahead: after each block it must name the step
    // that the render has reached at the end of the next one, joins, swing and the play
    // offset included.
    const std::vector<std::pair<const char*, std::function<void (TQTrack&)>>> cases {
        { "plain",        [] (TQTrack& t) { setActiveSteps (t, { 0, 1, 2, 5, 6 }); } },
        { "joined",       [] (TQTrack& t) { setActiveSteps (t, { 0, 4, 6 }); t.setJoined (0, 3); t.setJoined (6, 7); } },
        { "group joins",  [] (TQTrack& t) { setActiveSteps (t, { 0, 4 }); for (int k = 0; k < 3; ++k) t.cycleStepJoin (0, true); } },
        { "swung joins",  [] (TQTrack& t) { setActiveSteps (t, { 1, 4 }); t.setJoined (1, 2); t.setShuffle (60.0); } },
        { "range",        [] (TQTrack& t) { setActiveSteps (t, { 3, 5 }); t.setRange ({ 2, 6 }); t.setJoined (5, 6); } },
    };

    for (const auto& [name, setUp] : cases)
    {
        SCOPED_TRACE (name);
        RenderRig rig;
        ASSERT_TRUE (rig.load (0, click));
        auto& track = rig.track (0);
        setUp (track);
        rig.start();

        std::vector<int> shown, reached;

        for (int block = 0; block < 2 * 16 * 11; ++block)   // two passes of 16 steps
        {
            rig.renderTrack (0, rig.blockSize);
            shown.push_back (track.getPlayingStep());
            reached.push_back (track.getRender().getPlayer().getCurrentStep());
        }

        std::set<int> steps;

        for (size_t k = 0; k + 1 < shown.size(); ++k)
        {
            EXPECT_EQ (shown[k], reached[k + 1]) << "block " << k;
            steps.insert (reached[k + 1]);
        }

        EXPECT_GT (steps.size(), 1u);   // the clock moved on
    }
}

TEST_F (TrackRender, JumpingBetweenStepEventsRendersExactlyWhatWalkingEverySampleDoes)
{
    // A dense groove with everything that moves the step clock, rendered twice: once with the
    // render's look-ahead and once sample by sample. A sample swap and infinity re-rolls at
    // the loop restarts happen in both. Every bus must be the same, sample for sample.
    const auto tone = folder.file ("tone.wav");
    const auto other = folder.file ("other.flac");
    ASSERT_TRUE (writeAudioFile (tone, makeSine (7000, 200.0, 44100.0, 0.5f, 2), 44100.0));
    ASSERT_TRUE (writeAudioFile (other, makeSine (3000, 700.0, 48000.0, 0.4f, 1), 48000.0));

    auto setUp = [&] (RenderRig& rig, bool lookAhead)
    {
        juce::Random random (21);

        for (int t = 0; t < 8; ++t)
        {
            auto& track = rig.track (t);
            track.getRender().getPlayer().setStepLookAhead (lookAhead);
            TQTrackTestAccess::rollRandomOf (track).setSeed (100 + t);
            TQTrackTestAccess::infinityRandomOf (track).setSeed (200 + t);
            EXPECT_TRUE (rig.load (t, t % 3 == 0 ? click : tone));

            for (int s = 0; s < 32; ++s)
            {
                track.setStepActive ((std::uint8_t) s, random.nextInt (3) != 0);
                track.setStepDensity ((std::uint8_t) s, (std::uint8_t) random.nextInt (6));
                track.setStepPitch ((std::uint8_t) s, (std::uint8_t) (48 + random.nextInt (25)));
                track.setStepFlam ((std::uint8_t) s, (std::uint8_t) (s % 5 == 0 ? 20 : 0));
                track.setStepPan ((std::uint8_t) s, (std::int8_t) (random.nextInt (101) - 50));
            }

            track.setShuffle (12.0 * t);
            track.setDelay (t == 5 ? 7.0 : 0.0);
            track.setChokeGroup ((std::uint8_t) (t == 1 || t == 4 ? 1 : 0));
            track.setRange ({ 0, 7 });
            track.setInfinity (t == 2 || t == 6, true);
            track.setInfinityTimes (1, true);
        }

        rig.track (3).setJoined (4, 6);
        rig.track (7).setTripletMode (true);
        rig.track (7).setRange ({ 0, 5 });
        rig.track (6).setQuantization (5, true, false);
        runMessageLoopFor (60);   // infinity prepares its first variation
        rig.start();
    };

    RenderRig jumping (44100.0, 441), walking (44100.0, 441);
    setUp (jumping, true);
    setUp (walking, false);

    auto same = [] (const RenderRig::Output& a, const RenderRig::Output& b)
    {
        ASSERT_EQ (a.audio.getNumChannels(), b.audio.getNumChannels());

        for (int ch = 0; ch < a.audio.getNumChannels(); ++ch)
            for (int i = 0; i < a.length(); ++i)
                ASSERT_EQ (a.channel (ch)[i], b.channel (ch)[i]) << "channel " << ch << " sample " << i;

        ASSERT_EQ (a.midi.size(), b.midi.size());

        for (size_t i = 0; i < a.midi.size(); ++i)
        {
            EXPECT_EQ (a.midi[i].first, b.midi[i].first);
            EXPECT_EQ (a.midi[i].second.getDescription(), b.midi[i].second.getDescription());
        }
    };

    // Two passes of the range: the second starts with a re-roll of the infinity tracks.
    const auto firstJumping = jumping.render (88200);
    const auto firstWalking = walking.render (88200);
    same (firstJumping, firstWalking);
    EXPECT_GT (firstJumping.audio.getMagnitude (0, 0, 88200), 0.1f);

    // A new sample at the loop restart, and the re-rolled patterns match too.
    ASSERT_TRUE (jumping.load (2, other));
    ASSERT_TRUE (walking.load (2, other));
    EXPECT_TRUE (jumping.track (2).getSteps() == walking.track (2).getSteps());

    same (jumping.render (132300), walking.render (132300));
    EXPECT_TRUE (jumping.track (6).getSteps() == walking.track (6).getSteps());
}
