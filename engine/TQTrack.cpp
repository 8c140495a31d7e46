#include "TQTrack.h"

#include "TQConstants.h"
#include "TQManager.h"
#include "TQMidiFileTransfer.h"
#include "TQPatternEditor.h"
#include "TQTrackState.h"
#include "TQTrackRoll.h"
#include "TQStepClock.h"
#include "TQMidiManager.h"
#include "TQProcessor.h"

#include <cmath>

namespace
{
    /** x mod r in 0 .. r - 1, for negative x too. */
    inline std::int64_t wrap (std::int64_t x, std::int64_t r) noexcept
    {
        const auto m = x % r;
        return m < 0 ? m + r : m;
    }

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
}

TQTrack::TQTrack (TQManager& m, juce::AudioFormatManager& fm, std::uint8_t trackIndex,
                  TQPlayhead& p, TQMidiManager& midi)
    : TQTrackBase (p),
      manager (&m),
      formatManager (&fm),
      index (trackIndex),
      sample (&fm, trackIndex, *this, m),
      midiManager (&midi),
      dice (m, trackIndex)
{
    outputGain.setCurrentAndTargetValue (1.0f);
    previewGain.setCurrentAndTargetValue (1.0f);
    random.setSeedRandomly();

    for (auto& g : joinGroups[0]) g = 4;
    for (auto& g : joinGroups[1]) g = 3;

    voiceSample = &sample;

    for (std::uint8_t i = 0; i < numSteps; ++i)
    {
        steps[i].joinStart = steps[i].joinEnd = i;
        backupSteps[i].joinStart = backupSteps[i].joinEnd = i;
    }

    colourIndex = (std::uint8_t) (2 + trackIndex % 8);
    iconName = defaultTrackIcons[trackIndex % 8];
    remixPreparer.startTimer (25);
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
    dice.trackIndex = newIndex;
}

