#include "TQTrack.h"

#include "TQComplexity.h"
#include "TQHostValueMap.h"
#include "TQTrackDefaults.h"
#include "TQSession.h"
#include "TQMidiFileTransfer.h"
#include "TQPatternEditor.h"
#include "TQRunMode.h"
#include "TQTrackState.h"
#include "TQTrackRoll.h"
#include "TQStepClock.h"

#include <cmath>

namespace
{
    enum HostParameter
    {
        volumeParameter = 1,
        panParameter = 9,
        noteLengthParameter = 17,
        cutoffParameter = 25,
        resonanceParameter = 33,
        muteParameter = 41,
        soloParameter = 49,
        filterOnParameter = 75
    };

    using Settings = TQTrackSettings;

    /** The type of the value a listener method of the track announces. */
    template <typename Method>
    struct AnnouncedValue;

    template <typename V>
    struct AnnouncedValue<void (TQTrack::Listener::*) (std::uint8_t, V)>
    {
        using Type = V;
    };
}

TQTrack::TQTrack (TQTrackHost& m, juce::AudioFormatManager& fm, std::uint8_t trackIndex,
                  TQPlayhead& p)
    : TQTrackBase (p),
      manager (&m),
      formatManager (&fm),
      index (trackIndex),
      sample (&fm, trackIndex, *this, m),
      dice (m, trackIndex, *this)
{
    random.setSeedRandomly();
    infinityRandom.setSeedRandomly();

    setVoiceSample (sample);

    for (std::uint8_t i = 0; i < numSteps; ++i)
    {
        steps[i].joinStart = steps[i].joinEnd = i;
        backupSteps[i].joinStart = backupSteps[i].joinEnd = i;
    }

    settings.setColourIndex ((std::uint8_t) (2 + trackIndex % 8));
    settings.setIconName (TQTrackDefaults::defaultTrackIcons[trackIndex % 8]);
}

TQTrack::~TQTrack()
{
    releaseResources();
}

void TQTrack::setIndex (std::uint8_t newIndex)
{
    const TQRenderLock::ScopedLockType sl (lock);
    index = newIndex;
    sample.setIndex (newIndex);
    dice.setTrackIndex (newIndex);
}

void TQTrack::pushToHost (int parameterIndex, float value, bool fromHost)
{
    if (fromHost || isRunningStandalone())
        return;

    manager->setValueNotifyingHost (parameterIndex + (int) index.load(), value);
}

template <auto store, auto announce, auto readBack, typename Value>
void TQTrack::storeSetting (const Value& value, HostValue host, bool shouldNotify)
{
    if constexpr (std::is_invocable_v<decltype (store), TQTrackSettings&, const Value&>)
        (settings.*store) (value);
    else
        (this->*store) (value);

    if (host.parameter >= 0)
        pushToHost (host.parameter, host.value, host.fromHost);

    if (! shouldNotify)
        return;

    using Announced = typename AnnouncedValue<decltype (announce)>::Type;

    if constexpr (std::is_null_pointer_v<decltype (readBack)>)
        notify ([this, v = value] (Listener& l) { (l.*announce) (index.load(), static_cast<Announced> (v)); });
    else
        notify ([this] (Listener& l) { (l.*announce) (index.load(), static_cast<Announced> ((settings.*readBack)())); });
}

void TQTrack::storeCutoff (float hz)
{
    settings.setCutoff (hz);
    effects.setCutoffFrequency (hz);
}

void TQTrack::storeResonance (float q)
{
    settings.setResonance (q);
    effects.setResonance (q);
}

void TQTrack::storeFilterType (std::uint8_t type)
{
    settings.setFilterType (type);
    effects.setType (type);
}

void TQTrack::storeFilterActive (bool on)
{
    settings.setFilterActive (on);
    effects.setActive (on);
}

void TQTrack::storeQuantization (TQNoteLength q)
{
    settings.setQuantization (q);
    setTripletMode (q != 0 && q % 2 == 0);
}

void TQTrack::storeInfinity (bool on) noexcept
{
    settings.setInfinityOn (on);

    if (on)
        infinityCount = 0;
}

void TQTrack::notifyStepChanged (std::uint8_t step)
{
    notify ([this, step] (Listener& l) { l.stepChanged (index.load(), step); });
}

//==============================================================================
// Step edits

void TQTrack::setStep (std::uint8_t step, const Step& value)
{
    if (! isValidStep (step))
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    auto& s = steps[step];

    if (s.active == value.active && s.density == value.density && s.pitch == value.pitch && s.flam == value.flam
         && s.volume == value.volume && s.pan == value.pan && s.lock == value.lock)
        return;

    s.active = value.active;
    s.density = juce::jmin<std::uint8_t> (value.density, 5);
    s.pitch = juce::jmin<std::uint8_t> (value.pitch, 127);
    s.flam = juce::jmin<std::uint8_t> (value.flam, 120);
    s.volume = juce::jmin<std::uint8_t> (value.volume, 127);
    s.pan = juce::jlimit<std::int8_t> (-50, 50, value.pan);
    s.lock = value.lock;
    notifyStepChanged (step);
}

#define TQ_STEP_SETTER(Name, Field, Type, Invalid)                          \
    void TQTrack::Name (std::uint8_t step, Type value)                      \
    {                                                                       \
        if (! isValidStep (step) || (Invalid) || settings.isTrackLocked())  \
            return;                                                         \
                                                                            \
        const TQRenderLock::ScopedLockType sl (lock);                       \
        auto& s = steps[step];                                              \
                                                                            \
        if (s.Field == value || s.lock)                                     \
            return;                                                         \
                                                                            \
        s.Field = value;                                                    \
        notifyStepChanged (step);                                           \
    }

TQ_STEP_SETTER (setStepActive, active, bool, false)
TQ_STEP_SETTER (setStepDensity, density, std::uint8_t, value > 5)
TQ_STEP_SETTER (setStepVolume, volume, std::uint8_t, value > 127)
TQ_STEP_SETTER (setStepPan, pan, std::int8_t, value < -50 || value > 50)
TQ_STEP_SETTER (setStepFlam, flam, std::uint8_t, value > 120)

#undef TQ_STEP_SETTER

void TQTrack::setStepPitch (std::uint8_t step, std::uint8_t pitch)
{
    if (! isValidStep (step) || pitch > 127 || settings.isTrackLocked())
        return;

    const TQRenderLock::ScopedLockType sl (lock);

    if (steps[step].lock)
        return;

    steps[step].pitch = pitch;
    notifyStepChanged (step);
}

void TQTrack::setStepLock (std::uint8_t step, bool locked)
{
    if (! isValidStep (step))
        return;

    const TQRenderLock::ScopedLockType sl (lock);

    if (steps[step].lock == locked)
        return;

    steps[step].lock = locked;
    notifyStepChanged (step);
}

void TQTrack::resetStep (std::uint8_t step)
{
    if (! isValidStep (step) || settings.isTrackLocked())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    Step fresh;
    fresh.joinStart = fresh.joinEnd = step;
    steps[step] = fresh;
    notifyStepChanged (step);
}

