/*
 * Carries out the actions that MIDI keys and controllers have been assigned to, choosing for each
 * request the thread it may run on. A request enters through performLearnedAction and is either
 * performed at once or put into the queue, which handleAsyncUpdate empties on the message thread.
 * The render performs a request itself only when the queue is empty and the track's lock is free
 * at that moment. Both ways end in perform, which finds the method for the id in one table and
 * runs it on an Action built for that single request. What the actions change lives in the
 * session, its parts and its tracks.
 */
#include "TQMidiLearnActions.h"

#include "TQThreadRole.h"
#include "TQActionManager.h"
#include "TQControlsManager.h"
#include "TQPerformanceManager.h"
#include "TQSampleManager.h"
#include "TQMidiLearnAction.h"
#include "TQPlayhead.h"
#include "TQTrack.h"
#include "tqkRealtimeScope.h"

namespace
{
    // The counts in the table of Action::find add up to 118, and the performance quantization,
    // which has no entry there, makes 119. A change in the number of actions stops the build here;
    // the table then needs the same change, since an id without an entry does nothing.
    static_assert (TQMidiLearn::midiLearnActions.size() == 119);

    bool isMessageThread()
    {
        return TQThreadRole::isMessageThread();
    }

    /** trunc (range × v / 127), the product in single precision. */
    int scaled (int range, std::uint8_t v) noexcept
    {
        // The cast drops the fraction, so the full range is reached only at 127: scaled (100, 64)
        // is 50.39 and gives 50, scaled (100, 126) gives 99. The result stays within the range
        // because performLearnedAction has capped v at 127.
        return (int) ((float) range * (float) v / 127.0f);
    }

    // These numbers are also what the editor's panels are asked for and answer with, so both sides
    // must agree on them.
    constexpr std::uint8_t sequencerPanel = 0, mixerPanel = 1, sampleEditorPanel = 2;

    /** The slot of an action whose controller sets a level (the value alone says what it
        does, whatever came before), or -1. */
    int levelSlot (std::uint16_t actionId, bool fromController) noexcept
    {
        using Id = TQMidiLearnActionId;
        const auto id = static_cast<Id> (actionId);

        // A key acts through its press and its release, and often flips what it finds, so its
        // requests cannot be reduced to a latest value.
        if (! fromController)
            return -1;

        switch (id)
        {
            case Id::infinityStep: case Id::complexity: case Id::quantization: case Id::trackDelay:
            case Id::shuffle: case Id::firstStep: case Id::lastStep: case Id::volumeMaster:
            case Id::startSample: case Id::endSample: case Id::filterFrequency: case Id::filterResonance:
                return TQMidiLearn::findMidiLearnSlot (id);

            default:
                break;
        }

        // Pan and volume are groups of consecutive ids, one for each track, so they are tested as
        // groups and not as single cases.
        if (TQMidiLearn::trackIndexIn (id, Id::panTrack1) >= 0 || TQMidiLearn::trackIndexIn (id, Id::volumeTrack1) >= 0)
            return TQMidiLearn::findMidiLearnSlot (id);

        return -1;
    }
}

TQMidiLearnActions::TQMidiLearnActions (Session& owner, Parts partsOfSession)
    : session (owner), parts (partsOfSession)
{
    // The render does not call triggerAsyncUpdate; it marks this flag instead, and the drainer has
    // to know the flag for such requests to be picked up.
    tqk::RealtimeQueueDrainer::add (*this, pendingFromOtherThread);
}

TQMidiLearnActions::~TQMidiLearnActions()
{
    // Leaving the drainer comes first: after that it can no longer start an update here, so the
    // cancel that follows is final and no update is pending when the object goes.
    tqk::RealtimeQueueDrainer::remove (*this);
    cancelPendingUpdate();
}

