/*
 * Writes archives into memory with ZipWriter and reads them back with ZipReader, then damages the
 * bytes or the inputs to see how each side fails. The writer collects entries first and opens
 * their sources only while writeToStream runs; the reader parses the directory on opening and
 * hands out entry streams that share its one source. Extraction is expected to be all or nothing:
 * the target is either the complete, verified entry or what was there before. Byte offsets used
 * for the damage follow the zip header layout and rely on the entries being stored, not
 * compressed.
 */
#include "tqkZip.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using tqk::ZipReader;
using tqk::ZipWriter;

namespace
{
    struct TempFolder
    {
        // Picks a name not yet taken, so that files from another run cannot be mistaken for
        // results of this one.
        TempFolder() : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getNonexistentChildFile ("tqk-zip", "", false))
        {
            folder.createDirectory();
        }
        ~TempFolder() { folder.deleteRecursively(); }
        juce::File folder;
    };

    // The text is captured by value and the stream keeps its own copy of the bytes, because the
    // factory runs later, when the argument given here may be gone.
    ZipWriter::StreamFactory memoryFactory (const juce::String& text)
    {
        return [text] { return std::make_unique<juce::MemoryInputStream> (text.toRawUTF8(), text.getNumBytesAsUTF8(), true); };
    }

    // A successful write empties the writer, so each writer serves for one archive. EXPECT is used
    // since ASSERT cannot stand in a function that returns a value.
    juce::MemoryBlock writeArchive (ZipWriter& writer)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (writer.writeToStream (out, nullptr));
        return out.getMemoryBlock();
    }

    // The stream copies the bytes, which lets callers pass the temporary block that writeArchive
    // returns.
    std::unique_ptr<ZipReader> openArchive (const juce::MemoryBlock& bytes)
    {
        return ZipReader::open (std::make_unique<juce::MemoryInputStream> (bytes, true));
    }

    juce::String readAll (juce::InputStream& in)
    {
        juce::MemoryOutputStream out;
        out.writeFromInputStream (in, -1);
        return out.toString();
    }

    // Position of the first occurrence of a byte pattern, or -1.
    int find (const juce::MemoryBlock& block, const void* pattern, size_t n)
    {
        auto* d = static_cast<const char*> (block.getData());
        // Written as a sum because the sizes are unsigned: getSize() - n would wrap around for a
        // block shorter than the pattern.
        for (size_t i = 0; i + n <= block.getSize(); ++i)
            if (std::memcmp (d + i, pattern, n) == 0)
                return (int) i;
        return -1;
    }

    // Zip's basic time field counts in steps of two seconds, so an even second without
    // milliseconds comes back exactly and can be compared for equality.
    const juce::int64 someTime = juce::Time (2024, 2, 14, 10, 30, 20, 0, true).toMilliseconds();
}

TEST (TqkZip, WritesStoredEntriesWithForwardSlashesAndReadsThemBack)
{
    TempFolder temp;
    auto sample = temp.folder.getChildFile ("kick.flac");
    ASSERT_TRUE (sample.replaceWithText ("fLaC-kick-data"));
    sample.setLastModificationTime (juce::Time (someTime));

    ZipWriter writer;
    writer.addFile (sample, 9, "Samples\\Drums\\kick.flac");
    writer.addEntry (memoryFactory ("index contents"), 5, "packV4.tqx", someTime);
    // A time of 0 stands for an undated entry and is read back as 0, not as the earliest date the
    // format can hold.
    writer.addEntry (memoryFactory (""), 0, "empty.txt", 0);
    auto bytes = writeArchive (writer);
    EXPECT_EQ (writer.getNumEntries(), 0);

    // Stored: the data lies in the archive as it is.
    EXPECT_GE (find (bytes, "fLaC-kick-data", 14), 0);
    // Both texts are found as plain bytes, which the damage tests below depend on when they search
    // for content to alter.
    EXPECT_GE (find (bytes, "index contents", 14), 0);

    auto reader = openArchive (bytes);
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->getNumEntries(), 3);
    EXPECT_EQ (reader->getEntry (0)->name, "Samples/Drums/kick.flac");
    EXPECT_EQ (reader->getEntry (0)->uncompressedSize, 14);
    EXPECT_EQ (reader->getEntry (0)->timeMs, someTime);
    EXPECT_EQ (reader->getEntry (2)->timeMs, 0);
    // An index past the end gives a null pointer, not a failure of the reader.
    EXPECT_EQ (reader->getEntry (3), nullptr);

    // Lookup ignores case and treats both kinds of slash alike. It returns the entry's index, so 0
    // is a hit and only -1 means missing.
    EXPECT_EQ (reader->findEntry ("samples\\DRUMS/Kick.FLAC"), 0);
    EXPECT_EQ (reader->findEntry ("PACKV4.TQX"), 1);
    EXPECT_EQ (reader->findEntry ("missing"), -1);

    auto stream = reader->createEntryStream (1);
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (stream->getTotalLength(), 14);
    // Entry streams only run forwards: even a seek to the position the stream is already at is
    // refused.
    EXPECT_FALSE (stream->setPosition (0));
    EXPECT_EQ (readAll (*stream), "index contents");
    EXPECT_TRUE (stream->isComplete());
    char c;
    // Reading past the end delivers 0 bytes and is not an error.
    EXPECT_EQ (stream->read (&c, 1), 0);
    stream.reset();

    auto empty = reader->createEntryStream (2);
    ASSERT_NE (empty, nullptr);
    // With no bytes to wait for, an empty entry is complete before the first read.
    EXPECT_TRUE (empty->isComplete());
}

