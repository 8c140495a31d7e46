#pragma once

#include "TQTrack.h"
#include "tqkReader.h"
#include "tqkWriter.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

class TQSession;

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

    explicit TQPerformanceManager (TQSession& owner);

    /** Plays the pending events when quantising and something is pending (audio thread). */
    void applyPendingEvents();

    /** The performance options inside their container of a stored state. A damaged
        container changes nothing. */
    void saveState (tqk::Writer& writer);
    void loadState (tqk::Reader& reader);

    /** Empties a snapshot slot (0 to 23); the caller holds the lock. */
    void clearSnapshot (std::uint8_t slot);

    std::atomic<bool> quantise { false };
    std::atomic<bool> holdCue { false };
    std::atomic<bool> holdSolo { false };
    std::atomic<bool> holdSnapshot { false };
    std::atomic<bool> retrigger { false };
    std::atomic<int> snapshotAction { 0 };
    int pendingSnapshot = noPendingSnapshot;
    int activeSnapshot = -1;
    std::vector<KeyEvent> pendingKeys;
    juce::CriticalSection lock;

    /** The performance keys, pressed and released by the MIDI manager. */
    juce::MidiKeyboardState& getKeyboardState() noexcept   { return keyboardState; }
    juce::MidiKeyboardState keyboardState;

private:
    TQSession& manager;

    JUCE_DECLARE_NON_COPYABLE (TQPerformanceManager)
};
