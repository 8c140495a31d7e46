#include "TQActionManager.h"

#include "TQSession.h"
#include "TQSettings.h"
#include "TQTrack.h"
#include "TQTrackState.h"
#include "tqkRealtimeScope.h"

#include <cmath>
#include <vector>

namespace
{
    int wrapRing (int i) noexcept
    {
        const auto m = i % TQActionManager::ringSize;
        return m < 0 ? m + TQActionManager::ringSize : m;
    }

    bool autosaveRemix()
    {
        return TQSettings::instance().autosaveRemix.load();
    }

    thread_local int temporaryEditDepth = 0;
}

//==============================================================================
TQActionManager::ScopedTemporaryEdit::ScopedTemporaryEdit() noexcept    { ++temporaryEditDepth; }
TQActionManager::ScopedTemporaryEdit::~ScopedTemporaryEdit() noexcept   { --temporaryEditDepth; }
bool TQActionManager::ScopedTemporaryEdit::isActive() noexcept          { return temporaryEditDepth > 0; }

//==============================================================================
TQActionManager::TQActionManager (TQMix& owner, const TQRenderLock& renderLock)
    : manager (owner),
      callbackLock (renderLock)
{
    tqk::RealtimeQueueDrainer::add (*this, flushRequested);

    // Created here, on the message thread, so that an action on the audio thread never is
    // the first to ask for the settings (which reads their file).
    TQSettings::instance();

    const TQRenderLock::ScopedLockType sl (lock);
    publishAllSlots();
}

TQActionManager::~TQActionManager()
{
    tqk::RealtimeQueueDrainer::remove (*this);
    cancelPendingUpdate();
}

TQStateRecord& TQActionManager::record (Bank b, std::uint8_t index)
{
    return b == Bank::ring ? ring[(size_t) (index % ringSize)] : bank[(size_t) (index % numSlots)];
}

bool TQActionManager::ignoresBracket() const
{
    return ScopedTemporaryEdit::isActive() || (applying && applyingThread == juce::Thread::getCurrentThreadId());
}

//==============================================================================
// Capture

void TQActionManager::capturePlain (TQStateRecord& r, bool forRing)
{
    auto& playhead = manager.getPlayhead();
    r.masterVolume = manager.getMasterVolume();

    if (forRing)
    {
        if (! playhead.isSyncedToHost() && TQPlayhead::isValidTempo (playhead.getTempo()))
            r.tempo = playhead.getTempo();

        r.manualTrigger = playhead.isInPerformanceMode();
    }

    for (int i = 0; i < TQSession::numTracks; ++i)
    {
        auto* t = manager.getTrack (i);

        if (t == nullptr)
            continue;

        auto& s = r.tracks[(size_t) i];

        // A temporarily randomised pattern only plays while it is held: the pattern it
        // stands in for is the one recorded.
        const auto pattern = t->getRecordedPattern();
        s.steps = pattern.steps;
        s.rangeStart = pattern.range.start;
        s.rangeEnd = pattern.range.end;
        s.joinGroups = pattern.joinGroups;
        s.quantization = t->getSettings().getQuantization();
        s.shuffle = t->getSettings().getShuffle();
        s.volume = t->getSettings().getVolume();
        s.pan = t->getSettings().getPan();
        s.infinity = t->getSettings().isInfinityOn();
        s.infinityTimes = t->getSettings().getInfinityTimes();
        s.scaleId = t->getDice().getPitchScale().id;

        for (size_t lane = 0; lane < s.diceLaneLocks.size(); ++lane)
            s.diceLaneLocks[lane] = t->getDice().isLaneLocked ((TQSequencerMode) lane);

        s.lockTrack = t->getSettings().isTrackLocked();
        s.solo = t->getSettings().isSolo();
        s.mute = t->getSettings().isMuted();
        s.delay = t->getSettings().getDelay();
        s.tune = t->getSettings().getTune();
        s.filterFrequency = t->getSettings().getCutoff();
        s.filterResonance = t->getSettings().getResonance();
        s.filterActive = t->getSettings().isFilterActive();
        s.filterType = t->getSettings().getFilterType();

        auto& sample = t->getSample();
        s.reverse = sample.isReversed();
        s.sampleParametersLocked = sample.getLockParams();

        const auto window = sample.getWindow();
        s.sampleStart = window.start;
        s.sampleEnd = window.end;
        s.fadeIn = window.fadeIn;
        s.fadeOut = window.fadeOut;
    }

    if (! forRing)
        manager.getPerformanceFlags (r.cueFlags, r.soloFlags);

    r.valid = true;
}

