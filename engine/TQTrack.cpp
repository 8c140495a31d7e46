/*
 * Owns one track's steps, joins and range, and puts edits, settings, rolls and loaded state in
 * place. A typical setter checks the lock flag or the old value, takes the track lock, stores,
 * sends the value to the host if it has a parameter there, and tells the listeners. Host values
 * that arrive in the render go through applyFromRender instead and are announced later by
 * announceSetting. Many methods call each other while holding the track lock, so it has to stay
 * re-entrant. Rolls and copies read other tracks before taking this track's own lock.
 */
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
#include "TQTrackStore.h"
#include "TQDiceState.h"
#include "TQStepClock.h"

#include <cmath>

namespace
{
    // Each value is the parameter number for track 0, and pushToHost adds the track's index: the
    // volume of track 2 is 1 + 2 = 3, and its pan 9 + 2 = 11. Changing a number here moves that
    // setting for every track.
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

    // Takes the second argument type out of a listener method's pointer type, so that storeSetting
    // can cast to it. The general template has no body, so a listener method of another shape
    // fails to compile instead of being called with a wrong type.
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
    // The base class is constructed before the sample member exists, so it can be given the sample
    // only here in the body.
    setVoiceSample (sample);

    for (std::uint8_t i = 0; i < numSteps; ++i)
    {
        // A step whose join starts and ends at itself stands alone. The backup gets the same
        // bounds, so its joins are valid even before a pattern was ever copied into it.
        steps[i].joinStart = steps[i].joinEnd = i;
        backupSteps[i].joinStart = backupSteps[i].joinEnd = i;
    }

    // Colours run from 2 and repeat every eight tracks: track 0 gets 2, track 7 gets 9 and track 8
    // gets 2 again.
    settings.setColourIndex ((std::uint8_t) (2 + trackIndex % 8));
    settings.setIconName (TQTrackDefaults::defaultTrackIcons[trackIndex % 8]);
}

TQTrack::~TQTrack()
{
    releaseResources();
}

void TQTrack::setIndex (std::uint8_t newIndex)
{
    // The sample and the dice were each given the index at construction, so a move has to reach
    // them as well as the track's own copy.
    const TQRenderLock::ScopedLockType sl (lock);
    index = newIndex;
    sample.setIndex (newIndex);
    dice.setTrackIndex (newIndex);
}

// A value that came from the host is not sent back, which would echo its own automation, and a
// standalone run has no host to tell.
void TQTrack::pushToHost (int parameterIndex, float value, bool fromHost)
{
    if (fromHost || isRunningStandalone())
        return;

    manager->setValueNotifyingHost (parameterIndex + (int) index.load(), value);
}

// The shared tail of the setters. `store` may be a method of the settings or of this track, and
// the compiler picks the object by what the method can be invoked on. With `readBack` the
// listeners get the value as the settings now hold it, otherwise the value passed in. A negative
// parameter number means there is nothing to send to the host. No lock is taken and no old value
// is compared here, so both are the caller's job.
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

// The cutoff is held twice, in the settings for display and saving and in the filter stage for the
// sound. Both are written together here, as in the three store methods that follow, so that the
// two cannot drift apart.
void TQTrack::storeCutoff (float hz)
{
    settings.setCutoff (hz);
    render.getFilterStage().setCutoffFrequency (hz);
}

void TQTrack::storeResonance (float q)
{
    settings.setResonance (q);
    render.getFilterStage().setResonance (q);
}

void TQTrack::storeFilterType (std::uint8_t type)
{
    settings.setFilterType (type);
    render.getFilterStage().setType (type);
}

void TQTrack::storeFilterActive (bool on)
{
    settings.setFilterActive (on);
    render.getFilterStage().setActive (on);
}

// Triplet lengths sit at the even indices from 2 up: 2 is 1/2T and 8 is 1/16T, while 0 is even but
// is the straight 1/1. A change between two straight lengths, such as 5 to 7, leaves the mode, and
// with it the range and the joins, as they were.
void TQTrack::storeQuantization (TQNoteLength q)
{
    settings.setQuantization (q);
    setTripletMode (q != 0 && q % 2 == 0);
}

void TQTrack::storeInfinity (bool on) noexcept
{
    settings.setInfinityOn (on);

    if (on)
        render.restartInfinityCount();
}

void TQTrack::notifyStepChanged (std::uint8_t step)
{
    notify ([this, step] (Listener& l) { l.stepChanged (index.load(), step); });
}

//==============================================================================
// Step edits

