/*
 * Drives one track of a full processor through its setters and checks three things: the value
 * stored, the messages its listeners hear, and the parameter changes the host is sent. The
 * listeners turn each callback they override into a short string, so the content and order of
 * announcements are compared as string lists, which are emptied between steps. Changes made on the
 * message thread are expected to be heard at once, while those from another thread need the
 * message loop to run first. At the end, a second thread counts loops while infinity is switched
 * off and on, to show that a restart survives a concurrent count.
 */
#include "TQMessageLoop.h"
#include "TQProcessor.h"
#include "TQTrack.h"
#include "TQTrackDefaults.h"
#include "TQTrackTestAccess.h"
#include "TQJoiningThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Keeps announcements as text in the order they arrive. Callbacks not overridden here, such as
// those for shuffle, delay and the track lock, leave no entry, so an empty list does not prove
// that nothing at all was announced.
struct TrackEvents : TQTrack::Listener
{
    void stepChanged (std::uint8_t, std::uint8_t s) override          { add ("step " + juce::String (s)); }
    void patternChanged (bool all) override                           { add ("pattern " + juce::String ((int) all)); }
    void rangeChanged (std::uint8_t, const TQTrackRange& r) override  { add ("range " + juce::String (r.start) + " " + juce::String (r.end)); }
    void quantizationChanged (std::uint8_t, TQNoteLength q) override  { add ("quantization " + juce::String (q)); }
    void volumeChanged (std::uint8_t, double v) override              { add ("volume " + juce::String (v, 2)); }
    void panChanged (std::uint8_t, double p) override                 { add ("pan " + juce::String ((int) p)); }
    void soloChanged (std::uint8_t, bool on) override                 { add ("solo " + juce::String ((int) on)); }
    void muteChanged (std::uint8_t, bool on) override                 { add ("mute " + juce::String ((int) on)); }
    // Unlike the other entries for a track setting, this one keeps the number passed in. For the
    // fixture's track at index 2 it arrives as 3, while the settings callbacks used further down
    // pass 2.
    void temporarilyRandomChanged (std::uint8_t n, bool on) override  { add ("instant " + juce::String (n) + " " + juce::String ((int) on)); }
    void tuneChanged (std::uint8_t, int t) override                   { add ("tune " + juce::String (t)); }
    void bypassChanged (std::uint8_t, TQSequencerMode l, bool b) override { add ("bypass " + juce::String ((int) l) + " " + juce::String ((int) b)); }
    void tripletModeChanged (std::uint8_t, bool on) override          { add ("triplet " + juce::String ((int) on)); }
    void densityRandomized (std::uint8_t) override                    { add ("densityRandomized"); }
    void filterFrequencyChanged (std::uint8_t, float f) override      { add ("cutoff " + juce::String (f)); }
    void filterResonanceChanged (std::uint8_t, float q) override      { add ("resonance " + juce::String (q)); }
    void filterTypeChanged (std::uint8_t, TQFilterType t) override    { add ("type " + juce::String ((int) t)); }
    void filterActiveChanged (std::uint8_t, bool on) override         { add ("filter " + juce::String ((int) on)); }
    void colourIndexChanged (std::uint8_t, std::uint8_t n, std::uint8_t p) override { add ("colour " + juce::String (n) + " " + juce::String (p)); }
    void sampleLockChanged (std::uint8_t, bool on) override           { add ("sample lock " + juce::String ((int) on)); }

    void add (const juce::String& e)
    {
        // The thread is checked on each event, so a callback delivered directly from a worker
        // thread fails even when its text and order are right.
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        events.add (e);
    }

    juce::StringArray events;
};

// Gives each test a fresh processor and listens to the track at index 2. The manager and track are
// references into the processor, so the processor must stay declared before them.
struct TrackFixture : ::testing::Test
{
    void SetUp() override     { track.addListener (&events); }
    // The listener must be taken off here because events is declared last and is therefore
    // destroyed first, while the track lives on until the processor goes.
    void TearDown() override  { track.removeListener (&events); }

