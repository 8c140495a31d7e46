#include "TQAudioFixtures.h"
#include "TQLockHeldElsewhere.h"
#include "TQMessageLoop.h"
#include "TQMidiLearnAction.h"
#include "TQMidiLearnActions.h"
#include "TQMidiLearnManager.h"
#include "TQMidiManagerTestAccess.h"
#include "TQRenderLock.h"
#include "TQRenderRig.h"
#include "tqkRealtimeScope.h"
#include "TQTrackTestAccess.h"
#include "TQJoiningThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace tqtest;

namespace
{
/** A processor with a sample in track 1 (not in track 4) and slot 5 filled. */
struct Performance : ::testing::Test
{
    void SetUp() override
    {
        const auto sound = folder.file ("sound.wav");
        ASSERT_TRUE (writeAudioFile (sound, makeSine (4800, 220.0, 48000.0, 0.5f, 1), 48000.0));
        ASSERT_TRUE (rig.load (1, sound));
        actions().saveSnapshot (5);
    }

    TQPerformanceManager& pm()      { return rig.manager().getPerformanceManager(); }
    TQActionManager& actions()      { return rig.manager().getActionManager(); }
    TQProcessor& processor()        { return rig.processor; }

    TempFolder folder;
    RenderRig rig { 48000.0, 512 };
};
} // namespace