void TQTrack::setStep (std::uint8_t step, const Step& value)
{
    // Unlike the setters for one field, this ignores both the track's lock flag and the step's own
    // lock, and it limits values instead of refusing them: a density of 9 is stored as 5. Join
    // bounds are neither compared nor copied, so the step keeps the join it is in.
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

// Builds the setter of one step field. `Invalid` is pasted in as an expression that may use the
// parameter `value`; when it is true the call is refused, not limited. The step's own lock is read
// only once the track lock is held, because it is part of the steps which that lock guards. An
// unchanged value is not announced.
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

    // The step's own lock is tested here and not with the checks above, since it may be read only
    // under the track lock. An equal pitch is not filtered out, so it is announced again.
    if (steps[step].lock)
        return;

    steps[step].pitch = pitch;
    notifyStepChanged (step);
}

void TQTrack::setStepLock (std::uint8_t step, bool locked)
{
    // The track's lock flag is not asked, so single steps can be locked and freed while the whole
    // track is locked.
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
    // A new Step does not know its place, so its join bounds are set to its own index before it
    // goes in. The step's own lock gives no protection here: it is replaced along with the other
    // fields.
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

    // Only the hit is taken away: density, pitch, volume and the other fields stay, so switching
    // the step on again brings back its old sound. Locked steps keep their hits.
    for (auto& s : steps)
    {
        if (! s.lock)
        {
            s.active = false;
            anyUnlocked = true;
        }
    }

    // The sound is stopped only if some step could be cleared; with every step locked nothing was
    // erased and it may ring on.
    if (anyUnlocked)
        sample.requestStop();

    notify ([] (Listener& l) { l.patternChanged (true); });
}

// Replaces all steps, locked ones included, and does not ask the track's lock flag, so a caller
// that must respect the locks has to test them first. With fixed notes wanted and the output notes
// locked, the pitches in the pattern are overwritten by the one fixed note.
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

// Serves a roll that lasts as long as a button is held: switching on saves the steps and rolls,
// switching off puts the saved steps back. Asking for the state already in force returns at once,
// so a second "on" cannot overwrite the backup with a rolled pattern.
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
        // Has to come before the roll, which overwrites the steps that restoreBackedUpPattern will
        // need.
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
        // The inner block ends the hold before the listeners are told, so this method does not
        // keep the render waiting while they work.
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

    // This event carries the track's number counted from 1, where the other events carry the index
    // from 0: track 0 is announced as 1.
    if (shouldNotify)
        notify ([this] (Listener& l) { l.temporarilyRandomChanged ((std::uint8_t) (index.load() + 1), settings.isTemporarilyRandom()); });
}

void TQTrack::resetJoinGroups()
{
    {
        const TQRenderLock::ScopedLockType sl (lock);

        // Only the table of groups is put back. The joins inside the steps follow when
        // cycleStepJoin is run for the groups, as reset does.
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
    // The last step allowed depends on the mode, so a caller that changes the mode too must store
    // that first. The track lock has to be held by the caller, as nothing here takes it.
    const auto maxEnd = maxLastStep[settings.isTripletMode() ? 1 : 0];
    r.start = juce::jmin (r.start, maxEnd);
    r.end = juce::jmin (r.end, maxEnd);

    // A range whose start lies after its end would play nothing sensible: keep it ordered.
    if (r.start > r.end)
        std::swap (r.start, r.end);

    // Called while `range` still holds the old bounds; applyPatternState keeps the same order.
    keepStepThroughRangeChange();
    range = r;
}

// Bounds given the wrong way round are accepted and put in order by storeRange: { 12, 4 } is
// stored as 4 to 12.
void TQTrack::setRange (const TQTrackRange& newRange, bool)
{
    if (newRange == range || settings.isTrackLocked())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    storeRange (newRange);
    notify ([this] (Listener& l) { l.rangeChanged (index.load(), range); });
}

// A start beyond the end is refused, not swapped: with a range of 4 to 12, a start of 14 changes
// nothing, while setRange ({ 14, 12 }) would store 12 to 14. setRangeEnd mirrors this for an end
// before the start.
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

// A locked track refuses the new length even when it comes from the host. The store can switch the
// triplet mode, which rescales the range and rebuilds the joins, so those events are raised before
// quantizationChanged.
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
    // The test for a finite number cannot be left to jlimit: NaN compares false with both bounds
    // and would pass through it into the settings.
    if (newShuffle == settings.getShuffle() || settings.isTrackLocked() || ! std::isfinite (newShuffle))
        return;

    newShuffle = juce::jlimit (0.0, 100.0, newShuffle);
    const TQRenderLock::ScopedLockType sl (lock);
    storeSetting<&Settings::setShuffle, &Listener::shuffleChanged, &Settings::getShuffle> (newShuffle);
}

