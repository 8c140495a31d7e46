#pragma once

#include "TQActionManager.h"
#include "TQPerformanceFlags.h"
#include "TQProcessorListener.h"
#include "TQRenderLock.h"
#include "TQTrack.h"
#include "tqkFixedQueue.h"
#include "tqkHandOnQueue.h"
#include "tqkListenerList.h"
#include "tqkReader.h"
#include "tqkWriter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>

class TQTracks;
class TQPlayhead;

/** The keyboard panel's snapshot mode: what a click on a snapshot key does. */
enum class TQSnapshotAction : std::uint8_t
{
    none = 0,   // the keys play
    move = 1,
    lock = 2,
    clear = 3
};

/** Performance mode: 48 keys that cue the tracks' samples, solo the sequencers and store and
    recall the 24 snapshots of the action manager.

    Keys (note numbers on the keyboard state, MIDI channel 1): 0..7 cue tracks 1..8, 8 does
    nothing, 12 solos all sequencers, 13..20 the sequencers of tracks 1..8, 24..47 are the
    snapshot slots 0..23; every other key does nothing.

    Threads and locks. Keys are pressed through pressKey and releaseKey (the MIDI manager on
    the audio thread, and any other thread), which take the processor's callback lock (the
    audio thread only tries it) and perform the key at once, and on the keyboard state (the
    on-screen keyboard). Performing a key off the audio thread takes the callback lock, then
    this manager's lock (a render lock of the performance rank), then the action manager's and
    the tracks' locks; nothing here takes them the other way round.

    The audio thread never touches the keyboard state, whose own lock is held while it
    allocates and calls its listeners: which keys are down is kept here (isKeyDown), and the
    keys pressed through pressKey reach the keyboard state on the message thread (at once
    when pressed there, else with the realtime queue drainer's next visit). A key pressed on
    the keyboard state by a thread that does not hold the callback lock is queued and
    performed moments later on the message thread, under the callback lock, so that nobody
    waits for the callback lock inside the keyboard state's lock.

    On the audio thread (outside the message thread) a key never waits: it is performed at
    once when the callback lock and this manager's lock are free this moment, else it is
    handed to the message thread through a lock-free queue and performed there, in order.
    Performed there, a key sets only the cue and solo flags (atomics), the transport and the
    track's preview request; the action manager's lock, the tracks' locks and their setters
    are left to the message thread: a recalled snapshot's patterns are played at once from
    the copies the action manager publishes for the render, and the recall itself (setters,
    undo step, notifications) follows on the message thread, as does a store.

    Nothing here allocates or touches a file on the audio thread: the queues are fixed-size
    and the notifications go through the listener lists' preallocated queues.
*/
class TQPerformanceManager : public juce::MidiKeyboardState::Listener,
                             public TQProcessorListener,
                             public TQTrack::Listener,
                             private juce::AsyncUpdater
{
public:
    /** Notifications; from another thread they arrive later on the message thread, and each
        value passed is the one the manager holds at delivery. */
    class Listener
    {
    public:
        /** Calls that can wait for the message thread at once (see tqk::ListenerList). */
        static constexpr int queuedCallCapacity = 32;

        virtual ~Listener() = default;
        virtual void snapshotCleared() {}
        virtual void snapshotActionChanged (TQSnapshotAction) {}
        virtual void holdCueChanged (bool) {}
        virtual void holdSoloChanged (bool) {}
        virtual void holdSnapshotChanged (bool) {}
        virtual void quantModeChanged (bool) {}
        virtual void retriggerModeChanged (bool) {}
        /** A snapshot key was performed or released, or an event was queued or applied. */
        virtual void performanceStateChanged() {}
    };

    /** One queued key event. */
    struct PendingEvent
    {
        float velocity = 0.0f;
        bool press = false;
        int key = 0;
    };

    static constexpr int numKeys = 48;
    static constexpr int numCueKeys = 8;
    static constexpr int allSequencersKey = 12;
    static constexpr int firstSnapshotKey = 24;
    static constexpr int noPendingSnapshot = 4096;
    static constexpr int releaseActiveSnapshot = -1;

    /** Queued key events at most (cue and sequencer keys while quantising, or keys waiting
        for the message thread); a full queue drops further presses, and a release takes the
        place of the oldest press. */
    static constexpr int queueCapacity = 64;

    /** The callback lock is the one that the render runs under. */
    TQPerformanceManager (TQTracks& session, TQActionManager& actions, const TQRenderLock& callbackLock);
    ~TQPerformanceManager() override;

    /** Where the cue and solo flags live (the processor), set once at start-up; null for
        none, which leaves every flag clear. */
    void setFlags (TQPerformanceFlags* flags) noexcept   { performanceFlags.store (flags); }
    TQPerformanceFlags* getFlags() const noexcept        { return performanceFlags.load(); }

    /** The 48 keys as the on-screen keyboard shows and plays them (message thread): a key
        pressed here is performed moments later, and a key pressed through pressKey is shown
        here once it reaches the message thread. */
    juce::MidiKeyboardState& getKeyboardState() noexcept   { return keyboardState; }

    /** Press and release a key (0 to 127), performed at once on any thread (on the audio
        thread when nothing is in the way, see above); keys 0 to 63 are shown on the keyboard
        state as they are then. A release of a key that is not down does
        nothing. Nothing is allocated and the keyboard state's lock is not taken unless called
        on the message thread outside every render lock. Velocity 0..1. */
    void pressKey (int key, float velocity);
    void releaseKey (int key);

    /** True while the key (0 to 63) is down: pressed through pressKey, or on the keyboard state
        and performed since. */
    bool isKeyDown (int key) const noexcept
    {
        return juce::isPositiveAndBelow (key, 64) && (keysDown.load() >> key & 1u) != 0;
    }

    //==============================================================================
    // Options. A setter given the current value does nothing.
    void setHoldCue (bool on);
    void setHoldSolo (bool on);
    void setHoldSnapshot (bool on);
    void setQuantMode (bool on);
    void setRetriggerMode (bool on);
    /** Stores (values past 3 count as none) and announces it, also when unchanged. */
    void setSnapshotAction (TQSnapshotAction action);

    bool isHoldCue() const noexcept                   { return holdCue.load(); }
    bool isHoldSolo() const noexcept                  { return holdSolo.load(); }
    bool isHoldSnapshot() const noexcept              { return holdSnapshot.load(); }
    bool isQuantMode() const noexcept                 { return quantMode.load(); }
    bool isRetriggerMode() const noexcept             { return retriggerMode.load(); }
    TQSnapshotAction getSnapshotAction() const noexcept   { return snapshotAction.load(); }

    //==============================================================================
    /** Performs the queued events: without force only while quantising with something
        queued (the render calls it at each new sixteenth); with force always. */
    void applyPendingEvents (bool force = false);

    /** Empties a slot of the bank (0 to 23); clearing the active snapshot ends it. */
    void clearSnapshot (std::uint8_t slot);
    void clearAllSnapshots();

    /** True while work that keys played on the audio thread handed on waits for the message
        thread: a key that found this manager busy, or the model's side of a snapshot recalled
        or stored there (the undo step, the setters and their notifications). */
    bool hasWaitingRequests() const noexcept   { return posted.hasWaiting() || anyReleaseOwed.load(); }

    /** Requests that found the hand-over queue full: dropped, except releases, which are
        carried out once the queue has been gone through. */
    int getNumDropped() const noexcept   { return posted.getNumDropped(); }

    /** Releases every key in effect and the active snapshot, and drops the queue. */
    void releaseAllKeys();

    /** The slot being performed, or -1. */
    int getActiveSnapshot() const noexcept    { return activeSnapshot.load(); }
    /** The queued snapshot change: noPendingSnapshot, releaseActiveSnapshot or a slot. */
    int getPendingSnapshot() const noexcept   { return pendingSnapshot.load(); }
    int getNumPendingEvents() const noexcept  { return numPendingEvents.load(); }
    /** One bit for each key 0 to 47 with a press waiting in the queue (taken under the lock;
        not for paint code). */
    std::uint64_t getQueuedPresses() const;
    /** A cue or sequencer key in effect. */
    bool isKeyInEffect (int key) const noexcept;

    bool getCueFlag (int trackIndex) const noexcept;
    bool getSoloFlag (int index) const noexcept;

    //==============================================================================
    /** The six options inside their container of a stored state. A damaged container changes
        nothing; each value read is brought into its range. */
    void saveState (tqk::Writer& writer);
    void loadState (tqk::Reader& reader);

    /** The manager's own render lock (a test holds it on another thread to show that the
        render never waits for it). */
    const TQRenderLock& getLock() const noexcept   { return lock; }

    void addListener (Listener* l)      { listeners.add (l); }
    void removeListener (Listener* l)   { listeners.remove (l); }

    /** The listener list, to read (the calls waiting for the message thread). */
    const tqk::ListenerList<Listener>& getListeners() const noexcept   { return listeners; }

    //==============================================================================
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int key, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int key, float velocity) override;
    void samplePlaybackFinished (std::uint8_t track) override;