//==============================================================================
// Whole pattern

void TQTrack::erase()
{
    if (settings.isTrackLocked())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    bool anyUnlocked = false;

    for (auto& s : steps)
    {
        if (! s.lock)
        {
            s.active = false;
            anyUnlocked = true;
        }
    }

    if (anyUnlocked)
        sample.requestStop();

    notify ([] (Listener& l) { l.patternChanged (true); });
}

void TQTrack::loadPattern (const Pattern& pattern, bool applyFixedNotes)
{
    const TQRenderLock::ScopedLockType sl (lock);
    steps = pattern;

    if (applyFixedNotes && manager->getLockMidiOutputNotes())
    {
        const auto note = dice.fixedPitch();

        for (auto& s : steps)
            s.pitch = note;
    }

    notify ([] (Listener& l) { l.patternChanged (true); });
}

void TQTrack::setTemporarilyRandom (bool on, bool shouldNotify)
{
    if (on == settings.isTemporarilyRandom())
        return;

    // Switching off always restores: the track or the steps lane may have been locked
    // while the button was held, and the held pattern must not stay behind.
    if (on && (settings.isTrackLocked() || dice.isLaneLocked (TQSequencerMode::steps)))
        return;

    if (on)
    {
        backUpPattern();

        // The roll takes the locks it needs itself, with this track's lock released; a
        // temporary roll makes no undo step and is never autosaved.
        manager->randomizeTemporarily ((std::uint8_t) (index.load() + 1), manager->getDiceMode());
    }
    else
    {
        restoreBackedUpPattern();
    }

    setTemporarilyRandomFlag (on, shouldNotify);
}

void TQTrack::backUpPattern()
{
    const TQRenderLock::ScopedLockType sl (lock);
    backupSteps = steps;
}

void TQTrack::setBackedUpPattern (const Pattern& pattern)
{
    const TQRenderLock::ScopedLockType sl (lock);
    backupSteps = pattern;
}

void TQTrack::restoreBackedUpPattern()
{
    {
        const TQRenderLock::ScopedLockType sl (lock);
        steps = backupSteps;
    }

    notify ([] (Listener& l) { l.patternChanged (true); });
}

void TQTrack::setTemporarilyRandomFlag (bool on, bool shouldNotify)
{
    {
        const TQRenderLock::ScopedLockType sl (lock);
        settings.setTemporarilyRandom (on);
    }

    if (shouldNotify)
        notify ([this] (Listener& l) { l.temporarilyRandomChanged ((std::uint8_t) (index.load() + 1), settings.isTemporarilyRandom()); });
}

void TQTrack::resetJoinGroups()
{
    {
        const TQRenderLock::ScopedLockType sl (lock);

        joinGroups = defaultJoinGroups;
    }

    notify ([] (Listener& l) { l.patternChanged (true); });
}

void TQTrack::resetLockSteps()
{
    const TQRenderLock::ScopedLockType sl (lock);

    for (auto& s : steps)
        s.lock = false;

    notify ([this] (Listener& l) { l.lockStepsChanged (index.load(), settings.isLockStepsModeActive()); });
}

//==============================================================================
// Range and timing

void TQTrack::storeRange (TQTrackRange r)
{
    const auto maxEnd = maxLastStep[settings.isTripletMode() ? 1 : 0];
    r.start = juce::jmin (r.start, maxEnd);
    r.end = juce::jmin (r.end, maxEnd);

    // A range whose start lies after its end would play nothing sensible: keep it ordered.
    if (r.start > r.end)
        std::swap (r.start, r.end);

    keepStepThroughRangeChange();
    range = r;
}

void TQTrack::setRange (const TQTrackRange& newRange, bool)
{
    if (newRange == range || settings.isTrackLocked())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    storeRange (newRange);
    notify ([this] (Listener& l) { l.rangeChanged (index.load(), range); });
}

void TQTrack::setRangeStart (std::uint8_t start, bool shouldNotify)
{
    if (start == range.start || start > range.end || settings.isTrackLocked())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    storeRange ({ start, range.end });

    if (shouldNotify)
        notify ([this] (Listener& l) { l.rangeChanged (index.load(), range); });
}

void TQTrack::setRangeEnd (std::uint8_t end, bool shouldNotify)
{
    if (end == range.end || end < range.start || settings.isTrackLocked())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    storeRange ({ range.start, end });

    if (shouldNotify)
        notify ([this] (Listener& l) { l.rangeChanged (index.load(), range); });
}

void TQTrack::setQuantization (TQNoteLength q, bool shouldNotify, bool fromHost)
{
    if (q == settings.getQuantization() || q >= TQPlayhead::numNoteLengths || settings.isTrackLocked())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    storeSetting<&TQTrack::storeQuantization, &Listener::quantizationChanged, &Settings::getQuantization> (q, { noteLengthParameter, TQHostValueMap::NoteLength::normalised (q), fromHost }, shouldNotify);

    if (shouldNotify && settings.isTripletMode())
        notify ([] (Listener& l) { l.patternChanged (true); });
}

void TQTrack::setShuffle (double newShuffle, bool)
{
    if (newShuffle == settings.getShuffle() || settings.isTrackLocked() || ! std::isfinite (newShuffle))
        return;

    newShuffle = juce::jlimit (0.0, 100.0, newShuffle);
    const TQRenderLock::ScopedLockType sl (lock);
    storeSetting<&Settings::setShuffle, &Listener::shuffleChanged, &Settings::getShuffle> (newShuffle);
}

void TQTrack::setDelay (double milliseconds)
{
    if (! std::isfinite (milliseconds) || (int) milliseconds == settings.getDelay() || settings.isTrackLocked())
        return;

    const int ms = juce::jlimit (0, 250, (int) milliseconds);

    // Between blocks: the render reads the delay and its sample count once per sample.
    const TQRenderLock::ScopedLockType sl (playhead->getLock());
    storeSetting<&TQTrack::setDelayQuietly, &Listener::delayChanged, &Settings::getDelay> (ms);
}

void TQTrack::setTune (int semitones)
{
    if (semitones == settings.getTune() || sample.getLockParams())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    storeSetting<&Settings::setTune, &Listener::tuneChanged, &Settings::getTune> (semitones);
}

void TQTrack::resetTuneForSample()
{
    const TQRenderLock::ScopedLockType sl (lock);

    if (settings.getTune() == 0)
        return;

    storeSetting<&Settings::setTune, &Listener::tuneChanged, &Settings::getTune> (0);
}

//==============================================================================
// Mixer and flags

void TQTrack::setVolume (float newVolume, bool fromHost)
{
    if (newVolume == settings.getVolume() || ! std::isfinite (newVolume))
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    storeSetting<&Settings::setVolume, &Listener::volumeChanged, &Settings::getVolume> (newVolume, { volumeParameter, newVolume, fromHost });
}