void TQTrack::pushToHost (int parameterIndex, float value, bool fromHost)
{
    if (fromHost || juce::JUCEApplicationBase::isStandaloneApp())
        return;

    manager->getControlsManager().setValueNotifyingHost (parameterIndex + (int) index.load(), value);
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

#define TQ_STEP_SETTER(Name, Field, Type, Invalid)                        \
    void TQTrack::Name (std::uint8_t step, Type value)                    \
    {                                                                     \
        if (! isValidStep (step) || (Invalid) || lockTrack.load())        \
            return;                                                       \
                                                                          \
        const TQRenderLock::ScopedLockType sl (lock);                     \
        auto& s = steps[step];                                            \
                                                                          \
        if (s.Field == value || s.lock)                                   \
            return;                                                       \
                                                                          \
        s.Field = value;                                                  \
        notifyStepChanged (step);                                         \
    }

TQ_STEP_SETTER (setStepActive, active, bool, false)
TQ_STEP_SETTER (setStepDensity, density, std::uint8_t, value > 5)
TQ_STEP_SETTER (setStepVolume, volume, std::uint8_t, value > 127)
TQ_STEP_SETTER (setStepPan, pan, std::int8_t, value < -50 || value > 50)
TQ_STEP_SETTER (setStepFlam, flam, std::uint8_t, value > 120)

#undef TQ_STEP_SETTER

void TQTrack::setStepPitch (std::uint8_t step, std::uint8_t pitch)
{
    if (! isValidStep (step) || pitch > 127 || lockTrack.load())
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
    if (! isValidStep (step) || lockTrack.load())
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
    if (lockTrack.load())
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
        sample.playing = false;

    notify ([] (Listener& l) { l.patternChanged (true); });
}

void TQTrack::loadPattern (const Pattern& pattern, bool applyFixedNotes)
{
    const TQRenderLock::ScopedLockType sl (lock);
    steps = pattern;

    if (applyFixedNotes && manager->getLockMidiOutputNotes())
    {
        const auto note = (std::uint8_t) juce::jlimit (0, 127, (int) dice.fixedValues[TQDice::laneIndex (TQSequencerMode::pitch)].load());

        for (auto& s : steps)
            s.pitch = note;
    }

    notify ([] (Listener& l) { l.patternChanged (true); });
}

void TQTrack::setTemporarilyRandom (bool on, bool shouldNotify)
{
    if (on == temporarilyRandom.load())
        return;

    // Switching off always restores: the track or the steps lane may have been locked
    // while the button was held, and the held pattern must not stay behind.
    if (on && (lockTrack.load() || dice.isLaneLocked (TQSequencerMode::steps)))
        return;

    if (on)
    {
        {
            const TQRenderLock::ScopedLockType sl (lock);
            backupSteps = steps;
        }

        // The roll takes the locks it needs itself; it may open an undo step, which must not
        // wait for the processor while this track's lock is held.
        manager->getControlsManager().randomize ((std::uint8_t) (index.load() + 1), false,
                                                 manager->getDiceMode(), TQGenerationSelection::pattern);
    }
    else
    {
        const TQRenderLock::ScopedLockType sl (lock);
        steps = backupSteps;
        notify ([] (Listener& l) { l.patternChanged (true); });
    }

    const TQRenderLock::ScopedLockType sl (lock);
    temporarilyRandom = on;

    if (shouldNotify)
        notify ([this] (Listener& l) { l.temporarilyRandomChanged ((std::uint8_t) (index.load() + 1), temporarilyRandom.load()); });
}

void TQTrack::resetLockSteps()
{
    const TQRenderLock::ScopedLockType sl (lock);

    for (auto& s : steps)
        s.lock = false;

    notify ([this] (Listener& l) { l.lockStepsChanged (index.load(), lockStepsModeActive.load()); });
}

//==============================================================================
// Range and timing

void TQTrack::realign (const TQTrackRange& r)
{
    if (! running)
        return;

    const auto length = (std::int64_t) r.end - r.start + 1;

    if (length <= 0)
        return;

    playOffset = (std::int16_t) ((std::int64_t) currentStep - wrap (lastStepCounter, length) - r.start);
}

void TQTrack::storeRange (TQTrackRange r)
{
    const auto maxEnd = maxLastStep[tripletMode.load() ? 1 : 0];
    r.start = juce::jmin (r.start, maxEnd);
    r.end = juce::jmin (r.end, maxEnd);

    // A range whose start lies after its end would play nothing sensible: keep it ordered.
    if (r.start > r.end)
        std::swap (r.start, r.end);

    realign (r);
    range = r;
}

void TQTrack::setRange (const TQTrackRange& newRange, bool)
{
    if (newRange == range || lockTrack.load())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    storeRange (newRange);
    notify ([this] (Listener& l) { l.rangeChanged (index.load(), range); });
}

void TQTrack::setRangeStart (std::uint8_t start, bool shouldNotify)
{
    if (start == range.start || start > range.end || lockTrack.load())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    storeRange ({ start, range.end });

    if (shouldNotify)
        notify ([this] (Listener& l) { l.rangeChanged (index.load(), range); });
}

void TQTrack::setRangeEnd (std::uint8_t end, bool shouldNotify)
{
    if (end == range.end || end < range.start || lockTrack.load())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    storeRange ({ range.start, end });

    if (shouldNotify)
        notify ([this] (Listener& l) { l.rangeChanged (index.load(), range); });
}

void TQTrack::setQuantization (TQNoteLength q, bool shouldNotify, bool fromHost)
{
    if (q == quantization.load() || q >= TQPlayhead::numNoteLengths || lockTrack.load())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    quantization = q;
    setTripletMode (q != 0 && q % 2 == 0);
    pushToHost (noteLengthParameter, (float) q / 11.0f, fromHost);

    if (shouldNotify)
    {
        notify ([this] (Listener& l) { l.quantizationChanged (index.load(), quantization.load()); });

        if (tripletMode.load())
            notify ([] (Listener& l) { l.patternChanged (true); });
    }
}

void TQTrack::setShuffle (double newShuffle, bool)
{
    if (newShuffle == shuffle.load() || lockTrack.load() || ! std::isfinite (newShuffle))
        return;

    newShuffle = juce::jlimit (0.0, 100.0, newShuffle);
    const TQRenderLock::ScopedLockType sl (lock);
    shuffle = newShuffle;
    swingRatio = newShuffle * 0.25 * 0.01 + 0.5;
    notify ([this] (Listener& l) { l.shuffleChanged (index.load(), shuffle.load()); });
}

void TQTrack::setDelay (double milliseconds)
{
    if (! std::isfinite (milliseconds) || (int) milliseconds == delay.load() || lockTrack.load())
        return;

    const int ms = juce::jlimit (0, 250, (int) milliseconds);

    // Between blocks: the render reads the delay and its sample count once per sample.
    const TQRenderLock::ScopedLockType sl (manager->getProcessor().getCallbackLock());
    delay = ms;
    const auto rate = (std::int64_t) playhead->sampleRate;
    delaySamples = (int) ((std::int64_t) ms * (rate / 4) / 250);
    notify ([this] (Listener& l) { l.delayChanged (index.load(), (double) delay.load()); });
}

void TQTrack::setTune (int semitones)
{
    if (semitones == tune.load() || sample.getLockParams())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    tune = semitones;
    notify ([this] (Listener& l) { l.tuneChanged (index.load(), tune.load()); });
}

void TQTrack::resetTuneForSample()
{
    const TQRenderLock::ScopedLockType sl (lock);

    if (tune.load() == 0)
        return;

    tune = 0;
    notify ([this] (Listener& l) { l.tuneChanged (index.load(), tune.load()); });
}

//==============================================================================
// Mixer and flags

void TQTrack::setVolume (float newVolume, bool, bool fromHost)
{
    if (newVolume == volume.load() || ! std::isfinite (newVolume))
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    volume = newVolume;
    pushToHost (volumeParameter, newVolume, fromHost);
    notify ([this] (Listener& l) { l.volumeChanged (index.load(), (double) volume.load()); });
}

void TQTrack::setPan (std::int8_t newPan, bool, bool fromHost)
{
    if (newPan == pan.load())
        return;

    newPan = juce::jlimit<std::int8_t> (-50, 50, newPan);
    const TQRenderLock::ScopedLockType sl (lock);
    pan = newPan;
    pushToHost (panParameter, (float) (newPan + 50) / 100.0f, fromHost);
    notify ([this, newPan] (Listener& l) { l.panChanged (index.load(), (double) newPan); });
}

void TQTrack::setMute (bool shouldMute, bool, bool, bool)
{
    if (shouldMute == mute.load())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    mute = shouldMute;
    pushToHost (muteParameter, shouldMute ? 1.0f : 0.0f, false);
    notify ([this] (Listener& l) { l.muteChanged (index.load(), mute.load()); });

    if (solo.load() && mute.load())
        setSolo (false);
}

void TQTrack::setSolo (bool shouldSolo, bool, bool, bool)
{
    if (shouldSolo == solo.load())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    solo = shouldSolo;
    pushToHost (soloParameter, shouldSolo ? 1.0f : 0.0f, false);
    notify ([this] (Listener& l) { l.soloChanged (index.load(), solo.load()); });

    if (solo.load() && mute.load())
    {
        mute = false;
        pushToHost (muteParameter, 0.0f, false);
        notify ([this] (Listener& l) { l.muteChanged (index.load(), mute.load()); });
    }
}

void TQTrack::setLockTrack (bool locked, bool, bool)
{
    if (locked == lockTrack.load())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    lockTrack = locked;
    notify ([this] (Listener& l) { l.lockTrackChanged (index.load(), lockTrack.load()); });
}

void TQTrack::setLockStepsModeActive (bool on)
{
    if (on == lockStepsModeActive.load())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    lockStepsModeActive = on;
    notify ([this] (Listener& l) { l.lockStepsChanged (index.load(), lockStepsModeActive.load()); });
}

void TQTrack::setLinearGroupActive (bool on)
{
    const TQRenderLock::ScopedLockType sl (lock);
    linearGroupActive = on;
    notify ([this] (Listener& l) { l.linearGroupChanged (index.load(), linearGroupActive.load()); });
}

void TQTrack::setChokeGroup (std::uint8_t group, bool)
{
    const TQRenderLock::ScopedLockType sl (lock);
    chokeGroup = group;
    notify ([this, group] (Listener& l) { l.chokeGroupChanged (index.load(), group); });
}

void TQTrack::setInfinity (bool on, bool shouldNotify)
{
    if (on == infinity.load())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    infinity = on;

    if (on)
        infinityCount = 0;

    if (shouldNotify)
        notify ([this] (Listener& l) { l.infinityChanged (index.load(), infinity.load()); });
}

void TQTrack::setInfinityTimes (std::uint8_t times, bool shouldNotify)
{
    const TQRenderLock::ScopedLockType sl (lock);
    infinityTimes = times;

    if (shouldNotify)
        notify ([this] (Listener& l) { l.infinityTimesChanged (index.load(), infinityTimes.load()); });
}

void TQTrack::setBypass (TQSequencerMode lane, bool bypassed)
{
    if (lane == TQSequencerMode::density)
        densityBypass = bypassed;
    else if (lane == TQSequencerMode::pan)
        panBypass = bypassed;

    notify ([this, lane, bypassed] (Listener& l) { l.bypassChanged (index.load(), lane, bypassed); });
}

//==============================================================================
// Filter

void TQTrack::setFilterFrequency (float hz, bool shouldNotify, bool fromHost)
{
    if (hz == cutoff.load() || ! std::isfinite (hz))
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    cutoff = hz;
    effects.setCutoffFrequency (hz);
    pushToHost (cutoffParameter, juce::jlimit (0.0f, 1.0f, (hz - 20.0f) / (20000.0f - 20.0f)), fromHost);

    if (shouldNotify)
        notify ([this] (Listener& l) { l.filterFrequencyChanged (index.load(), cutoff.load()); });
}

void TQTrack::setFilterResonance (float q, bool shouldNotify, bool fromHost)
{
    if (q == resonance.load() || ! std::isfinite (q))
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    resonance = q;
    effects.setResonance (q);
    pushToHost (resonanceParameter, juce::jlimit (0.0f, 1.0f, (q - 1.0f) / (15.0f - 1.0f)), fromHost);

    if (shouldNotify)
        notify ([this] (Listener& l) { l.filterResonanceChanged (index.load(), resonance.load()); });
}

void TQTrack::setFilterType (TQFilterType type, bool)
{
    if ((std::uint8_t) type == filterType.load() || (std::uint8_t) type > 2)
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    filterType = (std::uint8_t) type;
    effects.setType ((std::uint8_t) type);
    notify ([this] (Listener& l) { l.filterTypeChanged (index.load(), (TQFilterType) filterType.load()); });
}

void TQTrack::setFilterActive (bool on, bool shouldNotify, bool fromHost)
{
    if (on == filterActive.load())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    filterActive = on;
    effects.setActive (on);
    pushToHost (filterOnParameter, on ? 1.0f : 0.0f, fromHost);

    if (shouldNotify)
        notify ([this] (Listener& l) { l.filterActiveChanged (index.load(), filterActive.load()); });
}

void TQTrack::resetFilter()
{
    if (filterActive.load())
    {
        const TQRenderLock::ScopedLockType sl (lock);
        filterActive = false;
        effects.setActive (false);
        notify ([this] (Listener& l) { l.filterActiveChanged (index.load(), filterActive.load()); });
    }

    if (cutoff.load() != 150.0f)
    {
        const TQRenderLock::ScopedLockType sl (lock);
        cutoff = 150.0f;
        effects.setCutoffFrequency (150.0f);
        notify ([this] (Listener& l) { l.filterFrequencyChanged (index.load(), cutoff.load()); });
    }

    setFilterResonance (1.0f, true, true);

    if (filterType.load() != 0)
    {
        const TQRenderLock::ScopedLockType sl (lock);
        filterType = 0;
        effects.setType (0);
        notify ([this] (Listener& l) { l.filterTypeChanged (index.load(), (TQFilterType) filterType.load()); });
    }
}

//==============================================================================
// Appearance, preview and lane rolls

void TQTrack::setColourIndex (std::uint8_t newIndex)
{
    const auto previous = colourIndex.load();

    if (newIndex == previous)
        return;

    colourIndex = newIndex;
    notify ([this, previous] (Listener& l) { l.colourIndexChanged (index.load(), colourIndex.load(), previous); });
}

void TQTrack::setIconName (const juce::String& newName)
{
    if (newName == iconName)
        return;

    iconName = newName;
    notify ([this] (Listener& l) { l.iconNameChanged (index.load(), juce::String (iconName)); });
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
    if (lockTrack.load())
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
            const bool fixed = dice.fixedValueActive[li].load();
            const auto& row = lane == TQSequencerMode::volume
                                  ? rangeForComplexityStep (volumeRanges, dice.getComplexityStep())
                                  : rangeForComplexityStep (panRanges, dice.getComplexityStep());

            for (int i = 0; i < numSteps; ++i)
                signedValues[(size_t) i] = fixed ? (int) dice.fixedValues[li].load() : dice.draw (row.min, row.max);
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

void TQTrack::separeSteps (std::uint8_t step)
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

void TQTrack::separeAllSteps()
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
    const bool triplet = tripletMode.load();
    auto& j = joinGroups[triplet ? 1 : 0][g];

    if (triplet)
    {
        const auto b = (std::uint8_t) (3 * g);

        if (advance)
            j = (std::uint8_t) (4 - j);

        if (j == 3 || ! advance)
            separeSteps (b);

        if (j == 1)
            setJoined (b, (std::uint8_t) (b + 2));
        return;
    }

    const auto b = (std::uint8_t) (4 * g);

    if (advance)
        j = (std::uint8_t) (j % 4 + 1);

    if (j == 4 || ! advance)
        separeSteps (b);

    if (j == 1 || j == 3)
    {
        setJoined (b, (std::uint8_t) (b + 3));
    }
    else if (j == 2)
    {
        if (advance)
            separeSteps (b);

        setJoined (b, (std::uint8_t) (b + 1));
        setJoined ((std::uint8_t) (b + 2), (std::uint8_t) (b + 3));
    }
}

void TQTrack::setTripletMode (bool triplet)
{
    if (triplet == tripletMode.load())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    tripletMode = triplet;

    const double factor = triplet ? 3.0 / 4.0 : 4.0 / 3.0;
    const int limit = triplet ? 23 : 31;
    const auto newStart = (std::uint8_t) juce::jmin (limit, (int) std::round (range.start * factor));
    const auto newEnd = (std::uint8_t) juce::jmin (limit, (int) std::round (range.end * factor));

    if (newStart != range.start || newEnd != range.end)
    {
        storeRange ({ newStart, newEnd });
        notify ([this] (Listener& l) { l.rangeChanged (index.load(), range); });
    }

    separeAllSteps();

    for (std::uint8_t g = 0; g < 8; ++g)
        cycleStepJoin (g, false);

    notify ([this] (Listener& l) { l.tripletModeChanged (index.load(), tripletMode.load()); });
}

//==============================================================================
// Render

void TQTrack::prepareToPlay (int newBlockSize)
{
    TQTrackBase::prepareToPlay (newBlockSize);

    const auto rate = playhead->sampleRate;
    outputGain.reset (rate, gainRampSeconds);
    outputGain.setCurrentAndTargetValue (outputGain.getTargetValue());
    previewGain.reset (rate, gainRampSeconds);
    previewGain.setCurrentAndTargetValue (previewGain.getTargetValue());
    effects.prepare (rate, newBlockSize);

    // The delay is kept in milliseconds: its sample count follows a new sample rate.
    delaySamples = (int) ((std::int64_t) delay.load() * ((std::int64_t) rate / 4) / 250);
}

int TQTrack::midiChannel() const noexcept
{
    const int byte = midiManager->outputs[(size_t) index.load() % 8].channel;
    return byte == 0 ? 1 : juce::jmin (byte, 16);
}

void TQTrack::sendNoteOff (juce::MidiBuffer& midi, int samplePosition)
{
    if (! noteSounding)
        return;

    midi.addEvent (juce::MidiMessage::noteOff (lastNoteOn.getChannel(), lastNoteOn.getNoteNumber(), (std::uint8_t) 0),
                   samplePosition);
    noteSounding = false;
}

void TQTrack::sendNoteOn (juce::MidiBuffer& midi, int samplePosition, bool halve)
{
    const auto& step = steps[currentStep];
    const int velocity = juce::jmin (127, halve ? (step.volume >> 1) : (int) step.volume);
    lastNoteOn = juce::MidiMessage::noteOn (midiChannel(), step.pitch & 0x7f, (std::uint8_t) velocity);
    midi.addEvent (lastNoteOn, samplePosition);
    noteSounding = true;
}

void TQTrack::applySmoothedGain (juce::AudioBuffer<float>& buffer, int start, int numSamples,
                                 juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& gain)
{
    const int numChannels = juce::jmin (2, buffer.getNumChannels());
    auto* left = buffer.getWritePointer (0, start);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1, start) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        const float g = gain.getNextValue();
        left[i] *= g;

        if (right != nullptr)
            right[i] *= g;
    }
}

