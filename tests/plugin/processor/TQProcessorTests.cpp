/*
 * Drives a whole TQProcessor as a host would and checks its buses, performance flags, block
 * rendering, master gain and saved state. The state tests save a state, change the processor and
 * restore it, then compare the model with what the host reads and hears. Parameters are addressed
 * by bare index there: 66 to 74 are the temporary switches, with 67 for the first track and 68 for
 * the second. A switch written on a host thread waits for the message thread, so that test runs
 * the message loop before it checks the outcome.
 */
#include "TQMessageLoop.h"
#include "TQProcessor.h"
#include "TQRenderRig.h"
#include "TQTrack.h"
#include "tqkReader.h"
#include "tqkWriter.h"
#include "TQJoiningThread.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using Set = juce::AudioChannelSet;

// Bus 0 is the main output and buses 1 to 8 are the tracks, so main has to be added first.
juce::AudioProcessor::BusesLayout makeLayout (Set main, Set track)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (main);
    for (int i = 0; i < 8; ++i)
        layout.outputBuses.add (track);
    return layout;
}

struct FlagEvents : TQProcessorListener
{
    void performanceCueChanged (std::uint8_t i, bool on) override    { events.add ("cue " + juce::String (i) + " " + juce::String ((int) on)); }
    void performanceSoloChanged (std::uint8_t i, bool on) override   { events.add ("solo " + juce::String (i) + " " + juce::String ((int) on)); }
    juce::StringArray events;
};
} // namespace

TEST (Processor, DeclaresNineStereoOutputBusesAndNoInputs)
{
    TQProcessor p;
    EXPECT_EQ (p.getName(), "Tactera 4");
    EXPECT_EQ (p.getBusCount (true), 0);
    ASSERT_EQ (p.getBusCount (false), 9);
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");

    for (int i = 1; i <= 8; ++i)
    {
        EXPECT_EQ (p.getBus (false, i)->getName(), "Track " + juce::String (i));
        EXPECT_EQ (p.getBus (false, i)->getCurrentLayout(), Set::stereo());
    }

    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_TRUE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_FALSE (isRunningAsPlugin());
}

TEST (Processor, BusLayoutRules)
{
    TQProcessor p;
    struct Case { Set main, track; bool accepted; };
    // Each row after the first changes one side of the all-stereo layout, so a failure points at
    // the rule behind it: the main output must be mono or stereo, while the track buses may also
    // be disabled.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), true },
        { Set::stereo(), Set::disabled(), true },
        { Set::disabled(), Set::stereo(), false },
        { Set::create5point1(), Set::stereo(), false },
        { Set::stereo(), Set::createLCR(), false },
    };

    for (auto& c : cases)
        EXPECT_EQ (p.checkBusesLayoutSupported (makeLayout (c.main, c.track)), c.accepted)
            << c.main.getDescription() << " / " << c.track.getDescription();
}

TEST (Processor, FlagsAnnounceOnlyChanges)
{
    TQProcessor p;
    FlagEvents listener;
    p.addProcessorListener (&listener);

    p.setPerformanceCue (2, true);
    p.setPerformanceCue (2, true);
    p.setPerformanceSolo (0, true);
    p.setPerformanceSolo (8, false);
    p.setPerformanceCue (8, true);   // no such track

    EXPECT_EQ (listener.events, juce::StringArray ({ "cue 2 1", "solo 0 1" }));
    EXPECT_TRUE (p.getPerformanceCue (2));
    EXPECT_TRUE (p.getPerformanceSolo (0));
    // The listener is declared after the processor and so is destroyed first; it has to be taken
    // off before that, or the processor could be left with a pointer to a dead object.
    p.removeProcessorListener (&listener);
}