void TQTrack::setDelay (double milliseconds)
{
    // Delays are compared and kept as whole milliseconds, so 12.7 counts as 12 and is no change
    // from a delay of 12. The finite test stands first because converting NaN or infinity to int
    // is undefined.
    if (! std::isfinite (milliseconds) || (int) milliseconds == settings.getDelay() || settings.isTrackLocked())
        return;

    const int ms = juce::jlimit (0, 250, (int) milliseconds);

    // Between blocks: the render reads the delay and its sample count once per sample.
    const TQRenderLock::ScopedLockType sl (playhead->getLock());
    storeSetting<&TQTrack::setDelayQuietly, &Listener::delayChanged, &Settings::getDelay> (ms);
}

void TQTrack::setTune (int semitones)
{
    // The tune belongs to the sound, so it is the sample's parameter lock that stops it and not
    // the track's lock flag.
    if (semitones == settings.getTune() || sample.getLockParams())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    storeSetting<&Settings::setTune, &Listener::tuneChanged, &Settings::getTune> (semitones);
}

void TQTrack::resetTuneForSample()
{
    // Does not ask the sample's parameter lock, which would make setTune return without a change.
    const TQRenderLock::ScopedLockType sl (lock);

    if (settings.getTune() == 0)
        return;

    storeSetting<&Settings::setTune, &Listener::tuneChanged, &Settings::getTune> (0);
}

//==============================================================================
// Mixer and flags

void TQTrack::setVolume (float newVolume, bool fromHost)
{
    // Volume, pan, mute and solo do not look at the track's lock flag, so a locked track can still
    // be mixed.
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

    // Mute and solo exclude each other, and the later one wins. setSolo (false) stores the solo as
    // off before it makes its own check for a muted track, so it does not undo the mute just set.
    if (settings.isSolo() && settings.isMuted())
        setSolo (false);
}

void TQTrack::setSolo (bool shouldSolo, bool fromHost)
{
    if (shouldSolo == settings.isSolo())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    storeSetting<&Settings::setSolo, &Listener::soloChanged, &Settings::isSolo> (shouldSolo, { soloParameter, TQHostValueMap::Switch::normalised (shouldSolo), fromHost });

    // The mute is cleared with fromHost false even if the solo came from the host: the host knows
    // what it wrote, but not this side effect.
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

// The render's way to put a host value in place. It writes the settings and the filter stage but
// takes no track lock and calls neither the listeners nor the host; announceSetting does the
// telling afterwards. A value that is not finite is dropped and still reported as dealt with.
bool TQTrack::applyFromRender (RenderSetting setting, float value) noexcept
{
    if (! std::isfinite (value))
        return true;

    switch (setting)
    {
        case RenderSetting::volume:   settings.setVolume (value); break;
        // Rounded and limited before the cast: 200 becomes 50, where a direct cast to eight bits
        // would wrap to a negative pan.
        case RenderSetting::pan:      settings.setPan ((std::int8_t) juce::jlimit (-50, 50, juce::roundToInt (value))); break;

        case RenderSetting::mute:
            settings.setMuted (value >= 0.5f);

            // The same exclusion as in setMute, but the host cannot be told from here. The cleared
            // setting is marked in clearedByRender, and fetch_or keeps a mark that is already
            // waiting.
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
            render.getFilterStage().storeFromRender (&value, nullptr, nullptr);
            settings.setCutoff (value);
            break;

        case RenderSetting::resonance:
            render.getFilterStage().storeFromRender (nullptr, &value, nullptr);
            settings.setResonance (value);
            break;

        case RenderSetting::filterActive:
        {
            const bool on = value >= 0.5f;

            render.getFilterStage().storeFromRender (nullptr, nullptr, &on);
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

            // Both states are announced whichever was written, since one may have cleared the
            // other. The exchange above takes the marks and empties them in one step, so a mark is
            // sent to the host once, and one set afterwards waits for the next call.
            notify ([this, i] (Listener& l) { l.muteChanged (i, settings.isMuted()); });
            notify ([this, i] (Listener& l) { l.soloChanged (i, settings.isSolo()); });
            break;
        }
    }
}

// Brings the filter back to off, 150 Hz, resonance 1 and type 0, announcing only the parts that
// differ. The host is not sent these values: three of the stores name no parameter, and the
// resonance is passed as if it came from the host.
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
    // Read before the store, because the listeners are given the old colour along with the new
    // one.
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
    render.requestPreview (on, note, velocity);
    notify ([this, on] (Listener& l) { l.previewedChanged (index.load(), on); });
}

void TQTrack::randomizeDensity (bool n)   { rollLane (TQSequencerMode::density, n); }
void TQTrack::randomizePitch (bool n)     { rollLane (TQSequencerMode::pitch, n); }
void TQTrack::randomizeVolume (bool n)    { rollLane (TQSequencerMode::volume, n); }
void TQTrack::randomizePan (bool n)       { rollLane (TQSequencerMode::pan, n); }

