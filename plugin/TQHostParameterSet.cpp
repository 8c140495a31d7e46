/*
 * Carries parameter values between the host and the sequencer's model. A value the host writes on
 * the message thread goes through apply into the model's setters; one written on another thread is
 * left by handOn in atomic slots and in a queue. From there applyRenderValues gives the mixer and
 * filter values to the tracks at the start of a block, and carryOutWaiting later brings what is
 * queued to the model on the message thread. The two run on different threads and share the slots
 * without a lock, so the order in which value, mark and flag are written matters.
 */
#include "TQHostParameterSet.h"

#include "TQHostValueMap.h"
#include "TQStepNames.h"
#include "TQManager.h"
#include "TQTrack.h"
#include "TQThreadRole.h"
#include "tqkRealtimeScope.h"

#include <cmath>

namespace
{
    using Ids = TQControlsManager;
    using Map = TQHostValueMap;

    // The end is exclusive: a block of 8 that starts at 10 holds 10 to 17. Parameters of one kind
    // have consecutive ids in track order, so id - first is the track's index from 0.
    bool isIn (TQExposedParameterId id, int first, int count) noexcept   { return id >= first && id < first + count; }

    // Rolls, switches, texts and the render share this one threshold, so they agree on when a
    // value counts as on.
    bool isOn (float value) noexcept   { return Map::Switch::model (value); }

    juce::String twoDecimals (double v)   { return juce::String (v, 2); }

    /** The track and its setting of a parameter the render applies itself, the value in the
        setting's unit. */
    struct RenderTarget
    {
        // Stays -1 for a parameter that the render does not apply, such as the master volume or a
        // quantization; rendersAtOnce relies on this.
        int track = -1;
        TQTrack::RenderSetting setting {};
        float value = 0.0f;
    };

    // Converts the host's 0 to 1 value to the unit of the track setting. It only computes and
    // touches no model, so the audio thread and the message thread can both call it.
    RenderTarget renderTargetFor (TQExposedParameterId id, float value) noexcept
    {
        using S = TQTrack::RenderSetting;

        if (isIn (id, Ids::volumeId, 8))         return { id - Ids::volumeId, S::volume, Map::Gain::model (value) };
        if (isIn (id, Ids::panId, 8))            return { id - Ids::panId, S::pan, (float) Map::Pan::model ((double) value) };
        if (isIn (id, Ids::cutoffId, 8))         return { id - Ids::cutoffId, S::cutoff, Map::Cutoff::model (value) };
        if (isIn (id, Ids::resonanceId, 8))      return { id - Ids::resonanceId, S::resonance, Map::Resonance::model (value) };
        // A switch is decided first and turned back into a number, because the target carries a
        // float for all settings.
        if (isIn (id, Ids::muteId, 8))           return { id - Ids::muteId, S::mute, Map::Switch::normalised (isOn (value)) };
        if (isIn (id, Ids::soloId, 8))           return { id - Ids::soloId, S::solo, Map::Switch::normalised (isOn (value)) };
        if (isIn (id, Ids::filterActiveId, 8))   return { id - Ids::filterActiveId, S::filterActive, Map::Switch::normalised (isOn (value)) };
        return {};
    }
}

//==============================================================================
juce::String TQHostParameterSet::nameFor (TQExposedParameterId id)
{
    // Names count tracks from 1 while indices count from 0: the first pan id gives "T1 Pan".
    const auto track = [] (int n) { return "T" + juce::String (n); };

    if (id == Ids::masterVolumeId)                 return "Master Volume";
    if (isIn (id, Ids::volumeId, 8))               return track (id - Ids::volumeId + 1) + " Volume";
    if (isIn (id, Ids::panId, 8))                  return track (id - Ids::panId + 1) + " Pan";
    if (isIn (id, Ids::quantizationId, 8))         return track (id - Ids::quantizationId + 1) + " Quantization";
    if (isIn (id, Ids::cutoffId, 8))               return track (id - Ids::cutoffId + 1) + " Filter freq";
    if (isIn (id, Ids::resonanceId, 8))            return track (id - Ids::resonanceId + 1) + " Filter Res";
    if (isIn (id, Ids::muteId, 8))                 return track (id - Ids::muteId + 1) + " Mute";
    if (isIn (id, Ids::soloId, 8))                 return track (id - Ids::soloId + 1) + " Solo";
    if (id == Ids::randomizeAllId)                 return "Randomize All";
    if (isIn (id, Ids::randomizeTrackId, 8))       return "Randomize " + track (id - Ids::randomizeTrackId + 1);
    if (id == Ids::temporaryAllId)                 return "Temporarily Randomize All";
    if (isIn (id, Ids::temporaryTrackId, 8))       return "Temporarily Randomize " + track (id - Ids::temporaryTrackId + 1);
    if (isIn (id, Ids::filterActiveId, 8))         return track (id - Ids::filterActiveId + 1) + " Filter Active";
    if (id == Ids::complexityId)                   return "Complexity";
    return {};
}