void TQActionManager::captureFiles (TQStateRecord& r)
{
    for (int i = 0; i < TQSession::numTracks; ++i)
        if (auto* t = manager.getTrack (i))
            r.tracks[(size_t) i].sampleFile = t->getSample().getFileToSave();

    r.filesPending = false;
}

void TQActionManager::captureInto (TQStateRecord& r, bool forRing)
{
    capturePlain (r, forRing);

    if (tqk::RealtimeScope::isActive())
    {
        // The audio thread copies no strings: the files are taken on the message thread,
        // before anything reads this record. Until then they change nowhere else.
        r.filesPending = true;
        tqk::RealtimeQueueDrainer::markPending (flushRequested);
        return;
    }

    captureFiles (r);
}

void TQActionManager::flushPendingFiles()
{
    if (tqk::RealtimeScope::isActive())
        return;

    for (auto& r : ring)
        if (r.filesPending)
            captureFiles (r);

    for (auto& r : bank)
        if (r.filesPending)
            captureFiles (r);
}

void TQActionManager::handleAsyncUpdate()
{
    const TQRenderLock::ScopedLockType sl (lock);
    flushPendingFiles();
}

void TQActionManager::captureState (Bank b, std::uint8_t index)
{
    const TQRenderLock::ScopedLockType sl (lock);
    flushPendingFiles();
    captureInto (record (b, index), b == Bank::ring);

    if (b == Bank::snapshots)
        publishSlot ((std::uint8_t) (index % numSlots));
}

//==============================================================================
// Apply

void TQActionManager::applyState (Bank b, std::uint8_t index)
{
    TQStateRecord copy;

    {
        const TQRenderLock::ScopedLockType sl (lock);
        flushPendingFiles();
        copy = record (b, index);
    }

    if (copy.valid)
        applyRecord (copy, b == Bank::ring);
}

void TQActionManager::applyRecord (const TQStateRecord& r, bool forRing)
{
    {
        // An audio block sees the record's pattern and mix whole or not at all.
        const TQRenderLock::ScopedLockType cl (callbackLock);
        const TQRenderLock::ScopedLockType sl (lock);
        applyPlainHeld (r, forRing);
    }

    // The sound loads files and starts pool jobs: with no render lock held.
    if (forRing)
        applySound (r);
}

void TQActionManager::applyPlainHeld (const TQStateRecord& r, bool forRing)
{
    const auto wasApplying = applying;
    const auto previousThread = applyingThread;
    applying = true;
    applyingThread = juce::Thread::getCurrentThreadId();

    applyPlain (r, forRing);

    applying = wasApplying;
    applyingThread = previousThread;
}