    TQProcessor processor;
    TQManager& manager = processor.getManager();
    TQTrack& track = *manager.getTrack (2);
    TrackEvents events;
};
} // namespace

TEST_F (TrackFixture, NewTracksHoldTheirDefaults)
{
    // Colours follow the track index from 2 upwards, so track 0 has colour 2 and track 7 has
    // colour 9. A new track also plays its own sample and not another one's.
    for (int i = 0; i < 8; ++i)
    {
        auto& t = *manager.getTrack (i);
        EXPECT_EQ (t.getSettings().getColourIndex(), 2 + i);
        EXPECT_EQ (t.getSettings().getIconName(), juce::String (TQTrackDefaults::defaultTrackIcons[(size_t) i]));
        EXPECT_EQ (t.getVoiceSample(), &t.getSample());
    }

    // Default icons are not unique: the tracks at index 2 and 3 share one, so an icon name cannot
    // serve to identify a track.
    EXPECT_EQ (manager.getTrack (2)->getSettings().getIconName(), manager.getTrack (3)->getSettings().getIconName());

    for (int i = 0; i < 32; ++i)
    {
        const auto& s = track.getStep (i);
        EXPECT_FALSE (s.active);
        EXPECT_EQ (s.pitch, 60);
        EXPECT_EQ (s.volume, 100);
        // A step that is not joined to others starts and ends its join at its own index, so step 5
        // holds 5 and 5.
        EXPECT_EQ (s.joinStart, i);
        EXPECT_EQ (s.joinEnd, i);
    }

    // A bare Step has its join at 0, which is right only for step 0. Code that puts fresh steps
    // into a pattern has to set the joins to each step's index.
    EXPECT_EQ (TQTrackBase::Step().joinEnd, 0);
    // Nine fields in nine bytes means there is no padding. The byte comparison of whole patterns
    // in the instant test relies on this, since padding bytes could differ between equal steps.
    EXPECT_EQ (sizeof (TQTrackBase::Step), 9u);
    EXPECT_EQ (track.getRange(), (TQTrackRange { 0, 31 }));
    EXPECT_EQ (track.getSettings().getQuantization(), 7);
    EXPECT_FLOAT_EQ (track.getSettings().getVolume(), 0.9f);
    EXPECT_DOUBLE_EQ (track.getSettings().getSwingRatio(), 0.5);
    EXPECT_FLOAT_EQ (track.getSettings().getCutoff(), 150.0f);
    EXPECT_FLOAT_EQ (track.getSettings().getResonance(), 1.0f);
    EXPECT_FALSE (track.getSettings().isFilterActive());
    EXPECT_FALSE (track.getSettings().isInfinityOn());
    EXPECT_EQ (track.getSettings().getInfinityTimes(), 1);
}

TEST_F (TrackFixture, StepEditsKeepBoundsAndLocks)
{
    // Each value is one past its limit, the limits being 5 for density, 50 either way for pan, 127
    // for pitch and 120 for flam. Such values are refused silently, not clamped and announced.
    track.setStepDensity (0, 6);
    track.setStepPan (0, -51);
    track.setStepPan (0, 51);
    track.setStepPitch (0, 128);
    track.setStepFlam (0, 121);
    EXPECT_TRUE (events.events.isEmpty());

    // The limit itself is valid, so -50 is stored where -51 was refused.
    track.setStepPan (0, -50);
    track.setStepPitch (0, 60);   // the current pitch still tells
    EXPECT_EQ (events.events, juce::StringArray ({ "step 0", "step 0" }));
    EXPECT_EQ (track.getStep (0).pan, -50);

    events.events.clear();
    track.setStepLock (1, true);
    // The value 5 is within range, so it is the step's lock alone that keeps the density at 0.
    track.setStepDensity (1, 5);
    EXPECT_EQ (track.getStep (1).density, 0);

    track.setLockTrack (true);
    track.setStepDensity (2, 3);
    track.setStepLock (4, true);   // still allowed on a locked track
    EXPECT_EQ (track.getStep (2).density, 0);
    EXPECT_TRUE (track.getStep (4).lock);
    // The lock is lifted again so that the edits below are judged by the lock of step 1 and not by
    // that of the track.
    track.setLockTrack (false);

    track.setStepActive (1, true);
    track.resetStep (1);   // a locked step is reset too
    EXPECT_FALSE (track.getStep (1).lock);
    // The reset puts the join back to the step's own index, not to the 0 of a default-made Step.
    EXPECT_EQ (track.getStep (1).joinStart, 1);
}