void TQMidiLearnActions::performLearnedAction (std::uint16_t id, std::uint8_t value, bool fromController, bool toggle)
{
    // The cap keeps every scaled result in its range: a value of 200 would otherwise turn a 0 to
    // 100 setting into 157.
    const Request r { id, (std::uint8_t) juce::jmin<int> (value, 127), fromController, toggle };
    const auto action = static_cast<TQMidiLearnActionId> (id);

    // On the message thread the request is performed before this call returns, without passing
    // through the queue.
    if (isMessageThread())
    {
        perform (r);
        return;
    }

    // The tests run from left to right and stop at the first that fails, so the track lock is
    // tried only for an action allowed in the render and only with an empty queue. Whichever test
    // fails, the request is posted and not lost.
    if (tqk::RealtimeScope::isActive())
    {
        // The render performs only what needs no lock that another thread may hold, and
        // nothing ahead of what it queued before.
        if (! (TQMidiLearn::runsInRender (action) && ! queue.hasWaiting() && performInRender (r)))
            post (r);

        return;
    }

    // Another thread, such as one that delivers MIDI input, may wait for a lock, so it performs
    // the request itself unless the action belongs to the message thread.
    if (TQMidiLearn::runsOnMessageThread (action))
        post (r);
    else
        perform (r);
}

// Returns true when the request is dealt with and false when the track's lock was not free, in
// which case the caller posts it.
bool TQMidiLearnActions::performInRender (const Request& r)
{
    using Id = TQMidiLearnActionId;
    const auto id = static_cast<Id> (r.id);
    int trackIndex = -1;

    // The groups do not overlap, so at most one gives an index; the test on trackIndex keeps that
    // index from being overwritten by the groups after it.
    for (auto first : { Id::trackSolo1, Id::trackMute1, Id::panTrack1, Id::volumeTrack1 })
        if (trackIndex < 0)
            trackIndex = TQMidiLearn::trackIndexIn (id, first);

    auto* track = session.getTrack (trackIndex);

    // Without a track there is nothing to perform now or later, so this counts as done and the
    // request is not queued.
    if (track == nullptr)
        return true;

    // The setters take the track lock again, which is then ours already.
    return track->tryHoldingLock ([this, &r] { perform (r); });
}

// Queues a request and wakes the reader only if the queue says that it needs one. The slot from
// levelSlot goes along with the value, and -1 marks a request that must be kept as it is.
void TQMidiLearnActions::post (const Request& r)
{
    if (! queue.needsReader (queue.post (r, levelSlot (r.id, r.fromController), r.value)))
        return;

    if (tqk::RealtimeScope::isActive())
        tqk::RealtimeQueueDrainer::markPending (pendingFromOtherThread);   // posting could allocate
    else
        triggerAsyncUpdate();
}

void TQMidiLearnActions::handleAsyncUpdate()
{
    // Only what waits now: requests that keep coming while these are carried out (a controller
    // held on a rolling action) wait for the next visit, so that the message loop's other work
    // (painting, the editor's answers) gets its turn in between.
    const bool more = queue.takeWaiting ([this] (Request next, std::uint8_t level)
    {
        // The queue hands over the level apart from the request, so it has to be put back into the
        // request before the action reads it.
        next.value = level;
        perform (next);
    });

    if (more)
        triggerAsyncUpdate();
}

//==============================================================================
template <typename Fn>
void TQMidiLearnActions::forSelectedTracks (Fn&& fn)
{
    // The selection is read once, so a change made while the loop runs cannot mix two selections.
    // A selection of 0 visits every track; 3 visits only the track at index 2.
    const auto selected = session.getSelectedTrack();

    for (int i = 0; i < TQTracks::numTracks; ++i)
        if (selected == 0 || selected == i + 1)
            if (auto* t = session.getTrack (i))
                fn (*t);
}

// Null while all tracks are selected, for actions that make sense on one track only.
// firstSelectedTrack answers with the track at index 0 in that case.
TQTrack* TQMidiLearnActions::singleSelectedTrack() const
{
    const auto selected = session.getSelectedTrack();
    return selected == 0 ? nullptr : session.getTrack (selected - 1);
}

