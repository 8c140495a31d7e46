#pragma once

#include "TQTwoStateFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

class TQSampleBase;

/** A track's voice: pulls its sample at the file's own rate, resamples it to the device rate
    and the note's pitch with a four-point cubic interpolator (behind a two-pole low-pass at
    the new Nyquist when the note plays faster than the file), then applies the note's level
    and a balance pan (the side panned towards keeps its level).

    Everything it needs is sized in prepare, so rendering never allocates; the ratio is kept
    inside what the voice was prepared for.
*/
class TQAudioSource
{
public:
    explicit TQAudioSource (TQSampleBase* sample);

    /** Sizes the source buffer for blocks of up to maxBlockSize at the highest ratio. */
    void prepare (int maxBlockSize);
    void release();

    /** Forgets what was read ahead, so that the next block starts the sample afresh. */
    void flushBuffers() noexcept;

    /** Device samples per file sample, brought into minRatio .. preparedRatio. */
    void setResamplingRatio (double newRatio) noexcept;

    /** Writes numSamples of the voice at startSample, replacing what is there. A voice whose
        sample has stopped and whose read-ahead has run out writes silence. */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) noexcept;

    /** Starts a run: the numSamples from startSample of buffer that getNextAudioBlock would
        write, written piece by piece by renderRunTo as far as the caller needs them. The
        pieces together are the same, sample for sample, as the whole range in one call, and
        a run that is left unfinished (a new note restarts the voice) costs nothing past
        where it got to. The buffer stays in place until the run is finished or replaced. */
    void beginRun (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    /** Writes the run on up to at least endSample (never past the run's end) and returns the
        sample it reached: up to runGrain - 1 further than asked, so that the pieces keep in
        step with the vector loops. Without a run it writes nothing. */
    int renderRunTo (int endSample) noexcept;

    /** Writes what is left of the run and ends it. */
    void finishRun() noexcept;

    /** The pieces of a run are multiples of this, counted from where a pull serves them. */
    static constexpr int runGrain = 8;

    /** The largest and smallest ratios a note may play at. */
    static constexpr double preparedRatio = 64.0;
    static constexpr double minRatio = 1.0 / 64.0;

    float gain = 1.0f;
    float pan = 0.0f;

private:
    void pull (int numSamples) noexcept;
    void setLowPass() noexcept;
    void renderPiece (int startSample, int numSamples) noexcept;
    void keepHistory() noexcept;
    void endRun() noexcept;

    TQSampleBase* sample;
    juce::AudioBuffer<float> source;   // two channels of file-rate samples, index 0 = history
    int capacity = 0;
    int maxBlock = 0;
    int count = 0;                     // valid samples in source
    double position = 1.0;             // read position inside source
    double ratio = 1.0;
    int silentPulls = 0;               // samples pulled since the sample last sounded

    // The run being written: samples runNext .. runEnd - 1 of runBuffer are still to come. A
    // run goes in pieces of at most maxBlock, each served by one pull (pieceStart .. pieceEnd).
    juce::AudioBuffer<float>* runBuffer = nullptr;
    int runChannels = 0;
    int runNext = 0, runEnd = 0;
    int pieceStart = 0, pieceEnd = 0;
    bool runSilent = false;
    float runLeft = 1.0f, runRight = 1.0f;

    // Two-pole low-pass applied to the file-rate samples while the ratio is above 1.
    bool filtering = false;
    TQTwoStateFilter lowPass;

    JUCE_DECLARE_NON_COPYABLE (TQAudioSource)
};