TEST_F (Performance, EachKindOfKeyWithAndWithoutHold)
{
    enum class Hold { none, cue, solo, snapshot };

    // What a key shows: its cue or solo flag, or for a snapshot key that its slot is active.
    struct Case { const char* name; int key; Hold hold; bool afterPress; bool afterRelease; bool afterSecondPress; };
    const Case cases[] = {
        { "cue with a sample",               1, Hold::none,     true,  false, true },
        { "held cue with a sample",          1, Hold::cue,      true,  true,  true },
        { "cue without a sample",            4, Hold::none,     true,  false, true },
        { "held cue without a sample",       4, Hold::cue,      false, false, false },
        { "key 8",                           8, Hold::none,     false, false, false },
        { "all sequencers",                 12, Hold::none,     true,  false, true },
        { "sequencer of track 2",           14, Hold::none,     true,  false, true },
        { "held sequencer toggles",         14, Hold::solo,     true,  true,  false },
        { "filled snapshot",                29, Hold::none,     true,  false, true },
        { "held snapshot",                  29, Hold::snapshot, true,  true,  true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        pm().setHoldCue (c.hold == Hold::cue);
        pm().setHoldSolo (c.hold == Hold::solo);
        pm().setHoldSnapshot (c.hold == Hold::snapshot);

        auto shows = [&]
        {
            if (c.key < 8)    return processor().getPerformanceCue (c.key);
            if (c.key == 8)   return processor().getPerformanceCue (0) || pm().isKeyInEffect (8);
            if (c.key < 24)   return processor().getPerformanceSolo (c.key - 12);
            return pm().getActiveSnapshot() == c.key - 24;
        };

        pm().pressKey (c.key, 0.8f);
        EXPECT_EQ (shows(), c.afterPress);
        pm().releaseKey (c.key);
        EXPECT_EQ (shows(), c.afterRelease);
        pm().pressKey (c.key, 0.8f);
        EXPECT_EQ (shows(), c.afterSecondPress);
        pm().releaseKey (c.key);

        pm().setHoldCue (false);
        pm().setHoldSolo (false);
        pm().setHoldSnapshot (false);
        pm().releaseAllKeys();

        for (int i = 0; i < 9; ++i)
            EXPECT_FALSE (processor().getPerformanceSolo (i) || (i < 8 && processor().getPerformanceCue (i))) << i;

        EXPECT_EQ (pm().getActiveSnapshot(), -1);
    }

    EXPECT_FALSE (rig.playhead().isPlaying());   // performance mode is off: no transport
}

TEST_F (Performance, SnapshotKeysStoreOnAnEmptySlotOrWhileKeysAreHeld)
{
    auto& track = rig.track (0);
    setActiveSteps (track, { 3 });

    // An empty slot stores, plays nothing, and its release does nothing.
    pm().pressKey (30, 1.0f);
    EXPECT_TRUE (actions().getSlotFlags (6).valid);
    EXPECT_EQ (pm().getActiveSnapshot(), -1);
    pm().releaseKey (30);

    // Key 12 alone lets the filled slot play; key 13 held makes the press store instead.
    setActiveSteps (track, { 9 });
    pm().pressKey (12, 1.0f);
    pm().pressKey (30, 1.0f);
    EXPECT_EQ (pm().getActiveSnapshot(), 6);
    EXPECT_TRUE (track.getStep (3).active);
    EXPECT_TRUE (processor().getPerformanceSolo (0));   // the held key keeps its flag
    pm().releaseKey (30);
    pm().releaseKey (12);

    setActiveSteps (track, { 17 });
    pm().pressKey (13, 1.0f);
    pm().pressKey (30, 1.0f);
    EXPECT_EQ (pm().getActiveSnapshot(), -1);
    EXPECT_TRUE (actions().getRecord (TQActionManager::Bank::snapshots, 6).tracks[0].steps[17].active);
    EXPECT_TRUE (actions().getRecord (TQActionManager::Bank::snapshots, 6).soloFlags[1]);
    pm().releaseKey (30);
    pm().releaseKey (13);

    // An edit while a snapshot is held goes into its slot when the key is released.
    pm().pressKey (30, 1.0f);
    track.setStepActive (20, true);
    actions().startAction();
    actions().endAction();
    pm().releaseKey (30);
    EXPECT_TRUE (actions().getRecord (TQActionManager::Bank::snapshots, 6).tracks[0].steps[20].active);
}

TEST_F (Performance, InPerformanceModeTheKeysRunTheTransport)
{
    rig.playhead().setPerformanceMode (true);
    rig.playhead().setPosition (7777);

    pm().pressKey (13, 1.0f);
    EXPECT_TRUE (rig.playhead().isPlaying());
    EXPECT_EQ (rig.playhead().getPosition(), 0);
    rig.render (2048);

    pm().pressKey (12, 1.0f);   // no restart
    EXPECT_EQ (rig.playhead().getPosition(), 2048);
    pm().releaseKey (13);
    EXPECT_TRUE (rig.playhead().isPlaying());
    pm().releaseKey (12);
    EXPECT_FALSE (rig.playhead().isPlaying());

    // A snapshot key starts it too; with a cue key held its release leaves it running.
    pm().pressKey (29, 1.0f);
    EXPECT_TRUE (rig.playhead().isPlaying());
    pm().pressKey (1, 1.0f);
    pm().releaseKey (29);
    EXPECT_TRUE (rig.playhead().isPlaying());
    pm().releaseKey (1);
    EXPECT_FALSE (rig.playhead().isPlaying());
}

TEST_F (Performance, HoldOptionsSwitchedOffReleaseOnlyKeysThatAreUp)
{
    pm().setHoldSolo (true);
    pm().pressKey (15, 1.0f);   // stays down
    pm().pressKey (16, 1.0f);
    pm().releaseKey (16);
    EXPECT_TRUE (processor().getPerformanceSolo (4));

    pm().setHoldSolo (false);
    EXPECT_TRUE (processor().getPerformanceSolo (3));
    EXPECT_FALSE (processor().getPerformanceSolo (4));
    pm().releaseKey (15);
    EXPECT_FALSE (processor().getPerformanceSolo (3));

    // A held cue ends when its sample has played to the end.
    pm().setHoldCue (true);
    pm().pressKey (1, 1.0f);
    pm().releaseKey (1);
    rig.render (9600);   // the sample is 4800 samples long
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! processor().getPerformanceCue (1); }));

    // A cue flag that the active snapshot stored stays when its key is released.
    pm().setHoldCue (false);
    pm().pressKey (2, 1.0f);
    actions().saveSnapshot (7);
    pm().releaseKey (2);
    pm().pressKey (31, 1.0f);
    pm().pressKey (2, 1.0f);
    pm().releaseKey (2);
    EXPECT_TRUE (processor().getPerformanceCue (2));
    pm().releaseKey (31);
    EXPECT_FALSE (processor().getPerformanceCue (2));
}

