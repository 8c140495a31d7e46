#pragma once

// A whole element-tree document in memory, for rewriting chosen property
// payloads in place. Every sibling is kept in its order, containers are only
// parsed when descended into, and untouched elements are written back with
// the bytes they were read with.

#include "tqkTypedProperties.h"

#include <memory>
#include <variant>

namespace tqk
{
namespace SerializationV2Detail
{

class ElementTree
{
public:
    struct Node;

    using RawBytes = std::vector<uint8_t>;
    using SmallPayload = boost::container::small_vector<uint8_t, 8>;
    using PropertyPayload = boost::container::small_vector<uint8_t, 64>;

    /** One child element with its header as read. */
    struct Entry
    {
        uint32_t id = 0;
        ElementKind kind = ElementKind::container;
        uint64_t length = 0;      // container, recordArray, itemList, block
        uint8_t checkByte = 0;    // container
        uint32_t size = 0;        // smallProperty, property
        ValueCode code = ValueCode::boolean;

        // Raw bytes of an unexpanded container, a record array, an item list
        // or a block; an expanded container; or a property payload.
        std::variant<RawBytes, std::unique_ptr<Node>, SmallPayload, PropertyPayload> content;

        size_t contentSize() const noexcept;
    };

    /** One container. */
    struct Node
    {
        uint32_t id = 0;
        uint8_t checkByte = 0;
        uint64_t length = 0;
        bool isRoot = false;
        std::vector<Entry> children;   // in document order

        /** The child container, expanded on first use: "element not found"
            when absent, "element type error" when not a container, "wrong
            format structure" when its content is damaged. */
        Node& child (uint32_t childId);

        /** A required property, with the acceptance rules of Reader::read. */
        template <typename T>
        T read (uint32_t propertyId) const
        {
            using Traits = PropertyTraits<T>;
            auto& e = propertyEntry (propertyId, Traits::kind, Traits::code);
            Traits::checkSize (e.size);
            auto stream = payloadStream (e);
            return Traits::decode (stream, e.size);
        }

        /** raw<N>, required. */
        template <typename T>
        void readRaw (uint32_t propertyId, T& dest) const
        {
            static_assert (isRawCompatible<T>);
            auto& e = propertyEntry (propertyId, RawTraits::kind, RawTraits::code);
            auto stream = payloadStream (e);
            RawTraits::decode (stream, e.size, &dest, sizeof (T));
        }

        /** Replaces the payload of an existing property (a `property` kind such
            as juce::String or float). */
        template <typename T>
        void replace (uint32_t propertyId, const T& value)
        {
            using Traits = PropertyTraits<T>;
            static_assert (Traits::kind == ElementKind::property, "only property kinds can be replaced");
            PayloadOutputStream<64> staged;
            Traits::encode (staged, value);
            replacePayload (propertyId, Traits::code, staged.getData().data(), staged.getData().size());
        }

        template <typename T>
        void replaceRaw (uint32_t propertyId, const T& value)
        {
            static_assert (isRawCompatible<T>);
            replacePayload (propertyId, ValueCode::rawBytes, reinterpret_cast<const uint8_t*> (&value), sizeof (T));
        }

        void replacePayload (uint32_t propertyId, ValueCode code, const uint8_t* bytes, size_t numBytes);

        /** Recomputes lengths and check bytes below; returns length + 14. */
        uint64_t updateSizes();

        /** Writes this container and everything below; false when the stream failed. */
        bool writeTo (juce::OutputStream& out) const;

        /** Index of the sibling that a freshly opened Reader would find, or -1. */
        int indexOf (uint32_t elementId) const noexcept;

    private:
        const Entry& propertyEntry (uint32_t propertyId, ElementKind kind, ValueCode code) const;
        static PayloadInputStream payloadStream (const Entry& e);
    };

    //==============================================================================
    /** Reads the whole document; throws SerializationFormatError when damaged. */
    ElementTree (juce::InputStream& input, juce::OutputStream& output);
    explicit ElementTree (juce::InputStream& input);

    ElementTree (ElementTree&&) noexcept = default;
    ElementTree& operator= (ElementTree&&) noexcept = default;

    /** A handle on the innermost node of a path of 1 to 16 ids. */
    ElementTree at (const ElementPath& path);

    Node& node() noexcept { return *target; }
    const Node& node() const noexcept { return *target; }

    Node& child (uint32_t id) { return target->child (id); }

    template <typename T> T read (uint32_t id) const { return target->template read<T> (id); }
    template <typename T> void readRaw (uint32_t id, T& dest) const { target->readRaw (id, dest); }
    template <typename T> void replace (uint32_t id, const T& value) { target->replace (id, value); }
    template <typename T> void replaceRaw (uint32_t id, const T& value) { target->replaceRaw (id, value); }

    uint64_t updateSizes() { return target->updateSizes(); }

    /** Writes this node (not the tag); false when the stream failed. */
    bool writeTo (juce::OutputStream& out) const { return target->writeTo (out); }

    /** Writes this node to the output given at construction. */
    bool writeTo() const;

    /** The whole rewrite of a document: updateSizes, then the tag and the root
        written from the start of out. */
    bool writeDocument (juce::OutputStream& out);

private:
    ElementTree (Node& n, juce::OutputStream* out) noexcept : target (&n), output (out) {}

    std::unique_ptr<Node> owned;
    Node* target = nullptr;
    juce::OutputStream* output = nullptr;
};

} // namespace SerializationV2Detail
} // namespace tqk