// The track whose state decides for the whole selection when a key flips something on several
// tracks.
TQTrack* TQMidiLearnActions::firstSelectedTrack() const
{
    const auto selected = session.getSelectedTrack();
    return session.getTrack (selected == 0 ? 0 : selected - 1);
}

// Without an editor the sequencer counts as the panel shown, so callers need no test of their own.
std::uint8_t TQMidiLearnActions::getShownPanel() const
{
    return editorPanels != nullptr ? editorPanels->getShownPanel() : sequencerPanel;
}

// Does nothing without an editor or when the panel is already shown, so a controller that keeps
// moving on one side of the middle asks for the panel only once.
void TQMidiLearnActions::showPanel (std::uint8_t panel)
{
    if (editorPanels != nullptr && editorPanels->getShownPanel() != panel)
        editorPanels->showPanel (panel);
}

//==============================================================================
struct TQMidiLearnActions::Action
{
    using Id = TQMidiLearnActionId;

    // Works out once what the value means, so that the methods below need not compare it again. A
    // value of 0 is neither press nor on, 1 to 64 is a press only, and 65 to 127 is both.
    Action (TQMidiLearnActions& owner, const Request& r) noexcept
        : actions (owner), session (owner.session), parts (owner.parts),
          id (static_cast<Id> (r.id)), v (r.value), press (v != 0), on (v > 64),
          fromController (r.fromController), keyToggle (! r.fromController && r.toggle)
    {
    }

    TQMidiLearnActions& actions;
    Session& session;
    Parts& parts;
    const Id id;
    const std::uint8_t v;
    const bool press;            // any value but 0: a key's press, a controller off its minimum
    const bool on;               // above the middle
    const bool fromController;
    // Stays false for a controller even if its request carries the toggle flag.
    const bool keyToggle;        // a key in toggle mode

    /** The track of a per-track action whose group starts at first. */
    TQTrack* trackOf (Id first) const noexcept   { return session.getTrack (TQMidiLearn::trackIndexIn (id, first)); }

    /** The lane of a lane action, from the first of its five groups ten apart. */
    TQSequencerMode laneOf (Id first) const noexcept   { return (TQSequencerMode) (((int) id - (int) first) / 10); }

    /** A switch of a track: a key in toggle mode flips it on each press and ignores the
        release; a controller or a key in button mode sets it on above the middle. */
    bool switchedValue (bool current, bool& result) const noexcept
    {
        // With a mute that is off, the press gives true and the release returns false, which tells
        // the caller to leave the track alone; the next press gives false.
        if (keyToggle)
        {
            if (! press)
                return false;

            result = ! current;
            return true;
        }

        // A release in button mode arrives here with 0 and so switches off what the press switched
        // on.
        result = on;
        return true;
    }

    /** Shows a lower panel: a controller shows it above the middle and the sequencer below,
        a key's press goes to it or back to the sequencer from it. */
    void togglePanel (std::uint8_t panel)
    {
        // Below the middle a controller goes back to the sequencer from whichever panel is shown.
        // A key's release does nothing.
        if (fromController)
            actions.showPanel (on ? panel : sequencerPanel);
        else if (press)
            actions.showPanel (actions.getShownPanel() != panel ? panel : sequencerPanel);
    }

    //==============================================================================
    // The rolls and the dice

    void globalDice()
    {
        if (press)
            parts.controls.randomizeFromTrigger (0);
    }

    void infinityOnOff()
    {
        if (fromController)
        {
            actions.forSelectedTracks ([this] (TQTrack& t) { t.setInfinity (on, true); });
        }
        else if (press)
        {
            // The first selected track decides for all of them, so they end up alike: with the
            // first on and the second off, a press turns both off.
            auto* first = actions.firstSelectedTrack();
            const bool target = first != nullptr && ! first->getSettings().isInfinityOn();
            actions.forSelectedTracks ([target] (TQTrack& t) { t.setInfinity (target, true); });
        }
    }

