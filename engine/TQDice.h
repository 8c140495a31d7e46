#pragma once

#include "TQScales.h"
#include "TQSequencerMode.h"
#include "TQTrackBase.h"
#include "tqkListenerList.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

class TQTrackHost;

/** A track's randomiser: per-lane locks, the pitch scale and its root, a fixed value per
    lane and a fixed pitch range, and the generators of step masks, densities and pitches. */
class TQDice
{
public:
    class Listener
    {
    public:
        /** Calls that can wait for the message thread at once (see tqk::ListenerList): a state
            load announces each lane's lock, fixed value and range, about forty. */
        static constexpr int queuedCallCapacity = 64;

        virtual ~Listener() = default;
        virtual void pitchScaleChanged (std::uint8_t /*track*/, TQScale) {}
        virtual void scaleRootChanged (std::uint8_t, std::uint8_t) {}
        virtual void lockChanged (std::uint8_t, TQSequencerMode, bool) {}
        virtual void fixedValueActiveChanged (std::uint8_t, TQSequencerMode, bool /*active*/, bool /*fromOutputNoteSettings*/) {}
        virtual void fixedValueChanged (std::uint8_t, TQSequencerMode, std::int32_t, bool /*fromOutputNoteSettings*/) {}
        virtual void fixedPitchRangeActiveChanged (std::uint8_t, bool, bool) {}
        virtual void fixedPitchRangeChanged (std::uint8_t, juce::Range<int>, bool) {}
    };

    static constexpr int numLanes = 5;
    static constexpr std::array<std::uint8_t, 8> defaultTrackPitches { 60, 60, 60, 60, 60, 60, 60, 60 };
    static constexpr std::array<int, 8> densityStepCounts { 1, 1, 1, 2, 2, 3, 4, 5 };
    static constexpr std::array<std::int32_t, numLanes> defaultFixedValues { 3, 2, 60, 100, 0 };
    static juce::Range<int> defaultFixedPitchRange()   { return { 52, 67 }; }

    /** What the dice ask of the track they belong to: its steps, which a fixed value is
        written to through the track's step setters, and the other tracks of its linear
        group. */
    class Track
    {
    public:
        virtual ~Track() = default;

        virtual bool isTrackLockedForDice() const noexcept = 0;
        virtual const TQTrackBase::Step& getStepForDice (std::uint8_t step) const noexcept = 0;

        // The step setters leave a locked step alone and announce the change.
        virtual void setStepDensity (std::uint8_t step, std::uint8_t density) = 0;
        virtual void setStepPitch (std::uint8_t step, std::uint8_t pitch) = 0;
        virtual void setStepVolume (std::uint8_t step, std::uint8_t volume) = 0;
        virtual void setStepPan (std::uint8_t step, std::int8_t pan) = 0;

        /** Bit i cleared when another track of the linear group plays step i; groupSize
            counts those tracks and this one. */
        virtual void getLinearGroupSteps (std::uint32_t& freeSteps, int& groupSize) const = 0;
    };

    TQDice (TQTrackHost& manager, std::uint8_t trackIndex, Track& track);

    void reset();

    void setLockSteps (bool locked)     { setLaneLock (TQSequencerMode::steps, locked); }
    void setLockDensity (bool locked)   { setLaneLock (TQSequencerMode::density, locked); }
    void setLockPitch (bool locked)     { setLaneLock (TQSequencerMode::pitch, locked); }
    void setLockVolume (bool locked)    { setLaneLock (TQSequencerMode::volume, locked); }
    void setLockPan (bool locked)       { setLaneLock (TQSequencerMode::pan, locked); }
    void setLockUnit (TQSequencerMode lane, bool locked);

    void setScaleRoot (std::uint8_t root);
    void setPitchScaleId (std::uint16_t id);

    void setFixedValueActive (TQSequencerMode lane, bool active, bool applyToSteps, bool fromOutputNoteSettings);
    void setFixedValueStepper (TQSequencerMode lane, std::int32_t value, bool applyToSteps,
                               bool fromOutputNoteSettings, bool forcePitch);
    void setFixedPitchRangeActive (bool active, bool flag);
    void setFixedPitchRangeStepper (juce::Range<int> newRange, bool flag);

    /** Sets bits of the mask (the caller clears it first). */
    void generateStepMask (std::uint32_t& mask, bool linearGroup);

    /** Writes a density for every step. */
    void generateDensities (std::uint8_t* out32);

    /** Writes a note for every step, or leaves the buffer as it is when the range holds no
        note of the scale. */
    void generatePitches (std::uint8_t* inOut32);

    /** A draw in lo .. hi inclusive; no number is taken when hi is not above lo. */
    int draw (int lo, int hi);

    int getComplexityStep() const;

    bool isLaneLocked (TQSequencerMode lane) const noexcept   { return locks[laneIndex (lane)].load(); }

    /** The fixed value of the pitch lane as a MIDI note: the note that every step takes while
        the MIDI output notes are locked. */
    std::uint8_t fixedPitch() const noexcept
    {
        return (std::uint8_t) juce::jlimit (0, 127, (int) fixedValues[laneIndex (TQSequencerMode::pitch)].load());
    }
    static std::size_t laneIndex (TQSequencerMode lane) noexcept   { return (std::size_t) lane % numLanes; }

    std::uint8_t getScaleRoot() const noexcept              { return scaleRoot.load(); }
    const TQScale& getPitchScale() const noexcept           { return pitchScale; }
    bool isFixedValueActive (TQSequencerMode lane) const noexcept   { return fixedValueActive[laneIndex (lane)].load(); }
    std::int32_t getFixedValue (TQSequencerMode lane) const noexcept { return fixedValues[laneIndex (lane)].load(); }
    bool isFixedPitchRangeActive() const noexcept           { return fixedPitchRangeActive.load(); }
    juce::Range<int> getFixedPitchRange() const noexcept    { return fixedPitchRange; }

    /** The owning track's new index after a swap: the index the announcements name. */
    void setTrackIndex (std::uint8_t newIndex) noexcept     { trackIndex = newIndex; }

    void addListener (Listener* l)      { listeners.add (l); }
    void removeListener (Listener* l)   { listeners.remove (l); }

    /** The listeners, for a check of the room left in their queue. */
    const tqk::ListenerList<Listener>& getListeners() const noexcept   { return listeners; }

private:
    TQTrackHost& manager;
    Track& track;
    std::atomic<std::uint8_t> trackIndex;
    juce::Random random;
    tqk::ListenerList<Listener> listeners;
    std::array<std::atomic<bool>, numLanes> locks {};
    std::atomic<std::uint8_t> scaleRoot { 0 };
    TQScale pitchScale = TQScales::defaultScale;
    std::array<std::atomic<bool>, numLanes> fixedValueActive {};
    std::array<std::atomic<std::int32_t>, numLanes> fixedValues {};
    std::atomic<bool> fixedPitchRangeActive { false };
    juce::Range<int> fixedPitchRange { 52, 67 };

    void setLaneLock (TQSequencerMode lane, bool locked);
    void writeFixedValueToSteps (TQSequencerMode lane, std::int32_t value, bool pitchAllowed);
    bool scaleContains (int note) const noexcept;

    JUCE_DECLARE_NON_COPYABLE (TQDice)
};
