#pragma once

// Reads every element of an element-tree document in every way the API
// offers. Used by the damaged-document tests and by the fuzz targets: each
// call may end in a tqk::SerializationError (caught here, one call at a time)
// but in nothing else.

#include "tqkElementTree.h"
#include "tqkReader.h"

#include <set>
#include <tuple>
#include <vector>

namespace tqkwalk
{

template <typename Fn>
inline bool tolerate (Fn&& fn)
{
    try
    {
        fn();
        return true;
    }
    catch (const tqk::SerializationError&)
    {
        return false;
    }
}

inline void readAllFields (tqk::RecordReader& record, const std::vector<uint32_t>& ids)
{
    for (auto id : ids)
    {
        tolerate ([&] { (void) record.readOr<bool> (id, false); });
        tolerate ([&] { (void) record.readOr<uint8_t> (id, 0); });
        tolerate ([&] { (void) record.readOr<int8_t> (id, 0); });
        tolerate ([&] { (void) record.readOr<juce::String> (id, {}); });
        tolerate ([&] { (void) record.readOr<std::vector<juce::String>> (id, {}); });
    }
}

inline void readElement (tqk::Reader& reader, const tqk::Reader::ElementInfo& info, const std::vector<uint32_t>& fieldIds)
{
    using Kind = tqk::SerializationV2Detail::ElementKind;
    const auto id = info.id;

    // One read of another kind for every element, then the reads of its own kind.
    tolerate ([&] { (void) reader.readOr<uint8_t> (id, 0); });

    using Code = tqk::SerializationV2Detail::ValueCode;

    // Reads whose kind and code differ only give their defaults; the reads of
    // the element's own code decode whatever its size and payload are.
    tolerate ([&] { (void) reader.readOr<float> (id, 0.0f); });
    tolerate ([&] { (void) reader.readOr<juce::String> (id, {}); });

    switch (info.kind)
    {
        case Kind::smallProperty:
            if (info.code == Code::boolean)              tolerate ([&] { (void) reader.read<bool> (id); });
            else if (info.code == Code::signedInteger)   { tolerate ([&] { (void) reader.read<int8_t> (id); });
                                                           tolerate ([&] { (void) reader.read<int32_t> (id); }); }
            else if (info.code == Code::unsignedInteger) tolerate ([&] { (void) reader.read<uint16_t> (id); });
            else if (info.code == Code::enumeration)     tolerate ([&] { (void) reader.read<Code> (id); });
            break;

        case Kind::property:
            if (info.code == Code::floatingPoint)        { tolerate ([&] { (void) reader.read<float> (id); });
                                                           tolerate ([&] { (void) reader.read<double> (id); }); }
            else if (info.code == Code::stringList)      { tolerate ([&] { (void) reader.read<std::vector<juce::String>> (id); });
                                                           tolerate ([&] { (void) reader.read<std::set<juce::String>> (id); }); }
            else if (info.code == Code::custom)          tolerate ([&] { (void) reader.read<juce::Range<int>> (id); });
            else if (info.code == Code::rawBytes)        { tolerate ([&] { std::array<uint8_t, 9> raw {}; (void) reader.readRawIfPresent (id, raw); });
                                                           tolerate ([&] { std::array<uint8_t, 3> raw {}; reader.readRaw (id, raw); }); }
            break;

        case Kind::itemList:
            tolerate ([&] { reader.readList<std::tuple<bool, uint32_t>> (id, [] (size_t, const auto&) {}); });
            tolerate ([&] { reader.readList<std::tuple<juce::String>> (id, [] (size_t, const auto&) {}); });
            tolerate ([&] { reader.readList<std::tuple<uint8_t, uint8_t>> (id, [] (size_t, const auto&) {}); });
            tolerate ([&] { reader.readList<std::tuple<juce::String, uint8_t>> (id, [] (size_t, const auto&) {}); });
            tolerate ([&] { reader.readList<std::tuple<uint16_t, uint8_t, bool, bool>> (id, [] (size_t, const auto&) {}); });
            break;

        case Kind::recordArray:
            tolerate ([&] { reader.readArray (id, [&] (size_t, tqk::RecordReader& r) { readAllFields (r, fieldIds); }); });
            break;

        case Kind::container:
        case Kind::block:
            break;
    }
}

/** Walks a reader's container and, up to maxDepth, every child container;
    at most maxElements elements of each container are read. */
inline void walkReader (tqk::Reader& reader, const std::vector<uint32_t>& fieldIds, int maxDepth = 20, size_t maxElements = 256)
{
    std::vector<tqk::Reader::ElementInfo> elements;

    if (! tolerate ([&] { reader.forEachElement ([&] (const auto& info) { elements.push_back (info); }); }))
        return;

    if (elements.size() > maxElements)
        elements.resize (maxElements);

    for (auto& info : elements)
    {
        readElement (reader, info, fieldIds);

        if (maxDepth > 0 && info.kind == tqk::SerializationV2Detail::ElementKind::container)
        {
            tolerate ([&]
            {
                if (auto child = reader.findChild (info.id))
                    walkReader (*child, fieldIds, maxDepth - 1, maxElements);
            });
        }
    }

    tolerate ([&] { (void) reader.readOr<uint8_t> (0x12345678u, 7); });
}

/** Opens a document with both reader kinds, over a memory stream (read in place) and over
    another seekable stream (read through the stream), and walks it; false when the
    document was refused at construction. */
inline bool walkDocument (const void* data, size_t size, const std::vector<uint32_t>& fieldIds)
{
    bool constructed = false;

    for (auto caching : { tqk::Reader::Caching::cached, tqk::Reader::Caching::uncached })
    {
        for (bool inPlace : { true, false })
        {
            juce::MemoryInputStream memory (data, size, false);
            juce::BufferedInputStream buffered (memory, 64);
            juce::InputStream& in = inPlace ? static_cast<juce::InputStream&> (memory) : buffered;

            tolerate ([&]
            {
                tqk::Reader reader (in, caching);
                constructed = true;

                // Every lookup of the uncached reader rescans: it walks less.
                if (caching == tqk::Reader::Caching::cached)
                    walkReader (reader, fieldIds);
                else
                    walkReader (reader, fieldIds, 1, 16);
            });
        }
    }

    return constructed;
}

inline void walkNode (tqk::SerializationV2Detail::ElementTree::Node& node, int maxDepth)
{
    for (size_t i = 0; i < node.children.size(); ++i)
    {
        auto id = node.children[i].id;
        tolerate ([&] { (void) node.read<uint8_t> (id); });
        tolerate ([&] { std::array<uint8_t, 3> raw {}; node.readRaw (id, raw); });
        tolerate ([&] { (void) node.read<juce::String> (id); });

        if (maxDepth > 0)
            tolerate ([&] { walkNode (node.child (id), maxDepth - 1); });
    }
}

/** Loads the document as an element tree, expands it, edits the first string
    it meets and writes it back; the result must load again. */
inline void walkElementTree (const void* data, size_t size)
{
    tolerate ([&]
    {
        juce::MemoryInputStream in (data, size, false);
        tqk::SerializationV2Detail::ElementTree tree (in);
        walkNode (tree.node(), 16);

        for (auto& e : tree.node().children)
            if (e.kind == tqk::SerializationV2Detail::ElementKind::property
                && e.code == tqk::SerializationV2Detail::ValueCode::string)
            {
                tree.replace (e.id, juce::String ("replaced"));
                break;
            }

        juce::MemoryOutputStream out;
        if (! tree.writeDocument (out))
            std::abort();

        // What the tree wrote must always load again.
        try
        {
            juce::MemoryInputStream again (out.getData(), out.getDataSize(), false);
            tqk::SerializationV2Detail::ElementTree reread (again);
        }
        catch (...)
        {
            std::abort();
        }
    });
}

} // namespace tqkwalk