    void infinityStep()
    {
        // Gives 1 to 32 passes and never 0: a value of 0 gives 1, 64 gives 16 and 127 gives 32.
        const auto passes = (std::uint8_t) (1 + scaled (31, v));
        actions.forSelectedTracks ([passes] (TQTrack& t) { t.setInfinityTimes (passes, true); });
    }

    void resetAll()
    {
        // Reaches only the selected tracks, which are all of them just when the selection is 0.
        if (press)
            actions.forSelectedTracks ([] (TQTrack& t) { t.getDice().reset(); t.reset(); });
    }

    void diceMode()
    {
        // The table sends two consecutive ids here; the one that is not diceRemixMode stands for
        // random.
        const auto mode = id == Id::diceRemixMode ? TQDiceMode::remix : TQDiceMode::random;

        if (press && session.getDiceMode() != mode)
            session.setDiceMode (mode);   // remix is also the PATTERN selection, and A.I. off
    }

    void temporarilyRandom()
    {
        // There is no test for a press, because the release must get through too: its 0 passes
        // false and ends what the press began.
        parts.controls.setTemporarilyRandomForTrack (on, -1, false, false);
    }

    void complexity()
    {
        session.setGlobalComplexityPercentage ((std::uint8_t) scaled (100, v), true, true);
    }

    void laneDice()
    {
        if (! press)
            return;

        // The lanes' ids lie ten apart, so densityDice, ten after stepsDice, gives lane 1. The
        // order of the ids has to follow the order of TQSequencerMode.
        const auto lane = laneOf (Id::stepsDice);
        auto* first = actions.firstSelectedTrack();

        // Only the first selected track is asked whether the lane has a fixed value; its answer
        // holds for the roll of the whole selection.
        if (first != nullptr && ! first->getDice().isFixedValueActive (lane))
            parts.controls.randomizeLane (lane, true);
    }

    void laneActive()
    {
        const auto lane = laneOf (Id::stepsActive);

        // A controller brings all selected tracks to the same state, while a key flips each track
        // from its own state, so tracks that differed before still differ after it.
        if (fromController)
            actions.forSelectedTracks ([lane, this] (TQTrack& t) { t.getDice().setLockUnit (lane, on); });
        else if (press)
            actions.forSelectedTracks ([lane] (TQTrack& t) { t.getDice().setLockUnit (lane, ! t.getDice().isLaneLocked (lane)); });
    }

    void laneReset()
    {
        if (press)
        {
            // resetSelectedTab is given no lane, so the mode has to be set before it. The
            // sequencer stays on that lane afterwards.
            session.setSequencerMode (laneOf (Id::stepsReset));
            parts.controls.resetSelectedTab();
        }
    }

    void randomSample()
    {
        if (press)
            actions.forSelectedTracks ([this] (TQTrack& t) { parts.samples.loadRandomSampleFromFolder (t.getIndex()); });
    }

    //==============================================================================
    // The panels, modes and locks of the control panel

    void mixer()
    {
        togglePanel (mixerPanel);
    }

    void sampleEditor()
    {
        // With all tracks selected the request is dropped whole, so a controller below the middle
        // does not bring back the sequencer then either.
        if (actions.singleSelectedTrack() != nullptr)
            togglePanel (sampleEditorPanel);
    }

    void changePerformanceMode()
    {
        auto& playhead = session.getPlayhead();

        if (fromController)
            playhead.setPerformanceMode (on);
        else if (press)
            playhead.setPerformanceMode (! playhead.isInPerformanceMode());
    }

