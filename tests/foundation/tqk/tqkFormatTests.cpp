/*
 * Pins down the byte layout of a tagged binary document and how its reader treats bytes that break
 * it. Some tests let a writer callback produce a document, then compare its bytes with hex or read
 * them back by type. Others build elements by hand, to get sizes and kinds that are wrong. A
 * cached reader scans the top level when constructed and reports damage there, while an uncached
 * one reports it at lookup. Typed reads throw on absence or another type; readOr gives its default
 * for those, but still throws on an impossible size.
 */
#include "TqkTestBytes.h"

using namespace tqktest;
using tqk::Reader;
using tqk::Writer;

//==============================================================================
TEST (TqkFormat, EmptyDocumentIsEighteenBytes)
{
    // The inner braces end the writer before the bytes are looked at, so the document is complete
    // by then.
    juce::MemoryOutputStream out;
    { Writer root (out); }

    // The header takes 4 tag bytes, 4 id bytes, 1 kind byte, 8 size bytes and 1 check byte. The
    // size counts only what follows the header, so it is 0 here.
    EXPECT_EQ (toHex (toBytes (out)), toHex (hex ("74 71 73 74 | 00 00 00 00 | 00 | 00 00 00 00 00 00 00 00 | 2F")));

    DocumentReader doc (toBytes (out));
    // A document without elements is valid: lookups come back empty and readOr gives its default,
    // with no exception.
    EXPECT_FALSE (doc.reader.findElement (0xB07E25AA).has_value());
    EXPECT_EQ (doc.reader.readOr<uint8_t> (1, 9), 9);
    EXPECT_FALSE (doc.reader.findChild (1).has_value());
}

TEST (TqkFormat, WorkedExampleBoolProperty)
{
    auto doc = writeDocument ([] (Writer& w) { w.write (0xB07E25AAu, true); });
    // The root size is 8: the element's 4 id bytes in little-endian order, then one byte each for
    // kind, value size, type code and value.
    EXPECT_EQ (toHex (doc), toHex (hex ("74 71 73 74 | 00 00 00 00 | 00 | 08 00 00 00 00 00 00 00 | 96 | AA 25 7E B0 | 10 | 01 | 00 | 01")));

    DocumentReader r (doc);
    EXPECT_TRUE (r.reader.read<bool> (0xB07E25AAu));
}

TEST (TqkFormat, WorkedExampleNestedContainer)
{
    auto doc = writeDocument ([] (Writer& w)
    {
        // The container stays open while c lives; the end of the lambda closes it.
        auto c = w.beginElement (0xEF98A0FBu);
        c.write (0xFD7EC41Cu, (uint8_t) 5);
    });

    auto expected = hex ("74 71 73 74 | 00 00 00 00 | 00 | 16 00 00 00 00 00 00 00 | 1F"
                         "FB A0 98 EF | 00 | 08 00 00 00 00 00 00 00 | C6"
                         "1C C4 7E FD | 10 | 01 | 02 | 05");
    // 22 bytes (hex 16) follow the root header: 14 for the container's own header, which has no
    // tag, and 8 for the property inside. With the root's 18 that makes 40.
    EXPECT_EQ (doc.size(), 40u);
    EXPECT_EQ (toHex (doc), toHex (expected));

    DocumentReader r (doc);
    EXPECT_EQ (r.reader.openContainer (0xEF98A0FBu).read<uint8_t> (0xFD7EC41Cu), 5);
    // A path read gives the same result as opening the container and reading from it.
    EXPECT_EQ (r.reader.read<uint8_t> ({ 0xEF98A0FBu, 0xFD7EC41Cu }), 5);
}

TEST (TqkFormat, RootIdOtherThanZeroIsAccepted)
{
    // Puts a normal payload behind a root header with another id, which must not affect lookups
    // inside.
    auto payload = payloadOf (writeDocument ([] (Writer& w) { w.write (7u, (uint8_t) 3); }));
    DocumentReader r (documentWithPayload (payload, 0x12345678));
    EXPECT_EQ (r.reader.read<uint8_t> (7), 3);
}