TEST_F (Performance, QuantisedSnapshotRecallsWaitForTheNextSixteenth)
{
    auto& track = rig.track (0);
    setActiveSteps (track, { 0 });
    actions().saveSnapshot (2);
    setActiveSteps (track, { 4 });

    pm().setQuantMode (true);
    rig.start();

    const double sixteenth = rig.playhead().getNoteLength (TQPlayhead::sixteenthNote);   // 6000 samples
    ASSERT_NEAR (sixteenth, 6000.0, 1.0e-9);

    // Pressed at several places inside a sixteenth, the recall comes in the block in which
    // the next sixteenth starts (on its sample), never earlier.
    for (const int offset : { 0, 1500, 3000, 4400 })
    {
        SCOPED_TRACE (offset);
        setActiveSteps (track, { 4 });

        while ((int) (rig.playhead().getPosition() % 6000) < offset || (int) (rig.playhead().getPosition() % 6000) >= offset + 512)
            rig.render (512);

        const auto pressedAt = rig.playhead().getPosition();
        const auto boundary = (pressedAt / 6000 + 1) * 6000;
        pm().pressKey (26, 1.0f);
        EXPECT_EQ (pm().getActiveSnapshot(), -1);
        EXPECT_EQ (pm().getPendingSnapshot(), 2);
        EXPECT_TRUE (track.getStep (4).active);

        std::int64_t recalledAt = -1;

        for (int block = 0; block < 40 && recalledAt < 0; ++block)
        {
            rig.render (512);

            if (pm().getPendingSnapshot() == TQPerformanceManager::noPendingSnapshot)
                recalledAt = rig.playhead().getPosition();
        }

        ASSERT_GE (recalledAt, 0);
        EXPECT_GT (recalledAt, boundary);
        EXPECT_LE (recalledAt - 512, boundary);
        EXPECT_EQ (pm().getActiveSnapshot(), 2);
        EXPECT_TRUE (track.getStep (0).active);
        EXPECT_FALSE (track.getStep (4).active);

        // The release waits as well; then the pattern changes away again.
        pm().releaseKey (26);
        EXPECT_EQ (pm().getActiveSnapshot(), 2);
        rig.render (6144);
        EXPECT_EQ (pm().getActiveSnapshot(), -1);
    }
}

TEST_F (Performance, QuantisedKeysThatComeAndGoWithinOneSixteenthDoNothing)
{
    pm().setQuantMode (true);
    rig.start();
    rig.render (512);

    pm().pressKey (13, 1.0f);
    pm().releaseKey (13);
    pm().pressKey (29, 1.0f);
    pm().releaseKey (29);
    EXPECT_EQ (pm().getNumPendingEvents(), 0);
    rig.render (12288);
    EXPECT_FALSE (processor().getPerformanceSolo (1));
    EXPECT_EQ (pm().getActiveSnapshot(), -1);

    // A press on an empty slot stores at once, quantised or not.
    pm().pressKey (40, 1.0f);
    EXPECT_TRUE (actions().getSlotFlags (16).valid);

    // Switching quantise off performs what waits, in order.
    pm().pressKey (14, 1.0f);
    pm().pressKey (3, 1.0f);
    pm().releaseKey (14);
    pm().pressKey (14, 1.0f);   // the release took the first press out: this one waits
    EXPECT_EQ (pm().getNumPendingEvents(), 2);
    pm().setQuantMode (false);
    EXPECT_TRUE (processor().getPerformanceSolo (2));
    EXPECT_TRUE (processor().getPerformanceCue (3));

    // The queue has a fixed size: a flood of presses fills it and no more.
    pm().pressKey (6, 1.0f);
    pm().setQuantMode (true);

    for (int i = 0; i < 3 * TQPerformanceManager::queueCapacity; ++i)
        pm().pressKey (5, 1.0f);

    EXPECT_EQ (pm().getNumPendingEvents(), TQPerformanceManager::queueCapacity);

    // A release still finds room, so the key ends when the queue is performed.
    EXPECT_TRUE (processor().getPerformanceCue (6));
    pm().releaseKey (6);
    EXPECT_EQ (pm().getNumPendingEvents(), TQPerformanceManager::queueCapacity);
    pm().setQuantMode (false);
    EXPECT_FALSE (processor().getPerformanceCue (6));
    EXPECT_FALSE (pm().isKeyInEffect (6));
    EXPECT_TRUE (pm().isKeyInEffect (5));
}

