#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>

/** The captions of note lengths, notes and lanes. */
namespace TQStepNames
{
/** Captions of the note lengths, indexed by TQNoteLength 0 to 11 (7 is a sixteenth). */
inline constexpr std::array<const char*, 12> quantizationNames {{
    "1/1", "1/2", "1/2T", "1/4", "1/4T", "1/8", "1/8T", "1/16", "1/16T", "1/32", "1/32T", "1/64" }};

/** Sharp names of the pitch classes 0 to 11, then the flat names at 12 + pitch class
    where one exists (empty elsewhere); index % 12 is always the pitch class. */
inline constexpr std::array<const char*, 23> noteNames {{
    "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B",
    "", "Db", "", "Eb", "", "", "Gb", "", "Ab", "", "Bb" }};

/** The pitch class 0 to 11 of a note name (first match in noteNames), or -1 when the
    name is not a note name. An empty name is not a note name. */
inline int pitchClassFromNoteName (const juce::String& name) noexcept
{
    if (name.isEmpty())
        return -1;

    for (std::size_t i = 0; i < noteNames.size(); ++i)
        if (name == noteNames[i])
            return static_cast<int> (i % 12);

    return -1;
}

/** Captions of the lane tabs, indexed by TQSequencerMode. */
inline constexpr std::array<const char*, 5> laneNames {{ "STEPS", "DENSITY", "PITCH", "VOLUME", "PAN" }};
} // namespace TQStepNames