void TQTrack::setPan (std::int8_t newPan, bool fromHost)
{
    if (newPan == settings.getPan())
        return;

    newPan = juce::jlimit<std::int8_t> (-50, 50, newPan);
    const TQRenderLock::ScopedLockType sl (lock);
    storeSetting<&Settings::setPan, &Listener::panChanged> (newPan, { panParameter, TQHostValueMap::Pan::normalised (newPan), fromHost });
}

void TQTrack::setMute (bool shouldMute, bool fromHost)
{
    if (shouldMute == settings.isMuted())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    storeSetting<&Settings::setMuted, &Listener::muteChanged, &Settings::isMuted> (shouldMute, { muteParameter, TQHostValueMap::Switch::normalised (shouldMute), fromHost });

    if (settings.isSolo() && settings.isMuted())
        setSolo (false);
}

void TQTrack::setSolo (bool shouldSolo, bool fromHost)
{
    if (shouldSolo == settings.isSolo())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    storeSetting<&Settings::setSolo, &Listener::soloChanged, &Settings::isSolo> (shouldSolo, { soloParameter, TQHostValueMap::Switch::normalised (shouldSolo), fromHost });

    if (settings.isSolo() && settings.isMuted())
        storeSetting<&Settings::setMuted, &Listener::muteChanged, &Settings::isMuted> (false, { muteParameter, 0.0f, false });
}

void TQTrack::setLockTrack (bool locked, bool, bool)
{
    if (locked == settings.isTrackLocked())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    storeSetting<&Settings::setTrackLocked, &Listener::lockTrackChanged, &Settings::isTrackLocked> (locked);
}

void TQTrack::setLockStepsModeActive (bool on)
{
    if (on == settings.isLockStepsModeActive())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    storeSetting<&Settings::setLockStepsModeActive, &Listener::lockStepsChanged, &Settings::isLockStepsModeActive> (on);
}

void TQTrack::setLinearGroupActive (bool on)
{
    const TQRenderLock::ScopedLockType sl (lock);
    storeSetting<&Settings::setLinearGroupActive, &Listener::linearGroupChanged, &Settings::isLinearGroupActive> (on);
}

void TQTrack::setChokeGroup (std::uint8_t group, bool)
{
    const TQRenderLock::ScopedLockType sl (lock);
    storeSetting<&Settings::setChokeGroup, &Listener::chokeGroupChanged> (group);
}

void TQTrack::setSampleLock (bool locked)
{
    if (locked == settings.isSampleLocked())
        return;

    storeSetting<&Settings::setSampleLocked, &Listener::sampleLockChanged> (locked);
}

void TQTrack::setInfinity (bool on, bool shouldNotify)
{
    if (on == settings.isInfinityOn())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    storeSetting<&TQTrack::storeInfinity, &Listener::infinityChanged, &Settings::isInfinityOn> (on, {}, shouldNotify);
}

void TQTrack::setInfinityTimes (std::uint8_t times, bool shouldNotify)
{
    const TQRenderLock::ScopedLockType sl (lock);
    storeSetting<&Settings::setInfinityTimes, &Listener::infinityTimesChanged, &Settings::getInfinityTimes> (times, {}, shouldNotify);
}

void TQTrack::setBypass (TQSequencerMode lane, bool bypassed)
{
    if (lane == TQSequencerMode::density)
        settings.setDensityBypassed (bypassed);
    else if (lane == TQSequencerMode::pan)
        settings.setPanBypassed (bypassed);

    notify ([this, lane, bypassed] (Listener& l) { l.bypassChanged (index.load(), lane, bypassed); });
}

//==============================================================================
// Filter

void TQTrack::setFilterFrequency (float hz, bool shouldNotify, bool fromHost)
{
    if (hz == settings.getCutoff() || ! std::isfinite (hz))
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    storeSetting<&TQTrack::storeCutoff, &Listener::filterFrequencyChanged, &Settings::getCutoff> (
        hz, { cutoffParameter, TQHostValueMap::Cutoff::normalised (hz), fromHost }, shouldNotify);
}

void TQTrack::setFilterResonance (float q, bool shouldNotify, bool fromHost)
{
    if (q == settings.getResonance() || ! std::isfinite (q))
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    storeSetting<&TQTrack::storeResonance, &Listener::filterResonanceChanged, &Settings::getResonance> (
        q, { resonanceParameter, TQHostValueMap::Resonance::normalised (q), fromHost }, shouldNotify);
}

void TQTrack::setFilterType (TQFilterType type, bool)
{
    if ((std::uint8_t) type == settings.getFilterType() || (std::uint8_t) type > 2)
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    storeSetting<&TQTrack::storeFilterType, &Listener::filterTypeChanged, &Settings::getFilterType> ((std::uint8_t) type);
}

void TQTrack::setFilterActive (bool on, bool shouldNotify, bool fromHost)
{
    if (on == settings.isFilterActive())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    storeSetting<&TQTrack::storeFilterActive, &Listener::filterActiveChanged, &Settings::isFilterActive> (on, { filterOnParameter, TQHostValueMap::Switch::normalised (on), fromHost }, shouldNotify);
}

bool TQTrack::applyFromRender (RenderSetting setting, float value) noexcept
{
    if (! std::isfinite (value))
        return true;

    switch (setting)
    {
        case RenderSetting::volume:   settings.setVolume (value); break;
        case RenderSetting::pan:      settings.setPan ((std::int8_t) juce::jlimit (-50, 50, juce::roundToInt (value))); break;

        case RenderSetting::mute:
            settings.setMuted (value >= 0.5f);

            if (settings.isSolo() && settings.isMuted())
            {
                settings.setSolo (false);
                clearedByRender.fetch_or (soloClearedByRender);
            }
            break;

        case RenderSetting::solo:
            settings.setSolo (value >= 0.5f);

            if (settings.isSolo() && settings.isMuted())
            {
                settings.setMuted (false);
                clearedByRender.fetch_or (muteClearedByRender);
            }
            break;

        case RenderSetting::cutoff:
            effects.storeFromRender (&value, nullptr, nullptr);
            settings.setCutoff (value);
            break;

        case RenderSetting::resonance:
            effects.storeFromRender (nullptr, &value, nullptr);
            settings.setResonance (value);
            break;

        case RenderSetting::filterActive:
        {
            const bool on = value >= 0.5f;

            effects.storeFromRender (nullptr, nullptr, &on);
            settings.setFilterActive (on);
            break;
        }
    }

    return true;
}

