#pragma once

#include "TQGenreIndex.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <tuple>

namespace tqk { class ZipReader; }

/** What a pack archive holds and the small steps that its import and its export share:
    the ids of the index "packV4.tqx", the entry names, bounded reads of entries and the
    rewrite of the sample paths inside a preset file. */
namespace TQPackArchive
{
    namespace Ids
    {
        constexpr std::uint32_t version = 0x76D28A1A;
        constexpr std::uint32_t name = 0x8D39BDE6;
        constexpr std::uint32_t author = 0x4F7ABA56;
        constexpr std::uint32_t description = 0x346F3B69;
        constexpr std::uint32_t image = 0xB35135FA;
        constexpr std::uint32_t presets = 0x35713697;
        constexpr std::uint32_t presetCount = 0xDD59C622;
        constexpr std::uint32_t samples = 0x5C26F3BC;

        constexpr std::uint32_t presetTags = 0x0630D5C9;
        constexpr std::uint32_t presetLevel = 0xE3BEF409;
        constexpr std::uint32_t samplePath = 0x96E382A7;
    }

    constexpr std::array<std::uint32_t, 8> trackIds
        { 0x5FD3B889, 0x5ED3B6F6, 0x5DD3B563, 0x5CD3B3D0, 0x63D3BED5, 0x62D3BD42, 0x61D3BBAF, 0x60D3BA1C };

    /** One preset of the index: its name and the sample number of each track (0 none, n the
        n-th name of the sample list). */
    using PresetItem = std::tuple<juce::String, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t,
                                  std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t>;

    constexpr std::uint8_t formatVersion = 1;

    /** The largest index or preset entry read into memory; a larger one is damaged. */
    constexpr juce::int64 maxDocumentBytes = 64 * 1024 * 1024;

    inline juce::String sampleEntryName (int number)   { return "_samples/s" + juce::String (number); }
    inline juce::String presetEntryName (int number)   { return "_presets/p" + juce::String (number) + ".tqp"; }

    /** Reads an entry whole, at most maxDocumentBytes; false when it is missing, larger, or
        does not read back whole with its stored size and checksum. Never allocates more than
        the bytes that really arrive. */
    bool readEntry (tqk::ZipReader& zip, int entryIndex, juce::MemoryBlock& data);

    /** The preset file's tags and level, and the file with the sample path of track t set to
        paths[t]; throws std::exception when the file is damaged or lacks an element it needs. */
    juce::MemoryBlock withSamplePaths (const juce::MemoryBlock& preset, const std::array<juce::String, 8>& paths,
                                       TQGenreIndex::Tags& tags, std::uint8_t& level);

    /** A sample path as a track stores it: relative to the library root with the platform's
        separator when the file lies inside it, else the full path. */
    juce::String libraryPathOf (const juce::File& file, const juce::File& libraryRoot);
}
