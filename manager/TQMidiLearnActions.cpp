#include "TQMidiLearnActions.h"

#include "TQThreadRole.h"
#include "TQManager.h"
#include "TQMidiLearnAction.h"
#include "TQPlayhead.h"
#include "TQTrack.h"
#include "tqkRealtimeScope.h"

namespace
{
    static_assert (TQMidiLearn::midiLearnActions.size() == 119);

    bool isMessageThread()
    {
        return TQThreadRole::isMessageThread();
    }

    /** trunc (range × v / 127), the product in single precision. */
    int scaled (int range, std::uint8_t v) noexcept
    {
        return (int) ((float) range * (float) v / 127.0f);
    }

    constexpr std::uint8_t sequencerPanel = 0, mixerPanel = 1, sampleEditorPanel = 2;

    /** The slot of an action whose controller sets a level (the value alone says what it
        does, whatever came before), or -1. */
    int levelSlot (std::uint16_t actionId, bool fromController) noexcept
    {
        using Id = TQMidiLearnActionId;
        const auto id = static_cast<Id> (actionId);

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

        if (TQMidiLearn::trackIndexIn (id, Id::panTrack1) >= 0 || TQMidiLearn::trackIndexIn (id, Id::volumeTrack1) >= 0)
            return TQMidiLearn::findMidiLearnSlot (id);

        return -1;
    }
}

TQMidiLearnActions::TQMidiLearnActions (TQManager& owner)
    : manager (owner)
{
    tqk::RealtimeQueueDrainer::add (*this, pendingFromOtherThread);
}

TQMidiLearnActions::~TQMidiLearnActions()
{
    tqk::RealtimeQueueDrainer::remove (*this);
    cancelPendingUpdate();
}

void TQMidiLearnActions::performLearnedAction (std::uint16_t id, std::uint8_t value, bool fromController, bool toggle)
{
    const Request r { id, (std::uint8_t) juce::jmin<int> (value, 127), fromController, toggle };
    const auto action = static_cast<TQMidiLearnActionId> (id);

    if (isMessageThread())
    {
        perform (r);
        return;
    }

    if (tqk::RealtimeScope::isActive())
    {
        // The render performs only what needs no lock that another thread may hold, and
        // nothing ahead of what it queued before.
        if (! (TQMidiLearn::runsInRender (action) && ! queue.hasWaiting() && performInRender (r)))
            post (r);

        return;
    }

    if (TQMidiLearn::runsOnMessageThread (action))
        post (r);
    else
        perform (r);
}

bool TQMidiLearnActions::performInRender (const Request& r)
{
    using Id = TQMidiLearnActionId;
    const auto id = static_cast<Id> (r.id);
    int trackIndex = -1;

    for (auto first : { Id::trackSolo1, Id::trackMute1, Id::panTrack1, Id::volumeTrack1 })
        if (trackIndex < 0)
            trackIndex = TQMidiLearn::trackIndexIn (id, first);

    auto* track = manager.getTrack (trackIndex);

    if (track == nullptr)
        return true;

    // The setters take the track lock again, which is then ours already.
    return track->tryHoldingLock ([this, &r] { perform (r); });
}

void TQMidiLearnActions::post (const Request& r)
{
    if (queue.post (r, levelSlot (r.id, r.fromController), r.value) != decltype (queue)::Result::queued)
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
    const auto selected = manager.getSelectedTrack();

    for (int i = 0; i < TQManager::numTracks; ++i)
        if (selected == 0 || selected == i + 1)
            if (auto* t = manager.getTrack (i))
                fn (*t);
}

TQTrack* TQMidiLearnActions::singleSelectedTrack() const
{
    const auto selected = manager.getSelectedTrack();
    return selected == 0 ? nullptr : manager.getTrack (selected - 1);
}

TQTrack* TQMidiLearnActions::firstSelectedTrack() const
{
    const auto selected = manager.getSelectedTrack();
    return manager.getTrack (selected == 0 ? 0 : selected - 1);
}

std::uint8_t TQMidiLearnActions::getShownPanel() const
{
    return editorPanels != nullptr ? editorPanels->getShownPanel() : sequencerPanel;
}

void TQMidiLearnActions::showPanel (std::uint8_t panel)
{
    if (editorPanels != nullptr && editorPanels->getShownPanel() != panel)
        editorPanels->showPanel (panel);
}

