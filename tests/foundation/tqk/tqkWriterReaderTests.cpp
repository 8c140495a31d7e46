/*
 * Checks the tagged binary format from both sides: documents made by a writer are read back, and
 * hand-made bytes are fed to the reader to provoke its errors. Writers nest, and a container
 * closes when its writer goes out of scope, which is why many blocks here have their own braces.
 * Starting the same id again directly after such a close continues the old container instead of
 * adding a sibling. Write failures are held back until finish(), whereas wrong ids, wrong types
 * and damaged lengths throw.
 */
#include "TqkTestBytes.h"

#include "tqkElementTree.h"

using namespace tqktest;
using tqk::Reader;
using tqk::Writer;

namespace
{
    // Ids of the children of a container in document order, with their kinds.
    std::vector<uint32_t> childIds (Reader& r)
    {
        // Repeated ids are kept, so the list shows whether two blocks with one id were merged, as
        // { 10 }, or became siblings, as { 10, 5, 10 }.
        std::vector<uint32_t> ids;
        r.forEachElement ([&] (const auto& info) { ids.push_back (info.id); });
        return ids;
    }

    // A stream that fails its writes once a byte budget is used up, or its seeks.
    struct FailingStream : juce::OutputStream
    {
        FailingStream (size_t budgetBytes, bool seeksFail) : budget (budgetBytes), failSeeks (seeksFail) {}
        void flush() override {}
        juce::int64 getPosition() override { return position; }
        // A successful seek moves the position but gives no budget back, so bytes overwritten
        // later are charged again.
        bool setPosition (juce::int64 p) override { if (failSeeks) return false; position = p; return true; }
        bool write (const void*, size_t n) override
        {
            // A write that does not fit is refused whole and changes nothing. With 8 of 10 bytes
            // used, 5 more fail, yet a later write of 2 would succeed, so the writer has to
            // remember the earlier failure.
            if (written + n > budget) return false;
            written += n;
            position += (juce::int64) n;
            return true;
        }
        size_t budget, written = 0;
        bool failSeeks;
        juce::int64 position = 0;
    };
}

//==============================================================================
TEST (TqkWriter, ReopeningTheContainerJustClosedExtendsIt)
{
    auto doc = writeDocument ([] (Writer& w)
    {
        { auto x = w.beginElement (10u); x.write (1u, (uint8_t) 1); }
        { auto x = w.beginElement (10u); x.write (2u, (uint8_t) 2); }
    });

    DocumentReader r (doc);
    EXPECT_EQ (childIds (r.reader), (std::vector<uint32_t> { 10 }));
    auto x = r.reader.openContainer (10);
    EXPECT_EQ (childIds (x), (std::vector<uint32_t> { 1, 2 }));

    // The container's check byte matches its final length (the element tree verifies it).
    juce::MemoryInputStream in (doc.data(), doc.size(), false);
    // The reader alone would not notice a stale check byte in a nested container, so the document
    // is parsed a second time by the tree.
    tqk::SerializationV2Detail::ElementTree tree (in);
    EXPECT_EQ (tree.child (10).children.size(), 2u);
}

TEST (TqkWriter, AnyWriteBetweenMakesASecondSibling)
{
    DocumentReader r (writeDocument ([] (Writer& w)
    {
        { auto x = w.beginElement (10u); x.write (1u, (uint8_t) 1); }
        // This write to the parent comes after container 10, which is then no longer the last
        // thing written and cannot be extended.
        w.write (5u, true);
        { auto x = w.beginElement (10u); x.write (2u, (uint8_t) 2); }
    }));

    EXPECT_EQ (childIds (r.reader), (std::vector<uint32_t> { 10, 5, 10 }));
}

