#pragma once

// Zip archives (sound packs) over JUCE streams, through zlib's minizip.
// Reading streams entries without holding them in memory; writing stores
// every entry uncompressed and reports progress.

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace tqk
{

class ZipInputStream;

//==============================================================================
class ZipReader
{
public:
    struct EntryInfo
    {
        juce::String name;              // as stored, "/" separated
        juce::int64 uncompressedSize = 0;
        juce::int64 compressedSize = 0;
        bool isDirectory = false;
        juce::int64 timeMs = 0;         // milliseconds since 1970, 0 when not stored
    };

    /** What the reader lets an archive unpack to. Each entry and the whole archive are
        checked by their declared sizes before an entry is opened, and by the bytes that
        really come out while it is read; past any bound the entry fails and
        hasExceededLimits() turns true. The ratio (unpacked to packed bytes, per entry and for
        the whole archive) applies only above ratioFreeBytes, so that small documents, which
        pack well, are never refused for it. */
    struct Limits
    {
        juce::int64 maxEntryBytes = (juce::int64) 1 << 30;
        juce::int64 maxTotalBytes = (juce::int64) 8 << 30;
        double maxRatio = 100.0;
        juce::int64 ratioFreeBytes = (juce::int64) 1 << 20;
    };

    /** Takes ownership of the source; call openArchive before anything else. */
    explicit ZipReader (std::unique_ptr<juce::InputStream> source);
    ~ZipReader();

    /** Reads the central directory; false when the source is not a zip archive
        or its central directory does not end cleanly after the entries that it
        counts (a damaged directory never opens as a shorter archive). */
    bool openArchive();

    /** A reader over the source, or null (source released) when it is no archive. */
    static std::unique_ptr<ZipReader> open (std::unique_ptr<juce::InputStream> source);

    int getNumEntries() const noexcept { return (int) entries.size(); }
    const EntryInfo* getEntry (int index) const noexcept;

    void setLimits (const Limits& newLimits) noexcept   { limits = newLimits; }
    const Limits& getLimits() const noexcept            { return limits; }

    /** True once an entry was refused for going past the limits. */
    bool hasExceededLimits() const noexcept             { return limitsExceeded; }

    /** The index of the entry with this path, "\\" read as "/", ASCII letters
        compared without case; -1 when there is none. */
    int findEntry (const juce::String& path) const;

    /** A stream over one entry, or null for a directory, an unreadable entry or one that the
        limits refuse.
        Only one entry stream is live per reader: opening another ends the
        previous one (its reads then return 0). Must not outlive the reader. */
    std::unique_ptr<ZipInputStream> createEntryStream (int index);

    /** Writes the entry into target through a temporary sibling that replaces
        the target only once the entry has been read whole with a matching
        size and CRC; false otherwise (an existing target is then left as it
        was). The file's times are set from the entry when it has one. */
    bool extractEntry (int index, const juce::File& target);

    /** Extracts the entry below folder under its stored path; false for paths
        that would leave the folder (see resolveEntryTarget). */
    bool extractEntryInto (int index, const juce::File& folder);

    /** folder's descendant for an entry path, or juce::File() when the path is
        empty, absolute, starts with "~" or a drive letter, holds "." or ".."
        components, empty components or control characters. */
    static juce::File resolveEntryTarget (const juce::File& folder, const juce::String& entryPath);

private:
    friend class ZipInputStream;
    struct Callbacks;

    // Where minizip finds the entry in the central directory.
    struct Entry
    {
        uint64_t directoryOffset = 0;
        uint64_t fileNumber = 0;
    };

    bool readCentralDirectory();
    bool declaredWithinLimits (const EntryInfo& info) const noexcept;
    bool producedWithinLimits (const EntryInfo& info, juce::int64 entryBytes) const noexcept;

    std::unique_ptr<juce::InputStream> source;
    Limits limits;
    juce::int64 declaredTotal = 0, producedTotal = 0, sourceLength = 0;
    bool limitsExceeded = false;
    void* archive = nullptr;            // unzFile
    std::vector<Entry> entries;
    std::vector<EntryInfo> infos;
    ZipInputStream* activeStream = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ZipReader)
};

//==============================================================================
/** One entry of an archive, read front to back. */
class ZipInputStream final : public juce::InputStream
{
public:
    ~ZipInputStream() override;

    juce::int64 getTotalLength() override { return size; }
    juce::int64 getPosition() override { return position; }
    bool isExhausted() override { return position >= size || failed || reader == nullptr; }
    bool setPosition (juce::int64) override { return false; }
    int read (void* destBuffer, int maxBytesToRead) override;

    /** True once every byte has been read and the entry's CRC matched. */
    bool isComplete() const noexcept { return complete; }

    /** True when the entry could not be read as stored (damage, size or CRC). */
    bool hasFailed() const noexcept { return failed; }

private:
    friend class ZipReader;
    ZipInputStream (ZipReader& owner, int entryIndex, juce::int64 uncompressedSize) noexcept
        : reader (&owner), index (entryIndex), size (uncompressedSize) {}

    void finish();
    void detach();

    ZipReader* reader;
    int index;
    juce::int64 size;
    juce::int64 position = 0;
    bool failed = false, complete = false;
};

//==============================================================================
class ZipWriter
{
public:
    using StreamFactory = std::function<std::unique_ptr<juce::InputStream>()>;

    /** An entry that reads the file when the archive is written; dated with the
        file's modification time (none when its attributes cannot be read).
        Entries are always stored: the level is not used. The write fails when the
        file is then no regular file (a FIFO, a device) or cannot be opened. */
    void addFile (const juce::File& file, int compressionLevel, const juce::String& pathInArchive);

    /** An entry whose data comes from the factory when the archive is written. */
    void addEntry (StreamFactory factory, int compressionLevel, const juce::String& pathInArchive, juce::int64 timeMs);

    void addFile (const juce::File& file, const juce::String& pathInArchive)  { addFile (file, 0, pathInArchive); }
    void addEntry (StreamFactory factory, const juce::String& pathInArchive, juce::int64 timeMs)
    {
        addEntry (std::move (factory), 0, pathInArchive, timeMs);
    }

    int getNumEntries() const noexcept { return (int) entries.size(); }

    /** Writes every entry in order, then the central directory. The output has
        to be seekable. Progress (may be null) goes 0, then up by 0.99 / entries
        after each, and 1 at the end. False with no entries (nothing written),
        or when an entry cannot be opened or written in full. */
    bool writeToStream (juce::OutputStream& output, double* progress);
    bool writeToStream (juce::OutputStream& output, std::atomic<double>& progress);

private:
    struct Entry
    {
        StreamFactory factory;
        int compressionLevel = 0;
        juce::String path;
        juce::int64 timeMs = 0;
    };

    bool write (juce::OutputStream& output, const std::function<void (double)>& setProgress);

    std::vector<Entry> entries;
};

} // namespace tqk
