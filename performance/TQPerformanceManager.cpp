#include "TQPerformanceManager.h"

#include "TQThreadRole.h"
#include "TQPlayhead.h"
#include "TQSession.h"
#include "tqkRealtimeScope.h"

#include <cmath>

namespace
{
    bool isCueKey (int key) noexcept         { return key >= 0 && key < TQPerformanceManager::numCueKeys; }
    bool isSequencerKey (int key) noexcept   { return key >= TQPerformanceManager::allSequencersKey && key <= TQPerformanceManager::allSequencersKey + 8; }
    bool isSnapshotKey (int key) noexcept    { return key >= TQPerformanceManager::firstSnapshotKey && key < TQPerformanceManager::numKeys; }

    /** Keys that change anything when performed (key 8 is taken and does nothing). */
    bool hasEffect (int key) noexcept        { return isCueKey (key) || isSequencerKey (key) || isSnapshotKey (key); }

    constexpr std::uint64_t bitOf (int key) noexcept   { return std::uint64_t { 1 } << key; }
}

//==============================================================================
bool TQPerformanceManager::queueEvent (EventQueue& queue, const PendingEvent& e) noexcept
{
    if (queue.isFull())
    {
        // A release is never lost, so that no key stays in effect: it takes the place of
        // the oldest press. A press finds no room.
        const auto oldestPress = e.press ? -1 : findEvent (queue, -1, true);

        if (oldestPress < 0)
            return false;

        queue.removeAt (oldestPress);
    }

    return queue.push (e);
}

int TQPerformanceManager::findEvent (const EventQueue& queue, int key, bool press) noexcept
{
    return queue.findFirst ([key, press] (const PendingEvent& e) { return (key < 0 || e.key == key) && e.press == press; });
}

//==============================================================================
TQPerformanceManager::TQPerformanceManager (TQTracks& owner, TQActionManager& actions, const TQRenderLock& renderLock)
    : session (owner),
      playhead (owner.getPlayhead()),
      actionManager (actions),
      callbackLock (renderLock)
{
    keyboardState.addListener (this);
    tqk::RealtimeQueueDrainer::add (*this, unshownPending);
}

TQPerformanceManager::~TQPerformanceManager()
{
    tqk::RealtimeQueueDrainer::remove (*this);
    cancelPendingUpdate();
    keyboardState.removeListener (this);
}

//==============================================================================
// Keys

namespace
{
    bool onMessageThread() noexcept
    {
        return TQThreadRole::isMessageThread();
    }
}

void TQPerformanceManager::pressKey (int key, float velocity)
{
    if (! juce::isPositiveAndBelow (key, 128))
        return;

    velocity = juce::jlimit (0.0f, 1.0f, std::isfinite (velocity) ? velocity : 0.0f);

    if (isRenderSide())
    {
        changeKeyFromRender (key, true, velocity);
    }
    else
    {
        const TQRenderLock::ScopedLockType cl (callbackLock);
        changeKey (key, true, velocity);
    }

    if (key < 64)
        unshownKeys.fetch_or (bitOf (key));

    showKeys();
}

void TQPerformanceManager::releaseKey (int key)
{
    if (! juce::isPositiveAndBelow (key, 128))
        return;

    if (isRenderSide())
    {
        changeKeyFromRender (key, false, 0.0f);
    }
    else
    {
        const TQRenderLock::ScopedLockType cl (callbackLock);
        changeKey (key, false, 0.0f);
    }

    if (key < 64)
        unshownKeys.fetch_or (bitOf (key));

    showKeys();
}

bool TQPerformanceManager::isRenderSide() noexcept
{
    return tqk::RealtimeScope::isActive() && ! onMessageThread();
}

void TQPerformanceManager::changeKeyFromRender (int key, bool press, float velocity)
{
    // Keys handed on before this one come first: while they wait, this one waits behind them.
    if (keysWaiting.load() == 0)
    {
        const TQRenderLock::ScopedTryLockType cl (callbackLock);

        if (cl.isLocked())
        {
            const TQRenderLock::ScopedTryLockType sl (lock);

            if (sl.isLocked())
            {
                const auto wasInRender = performingInRender;
                performingInRender = true;
                changeKey (key, press, velocity);
                performingInRender = wasInRender;
                return;
            }
        }
    }

    keysWaiting.fetch_add (1);
    post ({ press ? Request::Kind::press : Request::Kind::release, (std::uint8_t) key, velocity });
}