    void lock()
    {
        // Drops only a key's release. A controller at 0 must pass, since that is how it switches
        // the lock off.
        if (! (fromController || press))
            return;

        const bool flag = fromController ? on : ! session.isLockModeActive();
        // The session's flag and the mode of every track are set together, whatever the selection,
        // because the flag stands for all tracks at once.
        session.setLockMode (flag);

        for (int i = 0; i < TQTracks::numTracks; ++i)
            if (auto* t = session.getTrack (i))
                t->setLockStepsModeActive (flag);
    }

    void resetLock()
    {
        if (press)
            for (int i = 0; i < TQTracks::numTracks; ++i)
                if (auto* t = session.getTrack (i))
                    t->resetLockSteps();
    }

    void editor()
    {
        if (press)
        {
            // Indexed by the distance from stepsEditor. The fourth entry only fills the place of
            // flamEditor, which has its own method; without it volumeEditor, at distance 4, would
            // pick the wrong mode.
            static constexpr TQSequencerMode modes[] { TQSequencerMode::steps, TQSequencerMode::density, TQSequencerMode::pitch,
                                                       TQSequencerMode::steps, TQSequencerMode::volume, TQSequencerMode::pan };
            session.setSequencerMode (modes[(int) id - (int) Id::stepsEditor]);   // flam view off, the sequencer shown
        }
    }

    void flamEditor()
    {
        if (press)
            session.setFlamViewActive (true);
    }

    void selectAllTracks()
    {
        if (press && session.getSelectedTrack() != 0)
            session.setSelectedTrack (0);
    }

    void selectTrack()
    {
        // One is added because a selection of 0 means all tracks: the third id of the group has
        // index 2 and selects track 3.
        if (press)
            session.setSelectedTrack ((std::uint8_t) (TQMidiLearn::trackIndexIn (id, Id::selectTrack1) + 1));
    }

    //==============================================================================
    // The pattern and the play settings of the selected tracks

    void quantization()
    {
        // Gives the lengths 0 to 11, each over eleven or twelve neighbouring values: 11 still
        // gives 0 and 12 gives 1. The comparison below keeps those neighbours from setting and
        // announcing the same length again.
        const auto q = (TQNoteLength) scaled (11, v);
        actions.forSelectedTracks ([q] (TQTrack& t)
        {
            // The setter stores it with the triplet mode it implies, tells the host and notifies.
            if (! t.getSettings().isTrackLocked() && t.getSettings().getQuantization() != q)
                t.setQuantization (q, true, false);
        });
    }

    void shift()
    {
        if (press)
        {
            const bool left = id == Id::shiftLeft;
            actions.forSelectedTracks ([left] (TQTrack& t) { t.shiftPattern (left); });
        }
    }

    void trackDelay()
    {
        // Gives 0 to 250 in steps of about two, so 64 gives 125. A locked track keeps its delay.
        const int delay = scaled (250, v);
        actions.forSelectedTracks ([delay] (TQTrack& t)
        {
            if (! t.getSettings().isTrackLocked() && t.getSettings().getDelay() != delay)
                t.setDelay ((double) delay);
        });
    }

    void shuffle()
    {
        // A whole number from 0 to 100 held as a double, so the exact comparison below recognises
        // a value set from here before.
        const double amount = (double) scaled (100, v);
        actions.forSelectedTracks ([amount] (TQTrack& t)
        {
            if (! t.getSettings().isTrackLocked() && t.getSettings().getShuffle() != amount)
                t.setShuffle (amount);
        });
    }

    void transposePitch()
    {
        if (! press)
            return;

        const int delta = id == Id::transposePitchDown ? -1 : 1;
        actions.forSelectedTracks ([delta] (TQTrack& t)
        {
            // A locked track or a locked steps lane keeps the whole pattern as it is; the locks of
            // single steps are tested one by one below.
            if (t.getSettings().isTrackLocked() || t.getDice().isLaneLocked (TQSequencerMode::steps))
                return;

            for (std::uint8_t s = 0; s < TQTrackBase::numSteps; ++s)
            {
                const auto step = t.getStep (s);
                // Computed as int so that 0 lowered by one becomes -1 and is refused, where an
                // unsigned byte would wrap to 255. A step at the limit stays while the others
                // move: 126 and 127 raised once are both 127, and lowering them again gives 126
                // twice.
                const int pitch = (int) step.pitch + delta;

                if (! step.lock && juce::isPositiveAndBelow (pitch, 128))
                    t.setStepPitch (s, (std::uint8_t) pitch);
            }
        });
    }