TEST (TqkFormat, DamagedRootHeaderIsRefused)
{
    auto doc = writeDocument ([] (Writer& w) { w.write (0xB07E25AAu, true); });

    // Offsets 4 to 17 are the id, kind, size and check byte; the tag before them has its own test
    // below. One flipped bit must be caught in each, also in the id, whose value is otherwise
    // free, and in the check byte itself.
    for (size_t i = 4; i < 18; ++i)
    {
        auto damaged = doc;
        damaged[i] ^= 0x01;
        juce::MemoryInputStream in (damaged.data(), damaged.size(), false);
        EXPECT_THROW (Reader r (in), tqk::SerializationFormatError) << "byte " << i;
    }
}

TEST (TqkFormat, ShortStreamsAndWrongTagsAreRefused)
{
    auto doc = writeDocument ([] (Writer&) {});

    // Tries every shorter prefix of the document, from an empty stream to one that lacks only the
    // check byte.
    for (size_t n = 0; n < doc.size(); ++n)
    {
        juce::MemoryInputStream in (doc.data(), n, false);
        EXPECT_THROW (Reader r (in), tqk::SerializationFormatError);
    }

    auto wrongTag = doc;
    wrongTag[3] = 'x';
    juce::MemoryInputStream in (wrongTag.data(), wrongTag.size(), false);
    EXPECT_THROW (Reader r (in), tqk::SerializationFormatError);

    // The exact type was checked above; catching the base class shows that the text comes through
    // it as well.
    try { juce::MemoryInputStream in2 (wrongTag.data(), wrongTag.size(), false); Reader r (in2); }
    catch (const tqk::SerializationError& e) { EXPECT_STREQ (e.what(), "wrong format structure"); }
}

TEST (TqkFormat, BytesAfterTheRootAreIgnored)
{
    auto doc = writeDocument ([] (Writer& w) { w.write (3u, juce::String ("abc")); });
    auto longer = doc;
    for (int i = 0; i < 40; ++i)
        longer.push_back ((uint8_t) (0xA0 + i));

    DocumentReader r (longer);
    EXPECT_EQ (r.reader.read<juce::String> (3), "abc");
    // The root's size marks the end of the document, so this lookup must stop there and not take
    // the 40 extra bytes for more elements.
    EXPECT_FALSE (r.reader.findElement (4).has_value());
}

TEST (TqkFormat, KindOutsideTheTableIsATypeError)
{
    // At the top level the scan at construction meets it; in a child, the lookup.
    auto doc = documentWithPayload (element (5, 0x42, hex ("00 00 00 00")));
    juce::MemoryInputStream in (doc.data(), doc.size(), false);
    EXPECT_THROW (Reader r (in), tqk::SerializationElementTypeError);

    DocumentReader uncached (doc, Reader::Caching::uncached);
    // Id 6 is absent, so the search has to step over element 5, and it needs a known kind to do
    // that.
    EXPECT_THROW (uncached.reader.findElement (6), tqk::SerializationElementTypeError);

    auto inner = element (5, 0x42, hex ("00 00 00 00"));
    auto container = concat ({ hex ("09 00 00 00 00"), Bytes (8, 0) });
    // The size sits at offset 5, behind 4 id bytes and 1 kind byte.
    tqk::SerializationV2Detail::storeLE64 (container.data() + 5, inner.size());
    // Computed once the size is in place, because the check byte depends on it. With a wrong one
    // the header itself would be at fault, not the kind inside.
    container.push_back (tqk::SerializationV2Detail::computeCheckByte (container.data()));
    DocumentReader nested (documentWithPayload (concat ({ container, inner })));
    // Opening succeeds, as the scan at construction does not look inside containers.
    auto child = nested.reader.openContainer (9);
    EXPECT_THROW (child.findElement (6), tqk::SerializationElementTypeError);
}

TEST (TqkFormat, ErrorTexts)
{
    EXPECT_STREQ (tqk::SerializationFormatError().what(), "wrong format structure");
    EXPECT_STREQ (tqk::SerializationElementIdError().what(), "wrong element id");
    EXPECT_STREQ (tqk::SerializationElementNotFoundError().what(), "element not found");
    EXPECT_STREQ (tqk::SerializationElementTypeError().what(), "element type error");

    using R = tqk::SerializationElementTypeError::Reason;
    // A reason changes only the text. The exception type stays the same, so a handler for it
    // catches these too.
    EXPECT_STREQ (tqk::SerializationElementTypeError (R::wrongPropertySize).what(), "wrong property size");
    EXPECT_STREQ (tqk::SerializationElementTypeError (R::compressedAsUncompressed).what(), "reading compressed as uncompressed");
    EXPECT_STREQ (tqk::SerializationElementTypeError (R::uncompressedAsCompressed).what(), "reading uncompressed as compressed");
}