TEST_F (Performance, OnScreenKeysNeverWaitForTheCallbackLockInsideTheKeyboardState)
{
    // The render holds the callback lock; a key clicked on screen meanwhile returns at once
    // and is performed once the lock is free.
    std::atomic<bool> holding { false }, clicked { false }, released { false };

    tqtest::JoiningThread audio ([&]
    {
        const TQRenderLock::ScopedLockType block (processor().getCallbackLock());
        holding = true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);

        while (! clicked.load() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        released = true;
    });

    // The key is clicked only once the other thread holds the lock: a click before would
    // find it free and prove nothing.
    const auto holdEnd = std::chrono::steady_clock::now() + std::chrono::seconds (20);

    while (! holding.load() && std::chrono::steady_clock::now() < holdEnd)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    if (! holding.load())
    {
        clicked = true;
        audio.join();
        FAIL() << "the other thread never took the callback lock";
    }

    pm().getKeyboardState().noteOn (1, 17, 1.0f);
    const bool returnedBeforeTheLockWasFree = ! released.load();
    clicked = true;
    audio.join();

    EXPECT_TRUE (returnedBeforeTheLockWasFree);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return processor().getPerformanceSolo (5); }));

    // MIDI keys on the audio thread (under the callback lock) and on-screen keys at the same
    // time: neither waits for the other for ever.
    std::atomic<bool> done { false };

    tqtest::JoiningThread midi ([&]
    {
        const tqk::RealtimeScope realtime;

        for (int i = 0; i < 2000; ++i)
        {
            const TQRenderLock::ScopedLockType block (processor().getCallbackLock());
            pm().pressKey (13, 1.0f);
            pm().releaseKey (13);
        }

        done = true;
    });

    for (int i = 0; i < 2000; ++i)
    {
        pm().getKeyboardState().noteOn (1, 18, 1.0f);
        pm().getKeyboardState().noteOff (1, 18, 0.0f);

        if (i % 16 == 0)
            runMessageLoopFor (1);
    }

    EXPECT_TRUE (runMessageLoopUntil ([&] { return done.load(); }, 20000));
    midi.join();

    // Every press was followed by its release: once the queue is performed, no key is held.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! processor().getPerformanceSolo (1) && ! processor().getPerformanceSolo (6); }, 20000));
    EXPECT_FALSE (processor().getPerformanceSolo (1));
    EXPECT_FALSE (processor().getPerformanceSolo (6));
}

TEST_F (Performance, OptionsTravelWithTheStateAndDamagedOnesKeepTheirValues)
{
    auto stateOf = [] (TQProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    };

    // Each option's property: its id, then kind, size, value code and value.
    auto find = [] (const juce::MemoryBlock& block, std::uint32_t id) -> int
    {
        const auto* bytes = static_cast<const std::uint8_t*> (block.getData());

        for (size_t i = 0; i + 8 <= block.getSize(); ++i)
            if (bytes[i] == (id & 0xff) && bytes[i + 1] == ((id >> 8) & 0xff) && bytes[i + 2] == ((id >> 16) & 0xff)
                && bytes[i + 3] == (id >> 24) && bytes[i + 4] == 0x10)
                return (int) i;

        return -1;
    };

    const std::uint32_t ids[] = { 0x37bf3c72, 0xbb6fc928, 0x0bcffc57, 0x3f4f89ec, 0xe9b6144c, 0xc93abc9a };

    // A fresh instance writes five bools of 0 and the action 0 in one byte, in this order.
    {
        const auto fresh = stateOf (processor());
        int previous = -1;

        for (size_t k = 0; k < 6; ++k)
        {
            const int at = find (fresh, ids[k]);
            ASSERT_GT (at, previous) << k;
            previous = at;
            const auto* p = static_cast<const std::uint8_t*> (fresh.getData()) + at;
            EXPECT_EQ (p[5], 1) << k;
            EXPECT_EQ (p[6], k < 5 ? 0 : 1) << k;
            EXPECT_EQ (p[7], 0) << k;
        }
    }

    pm().setHoldCue (true);
    pm().setHoldSnapshot (true);
    pm().setRetriggerMode (true);
    pm().setSnapshotAction (TQSnapshotAction::lock);
    const auto saved = stateOf (processor());

    struct Case { const char* name; std::function<void (juce::MemoryBlock&)> damage; bool loads; TQSnapshotAction action; };
    const Case cases[] = {
        { "as saved", [] (juce::MemoryBlock&) {}, true, TQSnapshotAction::lock },
        { "action past the last", [&] (juce::MemoryBlock& b) { static_cast<std::uint8_t*> (b.getData())[find (b, ids[5]) + 7] = 9; }, true, TQSnapshotAction::none },
        { "action larger than its element", [&] (juce::MemoryBlock& b) { static_cast<std::uint8_t*> (b.getData())[find (b, ids[5]) + 5] = 200; }, false, TQSnapshotAction::none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TQProcessor other;
        auto& o = other.getManager().getPerformanceManager();
        o.setQuantMode (true);   // differs from the saved state

        auto bytes = saved;
        c.damage (bytes);
        other.setStateInformation (bytes.getData(), (int) bytes.getSize());

        EXPECT_EQ (o.isHoldCue(), c.loads);
        EXPECT_FALSE (o.isHoldSolo());
        EXPECT_EQ (o.isHoldSnapshot(), c.loads);
        EXPECT_EQ (o.isQuantMode(), ! c.loads);
        EXPECT_EQ (o.isRetriggerMode(), c.loads);
        EXPECT_EQ (o.getSnapshotAction(), c.action);
    }

    // Loading quantise off while events wait performs them at once.
    pm().setQuantMode (true);
    pm().setHoldSnapshot (false);
    rig.start();
    pm().pressKey (19, 1.0f);
    ASSERT_EQ (pm().getNumPendingEvents(), 1);
    processor().setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (pm().getNumPendingEvents(), 0);
    EXPECT_TRUE (processor().getPerformanceSolo (7));
}

TEST_F (Performance, MidiKeysArePerformedWhileTheMessageThreadIsInsideTheKeyboardState)
{
    // The keyboard state calls its listeners (and allocates) inside its own lock; a key from
    // MIDI on the audio thread meanwhile is performed at once, without that lock.
    struct Inside : juce::MidiKeyboardState::Listener
    {
        std::function<void()> whileInside;

        void handleNoteOn (juce::MidiKeyboardState*, int, int key, float) override
        {
            if (key == 10 && whileInside)
                whileInside();
        }

        void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}
    };

    Inside inside;
    std::thread audio;
    std::atomic<bool> performed { false };
    bool performedInside = false;

    inside.whileInside = [&]
    {
        audio = std::thread ([&]
        {
            const tqk::RealtimeScope realtime;
            rig.manager().getMidiManager().processIncomingMidi (juce::MidiMessage::noteOn (1, 49, (juce::uint8) 100));
            performed = true;
        });

        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);

        while (! performed.load() && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();

        performedInside = performed.load();
    };

    pm().getKeyboardState().addListener (&inside);
    pm().getKeyboardState().noteOn (1, 10, 1.0f);   // key 10 does nothing itself
    audio.join();
    pm().getKeyboardState().removeListener (&inside);

    EXPECT_TRUE (performedInside);
    EXPECT_TRUE (processor().getPerformanceSolo (1));   // note 49 is key 13
    EXPECT_TRUE (pm().isKeyDown (13));

    // The key reaches the on-screen keyboard with the message thread.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return pm().getKeyboardState().isNoteOn (1, 13); }));
}