void TQTrack::chokeOtherTracks()
{
    const auto group = chokeGroup.load();

    for (std::uint8_t t = 0; t < 8; ++t)
    {
        auto* other = manager->getTrack (t);

        if (other == nullptr || other == this || other->chokeGroup.load() != group)
            continue;

        // The other track fades itself out when it next renders: its voice gain belongs to
        // its own render.
        other->chokeRequested = true;
    }
}

void TQTrack::updatePlayingStep (double cellLength)
{
    const double swing = swingRatio.load();
    const auto t = TQStepClock::split (((double) playhead->getPosition() + 2.0 * blockSize - delaySamples.load()) / cellLength, swing);
    const auto z = t.counter;
    const double p = t.partPhase;

    const auto& step = steps[currentStep];
    const int j = juce::jmax (1, step.joinEnd - step.joinStart + 1);
    int count = joinCount;

    if (lastStepCounter != z && lastStepPhase > p)
        count = (count == j - 1) ? 0 : count + 1;

    const double q = (t.fraction - t.partStart) / (j * t.partLength) + (double) count / j;

    if (lastStepCounter != z && lastNotePhase > q)
    {
        const int next = currentStep + 1;
        playingStep = (std::uint8_t) ((next < range.start || next > range.end) ? range.start : next);
    }
    else
    {
        playingStep = currentStep;
    }
}