//==============================================================================
struct EncodingCase
{
    const char* name;
    std::function<void (Writer&)> write;
    const char* elementHex;   // the element's bytes after the id
};

TEST (TqkTypedProperties, EncodingsByteForByte)
{
    // Kind 10 has a one-byte size before the type code, kind 11 a four-byte one; neither size
    // counts the type code. Signed 32-bit integers take the fewest of 1, 2 or 4 bytes that keep
    // the value: 127 fits in one, 128 needs two because 80 alone would read back as -128, and
    // 32768 needs four. Strings carry their own prefix, a width byte and then the length, so "ab"
    // is 01 02 61 62, with size 4.
    const std::vector<EncodingCase> cases {
        { "bool false",      [] (Writer& w) { w.write (1u, false); },                 "10 01 00 00" },
        { "uint8 200",       [] (Writer& w) { w.write (1u, (uint8_t) 200); },         "10 01 02 C8" },
        { "int8 -2",         [] (Writer& w) { w.write (1u, (int8_t) -2); },           "10 01 01 FE" },
        { "enum8",           [] (Writer& w) { w.write (1u, tqksample::Mode::volume); },"10 01 04 03" },
        { "varint32 127",    [] (Writer& w) { w.write (1u, (int32_t) 127); },         "10 01 01 7F" },
        { "varint32 128",    [] (Writer& w) { w.write (1u, (int32_t) 128); },         "10 02 01 80 00" },
        { "varint32 -129",   [] (Writer& w) { w.write (1u, (int32_t) -129); },        "10 02 01 7F FF" },
        { "varint32 32768",  [] (Writer& w) { w.write (1u, (int32_t) 32768); },       "10 04 01 00 80 00 00" },
        { "varint32 -1",     [] (Writer& w) { w.write (1u, (int32_t) -1); },          "10 01 01 FF" },
        { "varuint16 255",   [] (Writer& w) { w.write (1u, (uint16_t) 255); },        "10 01 02 FF" },
        { "varuint16 256",   [] (Writer& w) { w.write (1u, (uint16_t) 256); },        "10 02 02 00 01" },
        { "float32 1",       [] (Writer& w) { w.write (1u, 1.0f); },                  "11 04 00 00 00 03 00 00 80 3F" },
        { "float64 -2",      [] (Writer& w) { w.write (1u, -2.0); },                  "11 08 00 00 00 03 00 00 00 00 00 00 00 C0" },
        { "empty string",    [] (Writer& w) { w.write (1u, juce::String()); },        "11 02 00 00 00 10 01 00" },
        { "string",          [] (Writer& w) { w.write (1u, "ab"); },                  "11 04 00 00 00 10 01 02 61 62" },
        { "utf-8 string",    [] (Writer& w) { w.write (1u, juce::String (juce::CharPointer_UTF8 ("\xc3\xa9"))); }, "11 04 00 00 00 10 01 02 C3 A9" },
        { "string list",     [] (Writer& w) { w.write (1u, std::vector<juce::String> { "a", "" }); }, "11 07 00 00 00 12 01 02 01 01 61 01 00" },
        { "intRange",        [] (Writer& w) { w.write (1u, juce::Range<int> (-1, 4)); }, "11 08 00 00 00 80 FF FF FF FF 04 00 00 00" },
        { "raw<3>",          [] (Writer& w) { w.writeRaw (1u, std::array<uint8_t, 3> { 1, 2, 255 }); }, "11 03 00 00 00 13 01 02 FF" },
        { "raw<9> step",     [] (Writer& w) { w.writeRaw (1u, tqksample::Step { 1, 2, 60, 4, 100, -1, 0, 7, 9 }); },
                                                                                      "11 09 00 00 00 13 01 02 3C 04 64 FF 00 07 09" },
    };

    for (auto& c : cases)
    {
        auto payload = payloadOf (writeDocument (c.write));
        // Each case writes under id 1, stored as 01 00 00 00, so the table can leave the id out.
        Bytes expected = concat ({ hex ("01 00 00 00"), hex (c.elementHex) });
        EXPECT_EQ (toHex (payload), toHex (expected)) << c.name;
    }
}

