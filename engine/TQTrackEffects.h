#pragma once

#include "TQRenderLock.h"
#include "TQTwoStateFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

#include <cstdint>

/** The filter stage of a live track: a state-variable filter whose cutoff, resonance and
    on/off state glide over 5 ms, crossfading between the dry and the filtered signal.

    The track's filter setters mirror their values in here under `lock`, inside the track
    lock; the audio thread takes the same spin lock for the whole of `process`.
*/
class TQTrackEffects
{
public:
    static constexpr float minimumCutoff = 20.0f;
    static constexpr double glideSeconds = 0.005;
    static constexpr int subBlockLength = 16;

    TQTrackEffects();

    /** Called from the track's prepareToPlay: sizes the filter and jumps every glide to its value. */
    void prepare (double newSampleRate, int blockSize);

    /** The setters take the spin lock for their few stores. */
    void setCutoffFrequency (float hz);
    void setResonance (float q);
    void setType (std::uint8_t newType);
    void setActive (bool on);

    /** The render's own store of the values it was handed (host automation): made only when
        the spin lock is free, false (and nothing stored) while another thread holds it. Each
        value that is given is stored as its setter stores it. */
    bool tryStoreFromRender (const float* hz, const float* q, const bool* on) noexcept;

    /** Filters samples start to start + numSamples - 1 of the first two channels in place. */
    void process (juce::AudioBuffer<float>& buffer, int start, int numSamples);

    /** process for several tracks' stages over the same range, each on its own buffer, with
        the same result: the stages whose filter runs steady over the whole range (nothing
        glides or fades) filter side by side. Takes each stage's spin lock, in the given order. */
    static void processGroup (TQTrackEffects* const* stages, juce::AudioBuffer<float>* const* buffers, int count,
                              int start, int numSamples);

    static constexpr int maxGroupSize = 8;

    /** True while the filter is off and its crossfade has settled: process passes the signal
        through untouched. */
    bool isIdle() const noexcept;

    /** A cutoff brought into 20 Hz .. half the sample rate minus 1. */
    float limitCutoff (float hz) const noexcept;

    /** The filter as the setters last asked for it, read under the spin lock. */
    struct Request
    {
        std::uint8_t type = 0;
        float cutoff = 150.0f;
        float resonance = 1.0f;
        bool active = false;
    };
    Request getRequest() const noexcept;

    /** The stage's place among the tracks when the render filters them as a group (the
        order its spin lock is taken in). */
    void setGroupOrder (std::uint8_t order) noexcept   { lock.setOrder (order); }

    /** Where the glides are: the cutoff now, and the resonance they head for. */
    float getGlidingCutoff() const noexcept       { return cutoffGlide.getCurrentValue(); }
    float getTargetResonance() const noexcept     { return resonanceGlide.getTargetValue(); }

private:
    void storeCutoffLocked (float hz) noexcept;
    void storeResonanceLocked (float q) noexcept;
    void storeActiveLocked (bool on) noexcept;

    // The requested values; read them under `lock` from other threads.
    TQRenderSpinLock lock;
    float sampleRate = 44100.0f;
    std::uint8_t type = 0;
    float cutoff = 150.0f;
    float resonance = 1.0f;
    bool active = false;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> cutoffGlide;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> resonanceGlide;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> activeGlide;

    /** The topology-preserving state-variable filter's coefficients for each response (0
        low-pass, 1 band-pass, 2 high-pass), worked out only when the cutoff or resonance moved. */
    void updateCoefficients (float hz, float q) noexcept;

    TQTwoStateFilter filter;
    std::array<TQTwoStateFilter::Coefficients, 3> responses;
    float lastCutoff = -1.0f, lastResonance = -1.0f;
    std::uint8_t lastType = 255;

    void filterSpan (float* left, float* right, int numSamples) noexcept;

    /** The body of process under the lock. With deferSteadySpan, a stereo range that would be
        filtered in one steady run is left to the caller (which filters it and then calls
        steadySpanFiltered): returns true then. */
    bool processLocked (juce::AudioBuffer<float>& buffer, int start, int numSamples, bool deferSteadySpan) noexcept;
    void steadySpanFiltered() noexcept;

    bool stateCleared = true;
    float lastWetShare = 0.0f;
    juce::AudioBuffer<float> dry;   // one sub-block of the unfiltered signal, sized in prepare

    JUCE_DECLARE_NON_COPYABLE (TQTrackEffects)
};
