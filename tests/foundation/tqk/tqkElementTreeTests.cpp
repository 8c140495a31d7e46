/*
 * Checks ElementTree, which loads a document, lets single values be replaced and writes the whole
 * document out again. Most edits go through rewrite, and the result is compared byte for byte or
 * read back with tqk::Reader as a second opinion. Nested containers are parsed on request, when
 * child or at reaches them, and unparsed ones are written back as they were. Errors surface as
 * exceptions, either from the constructor for the root level or from the call that reaches the
 * element.
 */
#include "TqkTestBytes.h"

#include "tqkElementTree.h"

using namespace tqktest;
using tqk::Reader;
using tqk::Writer;
using ElementTree = tqk::SerializationV2Detail::ElementTree;

namespace
{
    Bytes rewrite (const Bytes& doc, const std::function<void (ElementTree&)>& edit)
    {
        // The stream keeps no copy of the bytes, so doc has to outlive the tree.
        juce::MemoryInputStream in (doc.data(), doc.size(), false);
        juce::MemoryOutputStream out;
        ElementTree tree (in, out);
        edit (tree);
        EXPECT_TRUE (tree.writeDocument (out));
        return toBytes (out);
    }
}

TEST (TqkElementTree, UnchangedDocumentsComeBackByteForByte)
{
    auto doc = toBytes (tqksample::makeProjectState (8, 3));

    EXPECT_EQ (rewrite (doc, [] (ElementTree&) {}), doc);

    // Expanding every container and recomputing all sizes changes nothing either.
    EXPECT_EQ (rewrite (doc, [] (ElementTree& tree)
    {
        // A std::function held by reference is what lets the lambda call itself. Asking for a
        // child is enough to expand it, so the returned nodes are only used to go deeper.
        std::function<void (ElementTree::Node&)> expand = [&] (ElementTree::Node& node)
        {
            for (auto& e : node.children)
                if (e.kind == tqk::SerializationV2Detail::ElementKind::container)
                    expand (node.child (e.id));
        };
        expand (tree.node());
    }), doc);

    // With the caller's own sequence: updateSizes, tag, writeTo.
    juce::MemoryInputStream in (doc.data(), doc.size(), false);
    juce::MemoryOutputStream out;
    ElementTree tree (in, out);
    tree.updateSizes();
    // writeTo sends the elements to the stream given to the constructor but not the tag, so the
    // caller writes the tag first. The sizes are brought up to date before anything is written.
    out.write ("tqst", 4);
    EXPECT_TRUE (tree.writeTo());
    EXPECT_EQ (toBytes (out), doc);
}

TEST (TqkElementTree, SameIdSiblingsAreAllKeptAndLookupsMatchTheReader)
{
    auto doc = writeDocument ([] (Writer& w)
    {
        // Ids repeat on two levels: 1 occurs twice in the root, and 2 occurs twice inside
        // container 5.
        w.write (1u, juce::String ("first"));
        { auto c = w.beginElement (5u); c.write (2u, (uint8_t) 20); c.write (3u, true); c.write (2u, (uint8_t) 21); }
        w.write (1u, juce::String ("second"));
        w.write (6u, true);
    });

    EXPECT_EQ (rewrite (doc, [] (ElementTree&) {}), doc);

    juce::MemoryInputStream in (doc.data(), doc.size(), false);
    ElementTree tree (in);
    // Both elements with id 1 count, which makes four.
    ASSERT_EQ (tree.node().children.size(), 4u);

    DocumentReader r (doc);
    EXPECT_EQ (tree.read<juce::String> (1), r.reader.read<juce::String> (1));   // "second"
    EXPECT_EQ (tree.child (5).read<uint8_t> (2), r.reader.openContainer (5).read<uint8_t> (2));   // 20

    // The replacement lands on the later of the two elements with id 1, the same one that read
    // returns.
    auto edited = rewrite (doc, [] (ElementTree& t) { t.replace (1u, juce::String ("third")); });
    DocumentReader after (edited);
    EXPECT_EQ (after.reader.read<juce::String> (1), "third");

    // An uncached reader finds the earlier duplicate, which shows that the edit left that one
    // alone.
    DocumentReader uncached (edited, Reader::Caching::uncached);
    EXPECT_EQ (uncached.reader.read<juce::String> (1), "first");
}