void TQActionManager::applyPlain (const TQStateRecord& r, bool forRing)
{
    auto& playhead = manager.getPlayhead();

    if (forRing && ! playhead.isSyncedToHost() && TQPlayhead::isValidTempo (r.tempo))
        playhead.setTempo (r.tempo);

    if (std::isfinite (r.masterVolume) && r.masterVolume != manager.getMasterVolume())
        manager.setMasterVolume (r.masterVolume);

    if (forRing)
        playhead.setPerformanceMode (r.manualTrigger);

    for (int i = 0; i < TQSession::numTracks; ++i)
    {
        auto* track = manager.getTrack (i);

        if (track == nullptr)
            continue;

        auto& t = *track;
        const auto& s = r.tracks[(size_t) i];

        // The render hears the recalled pattern whole, never a part of it.
        const TQTrackBase::PatternBatch batch (t);

        // The note length first: switching the triplet grid rescales the range and separates
        // the joins, which the recorded steps then bring back as they were.
        if (s.quantization != t.getSettings().getQuantization() && ! t.getSettings().isTrackLocked())
            t.setQuantization (juce::jmin<TQNoteLength> (s.quantization, TQPlayhead::numNoteLengths - 1), true, false);

        if (s.shuffle != t.getSettings().getShuffle() && ! t.getSettings().isTrackLocked())
            t.setShuffle (s.shuffle);

        t.setJoinGroups (s.joinGroups);
        t.loadPattern (s.steps, ! forRing);

        // The range belongs to the record also on a locked track.
        t.setRangeEvenIfLocked ({ juce::jmin (s.rangeStart, s.rangeEnd), juce::jmax (s.rangeStart, s.rangeEnd) });

        t.setVolume (s.volume);
        t.setPan (s.pan);
        t.setLockTrack (s.lockTrack);
        t.setSolo (s.solo);
        t.setMute (s.mute);

        if (s.delay != t.getSettings().getDelay() && ! t.getSettings().isTrackLocked())
            t.setDelay ((double) s.delay);

        t.getDice().setLockSteps (s.diceLaneLocks[0]);
        t.getDice().setLockDensity (s.diceLaneLocks[1]);
        t.getDice().setLockPitch (s.diceLaneLocks[2]);
        t.getDice().setLockVolume (s.diceLaneLocks[3]);
        t.getDice().setLockPan (s.diceLaneLocks[4]);
        t.getDice().setPitchScaleId (s.scaleId);
    }
}

void TQActionManager::applySound (const TQStateRecord& r)
{
    for (int i = 0; i < TQSession::numTracks; ++i)
    {
        auto* track = manager.getTrack (i);

        if (track == nullptr)
            continue;

        auto& t = *track;
        auto& sample = t.getSample();
        const auto& s = r.tracks[(size_t) i];

        // A missing file gives the missing-samples popup and keeps the sample it had.
        if (s.sampleFile.isEmpty())
            sample.clearFile();
        else
            sample.loadFile (s.sampleFile, false);

        // The same way as a loaded state gives it.
        t.applySound ({ s.sampleStart, s.sampleEnd, s.fadeIn, s.fadeOut, s.reverse, s.sampleParametersLocked, s.tune,
                        s.filterFrequency, s.filterResonance, s.filterType, s.filterActive });

        t.setInfinity (s.infinity, true);
        t.setInfinityTimes (juce::jmax<std::uint8_t> (1, s.infinityTimes), true);
    }
}

//==============================================================================
// The bracket

void TQActionManager::startAction()
{
    openAction();
}

bool TQActionManager::isParticipant (juce::Thread::ThreadID thread) const noexcept
{
    for (int i = 0; i < numParticipants; ++i)
        if (participants[(size_t) i] == thread)
            return true;

    return false;
}

bool TQActionManager::openAction()
{
    const TQRenderLock::ScopedLockType sl (lock);

    if (ignoresBracket())
        return false;

    const auto me = juce::Thread::getCurrentThreadId();

    // Actions do not nest: a start inside an open action joins it, and another thread that
    // joins keeps the action open until its own end.
    if (actionOpen)
    {
        if (! isParticipant (me) && numParticipants < (int) participants.size())
            participants[(size_t) numParticipants++] = me;

        return false;
    }

    flushPendingFiles();
    actionOpen = true;
    participants[0] = me;
    numParticipants = 1;
    modifiedSinceSnapshotLoad = true;

    if (currentSnapshot != noSnapshot && ! autosaveRemix())
    {
        currentSnapshot = noSnapshot;
        listeners.call (&Listener::currentSnapshotChanged);
    }

    dropRedoEntries();
    captureInto (ring[(size_t) ringIndex], true);
    return true;
}