TEST (Processor, HostBlockLongerThanPreparedIsRenderedInPieces)
{
    TQProcessor p;
    p.getPlayhead().setSyncToHost (false);
    p.prepareToPlay (44100.0, 256);

    juce::AudioBuffer<float> buffer (18, 1000);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 10);
    midi.addEvent (juce::MidiMessage::noteOn (1, 61, 0.5f), 300);
    midi.addEvent (juce::MidiMessage::noteOn (1, 62, 0.5f), 999);
    const juce::uint8 sysex[] = { 0xf0, 0x7d, 0x01, 0xf7 };
    // The sysex is absent from the expected list below, so the processor must drop it while the
    // notes pass through; had it stayed, the loop over midi would add an entry for it.
    midi.addEvent (sysex, 4, 500);

    // Leftover data in a track channel, past the prepared length: the silence check fails unless
    // the whole host block is cleared in every channel.
    buffer.setSample (5, 999, 1.0f);
    p.processBlock (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, 1000), 0.0f);
    EXPECT_EQ (p.getPlayhead().getPosition(), 1000);

    std::vector<std::pair<int, int>> seen;
    for (const auto m : midi)
        seen.emplace_back (m.samplePosition, m.getMessage().getNoteNumber());

    // Positions must count from the start of the host's block, not of a piece: the note at 300
    // would read 44 if the offset of a piece starting at 256 were lost.
    EXPECT_EQ (seen, (std::vector<std::pair<int, int>> { { 10, 60 }, { 300, 61 }, { 999, 62 } }));
}

TEST (Processor, EmptyBlockAndUnpreparedBlockAreHarmless)
{
    TQProcessor p;
    juce::AudioBuffer<float> buffer (18, 64);
    juce::MidiBuffer midi;
    buffer.setSample (0, 3, 1.0f);
    p.processBlock (buffer, midi);   // before prepareToPlay
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);

    p.prepareToPlay (44100.0, 64);
    // The request has to be used up by a block of no samples, and without an event written to
    // midi, since such a block has no sample position to put one at.
    p.getManager().getMidiManager().requestAllNotesOff();
    juce::AudioBuffer<float> empty (18, 0);
    p.processBlock (empty, midi);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_FALSE (p.getManager().getMidiManager().isAllNotesOffRequested());
}

TEST (Processor, MasterGainRampsFromTheLastVolume)
{
    TQProcessor p;
    p.prepareToPlay (44100.0, 100);

    juce::AudioBuffer<float> buffer (18, 100);
    juce::MidiBuffer midi;
    p.getManager().setMasterVolume (0.5f);
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.getMasterPeakLeft(), 0.0f);

    // A NaN is refused and the last good volume stays; once in the gain it would turn the output
    // into NaN.
    p.getManager().setMasterVolume (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (p.getManager().getMasterVolume(), 0.5f);

    // The same track into two processors: one at full master volume as the reference, the
    // other moving its volume; their ratio is the master gain of every sample.
    tqtest::TempFolder folder;
    const auto file = folder.file ("level.wav");
    ASSERT_TRUE (tqtest::writeAudioFile (file, tqtest::makeConstant (44100, 0.5f), 44100.0));

    constexpr int block = 100;
    tqtest::RenderRig moving (44100.0, block), reference (44100.0, block);

    for (auto* rig : { &moving, &reference })
    {
        ASSERT_TRUE (rig->load (0, file));
        tqtest::setActiveSteps (rig->track (0), { 0 });
        rig->manager().setMasterVolume (1.0f);
    }

    auto checkBlock = [&] (float from, float to)
    {
        const auto out = moving.render (block);
        const auto ref = reference.render (block);
        int checked = 0;

        for (int i = 0; i < block; ++i)
        {
            // Near silence the ratio would be mostly rounding error, or a division by zero.
            if (std::abs (ref.channel (0)[i]) < 1.0e-3f)
                continue;

            // The ramp is linear over one block and stops one step short of its target: from 1.0
            // to 0.5 over 100 samples gives 1.0 at sample 0, 0.75 at 50 and 0.505 at 99, and the
            // next block starts at 0.5.
            const float expected = from + (to - from) * (float) i / (float) block;
            EXPECT_NEAR (out.channel (0)[i] / ref.channel (0)[i], expected, 1.0e-4f) << i;
            EXPECT_NEAR (out.channel (1)[i] / ref.channel (1)[i], expected, 1.0e-4f) << i;
            ++checked;
        }

        // Without this a silent reference would skip every sample and pass.
        EXPECT_GT (checked, block / 2);
    };

    moving.start();
    reference.start();
    checkBlock (1.0f, 1.0f);

    moving.manager().setMasterVolume (0.5f);
    checkBlock (1.0f, 0.5f);
    checkBlock (0.5f, 0.5f);

    moving.manager().setMasterVolume (0.8f);
    checkBlock (0.5f, 0.8f);
    checkBlock (0.8f, 0.8f);
}