TEST (TqkWriter, PathWritesShareTheirCommonPrefix)
{
    DocumentReader r1 (writeDocument ([] (Writer& w)
    {
        // Creates containers 1 and 2 around value 3. The next path differs only in its last id, so
        // value 4 goes into the same container 2.
        w.writeAt ({ 1u, 2u, 3u }, "c");
        w.writeAt ({ 1u, 2u, 4u }, "d");
    }));
    EXPECT_EQ (childIds (r1.reader), (std::vector<uint32_t> { 1 }));
    auto b = r1.reader.openContainerPath ({ 1u, 2u });
    EXPECT_EQ (childIds (b), (std::vector<uint32_t> { 3, 4 }));
    EXPECT_EQ (r1.reader.read<juce::String> ({ 1u, 2u, 4u }), "d");

    DocumentReader r2 (writeDocument ([] (Writer& w)
    {
        // Here the paths part after the first id: container 1 is shared, and 5 starts beside 2
        // rather than inside it.
        w.writeAt ({ 1u, 2u, 3u }, "c");
        w.writeAt ({ 1u, 5u, 6u }, "f");
    }));
    auto a = r2.reader.openContainer (1);
    EXPECT_EQ (childIds (a), (std::vector<uint32_t> { 2, 5 }));
    EXPECT_EQ (r2.reader.read<juce::String> ({ 1u, 5u, 6u }), "f");

    DocumentReader r3 (writeDocument ([] (Writer& w)
    {
        // Every id of this path becomes a container and the innermost is returned open, so the
        // value written next is found at 7, 8, 9, 1.
        auto inner = w.beginElementAt ({ 7u, 8u, 9u });
        inner.write (1u, (uint8_t) 42);
    }));
    EXPECT_EQ (r3.reader.read<uint8_t> ({ 7u, 8u, 9u, 1u }), 42);
}

TEST (TqkWriter, ReopeningFollowsTheChainOfClosedContainers)
{
    // A then B reopens both.
    DocumentReader r1 (writeDocument ([] (Writer& w)
    {
        { auto a = w.beginElement (1u); auto b = a.beginElement (2u); b.write (10u, true); }
        { auto a = w.beginElement (1u); auto b = a.beginElement (2u); b.write (11u, true); }
    }));
    EXPECT_EQ (childIds (r1.reader), (std::vector<uint32_t> { 1 }));
    auto b1 = r1.reader.openContainerPath ({ 1u, 2u });
    EXPECT_EQ (childIds (b1), (std::vector<uint32_t> { 10, 11 }));

    // A then C reopens A only; B can no longer be reopened.
    DocumentReader r2 (writeDocument ([] (Writer& w)
    {
        { auto a = w.beginElement (1u); auto b = a.beginElement (2u); b.write (10u, true); }
        { auto a = w.beginElement (1u); auto c = a.beginElement (3u); c.write (12u, true); }
        { auto a = w.beginElement (1u); auto b = a.beginElement (2u); b.write (11u, true); }
    }));
    // The second block left A and C as the chain of last closed containers. The third block
    // therefore finds A again but has to start a new B, which gives 2, 3, 2 inside a single A.
    auto a2 = r2.reader.openContainer (1);
    EXPECT_EQ (childIds (a2), (std::vector<uint32_t> { 2, 3, 2 }));
}

