#include "TQAudioThreadRig.h"
#include "TQMessageLoop.h"
#include "TQMidiLearnAction.h"
#include "TQMidiLearnActions.h"
#include "TQMidiLearnManager.h"
#include "TQProcessor.h"
#include "TQRenderLock.h"
#include "TQTrack.h"
#include "TQTrackTestAccess.h"
#include "TQJoiningThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace
{
using namespace tqtest;
using Id = TQMidiLearnActionId;

/** A real processor whose blocks a thread of its own plays as a host does (under the
    callback lock), each block carrying controller 20 on channel 1 at the value asked. */
struct LearnRig
{
    LearnRig()
    {
        processor.getPlayhead().setSyncToHost (false);
        processor.prepareToPlay (44100.0, blockSize);
    }

    ~LearnRig()
    {
        stopRender();
        processor.releaseResources();
    }

    TQManager& manager()                { return processor.getManager(); }
    TQMidiLearnManager& learn()         { return manager().getMidiLearnManager(); }
    TQTrack& track (int i)              { return *manager().getTrack (i); }

    /** Binds controller 20 to the action's slot (message thread). */
    void bind (Id id)
    {
        learn().setActive (true);
        learn().setSelectedSlot ((std::uint8_t) TQMidiLearn::findMidiLearnSlot (id));
        learn().handleIncomingMidi (juce::MidiMessage::controllerEvent (1, 20, 1));
        learn().setActive (false);
    }

    /** One block with the controller at that value, on the calling thread. */
    void playBlock (int value)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, value), 0);
        const TQRenderLock::ScopedLockType host (processor.getCallbackLock());
        processor.processBlock (audio, midi);
        ++blocks;
    }

    /** Blocks on a thread of their own, the controller high and low in turn, until stopRender. */
    void startRender()
    {
        stopped = false;
        render = std::thread ([this]
        {
            for (int b = 0; ! stopped.load(); ++b)
            {
                playBlock (b % 2 == 0 ? 100 : 20);

                // A host's callbacks leave the callback lock free between them. Still faster
                // than a real period, and slow enough that the rolls and resets the message
                // thread carries out for them do not pile up (under the sanitizers a reset
                // of every step costs more than a block).
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });
    }

    void stopRender()
    {
        stopped = true;

        if (render.joinable())
            render.join();
    }

    /** Waits on the message thread until every action the render handed on has been carried out. */
    bool drain()
    {
        return runMessageLoopUntil ([this] { return ! manager().getMidiLearnActions().hasWaitingRequests(); });
    }

    static constexpr int blockSize = 256;
    TQProcessor processor;
    juce::AudioBuffer<float> audio { 2, blockSize };
    juce::MidiBuffer midi;
    std::atomic<int> blocks { 0 };
    std::atomic<bool> stopped { true };
    std::thread render;
};

/** Holds each track's lock in turn on a thread of its own, each until the render has played
    three more blocks; a render that waits for the lock gets it back after a bound. */
void holdEveryTrackLock (LearnRig& rig, int rounds)
{
    std::atomic<bool> done { false };

    tqtest::JoiningThread holder ([&]
    {
        for (int round = 0; round < rounds; ++round)
        {
            for (int t = 0; t < 8; ++t)
            {
                const TQRenderLock::ScopedLockType sl (TQTrackTestAccess::lockOf (rig.track (t)));
                const auto until = rig.blocks.load() + 3;
                const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds (20);

                while (rig.blocks.load() < until && std::chrono::steady_clock::now() < bound)
                    std::this_thread::yield();
            }
        }

        done = true;
    });

    // The message thread carries out what the render hands on meanwhile.
    runMessageLoopUntil ([&] { return done.load(); }, 60000);
    holder.join();
}
}

TEST (TQMidiLearnActions, NoLearnedActionMakesTheRenderWaitForATrackLock)
{
    LearnRig rig;

    // Under the thread checker a block and the work handed on take far longer: there every
    // eighth action is played, and the whole table is left to the plain and address builds.
   #if defined (__SANITIZE_THREAD__)
    constexpr size_t playEvery = 8;
   #else
    constexpr size_t playEvery = 1;
   #endif

    for (size_t i = 0; i < std::size (TQMidiLearn::midiLearnActions); i += playEvery)
    {
        const auto& action = TQMidiLearn::midiLearnActions[i];
        SCOPED_TRACE (action.name);
        rig.bind (action.id);
        ASSERT_EQ (rig.learn().getMapping (TQMidiLearn::findMidiLearnSlot (action.id)).controller, 20);

        const auto waitsBefore = TQRenderLock::getNumWaits (TQRenderLock::Role::audio);
        const auto violationsBefore = TQRenderLock::getNumViolations();

        rig.startRender();
        holdEveryTrackLock (rig, 1);
        rig.stopRender();

        EXPECT_EQ (TQRenderLock::getNumWaits (TQRenderLock::Role::audio), waitsBefore);
        EXPECT_EQ (TQRenderLock::getNumViolations(), violationsBefore) << TQRenderLock::getLastViolation();
        ASSERT_TRUE (rig.drain());
    }
}