TEST_F (Performance, KeysPressedOffTheMessageThreadAreShownOnTheKeyboardAndNotPerformedAgain)
{
    // With hold, a second press of a soloing key would release it.
    pm().setHoldSolo (true);

    tqtest::JoiningThread audio ([&]
    {
        const tqk::RealtimeScope realtime;
        const TQRenderLock::ScopedLockType block (processor().getCallbackLock());
        pm().pressKey (14, 1.0f);
    });
    audio.join();

    EXPECT_TRUE (processor().getPerformanceSolo (2));
    EXPECT_FALSE (pm().getKeyboardState().isNoteOn (1, 14));   // the audio thread left it alone
    ASSERT_TRUE (runMessageLoopUntil ([&] { return pm().getKeyboardState().isNoteOn (1, 14); }));

    // Whatever the keyboard state set going runs before this message.
    std::atomic<bool> later { false };
    juce::MessageManager::callAsync ([&later] { later = true; });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return later.load(); }));

    EXPECT_TRUE (processor().getPerformanceSolo (2));
    EXPECT_TRUE (pm().isKeyDown (14));

    // Pressed and released on the message thread: shown at once, either way.
    pm().pressKey (15, 1.0f);
    EXPECT_TRUE (pm().getKeyboardState().isNoteOn (1, 15));
    EXPECT_TRUE (processor().getPerformanceSolo (3));
    pm().releaseKey (15);
    EXPECT_FALSE (pm().getKeyboardState().isNoteOn (1, 15));
    EXPECT_FALSE (pm().isKeyDown (15));
}

//==============================================================================
namespace
{
/** A note on channel 1 that the default rows map to the key (octaves 3 to 6, twelve keys each). */
juce::MidiMessage keyMessage (int key, bool press)
{
    return press ? juce::MidiMessage::noteOn (1, 36 + key, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, 36 + key);
}

/** Renders on a thread of its own, as an audio thread does. False when the blocks did not come
    back within a bound: then `giveUp` lets the held locks go and the render is waited for. */
bool renderOnAudioThread (RenderRig& rig, int numSamples, const juce::MidiBuffer& input,
                          const std::function<void()>& giveUp, RenderRig::Output* output = nullptr)
{
    std::atomic<bool> done { false };
    RenderRig::Output out;
    tqtest::JoiningThread audio ([&] { out = rig.render (numSamples, 512, input); done = true; });
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds (10);

    while (! done.load() && std::chrono::steady_clock::now() < bound)
        std::this_thread::yield();

    const bool returned = done.load();

    if (! returned)
        giveUp();

    audio.join();

    if (output != nullptr)
        *output = std::move (out);

    return returned;
}

/** Counts the pattern announcements of a track (message thread). */
struct PatternCount : TQTrack::Listener
{
    void patternChanged (bool) override   { ++count; }
    int count = 0;
};
} // namespace

