#include "TQAudioSource.h"

#include "TQSampleBase.h"

TQAudioSource::TQAudioSource (TQSampleBase* sample)
    : juce::ResamplingAudioSource (sample, false, 2)
{
}

void TQAudioSource::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    // Size the resampler's buffer for pitched-up notes now, so that a note never makes the
    // audio thread allocate; the real ratio is set at every note.
    setResamplingRatio (preparedRatio);
    juce::ResamplingAudioSource::prepareToPlay (samplesPerBlockExpected, sampleRate);
    setResamplingRatio (1.0);
}

void TQAudioSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    juce::ResamplingAudioSource::getNextAudioBlock (info);

    if (info.buffer->hasBeenCleared() || info.numSamples <= 0)
        return;

    const float left = gain * (pan > 0.0f ? 1.0f - pan : 1.0f);
    const float right = gain * (pan < 0.0f ? 1.0f + pan : 1.0f);

    info.buffer->applyGain (0, info.startSample, info.numSamples, left);

    if (info.buffer->getNumChannels() > 1)
        info.buffer->applyGain (1, info.startSample, info.numSamples, right);
}