void TQActionManager::dropRedoEntries()
{
    while (redoCount > 0)
    {
        ring[(size_t) ringIndex].valid = false;
        ringIndex = wrapRing (ringIndex - 1);
        --redoCount;
    }
}

void TQActionManager::endAction()
{
    const TQRenderLock::ScopedLockType sl (lock);
    const auto me = juce::Thread::getCurrentThreadId();

    if (ignoresBracket() || ! actionOpen || ! isParticipant (me))
        return;

    for (int i = 0; i < numParticipants; ++i)
    {
        if (participants[(size_t) i] == me)
        {
            participants[(size_t) i] = participants[(size_t) --numParticipants];
            break;
        }
    }

    if (numParticipants == 0)
        closeAction();
}

void TQActionManager::closeAction()
{
    if (! actionOpen)
        return;

    actionOpen = false;
    numParticipants = 0;

    if (currentSnapshot != noSnapshot && autosaveRemix())
        saveSnapshotLocked (currentSnapshot);

    ringIndex = wrapRing (ringIndex + 1);
}

void TQActionManager::undo()
{
    TQStateRecord target;

    {
        // The target is chosen and its plain part applied in one hold of both locks: no
        // bracket of another thread comes between the two and moves the ring under it.
        const TQRenderLock::ScopedLockType cl (callbackLock);
        const TQRenderLock::ScopedLockType sl (lock);
        flushPendingFiles();
        closeAction();

        const auto t = wrapRing (ringIndex - redoCount - 1);

        if (! ring[(size_t) t].valid || redoCount >= ringSize - 1)
            return;

        if (redoCount == 0)
            captureInto (ring[(size_t) ringIndex], true);

        ++redoCount;
        target = ring[(size_t) t];
        applyPlainHeld (target, true);
    }

    // The sound loads files and starts pool jobs: with no render lock held.
    applySound (target);
}

void TQActionManager::redo()
{
    TQStateRecord target;

    {
        const TQRenderLock::ScopedLockType cl (callbackLock);
        const TQRenderLock::ScopedLockType sl (lock);
        flushPendingFiles();
        closeAction();

        if (redoCount <= 0)
            return;

        --redoCount;
        target = ring[(size_t) wrapRing (ringIndex - redoCount)];
        applyPlainHeld (target, true);
    }

    applySound (target);
}

bool TQActionManager::canUndo() const
{
    const TQRenderLock::ScopedLockType sl (lock);
    return redoCount < ringSize - 1 && ring[(size_t) wrapRing (ringIndex - redoCount - 1)].valid;
}

bool TQActionManager::canRedo() const
{
    const TQRenderLock::ScopedLockType sl (lock);
    return redoCount > 0;
}

//==============================================================================
// The snapshot bank

void TQActionManager::saveSnapshotLocked (std::uint8_t slot)
{
    captureInto (bank[slot], false);
    bank[slot].saved = true;
    publishSlot (slot);
    currentSnapshot = slot;
    listeners.call (&Listener::currentSnapshotChanged);
    listeners.call (&Listener::snapshotChanged, slot);
}

void TQActionManager::saveSnapshot (std::uint8_t slot)
{
    if (slot >= numSlots)
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    flushPendingFiles();
    saveSnapshotLocked (slot);
}