TEST_F (Performance, NoKeyMakesTheRenderWaitForALock)
{
    auto& learn = rig.manager().getMidiLearnManager();
    auto& track = rig.track (0);
    PatternCount patterns;
    track.addListener (&patterns);
    int patternsBefore = 0;

    auto bind = [&] (TQMidiLearnActionId id)
    {
        learn.setActive (true);
        learn.setSelectedSlot ((std::uint8_t) TQMidiLearn::findMidiLearnSlot (id));
        learn.handleIncomingMidi (juce::MidiMessage::controllerEvent (1, 20, 1));
        learn.setActive (false);
    };

    // Slot 5 holds step 9 of track 1; the tracks play step 3.
    auto fillSlot5 = [&]
    {
        setActiveSteps (track, { 9 });
        actions().saveSnapshot (5);
        setActiveSteps (track, { 3 });
    };

    auto recalled = [&] { return track.getStep (9).active && ! track.getStep (3).active && actions().getCurrentSnapshot() == 5; };
    auto cue = [&] (int i) { return processor().getPerformanceCue (i); };
    auto solo = [&] (int i) { return processor().getPerformanceSolo (i); };

    struct Row
    {
        const char* name;
        std::function<void()> setUp;
        std::vector<juce::MidiMessage> messages;
        std::function<bool()> arrived;
        std::function<void()> tearDown;
        bool playsNotes = false;   // the transport runs: the tracks' notes go to the MIDI outputs
        int heldBlocks = 16;       // played while the lock is held
        bool fillsQueue = false;   // more keys than the hand-over holds: some are dropped
    };

    // Key 1 pressed, hundreds of taps on key 2, then key 1 let go: with this manager busy the
    // release finds the hand-over full and is owed.
    std::vector<juce::MidiMessage> flood { keyMessage (1, true) };

    for (int i = 0; i < 300; ++i)
    {
        flood.push_back (keyMessage (2, true));
        flood.push_back (keyMessage (2, false));
    }

    flood.push_back (keyMessage (1, false));

    const auto cc = juce::MidiMessage::controllerEvent (1, 20, 100);
    const Row rows[] {
        { "cue", [] {}, { keyMessage (1, true) }, [&] { return cue (1); }, [&] { pm().releaseKey (1); } },
        { "held cue", [&] { pm().setHoldCue (true); }, { keyMessage (1, true), keyMessage (1, false) },
          [&] { return cue (1) && ! pm().isKeyDown (1); }, [&] { pm().setHoldCue (false); } },
        { "solo", [] {}, { keyMessage (14, true) }, [&] { return solo (2); }, [&] { pm().releaseKey (14); } },
        { "held solo", [&] { pm().setHoldSolo (true); }, { keyMessage (14, true), keyMessage (14, false) },
          [&] { return solo (2) && ! pm().isKeyDown (14); }, [&] { pm().setHoldSolo (false); } },
        { "all sequencers", [] {}, { keyMessage (12, true) }, [&] { return solo (0); }, [&] { pm().releaseKey (12); } },
        { "snapshot store into an empty slot", [&] { actions().resetSnapshot (6); setActiveSteps (track, { 11 }); },
          { keyMessage (30, true) },
          [&] { return actions().getRecord (TQActionManager::Bank::snapshots, 6).tracks[0].steps[11].active && pm().getActiveSnapshot() == -1; },
          [&] { pm().releaseKey (30); actions().resetSnapshot (6); } },
        { "snapshot store while a key is held", [&] { fillSlot5(); pm().pressKey (13, 1.0f); }, { keyMessage (29, true) },
          [&] { return actions().getRecord (TQActionManager::Bank::snapshots, 5).tracks[0].steps[3].active; },
          [&] { pm().releaseKey (29); pm().releaseKey (13); } },
        { "snapshot recall", fillSlot5, { keyMessage (29, true) },
          [&] { return pm().getActiveSnapshot() == 5 && recalled(); }, [&] { pm().releaseKey (29); } },
        { "held snapshot", [&] { fillSlot5(); pm().setHoldSnapshot (true); }, { keyMessage (29, true), keyMessage (29, false) },
          [&] { return pm().getActiveSnapshot() == 5 && recalled(); }, [&] { pm().setHoldSnapshot (false); } },
        { "snapshot release keeps the edits",
          [&] { fillSlot5(); pm().pressKey (29, 1.0f); track.setStepActive (20, true); actions().startAction(); actions().endAction(); },
          { keyMessage (29, false) },
          [&] { return pm().getActiveSnapshot() == -1 && actions().getRecord (TQActionManager::Bank::snapshots, 5).tracks[0].steps[20].active; },
          [] {} },
        { "quantised snapshot recall", [&] { fillSlot5(); pm().setQuantMode (true); rig.start(); }, { keyMessage (29, true) },
          [&] { return pm().getActiveSnapshot() == 5 && recalled(); },
          [&] { pm().setQuantMode (false); pm().releaseKey (29); rig.stop(); }, true },
        { "learned mute", [&] { bind (TQMidiLearnActionId::trackMute1); }, { cc },
          [&] { return track.getSettings().isMuted(); }, [&] { track.setMute (false); } },
        { "learned cue hold", [&] { bind (TQMidiLearnActionId::cueHold); }, { cc },
          [&] { return pm().isHoldCue(); }, [&] { pm().setHoldCue (false); } },
        { "infinity in the linear group",
          [&]
          {
              for (int i : { 0, 2 })
              {
                  rig.track (i).setLinearGroupActive (true);
                  rig.track (i).setRange ({ 0, 3 });
              }

              setActiveSteps (track, { 0 });
              setActiveSteps (rig.track (2), { 1 });
              track.setInfinity (true, true);
              track.setInfinityTimes (1, true);
              runMessageLoopFor (5);
              patternsBefore = patterns.count;
              rig.start();
          },
          {},
          [&] { return patterns.count > patternsBefore; },
          [&]
          {
              rig.stop();
              track.setInfinity (false, true);

              for (int i : { 0, 2 })
              {
                  rig.track (i).setLinearGroupActive (false);
                  rig.track (i).setRange ({ 0, 31 });
              }
          }, true, 64 },   // the loop of four sixteenths restarts at 24000, inside the held blocks
        { "a release after a flood of keys", [] {}, flood,
          [&] { return ! pm().isKeyDown (1) && ! cue (1) && ! pm().isKeyDown (2); }, [] {}, false, 16, true },
    };

    std::vector<std::pair<std::string, const TQRenderLock*>> locks {
        { "performance", &pm().getLock() },
        { "action", &actions().getLock() },
        { "midi", &TQMidiManagerTestAccess::lock (rig.manager().getMidiManager()) },
    };

    for (int i = 0; i < 8; ++i)
    {
        locks.push_back ({ "track " + std::to_string (i + 1), &TQTrackTestAccess::lockOf (rig.track (i)) });
        locks.push_back ({ "sample " + std::to_string (i + 1), &rig.track (i).getSample().getSampleLock() });
    }

    auto noneWaiting = [&] { return ! pm().hasWaitingRequests() && ! rig.manager().getMidiLearnActions().hasWaitingRequests(); };
    auto drain = [&] { return runMessageLoopUntil (noneWaiting, 20000); };

   #if defined (__SANITIZE_THREAD__)
    constexpr size_t lockEvery = 3;   // the thread checker holds every third lock, a row's from its own place
   #else
    constexpr size_t lockEvery = 1;
   #endif

    for (size_t r = 0; r < std::size (rows); ++r)
    {
        const auto& row = rows[r];
        SCOPED_TRACE (row.name);

        for (size_t l = r % lockEvery; l < locks.size(); l += lockEvery)
        {
            SCOPED_TRACE (locks[l].first);
            row.setUp();
            ASSERT_TRUE (drain());

            juce::MidiBuffer input;

            for (size_t m = 0; m < row.messages.size(); ++m)
                input.addEvent (row.messages[m], (int) m);

            const auto droppedBefore = pm().getNumDropped();
            const auto waitsBefore = TQRenderLock::getNumWaits (TQRenderLock::Role::audio);
            const auto violationsBefore = TQRenderLock::getNumViolations();

            {
                LockHeldElsewhere busy (*locks[l].second);
                EXPECT_TRUE (renderOnAudioThread (rig, row.heldBlocks * 512, input, [&] { busy.release(); })) << "the render waited";
            }

            EXPECT_EQ (TQRenderLock::getNumWaits (TQRenderLock::Role::audio), waitsBefore);
            EXPECT_EQ (TQRenderLock::getNumViolations(), violationsBefore) << TQRenderLock::getLastViolation();

            // What was handed on arrives with the message thread's visit; what waits for the
            // next sixteenth or loop, with the blocks after it.
            bool arrived = false;

            for (int round = 0; round < 40 && ! arrived; ++round)
            {
                ASSERT_TRUE (drain());
                arrived = runMessageLoopUntil ([&] { return noneWaiting() && row.arrived(); }, 250);

                if (! arrived)
                    ASSERT_TRUE (renderOnAudioThread (rig, 16 * 512, {}, [] {}));
            }

            EXPECT_TRUE (arrived);

            if (! row.fillsQueue)
                EXPECT_EQ (pm().getNumDropped(), droppedBefore);

            row.tearDown();
            pm().releaseAllKeys();
            ASSERT_TRUE (drain());
        }
    }

    track.removeListener (&patterns);
}