void TQPerformanceManager::post (Request r) noexcept
{
    // A press undoes a release still owed for its key: the key ends down either way.
    if (r.kind == Request::Kind::press && releaseOwed[r.key].exchange (false))
        keysWaiting.fetch_sub (1);

    if (posted.post (r) == Posted::Result::dropped)
    {
        // Full (the message thread has been away for hundreds of keys): the newest goes,
        // except a release, which is owed so that its key does not stay down.
        if (r.kind == Request::Kind::release)
        {
            if (releaseOwed[r.key].exchange (true))
                keysWaiting.fetch_sub (1);   // owed already: one release carries out both

            anyReleaseOwed = true;
            tqk::RealtimeQueueDrainer::markPending (unshownPending);
        }
        else if (r.kind == Request::Kind::press)
        {
            keysWaiting.fetch_sub (1);
        }

        return;
    }

    tqk::RealtimeQueueDrainer::markPending (unshownPending);
}

void TQPerformanceManager::carryOutOwedReleases()
{
    if (! anyReleaseOwed.exchange (false))
        return;

    const TQRenderLock::ScopedLockType cl (callbackLock);

    for (size_t key = 0; key < releaseOwed.size(); ++key)
    {
        if (releaseOwed[key].exchange (false))
        {
            changeKey ((int) key, false, 0.0f);
            keysWaiting.fetch_sub (1);
        }
    }
}

void TQPerformanceManager::carryOutPosted()
{
    // Only what waits now; what comes meanwhile waits for the next visit.
    const bool more = posted.takeWaiting ([this] (const Request& r, float)
    {
        const auto slot = r.key;

        switch (r.kind)
        {
            case Request::Kind::press:
            case Request::Kind::release:
            {
                {
                    const TQRenderLock::ScopedLockType cl (callbackLock);
                    changeKey (r.key, r.kind == Request::Kind::press, r.velocity);
                }

                keysWaiting.fetch_sub (1);
                break;
            }

            case Request::Kind::recall:
                // The model's side of a recall whose patterns the render plays already.
                actionManager.loadSnapshot (slot);
                break;

            case Request::Kind::store:
                actionManager.saveSnapshot (slot);
                break;

            case Request::Kind::storeEdits:
                // The edits made while the snapshot was held, unless the slot is locked; a
                // recall handed on before this one has been carried out just now.
                if (actionManager.isModifiedSinceSnapshotLoad() && ! actionManager.getSlotFlags (slot).locked)
                    actionManager.saveSnapshot (slot);
                break;
        }
    });

    // An owed release came after everything the queue held when it was owed: it goes once
    // the queue has been gone through.
    if (! more)
        carryOutOwedReleases();
    else if (anyReleaseOwed.load())
        triggerAsyncUpdate();
}

TQActionManager::SlotFlags TQPerformanceManager::slotFlags (int slot)
{
    return performingInRender ? actionManager.takePublishedSlot ((std::uint8_t) slot).flags
                              : actionManager.getSlotFlags ((std::uint8_t) slot);
}

void TQPerformanceManager::changeKey (int key, bool press, float velocity)
{
    const TQRenderLock::ScopedLockType cl (callbackLock);

    if (key < 64)
    {
        const auto before = keysDown.load();

        if (! press && (before & bitOf (key)) == 0)
            return;   // not down: nothing to release

        keysDown = press ? (before | bitOf (key)) : (before & ~bitOf (key));
    }

    if (! hasEffect (key))
        return;

    if (press)
        keyPressed (key, velocity);
    else
        keyReleased (key);
}