void TQTrack::announceSetting (RenderSetting setting)
{
    const auto i = index.load();

    switch (setting)
    {
        case RenderSetting::volume:       notify ([this, i] (Listener& l) { l.volumeChanged (i, settings.getVolume()); }); break;
        case RenderSetting::pan:          notify ([this, i] (Listener& l) { l.panChanged (i, settings.getPan()); }); break;
        case RenderSetting::cutoff:       notify ([this, i] (Listener& l) { l.filterFrequencyChanged (i, settings.getCutoff()); }); break;
        case RenderSetting::resonance:    notify ([this, i] (Listener& l) { l.filterResonanceChanged (i, settings.getResonance()); }); break;
        case RenderSetting::filterActive: notify ([this, i] (Listener& l) { l.filterActiveChanged (i, settings.isFilterActive()); }); break;

        case RenderSetting::mute:
        case RenderSetting::solo:
        {
            // The setting the host did not write is sent to it, as the setters send it.
            const auto cleared = clearedByRender.exchange (0);

            if ((cleared & soloClearedByRender) != 0)
                pushToHost (soloParameter, 0.0f, false);

            if ((cleared & muteClearedByRender) != 0)
                pushToHost (muteParameter, 0.0f, false);

            notify ([this, i] (Listener& l) { l.muteChanged (i, settings.isMuted()); });
            notify ([this, i] (Listener& l) { l.soloChanged (i, settings.isSolo()); });
            break;
        }
    }
}

void TQTrack::resetFilter()
{
    if (settings.isFilterActive())
    {
        const TQRenderLock::ScopedLockType sl (lock);
        storeSetting<&TQTrack::storeFilterActive, &Listener::filterActiveChanged, &Settings::isFilterActive> (false);
    }

    if (settings.getCutoff() != 150.0f)
    {
        const TQRenderLock::ScopedLockType sl (lock);
        storeSetting<&TQTrack::storeCutoff, &Listener::filterFrequencyChanged, &Settings::getCutoff> (150.0f);
    }

    setFilterResonance (1.0f, true, true);

    if (settings.getFilterType() != 0)
    {
        const TQRenderLock::ScopedLockType sl (lock);
        storeSetting<&TQTrack::storeFilterType, &Listener::filterTypeChanged, &Settings::getFilterType> ((std::uint8_t) 0);
    }
}

//==============================================================================
// Appearance, preview and lane rolls

void TQTrack::setColourIndex (std::uint8_t newIndex)
{
    const auto previous = settings.getColourIndex();

    if (newIndex == previous)
        return;

    settings.setColourIndex (newIndex);
    notify ([this, previous] (Listener& l) { l.colourIndexChanged (index.load(), settings.getColourIndex(), previous); });
}

void TQTrack::setIconName (const juce::String& newName)
{
    if (newName == settings.getIconName())
        return;

    storeSetting<&Settings::setIconName, &Listener::iconNameChanged, &Settings::getIconName> (newName);
}

void TQTrack::setPreviewed (bool on, std::uint8_t note, float velocity)
{
    previewNote = note;
    previewVelocity = on ? velocity : 0.0f;

    // The render turns the request into its gain changes, so that the smoothed gain is only
    // ever touched by the audio thread.
    if (on)
    {
        previewReleaseRequested = false;
        previewRequested = true;
    }
    else
    {
        previewRequested = false;
        previewReleaseRequested = true;
    }

    notify ([this, on] (Listener& l) { l.previewedChanged (index.load(), on); });
}

void TQTrack::rollLane (TQSequencerMode lane, bool shouldNotify)
{
    if (settings.isTrackLocked())
        return;

    if (lane == TQSequencerMode::pitch && manager->getLockMidiOutputNotes())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    std::array<std::uint8_t, numSteps> values {};
    std::array<int, numSteps> signedValues {};

    switch (lane)
    {
        case TQSequencerMode::density:
            dice.generateDensities (values.data());
            for (int i = 0; i < numSteps; ++i) signedValues[(size_t) i] = values[(size_t) i];
            break;

        case TQSequencerMode::pitch:
            for (int i = 0; i < numSteps; ++i) values[(size_t) i] = steps[(size_t) i].pitch;
            dice.generatePitches (values.data());
            for (int i = 0; i < numSteps; ++i) signedValues[(size_t) i] = values[(size_t) i];
            break;

        case TQSequencerMode::volume:
        case TQSequencerMode::pan:
        {
            const auto li = TQDice::laneIndex (lane);
            const bool fixed = dice.isFixedValueActive ((TQSequencerMode) li);
            const auto& row = lane == TQSequencerMode::volume
                                  ? TQComplexity::rangeForComplexityStep (TQComplexity::volumeRanges, dice.getComplexityStep())
                                  : TQComplexity::rangeForComplexityStep (TQComplexity::panRanges, dice.getComplexityStep());

            for (int i = 0; i < numSteps; ++i)
                signedValues[(size_t) i] = fixed ? (int) dice.getFixedValue ((TQSequencerMode) li) : dice.draw (row.min, row.max);
            break;
        }

        case TQSequencerMode::steps:
            return;
    }

    for (int i = 0; i < numSteps; ++i)
    {
        auto& s = steps[(size_t) i];

        if (s.lock)
            continue;

        const int v = signedValues[(size_t) i];

        switch (lane)
        {
            case TQSequencerMode::density: s.density = (std::uint8_t) juce::jlimit (0, 5, v); break;
            case TQSequencerMode::pitch:   s.pitch = (std::uint8_t) juce::jlimit (0, 127, v); break;
            case TQSequencerMode::volume:  s.volume = (std::uint8_t) juce::jlimit (0, 127, v); break;
            case TQSequencerMode::pan:     s.pan = (std::int8_t) juce::jlimit (-50, 50, v); break;
            case TQSequencerMode::steps:   break;
        }
    }

    notify ([] (Listener& l) { l.patternChanged (false); });

    if (! shouldNotify)
        return;

    switch (lane)
    {
        case TQSequencerMode::density: notify ([this] (Listener& l) { l.densityRandomized (index.load()); }); break;
        case TQSequencerMode::pitch:   notify ([this] (Listener& l) { l.pitchRandomized (index.load()); }); break;
        case TQSequencerMode::volume:  notify ([this] (Listener& l) { l.volumeRandomized (index.load()); }); break;
        case TQSequencerMode::pan:     notify ([this] (Listener& l) { l.panRandomized (index.load()); }); break;
        case TQSequencerMode::steps:   break;
    }
}

void TQTrack::randomizeDensity (bool n)   { rollLane (TQSequencerMode::density, n); }
void TQTrack::randomizePitch (bool n)     { rollLane (TQSequencerMode::pitch, n); }
void TQTrack::randomizeVolume (bool n)    { rollLane (TQSequencerMode::volume, n); }
void TQTrack::randomizePan (bool n)       { rollLane (TQSequencerMode::pan, n); }

//==============================================================================
// Joins and triplet mode

void TQTrack::setJoined (std::uint8_t first, std::uint8_t last)
{
    const auto lo = juce::jmin (first, last);
    const auto hi = (std::uint8_t) juce::jmin<int> (juce::jmax (first, last), numSteps - 1);

    if (lo >= numSteps)
        return;

    const TQRenderLock::ScopedLockType sl (lock);

    for (int i = lo; i <= hi; ++i)
    {
        steps[(size_t) i].lock = false;
        steps[(size_t) i].joinStart = lo;
        steps[(size_t) i].joinEnd = hi;
    }

    notify ([] (Listener& l) { l.patternChanged (true); });
}