TEST_F (TrackFixture, AppliedPatternStateIsTakenAsGiven)
{
    // Values the setters would clean up or refuse: a range out of order and past the last
    // step, a join ending before its own step, a group size no join cycle gives, and a
    // locked track.
    auto state = track.getPatternState();
    state.steps[3].active = true;
    state.steps[3].density = 9;
    state.steps[3].joinStart = 0;
    state.steps[3].joinEnd = 1;
    state.joinGroups[0][2] = 7;
    state.range = { 200, 2 };
    track.setLockTrack (true);
    events.events.clear();

    track.applyPatternState (state);
    // Whole states are compared, so a field that was clamped, reordered or dropped on the way in
    // would show up here.
    EXPECT_TRUE (track.getPatternState() == state);
    // The pattern is announced before the range, and the range exactly as given, even though its
    // start of 200 lies after its end of 2.
    EXPECT_EQ (events.events, juce::StringArray ({ "pattern 1", "range 200 2" }));

    // The same range again is not announced as a change.
    events.events.clear();
    track.applyPatternState (state);
    EXPECT_EQ (events.events, juce::StringArray ({ "pattern 1" }));
}

TEST_F (TrackFixture, RangeShuffleQuantizationAndDelay)
{
    track.setRangeStart (20, true);
    track.setRangeEnd (10, true);   // below the start: ignored
    EXPECT_EQ (track.getRange(), (TQTrackRange { 20, 31 }));

    // Shuffle runs from 0 to 100 and the swing ratio from 0.5 to 0.75, so no shuffle splits a pair
    // of steps evenly and full shuffle gives the first three quarters of it.
    track.setShuffle (100.0);
    EXPECT_DOUBLE_EQ (track.getSettings().getSwingRatio(), 0.75);
    track.setShuffle (0.0);
    EXPECT_DOUBLE_EQ (track.getSettings().getSwingRatio(), 0.5);

    events.events.clear();
    // Quantization 8 is a triplet value, which shortens the usable pattern to steps 0 to 23. The
    // range shrinks by three quarters with the fraction dropped: 20 becomes 15, and 31 becomes
    // 23.25 and then 23.
    track.setQuantization (8, true, false);
    EXPECT_TRUE (track.getSettings().isTripletMode());
    EXPECT_EQ (track.getRange(), (TQTrackRange { 15, 23 }));
    // Listeners hear of the triplet mode before the quantization, so the mode is already known to
    // them when the new note length arrives.
    EXPECT_EQ (events.events.indexOf ("triplet 1") < events.events.indexOf ("quantization 8"), true);
    EXPECT_EQ (events.events[events.events.size() - 2], "quantization 8");
    EXPECT_EQ (events.events[events.events.size() - 1], "pattern 1");

    // In triplet mode the last step is 23, so asking for 31 leaves the end where it is.
    track.setRangeEnd (31, true);
    EXPECT_EQ (track.getRange().end, 23);

    // A delay in samples depends on the sample rate, so the rate is set first: 250 ms at 44100 Hz
    // is 0.25 times 44100, or 11025 samples.
    processor.prepareToPlay (44100.0, 512);
    track.setDelay (250.0);
    EXPECT_EQ (track.getSettings().getDelaySamples(), 11025);

    // A locked track refuses quantization and delay alike, so both keep their earlier values of 8
    // and 250.
    track.setLockTrack (true);
    track.setQuantization (3, true, false);
    track.setDelay (10.0);
    EXPECT_EQ (track.getSettings().getQuantization(), 8);
    EXPECT_EQ (track.getSettings().getDelay(), 250);
    processor.releaseResources();
}