TEST (TqkWriter, DeepNestingAndASeventeenthReopenEntry)
{
    // Opens the given number of containers inside each other, with ids 100, 101 and so on, and
    // writes one value into the innermost.
    auto nest = [] (Writer& w, int depth, uint32_t leaf)
    {
        // Held by pointer, because current points at the newest writer and must stay valid when
        // the vector grows and moves its entries.
        std::vector<std::unique_ptr<Writer>> scopes;
        Writer* current = &w;
        for (int d = 0; d < depth; ++d)
        {
            scopes.push_back (std::make_unique<Writer> (current->beginElement (100u + (uint32_t) d)));
            current = scopes.back().get();
        }
        current->write (leaf, (uint8_t) leaf);
        // Closed from the inside out by hand, as a vector does not promise to destroy its last
        // element first, and a parent must not close before its child.
        while (! scopes.empty())
            scopes.pop_back();
    };

    // One depth at the sixteen-level limit of reopening, one just past it and one well past it.
    for (int depth : { 16, 17, 20 })
    {
        Bytes doc;
        EXPECT_NO_THROW (doc = writeDocument ([&] (Writer& w) { nest (w, depth, 1); nest (w, depth, 2); }));

        DocumentReader r (doc);

        // Walk down: up to sixteen levels the second write shared the containers.
        auto current = r.reader;
        for (int d = 0; d < depth; ++d)
        {
            auto ids = childIds (current);
            // Deeper levels are left unchecked, since the second pass may add siblings there. At
            // depth 17, levels 0 to 15 must have one child and level 16 may have two.
            if (d < 16)
            {
                EXPECT_EQ (ids.size(), 1u) << "depth " << depth << " level " << d;
            }
            current = current.openContainer (100u + (uint32_t) d);
        }
    }
}

TEST (TqkWriter, EmptyPathsAreRefusedBeforeWriting)
{
    juce::MemoryOutputStream out;
    Writer root (out);
    // The path is checked before any byte goes out, so the writer remains usable: finish() still
    // succeeds and gives the 18 bytes of a document without elements.
    EXPECT_THROW (root.writeAt (Reader::ElementPath(), "x"), tqk::SerializationElementIdError);
    EXPECT_THROW (root.beginElementAt (Reader::ElementPath()), tqk::SerializationElementIdError);
    EXPECT_TRUE (root.finish());
    EXPECT_EQ (out.getDataSize(), 18u);
}

TEST (TqkWriter, FailedWritesAndSeeksAreReported)
{
    // Each budget is smaller than the whole document, so the failure comes at different stages of
    // writing. None of the writes is checked on its own; finish() has to report it.
    for (size_t budget : { (size_t) 0, (size_t) 10, (size_t) 30, (size_t) 60 })
    {
        FailingStream s (budget, false);
        Writer root (s);
        root.write (1u, juce::String ("some text that needs room"));
        { auto c = root.beginElement (2u); c.write (3u, 1.0); }
        EXPECT_FALSE (root.finish()) << budget;
    }

    // The budget is ample here, so only the refused seek can fail: a container's length is known
    // when it closes and has to be put into a header already written.
    FailingStream unseekable (1000, true);
    Writer root (unseekable);
    { auto c = root.beginElement (2u); }
    EXPECT_FALSE (root.finish());

    // The counterpart to the cases above: the same stream class with enough room and working seeks
    // must succeed.
    FailingStream roomy (1000, false);
    Writer ok (roomy);
    ok.write (1u, juce::String ("fits"));
    EXPECT_TRUE (ok.finish());
}

TEST (TqkWriter, ContainersLongerThanWhatIsKeptInMemoryArePatchedThroughTheStream)
{
    // Two megabytes of text push the container's header out of the writer's memory before
    // the container closes; its length and check byte then go through the stream.
    const juce::String text = juce::String::repeatedString ("0123456789abcdef", 128 * 1024);
    juce::MemoryOutputStream out;
    out.writeString ("prefix");   // the document need not start at the stream's start

    {
        Writer root (out);
        {
            auto c = root.beginElement (1u);
            c.write (2u, text);
            c.write (3u, (uint8_t) 7);
        }
        root.write (4u, true);
        EXPECT_TRUE (root.finish());
    }

    // writeString() ends its text with a zero byte, so "prefix" takes 6 + 1 = 7 bytes and the
    // document starts at offset 7. A patch made at an offset counted from the stream's start would
    // land 7 bytes too early.
    const auto* bytes = static_cast<const uint8_t*> (out.getData()) + 7;
    const auto size = out.getDataSize() - 7;
    juce::MemoryInputStream in (bytes, size, false);
    tqk::SerializationV2Detail::ElementTree tree (in);   // checks every container's check byte
    EXPECT_EQ (tree.child (1u).children.size(), 2u);

    // A fresh stream over the same bytes, since the tree has already moved the first one.
    juce::MemoryInputStream again (bytes, size, false);
    Reader r (again);
    auto c = r.openContainer (1u);
    EXPECT_EQ (c.read<juce::String> (2u), text);
    EXPECT_EQ (c.read<uint8_t> (3u), 7);
    EXPECT_TRUE (r.read<bool> (4u));
}