private:
    tqk::ListenerList<Listener> listeners;

    using EventQueue = tqk::FixedQueue<PendingEvent, queueCapacity>;

    /** Queues the event; a full queue drops further presses, and a release takes the place
        of the oldest press. False when the event found no room. */
    static bool queueEvent (EventQueue& queue, const PendingEvent& e) noexcept;

    /** The place of the first press or release of the key (any key for -1), or -1. */
    static int findEvent (const EventQueue& queue, int key, bool press) noexcept;

    TQTracks& session;
    TQPlayhead& playhead;
    TQActionManager& actionManager;
    const TQRenderLock& callbackLock;
    std::atomic<TQPerformanceFlags*> performanceFlags { nullptr };

    std::atomic<int> activeSnapshot { -1 };
    std::atomic<int> pendingSnapshot { noPendingSnapshot };
    juce::MidiKeyboardState keyboardState;
    std::atomic<std::uint64_t> keysDown { 0 };   // one bit for each key 0 to 63 down, written under the callback lock
    std::uint64_t heldKeys = 0;   // one bit for each cue and sequencer key in effect
    EventQueue pendingEvents;
    std::atomic<int> numPendingEvents { 0 };
    std::atomic<bool> holdCue { false };
    std::atomic<bool> holdSolo { false };
    std::atomic<bool> holdSnapshot { false };
    std::atomic<TQSnapshotAction> snapshotAction { TQSnapshotAction::none };
    std::atomic<bool> quantMode { false };
    std::atomic<bool> retriggerMode { false };
    TQRenderLock lock { TQRenderLock::Rank::performance };

    // Keys pressed on the keyboard state by a thread without the callback lock, waiting for
    // the message thread.
    juce::SpinLock deferredLock;
    EventQueue deferred;

    // Keys 0 to 63 pressed or released through pressKey and releaseKey since the keyboard
    // state last showed them; the drainer's flag says the message thread should look.
    std::atomic<std::uint64_t> unshownKeys { 0 };
    std::atomic<bool> unshownPending { false };
    std::atomic<juce::Thread::ThreadID> showingThread { nullptr };   // the message thread while it shows keys

    void changeKey (int key, bool press, float velocity);
    void showKeys();
    void keyPressed (int key, float velocity);
    void keyReleased (int key);
    void performNoteOn (int key, float velocity);
    void performNoteOff (int key, bool force);
    void playSnapshot (int slot);
    void releaseSnapshot (int key, bool force);
    void queueEvent (int key, bool press, float velocity);
    void applyPendingLocked();

    void setCue (int trackIndex, bool on);
    void setSolo (int index, bool on);
    bool isHeld (int key) const noexcept   { return key >= 0 && key < numKeys && (heldKeys >> key & 1u) != 0; }
    bool isPhysicallyDown (int key) const noexcept   { return isKeyDown (key); }
    void startTransport();
    void stopTransport();

    bool defer (int key, bool press, float velocity);
    void handleAsyncUpdate() override;

    //==============================================================================
    // Work that keys played on the audio thread hand to the message thread.
    struct Request
    {
        enum class Kind : std::uint8_t { press, release, recall, store, storeEdits };
        Kind kind = Kind::press;
        std::uint8_t key = 0;   // the key, or the slot of recall, store and storeEdits
        float velocity = 0.0f;
    };

    /** True on the audio thread outside the message thread: there nothing waits. */
    static bool isRenderSide() noexcept;

    /** A key played on the audio thread: performed at once if nothing is in the way, else
        handed on. */
    void changeKeyFromRender (int key, bool press, float velocity);
    void post (Request request) noexcept;
    void carryOutPosted();

    /** The slot's flags: on the render from the action manager's published copy. */
    TQActionManager::SlotFlags slotFlags (int slot);

    // One reader (the message thread); the threads that post never wait, for it or for each
    // other.
    using Posted = tqk::HandOnQueue<Request, float, 256, 0>;
    Posted posted;
    std::atomic<int> keysWaiting { 0 };    // posted keys not yet carried out: later keys queue behind them

    // A release that found the queue full is owed instead of dropped, so no key stays down:
    // it is carried out after what waits, unless a later press of the key came first.
    std::array<std::atomic<bool>, 256> releaseOwed {};
    std::atomic<bool> anyReleaseOwed { false };
    void carryOutOwedReleases();
    bool performingInRender = false;       // under this manager's lock: the holder is the render

    JUCE_DECLARE_NON_COPYABLE (TQPerformanceManager)
};