TEST_F (TrackFixture, SoloAndMuteStayExclusive)
{
    track.setMute (true);
    events.events.clear();
    track.setSolo (true);
    // The change that was asked for is announced first, then the one it forces. A listener
    // therefore sees both on for a moment if it relies on the messages alone.
    EXPECT_EQ (events.events, juce::StringArray ({ "solo 1", "mute 0" }));

    events.events.clear();
    track.setMute (true);
    EXPECT_EQ (events.events, juce::StringArray ({ "mute 1", "solo 0" }));
}

TEST_F (TrackFixture, ASampleLockIsAnnouncedOnlyWhenItChanges)
{
    track.setSampleLock (true);
    // Repeating the current value stores nothing new and tells nobody, which is why two entries
    // and not three are expected below.
    track.setSampleLock (true);
    EXPECT_TRUE (track.getSettings().isSampleLocked());
    track.setSampleLock (false);
    EXPECT_FALSE (track.getSettings().isSampleLocked());
    EXPECT_EQ (events.events, juce::StringArray ({ "sample lock 1", "sample lock 0" }));
}

TEST_F (TrackFixture, CallsFromOtherThreadsArriveLaterOnTheMessageThread)
{
    tqtest::JoiningThread other ([this]
    {
        track.setVolume (0.3f);
        track.setVolume (0.4f);
        track.setPan (10);
        track.setPan (-20);
    });
    // Joining before the message loop runs makes sure that all four calls are done. The volume has
    // then settled at 0.40 before the first message is delivered.
    other.join();

    // Nothing may be heard yet: the calls only queued their messages, and this thread has not run
    // its loop since.
    EXPECT_TRUE (events.events.isEmpty());
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return events.events.size() == 4; }));

    // Volume is read when delivered, pan carries its own value.
    EXPECT_EQ (events.events, juce::StringArray ({ "volume 0.40", "volume 0.40", "pan 10", "pan -20" }));
}

TEST_F (TrackFixture, InstantRestoresTheExactPatternAndCanAlwaysBeReleased)
{
    track.setStepActive (5, true);
    track.setStepPitch (5, 70);
    // The deduced type is not a reference, so this is a copy that the edits below cannot reach.
    const auto before = track.getSteps();

    track.setTemporarilyRandom (true, true);
    // The announcement is the last one made, and it names the track by a number one above its
    // index.
    EXPECT_EQ (events.events[events.events.size() - 1], "instant 3 1");
    track.setStepActive (9, true);   // what a roll could have done
    track.setStepPitch (5, 40);

    // Locking the track or the lane meanwhile must not keep the rolled pattern forever.
    track.setLockTrack (true);
    // The lane's own lock is set as well as the track's, since either of them could block the
    // restore on release.
    track.getDice().setLockSteps (true);
    track.setTemporarilyRandom (false, true);
    EXPECT_FALSE (track.getSettings().isTemporarilyRandom());
    // The whole pattern is compared byte by byte, so step 9 must be inactive again and step 5 back
    // at pitch 70, with no other field changed.
    EXPECT_EQ (std::memcmp (before.data(), track.getSteps().data(), sizeof (before)), 0);

    events.events.clear();
    track.setTemporarilyRandom (true, true);   // locked: ignored
    EXPECT_FALSE (track.getSettings().isTemporarilyRandom());
    EXPECT_TRUE (events.events.isEmpty());
}

