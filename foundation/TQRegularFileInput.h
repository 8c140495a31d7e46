#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Opens paths that come from outside (drops, dialogs, presets, packs, states, the library's
    files) only when they are regular files: a FIFO would block the open or the reads until
    someone writes to it, and a device would be read without end (or act on being opened, a
    terminal). The path is looked at before it is opened, so that nothing else is ever opened;
    the open itself never blocks, and the stream reads at most the file's size when it was
    opened, which the bound caps. */
class TQRegularFileInput
{
public:
    /** A stream over the file, or null when it is missing, no regular file or larger than
        maxBytes, both when looked at and once opened (something else may have taken its place
        in between). Its length is the file's size at the open; a file that grows meanwhile is
        read only that far. */
    static std::unique_ptr<juce::InputStream> open (const juce::File& file, juce::int64 maxBytes);

    /** True when the path names a regular file (symbolic links followed). */
    static bool isRegularFile (const juce::File& file);

    // Bounds of the kinds of file read from outside.
    static constexpr juce::int64 maxMidiFileBytes = 16 * 1024 * 1024;
    static constexpr juce::int64 maxAudioFileBytes = (juce::int64) 2 << 30;
    static constexpr juce::int64 maxImageFileBytes = 64 * 1024 * 1024;
    static constexpr juce::int64 maxArchiveBytes = (juce::int64) 64 << 30;
    static constexpr juce::int64 maxCopiedFileBytes = (juce::int64) 64 << 30;   // a file moved or compared whole
};
