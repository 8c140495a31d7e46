#pragma once

// Lazy reader of element-tree documents straight from a seekable stream.
// Every length met is checked against what is left of its container and of
// the stream, so damaged documents end in a SerializationError, never in a
// hang or an allocation larger than the bytes present.

#include "tqkTypedProperties.h"

#include <bitset>
#include <functional>
#include <optional>
#include <vector>

namespace tqk
{

namespace SerializationV2Detail
{
/** One parsed element header. */
struct ElementInfo
{
    uint64_t length = 0;        // container, recordArray, itemList, block
    juce::int64 payloadPosition = 0;
    uint32_t id = 0;
    uint32_t size = 0;          // smallProperty, property
    ElementKind kind = ElementKind::container;
    uint8_t checkByte = 0;      // container
    ValueCode code = ValueCode::boolean;   // smallProperty, property

    uint64_t payloadSize() const noexcept
    {
        return (kind == ElementKind::smallProperty || kind == ElementKind::property) ? (uint64_t) size : length;
    }
};
} // namespace SerializationV2Detail

//==============================================================================
/** The fields of one record of a record array, as handed to a readArray consumer. */
class RecordReader
{
public:
    /** Record-field reads: bool, uint8_t, int8_t, juce::String and
        std::vector<juce::String>; an absent field gives the default. The last
        id of the path is used; an empty path is "wrong element id". */
    template <typename T>
    T readOr (const SerializationV2Detail::ElementPath& path, const T& defaultValue) const;

    size_t getNumFields() const noexcept { return fields.size(); }

private:
    friend class Reader;

    struct Field
    {
        uint32_t id;
        uint32_t size;
        SerializationV2Detail::ValueCode code;
        juce::int64 payloadPosition;
    };

    RecordReader (juce::InputStream& s, const uint8_t* m) noexcept : stream (&s), memory (m) {}
    const Field* find (uint32_t id) const noexcept;

    template <typename T, typename Decoder>
    T decodeField (const Field& field, Decoder&& decoder) const
    {
        if (memory != nullptr)
        {
            SerializationV2Detail::PayloadInputStream window (memory + field.payloadPosition, field.size);
            return decoder (window);
        }

        SerializationV2Detail::SubregionStream window (*stream, field.payloadPosition, (juce::int64) field.size);
        return decoder (window);
    }

    juce::InputStream* stream;
    const uint8_t* memory;   // the whole document when it lies in memory
    boost::container::small_vector<Field, 32> fields;
    bool sorted = false;
};

//==============================================================================
class Reader
{
public:
    /** cached remembers every header read per container; uncached scans
        afresh on every lookup and always finds the first of same-id siblings. */
    enum class Caching { cached, uncached };

    using ElementInfo = SerializationV2Detail::ElementInfo;
    using ElementPath = SerializationV2Detail::ElementPath;

    /** Validates the tag and the root header; throws SerializationFormatError.
        The stream must be placed at the start of the document and able to
        report and set its position. */
    explicit Reader (juce::InputStream& stream, Caching caching = Caching::cached);

    //==============================================================================
    std::optional<ElementInfo> findElement (uint32_t id);

    /** Calls visitor (const ElementInfo&) for every element of this container,
        in document order (headers only; throws like a lookup on damage). */
    void forEachElement (const std::function<void (const ElementInfo&)>& visitor);

    /** A required property (see Writer::write for the types). Missing: "element
        not found"; other kind or code: "element type error"; impossible size:
        "wrong property size". */
    template <typename T>
    T read (uint32_t id)
    {
        using Traits = SerializationV2Detail::PropertyTraits<T>;
        auto* info = locate (id);

        if (info == nullptr)
            throw SerializationElementNotFoundError();

        if (info->kind != Traits::kind || info->code != Traits::code)
            throw SerializationElementTypeError();

        return decode<T> (*info);
    }

    /** A required property through nested containers. */
    template <typename T>
    T read (const ElementPath& path)
    {
        if (path.isEmpty())
            throw SerializationElementIdError();

        if (path.size() == 1)
            return read<T> (path[0]);

        auto inner = openContainersAlong (path);
        return inner.template read<T> (path.last());
    }

    /** The property, or the default when it is missing or of another kind or
        code; an impossible size still throws "wrong property size". */
    template <typename T>
    T readOr (uint32_t id, const T& defaultValue)
    {
        using Traits = SerializationV2Detail::PropertyTraits<T>;
        auto* info = locate (id);

        if (info == nullptr || info->kind != Traits::kind || info->code != Traits::code)
            return defaultValue;

        return decode<T> (*info);
    }

