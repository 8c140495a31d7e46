#pragma once

// content/samples/: the parts of the sample library: the stored "slibrary.tqx" and its writes,
// folder listings and picks, file identity and the job that moves the library. Includes the
// engine and the foundation.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

/** The stored form of the sample library, "slibrary.tqx": the library root, the user samples,
    the favourites and the user directories. */
class TQSampleLibraryFile
{
public:
    static constexpr std::uint32_t versionId = 0x76D28A1A;
    static constexpr std::uint32_t rootId = 0x84874D36;
    static constexpr std::uint32_t userSamplesId = 0x60785EF2;
    static constexpr std::uint32_t favoritesId = 0xFFC79A1A;
    static constexpr std::uint32_t directoriesId = 0x7F74529C;
    static constexpr std::uint8_t version = 1;

    /** What is written, or as much as was read: a part missing from a read stays unset. */
    struct Content
    {
        std::optional<juce::File> root;
        std::optional<std::vector<juce::String>> userSamples, favorites, directories;
    };

    /** Reads the file. Nothing is set when it is missing or its header is damaged; a damaged
        part ends the reading and keeps the parts before it. Paths are checked: the root must be
        an absolute path other than the file-system root (else it is left unset, which keeps the
        default), samples must name existing files and directories existing folders. */
    static Content read (const juce::File& file, const juce::File& defaultRoot);

    /** Writes the content through a temporary sibling that replaces the file only once it is
        complete; entries that no longer exist are left out, and the root only when it differs
        from the default one. False (and the old file kept) when anything failed. */
    static bool write (const juce::File& file, const Content& content, const juce::File& defaultRoot);
};
