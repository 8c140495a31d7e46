#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

/** Presets of the earlier, XML-based versions. */
namespace TQLegacyPresetConverter
{
    /** Writes the XML preset as a preset file at target, with its three genre tags and its
        complexity level also handed back; false when the XML is not a preset of versions 1 to
        3 (nothing written) or holds no tracks (the target then holds the genre tags only). */
    bool convertLegacyPreset (const juce::XmlElement& xml, const juce::File& target,
                              std::array<std::uint8_t, 3>& tags, std::uint8_t& level);
}
