#pragma once

#include "TQRenderLock.h"
#include "TQSnapshotState.h"
#include "TQStateRecord.h"
#include "TQTrackBase.h"
#include "tqkListenerList.h"
#include "tqkReader.h"
#include "tqkWriter.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class TQMix;

/** The undo ring and the snapshot bank.

    Every edit is enclosed in startAction and endAction: the start records the state before
    the edit in the next of 40 ring records, the end advances the ring and, with the
    "autosaveRemix" setting on, stores the result into the current snapshot. Undo reaches back
    39 records.

    Threads and locks: the bracket and the bank are used from the message thread, the audio
    thread and a host's thread. Every operation runs under the manager's own lock, which comes
    after the processor's callback lock and before the tracks' and samples' locks: undo, redo
    and a snapshot recall take the callback lock first, and nothing done under the manager's
    lock waits for the callback lock. A capture holds each track's lock only to copy plain
    values; the sample files are copied after it, and not at all on the audio thread, where
    they are filled in later on the message thread (the files of a track change only there).
    Actions do not nest: a start inside an open action joins it. Another thread that starts
    while an action is open joins it too, and the action ends when every thread inside it has
    ended its bracket, so that neither cuts the other's short. A snapshot recall is the
    exception: it never joins an action that only other threads hold open; that action ends
    at the recall and goes on after it as a new one, with the same threads inside.
*/
class TQActionManager : private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        /** Calls that can wait for the message thread at once (see tqk::ListenerList). */
        static constexpr int queuedCallCapacity = 16;

        virtual ~Listener() = default;
        /** A slot was saved, recalled into, reset, generated, moved or read from a state. */
        virtual void snapshotChanged (std::uint8_t /*slot*/) {}
        virtual void currentSnapshotChanged() {}
    };

    enum class Bank { ring = 0, snapshots = 1 };

    static constexpr int ringSize = 40;
    static constexpr int numSlots = TQSnapshotState::numSlots;
    static constexpr std::uint8_t noSnapshot = 255;

    TQActionManager (TQMix& owner, const TQRenderLock& callbackLock);
    ~TQActionManager() override;

    //==============================================================================
    void startAction();
    void endAction();

    /** One record back or forward in the ring. The caller holds no render lock: the step is
        chosen and the model changed in one hold of the callback lock, the samples load after
        it. */
    void undo();
    void redo();

    bool canUndo() const;
    bool canRedo() const;

    /** Copies the model into a record (ring: 0 to 39, snapshots: 0 to 23). */
    void captureState (Bank bank, std::uint8_t index);

    /** Writes a valid record back into the model; an invalid one changes nothing. The caller
        holds no render lock. */
    void applyState (Bank bank, std::uint8_t index);

    //==============================================================================
    // The snapshot bank, slots 0 to 23; other slots are ignored.
    void saveSnapshot (std::uint8_t slot);
    /** Recalls a filled slot: pattern, range, mix, locks and scale, not the sound. Takes the
        callback lock; the caller holds no other render lock. */
    void loadSnapshot (std::uint8_t slot);
    void resetSnapshot (std::uint8_t slot);
    void moveSnapshot (std::uint8_t from, std::uint8_t to);
    /** A remix of the present pattern into the slot; the model stays as it is. */
    void generateSnapshot (std::uint8_t slot);
    /** generateSnapshot for every unlocked slot. */
    void generateAllSnapshots();
    /** The keyboard's LOCK mode; no listener is called. */
    void setSnapshotLocked (std::uint8_t slot, bool locked);

    /** Empties the ring and the bank (loading a project state). */
    void reset();

    /** A copy of a record, taken under the lock. */
    TQStateRecord getRecord (Bank bank, std::uint8_t index) const;

    /** What a snapshot slot holds besides the model: its flags and the cue and solo flags it
        stored. Copies no file, so the audio thread can ask it. */
    struct SlotFlags
    {
        bool valid = false;
        bool saved = false;
        bool locked = false;
        std::array<bool, 8> cueFlags {};
        std::array<bool, 9> soloFlags {};
    };

    /** The flags of slot 0 to 23 (an empty, unlocked slot for any other). */
    SlotFlags getSlotFlags (std::uint8_t slot) const;

    /** A slot as a recall from a key plays it at once: its flags and each track's pattern,
        joins and range as the recall leaves them. */
    struct PublishedSlot
    {
        SlotFlags flags;
        std::array<TQTrackBase::PatternState, 8> patterns {};
    };

    /** The slot (0 to 23) as it was last stored, loaded, moved or emptied, copied for the
        render whenever it changes: never waits and allocates nothing (renderer only: one
        thread reads the copies). */
    const PublishedSlot& takePublishedSlot (std::uint8_t slot) noexcept;

    std::uint8_t getCurrentSnapshot() const;
    bool isModifiedSinceSnapshotLoad() const noexcept   { return modifiedSinceSnapshotLoad.load(); }

    //==============================================================================
    /** While one lives, the brackets opened on its thread record nothing and autosave
        nothing: a temporary roll (INSTANT) is no edit of the pattern. */
    class ScopedTemporaryEdit
    {
    public:
        ScopedTemporaryEdit() noexcept;
        ~ScopedTemporaryEdit() noexcept;

        static bool isActive() noexcept;

    private:
        JUCE_DECLARE_NON_COPYABLE (ScopedTemporaryEdit)
    };

    //==============================================================================
    /** The snapshot bank inside its container of a stored state (see TQSnapshotState). */
    void serializeSnapshots (tqk::Writer& writer);

    /** TQSnapshotState::read then installSnapshots. */
    void deserializeSnapshots (tqk::Reader& reader);

    /** Replaces the bank's flags and stored fields with a read bank; short work, so that a
        state load runs it under the callback lock. The dice's scale and lane locks, which the
        format does not carry, are taken from the tracks as they are. No snapshot is current
        afterwards. */
    void installSnapshots (const TQSnapshotState::StoredBank& stored);

    /** The manager's own render lock (a test holds it on another thread to show that the
        render never waits for it). */
    const TQRenderLock& getLock() const noexcept   { return lock; }

    /** Times the ring was emptied (read by tests and the header's undo buttons). */
    int getNumResets() const noexcept   { return numResets.load(); }

    void addListener (Listener* l)      { listeners.add (l); }
    void removeListener (Listener* l)   { listeners.remove (l); }