void TQPerformanceManager::showKeys()
{
    // The keyboard state allocates and calls its listeners inside its own lock: only the
    // message thread outside every render lock goes in. Anywhere else the drainer's next
    // visit brings the message thread here.
    if (! onMessageThread() || TQRenderLock::isMessageThreadHolding())
    {
        unshownPending = true;
        return;
    }

    // Each key is shown as it is now (a press and its release in between are not shown).
    // These keys were performed already: the listener leaves them alone.
    const auto keys = unshownKeys.exchange (0);
    showingThread = juce::Thread::getCurrentThreadId();

    for (int key = 0; key < 64; ++key)
    {
        if ((keys & bitOf (key)) == 0)
            continue;

        if (isKeyDown (key) && ! keyboardState.isNoteOn (1, key))
            keyboardState.noteOn (1, key, 1.0f);
        else if (! isKeyDown (key) && keyboardState.isNoteOn (1, key))
            keyboardState.noteOff (1, key, 0.0f);
    }

    showingThread = nullptr;
}

bool TQPerformanceManager::defer (int key, bool press, float velocity)
{
    // The audio thread holds the callback lock (the host's player takes it around the
    // block); a thread that took it through our lock object is safe as well.
    if (tqk::RealtimeScope::isActive() || callbackLock.isHeldByCurrentThread())
        return false;

    {
        const juce::SpinLock::ScopedLockType sl (deferredLock);
        queueEvent (deferred, { velocity, press, key });
    }

    triggerAsyncUpdate();
    return true;
}

void TQPerformanceManager::handleAsyncUpdate()
{
    carryOutPosted();

    {
        const TQRenderLock::ScopedLockType cl (callbackLock);

        for (;;)
        {
            PendingEvent e;

            {
                const juce::SpinLock::ScopedLockType sl (deferredLock);

                if (! deferred.pop (e))
                    break;
            }

            changeKey (e.key, e.press, e.velocity);
        }
    }

    showKeys();
}

void TQPerformanceManager::handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int key, float velocity)
{
    if (midiChannel != 1 || ! juce::isPositiveAndBelow (key, 128) || showingThread.load() == juce::Thread::getCurrentThreadId())
        return;

    if (! defer (key, true, velocity))
        changeKey (key, true, velocity);
}

void TQPerformanceManager::handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int key, float)
{
    if (midiChannel != 1 || ! juce::isPositiveAndBelow (key, 128) || showingThread.load() == juce::Thread::getCurrentThreadId())
        return;

    if (! defer (key, false, 1.0f))
        changeKey (key, false, 0.0f);
}

void TQPerformanceManager::keyPressed (int key, float velocity)
{
    const TQRenderLock::ScopedLockType cl (callbackLock);
    const TQRenderLock::ScopedLockType sl (lock);

    if (isSnapshotKey (key))
    {
        // An empty slot, or cue or sequencer keys held (other than the key of all sequencers
        // alone), store the present state into the slot; this press does nothing else.
        const auto slot = (std::uint8_t) (key - firstSnapshotKey);
        const bool store = ! slotFlags (slot).valid || (heldKeys != 0 && heldKeys != bitOf (allSequencersKey));

        if (store)
        {
            // The render leaves the capture to the message thread (it takes every track's lock).
            if (performingInRender)
                post ({ Request::Kind::store, slot, 0.0f });
            else
                actionManager.saveSnapshot (slot);

            return;
        }
    }

    if (quantMode.load() && playhead.isPlaying())
        queueEvent (key, true, velocity);
    else
        performNoteOn (key, velocity);
}

void TQPerformanceManager::keyReleased (int key)
{
    const TQRenderLock::ScopedLockType cl (callbackLock);
    const TQRenderLock::ScopedLockType sl (lock);

    if (quantMode.load() && playhead.isPlaying())
        queueEvent (key, false, 1.0f);
    else
        performNoteOff (key, false);
}

void TQPerformanceManager::queueEvent (int key, bool press, float velocity)
{
    if (isSnapshotKey (key))
    {
        const int slot = key - firstSnapshotKey;

        if (press)
            pendingSnapshot = slot;
        else if (slot == activeSnapshot.load() || slot == pendingSnapshot.load())
            pendingSnapshot = releaseActiveSnapshot;
        else
            return;
    }
    else
    {
        // A press and a release of the same key within one sixteenth cancel each other.
        const auto opposite = findEvent (pendingEvents, key, ! press);

        if (opposite >= 0)
            pendingEvents.removeAt (opposite);
        else
            queueEvent (pendingEvents, { press ? velocity : 1.0f, press, key });

        numPendingEvents = pendingEvents.size();
    }

    listeners.call (&Listener::performanceStateChanged);
}

