#include "TQMidiLearnActions.h"

#include "TQManager.h"
#include "TQPlayhead.h"
#include "TQTrack.h"
#include "tqkRealtimeScope.h"

namespace
{
    bool isMessageThread()
    {
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
            return mm->isThisTheMessageThread();

        return true;
    }

    /** trunc (range × v / 127), the product in single precision. */
    int scaled (int range, std::uint8_t v) noexcept
    {
        return (int) ((float) range * (float) v / 127.0f);
    }

    constexpr std::uint8_t sequencerPanel = 0, mixerPanel = 1, sampleEditorPanel = 2;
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

bool TQMidiLearnActions::runsOnMessageThread (std::uint16_t id) noexcept
{
    switch (id)
    {
        case 3:                                   // reset all: every lane of every selected track
        case 30: case 40: case 50: case 60: case 70:   // lane dice
        case 32: case 42: case 52: case 62: case 72:   // lane resets, one undo step
        case 201:                                 // random sample: lists a folder, loads a file
        case 208: case 209:                       // transposition: a step at a time
        case 340: case 341: case 342: case 343: case 344: case 345: case 346: case 347:   // erase
        case 802: case 803:                       // snapshot bank
        case 900: case 901:                       // presets
            return true;
        default:
            return false;
    }
}

void TQMidiLearnActions::performLearnedAction (std::uint16_t id, std::uint8_t value, bool fromController, bool toggle)
{
    const Request r { id, (std::uint8_t) juce::jmin<int> (value, 127), fromController, toggle };

    if (runsOnMessageThread (id) && ! isMessageThread())
        post (r);
    else
        perform (r);
}

void TQMidiLearnActions::post (const Request& r)
{
    {
        const juce::SpinLock::ScopedLockType sl (queueLock);

        // A full queue (a controller swept through a rolling action) drops the newest.
        if (count == capacity)
        {
            dropped.fetch_add (1);
            return;
        }

        requests[(size_t) ((head + count) % capacity)] = r;
        ++count;
    }

    if (tqk::RealtimeScope::isActive())
        pendingFromOtherThread = true;   // the drainer wakes us: posting could allocate
    else
        triggerAsyncUpdate();
}

void TQMidiLearnActions::handleAsyncUpdate()
{
    for (;;)
    {
        Request next;

        {
            const juce::SpinLock::ScopedLockType sl (queueLock);

            if (count == 0)
                return;

            next = requests[(size_t) head];
            head = (head + 1) % capacity;
            --count;
        }

        perform (next);
    }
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

    switch (r.id)
    {
        case 0:
            if (press)
                controls.randomizeFromTrigger (0);
            break;

        case 1:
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

        case 2:
        {
            const auto passes = (std::uint8_t) (1 + scaled (31, v));
            forSelectedTracks ([passes] (TQTrack& t) { t.setInfinityTimes (passes, true); });
            break;
        }

        case 3:
            if (press)
                forSelectedTracks ([] (TQTrack& t) { t.dice.reset(); t.reset(); });
            break;

        case 4:
            if (press && manager.getDiceMode() != TQDiceMode::remix)
                manager.setDiceMode (TQDiceMode::remix);   // also the PATTERN selection, and A.I. off
            break;

        case 5:
            if (press && manager.getDiceMode() != TQDiceMode::random)
                manager.setDiceMode (TQDiceMode::random);
            break;

        case 6:
            if (r.fromController)
                showPanel (on ? mixerPanel : sequencerPanel);
            else if (press)
                showPanel (getShownPanel() != mixerPanel ? mixerPanel : sequencerPanel);
            break;

        case 7:
            controls.setTemporarilyRandomForTrack (on, -1, false, false);
            break;

        case 8:
            if (r.fromController)
                manager.getPlayhead().setPerformanceMode (on);
            else if (press)
                manager.getPlayhead().setPerformanceMode (! manager.getPlayhead().performanceMode.load());
            break;

        case 9:
            if (r.fromController || press)
            {
                const bool flag = r.fromController ? on : ! manager.isLockModeActive();
                manager.setLockMode (flag);
                for (int i = 0; i < TQManager::numTracks; ++i)
                    if (auto* t = manager.getTrack (i))
                        t->setLockStepsModeActive (flag);
            }
            break;

        case 10:
            if (press)
                for (int i = 0; i < TQManager::numTracks; ++i)
                    if (auto* t = manager.getTrack (i))
                        t->resetLockSteps();
            break;

        case 11:
            manager.setGlobalComplexityPercentage ((std::uint8_t) scaled (100, v), true, true);
            break;

        case 20: case 21: case 22: case 24: case 25:
            if (press)
            {
                static constexpr TQSequencerMode modes[] { TQSequencerMode::steps, TQSequencerMode::density, TQSequencerMode::pitch,
                                                           TQSequencerMode::steps, TQSequencerMode::volume, TQSequencerMode::pan };
                manager.setSequencerMode (modes[r.id - 20]);   // flam view off, the sequencer shown
            }
            break;

        case 23:
            if (press)
                manager.setFlamViewActive (true);
            break;

        case 30: case 40: case 50: case 60: case 70:
            if (press)
            {
                const auto lane = (TQSequencerMode) ((r.id - 30) / 10);
                auto* first = firstSelectedTrack();

                if (first != nullptr && ! first->dice.fixedValueActive[TQDice::laneIndex (lane)].load())
                    controls.randomizeLane (lane, true);
            }
            break;

        case 31: case 41: case 51: case 61: case 71:
        {
            const auto lane = (TQSequencerMode) ((r.id - 31) / 10);

            if (r.fromController)
                forSelectedTracks ([lane, on] (TQTrack& t) { t.dice.setLockUnit (lane, on); });
            else if (press)
                forSelectedTracks ([lane] (TQTrack& t) { t.dice.setLockUnit (lane, ! t.dice.isLaneLocked (lane)); });
            break;
        }

        case 32: case 42: case 52: case 62: case 72:
            if (press)
            {
                manager.setSequencerMode ((TQSequencerMode) ((r.id - 32) / 10));
                controls.resetSelectedTab();
            }
            break;

        case 200:
            if (press && manager.getSelectedTrack() != 0)
                manager.setSelectedTrack (0);
            break;

        case 201:
            if (press)
                forSelectedTracks ([this] (TQTrack& t) { manager.getSampleManager().loadRandomSampleFromFolder (t.getIndex()); });
            break;

        case 202:
            if (singleSelectedTrack() == nullptr)
                break;

            if (r.fromController)
                showPanel (on ? sampleEditorPanel : sequencerPanel);
            else if (press)
                showPanel (getShownPanel() != sampleEditorPanel ? sampleEditorPanel : sequencerPanel);
            break;

        case 203:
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

        case 204: case 205:
            if (press)
            {
                const bool left = r.id == 204;
                forSelectedTracks ([left] (TQTrack& t) { t.shiftPattern (left); });
            }
            break;

        case 206:
        {
            const int delay = scaled (250, v);
            forSelectedTracks ([delay] (TQTrack& t)
            {
                if (! t.getSettings().isTrackLocked() && t.getSettings().getDelay() != delay)
                    t.setDelay ((double) delay);
            });
            break;
        }

        case 207:
        {
            const double shuffle = (double) scaled (100, v);
            forSelectedTracks ([shuffle] (TQTrack& t)
            {
                if (! t.getSettings().isTrackLocked() && t.getSettings().getShuffle() != shuffle)
                    t.setShuffle (shuffle);
            });
            break;
        }

        case 208: case 209:
            if (press)
            {
                const int delta = r.id == 208 ? -1 : 1;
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

        case 290:
            controls.setFirstStep ((std::uint8_t) scaled (32, v));
            break;

        case 291:
            controls.setLastStep ((std::uint8_t) scaled (32, v));
            break;

        case 300: case 301: case 302: case 303: case 304: case 305: case 306: case 307:
            if (press)
                manager.setSelectedTrack ((std::uint8_t) (r.id - 300 + 1));
            break;

        case 310: case 311: case 312: case 313: case 314: case 315: case 316: case 317:
            if (auto* t = manager.getTrack (r.id - 310))
                if (bool solo = false; switchedValue (t->getSettings().isSolo(), solo))
                    t->setSolo (solo);
            break;

        case 320: case 321: case 322: case 323: case 324: case 325: case 326: case 327:
            if (auto* t = manager.getTrack (r.id - 320))
                if (bool mute = false; switchedValue (t->getSettings().isMuted(), mute))
                    t->setMute (mute);   // unsolos a soloed track it mutes
            break;

        case 330: case 331: case 332: case 333: case 334: case 335: case 336: case 337:
            if (auto* t = manager.getTrack (r.id - 330))
                if (bool locked = false; switchedValue (t->getSettings().isTrackLocked(), locked))
                    t->setLockTrack (locked);
            break;

        case 340: case 341: case 342: case 343: case 344: case 345: case 346: case 347:
            if (press)
                controls.eraseTrack ((std::uint8_t) (r.id - 340));
            break;

        case 600: case 601: case 602: case 603: case 604: case 605: case 606: case 607:
            if (auto* t = manager.getTrack (r.id - 600))
            {
                // The track lock plays no part in the mixer.
                const auto pan = (std::int8_t) (-50 + scaled (100, v));

                if (t->getSettings().getPan() != pan)
                    t->setPan (pan);
            }
            break;

        case 610: case 611: case 612: case 613: case 614: case 615: case 616: case 617:
            if (auto* t = manager.getTrack (r.id - 610))
            {
                const float volume = (float) v / 127.0f;

                if (t->getSettings().getVolume() != volume)
                    t->setVolume (volume);
            }
            break;

        case 620:
            manager.setMasterVolume ((float) v / 127.0f, false);
            break;

        case 630:
            if (press)
                controls.resetMixer();
            break;

        case 700: case 701:
            if (auto* t = singleSelectedTrack())
            {
                const double position = (double) v / 127.0;

                if (r.id == 700)
                    t->sample.setStartPosition (position, juce::sendNotificationAsync);
                else
                    t->sample.setEndPosition (position, juce::sendNotificationAsync);
            }
            break;

        case 702:
            forSelectedTracks ([&] (TQTrack& t)
            {
                if (bool active = false; switchedValue (t.getSettings().isFilterActive(), active))
                    t.setFilterActive (active, true, false);
            });
            break;

        case 703:
        {
            const auto hz = (float) (20.0 + 19980.0 * (double) v / 127.0);
            forSelectedTracks ([hz] (TQTrack& t) { t.setFilterFrequency (hz, true, false); });
            break;
        }

        case 704:
        {
            const auto q = 1.0f + 14.0f * (float) v / 127.0f;
            forSelectedTracks ([q] (TQTrack& t) { t.setFilterResonance (q, true, false); });
            break;
        }

        case 705: case 706: case 707:
            if (on)
            {
                const auto type = (TQFilterType) (r.id - 705);
                forSelectedTracks ([type] (TQTrack& t) { t.setFilterType (type); });
            }
            break;

        case 800: case 801: case 804:
        {
            auto& performance = manager.getPerformanceManager();
            const bool current = r.id == 800 ? performance.isHoldCue()
                                             : (r.id == 801 ? performance.isHoldSolo() : performance.isHoldSnapshot());

            // A key flips the option on its press and again on its release: on while held.
            const bool next = r.fromController ? on : ! current;

            if (r.id == 800)       performance.setHoldCue (next);
            else if (r.id == 801)  performance.setHoldSolo (next);
            else                   performance.setHoldSnapshot (next);
            break;
        }

        case 802:
            if (press)
                manager.getActionManager().generateAllSnapshots();
            break;

        case 803:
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

        case 900: case 901:
            if (press && adjacentPresetLoader)
            {
                auto& actions = manager.getActionManager();
                actions.startAction();
                adjacentPresetLoader (r.id == 900 ? 1 : -1);
                actions.endAction();
            }
            break;

        default:   // 805 "Performance Quantization" and anything unknown: nothing
            break;
    }
}
