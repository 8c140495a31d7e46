/*
 * Loads a tagged binary document, splits each container into entries only when it is descended
 * into, and writes the result back. Construction checks the tag and root header and parses the
 * root's direct children; child() later turns a container's raw bytes into a node, once. Handles
 * from at() point into the same nodes, so an edit through one shows in the whole tree. Replacing a
 * payload leaves the enclosing lengths and check bytes stale, so updateSizes() has to run before
 * writeTo(), which emits the stored values; writeDocument() does both.
 */
#include "tqkElementTree.h"

namespace tqk
{
namespace SerializationV2Detail
{

namespace
{
    template <typename Vector>
    Vector copyBytes (const uint8_t* p, size_t n)
    {
        Vector v;
        v.assign (p, p + n);
        return v;
    }

    // Parses the children of a container from its payload bytes.
    void parseChildren (ElementTree::Node& node, const uint8_t* data, size_t size)
    {
        size_t pos = 0;

        while (pos < size)
        {
            auto remaining = size - pos;

            // Four id bytes and the kind byte must be there before h[4] can be read.
            if (remaining < 5)
                throw SerializationFormatError();

            auto* h = data + pos;

            if (! isKnownKind (h[4]))
                throw SerializationFormatError();

            ElementTree::Entry e;
            e.id = loadLE32 (h);
            e.kind = (ElementKind) h[4];
            auto headerSize = (size_t) headerSizeForKind (e.kind);

            // The kind decides the header's size, so this second check must come before the switch
            // reads the length fields.
            if (headerSize > remaining)
                throw SerializationFormatError();

            uint64_t payloadSize = 0;

            switch (e.kind)
            {
                case ElementKind::container:
                    e.length = loadLE64 (h + 5);
                    e.checkByte = h[13];
                    if (computeCheckByte (h) != e.checkByte)
                        throw SerializationFormatError();
                    payloadSize = e.length;
                    break;
                case ElementKind::smallProperty:
                    e.size = h[5];
                    e.code = (ValueCode) h[6];
                    payloadSize = e.size;
                    break;
                case ElementKind::property:
                    e.size = loadLE32 (h + 5);
                    e.code = (ValueCode) h[9];
                    payloadSize = e.size;
                    break;
                case ElementKind::recordArray:
                case ElementKind::itemList:
                case ElementKind::block:
                    e.length = loadLE64 (h + 5);
                    payloadSize = e.length;
                    break;
            }

            // Subtracting avoids the overflow that adding a huge 64-bit length to pos could cause,
            // and the header check above keeps the difference from wrapping. With 20 bytes
            // remaining, a container's 14-byte header leaves 6, so a declared length of 7 is
            // refused.
            if (payloadSize > remaining - headerSize)
                throw SerializationFormatError();

            auto* payload = h + headerSize;
            auto n = (size_t) payloadSize;

            // The kind fixes which variant alternative is stored; payloadStream() and child() rely
            // on this pairing. Containers stay raw here, so damage inside one only shows when it
            // is expanded.
            if (e.kind == ElementKind::smallProperty)
                e.content = copyBytes<ElementTree::SmallPayload> (payload, n);
            else if (e.kind == ElementKind::property)
                e.content = copyBytes<ElementTree::PropertyPayload> (payload, n);
            else
                e.content = copyBytes<ElementTree::RawBytes> (payload, n);

            node.children.push_back (std::move (e));
            pos += headerSize + n;
        }
    }

    // Reads n bytes in pieces, so that a length the stream cannot back is
    // never allocated in one go.
    ElementTree::RawBytes readBounded (juce::InputStream& in, uint64_t n)
    {
        ElementTree::RawBytes bytes;
        constexpr size_t chunk = 1 << 16;

        // For 100000 bytes the first pass asks for 65536 and the second for 34464.
        while (bytes.size() < n)
        {
            auto want = (size_t) std::min<uint64_t> (chunk, n - bytes.size());
            auto old = bytes.size();
            bytes.resize (old + want);
            auto got = in.read (bytes.data() + old, (int) want);

            if (got <= 0)
                throw SerializationFormatError();

            // A short read is trimmed to what arrived, and the next pass asks for the rest.
            bytes.resize (old + (size_t) got);
        }

        return bytes;
    }