TEST (TqkTypedProperties, LongStringsAndListsUseTwoByteWidths)
{
    auto text = juce::String::repeatedString ("x", 300);
    auto payload = payloadOf (writeDocument ([&] (Writer& w) { w.write (1u, text); }));
    // Ten bytes come before the string's prefix: 4 id, 1 kind, 4 size, 1 type code. The prefix is
    // a width of 2 and the length 300 as 2C 01, so the stored size is 303, or 2F 01.
    ASSERT_EQ (payload.size(), 10u + 3u + 300u);
    EXPECT_EQ (toHex (Bytes (payload.begin() + 5, payload.begin() + 13)), "2F 01 00 00 10 02 2C 01");

    std::vector<juce::String> list (300, "s");
    auto listPayload = payloadOf (writeDocument ([&] (Writer& w) { w.write (1u, list); }));
    EXPECT_EQ (toHex (Bytes (listPayload.begin() + 10, listPayload.begin() + 13)), "02 2C 01");

    // The list comes first, so the string is found only if the list's size is right: 3 prefix
    // bytes and 300 strings of 3 bytes each, 903 in all.
    DocumentReader r (writeDocument ([&] (Writer& w) { w.write (1u, list); w.write (2u, text); }));
    EXPECT_EQ (r.reader.read<std::vector<juce::String>> (1).size(), 300u);
    EXPECT_EQ (r.reader.read<juce::String> (2), text);
}

TEST (TqkTypedProperties, EveryKindReadsBackAsWritten)
{
    tqksample::Step step { 1, 90, 62, 12, 110, -20, 1, 3, 5 };
    auto doc = writeDocument ([&] (Writer& w)
    {
        w.write (1u, true);
        w.write (2u, (uint8_t) 255);
        w.write (3u, (int8_t) -128);
        w.write (4u, tqksample::Mode::pan);
        // Below -32768, so this one takes the four-byte form.
        w.write (5u, (int32_t) -40000);
        w.write (6u, (uint16_t) 65535);
        w.write (7u, 0.125f);
        w.write (8u, 1e300);
        w.write (9u, juce::String (juce::CharPointer_UTF8 ("Gro\xc3\x9f")));
        // A std::set is sorted, so "a" is stored before "b" whatever the order here. The vector
        // read of the same element below relies on that.
        w.write (10u, std::set<juce::String> { "b", "a" });
        w.write (11u, juce::Range<int> (3, 9));
        w.writeRaw (12u, step);
    });

    DocumentReader r (doc);
    auto& in = r.reader;
    EXPECT_TRUE (in.read<bool> (1));
    EXPECT_EQ (in.read<uint8_t> (2), 255);
    EXPECT_EQ (in.read<int8_t> (3), -128);
    EXPECT_EQ (in.read<tqksample::Mode> (4), tqksample::Mode::pan);
    EXPECT_EQ (in.read<int32_t> (5), -40000);
    EXPECT_EQ (in.read<uint16_t> (6), 65535);
    EXPECT_EQ (in.read<float> (7), 0.125f);
    EXPECT_EQ (in.read<double> (8), 1e300);
    EXPECT_EQ (in.read<juce::String> (9), juce::String (juce::CharPointer_UTF8 ("Gro\xc3\x9f")));
    EXPECT_EQ (in.read<std::set<juce::String>> (10), (std::set<juce::String> { "a", "b" }));
    EXPECT_EQ (in.read<std::vector<juce::String>> (10), (std::vector<juce::String> { "a", "b" }));
    EXPECT_EQ (in.read<juce::Range<int>> (11), juce::Range<int> (3, 9));

    tqksample::Step back {};
    EXPECT_TRUE (in.readRawIfPresent (12u, back));
    // Step is stored as its nine raw bytes, so comparing memory compares exactly what was written.
    EXPECT_EQ (std::memcmp (&back, &step, sizeof (step)), 0);

    // Shared codes: a one-byte varint32 is an int8, a one-byte varuint16 a uint8.
    EXPECT_EQ (in.read<int32_t> (3), -128);
    // The stored code decides how the byte widens: FF as a uint8 gives 255, while 80 as an int8
    // gives -128.
    EXPECT_EQ (in.read<uint16_t> (2), 255);
}

