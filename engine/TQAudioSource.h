#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class TQSampleBase;

/** A track's voice: resamples its sample to the device rate and the note's pitch, then
    applies the note's level and a balance pan (the side panned towards keeps its level). */
class TQAudioSource : public juce::ResamplingAudioSource
{
public:
    explicit TQAudioSource (TQSampleBase* sample);

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    /** The largest ratio for which the internal buffer is sized ahead of time. */
    static constexpr double preparedRatio = 64.0;

    float gain = 1.0f;
    float pan = 0.0f;
};