//==============================================================================
// Joins and triplet mode

void TQTrack::setJoined (std::uint8_t first, std::uint8_t last)
{
    const TQRenderLock::ScopedLockType sl (lock);

    // The editor reports whether the steps were changed, and only then are the listeners told;
    // separateSteps works the same way.
    if (TQPatternEditor::joinSteps (steps, first, last))
        notifyPattern();
}

void TQTrack::separateSteps (std::uint8_t step)
{
    const TQRenderLock::ScopedLockType sl (lock);

    if (TQPatternEditor::separateSteps (steps, step))
        notifyPattern();
}

void TQTrack::separateAllSteps()
{
    const TQRenderLock::ScopedLockType sl (lock);
    TQPatternEditor::separateAllSteps (steps);
    notifyPattern();
}

void TQTrack::cycleStepJoin (std::uint8_t g, bool advance)
{
    // Each join and separation is announced as the edit of its own would be.
    const TQRenderLock::ScopedLockType sl (lock);
    TQPatternEditor::cycleJoin (steps, joinGroups, settings.isTripletMode(), g, advance, [this] { notifyPattern(); });
}

void TQTrack::setTripletMode (bool triplet)
{
    // An unchanged mode has to stop here: going on would separate all steps and rebuild the joins
    // for nothing.
    if (triplet == settings.isTripletMode())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    settings.setTripletMode (triplet);

    // A group is four steps in straight mode and three in triplet mode, so the range is scaled to
    // cover the same groups. Straight 8 to 15 becomes 6 to 11 (11.25 rounds down), and the way
    // back gives 8 to 15 again (14.67 rounds up). The limits are the last steps of eight groups: 8
    // * 3 - 1 = 23 and 8 * 4 - 1 = 31.
    const double factor = triplet ? 3.0 / 4.0 : 4.0 / 3.0;
    const int limit = triplet ? 23 : 31;
    const auto newStart = (std::uint8_t) juce::jmin (limit, (int) std::round (range.start * factor));
    const auto newEnd = (std::uint8_t) juce::jmin (limit, (int) std::round (range.end * factor));

    if (newStart != range.start || newEnd != range.end)
    {
        // storeRange reads the mode to find its upper limit, which is why the new mode was stored
        // first.
        storeRange ({ newStart, newEnd });
        notify ([this] (Listener& l) { l.rangeChanged (index.load(), range); });
    }

    // Joins made for groups of the old size do not fit the new one, so all are taken apart and
    // then built again from joinGroups, group by group.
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

    const double rate = playhead->getSampleRate();
    render.prepare (rate, newBlockSize);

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
        other->render.requestChoke();
    }
}

TQTrackBase::PatternState TQTrack::getPatternState() const
{
    // Steps, joins and range are copied in one hold, so an edit cannot fall between them and leave
    // a range that belongs to another pattern.
    const TQRenderLock::ScopedLockType sl (lock);
    return { steps, joinGroups, range };
}

TQTrackBase::Pattern TQTrack::getBackedUpPattern() const
{
    const TQRenderLock::ScopedLockType sl (lock);
    return backupSteps;
}

std::optional<TQTrackBase::Pattern> TQTrack::getTemporaryRollBackup() const
{
    // The flag and the backup are read in one hold, so a backup is not handed out for a roll that
    // ended in between. No value means that no temporary roll is in force.
    const TQRenderLock::ScopedLockType sl (lock);

    if (! settings.isTemporarilyRandom())
        return std::nullopt;

    return backupSteps;
}

TQTrackBase::PatternState TQTrack::getRecordedPattern() const
{
    const TQRenderLock::ScopedLockType sl (lock);

    // A temporarily randomised pattern only plays while it is held: the pattern it stands in
    // for is the one recorded.
    return { settings.isTemporarilyRandom() ? backupSteps : steps, joinGroups, range };
}

void TQTrack::setJoinGroups (const JoinGroups& groups)
{
    const TQRenderLock::ScopedLockType sl (lock);
    setJoinGroupsQuietly (groups);
}

void TQTrack::setRangeEvenIfLocked (const TQTrackRange& newRange)
{
    // The lock flag is lifted for the range alone, inside one hold of the track lock.
    const TQRenderLock::ScopedLockType sl (lock);
    const bool wasLocked = settings.isTrackLocked();
    setLockTrackQuietly (false);
    setRange (newRange);
    setLockTrackQuietly (wasLocked);
}