TEST (TqkWriter, FileStreamsThatFailToOpenAreReported)
{
    auto missing = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("no-such-folder-" + juce::String (juce::Random::getSystemRandom().nextInt()))
                       .getChildFile ("state.tqx");
    // The parent folder does not exist, so the stream cannot open its file. Its constructor does
    // not throw, and neither does the write below; the failure shows in finish().
    juce::FileOutputStream out (missing);
    Writer root (out);
    root.write (1u, true);
    EXPECT_FALSE (root.finish());
}

//==============================================================================
TEST (TqkItemLists, ItemsRoundTripInEveryLayout)
{
    auto doc = writeDocument ([] (Writer& w)
    {
        // The values reach 140000, past the 65535 that two bytes can hold, so a number cut to a
        // smaller width would be noticed.
        w.writeList (1u, [] (size_t i) { return std::make_tuple (i == 1, (uint32_t) (i * 70000)); }, 3);
        w.writeList (2u, [] (size_t i) { return std::make_tuple (juce::String ("out ") + juce::String ((int) i)); }, 2);
        w.writeList (3u, [] (size_t i) { return std::make_tuple ((uint16_t) (i + 1000), (uint8_t) i, true, false); }, 2);
        // With a count of zero no item is asked for, but the list itself is still written, with
        // length 0.
        w.writeList (4u, [] (size_t) { return std::make_tuple ((uint8_t) 1, (uint8_t) 2); }, 0);
        w.writeList (7u, [] (size_t i) { return std::make_tuple ((uint64_t) 0x123456789abcdef0ull * i, (uint8_t) i); }, 2);
        // This form has no count: the callback fills an item and returns whether to keep it and
        // whether to go on. Two times false gives an empty list after one call.
        w.writeList<std::tuple<uint8_t>> (5u, [] (auto&) { return std::make_pair (false, false); });

        // The flags are computed after the increment. Item 1 returns with n at 2 and is skipped;
        // item 3 returns with n at 4, is kept and ends the list. That leaves 0, 2 and 3.
        int n = 0;
        w.writeList<std::tuple<juce::String, uint8_t>> (6u, [&n] (auto& item)
        {
            item = std::make_tuple (juce::String ("dev"), (uint8_t) n);
            ++n;
            return std::make_pair (n != 2, n < 4);   // skips the second
        });
    });

    DocumentReader r (doc);
    std::vector<std::tuple<bool, uint32_t>> first;
    r.reader.readList<std::tuple<bool, uint32_t>> (1, [&] (size_t i, const auto& item) { EXPECT_EQ (i, first.size()); first.push_back (item); });
    EXPECT_EQ (first, (std::vector<std::tuple<bool, uint32_t>> { { false, 0 }, { true, 70000 }, { false, 140000 } }));

    std::vector<juce::String> names;
    r.reader.readList<std::tuple<juce::String>> (2, [&] (size_t, const auto& item) { names.push_back (std::get<0> (item)); });
    EXPECT_EQ (names, (std::vector<juce::String> { "out 0", "out 1" }));

    int count = 0;
    r.reader.readList<std::tuple<uint16_t, uint8_t, bool, bool>> (3, [&] (size_t i, const auto& item)
    {
        EXPECT_EQ ((size_t) std::get<0> (item), 1000 + i);
        EXPECT_TRUE (std::get<2> (item));
        EXPECT_FALSE (std::get<3> (item));
        ++count;
    });
    EXPECT_EQ (count, 2);

    // An empty list is present and reads as no items, while the unknown id 99 further down throws.
    // List 4 was written with two fields and is read with one, which is harmless without items.
    for (uint32_t id : { 4u, 5u })
    {
        auto info = r.reader.findElement (id);
        ASSERT_TRUE (info.has_value());
        EXPECT_EQ (info->length, 0u);
        int calls = 0;
        r.reader.readList<std::tuple<uint8_t>> (id, [&calls] (size_t, const auto&) { ++calls; });
        EXPECT_EQ (calls, 0);
    }

    std::vector<uint64_t> wide;
    r.reader.readList<std::tuple<uint64_t, uint8_t>> (7, [&] (size_t, const auto& item) { wide.push_back (std::get<0> (item)); });
    EXPECT_EQ (wide, (std::vector<uint64_t> { 0, 0x123456789abcdef0ull }));

    std::vector<int> devs;
    r.reader.readList<std::tuple<juce::String, uint8_t>> (6, [&] (size_t, const auto& item) { devs.push_back (std::get<1> (item)); });
    EXPECT_EQ (devs, (std::vector<int> { 0, 2, 3 }));

    auto readMissing = [&] { r.reader.readList<std::tuple<uint8_t>> (99, [] (size_t, const auto&) {}); };
    EXPECT_THROW (readMissing(), tqk::SerializationElementNotFoundError);
    // Id 1 holds an item list, not a record array, so the reader has to refuse it rather than
    // interpret the bytes as records.
    EXPECT_THROW (r.reader.readArray (1, [] (size_t, auto&) {}), tqk::SerializationElementTypeError);
}