    void firstStep()
    {
        // Passes 0 to 32, with 32 only at the value 127; 64 gives 16. The same holds for lastStep.
        parts.controls.setFirstStep ((std::uint8_t) scaled (32, v));
    }

    void lastStep()
    {
        parts.controls.setLastStep ((std::uint8_t) scaled (32, v));
    }

    //==============================================================================
    // The tracks' switches and the mixer

    void trackSolo()
    {
        // The track's present state is needed only by a key in toggle mode. When switchedValue
        // returns false, as on that key's release, the setter is not called.
        if (auto* t = trackOf (Id::trackSolo1))
            if (bool solo = false; switchedValue (t->getSettings().isSolo(), solo))
                t->setSolo (solo);
    }

    void trackMute()
    {
        if (auto* t = trackOf (Id::trackMute1))
            if (bool mute = false; switchedValue (t->getSettings().isMuted(), mute))
                t->setMute (mute);   // unsolos a soloed track it mutes
    }

    void lockTrack()
    {
        if (auto* t = trackOf (Id::lockTrack1))
            if (bool locked = false; switchedValue (t->getSettings().isTrackLocked(), locked))
                t->setLockTrack (locked);
    }

    void eraseTrack()
    {
        // Hands over the index from 0 to 7, not the track number from 1 to 8 that the selection
        // uses.
        if (press)
            parts.controls.eraseTrack ((std::uint8_t) TQMidiLearn::trackIndexIn (id, Id::eraseTrack1));
    }

    // Maps the value to -50 to 50 with the centre at 64: scaled gives 50 there and so a pan of 0,
    // while 63 gives -1. An unchanged pan is not set again.
    void panTrack()
    {
        if (auto* t = trackOf (Id::panTrack1))
        {
            // The track lock plays no part in the mixer.
            const auto pan = (std::int8_t) (-50 + scaled (100, v));

            if (t->getSettings().getPan() != pan)
                t->setPan (pan);
        }
    }

    void volumeTrack()
    {
        if (auto* t = trackOf (Id::volumeTrack1))
        {
            // Equal values of v give exactly the same float, so the plain comparison is enough to
            // skip a repeated volume.
            const float volume = (float) v / 127.0f;

            if (t->getSettings().getVolume() != volume)
                t->setVolume (volume);
        }
    }

    void volumeMaster()
    {
        // The false says that the change does not come from the host, so the host is told of it.
        session.setMasterVolume ((float) v / 127.0f, false);
    }

    void resetMixer()
    {
        if (press)
            parts.controls.resetMixer();
    }

    //==============================================================================
    // The sample and the filter

    void samplePosition()
    {
        // A start or end position belongs to one sample, so nothing happens while all tracks are
        // selected.
        if (auto* t = actions.singleSelectedTrack())
        {
            const double position = (double) v / 127.0;

            // The listeners are told later and not inside this call. The table sends two ids here,
            // and the one that is not startSample sets the end.
            if (id == Id::startSample)
                t->getSample().setStartPosition (position, juce::sendNotificationAsync);
            else
                t->getSample().setEndPosition (position, juce::sendNotificationAsync);
        }
    }

    void filterActive()
    {
        // In toggle mode each track flips from its own state; the first selected track does not
        // decide for the others as it does in infinityOnOff.
        actions.forSelectedTracks ([this] (TQTrack& t)
        {
            if (bool active = false; switchedValue (t.getSettings().isFilterActive(), active))
                t.setFilterActive (active, true, false);
        });
    }