    juce::String readOr (uint32_t id, const char* defaultValue)
    {
        return readOr<juce::String> (id, juce::String (juce::CharPointer_UTF8 (defaultValue)));
    }

    /** raw<N>: fills dest with the first sizeof (T) payload bytes when the
        element is present with the raw code; returns whether it did. */
    template <typename T>
    bool readRawIfPresent (uint32_t id, T& dest)
    {
        static_assert (SerializationV2Detail::isRawCompatible<T>);
        return readRawBytes (id, &dest, sizeof (T), false);
    }

    /** raw<N>, required: throws like read. */
    template <typename T>
    void readRaw (uint32_t id, T& dest)
    {
        static_assert (SerializationV2Detail::isRawCompatible<T>);
        readRawBytes (id, &dest, sizeof (T), true);
    }

    bool readRawBytes (uint32_t id, void* dest, size_t numBytes, bool required);

    //==============================================================================
    /** A reader of a child container, or nothing when absent or not a container. */
    std::optional<Reader> findChild (uint32_t id);

    /** A reader of a child container; throws when missing or not a container. */
    Reader openContainer (uint32_t id);

    /** openContainer applied down a path of 1 to 16 ids. */
    Reader openContainerPath (const ElementPath& path);

    /** Calls consumer (index, const Item&) for every item of an item list;
        Item is a std::tuple of bool, uint8_t, uint16_t, uint32_t, uint64_t, juce::String. */
    template <typename Item, typename Consumer>
    void readList (uint32_t id, Consumer&& consumer)
    {
        static_assert (std::tuple_size_v<Item> > 0);
        auto info = findSequence (id, SerializationV2Detail::ElementKind::itemList);

        auto readItems = [&] (juce::InputStream& window)
        {
            for (size_t index = 0; window.getPosition() < (juce::int64) info.length; ++index)
            {
                Item item {};
                SerializationV2Detail::readItem (window, item);
                consumer (index, static_cast<const Item&> (item));
            }
        };

        if (memory != nullptr)
        {
            SerializationV2Detail::PayloadInputStream window (memory + info.payloadPosition, (size_t) info.length);
            readItems (window);
        }
        else
        {
            SerializationV2Detail::SubregionStream window (*stream, info.payloadPosition, (juce::int64) info.length);
            readItems (window);
        }
    }

    /** Calls consumer (index, RecordReader&) for every record of a record array. */
    void readArray (uint32_t id, const std::function<void (size_t, RecordReader&)>& consumer);

    /** readArray that first offers each record's bytes (its fields, after the record's own
        length, already checked to lie inside the array) to quick (index, bytes, length), for a
        record whose exact layout the caller knows. When quick returns false, or the document
        is not in memory, the record is parsed and checked and handed to consumer as readArray
        does. quick must only accept bytes that parse as well-formed fields. */
    void readArray (uint32_t id, const std::function<bool (size_t, const uint8_t*, size_t)>& quick,
                    const std::function<void (size_t, RecordReader&)>& consumer);

    juce::InputStream& getStream() const noexcept { return *stream; }

    /** The in-memory bytes of a record array's records (each its 8-byte length, then its
        fields), for a reader that checks a layout it knows; null when the array is absent, is
        not a record array or the document is not in memory. */
    const uint8_t* findArrayBytes (uint32_t id, size_t& numBytes);

    /** The in-memory bytes of a child container's elements, for a reader that checks a layout
        it knows; null when the child is absent, is not a container or the document is not in
        memory. */
    const uint8_t* findContainerBytes (uint32_t id, size_t& numBytes);

private:
    Reader (juce::InputStream& s, const uint8_t* memory, Caching c, juce::int64 start, juce::int64 length) noexcept;

    ElementInfo readHeader (juce::int64 position, juce::int64 end);
    void readHeaderInto (juce::int64 position, juce::int64 end, ElementInfo& info);

    /** findElement without the copy: the header in the cache (or, uncached, the last one
        found), valid until the next lookup on this reader; null when absent. */
    const ElementInfo* locate (uint32_t id);
    ElementInfo findSequence (uint32_t id, SerializationV2Detail::ElementKind kind);
    Reader childFor (const ElementInfo& info) const;
    Reader openContainersAlong (const ElementPath& path);

