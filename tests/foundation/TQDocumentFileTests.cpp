/*
 * Runs readWholeDocumentFile over a table of paths in a temporary folder and checks its answer
 * against each row's size bound, then compares the text it read wherever a read is expected.
 */
#include "TQAudioFixtures.h"
#include "TQDocumentFile.h"
#include "TQFifo.h"

#include <gtest/gtest.h>

using namespace tqtest;

TEST (DocumentFile, ReadsARegularFileWholeUpToItsBoundAndRefusesEverythingElse)
{
    TempFolder folder;
    const auto plain = folder.file ("plain.tqx");
    ASSERT_TRUE (plain.replaceWithText ("0123456789"));
    const auto empty = folder.file ("empty.tqx");
    ASSERT_TRUE (empty.create());
    const auto subfolder = folder.file ("folder.tqx");
    ASSERT_TRUE (subfolder.createDirectory());
    const Fifo fifo (folder.file ("fifo.tqx"));
    ASSERT_TRUE (fifo.created);

    struct Case { const char* name; juce::File file; juce::int64 bound; bool read; const char* bytes; };
    // The bound is inclusive: ten bytes pass with a bound of 10 and are refused with 9. An empty
    // file counts as read, unlike a missing one.
    const Case cases[] = {
        { "a file",                 plain,                        100, true,  "0123456789" },
        { "a file at its bound",    plain,                        10,  true,  "0123456789" },
        { "a file over its bound",  plain,                        9,   false, "" },
        { "an empty file",          empty,                        100, true,  "" },
        { "a missing file",         folder.file ("missing.tqx"),  100, false, "" },
        { "a folder",               subfolder,                    100, false, "" },
        { "a FIFO",                 fifo.file,                    100, false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Stale bytes go in first, so the empty-file row also shows that a successful read
        // replaces the old content.
        juce::MemoryBlock data ("left over", 9);
        EXPECT_EQ (readWholeDocumentFile (c.file, data, c.bound), c.read);

        // After a refusal the block's content is left unchecked.
        if (c.read)
            EXPECT_EQ (data.toString(), juce::String (c.bytes));
    }
}