TEST (TqkItemLists, AnItemCutShortIsAFormatError)
{
    // (bool, uint32) items need five bytes; the list holds seven.
    DocumentReader r (documentWithPayload (element (1, 0x20, hex ("07 00 00 00 00 00 00 00 | 01 02 00 00 00 | 01 02"))));
    int calls = 0;
    // Wrapped in a lambda because the comma between the template arguments would split the
    // argument of EXPECT_THROW.
    auto readCut = [&] { r.reader.readList<std::tuple<bool, uint32_t>> (1, [&] (size_t, const auto&) { ++calls; }); };
    EXPECT_THROW (readCut(), tqk::SerializationFormatError);
    // The first item, true and 2, uses five of the seven bytes and is handed over before the
    // error. A caller must therefore expect some items to have arrived when the exception comes.
    EXPECT_EQ (calls, 1);
}

TEST (TqkRecordArrays, RecordsOfNineOneByteFields)
{
    auto ids = tqksample::recordFieldIds();
    auto doc = writeDocument ([&] (Writer& w)
    {
        w.writeArray (1u, 32, [&] (size_t r, tqk::RecordWriter& record)
        {
            // Written in reverse id order, so the sorted lookup is exercised.
            for (size_t f = 9; f-- > 0;)
                record.write (ids[f], (uint8_t) (r + f));
        });
    });

    DocumentReader r (doc);
    auto info = r.reader.findElement (1);
    ASSERT_TRUE (info.has_value());
    // Each record takes an 8-byte length and nine fields of 10 bytes, 98 bytes in all, so the
    // array is 32 * 98 = 3136 bytes long.
    EXPECT_EQ (info->length, 32u * (8u + 9u * 10u));

    size_t records = 0;
    r.reader.readArray (1, [&] (size_t index, tqk::RecordReader& record)
    {
        EXPECT_EQ (index, records++);
        EXPECT_EQ (record.getNumFields(), 9u);
        for (size_t f = 0; f < 9; ++f)
            EXPECT_EQ (record.readOr<uint8_t> (ids[f], 0), index + f);
        // An id the record does not have gives the fallback value and no exception.
        EXPECT_EQ (record.readOr<uint8_t> (0xFFu, 77), 77);
    });
    // The checks above sit inside the callback and would pass unnoticed if it were never called,
    // so the number of calls is checked too.
    EXPECT_EQ (records, 32u);
}

