#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace tqk
{

/** Decodes what a reader holds whole into memory, off the audio thread, so that playback
    only ever copies from memory. */
struct AudioDecoder
{
    /** Fills out with at most two channels of the reader's samples (a damaged chunk reads as
        silence). False when the reader holds no channels, more than maxLength frames, the
        memory cannot be had, or cancelled turns true between chunks. */
    static bool decodeWhole (juce::AudioFormatReader& reader, juce::int64 maxLength,
                             const std::function<bool()>& cancelled, juce::AudioBuffer<float>& out);
};

} // namespace tqk