TEST (TqkElementTree, ReplacingAStringGrowsEveryEnclosingContainer)
{
    auto doc = writeDocument ([] (Writer& w)
    {
        auto a = w.beginElement (1u);
        a.write (9u, (uint8_t) 1);
        auto b = a.beginElement (2u);
        b.write (3u, juce::String ("0123456789"));
        b.writeRaw (4u, std::array<uint8_t, 3> { 1, 2, 3 });
    });

    auto longText = juce::String::repeatedString ("y", 300);
    auto edited = rewrite (doc, [&] (ElementTree& tree)
    {
        // b is held by value, yet replacing through it changes the tree that rewrite then writes.
        auto b = tree.at ({ 1u, 2u });
        EXPECT_EQ (b.read<juce::String> (3), "0123456789");
        b.replace (3u, longText);
        b.replaceRaw (4u, std::array<uint8_t, 3> { 7, 8, 9 });
    });

    // Ten characters are stored in 2 + 10 bytes and 300 in 3 + 300, so the document grows by 303 -
    // 12 = 291 bytes. The raw value keeps its three bytes, and container lengths take eight bytes
    // whatever their value.
    EXPECT_EQ (edited.size(), doc.size() + (3 + 300) - (2 + 10));

    DocumentReader r (edited);
    EXPECT_EQ (r.reader.read<juce::String> ({ 1u, 2u, 3u }), longText);
    auto info = r.reader.openContainer (1).openContainer (2).findElement (3);
    ASSERT_TRUE (info.has_value());
    EXPECT_EQ (info->size, 303u);
    std::array<uint8_t, 3> tags {};
    r.reader.openContainerPath ({ 1u, 2u }).readRaw (4u, tags);
    EXPECT_EQ (tags, (std::array<uint8_t, 3> { 7, 8, 9 }));

    // Every container check byte was recomputed: the tree verifies them all.
    juce::MemoryInputStream in (edited.data(), edited.size(), false);
    ElementTree again (in);
    EXPECT_EQ (again.at ({ 1u, 2u }).read<juce::String> (3), longText);
}

TEST (TqkElementTree, ErrorsLeaveTheOutputUntouched)
{
    auto doc = writeDocument ([] (Writer& w)
    {
        w.write (1u, (uint8_t) 4);
        w.write (2u, juce::String ("s"));
        w.writeRaw (3u, std::array<uint8_t, 3> { 1, 2, 3 });
        w.write (4u, 1.5);
    });

    juce::MemoryInputStream in (doc.data(), doc.size(), false);
    juce::MemoryOutputStream out;
    ElementTree tree (in, out);

    // Each refused call must leave the tree usable, because the reads further down go to the same
    // object.
    EXPECT_THROW (tree.replace (1u, juce::String ("x")), tqk::SerializationElementTypeError);   // a small property
    EXPECT_THROW (tree.replace (3u, juce::String ("x")), tqk::SerializationElementTypeError);   // another code
    EXPECT_THROW (tree.replace (9u, juce::String ("x")), tqk::SerializationElementNotFoundError);
    EXPECT_THROW (tree.child (2), tqk::SerializationElementTypeError);
    EXPECT_THROW (tree.child (9), tqk::SerializationElementNotFoundError);
    EXPECT_THROW (tree.read<uint8_t> (9), tqk::SerializationElementNotFoundError);
    EXPECT_THROW (tree.read<uint8_t> (2), tqk::SerializationElementTypeError);
    // Element 4 was written as a double, and reading does not narrow it to float.
    EXPECT_THROW (tree.read<float> (4), tqk::SerializationElementTypeError);
    // An empty path names no element, which counts as a bad id rather than a missing element.
    EXPECT_THROW (tree.at (Reader::ElementPath()), tqk::SerializationElementIdError);
    EXPECT_EQ (tree.read<uint8_t> (1), 4);
    std::array<uint8_t, 3> raw {};
    tree.readRaw (3u, raw);
    EXPECT_EQ (raw[2], 3);
    // Loading, reading and refused replacements write nothing; output begins only with
    // writeDocument or writeTo.
    EXPECT_EQ (out.getDataSize(), 0u);
}