float TQHostParameterSet::defaultFor (TQExposedParameterId id)
{
    // Nine ids, the master volume and the eight track volumes after it, share one default.
    // Defaults are returned in the host's normalised range, not in the model's unit.
    if (isIn (id, Ids::masterVolumeId, 9))         return Map::Gain::normalised (0.9f);
    if (isIn (id, Ids::panId, 8))                  return Map::Pan::normalised (0);
    if (isIn (id, Ids::quantizationId, 8))         return Map::NoteLength::normalised (TQPlayhead::sixteenthNote);
    if (isIn (id, Ids::cutoffId, 8))               return Map::Cutoff::normalised (150.0f);
    if (id == Ids::complexityId)                   return Map::Percent::normalised (40);
    // Resonance, the switches and the rolls start at 0, which is off for a switch.
    return 0.0f;
}

//==============================================================================
TQHostParameterSet::TQHostParameterSet (juce::AudioProcessor& processor, TQManager& m)
    : manager (m)
{
    // JUCE numbers parameters in the order they are added, so adding them by rising id makes the
    // host's index equal to the id. Changing this order would move the automation of existing
    // projects.
    for (int id = 0; id < numParameters; ++id)
    {
        auto* p = new ExposedParameter (*this, manager, id);
        parameters[(size_t) id] = p;
        processor.addParameter (p);   // the processor owns it
    }

    // Registered only after the loop, so that a value sent by the controls manager finds its
    // parameter object.
    manager.getControlsManager().setHostParameters (this);
    tqk::RealtimeQueueDrainer::add (*this, pendingFromOtherThread);
}

TQHostParameterSet::~TQHostParameterSet()
{
    // The drainer is detached before the update is cancelled, so that it cannot ask for a new one
    // afterwards. JUCE also expects no update to be pending when an AsyncUpdater is destroyed.
    tqk::RealtimeQueueDrainer::remove (*this);
    cancelPendingUpdate();
    manager.getControlsManager().setHostParameters (nullptr);
}

bool TQHostParameterSet::rendersAtOnce (TQExposedParameterId id) noexcept
{
    // Only the id decides the track, so the value passed here does not matter.
    return renderTargetFor (id, 0.0f).track >= 0;
}

void TQHostParameterSet::handOn (TQExposedParameterId id, float value) noexcept
{
    if (! juce::isPositiveAndBelow (id, numParameters))
        return;

    // A roll asked for is a request of its own; any other value takes over a waiting one.
    const bool trigger = isIn (id, Ids::randomizeAllId, 9);

    if (! trigger)
    {
        // The value is stored before awaitingModel is set: a getValue that sees the mark then
        // reads this value or a newer one. Clearing dropped lets a value written after a drop be
        // carried out.
        handedOn[(size_t) id].store (value);
        dropped[(size_t) id] = false;
        awaitingModel[(size_t) id] = true;

        if (rendersAtOnce (id))
        {
            // The slot is marked before the common flag is raised. The other way round, a block
            // could clear the flag, find the slot still empty and leave the value lying until
            // another one raises the flag.
            renderState[(size_t) id] = forRender;
            anyForRender = true;
        }
    }

    // The request keeps the generation of this moment; carryOutWaiting compares it to tell whether
    // a roll was asked for before a drop.
    if (! queue.needsReader (queue.post ({ id, generation.load() }, trigger ? -1 : id, value)))
        return;

    // The host's audio thread hands values on before the processor's block marks it as the
    // audio thread: no thread here posts a message, which can lock and allocate.
    tqk::RealtimeQueueDrainer::markPending (pendingFromOtherThread);
}