TEST_F (Performance, AKeyReleasedWhileTheHandOverIsFullEndsUpAsPlayed)
{
    // Key 1 cues track 2. While this manager is busy elsewhere every key of the block is
    // handed on, and hundreds of taps on key 2 fill the queue before key 1's last message.
    struct Case { const char* name; bool pressedAgain; };
    const Case cases[] { { "released last", false }, { "pressed again after the release", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto droppedBefore = pm().getNumDropped();
        juce::MidiBuffer input;
        int at = 0;
        input.addEvent (keyMessage (1, true), at++);

        for (int i = 0; i < 300; ++i)
        {
            input.addEvent (keyMessage (2, true), at);
            input.addEvent (keyMessage (2, false), at);
        }

        input.addEvent (keyMessage (1, false), ++at);

        if (c.pressedAgain)
            input.addEvent (keyMessage (1, true), ++at);

        {
            LockHeldElsewhere busy (pm().getLock());
            ASSERT_TRUE (renderOnAudioThread (rig, 512, input, [&] { busy.release(); }));
        }

        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! pm().hasWaitingRequests(); }, 20000));
        EXPECT_GT (pm().getNumDropped(), droppedBefore);   // the queue was full
        EXPECT_EQ (pm().isKeyDown (1), c.pressedAgain);
        EXPECT_EQ (processor().getPerformanceCue (1), c.pressedAgain);
        EXPECT_FALSE (pm().isKeyDown (2));

        pm().releaseAllKeys();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! pm().hasWaitingRequests(); }, 20000));
    }
}

