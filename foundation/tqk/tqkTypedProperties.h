#pragma once

// Encodings of the property kinds, of item-list fields and of record fields.
// The writer, the reader and the element tree all go through these traits, so
// a value is encoded and accepted the same way everywhere.

#include "tqkSerialization.h"

#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace tqk
{
namespace SerializationV2Detail
{

//==============================================================================
/** Writes a length or count prefix with the smallest width that holds it. */
void writeLengthPrefix (juce::OutputStream& out, uint64_t value);

/** Reads a length or count prefix; an unknown width byte reads as 0. Throws
    SerializationFormatError when the stream ends inside the prefix. */
uint64_t readLengthPrefix (juce::InputStream& in);

/** Writes a string as its length prefix and UTF-8 bytes. */
void writeStringPayload (juce::OutputStream& out, const juce::String& text);

/** Reads a prefixed string from a window that ends where its element ends.
    A length beyond the window is damage (SerializationFormatError). The text
    is cut at the first zero byte; invalid UTF-8 is replaced, never trusted. */
juce::String readStringPayload (juce::InputStream& window);

/** Decodes UTF-8 bytes into a String, cut at the first zero byte. */
juce::String decodeUtf8 (const uint8_t* bytes, size_t numBytes);

/** Bytes left in a window stream (0 when unknown or past its end). */
uint64_t bytesLeft (juce::InputStream& window);

[[noreturn]] void throwWrongSize();

/** Variable-width integer decoding: sizes 1, 2 and 4 (not above the target
    width) are read and extended; other sizes up to the width give 0. */
template <typename Target>
Target decodeVariableInteger (juce::InputStream& window, uint64_t size)
{
    static_assert (std::is_integral_v<Target>);
    constexpr uint64_t width = sizeof (Target);

    if (size > width)
        throwWrongSize();

    if (size != 1 && size != 2 && size != 4)
        return 0;

    uint8_t bytes[4] {};
    readExactly (window, bytes, (size_t) size);

    uint32_t raw = 0;
    for (int i = (int) size - 1; i >= 0; --i)
        raw = (raw << 8) | bytes[i];

    if constexpr (std::is_signed_v<Target>)
    {
        auto bits = (unsigned) size * 8u;
        if (bits < 32 && (raw & (1u << (bits - 1))) != 0)
            raw |= ~((1u << bits) - 1u);
        return (Target) (int32_t) raw;
    }
    else
    {
        return (Target) raw;
    }
}

//==============================================================================
template <typename T, typename Enable = void>
struct PropertyTraits;   // no encoding for this type

template <>
struct PropertyTraits<bool>
{
    static constexpr ElementKind kind = ElementKind::smallProperty;
    static constexpr ValueCode code = ValueCode::boolean;
    static void encode (juce::OutputStream& out, bool v) { out.writeByte (v ? 1 : 0); }
    static void checkSize (uint64_t) {}

    // A bool of size 0 has no byte of its own: it reads as false.
    static bool decode (juce::InputStream& in, uint64_t size)
    {
        if (size == 0)
            return false;

        uint8_t b = 0;
        readExactly (in, &b, 1);
        return b != 0;
    }
};

template <typename ByteType, ValueCode Code>
struct OneByteTraits
{
    static constexpr ElementKind kind = ElementKind::smallProperty;
    static constexpr ValueCode code = Code;
    static void encode (juce::OutputStream& out, ByteType v) { out.writeByte ((char) (uint8_t) v); }
    static void checkSize (uint64_t size) { if (size > 1) throwWrongSize(); }

    static ByteType decode (juce::InputStream& in, uint64_t size)
    {
        checkSize (size);
        if (size == 0)
            return (ByteType) 0;

        uint8_t b = 0;
        readExactly (in, &b, 1);
        return (ByteType) b;
    }
};

template <> struct PropertyTraits<uint8_t> : OneByteTraits<uint8_t, ValueCode::unsignedInteger> {};
template <> struct PropertyTraits<int8_t>  : OneByteTraits<int8_t, ValueCode::signedInteger> {};

template <typename E>
struct PropertyTraits<E, std::enable_if_t<std::is_enum_v<E>>>
{
    static constexpr ElementKind kind = ElementKind::smallProperty;
    static constexpr ValueCode code = ValueCode::enumeration;
    static void encode (juce::OutputStream& out, E v) { out.writeByte ((char) (uint8_t) v); }
    static void checkSize (uint64_t size) { if (size > 1) throwWrongSize(); }

    static E decode (juce::InputStream& in, uint64_t size)
    {
        checkSize (size);
        uint8_t b = 0;
        if (size == 1)
            readExactly (in, &b, 1);
        return (E) b;
    }
};

/** varint32 */
template <>
struct PropertyTraits<int32_t>
{
    static constexpr ElementKind kind = ElementKind::smallProperty;
    static constexpr ValueCode code = ValueCode::signedInteger;

    static void encode (juce::OutputStream& out, int32_t v)
    {
        if (v >= -128 && v <= 127)            out.writeByte ((char) (int8_t) v);
        else if (v >= -32768 && v <= 32767)   out.writeShort ((short) v);
        else                                  out.writeInt (v);
    }

    static void checkSize (uint64_t size) { if (size > 4) throwWrongSize(); }
    static int32_t decode (juce::InputStream& in, uint64_t size) { return decodeVariableInteger<int32_t> (in, size); }
};

/** varuint16 */
template <>
struct PropertyTraits<uint16_t>
{
    static constexpr ElementKind kind = ElementKind::smallProperty;
    static constexpr ValueCode code = ValueCode::unsignedInteger;

    static void encode (juce::OutputStream& out, uint16_t v)
    {
        if (v < 256) out.writeByte ((char) (uint8_t) v);
        else         out.writeShort ((short) v);
    }

    static void checkSize (uint64_t size) { if (size > 2) throwWrongSize(); }
    static uint16_t decode (juce::InputStream& in, uint64_t size) { return decodeVariableInteger<uint16_t> (in, size); }
};

template <typename Float>
struct FloatTraits
{
    static constexpr ElementKind kind = ElementKind::property;
    static constexpr ValueCode code = ValueCode::floatingPoint;
    static void encode (juce::OutputStream& out, Float v) { out.write (&v, sizeof (Float)); }
    static void checkSize (uint64_t size) { if (size != sizeof (Float)) throwWrongSize(); }

    static Float decode (juce::InputStream& in, uint64_t size)
    {
        checkSize (size);
        Float v {};
        readExactly (in, &v, sizeof (Float));
        return v;
    }
};

template <> struct PropertyTraits<float>  : FloatTraits<float> {};
template <> struct PropertyTraits<double> : FloatTraits<double> {};

template <>
struct PropertyTraits<juce::String>
{
    static constexpr ElementKind kind = ElementKind::property;
    static constexpr ValueCode code = ValueCode::string;
    static void encode (juce::OutputStream& out, const juce::String& v) { writeStringPayload (out, v); }
    static void checkSize (uint64_t) {}
    static juce::String decode (juce::InputStream& in, uint64_t) { return readStringPayload (in); }
};

template <typename Container>
struct StringListTraits
{
    static constexpr ElementKind kind = ElementKind::property;
    static constexpr ValueCode code = ValueCode::stringList;

    static void encode (juce::OutputStream& out, const Container& list)
    {
        writeLengthPrefix (out, (uint64_t) list.size());
        for (auto& s : list)
            writeStringPayload (out, s);
    }

    static void checkSize (uint64_t) {}

    static Container decode (juce::InputStream& in, uint64_t)
    {
        Container result;
        auto count = readLengthPrefix (in);

        // Every string takes at least one byte, so the loop ends with the window.
        for (uint64_t i = 0; i < count; ++i)
        {
            if (bytesLeft (in) == 0)
                throw SerializationFormatError();

            result.insert (result.end(), readStringPayload (in));
        }

        return result;
    }
};

template <> struct PropertyTraits<std::vector<juce::String>> : StringListTraits<std::vector<juce::String>> {};
template <> struct PropertyTraits<std::set<juce::String>>    : StringListTraits<std::set<juce::String>> {};

template <>
struct PropertyTraits<juce::StringArray>
{
    static constexpr ElementKind kind = ElementKind::property;
    static constexpr ValueCode code = ValueCode::stringList;

    static void encode (juce::OutputStream& out, const juce::StringArray& list)
    {
        writeLengthPrefix (out, (uint64_t) list.size());
        for (auto& s : list)
            writeStringPayload (out, s);
    }

    static void checkSize (uint64_t) {}

    static juce::StringArray decode (juce::InputStream& in, uint64_t size)
    {
        juce::StringArray result;
        for (auto& s : StringListTraits<std::vector<juce::String>>::decode (in, size))
            result.add (s);
        return result;
    }
};

/** intRange */
template <>
struct PropertyTraits<juce::Range<int>>
{
    static constexpr ElementKind kind = ElementKind::property;
    static constexpr ValueCode code = ValueCode::custom;

    static void encode (juce::OutputStream& out, juce::Range<int> r)
    {
        out.writeInt (r.getStart());
        out.writeInt (r.getEnd());
    }

    static void checkSize (uint64_t size) { if (size != 8 && size != 9) throwWrongSize(); }

    static juce::Range<int> decode (juce::InputStream& in, uint64_t size)
    {
        checkSize (size);
        uint8_t b[8];
        readExactly (in, b, 8);
        auto start = (int32_t) loadLE32 (b);
        auto end = (int32_t) loadLE32 (b + 4);
        return { start, std::max (start, end) };
    }
};

/** Raw memory images of fixed-layout values. */
struct RawTraits
{
    static constexpr ElementKind kind = ElementKind::property;
    static constexpr ValueCode code = ValueCode::rawBytes;

    /** Fills dest with the first numBytes of the payload; bytes the stored
        value does not have are zero. */
    static void decode (juce::InputStream& in, uint64_t size, void* dest, size_t numBytes)
    {
        std::memset (dest, 0, numBytes);
        readExactly (in, dest, (size_t) std::min<uint64_t> (size, numBytes));
    }
};

template <typename T>
constexpr bool isRawCompatible = std::is_trivially_copyable_v<T> && ! std::is_pointer_v<T>;

//==============================================================================
// Item-list fields: no per-field header, each in its natural width.
inline void writeItemField (juce::OutputStream& out, bool v)               { out.writeByte (v ? 1 : 0); }
inline void writeItemField (juce::OutputStream& out, uint8_t v)            { out.writeByte ((char) v); }
inline void writeItemField (juce::OutputStream& out, uint16_t v)           { out.writeShort ((short) v); }
inline void writeItemField (juce::OutputStream& out, uint32_t v)           { out.writeInt ((int) v); }
inline void writeItemField (juce::OutputStream& out, uint64_t v)           { out.writeInt64 ((juce::int64) v); }
inline void writeItemField (juce::OutputStream& out, const juce::String& v) { writeStringPayload (out, v); }

void readItemField (juce::InputStream& in, bool& v);
void readItemField (juce::InputStream& in, uint8_t& v);
void readItemField (juce::InputStream& in, uint16_t& v);
void readItemField (juce::InputStream& in, uint32_t& v);
void readItemField (juce::InputStream& in, uint64_t& v);
void readItemField (juce::InputStream& in, juce::String& v);

template <typename Tuple>
void writeItem (juce::OutputStream& out, const Tuple& item)
{
    std::apply ([&out] (const auto&... fields) { (writeItemField (out, fields), ...); }, item);
}

template <typename Tuple>
void readItem (juce::InputStream& in, Tuple& item)
{
    std::apply ([&in] (auto&... fields) { (readItemField (in, fields), ...); }, item);
}

} // namespace SerializationV2Detail
} // namespace tqk