//==============================================================================
// Performing

void TQPerformanceManager::performNoteOn (int key, float velocity)
{
    const TQRenderLock::ScopedLockType cl (callbackLock);
    const TQRenderLock::ScopedLockType sl (lock);

    if (isSnapshotKey (key))
    {
        playSnapshot (key - firstSnapshotKey);
        return;
    }

    if (! isCueKey (key) && ! isSequencerKey (key))
        return;

    heldKeys |= bitOf (key);

    if (isSequencerKey (key))
    {
        const int index = key - allSequencersKey;

        // With hold, a second press of a soloing key releases it.
        if (holdSolo.load() && getSoloFlag (index))
        {
            performNoteOff (key, true);
            return;
        }

        setSolo (index, true);

        if (playhead.isInPerformanceMode() && ! playhead.isPlaying())
            startTransport();

        return;
    }

    auto* track = session.getTrack (key);

    if (holdCue.load() && (track == nullptr || ! track->getSample().isLoaded()))
    {
        // Nothing would end a held cue of a track without a sample.
        performNoteOff (key, true);
        return;
    }

    setCue (key, true);

    if (track != nullptr)
        track->setPreviewed (true, 60, velocity);
}

void TQPerformanceManager::performNoteOff (int key, bool force)
{
    const TQRenderLock::ScopedLockType cl (callbackLock);
    const TQRenderLock::ScopedLockType sl (lock);

    if (isSnapshotKey (key))
    {
        releaseSnapshot (key, force);
        return;
    }

    // A key that is not in effect has nothing to release.
    if ((! isCueKey (key) && ! isSequencerKey (key)) || ! isHeld (key))
        return;

    const int index = key % 12;
    bool keptBySnapshot = false;

    if (const auto active = activeSnapshot.load(); active >= 0)
    {
        const auto stored = slotFlags (active);
        keptBySnapshot = isCueKey (key) ? stored.cueFlags[(size_t) index] : stored.soloFlags[(size_t) index];
    }

    if (! keptBySnapshot)
    {
        if (isCueKey (key))
        {
            if (holdCue.load() && ! force)
                return;

            if (auto* track = session.getTrack (index))
                track->setPreviewed (false, 60, 0.0f);

            setCue (index, false);
        }
        else
        {
            if (holdSolo.load() && ! force)
                return;

            setSolo (index, false);
        }
    }

    heldKeys &= ~bitOf (key);

    if (playhead.isInPerformanceMode() && heldKeys == 0 && activeSnapshot.load() < 0)
        stopTransport();
}

void TQPerformanceManager::playSnapshot (int slot)
{
    TQActionManager::SlotFlags stored;

    if (performingInRender)
    {
        // The render plays the slot's patterns from this block on; the setters, the undo step
        // and the notifications of the recall follow on the message thread, which puts the
        // same patterns in place.
        const auto& published = actionManager.takePublishedSlot ((std::uint8_t) slot);
        stored = published.flags;

        if (stored.valid)
        {
            for (int i = 0; i < TQSession::numTracks; ++i)
                if (auto* track = session.getTrack (i))
                    track->playPatternAhead (published.patterns[(size_t) i]);

            post ({ Request::Kind::recall, (std::uint8_t) slot, 0.0f });
        }
    }
    else
    {
        stored = actionManager.getSlotFlags ((std::uint8_t) slot);

        // The recall restores no sound: nothing of it touches a file.
        if (stored.valid)
            actionManager.loadSnapshot ((std::uint8_t) slot);
    }

    activeSnapshot = slot;

    for (int i = 0; i <= 8; ++i)
    {
        if (i < numCueKeys)
            setCue (i, (stored.valid && stored.cueFlags[(size_t) i]) || isHeld (i));

        setSolo (i, (stored.valid && stored.soloFlags[(size_t) i]) || isHeld (i + allSequencersKey));
    }

    const bool retrigger = retriggerMode.load() && (! playhead.isSyncedToHost() || playhead.isInPerformanceMode());

    if (! playhead.isPlaying() && playhead.isInPerformanceMode())
        startTransport();
    else if (playhead.isPlaying() && retrigger)
        playhead.setPosition (0);

    if (retrigger)
    {
        for (int i = 0; i < TQSession::numTracks; ++i)
        {
            if (auto* track = session.getTrack (i))
                track->getRender().followPlayhead();   // taken in when the track next renders
        }
    }

    listeners.call (&Listener::performanceStateChanged);
}

