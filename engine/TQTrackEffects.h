#pragma once

#include "TQRenderLock.h"
#include "TQTwoStateFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

/** The filter stage of a live track: a state-variable filter whose cutoff, resonance and
    on/off state glide over 5 ms, crossfading between the dry and the filtered signal.

    The track's filter setters store the values they are asked for in atomics, from any
    thread; the render reads them at the start of each block and moves its glides toward
    them itself, so that it takes no lock for the filter. prepare runs while the render is
    stopped.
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

    /** The setters store the request; the render applies it at the start of its next block
        (a value that did not change leaves its glide alone). */
    void setCutoffFrequency (float hz);
    void setResonance (float q);
    void setType (std::uint8_t newType);
    void setActive (bool on);

    /** The render's own store of the values it was handed (host automation): each value
        that is given is stored as its setter stores it and applied at once. */
    void storeFromRender (const float* hz, const float* q, const bool* on) noexcept;

    /** Filters samples start to start + numSamples - 1 of the first two channels in place. */
    void process (juce::AudioBuffer<float>& buffer, int start, int numSamples);

    /** process for several tracks' stages over the same range, each on its own buffer, with
        the same result: the stages whose filter runs steady over the whole range (nothing
        glides or fades) filter side by side. */
    static void processGroup (TQTrackEffects* const* stages, juce::AudioBuffer<float>* const* buffers, int count,
                              int start, int numSamples);

    static constexpr int maxGroupSize = 8;

    /** True while the filter is off and its crossfade has settled: process passes the signal
        through untouched. */
    bool isIdle() const noexcept;

    /** A cutoff brought into 20 Hz .. half the sample rate minus 1. */
    float limitCutoff (float hz) const noexcept;

    /** The filter as the setters last asked for it. */
    struct Request
    {
        std::uint8_t type = 0;
        float cutoff = 150.0f;
        float resonance = 1.0f;
        bool active = false;
    };
    Request getRequest() const noexcept;

    /** Where the glides are: the cutoff now, and the resonance they head for. */
    float getGlidingCutoff() const noexcept       { return cutoffGlide.getCurrentValue(); }
    float getTargetResonance() const noexcept     { return resonanceGlide.getTargetValue(); }

private:
    /** Render: moves the glides toward the requests that changed since it last looked. */
    void applyRequests() noexcept;

    // The requested values, stored by the setters on any thread.
    std::atomic<std::uint8_t> requestedType { 0 };
    std::atomic<float> requestedCutoff { 150.0f };
    std::atomic<float> requestedResonance { 1.0f };
    std::atomic<bool> requestedActive { false };

    // The render's own (and prepare's, while the render is stopped): the requests applied last.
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

    /** The body of process. With deferSteadySpan, a stereo range that would be
        filtered in one steady run is left to the caller (which filters it and then calls
        steadySpanFiltered): returns true then. */
    bool processRange (juce::AudioBuffer<float>& buffer, int start, int numSamples, bool deferSteadySpan) noexcept;
    void steadySpanFiltered() noexcept;

    bool stateCleared = true;
    float lastWetShare = 0.0f;
    juce::AudioBuffer<float> dry;   // one sub-block of the unfiltered signal, sized in prepare

    JUCE_DECLARE_NON_COPYABLE (TQTrackEffects)
};