void TQTrack::separateSteps (std::uint8_t step)
{
    if (! isValidStep (step))
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    const auto a = steps[step].joinStart;
    const auto b = steps[step].joinEnd;

    if (a == b)
        return;

    for (int i = juce::jmin (a, b); i <= juce::jmin<int> (juce::jmax (a, b), numSteps - 1); ++i)
    {
        steps[(size_t) i].lock = false;
        steps[(size_t) i].joinStart = steps[(size_t) i].joinEnd = (std::uint8_t) i;
    }

    notify ([] (Listener& l) { l.patternChanged (true); });
}

void TQTrack::separateAllSteps()
{
    const TQRenderLock::ScopedLockType sl (lock);

    for (std::uint8_t i = 0; i < numSteps; ++i)
    {
        steps[i].lock = false;
        steps[i].joinStart = steps[i].joinEnd = i;
    }

    notify ([] (Listener& l) { l.patternChanged (true); });
}

void TQTrack::cycleStepJoin (std::uint8_t g, bool advance)
{
    if (g >= 8)
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    const bool triplet = settings.isTripletMode();
    auto& j = joinGroups[triplet ? 1 : 0][g];

    if (triplet)
    {
        const auto b = (std::uint8_t) (3 * g);

        if (advance)
            j = (std::uint8_t) (4 - j);

        if (j == 3 || ! advance)
            separateSteps (b);

        if (j == 1)
            setJoined (b, (std::uint8_t) (b + 2));
        return;
    }

    const auto b = (std::uint8_t) (4 * g);

    if (advance)
        j = (std::uint8_t) (j % 4 + 1);

    if (j == 4 || ! advance)
        separateSteps (b);

    if (j == 1 || j == 3)
    {
        setJoined (b, (std::uint8_t) (b + 3));
    }
    else if (j == 2)
    {
        if (advance)
            separateSteps (b);

        setJoined (b, (std::uint8_t) (b + 1));
        setJoined ((std::uint8_t) (b + 2), (std::uint8_t) (b + 3));
    }
}

void TQTrack::setTripletMode (bool triplet)
{
    if (triplet == settings.isTripletMode())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    settings.setTripletMode (triplet);

    const double factor = triplet ? 3.0 / 4.0 : 4.0 / 3.0;
    const int limit = triplet ? 23 : 31;
    const auto newStart = (std::uint8_t) juce::jmin (limit, (int) std::round (range.start * factor));
    const auto newEnd = (std::uint8_t) juce::jmin (limit, (int) std::round (range.end * factor));

    if (newStart != range.start || newEnd != range.end)
    {
        storeRange ({ newStart, newEnd });
        notify ([this] (Listener& l) { l.rangeChanged (index.load(), range); });
    }

    separateAllSteps();

    for (std::uint8_t g = 0; g < 8; ++g)
        cycleStepJoin (g, false);

    notify ([this] (Listener& l) { l.tripletModeChanged (index.load(), settings.isTripletMode()); });
}

//==============================================================================
// Render

void TQTrack::prepareToPlay (int newBlockSize)
{
    TQTrackBase::prepareToPlay (newBlockSize);

    const double rate = playhead->sampleRate.load();
    player.prepare (rate);
    effects.prepare (rate, newBlockSize);

    // The delay is kept in milliseconds: its sample count follows a new sample rate.
    settings.updateDelaySamples (rate);
}

void TQTrack::chokeOtherTracks()
{
    const auto group = settings.getChokeGroup();

    for (std::uint8_t t = 0; t < 8; ++t)
    {
        auto* other = manager->getTrack (t);

        if (other == nullptr || other == this || other->getSettings().getChokeGroup() != group)
            continue;

        // The other track fades itself out when it next renders: its voice gain belongs to
        // its own render.
        other->player.requestChoke();
    }
}

TQTrackBase::PatternState TQTrack::getPatternState() const
{
    const TQRenderLock::ScopedLockType sl (lock);
    return { steps, joinGroups, range };
}

void TQTrack::applyPatternState (const PatternState& state)
{
    bool rangeMoved = false;

    {
        const TQRenderLock::ScopedLockType sl (lock);
        steps = state.steps;
        joinGroups = state.joinGroups;

        if (state.range != range)
        {
            keepStepThroughRangeChange();
            range = state.range;
            rangeMoved = true;
        }
    }

    notify ([] (Listener& l) { l.patternChanged (true); });

    if (rangeMoved)
        notify ([this] (Listener& l) { l.rangeChanged (index.load(), range); });
}

//==============================================================================
// Infinity

void TQTrack::prepareInfinityRemix()
{
    if (! settings.isInfinityOn() || settings.isTrackLocked() || dice.isLaneLocked (TQSequencerMode::steps))
        return;

    // The other grouped tracks' locks are taken one at a time, before this track's own.
    const auto mask = availabilityMask();
    const TQRenderLock::ScopedLockType sl (lock);

    if (remixPrepared && preparedFrom == steps && preparedMask == mask)
        return;

    preparedFrom = steps;
    preparedMask = mask;
    preparedRemix = steps;
    TQPatternEditor::remixPattern (preparedRemix.data(), mask, settings.isLinearGroupActive(), infinityRandom);
    remixPrepared = true;
}

void TQTrack::announceLoopRestarted()
{
    notify ([this] (Listener& l) { l.loopRestarted (index.load(), infinityCount.load()); });
}

void TQTrack::announceTemporaryRollEnded()
{
    notify ([this] (Listener& l) { l.temporarilyRandomChanged ((std::uint8_t) (index.load() + 1), false); });
}

void TQTrack::announceSamplePlaybackFinished()
{
    notify ([this] (Listener& l) { l.samplePlaybackFinished (index.load()); });
}

void TQTrack::applyInfinityRemix()
{
    if (settings.isTrackLocked() || dice.isLaneLocked (TQSequencerMode::steps))
        return;

    // The render holds this track's lock and takes no other: the group is read from what
    // the other tracks play.
    const auto mask = playedAvailabilityMask();

    // The variation worked out ahead is played when the pattern and the group are still what
    // it was made from; an edit in the last moments before the restart rolls it here, with
    // infinity's own generator (never the one the message thread rolls with unlocked).
    if (remixPrepared && preparedFrom == steps && preparedMask == mask)
        steps = preparedRemix;
    else
        TQPatternEditor::remixPattern (steps.data(), mask, settings.isLinearGroupActive(), infinityRandom);

    remixPrepared = false;
    notify ([] (Listener& l) { l.patternChanged (true); });
}

//==============================================================================
// Pattern as a whole, stored state and MIDI export

void TQTrack::notifyPattern()
{
    notify ([] (Listener& l) { l.patternChanged (true); });
}

void TQTrack::reset()
{
    if (settings.isTrackLocked())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    resetLockSteps();

    setJoinGroupsQuietly (defaultJoinGroups);

    for (std::uint8_t g = 0; g < 8; ++g)
        cycleStepJoin (g, false);

    auto pattern = getSteps();

    for (std::uint8_t i = 0; i < numSteps; ++i)
        pattern[i] = TQPatternEditor::defaultStep (getIndex(), i);

    if (manager->getLockMidiOutputNotes())
        for (auto& s : pattern)
            s.pitch = dice.fixedPitch();

    setStepsQuietly (pattern);
    notifyPattern();
}