// `temporaryBackup` has three cases: a null pointer leaves the temporary roll alone, a pointer to
// an empty optional ends it, and a pointer to a pattern makes that the backup and sets the flag.
// The result says whether the flag changed.
bool TQTrack::applyStoredSettingsAtOnce (const TQTrackState::Data& data, LoadingMode mode,
                                         const std::optional<Pattern>* temporaryBackup)
{
    // One hold of the track lock for all of the settings (the render waits at the callback
    // lock meanwhile anyway): the setters' own holds are cheap re-entries.
    const TQRenderLock::ScopedLockType sl (lock);
    applyStoredSettings (data, mode);

    if (temporaryBackup == nullptr)
        return false;

    // The stored roll goes on over its stored backup, or the roll in force ends without
    // bringing back a pattern that the loaded one replaced.
    const bool on = temporaryBackup->has_value();

    if (on)
        setBackedUpPattern (**temporaryBackup);

    const bool changed = settings.isTemporarilyRandom() != on;
    setTemporarilyRandomFlag (on, changed);
    return changed;
}

// Puts a whole state back without asking any lock flag and, unlike storeRange, without limiting or
// ordering the range. It therefore expects bounds that were already valid for the track's mode,
// such as those copied by getPatternState.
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
// What the render asks of the track

void TQTrack::announceLoopRestarted()
{
    notify ([this] (Listener& l) { l.loopRestarted (index.load(), render.getInfinityCount()); });
}

void TQTrack::announceTemporaryRollEnded()
{
    notify ([this] (Listener& l) { l.temporarilyRandomChanged ((std::uint8_t) (index.load() + 1), false); });
}

void TQTrack::announceSamplePlaybackFinished()
{
    notify ([this] (Listener& l) { l.samplePlaybackFinished (index.load()); });
}

// Tries the lock and never waits, because a render that waits for an edit would be late with its
// block. False means that the lock was busy and nothing was done; true means that the remix is in
// place, or that a locked track or steps lane rules it out and there is no point in trying again.
bool TQTrack::tryApplyInfinityRemix()
{
    const TQRenderLock::ScopedTryLockType sl (lock);

    if (! sl.isLocked())
        return false;

    if (settings.isTrackLocked() || dice.isLaneLocked (TQSequencerMode::steps))
        return true;

    // The render holds this track's lock and takes no other: the group is read from what
    // the other tracks play.
    steps = rolls.infinityRemix (steps, playedAvailabilityMask(), settings.isLinearGroupActive());
    notifyPattern();
    return true;
}

//==============================================================================
// Pattern as a whole, stored state and MIDI export

void TQTrack::notifyPattern()
{
    notify ([] (Listener& l) { l.patternChanged (true); });
}

// Returns the whole pattern to its defaults. Step locks give no protection, as they are cleared
// first; resetKeepingLockedSteps is the variant that respects them. The methods called inside take
// the track lock again, which works because it is re-entrant.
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

    // The editor works on the copies, so when it refuses, the track's own steps and groups are
    // untouched.
    if (! TQPatternEditor::shiftPattern (pattern, groups, getRange(), settings.isTripletMode(), left))
        return;

    setStepsQuietly (pattern);
    setJoinGroupsQuietly (groups);

    // The shifted groups are now in the table, and this brings the joins in the steps in line with
    // them.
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

    // Works on a copy too, so a refusal leaves the pitches as they are and raises no event.
    if (! TQPatternEditor::fitPitchToScale (pattern, root, degrees))
        return;

    setStepsQuietly (pattern);
    notifyPattern();
}

void TQTrack::copyFromOther (TQTrack* other, std::uint8_t fromGroup, std::uint8_t toGroup, std::uint8_t count, bool all)
{
    if (other == nullptr)
        return;

    // A whole copy starts at group 0 on both sides, whatever groups were passed in.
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
    // Group numbers become steps by this track's own group size: two groups in straight mode are 4
    // * 2 = 8 steps, in triplet mode 3 * 2 = 6. A whole copy takes all steps and ignores `count`.
    TQPatternEditor::copyGroups (pattern, copied.steps, fromGroup, toGroup, s, all ? numSteps : s * count);
    setStepsQuietly (pattern);

    if (other == this)
    {
        // Inside one track only the target group takes over the source group's join choice, in
        // both rows of the table. From another track the whole table is taken.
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
        // Stored quietly, so the steps of storeQuantization are repeated by hand: the mode follows
        // the length by the same even-index rule, and the host is told separately. The listeners
        // hear of the length below, even if it did not change.
        setQuantizationQuietly (q);
        setTripletMode (q != 0 && q % 2 == 0);

        if (isRunningAsPlugin())
            manager->setValueNotifyingHost (noteLengthParameter + trackIndex, TQHostValueMap::NoteLength::normalised (q));

        if (settings.isTripletMode())
            notifyPattern();
    }

    notify ([this] (Listener& l) { l.quantizationChanged (getIndex(), getSettings().getQuantization()); });

    // The range is taken over whether or not the track is locked.
    setRangeEvenIfLocked (copied.range);

    // The true marks both values as coming from the host, which keeps them from being sent to it;
    // the listeners still hear of them.
    setVolume (other->getSettings().getVolume(), true);
    setPan (other->getSettings().getPan(), true);

    // Shuffle and delay are written here directly: the render reads them under this track's
    // lock, so the callback lock is not needed (and must not be taken inside a track lock).
    setShuffleQuietly (other->getSettings().getShuffle());
    notify ([this] (Listener& l) { l.shuffleChanged (getIndex(), getSettings().getShuffle()); });

    setDelayQuietly (other->getSettings().getDelay());
    notify ([this] (Listener& l) { l.delayChanged (getIndex(), (double) getSettings().getDelay()); });
}