void TQTrack::getNextAudioBlock (const juce::AudioSourceChannelInfo& info, juce::MidiBuffer& midi)
{
    const TQRenderLock::ScopedLockType sl (lock);

    auto& buffer = *info.buffer;
    const int s = info.startSample;
    const int n = info.numSamples;
    const bool wasPlaying = sample.isPlayingInWindow();

    if (n <= 0 || buffer.getNumChannels() < 2)
        return;

    if (chokeRequested.exchange (false) && sample.loaded.load() && voiceGain.getTargetValue() != 0.0f)
        voiceGain.setTargetValue (0.0f);

    const bool loaded = sample.loaded.load() && voice != nullptr;

    if (loaded)
        voice->getNextAudioBlock (info);

    // The tail of a voice cut near the end of the previous block.
    if (fadePosition < crossfadeLength)
    {
        const int m = (int) juce::jmin ((std::int64_t) n, crossfadeLength - fadePosition);

        for (int ch = 0; ch < 2; ++ch)
            buffer.applyGainRamp (ch, s, m, (float) (fadePosition + 1) / crossfadeLength, 1.0f);

        if (! fadeBuffer.hasBeenCleared() && fadeBuffer.getNumSamples() >= crossfadeLength)
            for (int ch = 0; ch < 2; ++ch)
                buffer.addFrom (ch, s, fadeBuffer, ch, (int) fadePosition, m);

        if (fadeBuffer.getNumSamples() > 0)
            fadeBuffer.clear();

        fadePosition += crossfadeLength;
    }

    if (previewReleaseRequested.exchange (false))
        previewGain.setTargetValue (0.0f);

    if (previewRequested.exchange (false))
    {
        previewGain.setCurrentAndTargetValue (1.0f);
        triggerVoice (info, 0, false, true, previewNote.load(), previewVelocity.load());
        previewPlaying = true;
    }

    const double cellLength = playhead->getCellLength (quantization.load());

    if (playhead->playing.load() && cellLength > 0.0)
    {
        if (! running)
        {
            playOffset = 0;
            joinCount = 0;
        }

        const double noteLength = cellLength * 0.5;
        const double swing = swingRatio.load();
        const auto position = playhead->getPosition();
        const int delayInSamples = delaySamples.load();
        // A range that reached the track past its setters (a damaged state) is brought into
        // order here, so that a step index always stays inside the pattern.
        auto first = (int) juce::jmin<std::uint8_t> (range.start, numSteps - 1);
        auto last = (int) juce::jmin<std::uint8_t> (range.end, numSteps - 1);

        if (first > last)
            std::swap (first, last);

        const std::int64_t rangeLength = last - first + 1;
        const int hitsOfTriplet = 3;

        const double flamScale = 0.001 * playhead->sampleRate / noteLength;
        const double cellTicks = TQPlayhead::noteLengthFactors[(size_t) juce::jlimit (0, TQPlayhead::numNoteLengths - 1, (int) quantization.load())]
                                 * 8.0 * TQMidiFileTransfer::ticksPerQuarter;

        // Where inside each repeat the full hit of a flam falls, as a share of the note. As in
        // the MIDI export, a flam never pushes the full hit past the next repeat (it ends two
        // ticks before it), and one of less than a tick is no flam at all.
        auto flamPointOf = [&] (int flamMs, int hits, int joined, double partLength)
        {
            if (flamMs == 0)
                return 0.0;

            const double tick = 1.0 / (joined * partLength * cellTicks);
            const double point = juce::jmin (flamMs * flamScale, 1.0 / hits - 2.0 * tick);
            return point < tick ? 0.0 : point;
        };

        auto hitsOf = [&] (const Step& st, int stepIndex)
        {
            const int density = densityBypass.load() ? 0 : juce::jmin<int> (st.density, 5);
            const bool triple = ! tripletMode.load() && joinGroups[0][(size_t) (stepIndex / 4) % 8] == 3;
            return densityHits[(size_t) density] * (triple ? hitsOfTriplet : 1);
        };

        for (int i = 0; i < n; ++i)
        {
            const int u = s + i;
            const auto before = samplesSinceStart++;

            if (before < delayInSamples)
            {
                // Still inside the track's delay: nothing sounds, so jump to its end.
                const auto rest = (int) juce::jmin ((std::int64_t) (n - i - 1), delayInSamples - before - 1);
                samplesSinceStart += rest;
                i += rest;
                continue;
            }

            auto at = TQStepClock::at (position, delayInSamples, u, cellLength, swing);

            if (! running && std::ceil (at.c) - at.c < 0.001)
                at = TQStepClock::split (std::ceil (at.c), swing);

            const auto z = at.counter;
            const double f = at.fraction;
            const double partStart = at.partStart;
            const double partLength = at.partLength;
            const double p = at.partPhase;

            const auto y = (std::uint8_t) (first + wrap (z + playOffset, rangeLength));
            const auto& stepY = steps[y];
            const int j = juce::jmax (1, stepY.joinEnd - stepY.joinStart + 1);

            if (lastStepCounter != z && lastStepPhase > p)
                joinCount = (joinCount >= j - 1 || stepY.joinStart == y) ? 0 : (std::uint8_t) (joinCount + 1);

            const double q = (f - partStart) / (j * partLength) + (double) joinCount / j;
            const bool newNote = lastStepCounter != z && lastNotePhase > q;

            const auto& sounding = steps[currentStep];
            const int d = densityBypass.load() ? 0 : juce::jmin<int> (sounding.density, 5);
            const int flam = sounding.flam;
            const bool tripling = ! tripletMode.load() && joinGroups[0][(size_t) (currentStep / 4) % 8] == 3;

            bool startNote = running && newNote;

            if (! running && (at.c >= 0.0 || newNote))
            {
                voiceGain.setCurrentAndTargetValue (1.0f);
                outputGain.setCurrentAndTargetValue (outputGain.getTargetValue());
                startNote = true;
            }

            if (startNote)
            {
                joinCount = 0;
                sendNoteOff (midi, u);
                currentStep = y;

                if (running && y == first)
                {
                    if (infinity.load())
                    {
                        // A count of 0, or one lowered below the passes already made, re-rolls now.
                        infinityCount = (std::uint8_t) juce::jmin (255, infinityCount.load() + 1);

                        if (infinityCount.load() >= infinityTimes.load())
                        {
                            applyInfinityRemix();
                            infinityCount = 0;

                            // While INSTANT is held its backup stays: releasing it still returns
                            // to the pattern from before the press.
                            if (! temporarilyRandom.load())
                                notify ([this] (Listener& l) { l.temporarilyRandomChanged ((std::uint8_t) (index.load() + 1), false); });
                        }
                    }

                    notify ([this] (Listener& l) { l.loopRestarted (index.load(), infinityCount.load()); });
                }

                const auto k = (std::int64_t) (((f - partStart) / (j * partLength)) * partLength * cellLength);
                const auto& step = steps[currentStep];

                if (! previewPlaying && step.active && (running || k == 0))
                {
                    const bool halve = flamEnabled && flamPointOf (step.flam, hitsOf (step, currentStep), j, partLength) > 0.0;

                    if (outputGain.getTargetValue() != 0.0f)
                        sendNoteOn (midi, u, halve);

                    triggerVoice (info, i, halve, false, 60, 1.0f);

                    if (chokeGroup.load() != 0 && sample.loaded.load() && outputGain.getTargetValue() != 0.0f)
                        chokeOtherTracks();
                }

                running = true;
            }
            else if (running && sounding.active && (d > 0 || tripling || flam != 0) && q < 1.0)
            {
                const int hits = densityHits[(size_t) d] * (tripling ? hitsOfTriplet : 1);
                const double interval = 1.0 / hits;
                const double a = std::fmod (lastNotePhase, interval);
                const double b = std::fmod (q, interval);
                const double flamPoint = flamPointOf (flam, hits, j, partLength);
                const bool flamHit = flamPoint > 0.0 && a < flamPoint && flamPoint <= b;

                if ((! previewPlaying && a > b) || flamHit)
                {
                    const bool halve = flamEnabled && flamPoint > 0.0 && ! flamHit;
                    sendNoteOff (midi, u);

                    if (outputGain.getTargetValue() != 0.0f)
                        sendNoteOn (midi, u, halve);

                    triggerVoice (info, i, halve, false, 60, 1.0f);
                }
            }

            lastNotePhase = q;
            lastStepPhase = p;
            lastStepCounter = z;

            if (! running || startNote || ! stepLookAhead)
                continue;

            // Until the next step boundary or the next repeat or flam point of this step
            // nothing happens but the phases moving on: jump to just before it. The phases
            // there are worked out by the same arithmetic as sample by sample.
            const auto& now = steps[currentStep];
            const int dNow = densityBypass.load() ? 0 : juce::jmin<int> (now.density, 5);
            const bool triplingNow = ! tripletMode.load() && joinGroups[0][(size_t) (currentStep / 4) % 8] == 3;
            double nextC = at.whole + (at.second ? 1.0 : swing);

            if (now.active && (dNow > 0 || triplingNow || now.flam != 0))
            {
                const double interval = 1.0 / (densityHits[(size_t) dNow] * (triplingNow ? hitsOfTriplet : 1));
                const double base = std::floor (q / interval) * interval;
                const double flamPoint = flamPointOf (now.flam, hitsOf (now, currentStep), j, partLength);
                double nextQ = base + interval;

                if (flamPoint > 0.0 && flamPoint < interval)
                    nextQ = juce::jmin (nextQ, base + flamPoint > q ? base + flamPoint : base + interval + flamPoint);

                nextC = juce::jmin (nextC, at.whole + partStart + (nextQ - (double) joinCount / j) * j * partLength);
            }

            const double samplesAhead = nextC * cellLength - ((double) position - delayInSamples + u);

            if (! (samplesAhead > 4.0))
                continue;

            const int last = (int) juce::jmin ((double) (n - 1), (double) i + std::floor (samplesAhead) - 2.0);

            if (last <= i)
                continue;

            const auto then = TQStepClock::at (position, delayInSamples, s + last, cellLength, swing);

            if (then.counter != z)
                continue;   // rounding put the boundary earlier: stay sample by sample

            lastNotePhase = (then.fraction - then.partStart) / (j * then.partLength) + (double) joinCount / j;
            lastStepPhase = then.partPhase;
            samplesSinceStart += last - i;
            i = last;
        }
    }
    else
    {
        samplesSinceStart = 0;
    }

    if (running && ! previewPlaying)
    {
        if (outputGain.isSmoothing())
            applySmoothedGain (buffer, s, n, outputGain);
        else if (outputGain.getTargetValue() == 0.0f)
            buffer.clear (s, n);

        if (voiceGain.isSmoothing())
        {
            applySmoothedGain (buffer, s, n, voiceGain);
        }
        else if (voiceGain.getTargetValue() == 0.0f)
        {
            // A choke has faded the voice out: stop it for good.
            sample.stop();

            if (voice != nullptr)
                voice->flushBuffers();

            voiceGain.setCurrentAndTargetValue (1.0f);
            buffer.clear (s, n);
        }
    }

    if (playhead->playing.load())
    {
        if (cellLength > 0.0)
            updatePlayingStep (cellLength);
    }
    else if (running && ! previewPlaying)
    {
        // The transport has just stopped: fade out over this block.
        for (int ch = 0; ch < 2; ++ch)
            buffer.applyGainRamp (ch, s, n, 1.0f, 0.0f);

        if (sample.loaded.load())
        {
            sample.stop();

            if (voice != nullptr)
                voice->flushBuffers();
        }

        sendNoteOff (midi, s + n - 1);
        infinityCount = 0;
        running = false;
    }

    if (previewPlaying && previewGain.getTargetValue() == 0.0f)
    {
        bool stillFading = false;

        if (sample.loaded.load())
        {
            if (previewGain.isSmoothing())
                applySmoothedGain (buffer, s, n, previewGain);

            stillFading = previewGain.isSmoothing();

            if (! stillFading)
            {
                sample.stop();

                if (voice != nullptr)
                    voice->flushBuffers();
            }
        }

        if (! stillFading)
        {
            previewGain.setCurrentAndTargetValue (1.0f);
            previewPlaying = false;
        }
    }

    effects.process (buffer, s, n);

    if (! previewPlaying)
    {
        const float target = volume.load();

        for (int ch = 0; ch < 2; ++ch)
            buffer.applyGainRamp (ch, s, n, lastVolume, target);

        lastVolume = target;

        const float x = panBypass.load() ? 0.0f : (float) pan.load() / 50.0f;

        if (x > 0.0f)
            buffer.applyGain (0, s, n, 1.0f - x);
        else if (x < 0.0f)
            buffer.applyGain (1, s, n, 1.0f + x);

        peakLeft.exchange (buffer.getMagnitude (0, s, n));
        peakRight.exchange (buffer.getMagnitude (1, s, n));
    }

    if (wasPlaying && ! sample.isPlayingInWindow() && manager->getPerformanceManager().holdCue.load())
        notify ([this] (Listener& l) { l.samplePlaybackFinished (index.load()); });
}

