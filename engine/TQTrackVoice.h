#pragma once

#include "TQAudioSource.h"
#include "TQSampleBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>

/** The sample voice of a track and what its renderer keeps of it from block to block: the
    resampling source, its gain (which a choke or a fade-out ramps to silence), and the faded
    tail of a voice cut by a new note, still to be mixed in.

    The track sets it up before playback; from then on it belongs to the rendering thread:
    the track's note trigger and its player are its only users. */
struct TQTrackVoice
{
    /** The samples over which a cut voice fades out under the new note. */
    static constexpr int crossfadeLength = 16;

    /** The sample that the voice plays (set once by the track that owns it). */
    TQSampleBase* sample = nullptr;

    /** Made for the sample before playback; null until then. */
    std::unique_ptr<TQAudioSource> source;

    /** The block size the track was prepared for. */
    int blockSize = 0;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gain;

    /** The tail of the cut voice, and how far of it has been mixed in (crossfadeLength: all). */
    juce::AudioBuffer<float> fadeBuffer;
    std::int64_t fadePosition = crossfadeLength;
};