//==============================================================================
// Rolls: worked out by the rolls from the values given, put in place here

TQTrackRolls::Values TQTrack::rollValues() noexcept
{
    return { dice, getIndex(), settings.isLinearGroupActive(), settings.isTripletMode(), manager->getLockMidiOutputNotes() };
}

void TQTrack::rollLane (TQSequencerMode lane, bool shouldNotify)
{
    // While the output notes are locked, each step's pitch is the fixed note, and a pitch roll
    // would break that.
    if (settings.isTrackLocked() || (lane == TQSequencerMode::pitch && manager->getLockMidiOutputNotes()))
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    steps = TQTrackRolls::rollLane (lane, steps, dice);
    notify ([] (Listener& l) { l.patternChanged (false); });

    if (! shouldNotify)
        return;

    switch (lane)
    {
        case TQSequencerMode::density: notify ([this] (Listener& l) { l.densityRandomized (index.load()); }); break;
        case TQSequencerMode::pitch:   notify ([this] (Listener& l) { l.pitchRandomized (index.load()); }); break;
        case TQSequencerMode::volume:  notify ([this] (Listener& l) { l.volumeRandomized (index.load()); }); break;
        case TQSequencerMode::pan:     notify ([this] (Listener& l) { l.panRandomized (index.load()); }); break;
        // Nothing is announced for this lane here, as randomizeSteps raises the event for a roll
        // of the steps.
        case TQSequencerMode::steps:   break;
    }
}

void TQTrack::randomizeSteps (bool notifyRandomized)
{
    if (settings.isTrackLocked())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    steps = TQTrackRolls::rollSteps (steps, dice, settings.isLinearGroupActive());
    notifyPattern();

    if (notifyRandomized)
        notify ([this] (Listener& l) { l.stepsRandomized (getIndex()); });
}

// Rolls the array the caller passes in, not the track's own steps. It takes no lock and raises no
// event, so guarding the array and announcing the result are up to the caller.
void TQTrack::remixPattern (Step* stepsToRemix, std::uint32_t mask)
{
    if (! settings.isTrackLocked())
        rolls.remixPattern (stepsToRemix, mask, settings.isLinearGroupActive());
}

void TQTrack::randomizeAll (TQDiceMode mode, TQGenerationSelection selection)
{
    if (settings.isTrackLocked() || (mode == TQDiceMode::remix && dice.isLaneLocked (TQSequencerMode::steps)))
        return;

    // This takes the other tracks' locks one after another, so it has to run before the own lock
    // is taken: two tracks rolling at once, each holding its own lock, could otherwise wait for
    // each other for ever.
    const auto mask = availabilityMask();

    // The preset is picked and read before the track lock; under it only the prepared
    // pattern is applied.
    std::optional<TQTrackRoll::PreparedPreset> prepared;

    if (mode != TQDiceMode::remix)
        prepared = rolls.preparePreset (*manager, getIndex(), selection, mode);

    {
        const TQRenderLock::ScopedLockType sl (lock);

        // A selection of the pattern alone keeps the sound, so its voice may ring on; otherwise
        // the sample may be replaced, and the voice is faded out first.
        if (prepared && isRunning() && selection != TQGenerationSelection::pattern)
            requestVoiceFadeOut();

        setRolledQuietly (rolls.rollAll (getPatternState(), prepared ? &*prepared : nullptr, selection, rollValues(), mask));
    }

    notifyPattern();

    // Left until the lock is released, because loading a sample starts a job. In remix mode
    // `prepared` is empty and the sample stays.
    if (prepared)
        requestPresetSample (*prepared);
}

// Takes the mask of free steps from the caller and, unlike randomizeAll, raises no pattern event
// of its own.
void TQTrack::generateFromPreset (TQGenerationSelection selection, TQDiceMode mode, std::uint32_t mask)
{
    if (settings.isTrackLocked())
        return;

    const auto prepared = rolls.preparePreset (*manager, getIndex(), selection, mode);
    applyPresetPattern (prepared, mask);
    requestPresetSample (prepared);
}

