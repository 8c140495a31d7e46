#include "TQHostParameterSet.h"

#include "TQStepNames.h"
#include "TQManager.h"
#include "TQTrack.h"
#include "TQThreadRole.h"
#include "tqkRealtimeScope.h"

#include <cmath>

namespace
{
    using Ids = TQControlsManager;

    constexpr float cutoffMin = 20.0f, cutoffSpan = 20000.0f - 20.0f;
    constexpr float resonanceMin = 1.0f, resonanceSpan = 14.0f;

    bool isIn (TQExposedParameterId id, int first, int count) noexcept   { return id >= first && id < first + count; }

    /** The nearest integer, halves to even. */
    int nearest (double x) noexcept   { return (int) std::nearbyint (x); }

    bool isOn (float value) noexcept   { return value >= 0.5f; }

    juce::String twoDecimals (double v)   { return juce::String (v, 2); }

    /** The track and its setting of a parameter the render applies itself, the value in the
        setting's unit. */
    struct RenderTarget
    {
        int track = -1;
        TQTrack::RenderSetting setting {};
        float value = 0.0f;
    };

    RenderTarget renderTargetFor (TQExposedParameterId id, float value) noexcept
    {
        using S = TQTrack::RenderSetting;

        if (isIn (id, Ids::volumeId, 8))         return { id - Ids::volumeId, S::volume, value };
        if (isIn (id, Ids::panId, 8))            return { id - Ids::panId, S::pan, (float) juce::jlimit (-50, 50, nearest ((double) value * 100.0 - 50.0)) };
        if (isIn (id, Ids::cutoffId, 8))         return { id - Ids::cutoffId, S::cutoff, cutoffSpan * value + cutoffMin };
        if (isIn (id, Ids::resonanceId, 8))      return { id - Ids::resonanceId, S::resonance, resonanceSpan * value + resonanceMin };
        if (isIn (id, Ids::muteId, 8))           return { id - Ids::muteId, S::mute, isOn (value) ? 1.0f : 0.0f };
        if (isIn (id, Ids::soloId, 8))           return { id - Ids::soloId, S::solo, isOn (value) ? 1.0f : 0.0f };
        if (isIn (id, Ids::filterActiveId, 8))   return { id - Ids::filterActiveId, S::filterActive, isOn (value) ? 1.0f : 0.0f };
        return {};
    }
}

//==============================================================================
juce::String TQHostParameterSet::nameFor (TQExposedParameterId id)
{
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
    if (isIn (id, Ids::masterVolumeId, 9))         return 0.9f;
    if (isIn (id, Ids::panId, 8))                  return 0.5f;
    if (isIn (id, Ids::quantizationId, 8))         return 7.0f / 11.0f;
    if (isIn (id, Ids::cutoffId, 8))               return (150.0f - cutoffMin) / cutoffSpan;
    if (id == Ids::complexityId)                   return 0.4f;
    return 0.0f;
}

//==============================================================================
TQHostParameterSet::TQHostParameterSet (juce::AudioProcessor& processor, TQManager& m)
    : manager (m)
{
    for (int id = 0; id < numParameters; ++id)
    {
        auto* p = new ExposedParameter (*this, manager, id);
        parameters[(size_t) id] = p;
        processor.addParameter (p);   // the processor owns it
    }

    manager.getControlsManager().setHostParameters (this);
    tqk::RealtimeQueueDrainer::add (*this, pendingFromOtherThread);
}

TQHostParameterSet::~TQHostParameterSet()
{
    tqk::RealtimeQueueDrainer::remove (*this);
    cancelPendingUpdate();
    manager.getControlsManager().setHostParameters (nullptr);
}

bool TQHostParameterSet::rendersAtOnce (TQExposedParameterId id) noexcept
{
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
        handedOn[(size_t) id].store (value);
        dropped[(size_t) id] = false;
        awaitingModel[(size_t) id] = true;

        if (rendersAtOnce (id))
        {
            renderState[(size_t) id] = forRender;
            anyForRender = true;
        }
    }

    if (queue.post ({ id, generation.load() }, trigger ? -1 : id, value) != decltype (queue)::Result::queued)
        return;

    // The host's audio thread hands values on before the processor's block marks it as the
    // audio thread: no thread here posts a message, which can lock and allocate.
    tqk::RealtimeQueueDrainer::markPending (pendingFromOtherThread);
}

bool TQHostParameterSet::settleWaitingValues (int boundMs)
{
    if (! queue.hasWaiting())
        return true;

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

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, boundMs);

    while (queue.hasWaiting() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (1);

    return ! queue.hasWaiting();
}

void TQHostParameterSet::dropWaitingValues() noexcept
{
    generation.fetch_add (1);

    for (int id = 0; id < numParameters; ++id)
    {
        renderState[(size_t) id] = noRenderValue;

        if (awaitingModel[(size_t) id].exchange (false))
            dropped[(size_t) id] = true;
    }
}

