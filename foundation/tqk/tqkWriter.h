#pragma once

// Forward-only writer of element-tree documents. Containers are patched with
// their length and check byte when they close; a container closed just before
// can be reopened by opening the same id again with nothing written between.

#include "tqkTypedProperties.h"

#include <boost/container/static_vector.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace tqk
{

class Writer;

/** Writes the fields of one record of a record array. */
class RecordWriter
{
public:
    void write (uint32_t id, bool value);
    void write (uint32_t id, uint8_t value);
    void write (uint32_t id, int8_t value);
    void write (uint32_t id, const juce::String& value);
    void write (uint32_t id, const char* value) { write (id, juce::String (juce::CharPointer_UTF8 (value))); }
    void write (uint32_t id, const std::vector<juce::String>& value);

private:
    friend class Writer;
    explicit RecordWriter (Writer& w) noexcept : writer (w) {}

    template <typename T>
    void writeField (uint32_t id, SerializationV2Detail::ValueCode code, const T& value);
    void writeByteField (uint32_t id, SerializationV2Detail::ValueCode code, uint8_t value);

    Writer& writer;
};

//==============================================================================
class Writer
{
public:
    /** Starts a document: writes the tag and opens the root container. The
        stream must be able to seek back (a file or memory stream). The document
        is gathered in memory and handed to the stream in large pieces; lengths
        are patched in memory while their bytes are still there. */
    explicit Writer (juce::OutputStream& stream);

    /** Closes this writer's container. */
    ~Writer();

    Writer (Writer&& other) noexcept;
    Writer (const Writer&) = delete;
    Writer& operator= (const Writer&) = delete;
    Writer& operator= (Writer&&) = delete;

    //==============================================================================
    /** Opens (or reopens) a child container. */
    Writer beginElement (uint32_t id);

    /** Opens (or reopens) the containers of a path; the returned writer keeps the
        intermediate containers open and closes them when it closes. */
    Writer beginElementAt (const SerializationV2Detail::ElementPath& path);

    /** Closes this container; closing it again does nothing. */
    void endElement();

    //==============================================================================
    /** One property; the C++ type selects the kind: bool, uint8_t, int8_t, an
        enumeration (enum8), int32_t (varint32), uint16_t (varuint16), float,
        double, juce::String, a std::vector, std::set or StringArray of strings,
        juce::Range<int> (intRange). */
    template <typename T>
    void write (uint32_t id, const T& value)
    {
        using Traits = SerializationV2Detail::PropertyTraits<T>;

        if constexpr (hasFixedEncoding<T>)
        {
            // The same bytes as Traits::encode, handed over with the header in one piece.
            uint8_t payload[8];
            const auto size = encodeFixed (payload, value);
            writeProperty (id, Traits::kind, Traits::code, payload, size);
        }
        else if (beginProperty (id, Traits::kind, Traits::code))
        {
            Traits::encode (stream(), value);
            endProperty (Traits::kind);
        }
    }

    void write (uint32_t id, const char* text) { write (id, juce::String (juce::CharPointer_UTF8 (text))); }

    /** raw<N>: the memory image of a trivially copyable value. */
    template <typename T>
    void writeRaw (uint32_t id, const T& value)
    {
        static_assert (SerializationV2Detail::isRawCompatible<T>);
        writeRawBytes (id, &value, sizeof (T));
    }

    void writeRawBytes (uint32_t id, const void* data, size_t numBytes);

    /** A string property inside the containers named by the path. */
    void writeAt (const SerializationV2Detail::ElementPath& path, const juce::String& value);

    /** An item list of count items; generator (index) returns a std::tuple of
        fields (bool, uint8_t, uint16_t, uint32_t, uint64_t, juce::String). */
    template <typename Generator>
    void writeList (uint32_t id, Generator&& generator, size_t count)
    {
        auto p = beginSequence (id, SerializationV2Detail::ElementKind::itemList);

        for (size_t i = 0; i < count; ++i)
            SerializationV2Detail::writeItem (stream(), generator (i));

        endSequence (p);
    }

    /** An item list of open length: generator (Item&) fills the item and returns
        a pair { emit, more }; it is called again while more is true. */
    template <typename Item, typename Generator>
    void writeList (uint32_t id, Generator&& generator)
    {
        auto p = beginSequence (id, SerializationV2Detail::ElementKind::itemList);

        for (bool more = true; more;)
        {
            Item item {};
            auto [emit, again] = generator (item);
            more = again;

            if (emit)
                SerializationV2Detail::writeItem (stream(), item);
        }

        endSequence (p);
    }

    /** A record array of count records; recordWriter (index, RecordWriter&)
        writes the fields of each. */
    void writeArray (uint32_t id, size_t count, const std::function<void (size_t, RecordWriter&)>& recordWriter);

    /** A record array whose records are already laid out as writeArray lays them out: each
        record's 8-byte little-endian length, then its fields. For records of a fixed shape
        written often, where building them field by field would cost more than the bytes. */
    void writeArrayImage (uint32_t id, const void* records, size_t numBytes);

    //==============================================================================
    /** Root writer: closes the document, flushes the stream and returns true
        when every write and seek on the stream succeeded. */
    bool finish();

    /** True once any write or seek on the stream has failed. */
    bool hasFailed() const noexcept;

private:
    friend class RecordWriter;

    /** The kinds whose encoding is a few bytes known from the value alone. */
    template <typename T>
    static constexpr bool hasFixedEncoding = std::is_same_v<T, bool> || std::is_same_v<T, uint8_t> || std::is_same_v<T, int8_t>
                                              || std::is_enum_v<T> || std::is_same_v<T, int32_t> || std::is_same_v<T, uint16_t>
                                              || std::is_same_v<T, float> || std::is_same_v<T, double>;

    /** Writes what PropertyTraits<T>::encode writes for these kinds; returns the byte count. */
    template <typename T>
    static size_t encodeFixed (uint8_t* d, const T& v) noexcept
    {
        using namespace SerializationV2Detail;

        if constexpr (std::is_same_v<T, bool>)
        {
            d[0] = v ? 1 : 0;
            return 1;
        }
        else if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, int8_t> || std::is_enum_v<T>)
        {
            d[0] = (uint8_t) v;
            return 1;
        }
        else if constexpr (std::is_same_v<T, int32_t>)
        {
            if (v >= -128 && v <= 127)          { d[0] = (uint8_t) (int8_t) v; return 1; }
            if (v >= -32768 && v <= 32767)      { storeLE16 (d, (uint16_t) (int16_t) v); return 2; }
            storeLE32 (d, (uint32_t) v);
            return 4;
        }
        else if constexpr (std::is_same_v<T, uint16_t>)
        {
            if (v < 256) { d[0] = (uint8_t) v; return 1; }
            storeLE16 (d, v);
            return 2;
        }
        else
        {
            std::memcpy (d, &v, sizeof (T));
            return sizeof (T);
        }
    }

    struct ReopenEntry
    {
        uint32_t id;
        juce::int64 lengthPosition;
        juce::int64 payloadStart;
    };

    class TrackingStream;
    class BufferStream;
    struct State;

    Writer (State& state, Writer* parent) noexcept;

    void openContainer (uint32_t id);
    void appendReopenEntry (const ReopenEntry& e) noexcept;
    bool usable();
    juce::OutputStream& stream() noexcept;

    void writeProperty (uint32_t id, SerializationV2Detail::ElementKind kind, SerializationV2Detail::ValueCode code,
                        const uint8_t* payload, size_t payloadSize);
    bool beginProperty (uint32_t id, SerializationV2Detail::ElementKind kind, SerializationV2Detail::ValueCode code);
    void endProperty (SerializationV2Detail::ElementKind kind);
    juce::int64 beginSequence (uint32_t id, SerializationV2Detail::ElementKind kind);
    void endSequence (juce::int64 lengthPosition);
    void patchLength (juce::int64 lengthPosition, juce::int64 payloadStart, int lengthBytes);
    juce::int64 position() const noexcept;

    std::unique_ptr<State> ownedState;   // root only
    State* state = nullptr;
    Writer* parent = nullptr;
    uint32_t containerId = 0;
    juce::int64 lengthPosition = 0;
    juce::int64 payloadStart = 0;
    juce::int64 propertyStart = 0;   // payload of the property being written
    boost::container::static_vector<ReopenEntry, SerializationV2Detail::maxReopenEntries> reopenList;
    bool active = false;
    bool closed = false;
    std::vector<std::unique_ptr<Writer>> heldScopes;
};

} // namespace tqk
