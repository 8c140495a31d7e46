#pragma once

#include "TQPlayhead.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

/** A track's play and mixer settings and the user's flags on it, as the render and the views
    read them. The values are only stored here: the track's own setters check them, take its
    locks, push them to the host and announce them, and only the track holds this part
    writable. Values derived from another (the swing ratio of the shuffle, the delay's sample
    count) are worked out here, in one place. */
class TQTrackSettings
{
public:
    TQTrackSettings() = default;

    //==============================================================================
    // Timing
    TQNoteLength getQuantization() const noexcept   { return quantization.load(); }
    double getShuffle() const noexcept              { return shuffle.load(); }

    /** Where a cell's second (swung) part starts, 0.5 to 0.75 of the cell. */
    double getSwingRatio() const noexcept           { return swingRatio.load(); }
    bool isTripletMode() const noexcept             { return tripletMode.load(); }

    /** The delay in milliseconds, and as samples at the current sample rate. */
    int getDelay() const noexcept                   { return delay.load(); }
    int getDelaySamples() const noexcept            { return delaySamples.load(); }

    // Mixer and sound
    float getVolume() const noexcept                { return volume.load(); }
    std::int8_t getPan() const noexcept             { return pan.load(); }
    int getTune() const noexcept                    { return tune.load(); }
    float getCutoff() const noexcept                { return cutoff.load(); }
    float getResonance() const noexcept             { return resonance.load(); }
    std::uint8_t getFilterType() const noexcept     { return filterType.load(); }
    bool isFilterActive() const noexcept            { return filterActive.load(); }
    std::uint8_t getChokeGroup() const noexcept     { return chokeGroup.load(); }
    bool isDensityBypassed() const noexcept         { return densityBypass.load(); }
    bool isPanBypassed() const noexcept             { return panBypass.load(); }

    // The user's flags
    bool isSolo() const noexcept                    { return solo.load(); }
    bool isMuted() const noexcept                   { return mute.load(); }

    /** Whether the track sounds in the mix of all tracks: not muted, and soloed itself while
        any track of the mix is soloed. The live render and the mix export both ask this. */
    bool isAudibleInMix (bool anyTrackSoloed) const noexcept
    {
        return ! isMuted() && (isSolo() || ! anyTrackSoloed);
    }
    bool isTrackLocked() const noexcept             { return lockTrack.load(); }
    bool isLockStepsModeActive() const noexcept     { return lockStepsModeActive.load(); }
    bool isLinearGroupActive() const noexcept       { return linearGroupActive.load(); }
    bool isSampleLocked() const noexcept            { return sampleLocked.load(); }
    bool isTemporarilyRandom() const noexcept       { return temporarilyRandom.load(); }
    bool isInfinityOn() const noexcept              { return infinity.load(); }
    std::uint8_t getInfinityTimes() const noexcept  { return infinityTimes.load(); }

    // Appearance (message thread)
    std::uint8_t getColourIndex() const noexcept    { return colourIndex.load(); }
    /** A copy: a host thread's save reads the name while the editor or a load sets it. */
    juce::String getIconName() const
    {
        const juce::SpinLock::ScopedLockType sl (iconNameLock);
        return iconName;
    }

    //==============================================================================
    // Plain stores, for the owning track only.
    void setQuantization (TQNoteLength q) noexcept      { quantization = q; }

    /** Stores the shuffle (0 to 100) and the swing ratio it gives. */
    void setShuffle (double newShuffle) noexcept;
    void setTripletMode (bool on) noexcept              { tripletMode = on; }

    /** Stores the delay in milliseconds and its sample count at the sample rate. */
    void setDelay (int milliseconds, double sampleRate) noexcept;

    /** Works the delay's sample count out again at a new sample rate. */
    void updateDelaySamples (double sampleRate) noexcept;

    void setVolume (float v) noexcept                   { volume = v; }
    void setPan (std::int8_t p) noexcept                { pan = p; }
    void setTune (int semitones) noexcept               { tune = semitones; }
    void setCutoff (float hz) noexcept                  { cutoff = hz; }
    void setResonance (float q) noexcept                { resonance = q; }
    void setFilterType (std::uint8_t type) noexcept     { filterType = type; }
    void setFilterActive (bool on) noexcept             { filterActive = on; }
    void setChokeGroup (std::uint8_t group) noexcept    { chokeGroup = group; }
    void setDensityBypassed (bool on) noexcept          { densityBypass = on; }
    void setPanBypassed (bool on) noexcept              { panBypass = on; }
    void setSolo (bool on) noexcept                     { solo = on; }
    void setMuted (bool on) noexcept                    { mute = on; }
    void setTrackLocked (bool on) noexcept              { lockTrack = on; }
    void setLockStepsModeActive (bool on) noexcept      { lockStepsModeActive = on; }
    void setLinearGroupActive (bool on) noexcept        { linearGroupActive = on; }
    void setSampleLocked (bool on) noexcept             { sampleLocked = on; }
    void setTemporarilyRandom (bool on) noexcept        { temporarilyRandom = on; }
    void setInfinityOn (bool on) noexcept               { infinity = on; }
    void setInfinityTimes (std::uint8_t times) noexcept { infinityTimes = times; }
    void setColourIndex (std::uint8_t i) noexcept       { colourIndex = i; }
    void setIconName (const juce::String& name)
    {
        juce::String previous (name);

        {
            const juce::SpinLock::ScopedLockType sl (iconNameLock);
            iconName.swapWith (previous);
        }
    }   // the name it replaced is released outside the lock

    /** Samples of a delay in milliseconds at a sample rate (whole samples, as the render
        counts them). */
    static int delayToSamples (int milliseconds, double sampleRate) noexcept;

    /** The swing ratio of a shuffle of 0 to 100. */
    static double shuffleToSwingRatio (double shuffle) noexcept   { return shuffle * 0.25 * 0.01 + 0.5; }

private:
    std::atomic<TQNoteLength> quantization { TQPlayhead::sixteenthNote };
    std::atomic<double> shuffle { 0.0 };
    std::atomic<double> swingRatio { 0.5 };
    std::atomic<bool> tripletMode { false };
    std::atomic<int> delay { 0 };
    std::atomic<int> delaySamples { 0 };

    std::atomic<float> volume { 0.9f };
    std::atomic<std::int8_t> pan { 0 };
    std::atomic<int> tune { 0 };
    std::atomic<float> cutoff { 150.0f };
    std::atomic<float> resonance { 1.0f };
    std::atomic<std::uint8_t> filterType { 0 };
    std::atomic<bool> filterActive { false };
    std::atomic<std::uint8_t> chokeGroup { 0 };
    std::atomic<bool> densityBypass { false };
    std::atomic<bool> panBypass { false };

    std::atomic<bool> solo { false };
    std::atomic<bool> mute { false };
    std::atomic<bool> lockTrack { false };
    std::atomic<bool> lockStepsModeActive { false };
    std::atomic<bool> linearGroupActive { false };
    std::atomic<bool> sampleLocked { false };
    std::atomic<bool> temporarilyRandom { false };
    std::atomic<bool> infinity { false };
    std::atomic<std::uint8_t> infinityTimes { 1 };

    std::atomic<std::uint8_t> colourIndex { 2 };
    juce::String iconName;   // under the lock
    mutable juce::SpinLock iconNameLock;

    JUCE_DECLARE_NON_COPYABLE (TQTrackSettings)
};
