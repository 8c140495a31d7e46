#pragma once

#include "TQDiceMode.h"
#include "TQGenerationSelection.h"
#include "TQHostParameters.h"
#include "TQSequencerMode.h"
#include "tqkFixedQueue.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

class TQActionManager;
class TQControlsHost;
class TQTrack;

/** The edits that the panels, the MIDI actions, the host and the tracks share: the single
    dice entry point, the lane dice and resets, the play range, erase, the mixer reset, the
    temporary randomisation, and the echo of model changes to the host parameters.

    Rolls and temporary randomisation read preset files, so they run on the message thread:
    asked for on any other thread (the audio thread, a host's parameter thread) they are
    queued without allocating and carried out there, in the order asked. Host echoes are
    made on the message thread and never under a track's lock; others wait, one per
    parameter with its latest value, for the next turn of the message loop, queued without a
    lock. */
class TQControlsManager : private juce::AsyncUpdater
{
public:
    TQControlsManager (TQControlsHost& owner, TQActionManager& actions);
    ~TQControlsManager() override;

    //==============================================================================
    /** The plug-in's parameters (message thread; null detaches them before they go). */
    void setHostParameters (TQHostParameters* parameters);
    bool hasHostParameters() const noexcept   { return hostParameters.load() != nullptr; }

    /** Hands a value to the host parameter of that index: at once on the message thread
        outside a track lock, else at the next turn of the message loop; nothing without
        host parameters (the standalone program). */
    void setValueNotifyingHost (TQExposedParameterId index, float value);

    /** One change gesture of a host parameter around a control's drag (message thread;
        nothing without host parameters). The values still waiting reach the host before the
        gesture closes. */
    void beginChangeGesture (TQExposedParameterId index);
    void endChangeGesture (TQExposedParameterId index);

    //==============================================================================
    /** The single dice entry point: track 0 rolls all tracks, 1 to 8 one; absent options take
        the manager's current settings. One undo step; a RANDOM roll that finds no preset
        changes nothing. */
    void randomize (std::uint8_t track, bool useAi, std::optional<TQDiceMode> mode = {},
                    std::optional<TQGenerationSelection> selection = {});

    /** A roll asked for by the host's dice triggers or a learned control: track 0 rolls the
        selected track (all when none is), 1 to 8 one; A.I. is on when any genre is
        selected for it. Safe on the audio thread. */
    void randomizeFromTrigger (std::uint8_t track);

    /** Re-rolls one lane of the selected track or of all tracks, in one undo step. */
    void randomizeLane (TQSequencerMode lane, bool notifyTrack);

    /** Resets the lane that the sequencer shows, in the selected track or all, in one undo step. */
    void resetSelectedTab();

    /** First or last step of the play range of the selected track, or of all tracks with the
        step read in the grid of track 1. */
    void setFirstStep (std::uint8_t step);
    void setLastStep (std::uint8_t step);

    /** Unlocks a track (0 to 7) and its steps and switches every step off, in one undo step. */
    void eraseTrack (std::uint8_t trackIndex);

    /** Every track volume 0.9 and pan 0, the master volume 0.9; no undo step of its own. */
    void resetMixer();

    /** Starts (on) or ends the temporary randomisation of the selected track (-1), of all
        tracks (0) or of one (1 to 8). The patterns are backed up before anything is rolled
        and restored when it ends; the rolls make no undo step. Unless fromHost, host
        parameter 66 + track tells the host. */
    void setTemporarilyRandomForTrack (bool on, int track, bool notify, bool fromHost);

    /** A full host-state load sets every temporary switch itself: the host's switch writes from
        other threads that still wait for the message thread would undo it, so they go. */
    void dropWaitingHostSwitches();

    /** True while requests from other threads wait for the message thread. */
    bool hasWaitingRequests() const;

    /** Host parameter ids. */
    enum : int
    {
        masterVolumeId = 0, volumeId = 1, panId = 9, quantizationId = 17, cutoffId = 25,
        resonanceId = 33, muteId = 41, soloId = 49, randomizeAllId = 57, randomizeTrackId = 58,
        temporaryAllId = 66, temporaryTrackId = 67, filterActiveId = 75, complexityId = 83
    };

private:
    struct Request
    {
        enum Kind : std::uint8_t { roll, triggerRoll, temporary };
        Kind kind = roll;
        std::uint8_t track = 0;
        bool flag = false;              // useAi of a roll, on of a temporary randomisation
        std::int8_t mode = -1;          // -1: the manager's setting
        std::int8_t selection = -1;
        bool notify = true;
        bool fromHost = false;

        /** The end of a temporary randomisation, which a full queue never drops. */
        bool isRelease() const noexcept   { return kind == temporary && ! flag; }
    };

    static bool isMessageThread();
    bool isTrackLockHeld() const;
    void post (const Request& request);
    /** Frees one place in the full queue for an end; false when none can be freed. Under
        the queue lock. */
    bool makeRoomForRelease();
    void perform (const Request& request);
    void queueEcho (TQExposedParameterId id, float value);
    void dropQueuedEcho (TQExposedParameterId id);
    void flushEchoes();
    void handleAsyncUpdate() override;
    void applyTemporary (bool on, int track, bool notify, bool fromHost);

    template <typename Fn> void forDesignatedTracks (std::uint8_t selected, Fn&& fn);
    void setRangeEnd (std::uint8_t step, bool start);

    TQControlsHost& manager;
    TQActionManager& actionManager;
    std::atomic<TQHostParameters*> hostParameters { nullptr };

    // Waiting work, filled from any thread without allocating, emptied on the message thread.
    static constexpr int requestCapacity = 64;
    mutable juce::SpinLock queueLock;
    tqk::FixedQueue<Request, requestCapacity> requests;

    // The latest value of each parameter that waits for the host, with its place in the order
    // of the changes (0: none waits). Filled from any thread, the render included, without a
    // lock; sent on the message thread, oldest first.
    struct Echo
    {
        std::atomic<float> value { 0.0f };
        std::atomic<std::uint32_t> order { 0 };
    };

    std::array<Echo, TQHostParameters::numParameters> echoes;
    std::atomic<std::uint32_t> echoCount { 0 };
    std::atomic<bool> pendingFromOtherThread { false };

    JUCE_DECLARE_NON_COPYABLE (TQControlsManager)
};
