#pragma once

#include "TQLockHeldElsewhere.h"
#include "TQManagerTestAccess.h"
#include "TQMessageLoop.h"
#include "TQMidiManagerTestAccess.h"
#include "TQProcessor.h"
#include "TQRenderLock.h"
#include "TQTrack.h"
#include "tqkRealtimeScope.h"
#include "TQTrackTestAccess.h"
#include "TQJoiningThread.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tqtest
{

/** A real plug-in processor (with its host parameters) whose blocks a thread of its own plays
    as a host does: what the host does on its audio thread before a block (automation, a
    transport change) runs first, as the audio thread's, then the block under the callback
    lock. For tests of every way into the audio thread while other threads hold its locks. */
struct AudioThreadRig
{
    static constexpr int blockSize = 256;

    AudioThreadRig()
    {
        processor.getPlayhead().setSyncToHost (false);
        processor.prepareToPlay (44100.0, blockSize);
    }

    ~AudioThreadRig()
    {
        stopRender();
        processor.releaseResources();
    }

    TQManager& manager()          { return processor.getManager(); }
    TQTrack& track (int i)        { return *manager().getTrack (i); }
    TQHostParameterSet& host()    { return *processor.getHostParameters(); }

    /** One block on the calling thread, after beforeBlock (the audio thread's part of the host). */
    void playBlock()
    {
        {
            const tqk::RealtimeScope realtime;

            if (beforeBlock)
                beforeBlock();
        }

        midi.clear();
        const TQRenderLock::ScopedLockType callback (processor.getCallbackLock());
        processor.processBlock (audio, midi);
        ++blocks;
    }

    /** One block on a thread of its own, waited for with a bound: a block that waits for a
        lock the test holds would never come back, so past the bound unblock() (which lets
        that lock go) runs before the thread is joined. False when the bound passed. */
    bool playBlockElsewhere (const std::function<void()>& unblock, int boundMs = 5000)
    {
        std::atomic<bool> played { false };
        tqtest::JoiningThread audioThread ([&] { playBlock(); played = true; });
        const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds (boundMs);

        while (! played.load() && std::chrono::steady_clock::now() < bound)
            std::this_thread::yield();

        const bool inTime = played.load();

        if (! inTime)
            unblock();

        audioThread.join();
        return inTime;
    }

    /** Blocks on a thread of their own until stopRender, a little apart as a host's are. */
    void startRender()
    {
        stopped = false;
        render = std::thread ([this]
        {
            while (! stopped.load())
            {
                playBlock();
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });
    }

    void stopRender()
    {
        stopped = true;

        if (render.joinable())
            render.join();
    }

    TQProcessor processor { true };
    juce::AudioBuffer<float> audio { processor.getTotalNumOutputChannels(), blockSize };
    juce::MidiBuffer midi;
    std::function<void()> beforeBlock;
    std::atomic<int> blocks { 0 };
    std::atomic<bool> stopped { true };
    std::thread render;
};

/** A lock the render can reach, and a way to hold it for a while. */
struct ReachableLock
{
    std::string name;
    std::function<void (const std::function<void()>&)> whileHeld;
};

/** The render locks of a processor that a test can hold (the callback lock, every track's
    and sample's, the MIDI manager's) and the manager's settings lock. */
inline std::vector<ReachableLock> reachableLocks (TQProcessor& processor)
{
    std::vector<ReachableLock> locks;
    auto& manager = processor.getManager();

    const auto add = [&locks] (std::string name, const TQRenderLock& lock)
    {
        locks.push_back ({ std::move (name), [&lock] (const std::function<void()>& work)
        {
            const TQRenderLock::ScopedLockType sl (lock);
            work();
        } });
    };

    add ("callback", processor.getCallbackLock());

    for (int i = 0; i < TQManager::numTracks; ++i)
    {
        add ("track " + std::to_string (i + 1), TQTrackTestAccess::lockOf (*manager.getTrack (i)));
        add ("sample " + std::to_string (i + 1), manager.getTrack (i)->getSample().getSampleLock());
    }

    add ("midi", TQMidiManagerTestAccess::lock (manager.getMidiManager()));
    add ("settings", TQManagerTestAccess::settingsLock (manager));
    return locks;
}

/** Holds each lock in turn on a thread of its own, each until the rig has played three more
    blocks or a bound has passed, while the message thread carries out what the render hands
    on. False when the holder did not finish in time. */
inline bool holdEachLockInTurn (AudioThreadRig& rig, const std::vector<ReachableLock>& locks)
{
    std::atomic<bool> done { false };

    tqtest::JoiningThread holder ([&]
    {
        for (const auto& lock : locks)
        {
            lock.whileHeld ([&rig]
            {
                const auto until = rig.blocks.load() + 3;
                const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds (20);

                while (rig.blocks.load() < until && std::chrono::steady_clock::now() < bound)
                    std::this_thread::yield();
            });
        }

        done = true;
    });

    const bool finished = runMessageLoopUntil ([&] { return done.load(); }, 60000);
    holder.join();
    return finished;
}

} // namespace tqtest
