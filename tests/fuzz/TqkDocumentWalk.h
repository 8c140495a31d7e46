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
    const auto id = info.id;

    tolerate ([&] { (void) reader.readOr<bool> (id, false); });
    tolerate ([&] { (void) reader.readOr<uint8_t> (id, 0); });
    tolerate ([&] { (void) reader.readOr<int8_t> (id, 0); });
    tolerate ([&] { (void) reader.readOr<int32_t> (id, 0); });
    tolerate ([&] { (void) reader.readOr<uint16_t> (id, 0); });
    tolerate ([&] { (void) reader.read<float> (id); });
    tolerate ([&] { (void) reader.read<double> (id); });
    tolerate ([&] { (void) reader.read<juce::String> (id); });
    tolerate ([&] { (void) reader.read<std::vector<juce::String>> (id); });
    tolerate ([&] { (void) reader.read<std::set<juce::String>> (id); });
    tolerate ([&] { (void) reader.read<juce::Range<int>> (id); });
    tolerate ([&] { std::array<uint8_t, 9> raw {}; (void) reader.readRawIfPresent (id, raw); });
    tolerate ([&] { std::array<uint8_t, 3> raw {}; reader.readRaw (id, raw); });

    tolerate ([&] { reader.readList<std::tuple<bool, uint32_t>> (id, [] (size_t, const auto&) {}); });
    tolerate ([&] { reader.readList<std::tuple<juce::String>> (id, [] (size_t, const auto&) {}); });
    tolerate ([&] { reader.readList<std::tuple<uint8_t, uint8_t>> (id, [] (size_t, const auto&) {}); });
    tolerate ([&] { reader.readList<std::tuple<juce::String, uint8_t>> (id, [] (size_t, const auto&) {}); });
    tolerate ([&] { reader.readList<std::tuple<uint16_t, uint8_t, bool, bool>> (id, [] (size_t, const auto&) {}); });

    tolerate ([&] { reader.readArray (id, [&] (size_t, tqk::RecordReader& r) { readAllFields (r, fieldIds); }); });
}

/** Walks a reader's container and, up to maxDepth, every child container. */
inline void walkReader (tqk::Reader& reader, const std::vector<uint32_t>& fieldIds, int maxDepth = 20)
{
    std::vector<tqk::Reader::ElementInfo> elements;

    if (! tolerate ([&] { reader.forEachElement ([&] (const auto& info) { elements.push_back (info); }); }))
        return;

    for (auto& info : elements)
    {
        readElement (reader, info, fieldIds);

        if (maxDepth > 0)
        {
            tolerate ([&]
            {
                if (auto child = reader.findChild (info.id))
                    walkReader (*child, fieldIds, maxDepth - 1);
            });
        }
    }

    tolerate ([&] { (void) reader.readOr<uint8_t> (0x12345678u, 7); });
}

/** Opens a document with both reader kinds and walks it; false when the
    document was refused at construction. */
inline bool walkDocument (const void* data, size_t size, const std::vector<uint32_t>& fieldIds)
{
    bool constructed = false;

    for (auto caching : { tqk::Reader::Caching::cached, tqk::Reader::Caching::uncached })
    {
        juce::MemoryInputStream in (data, size, false);

        tolerate ([&]
        {
            tqk::Reader reader (in, caching);
            constructed = true;
            walkReader (reader, fieldIds);
        });
    }

    return constructed;
}

//==============================================================================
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