void TQTrack::shiftPattern (bool left)
{
    if (settings.isTrackLocked() || dice.isLaneLocked (TQSequencerMode::steps))
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    auto pattern = getSteps();
    auto groups = getJoinGroups();

    if (! TQPatternEditor::shiftPattern (pattern, groups, getRange(), settings.isTripletMode(), left))
        return;

    setStepsQuietly (pattern);
    setJoinGroupsQuietly (groups);

    for (std::uint8_t g = 0; g < 8; ++g)
        cycleStepJoin (g, false);

    notifyPattern();
}

void TQTrack::fitPitchToScale()
{
    const TQRenderLock::ScopedLockType sl (lock);
    const auto root = (int) dice.getScaleRoot();
    const auto degrees = dice.getPitchScale().degrees;
    auto pattern = getSteps();

    if (! TQPatternEditor::fitPitchToScale (pattern, root, degrees))
        return;

    setStepsQuietly (pattern);
    notifyPattern();
}

void TQTrack::randomizeSteps (bool notifyRandomized)
{
    if (settings.isTrackLocked())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    std::uint32_t mask = 0;
    dice.generateStepMask (mask, settings.isLinearGroupActive());

    auto pattern = getSteps();
    TQPatternEditor::applyStepMask (pattern, mask);

    setStepsQuietly (pattern);
    notifyPattern();

    if (notifyRandomized)
        notify ([this] (Listener& l) { l.stepsRandomized (getIndex()); });
}

void TQTrack::copyFromOther (TQTrack* other, std::uint8_t fromGroup, std::uint8_t toGroup, std::uint8_t count, bool all)
{
    if (other == nullptr)
        return;

    if (all)
        fromGroup = toGroup = 0;

    if (fromGroup >= 8 || toGroup >= 8)
        return;

    // The other track's pattern is copied under its own lock first, so that the two track
    // locks are never held together; the copy inside one track reads the steps as they were.
    const auto copied = other->getPatternState();

    const TQRenderLock::ScopedLockType sl (lock);
    const int s = settings.isTripletMode() ? 3 : 4;
    auto pattern = getSteps();
    TQPatternEditor::copyGroups (pattern, copied.steps, fromGroup, toGroup, s, all ? numSteps : s * count);
    setStepsQuietly (pattern);

    if (other == this)
    {
        auto groups = getJoinGroups();
        groups[0][toGroup] = groups[0][fromGroup];
        groups[1][toGroup] = groups[1][fromGroup];
        setJoinGroupsQuietly (groups);
        cycleStepJoin (toGroup, false);
    }
    else
    {
        setJoinGroupsQuietly (copied.joinGroups);
    }

    notifyPattern();

    if (! all)
        return;

    const auto trackIndex = getIndex();
    const auto q = other->getSettings().getQuantization();

    if (q != settings.getQuantization() && ! settings.isTrackLocked())
    {
        setQuantizationQuietly (q);
        setTripletMode (q != 0 && q % 2 == 0);

        if (isRunningAsPlugin())
            manager->setValueNotifyingHost (noteLengthParameter + trackIndex, TQHostValueMap::NoteLength::normalised (q));

        if (settings.isTripletMode())
            notifyPattern();
    }

    notify ([this] (Listener& l) { l.quantizationChanged (getIndex(), getSettings().getQuantization()); });

    // The range is taken over whether or not the track is locked: the lock flag is lifted
    // for it (the track lock is held).
    {
        const bool wasLocked = settings.isTrackLocked();
        setLockTrackQuietly (false);
        setRange (copied.range);
        setLockTrackQuietly (wasLocked);
    }

    setVolume (other->getSettings().getVolume(), true);
    setPan (other->getSettings().getPan(), true);

    // Shuffle and delay are written here directly: the render reads them under this track's
    // lock, so the callback lock is not needed (and must not be taken inside a track lock).
    setShuffleQuietly (other->getSettings().getShuffle());
    notify ([this] (Listener& l) { l.shuffleChanged (getIndex(), getSettings().getShuffle()); });

    setDelayQuietly (other->getSettings().getDelay());
    notify ([this] (Listener& l) { l.delayChanged (getIndex(), (double) getSettings().getDelay()); });
}

void TQTrack::remixPattern (Step* stepsToRemix, std::uint32_t availabilityMask)
{
    if (settings.isTrackLocked() || stepsToRemix == nullptr)
        return;

    TQPatternEditor::remixPattern (stepsToRemix, availabilityMask, settings.isLinearGroupActive(), random);
}

void TQTrack::generateTripletTemplate (Step* stepsToFill, std::uint8_t trackIndex)
{
    TQPatternEditor::generateTripletTemplate (stepsToFill, trackIndex, random);
}

void TQTrack::loadSampleFile (juce::String path)
{
    if (path.isEmpty())
    {
        sample.clearFile();
        return;
    }

    const auto found = TQTrackState::resolveStoredSample (path, getIndex());
    const auto& resolved = found.file;
    const bool unresolved = found.unresolved, climbs = found.climbs;

    // The file loaded already stays, as loadFile would keep it: its sound is in memory, so the
    // disk is not asked again. The reference (with its URL) is only built for a file that is
    // really requested.
    if (! unresolved && ! climbs && sample.isLoadedFromPath (resolved.getFullPathName()))
        return;

    if (unresolved || climbs || ! TQSample::isRegularFile (resolved))
    {
        manager->getPopups().addPopupMessage (TQPopupType::missingSamples,
                                              unresolved ? path : resolved.getFullPathName());
        return;
    }

    sample.loadFile (tqk::File (resolved), false);
}

void TQTrack::saveState (tqk::Writer& writer)
{
    // The pattern and the sound are copied under the lock (plain values and shared strings:
    // no allocation) and written after it, since the writer allocates; the settings are
    // atomics, read as they are written.
    TQTrackState::Copied copied;

    {
        const TQRenderLock::ScopedLockType sl (lock);
        copied.path = sample.getPathToSave();
        copied.steps = getSteps();
        copied.range = getRange();
        copied.joinGroups = getJoinGroups();
        copied.startPosition = sample.getStartPosition();
        copied.endPosition = sample.getEndPosition();
        copied.fadeIn = sample.getFadeIn();
        copied.fadeOut = sample.getFadeOut();
        copied.reversed = sample.isReversed();
    }

    TQTrackState::save (writer, copied, settings, sample, dice);
}

void TQTrack::loadState (tqk::Reader& reader, LoadingMode mode)
{
    // Read and checked whole first, so that a damaged element changes nothing.
    const auto data = TQTrackState::read (reader, mode, index.load());

    // The render hears the loaded pattern whole, never a part of it.
    const PatternBatch batch (*this);
    applyStoredSample (data, mode);
    applyStoredSettings (data, mode);
}

