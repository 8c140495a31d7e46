/*
 * Deflates small archives into a temporary folder and runs a ZipReader over them under size
 * limits, checking that an entry past a limit fails to extract, raises hasExceededLimits() and
 * leaves no file behind. One test walks a table of cases, a second shows that ordinary entries
 * still extract under the default limits. The table's limits are set between opening the archive
 * and the first extraction, because the reader adds up what it has delivered from one extraction
 * to the next.
 */
#include "TQAudioFixtures.h"
#include "TQDeflatedArchive.h"
#include "tqkZip.h"

#include <gtest/gtest.h>

using tqk::ZipReader;

namespace
{
    // 64 bits wide, so that sizes such as 64 * mib are computed without overflow. Multiplying
    // before halving keeps the fraction: 5 * mib / 2 is 2,621,440 bytes.
    constexpr juce::int64 mib = 1 << 20;

    // The fixed seed gives the same bytes on every run. Random bytes hardly deflate, so entries
    // made of them stay far from the ratio limit and only the size limits can stop them.
    juce::MemoryBlock noise (size_t size)
    {
        juce::MemoryBlock b (size);
        juce::Random r (7);

        for (size_t i = 0; i < size; ++i)
            static_cast<std::uint8_t*> (b.getData())[i] = (std::uint8_t) r.nextInt (256);

        return b;
    }

    /** Nothing but the archive itself below the folder. */
    juce::StringArray leftovers (const juce::File& folder, const juce::File& archive)
    {
        juce::StringArray found;

        for (auto& f : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
            if (f != archive)
                found.add (f.getFileName());

        return found;
    }
}

TEST (TqkZipLimits, EntriesPastTheirLimitsAreRefusedAndLeaveNothing)
{
    struct Case
    {
        const char* what;
        std::vector<tqtest::DeflatedEntry> entries;
        ZipReader::Limits limits;
        // -1 means that entry 0 must fail at its first extraction.
        int extractTwice;           // the entry read once more after a first, allowed extraction
    };

    // The entry sizes are chosen against these two numbers. 2.5 MiB breaks the entry limit but not
    // the total, while three entries of 1.5 MiB each pass alone and declare 4.5 MiB together.
    ZipReader::Limits small;
    small.maxEntryBytes = 2 * mib;
    small.maxTotalBytes = 3 * mib;

    const auto twoAndAHalf = noise ((size_t) (5 * mib / 2));
    const auto oneAndAHalf = noise ((size_t) (3 * mib / 2));

    const Case cases[] = {
        // A deflated run of zeros: 64 MB out of some 64 KB, past the ratio by its declared sizes.
        { "ratio", { { "bomb.wav", {}, 64 * mib, 9 } }, ZipReader::Limits(), -1 },
        { "one entry by its declared size", { { "big.wav", twoAndAHalf, 0, 0 } }, small, -1 },
        { "the archive by its declared total", { { "a.wav", oneAndAHalf, 0, 0 }, { "b.wav", oneAndAHalf, 0, 0 }, { "c.wav", oneAndAHalf, 0, 0 } }, small, -1 },
        // Each declared size is within the total; reading one twice makes more come out than it allows.
        { "the bytes that really came out", { { "a.wav", oneAndAHalf, 0, 0 }, { "b.wav", noise (1000), 0, 0 } }, small, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        tqtest::TempFolder temp;
        const auto archive = temp.file ("pack.tqpack");
        ASSERT_TRUE (tqtest::writeDeflatedArchive (archive, c.entries));

        auto zip = ZipReader::open (archive.createInputStream());
        ASSERT_NE (zip, nullptr);
        zip->setLimits (c.limits);
        const auto out = temp.file ("out");

        if (c.extractTwice >= 0)
        {
            // Twice 1.5 MiB is exactly the 3 MiB total, so the 1000 bytes of entry 1 read in
            // between are what push the second reading over it.
            ASSERT_TRUE (zip->extractEntryInto (c.extractTwice, out));
            EXPECT_FALSE (zip->hasExceededLimits());
            // Removes the first, allowed copy, so that a file found at the end could only come
            // from the refused extraction. Deleting it does not give the bytes back to the
            // reader's count.
            out.deleteRecursively();
            ASSERT_TRUE (zip->extractEntryInto (1, out));
            EXPECT_FALSE (zip->extractEntryInto (c.extractTwice, out));
        }
        else
        {
            EXPECT_FALSE (zip->extractEntryInto (0, out));
        }

        EXPECT_TRUE (zip->hasExceededLimits());
        EXPECT_EQ (out.getChildFile (c.entries[(size_t) juce::jmax (0, c.extractTwice)].path).exists(), false);
        // After a repeated reading b.wav rightly remains, hence one file is allowed there. In the
        // other cases even a temporary file would be a failure.
        EXPECT_LE (leftovers (temp.folder, archive).size(), c.extractTwice >= 0 ? 1 : 0) << leftovers (temp.folder, archive).joinIntoString (", ");
    }
}

TEST (TqkZipLimits, OrdinaryEntriesWithinTheLimitsExtract)
{
    tqtest::TempFolder temp;
    const auto archive = temp.file ("pack.tqpack");
    const auto sample = noise ((size_t) (3 * mib));
    // Small documents pack well; below the free size the ratio does not count.
    ASSERT_TRUE (tqtest::writeDeflatedArchive (archive, { { "s.wav", sample, 0, 0 }, { "index.xml", {}, 512 * 1024, 9 } }));

    auto zip = ZipReader::open (archive.createInputStream());
    ASSERT_NE (zip, nullptr);
    EXPECT_TRUE (zip->extractEntryInto (0, temp.file ("out")));
    EXPECT_TRUE (zip->extractEntryInto (1, temp.file ("out")));
    EXPECT_FALSE (zip->hasExceededLimits());
    EXPECT_EQ (temp.file ("out/s.wav").getSize(), (juce::int64) sample.getSize());
}