TEST (TqkZip, ProgressAdvancesPerEntry)
{
    double progress = -1.0;
    std::vector<double> seen;

    ZipWriter writer;
    // Each factory notes the progress at the moment its stream is asked for, which shows both that
    // sources are opened one after another and that progress moves between them.
    for (int i = 0; i < 3; ++i)
        writer.addEntry ([&, i]
        {
            seen.push_back (progress);
            auto text = juce::String ("entry ") + juce::String (i);
            return std::make_unique<juce::MemoryInputStream> (text.toRawUTF8(), text.getNumBytesAsUTF8(), true);
        }, 0, "e" + juce::String (i), 0);

    juce::MemoryOutputStream out;
    ASSERT_TRUE (writer.writeToStream (out, &progress));
    ASSERT_EQ (seen.size(), 3u);
    EXPECT_DOUBLE_EQ (seen[0], 0.0);
    // Progress is the share of entries already finished, cut down to whole hundredths: one of
    // three gives 0.33 and two of three give 0.66, not 0.67.
    EXPECT_DOUBLE_EQ (seen[1], 0.33);
    EXPECT_DOUBLE_EQ (seen[2], 0.66);
    EXPECT_DOUBLE_EQ (progress, 1.0);

    // The same reporting through the atomic overload, for progress that another thread may read.
    std::atomic<double> shared { -1.0 };
    ZipWriter second;
    second.addEntry (memoryFactory ("x"), 0, "x", 0);
    juce::MemoryOutputStream out2;
    EXPECT_TRUE (second.writeToStream (out2, shared));
    EXPECT_DOUBLE_EQ (shared.load(), 1.0);
}

TEST (TqkZip, WriterFailures)
{
    ZipWriter none;
    juce::MemoryOutputStream out;
    double progress = -1.0;
    // Without entries nothing is written, not even an empty archive, and progress keeps its old
    // value.
    EXPECT_FALSE (none.writeToStream (out, &progress));
    EXPECT_EQ (out.getDataSize(), 0u);
    EXPECT_EQ (progress, -1.0);

    TempFolder temp;
    auto vanished = temp.folder.getChildFile ("gone.flac");
    vanished.replaceWithText ("soon gone");
    ZipWriter writer;
    writer.addEntry (memoryFactory ("first"), 0, "first", 0);
    writer.addFile (vanished, 0, "gone.flac");
    // The file exists when it is added and is gone when the writer opens it, so the failure comes
    // in the middle of writing, after the first entry has gone out.
    vanished.deleteFile();
    juce::MemoryOutputStream out2;
    EXPECT_FALSE (writer.writeToStream (out2, nullptr));
    // Unlike a successful write, a failed one keeps the entries.
    EXPECT_EQ (writer.getNumEntries(), 2);

    // A stream that delivers less than its stated length.
    struct ShortStream : juce::MemoryInputStream
    {
        // Holds three bytes but claims ten. The writer must notice the difference, or the archive
        // would announce data it does not hold.
        ShortStream() : juce::MemoryInputStream ("abc", 3, false) {}
        juce::int64 getTotalLength() override { return 10; }
    };
    ZipWriter shortWriter;
    shortWriter.addEntry ([] { return std::make_unique<ShortStream>(); }, 0, "short", 0);
    juce::MemoryOutputStream out3;
    EXPECT_FALSE (shortWriter.writeToStream (out3, nullptr));
}

