#pragma once

#include "TQTrack.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

class TQManager;

/** Performance mode: snapshots, cues and solos played from keys. */
class TQPerformanceManager : public TQTrack::Listener
{
public:
    struct KeyEvent
    {
        float velocity = 0.0f;
        bool press = false;
        int key = 0;
    };

    static constexpr int noPendingSnapshot = 4096;

    explicit TQPerformanceManager (TQManager& owner);

    /** Plays the pending events when quantising and something is pending (audio thread). */
    void applyPendingEvents();

    std::atomic<bool> quantise { false };
    std::atomic<bool> holdCue { false };
    int pendingSnapshot = noPendingSnapshot;
    int activeSnapshot = -1;
    std::vector<KeyEvent> pendingKeys;
    juce::CriticalSection lock;

private:
    TQManager& manager;

    JUCE_DECLARE_NON_COPYABLE (TQPerformanceManager)
};