TEST (TqkRecordArrays, FieldKindsEmptyRecordsAndExtraFields)
{
    auto doc = writeDocument ([] (Writer& w)
    {
        w.writeArray (1u, 3, [] (size_t r, tqk::RecordWriter& record)
        {
            // A record without fields still takes its place in the array: it is delivered with
            // index 1, and the record after it keeps index 2.
            if (r == 1)
                return;   // an empty record

            record.write (1u, true);
            record.write (2u, (int8_t) -5);
            record.write (3u, "name");
            record.write (4u, std::vector<juce::String> { "x", "y" });
            record.write (5u, (uint8_t) 99);   // a field no consumer reads
        });
    });

    DocumentReader r (doc);
    std::vector<size_t> seen;
    r.reader.readArray (1, [&] (size_t index, tqk::RecordReader& record)
    {
        seen.push_back (index);
        bool empty = index == 1;
        // The fallbacks differ from the written values, so the result tells whether a field was
        // found: true, -5 and "name" in records 0 and 2, the fallbacks in record 1.
        EXPECT_EQ (record.readOr<bool> (1u, false), ! empty);
        EXPECT_EQ (record.readOr<int8_t> (2u, 0), empty ? 0 : -5);
        EXPECT_EQ (record.readOr<juce::String> (3u, {}), empty ? "" : "name");
        EXPECT_EQ (record.readOr<std::vector<juce::String>> (4u, {}).size(), empty ? 0u : 2u);
        EXPECT_THROW (record.readOr<uint8_t> (Reader::ElementPath(), 0), tqk::SerializationElementIdError);
        if (! empty)
        {
            // The fallback stands in for a missing field only. Field 3 exists but holds text, so
            // asking for a number throws.
            EXPECT_THROW (record.readOr<uint8_t> (3u, 0), tqk::SerializationElementTypeError);
        }
    });
    EXPECT_EQ (seen, (std::vector<size_t> { 0, 1, 2 }));
}

TEST (TqkRecordArrays, RecordAndFieldLengthsAreChecked)
{
    // The first 8 bytes give the array's length, and each record then starts with its own. In the
    // third case 0x13 = 19 covers an 8-byte length and an 11-byte record, whose field claims 5
    // bytes while 3 are left. The length 2^64-1 would wrap round if it were added to a position,
    // so it has to be compared with the bytes remaining.
    const std::vector<std::pair<const char*, Bytes>> cases {
        { "record longer than the array", element (1, 0x18, hex ("08 00 00 00 00 00 00 00 | 09 00 00 00 00 00 00 00")) },
        { "record length 2^64-1", element (1, 0x18, hex ("08 00 00 00 00 00 00 00 | FF FF FF FF FF FF FF FF")) },
        { "field longer than its record", element (1, 0x18, hex ("13 00 00 00 00 00 00 00 | 0B 00 00 00 00 00 00 00 | 01 00 00 00 05 00 00 00 02 01 02")) },
        { "array cut inside a record length", element (1, 0x18, hex ("04 00 00 00 00 00 00 00 | 00 00 00 00")) },
    };

    for (auto& [name, bytes] : cases)
    {
        DocumentReader r (documentWithPayload (bytes));
        EXPECT_THROW (r.reader.readArray (1, [] (size_t, auto&) {}), tqk::SerializationFormatError) << name;
    }
}

