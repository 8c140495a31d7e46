// What a host thread's state load queues for the message thread fits each list's queue: a
// full queue would have dropped calls (and stays full), so every count stays below it.
#include "TQTrackDefaults.h"
#include "TQMessageLoop.h"
#include "TQProcessor.h"
#include "TQRenderRig.h"
#include "TQTrack.h"
#include "TQJoiningThread.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tqtest;

namespace
{
template <typename List>
void expectRoomLeft (const List& list, const char* name)
{
    const int pending = list.getNumPendingCalls();
    EXPECT_LT (pending, List::queueCapacity) << name;
    ::testing::Test::RecordProperty (name, std::to_string (pending) + " of " + std::to_string (List::queueCapacity));
}
} // namespace

TEST (NotificationQueues, AHostThreadsStateLoadsFitEveryQueue)
{
    RenderRig rig (44100.0, 256);
    auto& p = rig.processor;
    auto& manager = rig.manager();

    juce::MemoryBlock plain, edited;
    p.getStateInformation (plain);

    // Every track differs in every step and setting from the plain state.
    for (int t = 0; t < 8; ++t)
    {
        auto& track = *manager.getTrack (t);

        for (std::uint8_t s = 0; s < 32; ++s)
        {
            track.setStepActive (s, s % 2 == 0);
            track.setStepDensity (s, (std::uint8_t) (1 + s % 5));
            track.setStepPitch (s, (std::uint8_t) (40 + s));
            track.setStepVolume (s, (std::uint8_t) (50 + s));
            track.setStepPan (s, (std::int8_t) (s - 16));
            track.setStepFlam (s, (std::uint8_t) (s % 3 == 0 ? 25 : 0));
        }

        track.setRange ({ 2, 29 });
        track.setShuffle (20.0 + t);
        track.setDelay (5.0);
        track.setTune (3);
        track.setVolume (0.5f);
        track.setPan ((std::int8_t) (t * 5 - 20));
        track.setMute (t % 2 == 0);
        track.setSolo (t == 3);
        track.setChokeGroup ((std::uint8_t) (1 + t % 3));
        track.setInfinity (true, true);
        track.setInfinityTimes (3, true);
        track.setFilterActive (true, true, false);
        track.setFilterFrequency (900.0f, true, false);
        track.setFilterResonance (2.0f, true, false);
        track.setColourIndex ((std::uint8_t) ((t + 3) % 8));
        track.setIconName (TQTrackDefaults::defaultTrackIcons[(t + 1) % 8]);
        track.setTripletMode (t % 2 == 1);
    }

    p.getPlayhead().setTempo (97.0);
    p.getStateInformation (edited);
    runMessageLoopFor (20);

    // The host switches between the two states twice before the message thread looks.
    tqtest::JoiningThread host ([&]
    {
        for (int round = 0; round < 2; ++round)
        {
            p.setStateInformation (edited.getData(), (int) edited.getSize());
            p.setStateInformation (plain.getData(), (int) plain.getSize());
        }
    });
    host.join();

    for (int t = 0; t < 8; ++t)
    {
        auto& track = *manager.getTrack (t);
        const auto name = "track " + std::to_string (t);
        expectRoomLeft (track.getListeners(), name.c_str());
        expectRoomLeft (track.getDice().getListeners(), (name + " dice").c_str());
        expectRoomLeft (track.getSample().getListeners(), (name + " sample").c_str());
    }

    expectRoomLeft (p.getPlayhead().getListeners(), "playhead");
    expectRoomLeft (manager.getPerformanceManager().getListeners(), "performance");

    // And the message thread then delivers them all.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return manager.getTrack (7)->getListeners().getNumPendingCalls() == 0
                                                   && p.getPlayhead().getListeners().getNumPendingCalls() == 0; }));
}