void TQTrack::applyPresetPattern (const TQTrackRoll::PreparedPreset& prepared, std::uint32_t mask)
{
    const TQRenderLock::ScopedLockType sl (lock);
    setRolledQuietly (rolls.applyPreset (getPatternState(), prepared, rollValues(), mask));
}

void TQTrack::requestPresetSample (const TQTrackRoll::PreparedPreset& prepared)
{
    // A locked sound stays; the load cancels the track's pending one and starts a pool job,
    // so it runs with no render lock held.
    if (prepared.stored && prepared.wantSample && prepared.stored->samplePath.isNotEmpty() && ! settings.isSampleLocked())
    {
        // A pack preset's samples resolve inside the library or the pack's own folder.
        const TQTrackState::PackSampleScope sampleScope (prepared.key, prepared.presetFile);
        loadSampleFile (prepared.stored->samplePath);
    }
}

void TQTrack::resetKeepingLockedSteps()
{
    if (settings.isTrackLocked())
        return;

    {
        const TQRenderLock::ScopedLockType sl (lock);
        // The result is worked out from a copy of the state and put in place within the same hold,
        // so an edit cannot slip in between and be lost.
        setRolledQuietly (TQTrackRolls::resetKeepingLocks (getPatternState(), rollValues()));
    }

    notifyPattern();
}

// The first half of the infinity remix: it is prepared here, where waiting for locks is allowed,
// and put in place by tryApplyInfinityRemix in the render. That method tests the lock flags again,
// since they can change in between.
void TQTrack::prepareInfinityRemix()
{
    if (! settings.isInfinityOn() || settings.isTrackLocked() || dice.isLaneLocked (TQSequencerMode::steps))
        return;

    // The other grouped tracks' locks are taken one at a time, before this track's own.
    const auto mask = availabilityMask();
    const TQRenderLock::ScopedLockType sl (lock);
    rolls.prepareInfinityRemix (steps, mask, settings.isLinearGroupActive());
}

// Builds a mask in which a bit still set marks a step that no other track of the linear group
// plays. A track outside the group gets 0, which must not be read as "no step is free"; the rolls
// are given the group flag as well, to tell the two apart.
template <typename ActiveSteps>
std::uint32_t TQTrack::groupMask (ActiveSteps&& activeSteps) const
{
    if (! settings.isLinearGroupActive())
        return 0;

    std::uint32_t mask = 0xffffffffu;

    for (int i = 0; i < TQSession::numTracks; ++i)
    {
        auto* other = manager->getTrack (i);

        if (other != nullptr && other != this && other->getSettings().isLinearGroupActive())
            mask &= ~activeSteps (*other);
    }

    return mask;
}

std::uint32_t TQTrack::availabilityMask() const
{
    return groupMask ([] (const TQTrack& other)
    {
        // One track lock at a time, before the rolling track's own is taken.
        const TQRenderLock::ScopedLockType sl (other.lock);
        return TQTrackRolls::activeStepsOf (other.getSteps());
    });
}

// The render's form of availabilityMask: it takes no track lock here and reads the patterns the
// other tracks play, so an edit they have not yet picked up may be missing from the mask.
std::uint32_t TQTrack::playedAvailabilityMask() const noexcept
{
    return groupMask ([] (const TQTrack& other) { return TQTrackRolls::activeStepsOf (other.getPlayedPattern().steps); });
}

//==============================================================================
// Stored state and MIDI export: the store's values, applied through the setters