TEST (TqkZip, NonArchivesAndDirectories)
{
    // 18 characters repeated 50 times make 900 bytes, more than enough for an end record, so the
    // text is refused for its content and not for being short.
    auto text = juce::String::repeatedString ("not a zip archive ", 50);
    EXPECT_EQ (ZipReader::open (std::make_unique<juce::MemoryInputStream> (text.toRawUTF8(), (size_t) text.length(), true)), nullptr);
    EXPECT_EQ (ZipReader::open (std::make_unique<juce::MemoryInputStream> (nullptr, 0, false)), nullptr);
    EXPECT_EQ (ZipReader::open (nullptr), nullptr);

    ZipWriter writer;
    // The trailing slash is what makes the entry a directory.
    writer.addEntry (memoryFactory (""), 0, "Folder/", 0);
    writer.addEntry (memoryFactory ("data"), 0, "Folder/file", 0);
    auto reader = openArchive (writeArchive (writer));
    ASSERT_NE (reader, nullptr);
    EXPECT_TRUE (reader->getEntry (0)->isDirectory);
    EXPECT_EQ (reader->createEntryStream (0), nullptr);
    EXPECT_EQ (reader->createEntryStream (7), nullptr);

    TempFolder temp;
    // A directory entry has no data to extract. The file inside it still works alone, as
    // extraction creates the parent folder itself.
    EXPECT_FALSE (reader->extractEntryInto (0, temp.folder));
    EXPECT_TRUE (reader->extractEntryInto (1, temp.folder));
    EXPECT_EQ (temp.folder.getChildFile ("Folder/file").loadFileAsString(), "data");
}

TEST (TqkZip, ExtractionReplacesCreatesAndDates)
{
    ZipWriter writer;
    writer.addEntry (memoryFactory ("new sample"), 0, "a.wav", someTime);
    writer.addEntry (memoryFactory ("undated"), 0, "b.wav", 0);
    auto reader = openArchive (writeArchive (writer));
    ASSERT_NE (reader, nullptr);

    TempFolder temp;
    auto existing = temp.folder.getChildFile ("a.wav");
    // Longer than the new content, so that writing over it without cutting it off would leave a
    // visible tail.
    existing.replaceWithText ("old sample that was longer");
    ASSERT_TRUE (reader->extractEntry (0, existing));
    EXPECT_EQ (existing.getLastModificationTime().toMilliseconds(), someTime);
    EXPECT_EQ (existing.getLastAccessTime().toMilliseconds(), someTime);
    // Read last, because reading the file may move the access time checked just above.
    EXPECT_EQ (existing.loadFileAsString(), "new sample");

    auto nested = temp.folder.getChildFile ("not/yet/there/b.wav");
    // An undated entry keeps the time at which it was extracted. The minute's allowance covers
    // coarse file times.
    auto before = juce::Time::getCurrentTime().toMilliseconds() - 60000;
    ASSERT_TRUE (reader->extractEntry (1, nested));
    EXPECT_EQ (nested.loadFileAsString(), "undated");
    EXPECT_GT (nested.getLastModificationTime().toMilliseconds(), before);

    EXPECT_EQ (temp.folder.findChildFiles (juce::File::findFiles, false).size(), 1);   // no temporary left
    // The folder "not" exists by now as a parent of the nested file.
    EXPECT_FALSE (reader->extractEntry (0, temp.folder.getChildFile ("not")));          // a folder is not replaced
}

