/*
 * Gives the element-tree errors their texts, computes the check byte of a container header and
 * copies payload bytes through bounded streams. The two input streams keep their own position and
 * report their end as a count of 0; readExactly loops over such partial reads and turns an early
 * end into an exception. The check byte depends on a fixed table, so writer and reader must use
 * the same one.
 */
#include "tqkSerialization.h"

namespace tqk
{

SerializationFormatError::SerializationFormatError() : SerializationError ("wrong format structure") {}
SerializationElementIdError::SerializationElementIdError() : SerializationError ("wrong element id") {}
SerializationElementNotFoundError::SerializationElementNotFoundError() : SerializationError ("element not found") {}

static const char* typeErrorText (SerializationElementTypeError::Reason reason) noexcept
{
    switch (reason)
    {
        case SerializationElementTypeError::Reason::wrongPropertySize:        return "wrong property size";
        case SerializationElementTypeError::Reason::compressedAsUncompressed: return "reading compressed as uncompressed";
        case SerializationElementTypeError::Reason::uncompressedAsCompressed: return "reading uncompressed as compressed";
        // Leaves the switch for the general text below, which also serves a value outside the
        // enumeration.
        case SerializationElementTypeError::Reason::elementType:              break;
    }

    return "element type error";
}

// The text is chosen from the parameter because the base is built before the reason member is set.
SerializationElementTypeError::SerializationElementTypeError (Reason r)
    : SerializationError (typeErrorText (r)), reason (r)
{
}

namespace SerializationV2Detail
{

// Indexed by a uint8_t, so the 256 entries cover every possible index; changing one changes the
// check bytes of existing documents.
static constexpr uint8_t checkTable[256] = {
    172, 232, 249, 117, 224, 109,   9,  35,  92, 184,  26, 205, 193, 176,  96,  88,
    169,  66, 175,   4, 216, 157,  56, 161, 147, 179, 229, 119,  70, 112, 214, 204,
    125, 209, 245, 159,  90, 100, 196, 116,  78,  12,  27, 235, 104, 111, 226,  54,
    114,  79,  18, 247,  42, 243, 123, 197,  11,  87, 228,  75, 236, 199, 187,   0,
     36, 190, 218,  14, 165, 153,   3, 238, 158,  64,  29, 208,   5, 178, 185,  13,
    202,  93,   6, 181,  77,  52,  49, 200, 101, 210, 221,  99, 230, 174, 137,  34,
      2,  58,  25, 194, 140, 138, 145,  82, 233, 220, 186, 155,  22,  72,  60,  65,
     30, 222,  24,  51,  95, 180,  97,  19, 213, 133, 152,  59,  84,  76,  68, 241,
    253,  63,  32, 255, 237, 135, 223, 231,  16,  81,  85, 167,  45,  41, 102,  53,
    240, 160, 173, 254, 107, 143, 132,  48,  17, 168, 250, 164, 151,  80,  61, 215,
    130, 191,  89, 227, 198, 136,  38, 251,  86, 142, 192, 105,  83,   7,  67, 106,
    108,  20,  57, 189,  10, 122, 244,  21, 154, 203, 212, 139, 127, 120, 177, 225,
    170, 126,  28,  31, 124, 211, 149, 118,  44, 239, 115,  43,  15, 162,  47, 156,
     74, 150, 217, 188, 248,   1, 110,  40, 134, 234, 219, 242, 252, 201, 131, 146,
     73,  69,  91, 121,  62,  33, 144, 163, 113, 246, 206, 166, 195, 148,  23, 207,
    183, 129, 171,  94,  71,  55, 141, 182, 128,   8,  50,  39,  46,  37,  98, 103
};

bool isKnownKind (uint8_t kind) noexcept
{
    // The enum has a fixed underlying type, so casting an unlisted byte is well defined; it
    // matches no case and gives false.
    switch ((ElementKind) kind)
    {
        case ElementKind::container:
        case ElementKind::smallProperty:
        case ElementKind::property:
        case ElementKind::recordArray:
        case ElementKind::itemList:
        case ElementKind::block:
            return true;
    }

    return false;
}

uint8_t computeCheckByte (const uint8_t* headerBytes13) noexcept
{
    uint8_t h = 13;

    // Each result feeds the next lookup, so the order of the bytes counts as well as their values.
    for (int i = 0; i < 13; ++i)
        h = checkTable[(uint8_t) (h ^ headerBytes13[i])];

    return h;
}

uint8_t computeCheckByte (uint32_t id, uint8_t kind, uint64_t length) noexcept
{
    // Id in bytes 0 to 3, kind in 4, length in 5 to 12: 13 bytes, with the check byte as the 14th
    // of a container header.
    uint8_t header[13];
    storeLE32 (header, id);
    header[4] = kind;
    storeLE64 (header + 5, length);
    return computeCheckByte (header);
}

//==============================================================================
ElementPath::ElementPath (std::initializer_list<uint32_t> list)
{
    for (auto id : list)
        append (id);
}

void ElementPath::append (uint32_t id)
{
    // Tested before the write, so a seventeenth id throws and leaves the path as it was.
    if (count >= maxPathLength)
        throw SerializationElementIdError();

    ids[count++] = id;
}

//==============================================================================
int PayloadInputStream::read (void* destBuffer, int maxBytesToRead)
{
    // setPosition accepts any value, so a position outside the data is caught here and reads as
    // the end.
    if (maxBytesToRead <= 0 || position < 0 || position >= size)
        return 0;

    // The minimum is taken in 64 bits before narrowing: with size 10 and position 8, a request for
    // 4 bytes gives 2.
    auto n = (int) std::min ((juce::int64) maxBytesToRead, size - position);
    std::memcpy (destBuffer, data + position, (size_t) n);
    position += n;
    return n;
}

void SubregionStream::skipNextBytes (juce::int64 numBytes)
{
    if (numBytes > 0)
        position = std::min (position + numBytes, length);
}

int SubregionStream::read (void* destBuffer, int maxBytesToRead)
{
    auto k = std::min ((juce::int64) maxBytesToRead, length - position);

    if (k <= 0 || position < 0)
        return 0;

    // The source may have been moved by other users since the last read. With start 100 and
    // position 5 it is set to 105.
    if (! source.setPosition (start + position))
        return 0;

    auto got = source.read (destBuffer, (int) k);

    // Advances by what arrived, not by what was asked, so a short read resumes at the right byte.
    if (got > 0)
        position += got;

    return got;
}

void readExactly (juce::InputStream& in, void* dest, size_t numBytes)
{
    auto* d = static_cast<char*> (dest);

    while (numBytes > 0)
    {
        // Pieces of at most 1 MiB keep the count within the int that read takes.
        auto chunk = (int) std::min (numBytes, (size_t) 1 << 20);
        auto got = in.read (d, chunk);

        // Bytes already copied stay in dest when this throws.
        if (got <= 0)
            throw SerializationFormatError();

        d += got;
        numBytes -= (size_t) got;
    }
}

} // namespace SerializationV2Detail
} // namespace tqk