//==============================================================================
// Infinity

void TQTrack::prepareInfinityRemix()
{
    if (! infinity.load() || lockTrack.load() || dice.isLaneLocked (TQSequencerMode::steps))
        return;

    // The other grouped tracks' locks are taken one at a time, before this track's own.
    const auto mask = TQTrackRoll::availabilityMask (*manager, *this);
    const TQRenderLock::ScopedLockType sl (lock);

    if (remixPrepared && preparedFrom == steps && preparedMask == mask)
        return;

    preparedFrom = steps;
    preparedMask = mask;
    preparedRemix = steps;
    TQPatternEditor::remixPattern (*this, preparedRemix.data(), mask);
    remixPrepared = true;
}

void TQTrack::applyInfinityRemix()
{
    if (lockTrack.load() || dice.isLaneLocked (TQSequencerMode::steps))
        return;

    const auto mask = TQTrackRoll::availabilityMask (*manager, *this);

    // The variation worked out ahead is played when the pattern and the group are still what
    // it was made from; an edit in the last moments before the restart rolls it here.
    if (remixPrepared && preparedFrom == steps && preparedMask == mask)
        steps = preparedRemix;
    else
        TQPatternEditor::remixPattern (*this, steps.data(), mask);

    remixPrepared = false;
    notify ([] (Listener& l) { l.patternChanged (true); });
}