void TQPerformanceManager::releaseSnapshot (int key, bool force)
{
    if (holdSnapshot.load() && ! force)
        return;

    const int slot = activeSnapshot.load();

    if (slot < 0 || key != slot + firstSnapshotKey)
        return;

    // The edits made while the snapshot was held go into its slot, unless it is locked; the
    // render hands the capture to the message thread.
    if (performingInRender)
        post ({ Request::Kind::storeEdits, (std::uint8_t) slot, 0.0f });
    else if (actionManager.isModifiedSinceSnapshotLoad() && ! actionManager.getSlotFlags ((std::uint8_t) slot).locked)
        actionManager.saveSnapshot ((std::uint8_t) slot);

    for (int i = 0; i <= 8; ++i)
    {
        if (i < numCueKeys)
            setCue (i, isHeld (i));

        setSolo (i, isHeld (i + allSequencersKey));
    }

    activeSnapshot = -1;

    if (playhead.isInPerformanceMode() && heldKeys == 0)
        stopTransport();

    listeners.call (&Listener::performanceStateChanged);
}

void TQPerformanceManager::startTransport()
{
    const TQRenderLock::ScopedLockType cl (callbackLock);
    playhead.setPosition (0);
    playhead.setPlaying (true, true);
}

void TQPerformanceManager::stopTransport()
{
    const TQRenderLock::ScopedLockType cl (callbackLock);

    if (playhead.isPlaying())
        playhead.setPlaying (false, false);
}

void TQPerformanceManager::setCue (int trackIndex, bool on)
{
    if (auto* flags = performanceFlags.load())
        flags->setPerformanceCue (trackIndex, on);
}

void TQPerformanceManager::setSolo (int index, bool on)
{
    if (auto* flags = performanceFlags.load())
        flags->setPerformanceSolo (index, on);
}

bool TQPerformanceManager::getCueFlag (int trackIndex) const noexcept
{
    auto* flags = performanceFlags.load();
    return flags != nullptr && flags->getPerformanceCue (trackIndex);
}

bool TQPerformanceManager::getSoloFlag (int index) const noexcept
{
    auto* flags = performanceFlags.load();
    return flags != nullptr && flags->getPerformanceSolo (index);
}

std::uint64_t TQPerformanceManager::getQueuedPresses() const
{
    const TQRenderLock::ScopedLockType sl (lock);
    std::uint64_t bits = 0;

    for (int i = 0; i < pendingEvents.size(); ++i)
    {
        const auto& e = pendingEvents[i];

        if (e.press && juce::isPositiveAndBelow (e.key, numKeys))
            bits |= std::uint64_t (1) << e.key;
    }

    return bits;
}

bool TQPerformanceManager::isKeyInEffect (int key) const noexcept
{
    const TQRenderLock::ScopedLockType sl (lock);
    return isHeld (key);
}

void TQPerformanceManager::samplePlaybackFinished (std::uint8_t track)
{
    performNoteOff ((int) track, true);
}

//==============================================================================
// The queue