TEST_F (TrackFixture, FilterSettersMirrorIntoTheEffectsAndResetTellsOnlyWhatChanged)
{
    // Only the resonance leaves its default, so the reset has just that one value to announce. A
    // second reset finds nothing to change and stays silent.
    track.setFilterResonance (4.0f, true, false);
    events.events.clear();
    track.resetFilter();
    EXPECT_EQ (events.events, juce::StringArray ({ "resonance 1" }));

    events.events.clear();
    track.resetFilter();
    EXPECT_TRUE (events.events.isEmpty());

    // The second argument says whether listeners are told, and the third whether the change came
    // from the host, in which case it is not sent back there.
    track.setFilterFrequency (1500.0f, true, false);
    track.setFilterType (TQFilterType::highPass);
    track.setFilterActive (true, true, false);
    {
        // The render works from this request and not from the settings, so a setter that only
        // stored its value would change nothing in the sound.
        const auto request = track.getRender().getFilterStage().getRequest();
        EXPECT_FLOAT_EQ (request.cutoff, 1500.0f);
        EXPECT_EQ (request.type, 2);
        EXPECT_TRUE (request.active);
    }

    events.events.clear();
    track.resetFilter();
    // Resonance is missing here because the first reset already put it back to 1. The values that
    // do change come in a fixed order: active state, cutoff, type.
    EXPECT_EQ (events.events, juce::StringArray ({ "filter 0", "cutoff 150", "type 0" }));
}

TEST_F (TrackFixture, TuneBypassColourAndLaneRolls)
{
    // The lock on the sample's parameters also covers the track's tune, so the change to 4 is
    // refused although the track itself is not locked.
    track.getSample().setLockParams (true);
    track.setTune (4);
    EXPECT_EQ (track.getSettings().getTune(), 0);
    track.getSample().setLockParams (false);

    events.events.clear();
    track.setBypass (TQSequencerMode::pitch, true);
    EXPECT_EQ (events.events, juce::StringArray ({ "bypass 2 1" }));
    // Each lane has its own bypass, so bypassing the pitch leaves the density lane running.
    EXPECT_FALSE (track.getSettings().isDensityBypassed());

    events.events.clear();
    track.setColourIndex (7);
    // The entry holds the new colour and then the one before it, here the default of 4, which is 2
    // plus the track index 2.
    EXPECT_EQ (events.events, juce::StringArray ({ "colour 7 4" }));

    manager.setGlobalComplexityPercentage (100, false, false);
    track.setStepLock (0, true);
    events.events.clear();
    track.randomizeDensity (true);
    // A roll of one lane reports the pattern with false, where applying a state or changing the
    // triplet mode reports true, and only then names the lane.
    EXPECT_EQ (events.events, juce::StringArray ({ "pattern 0", "densityRandomized" }));
    // Step 0 was locked before the roll, so it must keep its density whatever the other steps
    // received.
    EXPECT_EQ (track.getStep (0).density, 0);

    // Locking the MIDI output notes blocks the pitch roll as a whole, so not even a pattern
    // message is sent.
    manager.setLockMidiOutputNotes (true);
    events.events.clear();
    track.randomizePitch (true);
    EXPECT_TRUE (events.events.isEmpty());
}