private:
    tqk::ListenerList<Listener> listeners;

    TQMix& manager;
    const TQRenderLock& callbackLock;
    TQRenderLock lock { TQRenderLock::Rank::action };

    std::array<TQStateRecord, ringSize> ring;
    std::array<TQStateRecord, numSlots> bank;
    int ringIndex = 0;
    int redoCount = 0;
    bool actionOpen = false;
    std::array<juce::Thread::ThreadID, 8> participants {};   // the threads inside the open action
    int numParticipants = 0;
    bool applying = false;
    juce::Thread::ThreadID applyingThread = nullptr;
    std::uint8_t currentSnapshot = noSnapshot;
    std::atomic<bool> modifiedSinceSnapshotLoad { false };
    std::atomic<int> numResets { 0 };
    std::atomic<bool> flushRequested { false };

    TQStateRecord& record (Bank b, std::uint8_t index);
    void capturePlain (TQStateRecord& r, bool forRing);
    void captureFiles (TQStateRecord& r);
    void captureInto (TQStateRecord& r, bool forRing);
    void flushPendingFiles();
    bool openAction();
    bool isParticipant (juce::Thread::ThreadID thread) const noexcept;
    void closeAction();
    void dropRedoEntries();
    void saveSnapshotLocked (std::uint8_t slot);

    /** Hands the slot as it now is to the render (under the lock). */
    void publishSlot (std::uint8_t slot) noexcept;
    void publishAllSlots() noexcept;
    static SlotFlags flagsOf (const TQStateRecord& r) noexcept;

    // Three copies of each slot handed to the render without either side waiting, as a
    // track hands over its pattern: the writer (under the lock) fills its back copy and swaps
    // it with the middle one, the render swaps its front copy with the middle one when that
    // is newer.
    struct SlotMailbox
    {
        static constexpr std::uint8_t newerBit = 4;
        std::array<PublishedSlot, 3> copies {};
        std::uint8_t backCopy = 0;
        std::atomic<std::uint8_t> middleCopy { 1 };
        std::uint8_t frontCopy = 2;
    };

    std::unique_ptr<std::array<SlotMailbox, numSlots>> mailboxes { std::make_unique<std::array<SlotMailbox, numSlots>>() };
    void resetSnapshotLocked (std::uint8_t slot);
    bool ignoresBracket() const;

    /** Applies a record in two parts: under the callback lock the plain fields, after it
        (ring only) the sound. */
    void applyRecord (const TQStateRecord& r, bool forRing);
    void applyPlain (const TQStateRecord& r, bool forRing);
    /** applyPlain with both locks already held, the calling thread's brackets ignored. */
    void applyPlainHeld (const TQStateRecord& r, bool forRing);
    void applySound (const TQStateRecord& r);

    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE (TQActionManager)
};