//==============================================================================
void TQMidiLearnActions::perform (const Request& r)
{
    const auto v = r.value;
    const bool press = v != 0;
    const bool on = v > 64;
    const bool keyToggle = ! r.fromController && r.toggle;
    auto& controls = manager.getControlsManager();

    // A switch of a track: a key in toggle mode flips it on each press and ignores the
    // release; a controller or a key in button mode sets it on above the middle.
    auto switchedValue = [&] (bool current, bool& result)
    {
        if (keyToggle)
        {
            if (! press)
                return false;

            result = ! current;
            return true;
        }

        result = on;
        return true;
    };

    using Id = TQMidiLearnActionId;
    const auto id = static_cast<Id> (r.id);

    switch (id)
    {
        case Id::globalDice:
            if (press)
                controls.randomizeFromTrigger (0);
            break;

        case Id::infinityOnOff:
            if (r.fromController)
            {
                forSelectedTracks ([on] (TQTrack& t) { t.setInfinity (on, true); });
            }
            else if (press)
            {
                auto* first = firstSelectedTrack();
                const bool target = first != nullptr && ! first->getSettings().isInfinityOn();
                forSelectedTracks ([target] (TQTrack& t) { t.setInfinity (target, true); });
            }
            break;

        case Id::infinityStep:
        {
            const auto passes = (std::uint8_t) (1 + scaled (31, v));
            forSelectedTracks ([passes] (TQTrack& t) { t.setInfinityTimes (passes, true); });
            break;
        }

        case Id::resetAll:
            if (press)
                forSelectedTracks ([] (TQTrack& t) { t.dice.reset(); t.reset(); });
            break;

        case Id::diceRemixMode:
            if (press && manager.getDiceMode() != TQDiceMode::remix)
                manager.setDiceMode (TQDiceMode::remix);   // also the PATTERN selection, and A.I. off
            break;

        case Id::diceRandomMode:
            if (press && manager.getDiceMode() != TQDiceMode::random)
                manager.setDiceMode (TQDiceMode::random);
            break;

        case Id::mixer:
            if (r.fromController)
                showPanel (on ? mixerPanel : sequencerPanel);
            else if (press)
                showPanel (getShownPanel() != mixerPanel ? mixerPanel : sequencerPanel);
            break;

        case Id::temporarilyRandom:
            controls.setTemporarilyRandomForTrack (on, -1, false, false);
            break;

        case Id::changePerformanceMode:
            if (r.fromController)
                manager.getPlayhead().setPerformanceMode (on);
            else if (press)
                manager.getPlayhead().setPerformanceMode (! manager.getPlayhead().isInPerformanceMode());
            break;

        case Id::lock:
            if (r.fromController || press)
            {
                const bool flag = r.fromController ? on : ! manager.isLockModeActive();
                manager.setLockMode (flag);
                for (int i = 0; i < TQManager::numTracks; ++i)
                    if (auto* t = manager.getTrack (i))
                        t->setLockStepsModeActive (flag);
            }
            break;

        case Id::resetLock:
            if (press)
                for (int i = 0; i < TQManager::numTracks; ++i)
                    if (auto* t = manager.getTrack (i))
                        t->resetLockSteps();
            break;

        case Id::complexity:
            manager.setGlobalComplexityPercentage ((std::uint8_t) scaled (100, v), true, true);
            break;

        case Id::stepsEditor: case Id::densityEditor: case Id::pitchEditor: case Id::volumeEditor:
        case Id::panEditor:
            if (press)
            {
                static constexpr TQSequencerMode modes[] { TQSequencerMode::steps, TQSequencerMode::density, TQSequencerMode::pitch,
                                                           TQSequencerMode::steps, TQSequencerMode::volume, TQSequencerMode::pan };
                manager.setSequencerMode (modes[(int) id - (int) Id::stepsEditor]);   // flam view off, the sequencer shown
            }
            break;

        case Id::flamEditor:
            if (press)
                manager.setFlamViewActive (true);
            break;

        case Id::stepsDice: case Id::densityDice: case Id::pitchDice: case Id::volumeDice:
        case Id::panDice:
            if (press)
            {
                const auto lane = (TQSequencerMode) (((int) id - (int) Id::stepsDice) / 10);
                auto* first = firstSelectedTrack();

                if (first != nullptr && ! first->dice.isFixedValueActive (lane))
                    controls.randomizeLane (lane, true);
            }
            break;

        case Id::stepsActive: case Id::densityActive: case Id::pitchActive: case Id::volumeActive:
        case Id::panActive:
        {
            const auto lane = (TQSequencerMode) (((int) id - (int) Id::stepsActive) / 10);

            if (r.fromController)
                forSelectedTracks ([lane, on] (TQTrack& t) { t.dice.setLockUnit (lane, on); });
            else if (press)
                forSelectedTracks ([lane] (TQTrack& t) { t.dice.setLockUnit (lane, ! t.dice.isLaneLocked (lane)); });
            break;
        }

        case Id::stepsReset: case Id::densityReset: case Id::pitchReset: case Id::volumeReset:
        case Id::panReset:
            if (press)
            {
                manager.setSequencerMode ((TQSequencerMode) (((int) id - (int) Id::stepsReset) / 10));
                controls.resetSelectedTab();
            }
            break;

        case Id::selectAllTracks:
            if (press && manager.getSelectedTrack() != 0)
                manager.setSelectedTrack (0);
            break;

        case Id::randomSample:
            if (press)
                forSelectedTracks ([this] (TQTrack& t) { manager.getSampleManager().loadRandomSampleFromFolder (t.getIndex()); });
            break;

        case Id::sampleEditor:
            if (singleSelectedTrack() == nullptr)
                break;

            if (r.fromController)
                showPanel (on ? sampleEditorPanel : sequencerPanel);
            else if (press)
                showPanel (getShownPanel() != sampleEditorPanel ? sampleEditorPanel : sequencerPanel);
            break;

        case Id::quantization:
        {
            const auto q = (TQNoteLength) scaled (11, v);
            forSelectedTracks ([q] (TQTrack& t)
            {
                // The setter stores it with the triplet mode it implies, tells the host and notifies.
                if (! t.getSettings().isTrackLocked() && t.getSettings().getQuantization() != q)
                    t.setQuantization (q, true, false);
            });
            break;
        }

        case Id::shiftLeft: case Id::shiftRight:
            if (press)
            {
                const bool left = id == Id::shiftLeft;
                forSelectedTracks ([left] (TQTrack& t) { t.shiftPattern (left); });
            }
            break;

        case Id::trackDelay:
        {
            const int delay = scaled (250, v);
            forSelectedTracks ([delay] (TQTrack& t)
            {
                if (! t.getSettings().isTrackLocked() && t.getSettings().getDelay() != delay)
                    t.setDelay ((double) delay);
            });
            break;
        }

        case Id::shuffle:
        {
            const double shuffle = (double) scaled (100, v);
            forSelectedTracks ([shuffle] (TQTrack& t)
            {
                if (! t.getSettings().isTrackLocked() && t.getSettings().getShuffle() != shuffle)
                    t.setShuffle (shuffle);
            });
            break;
        }

        case Id::transposePitchDown: case Id::transposePitchUp:
            if (press)
            {
                const int delta = id == Id::transposePitchDown ? -1 : 1;
                forSelectedTracks ([delta] (TQTrack& t)
                {
                    if (t.getSettings().isTrackLocked() || t.dice.isLaneLocked (TQSequencerMode::steps))
                        return;

                    for (std::uint8_t s = 0; s < TQTrackBase::numSteps; ++s)
                    {
                        const auto step = t.getStep (s);
                        const int pitch = (int) step.pitch + delta;

                        if (! step.lock && juce::isPositiveAndBelow (pitch, 128))
                            t.setStepPitch (s, (std::uint8_t) pitch);
                    }
                });
            }
            break;

        case Id::firstStep:
            controls.setFirstStep ((std::uint8_t) scaled (32, v));
            break;

        case Id::lastStep:
            controls.setLastStep ((std::uint8_t) scaled (32, v));
            break;

        case Id::selectTrack1: case Id::selectTrack2: case Id::selectTrack3: case Id::selectTrack4:
        case Id::selectTrack5: case Id::selectTrack6: case Id::selectTrack7: case Id::selectTrack8:
            if (press)
                manager.setSelectedTrack ((std::uint8_t) (TQMidiLearn::trackIndexIn (id, Id::selectTrack1) + 1));
            break;

        case Id::trackSolo1: case Id::trackSolo2: case Id::trackSolo3: case Id::trackSolo4:
        case Id::trackSolo5: case Id::trackSolo6: case Id::trackSolo7: case Id::trackSolo8:
            if (auto* t = manager.getTrack (TQMidiLearn::trackIndexIn (id, Id::trackSolo1)))
                if (bool solo = false; switchedValue (t->getSettings().isSolo(), solo))
                    t->setSolo (solo);
            break;

        case Id::trackMute1: case Id::trackMute2: case Id::trackMute3: case Id::trackMute4:
        case Id::trackMute5: case Id::trackMute6: case Id::trackMute7: case Id::trackMute8:
            if (auto* t = manager.getTrack (TQMidiLearn::trackIndexIn (id, Id::trackMute1)))
                if (bool mute = false; switchedValue (t->getSettings().isMuted(), mute))
                    t->setMute (mute);   // unsolos a soloed track it mutes
            break;

        case Id::lockTrack1: case Id::lockTrack2: case Id::lockTrack3: case Id::lockTrack4:
        case Id::lockTrack5: case Id::lockTrack6: case Id::lockTrack7: case Id::lockTrack8:
            if (auto* t = manager.getTrack (TQMidiLearn::trackIndexIn (id, Id::lockTrack1)))
                if (bool locked = false; switchedValue (t->getSettings().isTrackLocked(), locked))
                    t->setLockTrack (locked);
            break;

        case Id::eraseTrack1: case Id::eraseTrack2: case Id::eraseTrack3: case Id::eraseTrack4:
        case Id::eraseTrack5: case Id::eraseTrack6: case Id::eraseTrack7: case Id::eraseTrack8:
            if (press)
                controls.eraseTrack ((std::uint8_t) TQMidiLearn::trackIndexIn (id, Id::eraseTrack1));
            break;

        case Id::panTrack1: case Id::panTrack2: case Id::panTrack3: case Id::panTrack4:
        case Id::panTrack5: case Id::panTrack6: case Id::panTrack7: case Id::panTrack8:
            if (auto* t = manager.getTrack (TQMidiLearn::trackIndexIn (id, Id::panTrack1)))
            {
                // The track lock plays no part in the mixer.
                const auto pan = (std::int8_t) (-50 + scaled (100, v));

                if (t->getSettings().getPan() != pan)
                    t->setPan (pan);
            }
            break;

        case Id::volumeTrack1: case Id::volumeTrack2: case Id::volumeTrack3: case Id::volumeTrack4:
        case Id::volumeTrack5: case Id::volumeTrack6: case Id::volumeTrack7: case Id::volumeTrack8:
            if (auto* t = manager.getTrack (TQMidiLearn::trackIndexIn (id, Id::volumeTrack1)))
            {
                const float volume = (float) v / 127.0f;

                if (t->getSettings().getVolume() != volume)
                    t->setVolume (volume);
            }
            break;

        case Id::volumeMaster:
            manager.setMasterVolume ((float) v / 127.0f, false);
            break;

        case Id::resetMixer:
            if (press)
                controls.resetMixer();
            break;

        case Id::startSample: case Id::endSample:
            if (auto* t = singleSelectedTrack())
            {
                const double position = (double) v / 127.0;

                if (id == Id::startSample)
                    t->sample.setStartPosition (position, juce::sendNotificationAsync);
                else
                    t->sample.setEndPosition (position, juce::sendNotificationAsync);
            }
            break;

        case Id::filterActive:
            forSelectedTracks ([&] (TQTrack& t)
            {
                if (bool active = false; switchedValue (t.getSettings().isFilterActive(), active))
                    t.setFilterActive (active, true, false);
            });
            break;

        case Id::filterFrequency:
        {
            const auto hz = (float) (20.0 + 19980.0 * (double) v / 127.0);
            forSelectedTracks ([hz] (TQTrack& t) { t.setFilterFrequency (hz, true, false); });
            break;
        }

        case Id::filterResonance:
        {
            const auto q = 1.0f + 14.0f * (float) v / 127.0f;
            forSelectedTracks ([q] (TQTrack& t) { t.setFilterResonance (q, true, false); });
            break;
        }

        case Id::filterTypeLp: case Id::filterTypeBp: case Id::filterTypeHp:
            if (on)
            {
                const auto type = (TQFilterType) ((int) id - (int) Id::filterTypeLp);
                forSelectedTracks ([type] (TQTrack& t) { t.setFilterType (type); });
            }
            break;

        case Id::cueHold: case Id::soloHold: case Id::snapshotHold:
        {
            auto& performance = manager.getPerformanceManager();
            const bool current = id == Id::cueHold ? performance.isHoldCue()
                                             : (id == Id::soloHold ? performance.isHoldSolo() : performance.isHoldSnapshot());

            // A key flips the option on its press and again on its release: on while held.
            const bool next = r.fromController ? on : ! current;

            if (id == Id::cueHold)       performance.setHoldCue (next);
            else if (id == Id::soloHold)  performance.setHoldSolo (next);
            else                   performance.setHoldSnapshot (next);
            break;
        }

        case Id::snapshotGenerate:
            if (press)
                manager.getActionManager().generateAllSnapshots();
            break;

        case Id::snapshotClearAll:
            if (press)
            {
                auto& performance = manager.getPerformanceManager();
                auto& actions = manager.getActionManager();

                for (std::uint8_t slot = 0; slot < TQActionManager::numSlots; ++slot)
                {
                    performance.clearSnapshot (slot);

                    actions.resetSnapshot (slot);
                }
            }
            break;

        case Id::nextPreset: case Id::previousPreset:
            if (press && adjacentPresetLoader)
            {
                auto& actions = manager.getActionManager();
                actions.startAction();
                adjacentPresetLoader (id == Id::nextPreset ? 1 : -1);
                actions.endAction();
            }
            break;

        case Id::performanceQuantization:   // nothing here: the keyboard panel's own button
        default:                            // and a number that names no action: nothing
            break;
    }
}