void TQTrack::saveState (tqk::Writer& writer)
{
    // The pattern and the sound are copied under the lock and written after it, since the
    // writer allocates; the settings are atomics, read as they are written.
    TQTrackState::Copied copied;
    readConsistently ([&] { copied = TQTrackStore::copyForSaving ({ steps, joinGroups, range }, sample); });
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

void TQTrack::loadSampleFile (juce::String path)
{
    const auto missing = TQTrackStore::loadSampleFile (sample, path, getIndex());

    if (missing.isNotEmpty())
        manager->getPopups().addPopupMessage (TQPopupType::missingSamples, missing);
}

void TQTrack::applyStoredSample (const TQTrackState::Data& data, LoadingMode mode)
{
    if (mode == LoadingMode::allButSample)
        return;

    loadSampleFile (data.samplePath);
    applySound (TQTrackStore::soundOf (data));
}

void TQTrack::applySound (const TQTrackState::Sound& s)
{
    // Lifted without a word: only the stored lock, set at the end, is news.
    const bool wasLocked = sample.liftLockParamsQuietly();

    sample.setWindow (s.start, s.end);
    sample.setFades (s.fadeIn, s.fadeOut);
    sample.setReverse (s.reverse);
    // setTune returns without a change while the sample's parameters are locked, which is why that
    // lock was lifted above.
    setTune (s.tune);

    // Passed as not coming from the host, so the loaded cutoff, resonance and filter switch are
    // sent to it and its parameters follow the load.
    setFilterFrequency (s.cutoff, true, false);
    setFilterResonance (s.resonance, true, false);
    // Limited before the call, since setFilterType refuses a type above 2: a stored 7 gives type 2
    // instead of leaving the previous sound's type in place.
    setFilterType ((TQFilterType) juce::jmin<std::uint8_t> ((std::uint8_t) s.filterType, 2), true);
    setFilterActive (s.filterActive, true, false);

    // The earlier lock goes back first, so that setLockParams compares the stored lock with the
    // state from before the load.
    sample.restoreLockParamsQuietly (wasLocked);
    sample.setLockParams (s.lockParams);
}

void TQTrack::applyStoredSettings (const TQTrackState::Data& d, LoadingMode mode)
{
    if (mode == LoadingMode::samplePartOnly)
        return;

    if (mode != LoadingMode::allButSample && d.dice)
        TQDiceState::apply (dice, *d.dice, manager->getLockMidiOutputNotes());

    // Mute goes before solo, so if both are stored the solo wins: setSolo (true) finds the track
    // muted and clears the mute.
    setMute (d.mute);
    setSolo (d.solo);

    // The stored note length, shuffle and delay belong to the stored track whether or not
    // it is locked: lift a current lock while they are applied, then set the stored one.
    const bool wasLocked = settings.isTrackLocked();

    {
        const TQRenderLock::ScopedLockType sl (lock);
        setLockTrackQuietly (false);
    }

    // Has to come before the join groups and the range, since it sets the triplet mode that both
    // depend on. It also rescales the old range, which setRange below then replaces.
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
        if (d.numStoredSteps < numSteps)
            for (std::uint8_t g = 0; g < 8; ++g)
                cycleStepJoin (g, false);
    }

    // Limited to what the current mode plays.
    setRange (d.range);

    {
        // The lock flag from before the load is put back quietly, so that setLockTrack sees a
        // change, and announces it, only if the stored flag differs.
        const TQRenderLock::ScopedLockType sl (lock);
        setLockTrackQuietly (wasLocked);
    }

    setLockTrack (d.lockTrack);

    const TQRenderLock::ScopedLockType sl (lock);
    const auto fixedPitch = manager->getLockMidiOutputNotes() ? std::optional<std::uint8_t> (dice.fixedPitch()) : std::nullopt;
    // The steps go in last: the mode change and the joins above rewrite the join bounds of
    // whatever steps are there, and would spoil those just loaded.
    setStepsQuietly (TQTrackStore::storedSteps (d, steps, fixedPitch));
    notifyPattern();
}

// Appends the track's events to `sequence` and returns the loop's length in ticks, from which
// buildSequence takes the longest. The channel is held to 1 to 16 on the way: a setting of 0 gives
// 0 - 1 = -1, limited to 0, and so channel 1.
int TQTrack::createMidiSequence (juce::MidiMessageSequence& sequence)
{
    // Read before the track lock.
    const int channel = juce::jlimit (0, 15, manager->getMidiOutputChannel (getIndex() % 8) - 1);

    // The pattern and its range copied under the track lock; the sequence, which allocates,
    // is built after it.
    const auto pattern = getPatternState();
    return TQMidiFileTransfer::createTrackSequence (pattern.steps, pattern.range, settings, *playhead, channel + 1, sequence);
}

//==============================================================================
// What the dice and the render ask of the track

void TQTrack::getLinearGroupSteps (std::uint32_t& freeSteps, int& groupSize) const
{
    // Adds to what the caller passes in: bits are only taken out of freeSteps and groupSize is
    // only counted up, so both need their starting values first. This track is left out of the
    // count.
    const auto ownIndex = index.load();

    for (std::uint8_t t = 0; t < 8; ++t)
    {
        auto* other = manager->getTrack (t);

        if (t == ownIndex || other == nullptr || ! other->getSettings().isLinearGroupActive())
            continue;

        ++groupSize;

        // Bit i stands for step i: from 0xffffffff, hits on steps 0 and 4 leave 0xffffffee.
        for (int i = 0; i < numSteps; ++i)
            if (other->getStep (i).active)
                freeSteps &= ~((std::uint32_t) 1 << i);
    }
}

int TQTrack::getMidiOutputChannel() const noexcept
{
    // The index is wrapped to 0 to 7 for the lookup, as in createMidiSequence, so the render and
    // the export ask for the same track's channel.
    return manager->getMidiOutputChannel ((int) index.load() % 8);
}

bool TQTrack::isCueHeld() const noexcept
{
    return manager->isCueHeld();
}