void TQPerformanceManager::applyPendingEvents (bool force)
{
    if (! force && (! quantMode.load() || (numPendingEvents.load() == 0 && pendingSnapshot.load() == noPendingSnapshot)))
        return;

    if (isRenderSide())
    {
        // The render never waits: with this manager busy this moment, what is queued comes
        // at the next sixteenth.
        const TQRenderLock::ScopedTryLockType cl (callbackLock);

        if (! cl.isLocked())
            return;

        const TQRenderLock::ScopedTryLockType sl (lock);

        if (! sl.isLocked() || (! force && (! quantMode.load() || (pendingEvents.isEmpty() && pendingSnapshot.load() == noPendingSnapshot))))
            return;

        const auto wasInRender = performingInRender;
        performingInRender = true;
        applyPendingLocked();
        performingInRender = wasInRender;
        return;
    }

    const TQRenderLock::ScopedLockType cl (callbackLock);
    const TQRenderLock::ScopedLockType sl (lock);

    if (! force && (! quantMode.load() || (pendingEvents.isEmpty() && pendingSnapshot.load() == noPendingSnapshot)))
        return;

    applyPendingLocked();
}

void TQPerformanceManager::applyPendingLocked()
{
    const int snapshot = pendingSnapshot.load();

    if (snapshot >= 0 && snapshot < noPendingSnapshot)
        performNoteOn (snapshot + firstSnapshotKey, 1.0f);
    else if (snapshot == releaseActiveSnapshot)
        performNoteOff (activeSnapshot.load() + firstSnapshotKey, false);

    // Performing never queues: the queue stays as it is while it is walked.
    for (int i = 0; i < pendingEvents.size(); ++i)
    {
        const auto e = pendingEvents[i];

        if (e.press)
            performNoteOn (e.key, e.velocity);
        else
            performNoteOff (e.key, false);
    }

    pendingEvents.clear();
    numPendingEvents = 0;
    pendingSnapshot = noPendingSnapshot;
    listeners.call (&Listener::performanceStateChanged);
}

//==============================================================================
// Options

void TQPerformanceManager::setHoldCue (bool on)
{
    const TQRenderLock::ScopedLockType cl (callbackLock);
    const TQRenderLock::ScopedLockType sl (lock);

    if (holdCue.load() == on)
        return;

    holdCue = on;

    // The cues that only the hold kept go now; a key still down stays.
    if (! on)
        for (int key = 0; key <= numCueKeys; ++key)
            if (isHeld (key) && ! isPhysicallyDown (key))
                performNoteOff (key, false);

    listeners.call ([this] (Listener& l) { l.holdCueChanged (holdCue.load()); });
}

void TQPerformanceManager::setHoldSolo (bool on)
{
    const TQRenderLock::ScopedLockType cl (callbackLock);
    const TQRenderLock::ScopedLockType sl (lock);

    if (holdSolo.load() == on)
        return;

    holdSolo = on;

    if (! on)
        for (int key = allSequencersKey; key <= allSequencersKey + 8; ++key)
            if (isHeld (key) && ! isPhysicallyDown (key))
                performNoteOff (key, false);

    listeners.call ([this] (Listener& l) { l.holdSoloChanged (holdSolo.load()); });
}

void TQPerformanceManager::setHoldSnapshot (bool on)
{
    const TQRenderLock::ScopedLockType cl (callbackLock);
    const TQRenderLock::ScopedLockType sl (lock);

    if (holdSnapshot.load() == on)
        return;

    holdSnapshot = on;

    if (const int slot = activeSnapshot.load(); ! on && slot >= 0 && ! isPhysicallyDown (slot + firstSnapshotKey))
        performNoteOff (slot + firstSnapshotKey, false);

    listeners.call ([this] (Listener& l) { l.holdSnapshotChanged (holdSnapshot.load()); });
}

void TQPerformanceManager::setQuantMode (bool on)
{
    const TQRenderLock::ScopedLockType cl (callbackLock);
    const TQRenderLock::ScopedLockType sl (lock);

    if (quantMode.load() == on)
        return;

    quantMode = on;

    if (! on)
        applyPendingLocked();

    listeners.call ([this] (Listener& l) { l.quantModeChanged (quantMode.load()); });
}

void TQPerformanceManager::setRetriggerMode (bool on)
{
    const TQRenderLock::ScopedLockType cl (callbackLock);
    const TQRenderLock::ScopedLockType sl (lock);

    if (retriggerMode.load() == on)
        return;

    retriggerMode = on;

    if (! on)
        applyPendingLocked();

    listeners.call ([this] (Listener& l) { l.retriggerModeChanged (retriggerMode.load()); });
}