void TQActionManager::loadSnapshot (std::uint8_t slot)
{
    if (slot >= numSlots)
        return;

    // The whole recall holds the callback lock and then the manager's lock, so that no other
    // thread's bracket starts or ends in the middle of it.
    const TQRenderLock::ScopedLockType cl (callbackLock);
    const TQRenderLock::ScopedLockType sl (lock);

    // A recall never restores the sound: the copy leaves out the files, so that the audio
    // thread (performance keys) copies no strings.
    TQStateRecord copy;

    {
        const auto& r = bank[slot];

        if (! r.valid)
            return;

        copy.valid = true;
        copy.masterVolume = r.masterVolume;
        copy.cueFlags = r.cueFlags;
        copy.soloFlags = r.soloFlags;

        for (size_t t = 0; t < copy.tracks.size(); ++t)
            static_cast<TQTrackStateValues&> (copy.tracks[t]) = r.tracks[t];
    }

    // An action that only other threads hold open (a drag on screen while a snapshot key is
    // played) is never joined: it ends here as the step it has made so far, and goes on
    // after the recall as a step of its own, which its threads' ends close as before.
    const auto me = juce::Thread::getCurrentThreadId();
    std::array<juce::Thread::ThreadID, 8> others {};
    int numOthers = 0;

    if (actionOpen && ! isParticipant (me) && ! ignoresBracket())
    {
        others = participants;
        numOthers = numParticipants;
        closeAction();
    }

    const bool opened = openAction();
    applyRecord (copy, false);

    // The recall is an undo step of its own, so that undo brings back the pattern it
    // replaced; it autosaves nothing (the slot it leaves keeps what it held).
    if (opened && actionOpen)
    {
        actionOpen = false;
        numParticipants = 0;
        ringIndex = wrapRing (ringIndex + 1);
    }

    currentSnapshot = slot;
    modifiedSinceSnapshotLoad = false;
    listeners.call (&Listener::currentSnapshotChanged);

    if (numOthers > 0 && ! actionOpen)
    {
        // The rest of the interrupted action starts from the recalled state; it leaves the
        // recalled slot current until an edit of its own is made.
        dropRedoEntries();
        captureInto (ring[(size_t) ringIndex], true);
        actionOpen = true;
        participants = others;
        numParticipants = numOthers;
    }
}

void TQActionManager::resetSnapshotLocked (std::uint8_t slot)
{
    auto& r = bank[slot];

    if (! r.valid && ! r.locked)
        return;

    r.valid = false;
    r.locked = false;
    publishSlot (slot);

    if (currentSnapshot == slot)
    {
        currentSnapshot = noSnapshot;
        listeners.call (&Listener::currentSnapshotChanged);
    }

    listeners.call (&Listener::snapshotChanged, slot);
}

void TQActionManager::resetSnapshot (std::uint8_t slot)
{
    if (slot >= numSlots)
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    resetSnapshotLocked (slot);
}

void TQActionManager::reset()
{
    const TQRenderLock::ScopedLockType sl (lock);
    ringIndex = 0;
    redoCount = 0;
    actionOpen = false;
    numParticipants = 0;

    for (auto& r : ring)
        r.valid = false;

    for (auto& r : bank)
    {
        r.valid = false;
        r.locked = false;
    }

    publishAllSlots();
    currentSnapshot = noSnapshot;
    ++numResets;
    listeners.call (&Listener::currentSnapshotChanged);
}

void TQActionManager::moveSnapshot (std::uint8_t from, std::uint8_t to)
{
    if (from >= numSlots || to >= numSlots || from == to)
        return;

    const TQRenderLock::ScopedLockType sl (lock);

    // An empty slot has nothing to move: dropping it on a filled one must not wipe that.
    if (! bank[from].valid)
        return;

    flushPendingFiles();
    const bool wasLocked = bank[to].locked;
    bank[to] = bank[from];
    bank[to].locked = wasLocked;
    bank[to].saved = true;
    bank[from].valid = false;
    publishSlot (from);
    publishSlot (to);

    if (currentSnapshot == from)
    {
        currentSnapshot = to;
        listeners.call (&Listener::currentSnapshotChanged);
    }

    listeners.call (&Listener::snapshotChanged, from);
    listeners.call (&Listener::snapshotChanged, to);
}

