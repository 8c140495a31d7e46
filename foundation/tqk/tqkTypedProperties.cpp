/*
 * Turns strings, length prefixes and fixed-width fields into bytes and back for the typed encoders
 * in the header. A length read back is checked against what is left in the window before memory is
 * taken for it, and text then passes through decodeUtf8(), which replaces bad sequences. Length
 * prefixes are stored with the low byte first.
 */
#include "tqkTypedProperties.h"

namespace tqk
{
namespace SerializationV2Detail
{

void throwWrongSize()
{
    throw SerializationElementTypeError (SerializationElementTypeError::Reason::wrongPropertySize);
}

void writeLengthPrefix (juce::OutputStream& out, uint64_t value)
{
    uint8_t bytes[9];
    int width;

    if (value <= 0xff)             width = 1;
    else if (value <= 0xffff)      width = 2;
    else if (value <= 0xffffffffu) width = 4;
    else                           width = 8;

    bytes[0] = (uint8_t) width;
    // 300 needs width 2 and is stored as 02 2c 01: the width, then the low byte first.
    for (int i = 0; i < width; ++i)
        bytes[1 + i] = (uint8_t) (value >> (8 * i));

    out.write (bytes, (size_t) width + 1);
}

uint64_t readLengthPrefix (juce::InputStream& in)
{
    uint8_t width = 0;
    readExactly (in, &width, 1);

    if (width != 1 && width != 2 && width != 4 && width != 8)
        return 0;

    // Zeroed so that the bytes a narrow prefix does not fill count as zero in the 64-bit load.
    uint8_t bytes[8] {};
    readExactly (in, bytes, width);
    return loadLE64 (bytes);
}

uint64_t bytesLeft (juce::InputStream& window)
{
    auto total = window.getTotalLength();
    auto pos = window.getPosition();

    if (total < 0 || pos < 0 || pos >= total)
        return 0;

    return (uint64_t) (total - pos);
}

void writeStringPayload (juce::OutputStream& out, const juce::String& text)
{
    auto numBytes = text.getNumBytesAsUTF8();
    writeLengthPrefix (out, (uint64_t) numBytes);
    out.write (text.toRawUTF8(), numBytes);
}

juce::String readStringPayload (juce::InputStream& window)
{
    auto length = readLengthPrefix (window);

    // Checked before allocating, so a damaged length cannot ask for gigabytes. The int limit is
    // there because decodeUtf8() passes its size on as an int.
    if (length > bytesLeft (window) || length > (uint64_t) std::numeric_limits<int>::max())
        throw SerializationFormatError();

    if (length == 0)
        return {};

    juce::HeapBlock<uint8_t> bytes ((size_t) length);
    readExactly (window, bytes.get(), (size_t) length);
    return decodeUtf8 (bytes.get(), (size_t) length);
}

// Length of the valid UTF-8 sequence starting at s, or 0 when it is not one.
static size_t validSequenceLength (const uint8_t* s, size_t avail) noexcept
{
    auto b0 = s[0];

    if (b0 < 0x80)
        return 1;

    size_t n;
    uint32_t cp;

    // c0 and c1 could only begin overlong forms, and leads above f4 lie beyond U+10FFFF. For c3
    // a9, cp starts as 3 and becomes (3 << 6) | 29 hex, which is e9.
    if (b0 >= 0xc2 && b0 <= 0xdf)      { n = 2; cp = b0 & 0x1fu; }
    else if (b0 >= 0xe0 && b0 <= 0xef) { n = 3; cp = b0 & 0x0fu; }
    else if (b0 >= 0xf0 && b0 <= 0xf4) { n = 4; cp = b0 & 0x07u; }
    else                               return 0;

    if (n > avail)
        return 0;

    for (size_t i = 1; i < n; ++i)
    {
        if ((s[i] & 0xc0) != 0x80)
            return 0;

        cp = (cp << 6) | (s[i] & 0x3fu);
    }

    // Refuses values that a shorter sequence could hold (e0 80 80), surrogates (ed a0 80) and
    // those past U+10FFFF (f4 90 80 80).
    if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
        return 0;

    return n;
}

juce::String decodeUtf8 (const uint8_t* bytes, size_t numBytes)
{
    size_t end = 0;
    while (end < numBytes && bytes[end] != 0)
        ++end;

    bool valid = true;
    for (size_t i = 0; i < end;)
    {
        auto n = validSequenceLength (bytes + i, end - i);
        if (n == 0) { valid = false; break; }
        i += n;
    }

    // Intact text is taken straight from the input, without the cleaned copy.
    if (valid)
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) end);

    // Replace every byte that does not start a valid sequence by U+FFFD.
    juce::MemoryOutputStream cleaned;
    for (size_t i = 0; i < end;)
    {
        auto n = validSequenceLength (bytes + i, end - i);

        if (n == 0)
        {
            cleaned.write ("\xef\xbf\xbd", 3);
            // Moves on by one byte only, so that a valid sequence right after damage is kept: e2
            // 82 41 becomes two U+FFFD and an A.
            ++i;
        }
        else
        {
            cleaned.write (bytes + i, n);
            i += n;
        }
    }

    return juce::String::fromUTF8 (static_cast<const char*> (cleaned.getData()), (int) cleaned.getDataSize());
}

void readItemField (juce::InputStream& in, bool& v)
{
    uint8_t b = 0;
    readExactly (in, &b, 1);
    // Any non-zero byte reads as true.
    v = b != 0;
}

void readItemField (juce::InputStream& in, uint8_t& v)
{
    readExactly (in, &v, 1);
}

void readItemField (juce::InputStream& in, uint16_t& v)
{
    uint8_t b[2];
    readExactly (in, b, 2);
    v = loadLE16 (b);
}

void readItemField (juce::InputStream& in, uint32_t& v)
{
    uint8_t b[4];
    readExactly (in, b, 4);
    v = loadLE32 (b);
}

void readItemField (juce::InputStream& in, uint64_t& v)
{
    uint8_t b[8];
    readExactly (in, b, 8);
    v = loadLE64 (b);
}

void readItemField (juce::InputStream& in, juce::String& v)
{
    v = readStringPayload (in);
}

} // namespace SerializationV2Detail
} // namespace tqk