void TQPerformanceManager::setSnapshotAction (TQSnapshotAction action)
{
    snapshotAction = (std::uint8_t) action <= (std::uint8_t) TQSnapshotAction::clear ? action : TQSnapshotAction::none;
    listeners.call ([this] (Listener& l) { l.snapshotActionChanged (snapshotAction.load()); });
}

//==============================================================================
// Snapshots and keys

void TQPerformanceManager::clearSnapshot (std::uint8_t slot)
{
    if (slot >= TQActionManager::numSlots)
        return;

    const TQRenderLock::ScopedLockType cl (callbackLock);
    const TQRenderLock::ScopedLockType sl (lock);

    actionManager.resetSnapshot (slot);

    if (activeSnapshot.load() != (int) slot)
        return;

    // The flags belong to the keys while any is held; else they went with the snapshot.
    if (heldKeys == 0)
    {
        for (int i = 0; i <= 8; ++i)
        {
            if (i < numCueKeys)
                setCue (i, false);

            setSolo (i, false);
        }

        if (playhead.isInPerformanceMode())
            stopTransport();
    }

    activeSnapshot = -1;
    listeners.call (&Listener::snapshotCleared);
}

void TQPerformanceManager::clearAllSnapshots()
{
    const TQRenderLock::ScopedLockType cl (callbackLock);
    const TQRenderLock::ScopedLockType sl (lock);

    for (std::uint8_t slot = 0; slot < TQActionManager::numSlots; ++slot)
        clearSnapshot (slot);
}

void TQPerformanceManager::releaseAllKeys()
{
    const TQRenderLock::ScopedLockType cl (callbackLock);
    const TQRenderLock::ScopedLockType sl (lock);

    if (const int slot = activeSnapshot.load(); slot >= 0)
        performNoteOff (slot + firstSnapshotKey, true);

    // One forced release for each key in effect, lowest first; the walk is bounded, and
    // no key stays in effect after it.
    for (int key = 0; key < numKeys && heldKeys != 0; ++key)
        if (isHeld (key))
            performNoteOff (key, true);

    heldKeys = 0;

    pendingEvents.clear();
    numPendingEvents = 0;
    pendingSnapshot = noPendingSnapshot;

    const juce::SpinLock::ScopedLockType dl (deferredLock);
    deferred.clear();
}

//==============================================================================
// The stored options

namespace
{
    enum : std::uint32_t
    {
        holdCueId = 0x37bf3c72, holdSoloId = 0xbb6fc928, holdSnapshotId = 0x0bcffc57,
        quantModeId = 0x3f4f89ec, retriggerModeId = 0xe9b6144c, snapshotActionId = 0xc93abc9a
    };
}

void TQPerformanceManager::saveState (tqk::Writer& w)
{
    w.write (holdCueId, holdCue.load());
    w.write (holdSoloId, holdSolo.load());
    w.write (holdSnapshotId, holdSnapshot.load());
    w.write (quantModeId, quantMode.load());
    w.write (retriggerModeId, retriggerMode.load());
    w.write (snapshotActionId, (std::int32_t) snapshotAction.load());
}

void TQPerformanceManager::loadState (tqk::Reader& r)
{
    bool cue = false, solo = false, snapshot = false, quant = false, retrigger = false;
    std::int32_t action = 0;

    // Everything is read before anything is applied: a damaged element keeps the options.
    try
    {
        cue = r.readOr (holdCueId, false);
        solo = r.readOr (holdSoloId, false);
        snapshot = r.readOr (holdSnapshotId, false);
        quant = r.readOr (quantModeId, false);
        retrigger = r.readOr (retriggerModeId, false);
        action = r.readOr (snapshotActionId, (std::int32_t) 0);
    }
    catch (const std::exception&)
    {
        return;
    }

    setHoldCue (cue);
    setHoldSolo (solo);
    setHoldSnapshot (snapshot);
    setQuantMode (quant);
    setRetriggerMode (retrigger);

    // A value past the last action is none.
    setSnapshotAction (action >= 0 && action <= (std::int32_t) TQSnapshotAction::clear ? (TQSnapshotAction) action
                                                                                       : TQSnapshotAction::none);
}