TEST (TqkTypedProperties, AbsenceAndOtherKindsGiveDefaultsOrErrors)
{
    DocumentReader r (writeDocument ([] (Writer& w)
    {
        w.write (1u, (uint8_t) 4);
        w.write (2u, 1.5f);
        w.write (3u, 2.5);
        // An empty container, closed at the end of the lambda.
        auto c = w.beginElement (4u);
    }));
    auto& in = r.reader;

    EXPECT_EQ (in.readOr<uint8_t> (99, 7), 7);
    EXPECT_THROW (in.read<uint8_t> (99), tqk::SerializationElementNotFoundError);

    // A bool element with the code of a uint8 is another code: default.
    EXPECT_TRUE (in.readOr<bool> (1, true));
    EXPECT_THROW (in.read<bool> (1), tqk::SerializationElementTypeError);

    // A small property where a property is expected, and a container.
    EXPECT_EQ (in.readOr<juce::String> (1, juce::String ("d")), "d");
    EXPECT_EQ (in.readOr<uint8_t> (4, 3), 3);
    EXPECT_THROW (in.read<float> (4), tqk::SerializationElementTypeError);

    // A float32 read of a float64: right code, impossible size.
    EXPECT_THROW (in.readOr<float> (3, 0.0f), tqk::SerializationElementTypeError);
    try { in.readOr<float> (3, 0.0f); } catch (const std::exception& e) { EXPECT_STREQ (e.what(), "wrong property size"); }
    // The other way round, 4 stored bytes cannot fill a double, so readOr throws here too instead
    // of giving its default.
    EXPECT_THROW (in.readOr<double> (2, 0.0), tqk::SerializationElementTypeError);

    // findChild comes back empty for an element that is not a container. openContainer throws
    // instead and tells the causes apart: wrong type for id 1, not found for id 5.
    EXPECT_FALSE (in.findChild (1).has_value());
    EXPECT_TRUE (in.findChild (4).has_value());
    EXPECT_THROW (in.openContainer (1), tqk::SerializationElementTypeError);
    EXPECT_THROW (in.openContainer (5), tqk::SerializationElementNotFoundError);
    // An empty path names no element at all, which counts as an id error and not as a missing
    // element.
    EXPECT_THROW (in.read<uint8_t> (Reader::ElementPath()), tqk::SerializationElementIdError);
    EXPECT_THROW (in.openContainerPath (Reader::ElementPath()), tqk::SerializationElementIdError);
    // The first step decides the error: 1 exists but cannot be entered, 9 does not exist. The top
    // level does have an element 2, but a path must not fall back to it.
    EXPECT_THROW (in.read<uint8_t> ({ 1u, 2u }), tqk::SerializationElementTypeError);
    EXPECT_THROW (in.read<uint8_t> ({ 9u, 2u }), tqk::SerializationElementNotFoundError);

    std::array<uint8_t, 3> raw { 9, 9, 9 };
    // Element 2 holds a float, so its type code does not match. The optional read reports that and
    // leaves the target alone; readRaw throws for the same element.
    EXPECT_FALSE (in.readRawIfPresent (2, raw));
    EXPECT_EQ (raw[0], 9);
    EXPECT_THROW (in.readRaw (2, raw), tqk::SerializationElementTypeError);
}