TEST (Processor, StateIsTaggedAndAnyBytesAreSafeToRestore)
{
    TQProcessor p;
    juce::MemoryBlock state;
    p.getStateInformation (state);
    ASSERT_GE (state.getSize(), 4u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) state.getData(), 4), "tqst");

    p.setStateInformation (state.getData(), (int) state.getSize());
    p.setStateInformation (nullptr, 0);

    // Nothing is compared from here on: the test passes if no load crashes or throws. The fixed
    // seed repeats the same bytes in every run, and even rounds with room for it get the right
    // tag, so those loads cannot be turned away for the tag alone.
    juce::Random random (1234);
    for (int i = 0; i < 200; ++i)
    {
        juce::MemoryBlock bytes ((size_t) random.nextInt (300));
        random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        if (i % 2 == 0 && bytes.getSize() >= 4)
            std::memcpy (bytes.getData(), "tqst", 4);
        p.setStateInformation (bytes.getData(), (int) bytes.getSize());
    }

    // Every truncation is tried, from no bytes to one short of the whole, so the data ends at each
    // possible point of a read.
    for (size_t cut = 0; cut < state.getSize(); ++cut)
        p.setStateInformation (state.getData(), (int) cut);
}

namespace
{
/** The parameter values that the processor sends to its host. */
struct HostEchoes : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override   { calls.push_back ({ index, value }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    std::vector<std::pair<int, float>> calls;
};

juce::String activeSteps (const TQTrackBase::Pattern& steps)
{
    juce::String s;

    for (auto& step : steps)
        s << (step.active ? '1' : '0');

    return s;
}
} // namespace

TEST (ProcessorState, AStateLoadOnAHostThreadIsNotUndoneByTheSwitchWritesBeforeIt)
{
    TQProcessor p (true);
    auto& params = p.getParameters();
    auto& controls = p.getManager().getControlsManager();
    juce::MemoryBlock state;
    p.getStateInformation (state);   // no track rolls temporarily

    // The host turns track 1's temporary switch on from a thread of its own, then restores the
    // state it saved before; the write waits for the message thread meanwhile.
    tqtest::JoiningThread host ([&]
    {
        params[67]->setValue (1.0f);
        // This is the premise of the test: the switch write must still be waiting when the state
        // is loaded, or nothing would be left that could undo the load.
        ASSERT_TRUE (p.getHostParameters()->hasWaitingValues());
        p.setStateInformation (state.getData(), (int) state.getSize());
    });
    host.join();

    // Both queues must be empty and the posted calls delivered before the check, because a write
    // applied late is exactly what would turn the roll back on.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return ! controls.hasWaitingRequests() && ! p.getHostParameters()->hasWaitingValues(); }));
    ASSERT_TRUE (tqtest::deliverPostedCalls());
    EXPECT_FALSE (p.getManager().getTrack (0)->getSettings().isTemporarilyRandom());
    EXPECT_EQ (params[67]->getValue(), 0.0f);
}

TEST (ProcessorState, TemporaryRollsComeBackAsStoredAndTheHostHearsEverySwitchThatChanged)
{
    TQProcessor p (true);
    auto& m = p.getManager();
    m.setDiceMode (TQDiceMode::remix);
    auto& params = p.getParameters();
    auto& t1 = *m.getTrack (0);
    auto& t2 = *m.getTrack (1);
    const auto switches = [&params]
    {
        std::vector<float> v;

        for (int id = 66; id <= 74; ++id)
            v.push_back (params[id]->getValue());

        return v;
    };

    // Track 1 plays a temporary pattern over the one it backed up.
    for (int i = 0; i < 32; ++i)
        t1.setStepActive ((std::uint8_t) i, i % 4 == 0);

    const auto backedUp = activeSteps (t1.getSteps());
    params[67]->setValue (1.0f);
    ASSERT_TRUE (t1.getSettings().isTemporarilyRandom());

    // The roll's own result is not known in advance, so it is overwritten with a pattern that
    // differs from the one backed up; otherwise the later checks could not tell the two apart.
    for (int i = 0; i < 32; ++i)
        t1.setStepActive ((std::uint8_t) i, i % 3 == 0);

    const auto temporary = activeSteps (t1.getSteps());
    const auto track2 = activeSteps (t2.getSteps());
    ASSERT_NE (temporary, backedUp);

    const auto stored = switches();
    EXPECT_EQ (stored, (std::vector<float> { 1, 1, 0, 0, 0, 0, 0, 0, 0 }));
    juce::MemoryBlock state;
    p.getStateInformation (state);

    // Then the other way round: track 1's roll ended, track 2 rolling.
    params[67]->setValue (0.0f);
    params[68]->setValue (1.0f);
    ASSERT_FALSE (t1.getSettings().isTemporarilyRandom());
    ASSERT_TRUE (t2.getSettings().isTemporarilyRandom());

    HostEchoes echoes;
    p.addListener (&echoes);
    p.setStateInformation (state.getData(), (int) state.getSize());
    p.removeListener (&echoes);

    EXPECT_EQ (switches(), stored);
    EXPECT_TRUE (t1.getSettings().isTemporarilyRandom());
    EXPECT_EQ (activeSteps (t1.getSteps()), temporary);
    EXPECT_EQ (activeSteps (t1.getBackedUpPattern()), backedUp);
    EXPECT_FALSE (t2.getSettings().isTemporarilyRandom());
    EXPECT_EQ (activeSteps (t2.getSteps()), track2);   // the stored pattern, not the roll's backup

    std::vector<std::pair<int, float>> switchEchoes;

    for (auto& c : echoes.calls)
        if (c.first >= 66 && c.first <= 74)
            switchEchoes.push_back (c);

    // Sorting drops the order of the echoes but keeps duplicates, so a switch announced twice
    // still fails, as does an echo from one of the six that did not change.
    std::sort (switchEchoes.begin(), switchEchoes.end());
    EXPECT_EQ (switchEchoes, (std::vector<std::pair<int, float>> { { 66, 1.0f }, { 67, 1.0f }, { 68, 0.0f } }));

    // Ending the restored roll brings back the pattern that it backed up.
    params[67]->setValue (0.0f);
    EXPECT_EQ (activeSteps (t1.getSteps()), backedUp);

    // A preset keeps the pattern that plays and no roll.
    params[67]->setValue (1.0f);
    juce::MemoryOutputStream preset;
    {
        tqk::Writer w (preset);
        m.saveState (w, true);
        ASSERT_TRUE (w.finish());
    }
    // The stream reads preset's memory in place, without a copy, so preset must stay alive and
    // unchanged until loadState is done.
    juce::MemoryInputStream in (preset.getData(), preset.getDataSize(), false);
    tqk::Reader r (in);
    m.loadState (r, true, LoadingMode::everything);
    EXPECT_TRUE (t1.getSettings().isTemporarilyRandom());   // a preset load leaves the roll alone
}
