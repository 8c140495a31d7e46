#include "TQControlsManager.h"

#include "TQThreadRole.h"
#include "TQRenderLock.h"

#include "TQActionManager.h"
#include "TQPlayhead.h"
#include "TQSession.h"
#include "TQTrack.h"
#include "TQTrackRoll.h"
#include "tqkRealtimeScope.h"

#include <cmath>
#include <vector>

TQControlsManager::TQControlsManager (TQControlsHost& owner, TQActionManager& actions)
    : manager (owner),
      actionManager (actions)
{
    // Work queued on the audio thread wakes nobody there: the drainer looks at the flag.
    tqk::RealtimeQueueDrainer::add (*this, pendingFromOtherThread);
}

TQControlsManager::~TQControlsManager()
{
    // Nothing queued here may reach the host or the model after this.
    tqk::RealtimeQueueDrainer::remove (*this);
    TQRenderLock::dropDeferred (this);
    cancelPendingUpdate();
}

bool TQControlsManager::isMessageThread()
{
    return TQThreadRole::isMessageThread();
}

bool TQControlsManager::isTrackLockHeld() const
{
    if (manager.getPlayhead().getLock().isHeldByCurrentThread())
        return true;

    for (int i = 0; i < TQSession::numTracks; ++i)
        if (auto* t = manager.getTrack (i); t != nullptr && t->isLockHeldByCurrentThread())
            return true;

    return false;
}

//==============================================================================
void TQControlsManager::setHostParameters (TQHostParameters* parameters)
{
    hostParameters = parameters;

    if (parameters == nullptr)
        for (auto& e : echoes)
            e.order = 0;
}

void TQControlsManager::setValueNotifyingHost (TQExposedParameterId index, float value)
{
    if (hostParameters.load() == nullptr || ! juce::isPositiveAndBelow (index, TQHostParameters::numParameters)
         || ! std::isfinite (value))
        return;

    value = juce::jlimit (0.0f, 1.0f, value);

    if (isMessageThread() && ! isTrackLockHeld())
    {
        // A value still waiting for this parameter is older than this one; the others that
        // wait go first, so that the host hears the changes in the order they were made.
        dropQueuedEcho (index);
        flushEchoes();

        if (auto* p = hostParameters.load())
            p->sendValueToHost (index, value);

        return;
    }

    // The message thread inside a render lock sends it as soon as it lets go of the last one
    // (queueing would post a message, which allocates inside the lock).
    if (isMessageThread())
    {
        tqk::InlineCall later ([this, index, value] { setValueNotifyingHost (index, value); });

        if (TQRenderLock::deferWhileHeld (this, later))
            return;
    }

    queueEcho (index, value);
}

void TQControlsManager::beginChangeGesture (TQExposedParameterId index)
{
    jassert (isMessageThread());

    if (auto* p = hostParameters.load(); p != nullptr && juce::isPositiveAndBelow (index, TQHostParameters::numParameters))
    {
        flushEchoes();
        p->beginGesture (index);
    }
}

void TQControlsManager::endChangeGesture (TQExposedParameterId index)
{
    jassert (isMessageThread());

    if (auto* p = hostParameters.load(); p != nullptr && juce::isPositiveAndBelow (index, TQHostParameters::numParameters))
    {
        flushEchoes();
        p->endGesture (index);
    }
}

void TQControlsManager::queueEcho (TQExposedParameterId id, float value)
{
    // The value first, then its place: a flush that sees the place reads this value or a
    // later one, and a value that comes after its flush has a place again.
    auto& e = echoes[(size_t) id];
    e.value.store (value);

    auto order = echoCount.fetch_add (1) + 1;

    if (order == 0)   // the count wrapped round: 0 means none waits
        order = echoCount.fetch_add (1) + 1;

    e.order.store (order);

    if (isMessageThread())
        triggerAsyncUpdate();
    else
        tqk::RealtimeQueueDrainer::markPending (pendingFromOtherThread);
}

void TQControlsManager::dropQueuedEcho (TQExposedParameterId id)
{
    echoes[(size_t) id].order = 0;
}