TEST (TqkTypedProperties, StoredSizesTheKindsAcceptAndRefuse)
{
    using tqk::SerializationElementTypeError;

    // The element's bytes are the whole content of a test document, and check gets a reader opened
    // on it.
    struct SizeCase { const char* name; Bytes element; std::function<void (Reader&)> check; };

    // The rules differ by type. Size 0 reads as 0 for a uint8 and false for a bool, which
    // otherwise looks at its first byte only. A 32-bit integer of size 3 gives 0, but size 5 is
    // refused; its two bytes 00 80 are hex 8000 and sign-extend to -32768. A range needs at least
    // 8 bytes and ignores a ninth, and one that ends before it starts, 10 to 4, collapses to its
    // start.
    const std::vector<SizeCase> cases {
        { "uint8 size 2 throws in readOr", element (1, 0x10, hex ("02 02 05 06")),
          [] (Reader& r) { EXPECT_THROW (r.readOr<uint8_t> (1, 0), SerializationElementTypeError); } },
        { "uint8 size 0 reads 0", element (1, 0x10, hex ("00 02")),
          [] (Reader& r) { EXPECT_EQ (r.readOr<uint8_t> (1, 9), 0); } },
        { "varint32 size 3 reads 0", element (1, 0x10, hex ("03 01 01 02 03")),
          [] (Reader& r) { EXPECT_EQ (r.read<int32_t> (1), 0); } },
        { "varint32 size 5 throws", element (1, 0x10, hex ("05 01 01 02 03 04 05")),
          [] (Reader& r) { EXPECT_THROW (r.readOr<int32_t> (1, 0), SerializationElementTypeError); } },
        { "varint32 two bytes sign-extend", element (1, 0x10, hex ("02 01 00 80")),
          [] (Reader& r) { EXPECT_EQ (r.read<int32_t> (1), -32768); } },
        { "varuint16 size 3 throws", element (1, 0x10, hex ("03 02 01 02 03")),
          [] (Reader& r) { EXPECT_THROW (r.read<uint16_t> (1), SerializationElementTypeError); } },
        { "bool of size 2 reads its first byte", element (1, 0x10, hex ("02 00 00 07")),
          [] (Reader& r) { EXPECT_FALSE (r.read<bool> (1)); } },
        { "bool of size 0 reads false", element (1, 0x10, hex ("00 00")),
          [] (Reader& r) { EXPECT_FALSE (r.readOr<bool> (1, true)); } },
        { "intRange 10..4 is empty at 10", element (1, 0x11, hex ("08 00 00 00 80 0A 00 00 00 04 00 00 00")),
          [] (Reader& r) { EXPECT_EQ (r.read<juce::Range<int>> (1), juce::Range<int> (10, 10)); } },
        { "intRange size 9 is accepted", element (1, 0x11, hex ("09 00 00 00 80 01 00 00 00 02 00 00 00 00")),
          [] (Reader& r) { EXPECT_EQ (r.read<juce::Range<int>> (1), juce::Range<int> (1, 2)); } },
        { "intRange size 7 throws", element (1, 0x11, hex ("07 00 00 00 80 01 00 00 00 02 00 00")),
          [] (Reader& r) { EXPECT_THROW (r.read<juce::Range<int>> (1), SerializationElementTypeError); } },
        { "string cut at a zero byte", element (1, 0x11, hex ("06 00 00 00 10 01 04 61 00 62 63")),
          [] (Reader& r) { EXPECT_EQ (r.read<juce::String> (1), "a"); } },
        { "string prefix of unknown width reads empty", element (1, 0x11, hex ("02 00 00 00 10 03 61")),
          [] (Reader& r) { EXPECT_EQ (r.read<juce::String> (1), ""); } },
        { "string with an eight-byte prefix", element (1, 0x11, hex ("0B 00 00 00 10 08 02 00 00 00 00 00 00 00 68 69")),
          [] (Reader& r) { EXPECT_EQ (r.read<juce::String> (1), "hi"); } },
        { "invalid UTF-8 is replaced", element (1, 0x11, hex ("04 00 00 00 10 01 02 61 FF")),
          [] (Reader& r) { EXPECT_EQ (r.read<juce::String> (1), juce::String (juce::CharPointer_UTF8 ("a\xef\xbf\xbd"))); } },
        { "raw shorter than asked is zero-filled", element (1, 0x11, hex ("02 00 00 00 13 05 06")),
          [] (Reader& r) { std::array<uint8_t, 3> v { 9, 9, 9 }; r.readRaw (1, v); EXPECT_EQ (v, (std::array<uint8_t, 3> { 5, 6, 0 })); } },
        { "a string property of size 0 is passed over by scans; its read is short", element (1, 0x11, hex ("00 00 00 00 10")),
          [] (Reader& r) { EXPECT_THROW (r.read<juce::String> (1), tqk::SerializationFormatError); EXPECT_FALSE (r.findElement (2)); } },
    };

    for (auto& c : cases)
    {
        // The expectations sit inside lambdas and do not name their case, so the trace adds the
        // name to a failure.
        SCOPED_TRACE (c.name);
        // Built outside the check, so an odd size must get past construction and be judged by the
        // read.
        DocumentReader r (documentWithPayload (c.element));
        c.check (r.reader);
    }
}

