#include "TQMessageLoop.h"
#include "TQProcessor.h"
#include "TQTrack.h"
#include "TQTrackDefaults.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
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
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        events.add (e);
    }

    juce::StringArray events;
};

struct TrackFixture : ::testing::Test
{
    void SetUp() override     { track.listeners.add (&events); }
    void TearDown() override  { track.listeners.remove (&events); }

    TQProcessor processor;
    TQManager& manager = processor.getManager();
    TQTrack& track = *manager.getTrack (2);
    TrackEvents events;
};
} // namespace

TEST_F (TrackFixture, NewTracksHoldTheirDefaults)
{
    for (int i = 0; i < 8; ++i)
    {
        auto& t = *manager.getTrack (i);
        EXPECT_EQ (t.getSettings().getColourIndex(), 2 + i);
        EXPECT_EQ (t.getSettings().getIconName(), juce::String (TQTrackDefaults::defaultTrackIcons[(size_t) i]));
        EXPECT_EQ (t.getVoiceSample(), &t.sample);
    }

    EXPECT_EQ (manager.getTrack (2)->getSettings().getIconName(), manager.getTrack (3)->getSettings().getIconName());

    for (int i = 0; i < 32; ++i)
    {
        const auto& s = track.getStep (i);
        EXPECT_FALSE (s.active);
        EXPECT_EQ (s.pitch, 60);
        EXPECT_EQ (s.volume, 100);
        EXPECT_EQ (s.joinStart, i);
        EXPECT_EQ (s.joinEnd, i);
    }

    EXPECT_EQ (TQTrackBase::Step().joinEnd, 0);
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
    track.setStepDensity (0, 6);
    track.setStepPan (0, -51);
    track.setStepPan (0, 51);
    track.setStepPitch (0, 128);
    track.setStepFlam (0, 121);
    EXPECT_TRUE (events.events.isEmpty());

    track.setStepPan (0, -50);
    track.setStepPitch (0, 60);   // the current pitch still tells
    EXPECT_EQ (events.events, juce::StringArray ({ "step 0", "step 0" }));
    EXPECT_EQ (track.getStep (0).pan, -50);

    events.events.clear();
    track.setStepLock (1, true);
    track.setStepDensity (1, 5);
    EXPECT_EQ (track.getStep (1).density, 0);

    track.setLockTrack (true);
    track.setStepDensity (2, 3);
    track.setStepLock (4, true);   // still allowed on a locked track
    EXPECT_EQ (track.getStep (2).density, 0);
    EXPECT_TRUE (track.getStep (4).lock);
    track.setLockTrack (false);

    track.setStepActive (1, true);
    track.resetStep (1);   // a locked step is reset too
    EXPECT_FALSE (track.getStep (1).lock);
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
    EXPECT_TRUE (track.getPatternState() == state);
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

    track.setShuffle (100.0);
    EXPECT_DOUBLE_EQ (track.getSettings().getSwingRatio(), 0.75);
    track.setShuffle (0.0);
    EXPECT_DOUBLE_EQ (track.getSettings().getSwingRatio(), 0.5);

    events.events.clear();
    track.setQuantization (8, true, false);
    EXPECT_TRUE (track.getSettings().isTripletMode());
    EXPECT_EQ (track.getRange(), (TQTrackRange { 15, 23 }));
    EXPECT_EQ (events.events.indexOf ("triplet 1") < events.events.indexOf ("quantization 8"), true);
    EXPECT_EQ (events.events[events.events.size() - 2], "quantization 8");
    EXPECT_EQ (events.events[events.events.size() - 1], "pattern 1");

    track.setRangeEnd (31, true);
    EXPECT_EQ (track.getRange().end, 23);

    processor.prepareToPlay (44100.0, 512);
    track.setDelay (250.0);
    EXPECT_EQ (track.getSettings().getDelaySamples(), 11025);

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
    EXPECT_EQ (events.events, juce::StringArray ({ "solo 1", "mute 0" }));

    events.events.clear();
    track.setMute (true);
    EXPECT_EQ (events.events, juce::StringArray ({ "mute 1", "solo 0" }));
}