void TQControlsManager::post (const Request& request)
{
    {
        const juce::SpinLock::ScopedLockType sl (queueLock);

        // A full queue (a host hammering a trigger) drops the newest request, unless that
        // ends a temporary randomisation: an end is never lost, or a track would stay on its
        // temporary pattern. It takes the place of the newest request that is no end, or of
        // an end repeated for the same track.
        if (requests.isFull() && ! (request.isRelease() && makeRoomForRelease()))
            return;

        requests.push (request);
    }

    if (isMessageThread())
        triggerAsyncUpdate();
    else
        tqk::RealtimeQueueDrainer::markPending (pendingFromOtherThread);
}

void TQControlsManager::dropWaitingHostSwitches()
{
    const juce::SpinLock::ScopedLockType sl (queueLock);

    for (int i = requests.size(); --i >= 0;)
        if (requests[i].kind == Request::temporary && requests[i].fromHost)
            requests.removeAt (i);
}

bool TQControlsManager::hasWaitingRequests() const
{
    const juce::SpinLock::ScopedLockType sl (queueLock);
    return requests.size() > 0;
}

bool TQControlsManager::makeRoomForRelease()
{
    int victim = requests.findLast ([] (const Request& r) { return ! r.isRelease(); });

    // Only ends are waiting: a later end for a track that an earlier one already ends adds
    // nothing, as no start comes between them.
    for (int i = requests.size(); --i > 0 && victim < 0;)
        for (int j = 0; j < i && victim < 0; ++j)
            if (requests[j].track == requests[i].track)
                victim = i;

    if (victim < 0)
        return false;

    requests.removeAt (victim);
    return true;
}

void TQControlsManager::handleAsyncUpdate()
{
    // The requests queued by now, in order; then the echoes, which hold no lock here.
    for (;;)
    {
        Request next;

        {
            const juce::SpinLock::ScopedLockType sl (queueLock);

            if (! requests.pop (next))
                break;
        }

        perform (next);
    }

    flushEchoes();
}

void TQControlsManager::flushEchoes()
{
    // Oldest first, one parameter at a time; one changed again meanwhile takes its new place.
    for (;;)
    {
        int oldest = -1;
        std::uint32_t oldestOrder = 0;

        for (int i = 0; i < (int) echoes.size(); ++i)
        {
            const auto o = echoes[(size_t) i].order.load();

            if (o != 0 && (oldest < 0 || o - oldestOrder > 0x80000000u))   // earlier, counting round a wrap
            {
                oldest = i;
                oldestOrder = o;
            }
        }

        if (oldest < 0)
            break;

        auto& e = echoes[(size_t) oldest];

        if (! e.order.compare_exchange_strong (oldestOrder, 0))
            continue;

        const auto value = e.value.load();

        if (auto* p = hostParameters.load())
            p->sendValueToHost (oldest, value);
    }
}

void TQControlsManager::perform (const Request& r)
{
    switch (r.kind)
    {
        case Request::roll:
            randomize (r.track, r.flag,
                       r.mode < 0 ? std::optional<TQDiceMode>() : std::optional<TQDiceMode> ((TQDiceMode) r.mode),
                       r.selection < 0 ? std::optional<TQGenerationSelection>()
                                       : std::optional<TQGenerationSelection> ((TQGenerationSelection) r.selection));
            break;

        case Request::triggerRoll:
            randomizeFromTrigger (r.track);
            break;

        case Request::temporary:
            setTemporarilyRandomForTrack (r.flag, (int) (std::int8_t) r.track, r.notify, r.fromHost);
            break;
    }
}

//==============================================================================
void TQControlsManager::randomize (std::uint8_t track, bool useAi, std::optional<TQDiceMode> mode,
                                   std::optional<TQGenerationSelection> selection)
{
    if (track > TQSession::numTracks)
        return;

    if (! isMessageThread())
    {
        Request r;
        r.kind = Request::roll;
        r.track = track;
        r.flag = useAi;
        r.mode = mode ? (std::int8_t) *mode : (std::int8_t) -1;
        r.selection = selection ? (std::int8_t) *selection : (std::int8_t) -1;
        post (r);
        return;
    }

    manager.rollTracks (track, useAi, mode.value_or (manager.getDiceMode()),
                        selection.value_or (manager.getGenerationSelection()));
}