TEST (TqkElementTree, DamagedNestedContainersFailOnlyWhenExpanded)
{
    auto doc = writeDocument ([] (Writer& w)
    {
        auto a = w.beginElement (1u);
        auto b = a.beginElement (2u);
        auto c = b.beginElement (3u);
        c.write (4u, true);
    });
    // The root head takes 18 bytes and each container head 14: id 4, kind 1, length 8, check byte
    // 1. Skipping the heads of A and B and then 13 bytes of C's lands on C's check byte, at index
    // 59.
    doc[18 + 14 + 14 + 13] ^= 0x20;   // the check byte of C, inside B, inside A

    juce::MemoryInputStream in (doc.data(), doc.size(), false);
    ElementTree tree (in);
    auto& a = tree.child (1);
    // Expanding B reads the heads of its children, and that is where C's check fails. A opened
    // without trouble because B's own head is intact.
    EXPECT_THROW (a.child (2), tqk::SerializationFormatError);
    // The second attempt fails as well, so a failed expansion is not remembered as done.
    EXPECT_THROW (a.child (2), tqk::SerializationFormatError);
    // With A expanded and B not, the bytes of B are copied as they stand, bad check byte included.
    EXPECT_EQ (rewrite (doc, [] (ElementTree& t) { t.child (1); }), doc);
    EXPECT_EQ (rewrite (doc, [] (ElementTree&) {}), doc);

    // A damaged top-level container is found when the root is read.
    auto top = writeDocument ([] (Writer& w) { auto a2 = w.beginElement (1u); });
    // Index 31 is the check byte of the sole container, directly behind the root head.
    top[18 + 13] ^= 0x01;
    juce::MemoryInputStream in2 (top.data(), top.size(), false);
    EXPECT_THROW (ElementTree t2 (in2), tqk::SerializationFormatError);
}

TEST (TqkElementTree, RefusesBadDocumentsAndHugeLengths)
{
    // In order: a document shorter than its tag, a wrong last letter in the tag, a check byte of
    // 2E where the others have 2F, and a root kind of 0x10 instead of 0.
    for (auto bytes : { hex ("74 71 73"), hex ("74 71 73 78 00 00 00 00 00 00 00 00 00 00 00 00 00 2F"),
                        hex ("74 71 73 74 00 00 00 00 00 00 00 00 00 00 00 00 00 2E"),
                        hex ("74 71 73 74 00 00 00 00 10 00 00 00 00 00 00 00 00 2F") })
    {
        juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
        EXPECT_THROW (ElementTree t (in), tqk::SerializationFormatError);
    }

    // The bytes are little-endian, giving 2^63 and 2^64 - 1. Both turn negative as signed 64-bit
    // values, so a careless comparison with the bytes left could let them pass.
    for (auto length : { "00 00 00 00 00 00 00 80", "FF FF FF FF FF FF FF FF" })
    {
        auto big = documentWithPayload (element (6, 0x20, hex (length)));
        juce::MemoryInputStream in (big.data(), big.size(), false);
        EXPECT_THROW (ElementTree t (in), tqk::SerializationFormatError);

        auto head = hex (std::string ("00 00 00 00 00 ") + length);
        Bytes root { 't', 'q', 's', 't' };
        root.insert (root.end(), head.begin(), head.end());
        // The check byte is computed to match, so it cannot be the reason for the refusal; the
        // root length has to be.
        root.push_back (tqk::SerializationV2Detail::computeCheckByte (head.data()));
        juce::MemoryInputStream in2 (root.data(), root.size(), false);
        EXPECT_THROW (ElementTree t (in2), tqk::SerializationFormatError);
    }

    auto unknownKind = documentWithPayload (element (5, 0x42, hex ("00")));
    juce::MemoryInputStream in3 (unknownKind.data(), unknownKind.size(), false);
    EXPECT_THROW (ElementTree t (in3), tqk::SerializationFormatError);

    // Blocks are kept verbatim.
    auto withBlock = documentWithPayload (element (5, 0x30, hex ("02 00 00 00 00 00 00 00 AB CD")));
    // The eight length bytes say 2, and AB CD is the content.
    EXPECT_EQ (rewrite (withBlock, [] (ElementTree&) {}), withBlock);
}