TEST_F (Performance, ARecallFromAKeyLandsOnItsSampleWhileTheModelIsBusy)
{
    // 120 BPM at 48 kHz: a sixteenth is 6000 samples. The slot plays step 2 of track 2 (at
    // 12000), the tracks play step 4 (at 24000). The key comes in the block at 10240; nothing
    // sounds before it.
    for (int i = 0; i < 8; ++i)
        setActiveSteps (rig.track (i), {});

    auto& track = rig.track (1);
    setActiveSteps (track, { 2 });
    actions().saveSnapshot (2);
    setActiveSteps (track, { 4 });

    for (const bool quantised : { false, true })
    {
        SCOPED_TRACE (quantised ? "quantised" : "at once");
        setActiveSteps (track, { 4 });
        pm().setQuantMode (quantised);
        rig.start();

        juce::MidiBuffer input;
        input.addEvent (keyMessage (26, true), 10240);
        const auto waitsBefore = TQRenderLock::getNumWaits (TQRenderLock::Role::audio);
        RenderRig::Output out;

        {
            // Everything the recall changes in the model is busy until the blocks are played.
            std::vector<std::unique_ptr<LockHeldElsewhere>> busy;
            busy.push_back (std::make_unique<LockHeldElsewhere> (actions().getLock()));

            for (int i = 0; i < 8; ++i)
            {
                busy.push_back (std::make_unique<LockHeldElsewhere> (TQTrackTestAccess::lockOf (rig.track (i))));
                busy.push_back (std::make_unique<LockHeldElsewhere> (rig.track (i).getSample().getSampleLock()));
            }

            EXPECT_TRUE (renderOnAudioThread (rig, 30 * 1024, input, [&] { busy.clear(); }, &out)) << "the render waited";
        }

        EXPECT_EQ (TQRenderLock::getNumWaits (TQRenderLock::Role::audio), waitsBefore);

        // The first sound after the key is the slot's step: the sine starts on its sample.
        int onset = -1;

        for (int i = 0; i < out.length() && onset < 0; ++i)
            if (std::abs (out.channel (0)[i]) > 1.0e-4f)
                onset = i;

        EXPECT_GE (onset, 12000);
        EXPECT_LT (onset, 12016);

        // The model follows on the message thread: the recalled pattern, an undo step.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! pm().hasWaitingRequests(); }));
        EXPECT_EQ (pm().getActiveSnapshot(), 2);
        EXPECT_TRUE (track.getStep (2).active);
        EXPECT_FALSE (track.getStep (4).active);
        EXPECT_EQ (actions().getCurrentSnapshot(), 2);
        EXPECT_TRUE (actions().canUndo());

        pm().setQuantMode (false);
        pm().releaseKey (26);
        rig.stop();
    }
}