void TQControlsManager::randomizeFromTrigger (std::uint8_t track)
{
    if (track > TQSession::numTracks)
        return;

    if (! isMessageThread())
    {
        Request r;
        r.kind = Request::triggerRoll;
        r.track = track;
        post (r);
        return;
    }

    const auto number = track == 0 ? manager.getSelectedTrack() : track;
    randomize (number, manager.isAnyGenreSelectedForAi());
}

//==============================================================================
template <typename Fn>
void TQControlsManager::forDesignatedTracks (std::uint8_t selected, Fn&& fn)
{
    for (int i = 0; i < TQSession::numTracks; ++i)
        if (selected == 0 || selected == i + 1)
            if (auto* t = manager.getTrack (i))
                fn (*t);
}

void TQControlsManager::randomizeLane (TQSequencerMode lane, bool notifyTrack)
{
    if ((std::uint8_t) lane > (std::uint8_t) TQSequencerMode::pan)
        return;

    actionManager.startAction();
    const auto selected = manager.getSelectedTrack();

    // New step lanes for all tracks share the linear group out afresh.
    if (lane == TQSequencerMode::steps && selected == 0)
        forDesignatedTracks (0, [] (TQTrack& t)
        {
            if (t.getSettings().isLinearGroupActive())
                t.resetKeepingLockedSteps();
        });

    forDesignatedTracks (selected, [lane, notifyTrack] (TQTrack& t)
    {
        switch (lane)
        {
            case TQSequencerMode::steps:   t.randomizeSteps (notifyTrack); break;
            case TQSequencerMode::density: t.randomizeDensity (notifyTrack); break;
            case TQSequencerMode::pitch:   t.randomizePitch (notifyTrack); break;
            case TQSequencerMode::volume:  t.randomizeVolume (notifyTrack); break;
            case TQSequencerMode::pan:     t.randomizePan (notifyTrack); break;
        }
    });

    actionManager.endAction();
}

void TQControlsManager::resetSelectedTab()
{
    const auto lane = manager.getSequencerMode();

    if ((std::uint8_t) lane > (std::uint8_t) TQSequencerMode::pan)
        return;

    // While the output notes are locked, the pitch lane's default is each track's fixed note.
    const bool fixedNotes = manager.getLockMidiOutputNotes();

    actionManager.startAction();

    forDesignatedTracks (manager.getSelectedTrack(), [lane, fixedNotes] (TQTrack& t)
    {
        const auto defaultPitch = fixedNotes ? t.getDice().fixedPitch() : (std::uint8_t) 60;

        // The step setters skip a locked track and locked steps themselves.
        for (std::uint8_t i = 0; i < TQTrackBase::numSteps; ++i)
        {
            const auto s = t.getStep (i);

            switch (lane)
            {
                case TQSequencerMode::steps:   if (s.active) t.setStepActive (i, false); break;
                case TQSequencerMode::density: if (s.density != 0) t.setStepDensity (i, 0); break;
                case TQSequencerMode::pitch:   t.setStepPitch (i, defaultPitch); break;
                case TQSequencerMode::volume:  if (s.volume != 100) t.setStepVolume (i, 100); break;
                case TQSequencerMode::pan:     if (s.pan != 0) t.setStepPan (i, 0); break;
            }
        }

        if (lane == TQSequencerMode::steps)
        {
            // The joins go too, also in a locked track.
            t.separateAllSteps();

            t.resetJoinGroups();
        }
    });

    actionManager.endAction();
}

namespace
{
    /** A step of track 1's grid in a track of the other grid. */
    int convertStep (int step, bool fromTriplet, bool toTriplet)
    {
        if (fromTriplet == toTriplet)
            return step;

        return toTriplet ? (int) std::round (step * 3 * 0.25) : (int) std::round (step * 4.0 / 3.0);
    }
}

void TQControlsManager::setRangeEnd (std::uint8_t step, bool start)
{
    const auto selected = manager.getSelectedTrack();
    auto* first = manager.getTrack (0);

    if (first == nullptr)
        return;

    const bool firstTriplet = first->getSettings().isTripletMode();

    forDesignatedTracks (selected, [&] (TQTrack& t)
    {
        // With all tracks selected, the step of track 1's grid is carried over to each track's own.
        const bool triplet = t.getSettings().isTripletMode();
        const int value = selected == 0 ? convertStep (step, firstTriplet, triplet) : (int) step;

        // A first step after the track's last step (32 from a controller at 127) leaves it alone.
        if (start)
            t.setRangeStart ((std::uint8_t) juce::jlimit (0, 255, value), true);
        else
            t.setRangeEnd ((std::uint8_t) juce::jlimit (0, (int) TQTrackBase::maxLastStep[triplet ? 1 : 0], value), true);
    });
}