    bool writeAll (juce::OutputStream& out, const void* data, size_t n)
    {
        // An empty payload counts as written, and its possibly null data pointer never reaches the
        // stream.
        return n == 0 || out.write (data, n);
    }
}

//==============================================================================
size_t ElementTree::Entry::contentSize() const noexcept
{
    return std::visit ([] (const auto& c) -> size_t
    {
        using C = std::decay_t<decltype (c)>;
        // An expanded container has no byte count of its own here; updateSizes() gets it by
        // recursing into the node.
        if constexpr (std::is_same_v<C, std::unique_ptr<Node>>)
            return 0;
        else
            return c.size();
    }, content);
}

// Duplicate ids are resolved differently at the root and below it. With root ids 5, 7, 5, 0, 5, 9,
// looking up 5 gives index 2 (the last before the zero), 0 gives 3, and 9 gives 5 (the first match
// after it).
int ElementTree::Node::indexOf (uint32_t elementId) const noexcept
{
    auto n = (int) children.size();

    if (isRoot)
    {
        // A cached reader scans the root once at construction, up to the first
        // element with id 0, and remembers the last header of each id it met.
        int stop = n;
        for (int i = 0; i < n; ++i)
            if (children[(size_t) i].id == 0) { stop = i; break; }

        if (elementId == 0)
            return stop < n ? stop : -1;

        for (int i = stop; --i >= 0;)
            if (children[(size_t) i].id == elementId)
                return i;

        for (int i = stop; i < n; ++i)
            if (children[(size_t) i].id == elementId)
                return i;

        return -1;
    }

    // Below the root the first of several equal ids wins.
    for (int i = 0; i < n; ++i)
        if (children[(size_t) i].id == elementId)
            return i;

    return -1;
}

ElementTree::Node& ElementTree::Node::child (uint32_t childId)
{
    auto index = indexOf (childId);

    if (index < 0)
        throw SerializationElementNotFoundError();

    auto& e = children[(size_t) index];

    // Tested first because an expanded entry no longer holds RawBytes, and handing out the same
    // node keeps earlier edits.
    if (auto* expanded = std::get_if<std::unique_ptr<Node>> (&e.content))
        return **expanded;

    if (e.kind != ElementKind::container)
        throw SerializationElementTypeError();

    auto& bytes = std::get<RawBytes> (e.content);
    auto node = std::make_unique<Node>();
    node->id = e.id;
    node->checkByte = e.checkByte;
    node->length = e.length;
    // If this throws, the entry still holds its raw bytes, so the tree is unchanged and a later
    // call fails the same way.
    parseChildren (*node, bytes.data(), bytes.size());

    // This assignment destroys the raw bytes that the reference above names, so they must not be
    // used after it.
    e.content = std::move (node);
    return *std::get<std::unique_ptr<Node>> (e.content);
}

const ElementTree::Entry& ElementTree::Node::propertyEntry (uint32_t propertyId, ElementKind kind, ValueCode code) const
{
    auto index = indexOf (propertyId);

    if (index < 0)
        throw SerializationElementNotFoundError();

    auto& e = children[(size_t) index];

    if (e.kind != kind || e.code != code)
        throw SerializationElementTypeError();

    return e;
}

PayloadInputStream ElementTree::Node::payloadStream (const Entry& e)
{
    if (auto* small = std::get_if<SmallPayload> (&e.content))
        return PayloadInputStream (small->data(), small->size());

    // Callers come through propertyEntry() with a property kind; any other content would make
    // std::get throw.
    auto& prop = std::get<PropertyPayload> (e.content);
    return PayloadInputStream (prop.data(), prop.size());
}

void ElementTree::Node::replacePayload (uint32_t propertyId, ValueCode code, const uint8_t* bytes, size_t numBytes)
{
    auto index = indexOf (propertyId);

    if (index < 0)
        throw SerializationElementNotFoundError();

    auto& e = children[(size_t) index];

    // Small properties are refused too, since their header has just one byte for the size.
    if (e.kind != ElementKind::property || e.code != code)
        throw SerializationElementTypeError();

    // The size field of a property header is 32 bits wide.
    if (numBytes > 0xffffffffu)
        throw SerializationElementTypeError (SerializationElementTypeError::Reason::wrongPropertySize);

    e.content = copyBytes<PropertyPayload> (bytes, numBytes);
    // Only this entry's own size is brought up to date; the containers around it wait for
    // updateSizes().
    e.size = (uint32_t) numBytes;
}

// Works from the innermost expanded nodes outwards, because a parent's length includes its
// children's headers and payloads. A container holding just one empty expanded container gets
// length 14 and returns 28.
uint64_t ElementTree::Node::updateSizes()
{
    uint64_t total = 0;

    for (auto& e : children)
    {
        if (auto* expanded = std::get_if<std::unique_ptr<Node>> (&e.content))
        {
            total += (*expanded)->updateSizes();
            // The entry's copies are kept equal to the node's values.
            e.length = (*expanded)->length;
            e.checkByte = (*expanded)->checkByte;
        }
        else
        {
            total += (uint64_t) headerSizeForKind (e.kind) + e.contentSize();
        }
    }

    length = total;
    // The check byte is computed from the length, so it has to follow it.
    checkByte = computeCheckByte (id, (uint8_t) ElementKind::container, length);
    return total + containerHeaderSize;
}

bool ElementTree::Node::writeTo (juce::OutputStream& out) const
{
    uint8_t header[containerHeaderSize];
    storeLE32 (header, id);
    header[4] = (uint8_t) ElementKind::container;
    storeLE64 (header + 5, length);
    header[13] = checkByte;
    bool ok = writeAll (out, header, sizeof (header));

    for (auto& e : children)
    {
        if (! ok)
            break;

        if (auto* expanded = std::get_if<std::unique_ptr<Node>> (&e.content))
        {
            // The node writes its own header, so the entry's header fields are not used here.
            ok = (*expanded)->writeTo (out);
            continue;
        }

        // Has to reach index 13, where a container's check byte goes; only headerSize bytes of it
        // are written.
        uint8_t h[propertyHeaderSize + 4] {};
        storeLE32 (h, e.id);
        h[4] = (uint8_t) e.kind;
        size_t headerSize = (size_t) headerSizeForKind (e.kind);

        switch (e.kind)
        {
            case ElementKind::container:
                storeLE64 (h + 5, e.length);
                h[13] = e.checkByte;
                break;
            case ElementKind::smallProperty:
                // Fits in one byte: it was read from one, and replacePayload() does not touch
                // small properties.
                h[5] = (uint8_t) e.size;
                h[6] = (uint8_t) e.code;
                break;
            case ElementKind::property:
                storeLE32 (h + 5, e.size);
                h[9] = (uint8_t) e.code;
                break;
            case ElementKind::recordArray:
            case ElementKind::itemList:
            case ElementKind::block:
                storeLE64 (h + 5, e.length);
                break;
        }

        ok = writeAll (out, h, headerSize);

        std::visit ([&] (const auto& c)
        {
            using C = std::decay_t<decltype (c)>;
            // Expanded nodes were handled above, so this only excludes the one alternative without
            // data() and size().
            if constexpr (! std::is_same_v<C, std::unique_ptr<Node>>)
                ok = ok && writeAll (out, c.data(), c.size());
        }, e.content);
    }

    return ok;
}

//==============================================================================
ElementTree::ElementTree (juce::InputStream& input, juce::OutputStream& out)
    : ElementTree (input)
{
    // Held by address, not owned: the stream must outlive this tree and the handles that at()
    // passes it to.
    output = &out;
}

ElementTree::ElementTree (juce::InputStream& input)
{
    uint8_t header[tagSize + containerHeaderSize];

    readExactly (input, header, sizeof (header));

    if (std::memcmp (header, documentTag.data(), tagSize) != 0)
        throw SerializationFormatError();

    auto* root = header + tagSize;

    if (root[4] != (uint8_t) ElementKind::container || computeCheckByte (root) != root[13])
        throw SerializationFormatError();

    auto length = loadLE64 (root + 5);
    auto total = input.getTotalLength();

    // A negative total means the stream does not know its length; readBounded() then finds a
    // missing end by running out of data.
    if (total >= 0)
    {
        auto left = std::max<juce::int64> (0, total - input.getPosition());
        if (length > (uint64_t) left)
            throw SerializationFormatError();
    }

    auto payload = readBounded (input, length);

    owned = std::make_unique<Node>();
    owned->id = loadLE32 (root);
    owned->checkByte = root[13];
    owned->length = length;
    // Must be set for indexOf() to use the root's lookup rules; nodes made by child() keep the
    // default of false.
    owned->isRoot = true;
    parseChildren (*owned, payload.data(), payload.size());
    target = owned.get();
}

ElementTree ElementTree::at (const ElementPath& path)
{
    if (path.isEmpty())
        throw SerializationElementIdError();

    // The path starts at this handle's node, not necessarily at the root, and containers along it
    // are expanded as needed.
    auto* n = target;
    for (int i = 0; i < path.size(); ++i)
        n = &n->child (path[i]);

    // The handle owns nothing, so the tree that holds the nodes must outlive it.
    return ElementTree (*n, output);
}

bool ElementTree::writeTo() const
{
    return output != nullptr && target->writeTo (*output);
}

bool ElementTree::writeDocument (juce::OutputStream& out)
{
    updateSizes();

    // A stream that cannot seek is still accepted while it stands at position 0.
    if (! out.setPosition (0) && out.getPosition() != 0)
        return false;

    // The tag is followed by target, which is the root on the tree that was read but an inner node
    // on a handle from at().
    return out.write (documentTag.data(), documentTag.size()) && target->writeTo (out);
}

} // namespace SerializationV2Detail
} // namespace tqk