    template <typename T>
    T decode (const ElementInfo& info)
    {
        using Traits = SerializationV2Detail::PropertyTraits<T>;
        Traits::checkSize (info.payloadSize());

        if (memory != nullptr)
        {
            if constexpr (hasFixedDecoding<T>)
                return decodeFixed<T> (memory + info.payloadPosition, info.payloadSize());

            if constexpr (std::is_same_v<T, juce::String>)
                return decodeString (memory + info.payloadPosition, info.payloadSize());

            SerializationV2Detail::PayloadInputStream window (memory + info.payloadPosition, (size_t) info.payloadSize());
            return Traits::decode (window, info.payloadSize());
        }

        SerializationV2Detail::SubregionStream window (*stream, info.payloadPosition, (juce::int64) info.payloadSize());
        return Traits::decode (window, info.payloadSize());
    }

    /** The kinds whose payload lies whole in a few bytes. */
    template <typename T>
    static constexpr bool hasFixedDecoding = std::is_same_v<T, bool> || std::is_same_v<T, uint8_t> || std::is_same_v<T, int8_t>
                                              || std::is_enum_v<T> || std::is_same_v<T, int32_t> || std::is_same_v<T, uint16_t>
                                              || std::is_same_v<T, float> || std::is_same_v<T, double>;

    /** What PropertyTraits<T>::decode gives for a payload in memory whose size already
        passed the traits' checkSize. */
    template <typename T>
    static T decodeFixed (const uint8_t* bytes, uint64_t size)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            return size != 0 && bytes[0] != 0;
        }
        else if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, int8_t> || std::is_enum_v<T>)
        {
            return size == 1 ? (T) bytes[0] : (T) 0;
        }
        else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, uint16_t>)
        {
            if (size > sizeof (T))
                SerializationV2Detail::throwWrongSize();

            if (size != 1 && size != 2 && size != 4)
                return 0;

            uint32_t raw = 0;

            for (int i = (int) size - 1; i >= 0; --i)
                raw = (raw << 8) | bytes[i];

            if constexpr (std::is_signed_v<T>)
            {
                const auto bits = (unsigned) size * 8u;

                if (bits < 32 && (raw & (1u << (bits - 1))) != 0)
                    raw |= ~((1u << bits) - 1u);

                return (T) (int32_t) raw;
            }
            else
            {
                return (T) raw;
            }
        }
        else
        {
            T v {};
            std::memcpy (&v, bytes, sizeof (T));
            return v;
        }
    }

    /** What PropertyTraits<juce::String>::decode gives for a payload in memory. */
    static juce::String decodeString (const uint8_t* bytes, uint64_t size);

    const ElementInfo* findCached (uint32_t id) const noexcept;
    void addToCache (const ElementInfo& info);

    static size_t idBit (uint32_t id) noexcept   { return (size_t) ((id * 0x9E3779B1u) >> 24); }

    juce::InputStream* stream;
    const uint8_t* memory = nullptr;   // the whole document, when the stream is a memory stream
    Caching caching;
    juce::int64 containerStart = 0;
    juce::int64 containerLength = 0;
    juce::int64 scanEnd = 0;   // cached: where the scans so far have stopped

    // cached: every header before scanEnd in document order, and a filter of their ids. The
    // containers of the program's documents hold a few dozen elements: kept in place, a child
    // reader costs no allocation.
    boost::container::small_vector<ElementInfo, 40> headerCache;
    std::bitset<256> cachedIds;
    ElementInfo lastFound;   // uncached: the header locate found last
};

//==============================================================================
template <typename T>
T RecordReader::readOr (const SerializationV2Detail::ElementPath& path, const T& defaultValue) const
{
    using namespace SerializationV2Detail;

    if (path.isEmpty())
        throw SerializationElementIdError();

    auto* field = find (path.last());

    if (field == nullptr)
        return defaultValue;

    return decodeField<T> (*field, [field] (juce::InputStream& window) -> T
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            return PropertyTraits<bool>::decode (window, field->size);
        }
        else if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, int8_t>)
        {
            if (field->size != 1)
                throwWrongSize();

            return PropertyTraits<T>::decode (window, 1);
        }
        else
        {
            static_assert (std::is_same_v<T, juce::String> || std::is_same_v<T, std::vector<juce::String>>,
                           "record fields are bool, uint8_t, int8_t, juce::String or std::vector<juce::String>");
            return PropertyTraits<T>::decode (window, field->size);
        }
    });
}

} // namespace tqk