namespace
{
/** Every announcement of a setting, with the track it names. */
struct SettingEvents : TQTrack::Listener
{
    // This callback carries no track number, so its entries are shorter than the others.
    void patternChanged (bool all) override                          { add ("pattern " + juce::String ((int) all)); }
    void quantizationChanged (std::uint8_t t, TQNoteLength q) override { add (t, "quantization", juce::String (q)); }
    void shuffleChanged (std::uint8_t t, double s) override          { add (t, "shuffle", juce::String (s, 1)); }
    void delayChanged (std::uint8_t t, double ms) override           { add (t, "delay", juce::String (ms, 1)); }
    void tuneChanged (std::uint8_t t, int semitones) override        { add (t, "tune", juce::String (semitones)); }
    void volumeChanged (std::uint8_t t, double v) override           { add (t, "volume", juce::String (v, 2)); }
    void panChanged (std::uint8_t t, double p) override              { add (t, "pan", juce::String (p, 1)); }
    void muteChanged (std::uint8_t t, bool on) override              { add (t, "mute", juce::String ((int) on)); }
    void soloChanged (std::uint8_t t, bool on) override              { add (t, "solo", juce::String ((int) on)); }
    void lockTrackChanged (std::uint8_t t, bool on) override         { add (t, "lock track", juce::String ((int) on)); }
    void lockStepsChanged (std::uint8_t t, bool on) override         { add (t, "lock steps", juce::String ((int) on)); }
    void linearGroupChanged (std::uint8_t t, bool on) override       { add (t, "linear", juce::String ((int) on)); }
    void chokeGroupChanged (std::uint8_t t, std::uint8_t g) override { add (t, "choke", juce::String (g)); }
    void sampleLockChanged (std::uint8_t t, bool on) override        { add (t, "sample lock", juce::String ((int) on)); }
    void infinityChanged (std::uint8_t t, bool on) override          { add (t, "infinity", juce::String ((int) on)); }
    void infinityTimesChanged (std::uint8_t t, std::uint8_t n) override { add (t, "times", juce::String (n)); }
    void tripletModeChanged (std::uint8_t t, bool on) override       { add (t, "triplet", juce::String ((int) on)); }
    void filterFrequencyChanged (std::uint8_t t, float hz) override  { add (t, "cutoff", juce::String (hz, 1)); }
    void filterResonanceChanged (std::uint8_t t, float q) override   { add (t, "resonance", juce::String (q, 1)); }
    void filterTypeChanged (std::uint8_t t, TQFilterType type) override { add (t, "type", juce::String ((int) type)); }
    void filterActiveChanged (std::uint8_t t, bool on) override      { add (t, "filter", juce::String ((int) on)); }
    void iconNameChanged (std::uint8_t t, juce::String name) override { add (t, "icon", name); }

    // Puts the track between the name and the value, so a pan of -20 on track 2 reads "pan 2
    // -20.0".
    void add (std::uint8_t track, const char* what, const juce::String& value)
    {
        add (juce::String (what) + " " + juce::String (track) + " " + value);
    }

    void add (const juce::String& e)   { events.add (e); }

    // Empties the list as it hands it over, so each case is compared only with what it caused
    // itself.
    juce::StringArray take()   { auto e = events; events.clear(); return e; }

    juce::StringArray events;
};

/** What the host is told: each parameter change as its index and value. */
struct HostEvents : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        sent.add (juce::String (index) + " " + juce::String (value, 4));
    }

    // The base class declares this as pure virtual, so it has to exist, but only parameter changes
    // matter here.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::StringArray take()   { auto e = sent; sent.clear(); return e; }

    juce::StringArray sent;
};
} // namespace