//==============================================================================
TEST (TqkReader, SameIdSiblingsFollowTheCache)
{
    // Id 1 occurs twice at each level, with 10 and 11 in the root and 20 and 21 in container 5, so
    // the value read shows which sibling was found.
    auto doc = writeDocument ([] (Writer& w)
    {
        w.write (1u, (uint8_t) 10);
        w.write (2u, (uint8_t) 0);
        w.write (1u, (uint8_t) 11);
        auto c = w.beginElement (5u);
        c.write (1u, (uint8_t) 20);
        c.write (3u, (uint8_t) 0);
        c.write (1u, (uint8_t) 21);
        c.write (4u, (uint8_t) 0);
    });

    // The cache keeps the place last seen for an id. Once a scan has passed both siblings, a
    // lookup gives the later one.
    DocumentReader cached (doc);
    EXPECT_EQ (cached.reader.read<uint8_t> (1), 11);   // the root is scanned at construction

    auto child = cached.reader.openContainer (5);
    EXPECT_EQ (child.read<uint8_t> (1), 20);           // the scan stops at the first
    EXPECT_EQ (child.read<uint8_t> (4), 0);            // this scan passes the later one
    EXPECT_EQ (child.read<uint8_t> (1), 21);

    // Without the cache each lookup searches from the container's start, so the first sibling is
    // found, whatever was read before.
    DocumentReader uncached (doc, Reader::Caching::uncached);
    EXPECT_EQ (uncached.reader.read<uint8_t> (1), 10);
    auto child2 = uncached.reader.openContainer (5);
    EXPECT_EQ (child2.read<uint8_t> (4), 0);
    EXPECT_EQ (child2.read<uint8_t> (1), 20);
}

TEST (TqkReader, NestedCheckBytesAreNotRecomputedAndMissesRescan)
{
    auto doc = writeDocument ([] (Writer& w) { auto c = w.beginElement (5u); c.write (1u, (uint8_t) 3); });
    // The document's header takes 18 bytes. The container's own header follows with 4 bytes of id,
    // 1 of kind and 8 of length, which puts the check byte at offset 13. The XOR with a value
    // other than zero is certain to change it.
    doc[18 + 13] ^= 0x55;   // the nested container's check byte

    DocumentReader r (doc);
    auto child = r.reader.openContainer (5);
    EXPECT_EQ (child.read<uint8_t> (1), 3);
    // Asked twice on purpose: the first miss scans to the container's end, and the second must
    // again come back empty and not fail on what the first left behind.
    EXPECT_FALSE (child.findElement (9).has_value());
    EXPECT_FALSE (child.findElement (9).has_value());
}

TEST (TqkReader, ReadersOfOneStreamCanBeUsedInTurn)
{
    auto doc = tqksample::makeProjectState (2, 1);
    DocumentReader r (toBytes (doc));
    // These readers and the root all move the position of one stream. They are opened first and
    // read in mixed order afterwards, so each read has to seek to its own place.
    auto t0 = r.reader.openContainer (tqksample::trackIds[0]);
    auto t1 = r.reader.openContainer (tqksample::trackIds[1]);
    auto dice = t1.openContainer (0x33000001u);

    EXPECT_EQ (t0.read<juce::String> (0x96E382A7u), "Factory Samples/Kicks/Kick 0.flac");
    EXPECT_EQ (dice.read<juce::Range<int>> (0x33000003u), juce::Range<int> (36, 72));
    EXPECT_EQ (t1.read<int32_t> (0x11000002u), -18);
    EXPECT_EQ (r.reader.read<juce::String> ({ 0x667ABD64u, 0x88000001u }), "learn");
    EXPECT_EQ (r.reader.read<int32_t> (0x55000008u), 0x40009);

    // Through a buffered file stream, the way loaders read files.
    auto file = juce::File::createTempFile ("tqx");
    ASSERT_TRUE (file.replaceWithData (doc.getData(), doc.getSize()));
    {
        // release() hands the file stream over, and the last argument makes the buffered stream
        // delete it. The inner scope closes the file before it is deleted below.
        juce::BufferedInputStream in (file.createInputStream().release(), 1024, true);
        Reader reader (in);
        EXPECT_EQ (reader.openContainer (0x1D7560DAu).openContainer (0x77000000u)
                       .openContainer (tqksample::trackIds[1]).read<juce::String> (0x96E382A7u),
                   "Factory Samples/Kicks/Kick 2.flac");
    }
    file.deleteFile();
}

