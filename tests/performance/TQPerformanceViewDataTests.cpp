/*
 * These tests drive the performance manager and the action manager through a render rig and check
 * the state they report outward. One queues key presses and reads them back as a bit mask, one
 * compares the flags of three snapshot slots, and one registers a listener and counts what reaches
 * it. Each test builds its own rig, so no state passes between them.
 */
#include "TQAudioFixtures.h"
#include "TQMessageLoop.h"
#include "TQRenderRig.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tqtest;

// What the keyboard's views read besides the model: the queued presses, a slot's saved flag
// and the flag announcements through the performance manager's own flags.

namespace
{
// Keeps the announcements in order of arrival, with the index widened to int so that entries
// compare directly with std::make_pair (3, true).
struct FlagLog : TQProcessorListener
{
    std::vector<std::pair<int, bool>> cues, solos;
    void performanceCueChanged (std::uint8_t t, bool on) override    { cues.push_back ({ t, on }); }
    void performanceSoloChanged (std::uint8_t i, bool on) override   { solos.push_back ({ i, on }); }
};
} // namespace

TEST (PerformanceViewData, QueuedPressesAreOneBitPerKey)
{
    TempFolder folder;
    RenderRig rig { 48000.0, 512 };
    const auto sound = folder.file ("sound.wav");
    ASSERT_TRUE (writeAudioFile (sound, makeSine (4800, 220.0, 48000.0, 0.5f, 1), 48000.0));
    ASSERT_TRUE (rig.load (2, sound));

    auto& pm = rig.manager().getPerformanceManager();
    // Quantising must be on before the presses, since the test needs them to wait in the queue.
    pm.setQuantMode (true);
    rig.start();
    rig.render (512);

    EXPECT_EQ (pm.getQueuedPresses(), 0u);
    pm.pressKey (2, 1.0f);
    pm.pressKey (14, 1.0f);
    // Keys 2 and 14 give 4 + 16384 = 16388; the 1 is widened before the shift to keep the mask 64
    // bits wide.
    EXPECT_EQ (pm.getQueuedPresses(), (std::uint64_t (1) << 2) | (std::uint64_t (1) << 14));

    // A release within the same sixteenth takes the press back; performing the queue empties it.
    pm.releaseKey (2);
    EXPECT_EQ (pm.getQueuedPresses(), std::uint64_t (1) << 14);
    pm.applyPendingEvents (true);
    EXPECT_EQ (pm.getQueuedPresses(), 0u);
}

TEST (PerformanceViewData, SlotFlagsTellSavedFromGenerated)
{
    RenderRig rig;
    auto& actions = rig.manager().getActionManager();

    actions.saveSnapshot (3);
    actions.generateSnapshot (4);

    struct Row { std::uint8_t slot; bool valid, saved; };
    for (auto& r : { Row { 3, true, true }, Row { 4, true, false }, Row { 5, false, false } })
    {
        const auto f = actions.getSlotFlags (r.slot);
        // The cast makes a failure print the slot as a number instead of a character.
        EXPECT_EQ (f.valid, r.valid) << (int) r.slot;
        EXPECT_EQ (f.saved, r.saved) << (int) r.slot;
    }
}

TEST (PerformanceViewData, TheFlagsOfThePerformanceManagerTakeListeners)
{
    RenderRig rig;
    auto& pm = rig.manager().getPerformanceManager();
    ASSERT_EQ (pm.getFlags(), &rig.processor);

    FlagLog log;
    pm.getFlags()->addFlagListener (&log);
    rig.processor.setPerformanceCue (3, true);
    rig.processor.setPerformanceSolo (0, true);
    // The log is destroyed before the rig, so it must be unregistered first; the later cue change
    // must not reach it, which the count of one confirms.
    pm.getFlags()->removeFlagListener (&log);
    rig.processor.setPerformanceCue (3, false);

    ASSERT_EQ (log.cues.size(), 1u);
    EXPECT_EQ (log.cues[0], std::make_pair (3, true));
    ASSERT_EQ (log.solos.size(), 1u);
    EXPECT_EQ (log.solos[0], std::make_pair (0, true));
}