void TQTrack::applyStoredSample (const TQTrackState::Data& d, LoadingMode mode)
{
    if (mode == LoadingMode::allButSample)
        return;

    loadSampleFile (d.samplePath);

    applySound ({ d.startPosition, d.endPosition, d.fadeIn, d.fadeOut, d.reverse, d.lockParams, d.tune,
                  d.cutoff, d.resonance, (std::uint8_t) d.filterType, d.filterActive });
}

void TQTrack::applySound (const TQTrackState::Sound& s)
{
    // Lifted without a word: only the stored lock, set at the end, is news.
    const bool wasLocked = sample.liftLockParamsQuietly();

    sample.setWindow (s.start, s.end);
    sample.setFades (s.fadeIn, s.fadeOut);
    sample.setReverse (s.reverse);
    setTune (s.tune);

    setFilterFrequency (s.cutoff, true, false);
    setFilterResonance (s.resonance, true, false);
    setFilterType ((TQFilterType) juce::jmin<std::uint8_t> ((std::uint8_t) s.filterType, 2), true);
    setFilterActive (s.filterActive, true, false);

    sample.restoreLockParamsQuietly (wasLocked);
    sample.setLockParams (s.lockParams);
}

void TQTrack::applyStoredSettings (const TQTrackState::Data& d, LoadingMode mode)
{
    if (mode == LoadingMode::samplePartOnly)
        return;

    if (mode != LoadingMode::allButSample && d.dice)
        TQDiceState::apply (dice, *d.dice, manager->getLockMidiOutputNotes());

    setMute (d.mute);
    setSolo (d.solo);

    // The stored note length, shuffle and delay belong to the stored track whether or not
    // it is locked: lift a current lock while they are applied, then set the stored one.
    const bool wasLocked = getSettings().isTrackLocked();

    {
        const TQRenderLock::ScopedLockType sl (lock);
        setLockTrackQuietly (false);
    }

    setQuantization (d.quantization, true, false);
    setShuffle (d.shuffle);
    setVolume (d.volume);
    setPan (d.pan);
    setLinearGroupActive (d.linearGroupActive);
    setDelay (d.delay);
    setChokeGroup (d.chokeGroup);
    setInfinity (d.infinity, true);
    setInfinityTimes (d.infinityTimes, true);
    setBypass (TQSequencerMode::density, d.densityBypass);
    setBypass (TQSequencerMode::pan, d.panBypass);

    setIconName (d.iconName);
    setColourIndex (d.colourIndex);

    {
        const TQRenderLock::ScopedLockType sl (lock);
        setJoinGroupsQuietly (d.joinGroups);

        // The groups join the steps kept from before; a stored whole pattern replaces every
        // step below, joins included, so for it there is nothing to rebuild.
        if (d.numStoredSteps < TQTrackBase::numSteps)
            for (std::uint8_t g = 0; g < 8; ++g)
                cycleStepJoin (g, false);
    }

    // Limited to what the current mode plays.
    setRange (d.range);

    {
        const TQRenderLock::ScopedLockType sl (lock);
        setLockTrackQuietly (wasLocked);
    }

    setLockTrack (d.lockTrack);

    const TQRenderLock::ScopedLockType sl (lock);

    auto pattern = getSteps();

    for (int i = 0; i < d.numStoredSteps; ++i)
        pattern[(size_t) i] = d.steps[(size_t) i];

    if (manager->getLockMidiOutputNotes())
    {
        const auto note = dice.fixedPitch();

        for (auto& s : pattern)
            s.pitch = note;
    }

    setStepsQuietly (pattern);

    notifyPattern();
}

int TQTrack::createMidiSequence (juce::MidiMessageSequence& sequence)
{
    // Read before the track lock.
    const int channel = juce::jlimit (0, 15, manager->getMidiOutputChannel (getIndex() % 8) - 1);

    // The pattern and its range copied under the track lock; the sequence, which allocates,
    // is built after it.
    Pattern pattern;
    TQTrackRange playRange;

    {
        const TQRenderLock::ScopedLockType sl (lock);
        pattern = getSteps();
        playRange = getRange();
    }

    return TQMidiFileTransfer::createTrackSequence (pattern, playRange, settings, *playhead, channel + 1, sequence);
}

//==============================================================================
// The main roll: REMIX, or pattern and sound from a preset

void TQTrack::resetPatternKeepingLocks()
{
    const bool triplet = getSettings().isTripletMode();
    const int size = triplet ? 3 : 4;
    const auto old = getSteps();
    const bool fixedNotes = manager->getLockMidiOutputNotes();

    auto lockedIn = [&old] (int first, int count)
    {
        for (int i = first; i < first + count && i < TQTrackBase::numSteps; ++i)
            if (old[(size_t) i].lock)
                return true;

        return false;
    };

    // A group holding a locked step keeps its join: its other steps become default steps
    // joined as before, the locked ones stay whole. The other groups take the default join.
    const auto kept = getJoinGroups();
    auto groups = TQTrackBase::defaultJoinGroups;

    for (size_t g = 0; g < 8; ++g)
        if (lockedIn ((int) g * size, size))
            for (size_t row = 0; row < groups.size(); ++row)
                groups[row][g] = kept[row][g];

    setJoinGroupsQuietly (groups);

    for (std::uint8_t g = 0; g < 8; ++g)
    {
        const bool keepJoin = lockedIn (g * size, size);
        auto pattern = getSteps();

        for (int i = g * size; i < g * size + size; ++i)
        {
            const auto& was = old[(size_t) i];

            if (was.lock)
                continue;

            auto s = TQPatternEditor::defaultStep (getIndex(), (std::uint8_t) i);

            if (fixedNotes)
                s.pitch = dice.fixedPitch();

            TQTrackRoll::keepLockedLanes (dice, s, was);

            if (keepJoin)
            {
                s.joinStart = was.joinStart;
                s.joinEnd = was.joinEnd;
            }

            pattern[(size_t) i] = s;
        }

        setStepsQuietly (pattern);

        if (! keepJoin)
            cycleStepJoin (g, false);
    }

    // Steps beyond the groups (the last ones in triplet mode).
    auto pattern = getSteps();

    for (int i = 8 * size; i < TQTrackBase::numSteps; ++i)
    {
        if (old[(size_t) i].lock)
            continue;

        auto s = TQPatternEditor::defaultStep (getIndex(), (std::uint8_t) i);

        if (fixedNotes)
            s.pitch = dice.fixedPitch();

        TQTrackRoll::keepLockedLanes (dice, s, old[(size_t) i]);
        pattern[(size_t) i] = s;
    }

    setStepsQuietly (pattern);
}

template <typename ActiveSteps>
std::uint32_t TQTrack::groupMask (ActiveSteps&& stepsOf) const
{
    if (! getSettings().isLinearGroupActive())
        return 0;

    std::uint32_t mask = 0xffffffffu;

    for (int i = 0; i < TQSession::numTracks; ++i)
    {
        auto* other = manager->getTrack (i);

        if (other != nullptr && other != this && other->getSettings().isLinearGroupActive())
            mask &= ~stepsOf (*other);
    }

    return mask;
}