void TQActionManager::generateSnapshot (std::uint8_t slot)
{
    if (slot >= numSlots)
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    flushPendingFiles();

    if (currentSnapshot == slot)
    {
        currentSnapshot = noSnapshot;
        listeners.call (&Listener::currentSnapshotChanged);
    }

    auto& r = bank[slot];
    captureInto (r, false);
    r.saved = false;

    for (int i = 0; i < TQSession::numTracks; ++i)
    {
        auto* t = manager.getTrack (i);

        if (t == nullptr)
            continue;

        // The grouped tracks share out the steps of the slot: each one's free steps are those
        // that no other grouped track plays in the slot, as remixed so far.
        std::uint32_t mask = 0;

        if (t->getSettings().isLinearGroupActive())
        {
            mask = 0xffffffffu;

            for (int o = 0; o < TQSession::numTracks; ++o)
            {
                auto* other = manager.getTrack (o);

                if (o == i || other == nullptr || ! other->getSettings().isLinearGroupActive())
                    continue;

                for (int k = 0; k < TQTrackBase::numSteps; ++k)
                    if (r.tracks[(size_t) o].steps[(size_t) k].active)
                        mask &= ~(1u << k);
            }
        }

        t->remixPattern (r.tracks[(size_t) i].steps.data(), mask);
    }

    r.cueFlags = {};
    r.soloFlags = {};
    publishSlot (slot);
    listeners.call (&Listener::snapshotChanged, slot);
}

void TQActionManager::generateAllSnapshots()
{
    for (std::uint8_t slot = 0; slot < numSlots; ++slot)
    {
        bool locked = false;

        {
            const TQRenderLock::ScopedLockType sl (lock);
            locked = bank[slot].locked;
        }

        if (! locked)
            generateSnapshot (slot);
    }
}

void TQActionManager::setSnapshotLocked (std::uint8_t slot, bool locked)
{
    if (slot >= numSlots)
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    bank[slot].locked = locked;
    publishSlot (slot);
}

TQStateRecord TQActionManager::getRecord (Bank b, std::uint8_t index) const
{
    const TQRenderLock::ScopedLockType sl (lock);
    return const_cast<TQActionManager*> (this)->record (b, index);
}

TQActionManager::SlotFlags TQActionManager::getSlotFlags (std::uint8_t slot) const
{
    SlotFlags flags;

    if (slot >= numSlots)
        return flags;

    const TQRenderLock::ScopedLockType sl (lock);
    return flagsOf (bank[slot]);
}

TQActionManager::SlotFlags TQActionManager::flagsOf (const TQStateRecord& r) noexcept
{
    SlotFlags flags;
    flags.valid = r.valid;
    flags.saved = r.saved;
    flags.locked = r.locked;
    flags.cueFlags = r.cueFlags;
    flags.soloFlags = r.soloFlags;
    return flags;
}

void TQActionManager::publishSlot (std::uint8_t slot) noexcept
{
    if (slot >= numSlots)
        return;

    auto& box = (*mailboxes)[slot];
    auto& copy = box.copies[box.backCopy];
    const auto& r = bank[slot];
    copy.flags = flagsOf (r);

    // As the recall leaves each track: the recorded steps and joins, the range in order.
    for (size_t t = 0; t < copy.patterns.size(); ++t)
    {
        const auto& s = r.tracks[t];
        copy.patterns[t] = { s.steps, s.joinGroups, { juce::jmin (s.rangeStart, s.rangeEnd), juce::jmax (s.rangeStart, s.rangeEnd) } };
    }

    box.backCopy = (std::uint8_t) (box.middleCopy.exchange ((std::uint8_t) (box.backCopy | SlotMailbox::newerBit), std::memory_order_acq_rel) & 3);
}

void TQActionManager::publishAllSlots() noexcept
{
    for (std::uint8_t slot = 0; slot < numSlots; ++slot)
        publishSlot (slot);
}