//==============================================================================
// Pattern as a whole, stored state and MIDI export

void TQTrack::reset()                                { TQPatternEditor::reset (*this); }
void TQTrack::shiftPattern (bool left)               { TQPatternEditor::shiftPattern (*this, left); }
void TQTrack::fitPitchToScale()                      { TQPatternEditor::fitPitchToScale (*this); }
void TQTrack::randomizeSteps (bool notifyRandomized) { TQPatternEditor::randomizeSteps (*this, notifyRandomized); }

void TQTrack::copyFromOther (TQTrack* other, std::uint8_t fromGroup, std::uint8_t toGroup, std::uint8_t count, bool all)
{
    TQPatternEditor::copyFromOther (*this, other, fromGroup, toGroup, count, all);
}

void TQTrack::remixPattern (Step* stepsToRemix, std::uint32_t availabilityMask)
{
    TQPatternEditor::remixPattern (*this, stepsToRemix, availabilityMask);
}

void TQTrack::generateTripletTemplate (Step* stepsToFill, std::uint8_t trackIndex)
{
    TQPatternEditor::generateTripletTemplate (*this, stepsToFill, trackIndex);
}

void TQTrack::saveState (tqk::Writer& writer)       { TQTrackState::save (*this, writer); }
void TQTrack::loadSampleFile (juce::String path)    { TQTrackState::loadSampleFile (*this, std::move (path)); }

void TQTrack::loadState (tqk::Reader& reader, LoadingMode mode)
{
    // Read and checked whole first, so that a damaged element changes nothing.
    const auto data = TQTrackState::read (reader, mode, index.load());
    TQTrackState::apply (*this, data, mode);
}

void TQTrack::createMidiSequence (juce::MidiMessageSequence& sequence)
{
    TQMidiFileTransfer::createTrackSequence (*this, sequence);
}