std::uint32_t TQTrack::activeStepsOf (const Pattern& pattern) noexcept
{
    std::uint32_t bits = 0;

    for (int s = 0; s < TQTrackBase::numSteps; ++s)
        if (pattern[(size_t) s].active)
            bits |= 1u << s;

    return bits;
}

std::uint32_t TQTrack::availabilityMask() const
{
    return groupMask ([] (const TQTrack& other)
    {
        // One track lock at a time, before the rolling track's own is taken.
        const TQRenderLock::ScopedLockType sl (other.lock);
        return activeStepsOf (other.getSteps());
    });
}

std::uint32_t TQTrack::playedAvailabilityMask() const noexcept
{
    return groupMask ([] (const TQTrack& other) { return activeStepsOf (other.getPlayedPattern().steps); });
}

void TQTrack::resetKeepingLockedSteps()
{
    if (getSettings().isTrackLocked())
        return;

    {
        const TQRenderLock::ScopedLockType sl (lock);
        resetPatternKeepingLocks();
    }

    notifyPattern();
}

void TQTrack::applyPresetPattern (const TQTrackRoll::PreparedPreset& prepared, std::uint32_t mask)
{
    if (! prepared.stored || ! prepared.wantPattern)
        return;

    if (prepared.complexityZero)
    {
        resetPatternKeepingLocks();
        return;
    }

    const auto& stored = *prepared.stored;
    const auto trackIndex = getIndex();
    const auto oldSteps = getSteps();
    const auto oldGroups = getJoinGroups();
    const bool triplet = getSettings().isTripletMode();

    setJoinGroupsQuietly (stored.joinGroups);

    if (triplet && ! stored.triplet && trackIndex <= 1 && random.nextInt (5) != 0)
    {
        auto pattern = getSteps();
        generateTripletTemplate (pattern.data(), trackIndex);
        setStepsQuietly (pattern);
    }
    else
    {
        auto pattern = getSteps();

        for (int i = 0; i < stored.numStoredSteps; ++i)
            pattern[(size_t) i] = (*stored.steps)[(size_t) i];

        setStepsQuietly (pattern);

        if (triplet != stored.triplet)
            for (std::uint8_t g = 0; g < 8; ++g)
                cycleStepJoin (g, false);
    }

    const int size = triplet ? 3 : 4;
    const auto row = (size_t) (triplet ? 1 : 0);
    const bool linear = getSettings().isLinearGroupActive();

    auto stepFree = [linear, mask] (int i) { return ! linear || ((mask >> i) & 1u) != 0; };
    auto pattern = getSteps();
    auto groups = getJoinGroups();

    for (int g = 0; g < 8; ++g)
    {
        bool anyLocked = false;

        for (int i = g * size; i < g * size + size; ++i)
            anyLocked |= oldSteps[(size_t) i].lock;

        if (groups[row][(size_t) g] != oldGroups[row][(size_t) g] && anyLocked)
        {
            groups[row][(size_t) g] = oldGroups[row][(size_t) g];

            for (int i = g * size; i < g * size + size; ++i)
                pattern[(size_t) i] = oldSteps[(size_t) i];

            continue;
        }

        for (int i = g * size; i < g * size + size; ++i)
            TQTrackRoll::mergeStep (dice, manager->getLockMidiOutputNotes(), pattern[(size_t) i], oldSteps[(size_t) i], stepFree (i));
    }

    // The steps after the last group of a triplet track follow the same step rules.
    for (int i = 8 * size; i < TQTrackBase::numSteps; ++i)
        TQTrackRoll::mergeStep (dice, manager->getLockMidiOutputNotes(), pattern[(size_t) i], oldSteps[(size_t) i], stepFree (i));

    setStepsQuietly (pattern);
    setJoinGroupsQuietly (groups);
}

void TQTrack::requestPresetSample (const TQTrackRoll::PreparedPreset& prepared)
{
    // A locked sound stays; the load cancels the track's pending one and starts a pool job,
    // so it runs with no render lock held.
    if (prepared.stored && prepared.wantSample && prepared.stored->samplePath.isNotEmpty() && ! getSettings().isSampleLocked())
    {
        // A pack preset's samples resolve inside the library or the pack's own folder.
        const TQTrackState::PackSampleScope sampleScope (prepared.key, prepared.presetFile);
        loadSampleFile (prepared.stored->samplePath);
    }
}

void TQTrack::generateFromPreset (TQGenerationSelection selection, TQDiceMode mode, std::uint32_t mask)
{
    if (getSettings().isTrackLocked())
        return;

    const auto prepared = TQTrackRoll::preparePreset (*manager, random, getIndex(), selection, mode);

    {
        const TQRenderLock::ScopedLockType sl (lock);
        applyPresetPattern (prepared, mask);
    }

    requestPresetSample (prepared);
}

void TQTrack::remixOwnPattern (std::uint32_t mask)
{
    auto pattern = getSteps();
    remixPattern (pattern.data(), mask);
    setStepsQuietly (pattern);
}

void TQTrack::randomizeAll (TQDiceMode mode, TQGenerationSelection selection)
{
    if (getSettings().isTrackLocked())
        return;

    const bool stepsLocked = dice.isLaneLocked (TQSequencerMode::steps);

    if (mode == TQDiceMode::remix && stepsLocked)
        return;

    const auto mask = availabilityMask();

    // The preset is picked and read before the track lock; under it only the prepared
    // pattern is applied.
    std::optional<TQTrackRoll::PreparedPreset> prepared;

    if (mode != TQDiceMode::remix)
        prepared = TQTrackRoll::preparePreset (*manager, random, getIndex(), selection, mode);

    {
        const TQRenderLock::ScopedLockType sl (lock);

        if (! prepared)
        {
            remixOwnPattern (mask);
        }
        else
        {
            if (isRunning() && selection != TQGenerationSelection::pattern)
                requestVoiceFadeOut();

            applyPresetPattern (*prepared, mask);

            // A locked steps lane keeps its on/off states through the variation too.
            if (prepared->fewCandidates && selection != TQGenerationSelection::sounds && ! stepsLocked)
                remixOwnPattern (mask);
        }
    }

    notifyPattern();

    if (prepared)
        requestPresetSample (*prepared);
}

//==============================================================================
// What the dice and the render ask of the track

void TQTrack::getLinearGroupSteps (std::uint32_t& freeSteps, int& groupSize) const
{
    const auto ownIndex = index.load();

    for (std::uint8_t t = 0; t < 8; ++t)
    {
        auto* other = manager->getTrack (t);

        if (t == ownIndex || other == nullptr || ! other->getSettings().isLinearGroupActive())
            continue;

        ++groupSize;

        for (int i = 0; i < numSteps; ++i)
            if (other->getStep (i).active)
                freeSteps &= ~((std::uint32_t) 1 << i);
    }
}

int TQTrack::getMidiOutputChannel() const noexcept
{
    return manager->getMidiOutputChannel ((int) index.load() % 8);
}

bool TQTrack::isCueHeld() const noexcept
{
    return manager->isCueHeld();
}