// One table for the setters that share a shape: what each announces, in order, and the value
// each sends to the host (which hears nothing of a change it made itself).
TEST (TrackSettings, EachSetterStoresSendsAndAnnouncesItsValue)
{
    TQProcessor processor (true);
    TQTrack& track = *processor.getManager().getTrack (2);
    SettingEvents heard;
    HostEvents host;
    track.addListener (&heard);
    processor.addListener (&host);

    // One row of the table: an action, then the messages, host changes and stored value expected
    // of it. An empty list is a claim too, namely that nothing was announced or sent.
    struct Case
    {
        const char* name;
        std::function<void()> change;
        juce::StringArray announced;
        juce::StringArray sent;   // the host parameters of track 3, by index
        std::function<bool()> stored;
    };

    // Held by reference so that the stored checks, which run later, read the settings as they are
    // after each change.
    const auto& s = track.getSettings();
    // The rows run in order on one track and build on each other: solo can only unmute because
    // mute came before it, and the track lock stands last because it would block later setters.
    // Host values are scaled to the range 0 to 1: pan -20 gives (-20 + 50) / 100 = 0.3, and
    // quantization 3 gives 3 / 11 = 0.2727.
    const std::vector<Case> cases
    {
        { "volume", [&] { track.setVolume (0.5f); }, { "volume 2 0.50" }, { "3 0.5000" }, [&] { return s.getVolume() == 0.5f; } },
        { "volume from the host", [&] { track.setVolume (0.25f, true); }, { "volume 2 0.25" }, {}, [&] { return s.getVolume() == 0.25f; } },
        { "pan", [&] { track.setPan (-20); }, { "pan 2 -20.0" }, { "11 0.3000" }, [&] { return s.getPan() == -20; } },
        { "pan beyond its range", [&] { track.setPan (90, true); }, { "pan 2 50.0" }, {}, [&] { return s.getPan() == 50; } },
        { "mute", [&] { track.setMute (true); }, { "mute 2 1" }, { "43 1.0000" }, [&] { return s.isMuted(); } },
        { "solo unmutes", [&] { track.setSolo (true); }, { "solo 2 1", "mute 2 0" }, { "51 1.0000", "43 0.0000" }, [&] { return s.isSolo() && ! s.isMuted(); } },
        { "mute unsolos", [&] { track.setMute (true); }, { "mute 2 1", "solo 2 0" }, { "43 1.0000", "51 0.0000" }, [&] { return s.isMuted() && ! s.isSolo(); } },
        { "straight quantization", [&] { track.setQuantization (3, true, false); }, { "quantization 2 3" }, { "19 0.2727" }, [&] { return s.getQuantization() == 3; } },
        { "triplet quantization", [&] { track.setQuantization (4, true, false); }, { "pattern 1", "triplet 2 1", "quantization 2 4", "pattern 1" },
          { "19 0.3636" }, [&] { return s.getQuantization() == 4 && s.isTripletMode(); } },
        { "quiet quantization", [&] { track.setQuantization (5, false, true); }, { "pattern 1", "triplet 2 0" }, {},
          [&] { return s.getQuantization() == 5 && ! s.isTripletMode(); } },
        { "shuffle", [&] { track.setShuffle (140.0); }, { "shuffle 2 100.0" }, {}, [&] { return s.getShuffle() == 100.0; } },
        { "delay", [&] { track.setDelay (120.7); }, { "delay 2 120.0" }, {}, [&] { return s.getDelay() == 120; } },
        { "tune", [&] { track.setTune (-7); }, { "tune 2 -7" }, {}, [&] { return s.getTune() == -7; } },
        { "tune back for the sample", [&] { track.resetTuneForSample(); }, { "tune 2 0" }, {}, [&] { return s.getTune() == 0; } },
        { "lock steps", [&] { track.setLockStepsModeActive (true); }, { "lock steps 2 1" }, {}, [&] { return s.isLockStepsModeActive(); } },
        { "linear group", [&] { track.setLinearGroupActive (true); }, { "linear 2 1" }, {}, [&] { return s.isLinearGroupActive(); } },
        { "choke group", [&] { track.setChokeGroup (3); }, { "choke 2 3" }, {}, [&] { return s.getChokeGroup() == 3; } },
        { "sample lock", [&] { track.setSampleLock (true); }, { "sample lock 2 1" }, {}, [&] { return s.isSampleLocked(); } },
        { "infinity", [&] { track.setInfinity (true, true); }, { "infinity 2 1" }, {}, [&] { return s.isInfinityOn() && track.getInfinityCount() == 0; } },
        { "quiet infinity", [&] { track.setInfinity (false, false); }, {}, {}, [&] { return ! s.isInfinityOn(); } },
        { "infinity times", [&] { track.setInfinityTimes (4, true); }, { "times 2 4" }, {}, [&] { return s.getInfinityTimes() == 4; } },
        { "quiet infinity times", [&] { track.setInfinityTimes (6, false); }, {}, {}, [&] { return s.getInfinityTimes() == 6; } },
        { "cutoff", [&] { track.setFilterFrequency (1018.0f, true, false); }, { "cutoff 2 1018.0" }, { "27 0.0499" },
          [&] { return s.getCutoff() == 1018.0f && track.getRender().getFilterStage().getRequest().cutoff == 1018.0f; } },
        { "quiet cutoff from the host", [&] { track.setFilterFrequency (2000.0f, false, true); }, {}, {},
          [&] { return track.getRender().getFilterStage().getRequest().cutoff == 2000.0f; } },
        { "resonance", [&] { track.setFilterResonance (4.5f, true, false); }, { "resonance 2 4.5" }, { "35 0.2500" },
          [&] { return s.getResonance() == 4.5f && track.getRender().getFilterStage().getRequest().resonance == 4.5f; } },
        { "filter type", [&] { track.setFilterType (TQFilterType::bandPass); }, { "type 2 1" }, {},
          [&] { return s.getFilterType() == 1 && track.getRender().getFilterStage().getRequest().type == 1; } },
        { "filter on", [&] { track.setFilterActive (true, true, false); }, { "filter 2 1" }, { "77 1.0000" },
          [&] { return s.isFilterActive() && track.getRender().getFilterStage().getRequest().active; } },
        { "filter reset", [&] { track.resetFilter(); }, { "filter 2 0", "cutoff 2 150.0", "resonance 2 1.0", "type 2 0" }, {},
          [&] { return ! track.getRender().getFilterStage().getRequest().active && track.getRender().getFilterStage().getRequest().cutoff == 150.0f && track.getRender().getFilterStage().getRequest().type == 0; } },
        { "icon", [&] { track.setIconName ("Cowbell"); }, { "icon 2 Cowbell" }, {}, [&] { return s.getIconName() == "Cowbell"; } },
        { "track lock", [&] { track.setLockTrack (true); }, { "lock track 2 1" }, {}, [&] { return s.isTrackLocked(); } },
    };

    for (const auto& c : cases)
    {
        c.change();
        // No message loop runs between the change and this check, so the setters must have called
        // their listeners before returning.
        EXPECT_EQ (heard.take(), c.announced) << c.name;
        EXPECT_EQ (host.take(), c.sent) << c.name;
        EXPECT_TRUE (c.stored()) << c.name;
    }

    // Both listeners are destroyed before the processor, being declared after it, so they are
    // taken off while they still exist.
    processor.removeListener (&host);
    track.removeListener (&heard);
}