bool TQHostParameterSet::settleWaitingValues (int boundMs)
{
    if (! queue.hasWaiting())
        return true;

    // The audio thread may neither run the model's setters nor wait, so it reports at once that
    // values are left. This test comes before the message thread's, so the audio role wins if a
    // thread has both.
    if (TQThreadRole::isAudioThread())
        return false;

    if (TQThreadRole::isMessageThread())
    {
        // Rolls carried out here may ask for nothing more; a bounded number of rounds.
        for (int round = 0; round < 4 && carryOutWaiting(); ++round)
        {
        }

        return ! queue.hasWaiting();
    }

    // A negative bound counts as 0: the loop is then skipped and only the present state of the
    // queue is returned.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, boundMs);

    // The message thread does the work and this one only looks again after each pause. If the
    // message thread is itself held up, the bound ends the wait.
    while (queue.hasWaiting() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (1);

    return ! queue.hasWaiting();
}

// The queue is not emptied; its old requests are skipped when carryOutWaiting meets them. A roll
// is known by its generation: one posted at 3 no longer matches once this has raised the count to
// 4. Other values are known by their dropped mark.
void TQHostParameterSet::dropWaitingValues() noexcept
{
    generation.fetch_add (1);

    for (int id = 0; id < numParameters; ++id)
    {
        // Without this the next block would still write the old value into a track after the load.
        renderState[(size_t) id] = noRenderValue;

        // Taking back the waiting mark also makes getValue read the model again instead of the
        // forgotten value.
        if (awaitingModel[(size_t) id].exchange (false))
            dropped[(size_t) id] = true;
    }
}

void TQHostParameterSet::applyRenderValues() noexcept
{
    // The flag is cleared before the slots are searched, so a value handed on during the search
    // raises it again and is found in the next block at the latest. With nothing new, a block
    // costs one exchange here.
    if (! anyForRender.exchange (false))
        return;

    bool leftOver = false;

    for (int id = 0; id < numParameters; ++id)
    {
        auto& state = renderState[(size_t) id];
        auto expected = (std::uint8_t) forRender;

        // Claims the slot in one step: only a waiting value changes to applied, and a slot the
        // message thread has emptied meanwhile is left alone.
        if (! state.compare_exchange_strong (expected, appliedByRender))
            continue;

        // Read after the slot was taken: a value written later marks it again.
        const auto target = renderTargetFor (id, handedOn[(size_t) id].load());
        auto* track = manager.getTrack (target.track);

        if (track != nullptr && ! track->applyFromRender (target.setting, target.value))
        {
            // The track refused the value, so the slot goes back to waiting for a later block. It
            // does so only if it still reads as applied: if the message thread has taken it, or a
            // newer value has marked it, that state stands.
            expected = appliedByRender;
            state.compare_exchange_strong (expected, forRender);
            leftOver = true;
        }
    }

    // Raised after the loop, since the flag was cleared at the start and the next block would
    // otherwise not look at the refused values.
    if (leftOver)
        anyForRender = true;
}

void TQHostParameterSet::handleAsyncUpdate()
{
    // What is left over gets a new update instead of a loop here, so the message thread can handle
    // other messages in between.
    if (carryOutWaiting())
        triggerAsyncUpdate();
}

bool TQHostParameterSet::carryOutWaiting()
{
    return queue.takeWaiting ([this] (Request r, float value)
    {
        const auto id = r.id;
        // Rolls have no slot of their own and so no waiting or dropped mark; they are checked by
        // generation alone.
        const bool trigger = isIn (id, Ids::randomizeAllId, 9);

        // Cleared before the setter runs. Cleared afterwards, it could wipe out the mark of a
        // value handed on in the meantime, and the setter's listeners would still read the slot
        // instead of the model.
        if (! trigger)
            awaitingModel[(size_t) id] = false;

        // Written before a state load that replaced it.
        if (trigger ? r.generation != generation.load() : dropped[(size_t) id].exchange (false))
            return;

        // What the render stored already is in the model: it is announced. A value the render
        // has not taken yet goes through the setter, which stores and announces it.
        const auto state = renderState[(size_t) id].exchange (noRenderValue);
        // Runs in both cases; the state was taken out of the slot beforehand, so the render no
        // longer applies this value a second time.
        apply (id, value);

        // Only mixer and filter parameters get here, because handOn marks no others for the
        // render. The setting may already equal the value when the setter runs, so the change is
        // announced explicitly.
        if (state == appliedByRender)
        {
            const auto target = renderTargetFor (id, value);

            if (auto* track = manager.getTrack (target.track))
                track->announceSetting (target.setting);
        }
    });
}

void TQHostParameterSet::sendValueToHost (TQExposedParameterId id, float value)
{
    auto* p = getParameter (id);

    if (p == nullptr)
        return;

    // The model already holds the value: the host is only told, so that a late echo can
    // never write an older value back into the model.
    const bool ownGesture = ! p->gestureInProgress.load();

    // A single change is wrapped in a gesture of its own. During a drag opened by beginGesture
    // only values are sent: 20 steps give one begin, 20 values and one end.
    if (ownGesture)
        p->beginChangeGesture();

    p->sendValueChangedMessageToListeners (value);

    if (ownGesture)
        p->endChangeGesture();
}

void TQHostParameterSet::beginGesture (TQExposedParameterId id)
{
    // The exchange lets only the first of repeated calls through, so the host never gets two
    // begins in a row from here.
    if (auto* p = getParameter (id); p != nullptr && ! p->gestureInProgress.exchange (true))
        p->beginChangeGesture();
}

void TQHostParameterSet::endGesture (TQExposedParameterId id)
{
    // An end without an open gesture sends nothing, which keeps begins and ends paired as JUCE
    // expects.
    if (auto* p = getParameter (id); p != nullptr && p->gestureInProgress.exchange (false))
        p->endChangeGesture();
}

//==============================================================================
TQHostParameterSet::ExposedParameter::ExposedParameter (TQHostParameterSet& set, TQManager& m, TQExposedParameterId parameterId)
    : juce::AudioProcessorParameter (parameterId == Ids::complexityId ? 2 : 1),
      id (parameterId),
      owner (set),
      manager (m),
      defaultValue (defaultFor (parameterId)),
      name (nameFor (parameterId))
{
}

int TQHostParameterSet::ExposedParameter::getNumSteps() const
{
    if (isIn (id, Ids::panId, 8))            return Map::Pan::numSteps;
    if (isIn (id, Ids::quantizationId, 8))   return Map::NoteLength::numSteps;
    if (isBoolean())                         return 2;
    // JUCE's default is a very large number that stands for a continuous range. Complexity is
    // among these too, although its text shows a step.
    return juce::AudioProcessor::getDefaultNumParameterSteps();
}

bool TQHostParameterSet::ExposedParameter::isDiscrete() const
{
    // Sixteen ids: the eight pans and the eight quantizations that follow them. Keep this in line
    // with getNumSteps, which gives the same parameters a fixed count.
    return isIn (id, Ids::panId, 16) || isBoolean();
}

bool TQHostParameterSet::ExposedParameter::isBoolean() const
{
    // The count is the distance between two ids, so it takes in all that lies from the first mute
    // up to, but not including, the complexity. A parameter inserted in between would become a
    // switch.
    return isIn (id, Ids::muteId, Ids::complexityId - Ids::muteId);
}

bool TQHostParameterSet::ExposedParameter::isMetaParameter() const
{
    // JUCE calls a parameter meta when changing it can change others. The range ends before the
    // filter switches, which act on their own track's filter.
    return isIn (id, Ids::muteId, Ids::filterActiveId - Ids::muteId);
}

float TQHostParameterSet::ExposedParameter::getValue() const
{
    // A value written off the message thread is the parameter's until the model takes it.
    if (owner.awaitingModel[(size_t) id].load())
        return owner.handedOn[(size_t) id].load();

    const auto trackAt = [this] (int first) { return manager.getTrack (id - first); };

    if (id == Ids::masterVolumeId)           return Map::Gain::normalised (manager.getMasterVolume());
    if (isIn (id, Ids::volumeId, 8))         return Map::Gain::normalised (trackAt (Ids::volumeId)->getSettings().getVolume());
    if (isIn (id, Ids::panId, 8))            return Map::Pan::normalised (trackAt (Ids::panId)->getSettings().getPan());
    if (isIn (id, Ids::quantizationId, 8))   return Map::NoteLength::normalised (trackAt (Ids::quantizationId)->getSettings().getQuantization());
    if (isIn (id, Ids::cutoffId, 8))         return Map::Cutoff::normalised (trackAt (Ids::cutoffId)->getSettings().getCutoff());
    if (isIn (id, Ids::resonanceId, 8))      return Map::Resonance::normalised (trackAt (Ids::resonanceId)->getSettings().getResonance());
    if (isIn (id, Ids::muteId, 8))           return Map::Switch::normalised (trackAt (Ids::muteId)->getSettings().isMuted());
    if (isIn (id, Ids::soloId, 8))           return Map::Switch::normalised (trackAt (Ids::soloId)->getSettings().isSolo());
    // A roll is no state of the model, so the host reads back the level it last wrote, as off or
    // on.
    if (isIn (id, Ids::randomizeAllId, 9))   return Map::Switch::normalised (triggerHigh.load());
    if (id == Ids::temporaryAllId)
    {
        // The selection counts tracks from 1: 3 reads the track at index 2, and 0 falls back to
        // the first track.
        const auto selected = manager.getSelectedTrack();
        return Map::Switch::normalised (manager.getTrack (selected == 0 ? 0 : selected - 1)->getSettings().isTemporarilyRandom());
    }
    if (isIn (id, Ids::temporaryTrackId, 8)) return Map::Switch::normalised (trackAt (Ids::temporaryTrackId)->getSettings().isTemporarilyRandom());
    if (isIn (id, Ids::filterActiveId, 8))   return Map::Switch::normalised (trackAt (Ids::filterActiveId)->getSettings().isFilterActive());
    if (id == Ids::complexityId)             return Map::Percent::normalised (manager.getGlobalComplexityPercentage());
    return 0.0f;
}

void TQHostParameterSet::ExposedParameter::setValue (float value)
{
    const TQRenderLock::ScopedHostCall hostCall;

    // Tested before the limit below, because a NaN fails every comparison and would pass through
    // jlimit unchanged.
    if (! std::isfinite (value))
        return;

    value = juce::jlimit (0.0f, 1.0f, value);

    // One roll per rise through 0.5: a repeated value, or the fall, rolls nothing.
    if (isIn (id, Ids::randomizeAllId, 9))
    {
        const bool high = isOn (value);

        // The exchange records the level even when nothing is rolled, so a fall arms the next
        // roll: 0.2, 0.8, 0.9, 0.1, 0.7 rolls at 0.8 and at 0.7.
        if (triggerHigh.exchange (high) || ! high)
            return;
    }

    // The setters run directly only on a message thread that is not also acting as the audio
    // thread; a block rendered there must queue its values like any other.
    if (TQThreadRole::isMessageThread() && ! TQThreadRole::isAudioThread())
        owner.apply (id, value);
    else
        owner.handOn (id, value);
}

void TQHostParameterSet::apply (TQExposedParameterId id, float value)
{
    // Rolls and temporary switches go through the controls manager, numbered from their "all" id:
    // 0 is that one, 1 to 8 are the tracks. A roll ignores the value, since setValue has already
    // found the rise.
    auto& controls = manager.getControlsManager();
    // Dereferences without a test: it may be called only after isIn has confirmed the id, which
    // keeps the index within 0 to 7.
    const auto trackAt = [this, id] (int first) -> TQTrack& { return *manager.getTrack (id - first); };

    if (id == Ids::masterVolumeId)
        manager.setMasterVolume (Map::Gain::model (value), true);
    else if (isIn (id, Ids::volumeId, 8))
        trackAt (Ids::volumeId).setVolume (Map::Gain::model (value), true);
    else if (isIn (id, Ids::panId, 8))
        trackAt (Ids::panId).setPan (Map::Pan::model ((double) value), true);
    else if (isIn (id, Ids::quantizationId, 8))
        trackAt (Ids::quantizationId).setQuantization (Map::NoteLength::model ((double) value), true, true);
    else if (isIn (id, Ids::cutoffId, 8))
        trackAt (Ids::cutoffId).setFilterFrequency (Map::Cutoff::model (value), true, true);
    else if (isIn (id, Ids::resonanceId, 8))
        trackAt (Ids::resonanceId).setFilterResonance (Map::Resonance::model (value), true, true);
    else if (isIn (id, Ids::muteId, 8))
        trackAt (Ids::muteId).setMute (isOn (value), true);
    else if (isIn (id, Ids::soloId, 8))
        trackAt (Ids::soloId).setSolo (isOn (value), true);
    else if (isIn (id, Ids::randomizeAllId, 9))
        controls.randomizeFromTrigger ((std::uint8_t) (id - Ids::randomizeAllId));
    else if (isIn (id, Ids::temporaryAllId, 9))
        controls.setTemporarilyRandomForTrack (isOn (value), id - Ids::temporaryAllId, true, true);
    else if (isIn (id, Ids::filterActiveId, 8))
        trackAt (Ids::filterActiveId).setFilterActive (isOn (value), true, true);
    else if (id == Ids::complexityId)
        manager.setGlobalComplexityPercentage (Map::Percent::model (value), false, true);
}

juce::String TQHostParameterSet::ExposedParameter::getText (float value, int) const
{
    // Unlike setValue, which ignores such a value, a text has to be returned, so it is the one for
    // 0.
    if (! std::isfinite (value))
        value = 0.0f;

    if (isIn (id, Ids::masterVolumeId, 9))     return twoDecimals (Map::Gain::model (value));
    if (isIn (id, Ids::panId, 8))              return twoDecimals ((double) Map::Pan::step ((double) value));
    if (isIn (id, Ids::quantizationId, 8))
    {
        // The step is the index into the name table; one beyond its end gives an empty text
        // instead of a read past the array.
        const auto q = Map::NoteLength::step ((double) value);
        return juce::isPositiveAndBelow (q, (int) TQStepNames::quantizationNames.size()) ? juce::String (TQStepNames::quantizationNames[(size_t) q]) : juce::String();
    }
    if (isIn (id, Ids::cutoffId, 8))           return twoDecimals (Map::Cutoff::model ((double) value));
    if (isIn (id, Ids::resonanceId, 8))        return twoDecimals (Map::Resonance::model ((double) value));
    if (isBoolean())                           return isOn (value) ? "On" : "Off";
    if (id == Ids::complexityId)               return juce::String (Map::Percent::step (value));
    return {};
}

float TQHostParameterSet::ExposedParameter::getValueForText (const juce::String& text) const
{
    // JUCE returns 0 for a text without a number, so unreadable input acts like a typed 0 in the
    // numeric parameters.
    const auto v = text.getDoubleValue();
    // Typed numbers may lie outside the parameter's range; the result is held within the host's 0
    // to 1.
    const auto unit = [] (double x) { return (float) juce::jlimit (0.0, 1.0, x); };

    if (isIn (id, Ids::masterVolumeId, 9))     return unit (v);
    if (isIn (id, Ids::panId, 8))              return unit (Map::Pan::normalised (v));
    if (isIn (id, Ids::cutoffId, 8))           return unit (Map::Cutoff::normalised (v));
    if (isIn (id, Ids::resonanceId, 8))        return unit (Map::Resonance::normalised (v));
    if (id == Ids::complexityId)               return unit (Map::Percent::normalised (v));

    // The texts are the ones getText gives: a quantisation name in any letter case, and
    // exactly "On" for a switch; anything else is the first name or off.
    if (isIn (id, Ids::quantizationId, 8))
    {
        // The index in the table is the quantization value, the same pairing that getText uses, so
        // the order of the names must follow the values.
        for (size_t i = 0; i < TQStepNames::quantizationNames.size(); ++i)
            if (text.equalsIgnoreCase (TQStepNames::quantizationNames[i]))
                return Map::NoteLength::normalised ((int) i);

        return 0.0f;
    }

    if (isBoolean())
        return Map::Switch::normalised (text == "On");

    return 0.0f;
}