TEST_F (TrackFixture, ASampleLockIsAnnouncedOnlyWhenItChanges)
{
    track.setSampleLock (true);
    track.setSampleLock (true);
    EXPECT_TRUE (track.getSettings().isSampleLocked());
    track.setSampleLock (false);
    EXPECT_FALSE (track.getSettings().isSampleLocked());
    EXPECT_EQ (events.events, juce::StringArray ({ "sample lock 1", "sample lock 0" }));
}

TEST_F (TrackFixture, CallsFromOtherThreadsArriveLaterOnTheMessageThread)
{
    std::thread other ([this]
    {
        track.setVolume (0.3f);
        track.setVolume (0.4f);
        track.setPan (10);
        track.setPan (-20);
    });
    other.join();

    EXPECT_TRUE (events.events.isEmpty());
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return events.events.size() == 4; }));

    // Volume is read when delivered, pan carries its own value.
    EXPECT_EQ (events.events, juce::StringArray ({ "volume 0.40", "volume 0.40", "pan 10", "pan -20" }));
}

TEST_F (TrackFixture, InstantRestoresTheExactPatternAndCanAlwaysBeReleased)
{
    track.setStepActive (5, true);
    track.setStepPitch (5, 70);
    const auto before = track.getSteps();

    track.setTemporarilyRandom (true, true);
    EXPECT_EQ (events.events[events.events.size() - 1], "instant 3 1");
    track.setStepActive (9, true);   // what a roll could have done
    track.setStepPitch (5, 40);

    // Locking the track or the lane meanwhile must not keep the rolled pattern forever.
    track.setLockTrack (true);
    track.dice.setLockSteps (true);
    track.setTemporarilyRandom (false, true);
    EXPECT_FALSE (track.getSettings().isTemporarilyRandom());
    EXPECT_EQ (std::memcmp (before.data(), track.getSteps().data(), sizeof (before)), 0);

    events.events.clear();
    track.setTemporarilyRandom (true, true);   // locked: ignored
    EXPECT_FALSE (track.getSettings().isTemporarilyRandom());
    EXPECT_TRUE (events.events.isEmpty());
}

TEST_F (TrackFixture, FilterSettersMirrorIntoTheEffectsAndResetTellsOnlyWhatChanged)
{
    track.setFilterResonance (4.0f, true, false);
    events.events.clear();
    track.resetFilter();
    EXPECT_EQ (events.events, juce::StringArray ({ "resonance 1" }));

    events.events.clear();
    track.resetFilter();
    EXPECT_TRUE (events.events.isEmpty());

    track.setFilterFrequency (1500.0f, true, false);
    track.setFilterType (TQFilterType::highPass);
    track.setFilterActive (true, true, false);
    {
        const auto request = track.effects.getRequest();
        EXPECT_FLOAT_EQ (request.cutoff, 1500.0f);
        EXPECT_EQ (request.type, 2);
        EXPECT_TRUE (request.active);
    }

    events.events.clear();
    track.resetFilter();
    EXPECT_EQ (events.events, juce::StringArray ({ "filter 0", "cutoff 150", "type 0" }));
}

TEST_F (TrackFixture, TuneBypassColourAndLaneRolls)
{
    track.sample.setLockParams (true);
    track.setTune (4);
    EXPECT_EQ (track.getSettings().getTune(), 0);
    track.sample.setLockParams (false);

    events.events.clear();
    track.setBypass (TQSequencerMode::pitch, true);
    EXPECT_EQ (events.events, juce::StringArray ({ "bypass 2 1" }));
    EXPECT_FALSE (track.getSettings().isDensityBypassed());

    events.events.clear();
    track.setColourIndex (7);
    EXPECT_EQ (events.events, juce::StringArray ({ "colour 7 4" }));

    manager.setGlobalComplexityPercentage (100, false, false);
    track.setStepLock (0, true);
    events.events.clear();
    track.randomizeDensity (true);
    EXPECT_EQ (events.events, juce::StringArray ({ "pattern 0", "densityRandomized" }));
    EXPECT_EQ (track.getStep (0).density, 0);

    manager.setLockMidiOutputNotes (true);
    events.events.clear();
    track.randomizePitch (true);
    EXPECT_TRUE (events.events.isEmpty());
}