    void filterFrequency()
    {
        // Linear in hertz from 20 to 20000, so the middle of the controller, 64, is already about
        // 10089 Hz.
        const auto hz = (float) (20.0 + 19980.0 * (double) v / 127.0);
        actions.forSelectedTracks ([hz] (TQTrack& t) { t.setFilterFrequency (hz, true, false); });
    }

    void filterResonance()
    {
        // Runs from 1 to 15; a value of 64 gives about 8.06.
        const auto q = 1.0f + 14.0f * (float) v / 127.0f;
        actions.forSelectedTracks ([q] (TQTrack& t) { t.setFilterResonance (q, true, false); });
    }

    void filterType()
    {
        // Tests on and not press, so values up to 64 and a key's release leave the type as it is.
        if (on)
        {
            // The distance from filterTypeLp, 0 to 2, is used directly as the type, so the three
            // ids must stand in the order of TQFilterType.
            const auto type = (TQFilterType) ((int) id - (int) Id::filterTypeLp);
            actions.forSelectedTracks ([type] (TQTrack& t) { t.setFilterType (type); });
        }
    }

    //==============================================================================
    // The performance, the snapshots and the presets

    void hold()
    {
        // The three hold options share this method, and the id decides which one is read here and
        // which is written below. An option that was already on goes off while the key is held and
        // comes back with the release.
        auto& performance = parts.performance;
        const bool current = id == Id::cueHold ? performance.isHoldCue()
                                               : (id == Id::soloHold ? performance.isHoldSolo() : performance.isHoldSnapshot());

        // A key flips the option on its press and again on its release: on while held.
        const bool next = fromController ? on : ! current;

        if (id == Id::cueHold)        performance.setHoldCue (next);
        else if (id == Id::soloHold)  performance.setHoldSolo (next);
        else                          performance.setHoldSnapshot (next);
    }

    void snapshotGenerate()
    {
        if (press)
            parts.actions.generateAllSnapshots();
    }

    void snapshotClearAll()
    {
        if (! press)
            return;

        // Each slot is cleared in both managers, so that neither keeps a snapshot that the other
        // has dropped.
        for (std::uint8_t slot = 0; slot < TQActionManager::numSlots; ++slot)
        {
            parts.performance.clearSnapshot (slot);
            parts.actions.resetSnapshot (slot);
        }
    }

    void adjacentPreset()
    {
        if (press && actions.adjacentPresetLoader)
        {
            // Everything the loader changes falls between the start and the end of one action, so
            // the two calls must stay paired around it.
            parts.actions.startAction();
            actions.adjacentPresetLoader (id == Id::nextPreset ? 1 : -1);
            parts.actions.endAction();
        }
    }

    //==============================================================================
    using Perform = void (Action::*)();