TEST (TqkZip, DamagedEntriesAreFailuresAndLeaveTheOldFile)
{
    ZipWriter writer;
    writer.addEntry (memoryFactory ("payload-bytes-of-a-sample"), 0, "s.flac", 0);
    auto good = writeArchive (writer);

    // The content damaged: the CRC no longer matches.
    auto badCrc = good;
    auto at = find (badCrc, "payload", 7);
    ASSERT_GE (at, 0);
    // Flips one bit, turning the "l" of "payload" into "L". The length stays right, so only the
    // checksum can tell.
    static_cast<char*> (badCrc.getData())[at + 3] ^= 0x20;

    // The central directory announcing more bytes than there are, alone (the
    // local header then disagrees) and together with the local header.
    const char central[] = { 'P', 'K', 1, 2 };
    auto cd = find (good, central, 4);
    ASSERT_GE (cd, 0);

    auto badSize = good;
    // Offset 24 of a central header is the lowest byte of the uncompressed size. The payload has
    // 25 bytes, so adding 5 gives 30 without a carry into the next byte.
    static_cast<uint8_t*> (badSize.getData())[cd + 24] += 5;

    auto badSizes = badSize;
    // The only entry's local header starts the archive, with its uncompressed size at offset 22.
    // Built on badSize, this copy has both headers agreeing on the wrong 30 bytes.
    static_cast<uint8_t*> (badSizes.getData())[22] += 5;

    for (auto* damaged : { &badCrc, &badSize, &badSizes })
    {
        auto reader = openArchive (*damaged);
        // Opening succeeds for all three, as the directory itself is well formed. The damage shows
        // only when the entry is used.
        ASSERT_NE (reader, nullptr);

        TempFolder temp;
        auto target = temp.folder.getChildFile ("s.flac");
        target.replaceWithText ("previous");
        EXPECT_FALSE (reader->extractEntry (0, target));
        EXPECT_EQ (target.loadFileAsString(), "previous");
        // Just the old file is left: the failed attempt has cleared away its partial output.
        EXPECT_EQ (temp.folder.findChildFiles (juce::File::findFiles, false).size(), 1);

        auto fresh = temp.folder.getChildFile ("fresh.flac");
        EXPECT_FALSE (reader->extractEntry (0, fresh));
        EXPECT_FALSE (fresh.exists());

        // Headers that disagree are noticed before any data is read, so badSize gets no stream.
        // The other two get one that fails while being read, because a wrong checksum or missing
        // bytes show only at the end of the data.
        if (auto stream = reader->createEntryStream (0))
        {
            readAll (*stream);
            EXPECT_TRUE (stream->hasFailed());
            EXPECT_FALSE (stream->isComplete());
        }
        else
        {
            EXPECT_EQ (damaged, &badSize);
        }
    }
}

TEST (TqkZip, ADirectoryThatDoesNotEndCleanlyIsAFailedOpen)
{
    ZipWriter writer;
    for (auto* name : { "one.wav", "two.wav", "three.wav" })
        writer.addEntry (memoryFactory (juce::String ("data of ") + name), 0, name, 0);
    auto good = writeArchive (writer);

    // Central headers in order, then the end record with its two entry counts.
    std::vector<int> headers;
    auto* bytes = static_cast<const uint8_t*> (good.getData());
    for (int i = 0; i + 4 <= (int) good.getSize(); ++i)
        if (bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] == 1 && bytes[i + 3] == 2)
            headers.push_back (i);
    ASSERT_EQ (headers.size(), 3u);

    const char endRecord[] = { 'P', 'K', 5, 6 };
    auto end = find (good, endRecord, 4);
    ASSERT_GT (end, headers.back());

    // Offsets 28 and 30 of a central header hold the lengths of name and extra field, so raising
    // either makes the reader look for the next header in the wrong place. The end record keeps
    // its entry count twice, at 8 and 10; both are changed together, so that they agree with each
    // other and only contradict the headers.
    struct Damage { const char* what; std::function<void (uint8_t*)> apply; };
    const Damage cases[] = {
        { "second header's signature", [&] (uint8_t* d) { d[headers[1] + 2] = 9; } },
        { "last header's signature",   [&] (uint8_t* d) { d[headers[2]] = 'X'; } },
        { "first name made longer",    [&] (uint8_t* d) { d[headers[0] + 28] += 1; } },
        { "first extra field grown",   [&] (uint8_t* d) { d[headers[0] + 30] += 4; } },
        { "count one too small",       [&] (uint8_t* d) { d[end + 8] = 2; d[end + 10] = 2; } },
        { "count one too large",       [&] (uint8_t* d) { d[end + 8] = 4; d[end + 10] = 4; } },
        { "count zero",                [&] (uint8_t* d) { d[end + 8] = 0; d[end + 10] = 0; } },
    };

    for (auto& c : cases)
    {
        // A fresh copy for each case keeps the damages from adding up.
        auto damaged = good;
        c.apply (static_cast<uint8_t*> (damaged.getData()));
        EXPECT_EQ (openArchive (damaged), nullptr) << c.what;

        // Opening by hand keeps the reader after the failure, which open() does not return. It
        // must hold no entries at all, not even those parsed before the damage was met.
        ZipReader reader (std::make_unique<juce::MemoryInputStream> (damaged, true));
        EXPECT_FALSE (reader.openArchive()) << c.what;
        EXPECT_EQ (reader.getNumEntries(), 0) << c.what;
        EXPECT_EQ (reader.createEntryStream (0), nullptr) << c.what;
    }

    auto intact = openArchive (good);
    ASSERT_NE (intact, nullptr);
    EXPECT_EQ (intact->getNumEntries(), 3);

    // An archive with no entries (here behind a stub, as in a self-extracting
    // archive) is only its end record, and ends cleanly.
    const uint8_t emptyArchive[26] = { 's', 't', 'u', 'b', 'P', 'K', 5, 6 };
    auto empty = ZipReader::open (std::make_unique<juce::MemoryInputStream> (emptyArchive, sizeof (emptyArchive), false));
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (empty->getNumEntries(), 0);
}

