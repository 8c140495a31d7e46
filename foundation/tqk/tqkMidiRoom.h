#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>
#include <cstdint>

namespace tqk
{

/** The bytes a juce::MidiBuffer takes for each message of up to three bytes: its time stamp
    and its size come before the bytes. */
constexpr std::size_t midiBytesPerShortMessage = sizeof (std::int32_t) + sizeof (std::uint16_t) + 3;

/** Makes room in the buffer for that many short messages, so that adding them later (on the
    audio thread) never grows it. */
inline void reserveMidiMessages (juce::MidiBuffer& buffer, int numMessages)
{
    buffer.ensureSize ((std::size_t) juce::jmax (0, numMessages) * midiBytesPerShortMessage);
}

} // namespace tqk