const TQActionManager::PublishedSlot& TQActionManager::takePublishedSlot (std::uint8_t slot) noexcept
{
    auto& box = (*mailboxes)[slot % numSlots];

    if ((box.middleCopy.load (std::memory_order_relaxed) & SlotMailbox::newerBit) != 0)
        box.frontCopy = (std::uint8_t) (box.middleCopy.exchange (box.frontCopy, std::memory_order_acq_rel) & 3);

    return box.copies[box.frontCopy];
}

std::uint8_t TQActionManager::getCurrentSnapshot() const
{
    const TQRenderLock::ScopedLockType sl (lock);
    return currentSnapshot;
}

//==============================================================================
// The bank in a stored state

void TQActionManager::serializeSnapshots (tqk::Writer& writer)
{
    // Copied under the lock, written after it: every slot's flags, and the whole record only
    // of the slots that hold a state. The room for those is made before the lock is taken,
    // so that copying them in allocates nothing.
    std::array<TQSnapshotState::SlotFlags, numSlots> flags;
    std::vector<TQStateRecord> held;
    held.reserve ((size_t) numSlots);

    {
        const TQRenderLock::ScopedLockType sl (lock);

        for (size_t slot = 0; slot < (size_t) numSlots; ++slot)
        {
            const auto& r = bank[slot];
            flags[slot] = { r.saved, r.locked, r.valid };

            if (r.valid)
                held.push_back (r);
        }
    }

    TQSnapshotState::write (writer, flags, held);
}

void TQActionManager::installSnapshots (const TQSnapshotState::StoredBank& stored)
{
    const TQRenderLock::ScopedLockType sl (lock);

    for (std::uint8_t slot = 0; slot < numSlots; ++slot)
    {
        auto& r = bank[slot];
        const auto& in = stored.slots[slot];
        const bool wasFilled = r.valid;

        if (stored.failed[slot])
        {
            // A damaged slot is emptied and unlocked; its saved flag stays as it was read.
            if (stored.flagsRead[slot])
            {
                r.saved = in.saved;
                r.locked = in.locked;
                r.valid = in.valid;
            }

            resetSnapshotLocked (slot);
            listeners.call (&Listener::snapshotChanged, slot);
            continue;
        }

        r.saved = in.saved;
        r.locked = in.locked;
        r.valid = in.valid;

        if (in.valid && in.tracks != nullptr)
        {
            r.masterVolume = in.masterVolume;
            r.soloFlags = in.soloFlags;
            r.cueFlags = in.cueFlags;

            for (size_t t = 0; t < r.tracks.size(); ++t)
            {
                auto& s = r.tracks[t];
                const auto& read = (*in.tracks)[t];
                const auto filter = std::make_tuple (s.filterFrequency, s.filterResonance, s.filterActive, s.filterType);
                static_cast<TQTrackStateValues&> (s) = read;   // the file is not stored: kept as it was
                std::tie (s.filterFrequency, s.filterResonance, s.filterActive, s.filterType) = filter;

                // Not stored either: the dice of the track as it is now.
                if (auto* track = manager.getTrack ((int) t))
                {
                    s.scaleId = track->getDice().getPitchScale().id;

                    for (size_t lane = 0; lane < s.diceLaneLocks.size(); ++lane)
                        s.diceLaneLocks[lane] = track->getDice().isLaneLocked ((TQSequencerMode) lane);
                }
            }

            listeners.call (&Listener::snapshotChanged, slot);
        }
        else if (wasFilled)
        {
            listeners.call (&Listener::snapshotChanged, slot);
        }
    }

    publishAllSlots();
    currentSnapshot = noSnapshot;
    listeners.call (&Listener::currentSnapshotChanged);
}

void TQActionManager::deserializeSnapshots (tqk::Reader& reader)
{
    const auto stored = TQSnapshotState::read (reader);
    installSnapshots (*stored);
}