TEST (TqkZip, EntryPathsThatLeaveTheFolderAreRefused)
{
    TempFolder temp;
    auto root = temp.folder.getChildFile ("pack");

    // Paths are refused, not tidied up: "./a" and "a//b" would stay inside the folder, yet any
    // empty or dot segment is enough. Both slashes separate segments on every platform. The last
    // but one literal is split because "\x01b" would be read as a single escape.
    for (auto* bad : { "", "/etc/passwd", "../evil.txt", "a/../../evil.txt", "a\\..\\..\\evil.txt", "..",
                       "./a", "a//b", "C:\\evil.txt", "c:evil.txt", "~/evil.txt", "~evil", "a/\x01" "b", "a/./b" })
        EXPECT_EQ (ZipReader::resolveEntryTarget (root, bad), juce::File()) << bad;

    EXPECT_EQ (ZipReader::resolveEntryTarget (root, "Samples/Kick 01.flac"), root.getChildFile ("Samples/Kick 01.flac"));
    EXPECT_EQ (ZipReader::resolveEntryTarget (root, "Samples\\Snare.flac"), root.getChildFile ("Samples/Snare.flac"));
    // Two dots matter only as a whole segment, not as part of a name.
    EXPECT_EQ (ZipReader::resolveEntryTarget (root, "a..b/c.d"), root.getChildFile ("a..b/c.d"));

    ZipWriter writer;
    writer.addEntry (memoryFactory ("x"), 0, "../evil.txt", 0);
    writer.addEntry (memoryFactory ("y"), 0, "/tmp/evil.txt", 0);
    auto reader = openArchive (writeArchive (writer));
    ASSERT_NE (reader, nullptr);
    // Opening keeps the name as it was written. The path is checked at extraction, so code that
    // uses names directly gets no such check.
    EXPECT_EQ (reader->getEntry (0)->name, "../evil.txt");
    EXPECT_FALSE (reader->extractEntryInto (0, root));
    EXPECT_FALSE (reader->extractEntryInto (1, root));
    EXPECT_FALSE (temp.folder.getChildFile ("evil.txt").exists());
    // The refusal comes before anything is created, even the target folder.
    EXPECT_FALSE (root.exists());
}

TEST (TqkZip, OneEntryStreamAtATimeAndStreamsOverFiles)
{
    TempFolder temp;
    auto archiveFile = temp.folder.getChildFile ("pack.tqpack");

    ZipWriter writer;
    writer.addEntry (memoryFactory ("first entry"), 0, "one", someTime);
    writer.addEntry (memoryFactory ("second entry"), 0, "two", someTime);
    {
        // The block closes the file before the reader opens it, so that all of the archive has
        // reached the disk.
        juce::FileOutputStream out (archiveFile);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (writer.writeToStream (out, nullptr));
    }

    auto reader = ZipReader::open (archiveFile.createInputStream());
    ASSERT_NE (reader, nullptr);
    auto first = reader->createEntryStream (0);
    char buffer[5];
    // Takes 5 of the 11 bytes, so the first stream still has data to deliver when the second one
    // is opened.
    EXPECT_EQ (first->read (buffer, 5), 5);
    auto second = reader->createEntryStream (1);
    // Opening a new entry stream ends the older one for good. It reports failure instead of
    // reading from the position the second stream has set in the shared source.
    EXPECT_EQ (first->read (buffer, 5), 0);
    EXPECT_TRUE (first->hasFailed());
    EXPECT_EQ (readAll (*second), "second entry");

    // An entry stream that outlives nothing: the reader goes first.
    auto third = reader->createEntryStream (0);
    reader.reset();
    // The stream notices that its reader is gone and delivers nothing.
    EXPECT_EQ (third->read (buffer, 5), 0);
}