void TQControlsManager::setFirstStep (std::uint8_t step)   { setRangeEnd (step, true); }
void TQControlsManager::setLastStep (std::uint8_t step)    { setRangeEnd (step, false); }

void TQControlsManager::eraseTrack (std::uint8_t trackIndex)
{
    auto* t = manager.getTrack (trackIndex);

    if (t == nullptr)
        return;

    actionManager.startAction();

    if (t->getSettings().isTrackLocked())
        t->setLockTrack (false);

    t->resetLockSteps();
    t->erase();
    actionManager.endAction();
}

void TQControlsManager::resetMixer()
{
    constexpr float defaultVolume = 0.9f;

    for (int i = 0; i < TQSession::numTracks; ++i)
    {
        if (auto* t = manager.getTrack (i))
        {
            // The track setters echo to the host themselves.
            if (t->getSettings().getVolume() != defaultVolume)
                t->setVolume (defaultVolume);

            if (t->getSettings().getPan() != 0)
                t->setPan (0);
        }
    }

    if (manager.getMasterVolume() != defaultVolume)
        manager.setMasterVolume (defaultVolume);
}

//==============================================================================
void TQControlsManager::setTemporarilyRandomForTrack (bool on, int track, bool notify, bool fromHost)
{
    if (track < -1 || track > TQSession::numTracks)
        return;

    if (! isMessageThread())
    {
        Request r;
        r.kind = Request::temporary;
        r.track = (std::uint8_t) (std::int8_t) track;
        r.flag = on;
        r.notify = notify;
        r.fromHost = fromHost;
        post (r);
        return;
    }

    applyTemporary (on, track, notify, fromHost);
}

void TQControlsManager::applyTemporary (bool on, int track, bool notify, bool fromHost)
{
    const auto number = (std::uint8_t) (track < 0 ? manager.getSelectedTrack() : track);
    std::vector<TQTrack*> affected;

    // The all-tracks switch shows the selected track's flag (track 1's when all are selected).
    const auto shownByAll = [this]
    {
        const auto selected = manager.getSelectedTrack();
        auto* t = manager.getTrack (selected == 0 ? 0 : selected - 1);
        return t != nullptr && t->getSettings().isTemporarilyRandom();
    };
    const bool allBefore = shownByAll();

    forDesignatedTracks (number, [&] (TQTrack& t)
    {
        if (t.getSettings().isTemporarilyRandom() == on)
            return;

        // A lock keeps a track from a new temporary pattern; one already playing always
        // goes back, even when the track was locked while it played.
        if (on && (t.getSettings().isTrackLocked() || t.getDice().isLaneLocked (TQSequencerMode::steps)))
            return;

        affected.push_back (&t);
    });

    if (on)
    {
        // Every pattern is backed up before anything is rolled: a roll may reset the other
        // tracks of a linear group, whose patterns must come back too.
        for (auto* t : affected)
            t->backUpPattern();

        // Temporary rolls stay out of the undo ring.
        for (auto* t : affected)
            manager.randomizeTemporarily ((std::uint8_t) (t->getIndex() + 1), manager.getDiceMode());
    }
    else
    {
        for (auto* t : affected)
            t->restoreBackedUpPattern();
    }

    for (auto* t : affected)
        t->setTemporarilyRandomFlag (on, notify);

    // The host hears of it even when no track changed.
    if (! fromHost)
        setValueNotifyingHost (temporaryAllId + number, on ? 1.0f : 0.0f);

    // The other switches that this one moved: each track's that the all-tracks switch
    // changed, and the all-tracks one when the track it shows changed; a host that wrote one
    // switch reads the others as they now are.
    if (number == 0)
    {
        for (auto* t : affected)
            setValueNotifyingHost (temporaryTrackId + t->getIndex(), on ? 1.0f : 0.0f);
    }
    else if (const bool allAfter = shownByAll(); allAfter != allBefore)
    {
        setValueNotifyingHost (temporaryAllId, allAfter ? 1.0f : 0.0f);
    }
}
