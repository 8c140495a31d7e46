#pragma once

// Shared pieces of the binary element-tree format: errors, element kinds,
// value codes, the container check byte, element paths and the small
// in-memory streams that stage payloads.

#include <juce_core/juce_core.h>

#include <boost/container/small_vector.hpp>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>

namespace tqk
{

//==============================================================================
/** Base of every error the element-tree layer throws. */
class SerializationError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** "wrong format structure": bad tag, root, check byte, or a document cut short. */
class SerializationFormatError : public SerializationError
{
public:
    SerializationFormatError();
};

/** "wrong element id": an empty element path. */
class SerializationElementIdError : public SerializationError
{
public:
    SerializationElementIdError();
};

/** "element not found": a required element is missing. */
class SerializationElementNotFoundError : public SerializationError
{
public:
    SerializationElementNotFoundError();
};

/** "element type error" and its more precise variants. */
class SerializationElementTypeError : public SerializationError
{
public:
    enum class Reason
    {
        elementType,
        wrongPropertySize,
        compressedAsUncompressed,
        uncompressedAsCompressed
    };

    explicit SerializationElementTypeError (Reason reason = Reason::elementType);

    Reason getReason() const noexcept { return reason; }

private:
    Reason reason;
};

namespace SerializationV2Detail
{

//==============================================================================
enum class ElementKind : uint8_t
{
    container     = 0x00,
    smallProperty = 0x10,
    property      = 0x11,
    recordArray   = 0x18,
    itemList      = 0x20,
    block         = 0x30
};

enum class ValueCode : uint8_t
{
    boolean         = 0,
    signedInteger   = 1,
    unsignedInteger = 2,
    floatingPoint   = 3,
    enumeration     = 4,
    string          = 16,
    stringList      = 18,
    rawBytes        = 19,
    custom          = 128
};

constexpr std::array<char, 4> documentTag { 't', 'q', 's', 't' };
constexpr int tagSize = 4;
constexpr int containerHeaderSize = 14;
constexpr int smallPropertyHeaderSize = 7;
constexpr int propertyHeaderSize = 10;
constexpr int sequenceHeaderSize = 13;   // recordArray, itemList, block
constexpr int recordFieldHeaderSize = 9;
constexpr int maxPathLength = 16;
constexpr int maxReopenEntries = 16;

/** True for the kind bytes that belong to the format. */
bool isKnownKind (uint8_t kind) noexcept;

/** Size of the header of an element of the given kind; 0 for a byte that is no kind of the
    format. Inline: the reader asks it for every element. */
constexpr int headerSizeForKind (ElementKind kind) noexcept
{
    switch (kind)
    {
        case ElementKind::container:     return containerHeaderSize;
        case ElementKind::smallProperty: return smallPropertyHeaderSize;
        case ElementKind::property:      return propertyHeaderSize;
        case ElementKind::recordArray:
        case ElementKind::itemList:
        case ElementKind::block:         return sequenceHeaderSize;
    }

    return 0;
}

/** The check byte over a container header's first 13 bytes. */
uint8_t computeCheckByte (const uint8_t* headerBytes13) noexcept;

/** The check byte over id, kind and length, laid out as in a header. */
uint8_t computeCheckByte (uint32_t id, uint8_t kind, uint64_t length) noexcept;

//==============================================================================
// Little-endian helpers.
inline void storeLE16 (uint8_t* d, uint16_t v) noexcept { d[0] = (uint8_t) v; d[1] = (uint8_t) (v >> 8); }
inline void storeLE32 (uint8_t* d, uint32_t v) noexcept { for (int i = 0; i < 4; ++i) d[i] = (uint8_t) (v >> (8 * i)); }
inline void storeLE64 (uint8_t* d, uint64_t v) noexcept { for (int i = 0; i < 8; ++i) d[i] = (uint8_t) (v >> (8 * i)); }
inline uint16_t loadLE16 (const uint8_t* s) noexcept { return (uint16_t) (s[0] | (s[1] << 8)); }
inline uint32_t loadLE32 (const uint8_t* s) noexcept
{
    return (uint32_t) s[0] | ((uint32_t) s[1] << 8) | ((uint32_t) s[2] << 16) | ((uint32_t) s[3] << 24);
}
inline uint64_t loadLE64 (const uint8_t* s) noexcept
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | s[i];
    return v;
}

//==============================================================================
/** Up to sixteen element ids, outermost first. */
class ElementPath
{
public:
    ElementPath() = default;
    ElementPath (uint32_t singleId) noexcept : count (1) { ids[0] = singleId; }

    /** Throws SerializationElementIdError when given more than sixteen ids. */
    ElementPath (std::initializer_list<uint32_t> list);

    int size() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }
    uint32_t operator[] (int index) const noexcept { return ids[(size_t) index]; }
    uint32_t last() const noexcept { return count > 0 ? ids[(size_t) count - 1] : 0; }

    /** Throws SerializationElementIdError when the path is full. */
    void append (uint32_t id);

private:
    std::array<uint32_t, maxPathLength> ids {};
    uint8_t count = 0;
};

//==============================================================================
/** Output stream that stages one payload in a small-buffer vector. */
template <size_t InlineBytes>
class PayloadOutputStream final : public juce::OutputStream
{
public:
    using Buffer = boost::container::small_vector<uint8_t, InlineBytes>;

    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return (juce::int64) data.size(); }

    bool write (const void* source, size_t numBytes) override
    {
        auto* s = static_cast<const uint8_t*> (source);
        data.insert (data.end(), s, s + numBytes);
        return true;
    }

    const Buffer& getData() const noexcept { return data; }
    Buffer& getData() noexcept { return data; }

private:
    Buffer data;
};

/** Input stream over a contiguous byte range it does not own. */
class PayloadInputStream final : public juce::InputStream
{
public:
    PayloadInputStream (const uint8_t* bytes, size_t numBytes) noexcept
        : data (bytes), size ((juce::int64) numBytes) {}

    template <typename Container>
    explicit PayloadInputStream (const Container& c) noexcept
        : PayloadInputStream (c.data(), c.size()) {}

    juce::int64 getTotalLength() override { return size; }
    bool isExhausted() override { return position >= size; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override { position = newPosition; return true; }
    int read (void* destBuffer, int maxBytesToRead) override;

private:
    const uint8_t* data;
    juce::int64 size;
    juce::int64 position = 0;
};

/** A window onto part of another stream; every read positions the source first. */
class SubregionStream final : public juce::InputStream
{
public:
    SubregionStream (juce::InputStream& sourceStream, juce::int64 startPosition, juce::int64 windowLength) noexcept
        : source (sourceStream), start (startPosition), length (windowLength) {}

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override { position = newPosition; return true; }
    void skipNextBytes (juce::int64 numBytes) override;
    int read (void* destBuffer, int maxBytesToRead) override;

    juce::int64 remaining() const noexcept { return length - position; }

private:
    juce::InputStream& source;
    juce::int64 start, length;
    juce::int64 position = 0;
};

//==============================================================================
/** Reads exactly numBytes or throws SerializationFormatError. */
void readExactly (juce::InputStream& in, void* dest, size_t numBytes);

} // namespace SerializationV2Detail
} // namespace tqk