TEST (TrackInfinity, ASwitchOnDuringTheRendersCountIsNeverLost)
{
    TQProcessor processor;
    auto& track = *processor.getManager().getTrack (0);

    // The render counts loop after loop, each count followed by one more in `counted`.
    std::atomic<bool> stop { false };
    std::atomic<int> counted { 0 };
    // The thread stands in for the audio render and races with the switching below. It captures
    // locals by reference, so it must be joined before they go out of scope.
    tqtest::JoiningThread render ([&]
    {
        while (! stop.load())
        {
            TQTrackTestAccess::countLoopForInfinity (track);
            // This comes after the count itself, so the track can be at most one ahead of counted
            // at any moment, which is the one allowed for in the comparison below.
            ++counted;

            // The volatile counter keeps the compiler from dropping the empty loop, which leaves a
            // short gap between counts for the switching thread to fall into.
            for (volatile int spin = 0; spin < 20; spin = spin + 1) {}
        }
    });

    // Each time the render has counted 40 loops, infinity is switched on again, which starts
    // the count again: what is read afterwards are the render's counts since, at most the one
    // under way besides. A restart lost to the render's count leaves the 40 or so before it.
    int lost = 0;
    track.setInfinity (true, false);

    // Losing a restart depends on timing, so up to 3000 attempts are made, ending at the first
    // loss.
    for (int i = 0; i < 3000 && lost == 0; ++i)
    {
        const auto from = counted.load();

        // Without these 40 loops the old count could be so small that a lost restart looked like a
        // good one.
        while (counted.load() < from + 40)
            std::this_thread::yield();

        track.setInfinity (false, false);
        // Read before infinity goes on, so that no count made after the restart is missing from
        // since.
        const auto before = counted.load();
        track.setInfinity (true, false);
        const auto count = (int) track.getInfinityCount();
        // Read after the track's count, so a loop finished in between can only raise the limit and
        // never cause a false alarm.
        const auto since = counted.load() - before;

        // With three loops since the switch, a count of 3 or 4 is right. Had the restart been
        // overwritten, the count would still hold the earlier 40 and stand near 43.
        if (count > since + 1)
            lost = count;
    }

    // The flag has to be set before the join, as the render loop has no other way to end.
    stop = true;
    render.join();
    EXPECT_EQ (lost, 0);
}