TEST (TqkTypedProperties, LengthsBeyondTheElementAreRefusedNotAllocated)
{
    using tqk::SerializationFormatError;

    // A bounds check that adds would miss the first case: 9 prefix bytes plus 2^64-1 wrap round to
    // 8, which seems to fit in the 9-byte property. The second length turns negative when held as
    // a signed 64-bit value.
    const std::vector<std::pair<const char*, Bytes>> cases {
        { "string length 2^64-1", element (1, 0x11, hex ("09 00 00 00 10 08 FF FF FF FF FF FF FF FF")) },
        { "string length 2^63",   element (1, 0x11, hex ("09 00 00 00 10 08 00 00 00 00 00 00 00 80")) },
        { "string longer than its property", element (1, 0x11, hex ("03 00 00 00 10 01 05 61")) },
    };

    for (auto& [name, bytes] : cases)
    {
        DocumentReader r (documentWithPayload (bytes));
        EXPECT_THROW (r.reader.read<juce::String> (1), SerializationFormatError) << name;
    }

    // The same for the number of strings in a list, given with an eight-byte or a four-byte prefix
    // and with no strings behind it.
    for (auto count : { "08 FF FF FF FF FF FF FF FF", "08 00 00 00 00 00 00 00 80", "04 FF FF FF FF" })
    {
        auto payload = hex (count);
        auto e = element (1, 0x11, concat ({ hex ("00 00 00 00 12"), payload }));
        // The size was left as zeros because the payloads differ in length, 9 or 5 bytes. Offset 5
        // skips the id and the kind.
        tqk::SerializationV2Detail::storeLE32 (e.data() + 5, (uint32_t) payload.size());
        DocumentReader r (documentWithPayload (e));
        EXPECT_THROW (r.reader.read<std::vector<juce::String>> (1), SerializationFormatError) << count;
        EXPECT_THROW (r.reader.read<std::set<juce::String>> (1), SerializationFormatError) << count;
    }

    for (auto length : { "00 00 00 00 00 00 00 80", "FF FF FF FF FF FF FF FF" })
    {
        // A nested container, an item list and the root itself.
        auto head = hex (std::string ("00 00 00 00 00 ") + length);
        Bytes container = concat ({ hex ("05 00 00 00 00"), hex (length) });
        // The check byte is made to match, so that the length alone is to blame for the refusal.
        container.push_back (tqk::SerializationV2Detail::computeCheckByte (container.data()));
        for (auto& bad : { documentWithPayload (container), documentWithPayload (element (6, 0x20, hex (length))) })
        {
            juce::MemoryInputStream in (bad.data(), bad.size(), false);
            // The scan has to work out where the element ends, so a cached reader already throws
            // at construction.
            EXPECT_THROW (Reader reader (in), SerializationFormatError);

            DocumentReader uncached (bad, Reader::Caching::uncached);
            // Each document holds just one of the ids 5 and 6. The two calls therefore meet the
            // bad length once in the element asked for and once in an element to step over.
            EXPECT_THROW (uncached.reader.findElement (5), SerializationFormatError);
            EXPECT_THROW (uncached.reader.readList<std::tuple<uint8_t>> (6, [] (size_t, const auto&) {}), SerializationFormatError);
        }

        Bytes root { 't', 'q', 's', 't' };
        root.insert (root.end(), head.begin(), head.end());
        // The check byte covers the 13 bytes of id, kind and size in head; the tag is not part of
        // it.
        root.push_back (tqk::SerializationV2Detail::computeCheckByte (head.data()));
        juce::MemoryInputStream in (root.data(), root.size(), false);
        EXPECT_THROW (Reader reader (in), SerializationFormatError);
    }

    // The property claims 4294967295 bytes and has none. Finding it is enough to throw, before a
    // value is read.
    DocumentReader r3 (documentWithPayload (element (7, 0x11, hex ("FF FF FF FF 10"))), Reader::Caching::uncached);
    EXPECT_THROW (r3.reader.findElement (7), SerializationFormatError);
}