void TQHostParameterSet::applyRenderValues() noexcept
{
    if (! anyForRender.exchange (false))
        return;

    bool leftOver = false;

    for (int id = 0; id < numParameters; ++id)
    {
        auto& state = renderState[(size_t) id];
        auto expected = (std::uint8_t) forRender;

        if (! state.compare_exchange_strong (expected, appliedByRender))
            continue;

        // Read after the slot was taken: a value written later marks it again.
        const auto target = renderTargetFor (id, handedOn[(size_t) id].load());
        auto* track = manager.getTrack (target.track);

        if (track != nullptr && ! track->applyFromRender (target.setting, target.value))
        {
            expected = appliedByRender;
            state.compare_exchange_strong (expected, forRender);
            leftOver = true;
        }
    }

    if (leftOver)
        anyForRender = true;
}

void TQHostParameterSet::handleAsyncUpdate()
{
    if (carryOutWaiting())
        triggerAsyncUpdate();
}

bool TQHostParameterSet::carryOutWaiting()
{
    return queue.takeWaiting ([this] (Request r, float value)
    {
        const auto id = r.id;
        const bool trigger = isIn (id, Ids::randomizeAllId, 9);

        if (! trigger)
            awaitingModel[(size_t) id] = false;

        // Written before a state load that replaced it.
        if (trigger ? r.generation != generation.load() : dropped[(size_t) id].exchange (false))
            return;

        // What the render stored already is in the model: it is announced. A value the render
        // has not taken yet goes through the setter, which stores and announces it.
        const auto state = renderState[(size_t) id].exchange (noRenderValue);
        apply (id, value);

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

    if (ownGesture)
        p->beginChangeGesture();

    p->sendValueChangedMessageToListeners (value);

    if (ownGesture)
        p->endChangeGesture();
}

void TQHostParameterSet::beginGesture (TQExposedParameterId id)
{
    if (auto* p = getParameter (id); p != nullptr && ! p->gestureInProgress.exchange (true))
        p->beginChangeGesture();
}

void TQHostParameterSet::endGesture (TQExposedParameterId id)
{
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
    if (isIn (id, Ids::panId, 8))            return 101;
    if (isIn (id, Ids::quantizationId, 8))   return 12;
    if (isBoolean())                         return 2;
    return juce::AudioProcessor::getDefaultNumParameterSteps();
}

bool TQHostParameterSet::ExposedParameter::isDiscrete() const
{
    return isIn (id, Ids::panId, 16) || isBoolean();
}

bool TQHostParameterSet::ExposedParameter::isBoolean() const
{
    return isIn (id, Ids::muteId, Ids::complexityId - Ids::muteId);
}

bool TQHostParameterSet::ExposedParameter::isMetaParameter() const
{
    return isIn (id, Ids::muteId, Ids::filterActiveId - Ids::muteId);
}

float TQHostParameterSet::ExposedParameter::getValue() const
{
    // A value written off the message thread is the parameter's until the model takes it.
    if (owner.awaitingModel[(size_t) id].load())
        return owner.handedOn[(size_t) id].load();

    const auto trackAt = [this] (int first) { return manager.getTrack (id - first); };

    if (id == Ids::masterVolumeId)           return manager.getMasterVolume();
    if (isIn (id, Ids::volumeId, 8))         return trackAt (Ids::volumeId)->getSettings().getVolume();
    if (isIn (id, Ids::panId, 8))            return (float) (trackAt (Ids::panId)->getSettings().getPan() + 50) / 100.0f;
    if (isIn (id, Ids::quantizationId, 8))   return (float) trackAt (Ids::quantizationId)->getSettings().getQuantization() / 11.0f;
    if (isIn (id, Ids::cutoffId, 8))         return juce::jlimit (0.0f, 1.0f, (trackAt (Ids::cutoffId)->getSettings().getCutoff() - cutoffMin) / cutoffSpan);
    if (isIn (id, Ids::resonanceId, 8))      return juce::jlimit (0.0f, 1.0f, (trackAt (Ids::resonanceId)->getSettings().getResonance() - resonanceMin) / resonanceSpan);
    if (isIn (id, Ids::muteId, 8))           return trackAt (Ids::muteId)->getSettings().isMuted() ? 1.0f : 0.0f;
    if (isIn (id, Ids::soloId, 8))           return trackAt (Ids::soloId)->getSettings().isSolo() ? 1.0f : 0.0f;
    if (isIn (id, Ids::randomizeAllId, 9))   return triggerHigh.load() ? 1.0f : 0.0f;
    if (id == Ids::temporaryAllId)
    {
        const auto selected = manager.getSelectedTrack();
        return manager.getTrack (selected == 0 ? 0 : selected - 1)->getSettings().isTemporarilyRandom() ? 1.0f : 0.0f;
    }
    if (isIn (id, Ids::temporaryTrackId, 8)) return trackAt (Ids::temporaryTrackId)->getSettings().isTemporarilyRandom() ? 1.0f : 0.0f;
    if (isIn (id, Ids::filterActiveId, 8))   return trackAt (Ids::filterActiveId)->getSettings().isFilterActive() ? 1.0f : 0.0f;
    if (id == Ids::complexityId)             return (float) manager.getGlobalComplexityPercentage() / 100.0f;
    return 0.0f;
}

void TQHostParameterSet::ExposedParameter::setValue (float value)
{
    const TQRenderLock::ScopedHostCall hostCall;

    if (! std::isfinite (value))
        return;

    value = juce::jlimit (0.0f, 1.0f, value);

    // One roll per rise through 0.5: a repeated value, or the fall, rolls nothing.
    if (isIn (id, Ids::randomizeAllId, 9))
    {
        const bool high = isOn (value);

        if (triggerHigh.exchange (high) || ! high)
            return;
    }

    if (TQThreadRole::isMessageThread() && ! TQThreadRole::isAudioThread())
        owner.apply (id, value);
    else
        owner.handOn (id, value);
}

void TQHostParameterSet::apply (TQExposedParameterId id, float value)
{
    auto& controls = manager.getControlsManager();
    const auto trackAt = [this, id] (int first) -> TQTrack& { return *manager.getTrack (id - first); };

    if (id == Ids::masterVolumeId)
        manager.setMasterVolume (value, true);
    else if (isIn (id, Ids::volumeId, 8))
        trackAt (Ids::volumeId).setVolume (value, true);
    else if (isIn (id, Ids::panId, 8))
        trackAt (Ids::panId).setPan ((std::int8_t) juce::jlimit (-50, 50, nearest ((double) value * 100.0 - 50.0)), true);
    else if (isIn (id, Ids::quantizationId, 8))
        trackAt (Ids::quantizationId).setQuantization ((TQNoteLength) juce::jlimit (0, 11, nearest ((double) value * 11.0)), true, true);
    else if (isIn (id, Ids::cutoffId, 8))
        trackAt (Ids::cutoffId).setFilterFrequency (cutoffSpan * value + cutoffMin, true, true);
    else if (isIn (id, Ids::resonanceId, 8))
        trackAt (Ids::resonanceId).setFilterResonance (resonanceSpan * value + resonanceMin, true, true);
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
        manager.setGlobalComplexityPercentage ((std::uint8_t) juce::jlimit (0, 100, juce::roundToInt (value * 100.0f)), false, true);
}

juce::String TQHostParameterSet::ExposedParameter::getText (float value, int) const
{
    if (! std::isfinite (value))
        value = 0.0f;

    if (isIn (id, Ids::masterVolumeId, 9))     return twoDecimals (value);
    if (isIn (id, Ids::panId, 8))              return twoDecimals ((double) nearest ((double) value * 100.0 - 50.0));
    if (isIn (id, Ids::quantizationId, 8))
    {
        const auto q = nearest ((double) value * 11.0);
        return juce::isPositiveAndBelow (q, (int) TQStepNames::quantizationNames.size()) ? juce::String (TQStepNames::quantizationNames[(size_t) q]) : juce::String();
    }
    if (isIn (id, Ids::cutoffId, 8))           return twoDecimals ((double) cutoffSpan * value + cutoffMin);
    if (isIn (id, Ids::resonanceId, 8))        return twoDecimals ((double) resonanceSpan * value + resonanceMin);
    if (isBoolean())                           return isOn (value) ? "On" : "Off";
    if (id == Ids::complexityId)               return juce::String (juce::roundToInt (value * 100.0f));
    return {};
}

float TQHostParameterSet::ExposedParameter::getValueForText (const juce::String& text) const
{
    const auto v = text.getDoubleValue();
    const auto unit = [] (double x) { return (float) juce::jlimit (0.0, 1.0, x); };

    if (isIn (id, Ids::masterVolumeId, 9))     return unit (v);
    if (isIn (id, Ids::panId, 8))              return unit ((v + 50.0) / 100.0);
    if (isIn (id, Ids::cutoffId, 8))           return unit ((v - cutoffMin) / cutoffSpan);
    if (isIn (id, Ids::resonanceId, 8))        return unit ((v - resonanceMin) / resonanceSpan);
    if (id == Ids::complexityId)               return unit (v / 100.0);

    // The texts are the ones getText gives: a quantisation name in any letter case, and
    // exactly "On" for a switch; anything else is the first name or off.
    if (isIn (id, Ids::quantizationId, 8))
    {
        for (size_t i = 0; i < TQStepNames::quantizationNames.size(); ++i)
            if (text.equalsIgnoreCase (TQStepNames::quantizationNames[i]))
                return (float) i / 11.0f;

        return 0.0f;
    }

    if (isBoolean())
        return text == "On" ? 1.0f : 0.0f;

    return 0.0f;
}