// A text property of a document in memory is decoded where it lies; it must give what the
// decoding through a stream gives, text or error, for every shape of payload.
TEST (TqkReader, TextInMemoryDecodesAsThroughAStream)
{
    // The first payload byte gives the width of the length field, 1, 2, 4 or 8 bytes. The length
    // follows with its low byte first, then the text: 02 | 03 00 | x y z. The other entries break
    // one of these parts, or the UTF-8 of the text.
    const struct { const char* name; Bytes payload; } cases[]
    {
        { "empty text", { 0x01, 0x00 } },
        { "plain", { 0x01, 0x03, 'a', 'b', 'c' } },
        { "two-byte length", { 0x02, 0x03, 0x00, 'x', 'y', 'z' } },
        { "four-byte length", { 0x04, 0x02, 0x00, 0x00, 0x00, 'h', 'i' } },
        { "eight-byte length", { 0x08, 0x01, 0, 0, 0, 0, 0, 0, 0, 'q' } },
        { "unknown width", { 0x03, 0x02, 'n', 'o' } },
        { "width zero", { 0x00 } },
        { "no payload", {} },
        { "length cut short", { 0x02, 0x05 } },
        { "length past the bytes", { 0x01, 0x09, 'a' } },
        { "huge length", { 0x08, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f } },
        { "bytes after the text", { 0x01, 0x01, 'a', 'z', 'z' } },
        { "a zero byte inside", { 0x01, 0x03, 'a', 0x00, 'b' } },
        { "invalid UTF-8", { 0x01, 0x04, 'a', 0xff, 0xc3, 'b' } },
        { "two-byte character", { 0x01, 0x02, 0xc3, 0xa9 } },
        { "overlong form", { 0x01, 0x02, 0xc0, 0xaf } },
    };

    constexpr uint32_t textId = 0x5A000001u;

    // The error's text is kept as well, so two readings that both fail but for different reasons
    // do not count as equal.
    struct Outcome
    {
        bool threw = false;
        std::string error;
        juce::String text;
    };

    auto readWith = [] (juce::InputStream& in)
    {
        // The reader is built inside the try block too, because its construction already scans the
        // root and may throw.
        try
        {
            Reader reader (in);
            return Outcome { false, {}, reader.read<juce::String> (textId) };
        }
        catch (const tqk::SerializationError& e)
        {
            return Outcome { true, e.what(), {} };
        }
    };

    for (const auto& c : cases)
    {
        // A property header (id, kind, size, string code), then the payload.
        Bytes element;
        // The id fills bytes 0 to 3, the kind byte 4, the size bytes 5 to 8 and the string code
        // byte 9. The size counts the payload alone, so "plain" stores 5.
        uint8_t header[10];
        tqk::SerializationV2Detail::storeLE32 (header, textId);
        header[4] = 0x11;
        tqk::SerializationV2Detail::storeLE32 (header + 5, (uint32_t) c.payload.size());
        header[9] = 16;
        element.insert (element.end(), header, header + 10);
        element.insert (element.end(), c.payload.begin(), c.payload.end());
        const auto doc = documentWithPayload (element);

        juce::MemoryInputStream memory (doc.data(), doc.size(), false);
        // The wrapper hides the memory stream from the reader, which then has to fetch the same
        // bytes through ordinary stream reads.
        juce::BufferedInputStream buffered (new juce::MemoryInputStream (doc.data(), doc.size(), false), 16, true);
        const auto inPlace = readWith (memory);
        const auto streamed = readWith (buffered);

        // No expected result is listed per case; the two ways are only compared with each other. A
        // change to the decoding has to be made in both.
        EXPECT_EQ (inPlace.threw, streamed.threw) << c.name;
        EXPECT_EQ (inPlace.error, streamed.error) << c.name;
        EXPECT_EQ (inPlace.text.toStdString(), streamed.text.toStdString()) << c.name;
    }
}