    /** The action of an id, from the table of every action by its ids; null for a number
        that names none. */
    static Perform find (std::uint16_t actionId) noexcept
    {
        // Each entry serves its id and the count - 1 that follow it.
        struct Entry
        {
            // The ids that one entry covers have to be consecutive in the enumeration, because
            // only the distance from this one is tested.
            Id first;
            int count;
            Perform perform;
        };

        // The dice, active and reset ids have one entry for each lane because the lanes of a group
        // are ten apart, with ids of other groups between them.
        static constexpr Entry table[]
        {
            { Id::globalDice,            1, &Action::globalDice },
            { Id::infinityOnOff,         1, &Action::infinityOnOff },
            { Id::infinityStep,          1, &Action::infinityStep },
            { Id::resetAll,              1, &Action::resetAll },
            { Id::diceRemixMode,         2, &Action::diceMode },
            { Id::mixer,                 1, &Action::mixer },
            { Id::temporarilyRandom,     1, &Action::temporarilyRandom },
            { Id::changePerformanceMode, 1, &Action::changePerformanceMode },
            { Id::lock,                  1, &Action::lock },
            { Id::resetLock,             1, &Action::resetLock },
            { Id::complexity,            1, &Action::complexity },

            { Id::stepsEditor,           3, &Action::editor },
            { Id::flamEditor,            1, &Action::flamEditor },
            { Id::volumeEditor,          2, &Action::editor },

            { Id::stepsDice,             1, &Action::laneDice },
            { Id::densityDice,           1, &Action::laneDice },
            { Id::pitchDice,             1, &Action::laneDice },
            { Id::volumeDice,            1, &Action::laneDice },
            { Id::panDice,               1, &Action::laneDice },
            { Id::stepsActive,           1, &Action::laneActive },
            { Id::densityActive,         1, &Action::laneActive },
            { Id::pitchActive,           1, &Action::laneActive },
            { Id::volumeActive,          1, &Action::laneActive },
            { Id::panActive,             1, &Action::laneActive },
            { Id::stepsReset,            1, &Action::laneReset },
            { Id::densityReset,          1, &Action::laneReset },
            { Id::pitchReset,            1, &Action::laneReset },
            { Id::volumeReset,           1, &Action::laneReset },
            { Id::panReset,              1, &Action::laneReset },

            { Id::selectAllTracks,       1, &Action::selectAllTracks },
            { Id::randomSample,          1, &Action::randomSample },
            { Id::sampleEditor,          1, &Action::sampleEditor },
            { Id::quantization,          1, &Action::quantization },
            { Id::shiftLeft,             2, &Action::shift },
            { Id::trackDelay,            1, &Action::trackDelay },
            { Id::shuffle,               1, &Action::shuffle },
            { Id::transposePitchDown,    2, &Action::transposePitch },
            { Id::firstStep,             1, &Action::firstStep },
            { Id::lastStep,              1, &Action::lastStep },

            { Id::selectTrack1,          8, &Action::selectTrack },
            { Id::trackSolo1,            8, &Action::trackSolo },
            { Id::trackMute1,            8, &Action::trackMute },
            { Id::lockTrack1,            8, &Action::lockTrack },
            { Id::eraseTrack1,           8, &Action::eraseTrack },
            { Id::panTrack1,             8, &Action::panTrack },
            { Id::volumeTrack1,          8, &Action::volumeTrack },
            { Id::volumeMaster,          1, &Action::volumeMaster },
            { Id::resetMixer,            1, &Action::resetMixer },

            { Id::startSample,           2, &Action::samplePosition },
            { Id::filterActive,          1, &Action::filterActive },
            { Id::filterFrequency,       1, &Action::filterFrequency },
            { Id::filterResonance,       1, &Action::filterResonance },
            { Id::filterTypeLp,          3, &Action::filterType },

            { Id::cueHold,               2, &Action::hold },
            { Id::snapshotGenerate,      1, &Action::snapshotGenerate },
            { Id::snapshotClearAll,      1, &Action::snapshotClearAll },
            { Id::snapshotHold,          1, &Action::hold },
            { Id::nextPreset,            2, &Action::adjacentPreset },

            // The performance quantization is the keyboard panel's own button: nothing here.
        };

        for (const auto& entry : table)
        {
            // Signed, so an id below the first gives a negative distance and is refused. The fifth
            // mute id has distance 4 from trackMute1, which is below 8, and finds trackMute.
            const auto offset = (int) actionId - (int) entry.first;

            if (offset >= 0 && offset < entry.count)
                return entry.perform;
        }

        return nullptr;
    }
};

//==============================================================================
void TQMidiLearnActions::perform (const Request& r)
{
    // A number that has no entry is ignored without a message, so an id from outside needs no
    // check before it gets here.
    if (const auto perform = Action::find (r.id))
    {
        // Lives on the stack for this one call, so nothing carries over from one request to the
        // next and the render can use it without allocating.
        Action action (*this, r);
        (action.*perform)();
    }
}