TEST (TQMidiLearnActions, MixerActionsAnswerWithinTheBlock)
{
    LearnRig rig;
    auto& track = rig.track (2);

    struct Case { Id id; int value; std::function<bool (TQTrack&)> applied; };
    const Case cases[] {
        { Id::trackMute3,   100, [] (TQTrack& t) { return t.getSettings().isMuted(); } },
        { Id::trackMute3,    20, [] (TQTrack& t) { return ! t.getSettings().isMuted(); } },
        { Id::trackSolo3,   100, [] (TQTrack& t) { return t.getSettings().isSolo(); } },
        { Id::volumeTrack3,  64, [] (TQTrack& t) { return t.getSettings().getVolume() == 64.0f / 127.0f; } },
        { Id::panTrack3,    127, [] (TQTrack& t) { return t.getSettings().getPan() == 50; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (TQMidiLearn::nameOf (c.id));
        rig.bind (c.id);

        // Played on a thread of its own: the render's answer is there when its block returns.
        tqtest::JoiningThread audio ([&] { rig.playBlock (c.value); });
        audio.join();
        EXPECT_TRUE (c.applied (track));
    }
}

TEST (TQMidiLearnActions, AMixerActionWhoseTrackIsBusyIsCarriedOutAfterwards)
{
    LearnRig rig;
    auto& track = rig.track (4);
    rig.bind (Id::trackMute5);

    const auto waitsBefore = TQRenderLock::getNumWaits (TQRenderLock::Role::audio);

    {
        LockHeldElsewhere busy (TQTrackTestAccess::lockOf (track));

        // A render that waited for the lock would never return while it is held: it gets
        // the lock back after a bound, and the test fails.
        std::atomic<bool> played { false };
        tqtest::JoiningThread audio ([&] { rig.playBlock (100); played = true; });
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds (5);

        while (! played.load() && std::chrono::steady_clock::now() < bound)
            std::this_thread::yield();

        if (! played.load())
        {
            busy.release();
            audio.join();
            FAIL() << "the render waited for the busy track";
        }

        audio.join();
        EXPECT_FALSE (track.getSettings().isMuted());
        EXPECT_TRUE (rig.manager().getMidiLearnActions().hasWaitingRequests());

        // A later message for a free track waits its turn behind the one handed on.
        rig.bind (Id::volumeTrack1);
        tqtest::JoiningThread later ([&] { rig.playBlock (0); });
        later.join();
        EXPECT_NE (rig.track (0).getSettings().getVolume(), 0.0f);

        busy.release();
    }

    ASSERT_TRUE (rig.drain());
    EXPECT_TRUE (track.getSettings().isMuted());
    EXPECT_EQ (rig.track (0).getSettings().getVolume(), 0.0f);
    EXPECT_EQ (TQRenderLock::getNumWaits (TQRenderLock::Role::audio), waitsBefore);
}

TEST (TQMidiLearnActions, ASweepHandedOnEndsOnItsLastValue)
{
    LearnRig rig;
    auto& track = rig.track (0);
    rig.bind (Id::volumeTrack1);

    // The track stays busy through the sweep: every value is handed on, far more than the
    // queue holds, and the message thread is not there to take them.
    {
        LockHeldElsewhere busy (TQTrackTestAccess::lockOf (track));

        tqtest::JoiningThread audio ([&]
        {
            for (int i = 0; i < 1000; ++i)
                rig.playBlock (i % 127);

            rig.playBlock (5);
        });

        audio.join();
        busy.release();
    }

    ASSERT_TRUE (rig.drain());
    EXPECT_EQ (track.getSettings().getVolume(), 5.0f / 127.0f);
    EXPECT_EQ (rig.manager().getMidiLearnActions().getNumDropped(), 0);
}

// Each action, carried out on the message thread, changes what it names and nothing else
// that the case can see; a number that names no action changes nothing at all.
TEST (TQMidiLearnActions, EachActionChangesWhatItNames)
{
    LearnRig rig;
    auto& manager = rig.manager();
    auto& actions = manager.getMidiLearnActions();
    auto& performance = manager.getPerformanceManager();
    auto allTracks = [&manager] (const std::function<bool (TQTrack&)>& test)
    {
        for (int i = 0; i < 8; ++i)
            if (! test (*manager.getTrack (i)))
                return false;

        return true;
    };

    enum Source { controller, key, keyToggle };
    struct Case
    {
        Id id;
        int value;
        Source source;
        std::function<bool()> applied;
        std::function<void()> before = {};
    };

    const Case cases[] {
        { Id::infinityOnOff, 127, controller, [&] { return allTracks ([] (TQTrack& t) { return t.getSettings().isInfinityOn(); }); } },
        { Id::infinityOnOff, 127, key, [&] { return allTracks ([] (TQTrack& t) { return ! t.getSettings().isInfinityOn(); }); } },
        { Id::infinityStep, 127, controller, [&] { return allTracks ([] (TQTrack& t) { return t.getSettings().getInfinityTimes() == 32; }); } },
        { Id::diceRemixMode, 127, key, [&] { return manager.getDiceMode() == TQDiceMode::remix; } },
        { Id::diceRandomMode, 127, key, [&] { return manager.getDiceMode() == TQDiceMode::random; } },
        { Id::changePerformanceMode, 127, controller, [&] { return manager.getPlayhead().isInPerformanceMode(); } },
        { Id::changePerformanceMode, 127, key, [&] { return ! manager.getPlayhead().isInPerformanceMode(); } },
        { Id::lock, 127, controller, [&] { return manager.isLockModeActive() && rig.track (5).getSettings().isLockStepsModeActive(); } },
        { Id::lock, 127, key, [&] { return ! manager.isLockModeActive() && ! rig.track (5).getSettings().isLockStepsModeActive(); } },
        { Id::complexity, 127, controller, [&] { return manager.getGlobalComplexityPercentage() == 100; } },
        { Id::pitchEditor, 127, key, [&] { return manager.getSequencerMode() == TQSequencerMode::pitch; } },
        { Id::flamEditor, 127, key, [&] { return manager.isFlamViewActive(); } },
        { Id::volumeEditor, 127, key, [&] { return manager.getSequencerMode() == TQSequencerMode::volume && ! manager.isFlamViewActive(); } },
        { Id::densityActive, 127, controller, [&] { return allTracks ([] (TQTrack& t) { return t.getDice().isLaneLocked (TQSequencerMode::density); }); } },
        { Id::densityActive, 127, key, [&] { return allTracks ([] (TQTrack& t) { return ! t.getDice().isLaneLocked (TQSequencerMode::density); }); } },
        { Id::panReset, 127, key, [&] { return manager.getSequencerMode() == TQSequencerMode::pan; } },
        { Id::quantization, 127, controller, [&] { return allTracks ([] (TQTrack& t) { return t.getSettings().getQuantization() == 11; }); } },
        { Id::trackDelay, 127, controller, [&] { return allTracks ([] (TQTrack& t) { return t.getSettings().getDelay() == 250; }); } },
        { Id::shuffle, 127, controller, [&] { return allTracks ([] (TQTrack& t) { return t.getSettings().getShuffle() == 100.0; }); } },
        { Id::transposePitchUp, 127, key, [&] { return rig.track (6).getStep (4).pitch == 71; },
          [&] { rig.track (6).setStepPitch (4, 70); } },
        { Id::transposePitchDown, 127, key, [&] { return rig.track (6).getStep (4).pitch == 70; } },
        { Id::selectTrack4, 127, key, [&] { return manager.getSelectedTrack() == 4; } },
        { Id::filterActive, 127, controller, [&] { return rig.track (3).getSettings().isFilterActive() && ! rig.track (2).getSettings().isFilterActive(); },
          [&] { for (int i = 0; i < 8; ++i) rig.track (i).setFilterActive (false, true, false); } },
        { Id::filterFrequency, 127, controller, [&] { return rig.track (3).getSettings().getCutoff() == 20000.0f; } },
        { Id::filterResonance, 127, controller, [&] { return rig.track (3).getSettings().getResonance() == 15.0f; } },
        { Id::filterTypeHp, 127, controller, [&] { return rig.track (3).getSettings().getFilterType() == 2; } },
        { Id::selectAllTracks, 127, key, [&] { return manager.getSelectedTrack() == 0; } },
        { Id::lockTrack2, 127, controller, [&] { return rig.track (1).getSettings().isTrackLocked(); } },
        { Id::lockTrack2, 0, controller, [&] { return ! rig.track (1).getSettings().isTrackLocked(); } },
        { Id::trackMute7, 127, keyToggle, [&] { return rig.track (6).getSettings().isMuted(); } },
        { Id::trackMute7, 0, keyToggle, [&] { return rig.track (6).getSettings().isMuted(); } },
        { Id::trackMute7, 127, keyToggle, [&] { return ! rig.track (6).getSettings().isMuted(); } },
        { Id::volumeMaster, 0, controller, [&] { return manager.getMasterVolume() == 0.0f; } },
        { Id::cueHold, 127, controller, [&] { return performance.isHoldCue() && ! performance.isHoldSolo(); } },
        { Id::soloHold, 127, key, [&] { return performance.isHoldSolo() && performance.isHoldCue(); } },
        { Id::snapshotHold, 127, controller, [&] { return performance.isHoldSnapshot(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (TQMidiLearn::nameOf (c.id));

        if (c.before)
            c.before();

        actions.performLearnedAction ((std::uint16_t) c.id, (std::uint8_t) c.value, c.source == controller, c.source == keyToggle);
        EXPECT_TRUE (c.applied());
    }

    // The performance quantization is no action here, and neither is a number that names none.
    auto stateBytes = [&manager]
    {
        juce::MemoryOutputStream out;
        tqk::Writer writer (out);
        manager.saveState (writer, false);
        writer.finish();
        return out.getMemoryBlock();
    };

    const auto before = stateBytes();

    for (const std::uint16_t id : { (std::uint16_t) Id::performanceQuantization, (std::uint16_t) 12, (std::uint16_t) 999 })
        for (const bool fromController : { true, false })
            actions.performLearnedAction (id, 127, fromController, false);

    EXPECT_EQ (stateBytes(), before);
}
