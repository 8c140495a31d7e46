/*
 * Reads a tree of tagged elements from a seekable stream, or directly from its bytes when the
 * whole document lies in memory. A Reader covers one container: locate walks the headers of its
 * children, parseHeader checks each against the container's end, and the lookups hand out child
 * readers, raw bytes or array records from what it finds. With caching on, the headers passed are
 * kept and scanEnd marks where the next scan resumes. Child readers share the stream with their
 * parent, so a walk seeks before it reads: another reader may have moved the position.
 */
#include "tqkReader.h"

#include <algorithm>

namespace tqk
{

using namespace SerializationV2Detail;

// The position is compared after the seek too, because a stream may clamp a target past its end
// and still report success.
static void seekTo (juce::InputStream& s, juce::int64 position)
{
    if (! s.setPosition (position) || s.getPosition() != position)
        throw SerializationFormatError();
}

//==============================================================================
Reader::Reader (juce::InputStream& s, Caching c)
    : stream (&s), caching (c)
{
    // Taken before the header is read, since the document may begin part-way through the stream;
    // the positions kept later count from the stream's start, not the document's.
    auto base = s.getPosition();
    uint8_t header[tagSize + containerHeaderSize];

    readExactly (s, header, sizeof (header));

    if (std::memcmp (header, documentTag.data(), tagSize) != 0)
        throw SerializationFormatError();

    // Behind the tag lies the root's own header: id in bytes 0 to 3, kind in byte 4, length in
    // bytes 5 to 12, check byte in byte 13.
    auto* root = header + tagSize;

    if (root[4] != (uint8_t) ElementKind::container)
        throw SerializationFormatError();

    if (computeCheckByte (root) != root[13])
        throw SerializationFormatError();

    auto length = loadLE64 (root + 5);
    containerStart = base + (juce::int64) sizeof (header);

    // The root may not claim more bytes than the stream holds.
    auto total = s.getTotalLength();
    // With a total of 100 and a start at 20, 80 bytes are available. A stream that cannot tell its
    // length gets the limit that keeps containerStart plus the length within an int64.
    auto available = total >= 0 ? (uint64_t) std::max<juce::int64> (0, total - containerStart)
                                : (uint64_t) std::numeric_limits<juce::int64>::max() - (uint64_t) containerStart;

    if (length > available)
        throw SerializationFormatError();

    containerLength = (juce::int64) length;

    // A document in memory is read in place, without going through the stream.
    if (auto* m = dynamic_cast<juce::MemoryInputStream*> (&s))
        if (total >= 0 && (juce::int64) m->getDataSize() == total)
            memory = static_cast<const uint8_t*> (m->getData());

    // Fills the cache ahead of the first lookup: the scan stops only at a child with id 0 or at
    // the end, so a malformed header on the way throws here already.
    if (caching == Caching::cached)
        findElement (0);
}

// Makes a reader for a child container without reading anything. The memory pointer remains that
// of the whole document, so start is a position in the document's stream, not an offset within the
// parent.
Reader::Reader (juce::InputStream& s, const uint8_t* m, Caching c, juce::int64 start, juce::int64 length) noexcept
    : stream (&s), memory (m), caching (c), containerStart (start), containerLength (length)
{
}

//==============================================================================
Reader::ElementInfo Reader::readHeader (juce::int64 position, juce::int64 end)
{
    ElementInfo info;
    readHeaderInto (position, end, info);
    return info;
}

/** Little-endian loads of a header's fields, as one load each. */
static inline uint32_t headerLoad32 (const uint8_t* p) noexcept
{
    // Copied rather than cast, because a header can begin at any address and a direct load might
    // be misaligned.
    uint32_t v;
    std::memcpy (&v, p, sizeof (v));
    return juce::ByteOrder::swapIfBigEndian (v);
}

static inline uint64_t headerLoad64 (const uint8_t* p) noexcept
{
    uint64_t v;
    std::memcpy (&v, p, sizeof (v));
    return juce::ByteOrder::swapIfBigEndian (v);
}

/** One element header at position, before end: parsed where it lies in memory, read from the
    stream (placed at position) otherwise. Throws on a header that is no element's. */
static inline void parseHeader (const uint8_t* memory, juce::InputStream& stream, juce::int64 position, juce::int64 end,
                                ElementInfo& info)
{
    // The end must not lie before the position, or the difference would wrap to a huge unsigned
    // count; the callers stop their walks at the end for this reason.
    const auto remaining = (uint64_t) (end - position);

    // The id and the kind byte take five bytes in every header, and the kind is needed to know how
    // long the rest is.
    if (remaining < 5)
        throw SerializationFormatError();

    // In memory the header is parsed where it lies; from a stream it is read first.
    uint8_t buffer[containerHeaderSize] {};
    const uint8_t* head = buffer;

    if (memory != nullptr)
        head = memory + position;
    else
        readExactly (stream, buffer, 5);

    const auto kindByte = head[4];
    const auto headerSize = (uint64_t) headerSizeForKind ((ElementKind) kindByte);

    if (headerSize == 0)
        throw SerializationElementTypeError();

    // Checked before the rest is read, so that a header cut off by the container's end is not
    // completed with bytes that belong to what follows.
    if (headerSize > remaining)
        throw SerializationFormatError();

    // Lands behind the five bytes already read, so the offsets below hold for both sources.
    if (memory == nullptr)
        readExactly (stream, buffer + 5, (size_t) headerSize - 5);

    info.id = headerLoad32 (head);
    info.kind = (ElementKind) kindByte;
    info.payloadPosition = position + (juce::int64) headerSize;
    uint64_t payloadSize = 0;

    // Each case also sets the fields its kind does not use: uncached lookups parse into the same
    // lastFound again and again, and a value from the previous header would otherwise remain.
    switch (info.kind)
    {
        case ElementKind::container:
            info.length = payloadSize = headerLoad64 (head + 5);
            info.checkByte = head[13];
            info.size = 0;
            // A filler, as no value code is read from a container's header.
            info.code = ValueCode::boolean;
            break;
        case ElementKind::smallProperty:
            // The small form keeps its size in one byte, so its payload ends at 255 bytes; the
            // larger form has four bytes for it, which moves the code from byte 6 to byte 9.
            info.size = head[5];
            info.code = (ValueCode) head[6];
            info.length = 0;
            info.checkByte = 0;
            payloadSize = info.size;
            break;
        case ElementKind::property:
            info.size = headerLoad32 (head + 5);
            info.code = (ValueCode) head[9];
            info.length = 0;
            info.checkByte = 0;
            payloadSize = info.size;
            break;
        case ElementKind::recordArray:
        case ElementKind::itemList:
        case ElementKind::block:
            info.length = payloadSize = headerLoad64 (head + 5);
            info.checkByte = 0;
            info.size = 0;
            info.code = ValueCode::boolean;
            break;
    }

    // Compared by subtraction, since adding a 64-bit length to the position could overflow. With
    // 20 bytes remaining and a header of 7, a payload of 13 passes and 14 throws. It also keeps
    // the next element's position from passing the end.
    if (payloadSize > remaining - headerSize)
        throw SerializationFormatError();
}

void Reader::readHeaderInto (juce::int64 position, juce::int64 end, ElementInfo& info)
{
    parseHeader (memory, *stream, position, end, info);
}

juce::String Reader::decodeString (const uint8_t* bytes, uint64_t size)
{
    // The length prefix: its width, then that many bytes; another width means no text.
    if (size < 1)
        throw SerializationFormatError();

    const auto width = (uint64_t) bytes[0];

    if (width != 1 && width != 2 && width != 4 && width != 8)
        return {};

    if (size - 1 < width)
        throw SerializationFormatError();

    uint64_t length = 0;

    // The lowest byte comes first, so the loop runs from the last one down: width 2 with bytes
    // 0x2C, 0x01 gives 1, then 1 * 256 + 44 = 300.
    for (auto i = (int) width; i >= 1; --i)
        length = (length << 8) | bytes[i];

    // The check above keeps this subtraction from wrapping. With size 6 and width 1, at most 4
    // bytes of text fit; bytes left over behind the text are ignored.
    if (length > size - 1 - width || length > (uint64_t) std::numeric_limits<int>::max())
        throw SerializationFormatError();

    if (length == 0)
        return {};

    return decodeUtf8 (bytes + 1 + width, (size_t) length);
}

const Reader::ElementInfo* Reader::findCached (uint32_t id) const noexcept
{
    // A clear bit proves that the id is not in the cache, which spares the search; a set bit is
    // only a hint, and the search may still find nothing.
    if (! cachedIds[idBit (id)])
        return nullptr;

    // The last of its id up to scanEnd.
    for (auto it = headerCache.rbegin(); it != headerCache.rend(); ++it)
        if (it->id == id)
            return &*it;

    return nullptr;
}

// The entry and its bit belong together: findCached would never reach an entry whose bit is clear.
void Reader::addToCache (const ElementInfo& info)
{
    headerCache.push_back (info);
    cachedIds.set (idBit (info.id));
}

std::optional<Reader::ElementInfo> Reader::findElement (uint32_t id)
{
    // Copied out, so the result stays valid through later lookups, unlike the pointer from locate.
    if (auto* info = locate (id))
        return *info;

    return std::nullopt;
}

// Finds a child's header, or returns null when the container has none with that id. The pointer is
// meant for use before the next lookup: uncached, it leads to lastFound, which that lookup
// overwrites. A malformed header met on the way throws, even if the caller treats a missing
// element as normal.
const Reader::ElementInfo* Reader::locate (uint32_t id)
{
    const auto end = containerStart + containerLength;
    auto position = containerStart;

    if (caching == Caching::uncached)
    {
        if (position >= end)
            return nullptr;

        if (memory == nullptr)
            seekTo (*stream, position);

        for (;;)
        {
            readHeaderInto (position, end, lastFound);
            position = lastFound.payloadPosition + (juce::int64) lastFound.payloadSize();

            if (lastFound.id == id)
                return &lastFound;

            if (position >= end)
                return nullptr;

            // After a header without payload the stream already stands at the next one, so no seek
            // is needed.
            if (memory == nullptr && lastFound.payloadSize() > 0)
                seekTo (*stream, position);
        }
    }

    if (cachedIds[idBit (id)])
        if (auto* cached = findCached (id))
            return cached;

    // Every header before scanEnd is in the cache already, so a miss continues where the last
    // scan stopped: the result is what a scan from the first child would give. In-order reads
    // of a document as it was written find their element as the next header.
    position = std::max (position, scanEnd);

    if (position >= end)
        return nullptr;

    if (memory == nullptr)
        seekTo (*stream, position);

    for (;;)
    {
        // The header is parsed straight into its place in the cache and handed out by address.
        auto& info = headerCache.emplace_back();

        try
        {
            parseHeader (memory, *stream, position, end, info);
        }
        catch (...)
        {
            // Removes the half-filled entry. As scanEnd has not moved, a later lookup meets the
            // same header again and throws again, instead of finding a broken entry.
            headerCache.pop_back();
            throw;
        }

        cachedIds.set (idBit (info.id));
        position = info.payloadPosition + (juce::int64) info.payloadSize();
        // Moved on with each header, before the id is compared, so that a scan ending early at its
        // match still leaves the next one the right place to resume.
        scanEnd = position;

        if (info.id == id)
            return &info;

        if (position >= end)
            return nullptr;

        if (memory == nullptr && info.payloadSize() > 0)
            seekTo (*stream, position);
    }
}

// Visits the children in stored order without using the cache. The visitor may read from the same
// stream, so the position is kept here and sought again for each header.
void Reader::forEachElement (const std::function<void (const ElementInfo&)>& visitor)
{
    const auto end = containerStart + containerLength;

    for (auto position = containerStart; position < end;)
    {
        if (memory == nullptr)
            seekTo (*stream, position);

        auto info = readHeader (position, end);
        visitor (info);
        position = info.payloadPosition + (juce::int64) info.payloadSize();
    }
}

// Expects a container's header, the only kind whose length bounds child elements. The child keeps
// a pointer to the stream and must not outlive it.
Reader Reader::childFor (const ElementInfo& info) const
{
    return Reader (*stream, memory, caching, info.payloadPosition, (juce::int64) info.length);
}

// Treats a missing element and one of another kind alike, where openContainer throws a different
// error for each.
std::optional<Reader> Reader::findChild (uint32_t id)
{
    auto* info = locate (id);

    if (! info || info->kind != ElementKind::container)
        return std::nullopt;

    return childFor (*info);
}

Reader Reader::openContainer (uint32_t id)
{
    auto* info = locate (id);

    if (! info)
        throw SerializationElementNotFoundError();

    if (info->kind != ElementKind::container)
        throw SerializationElementTypeError();

    return childFor (*info);
}

Reader Reader::openContainerPath (const ElementPath& path)
{
    if (path.isEmpty())
        throw SerializationElementIdError();

    auto current = openContainer (path[0]);

    for (int i = 1; i < path.size(); ++i)
        current = current.openContainer (path[i]);

    return current;
}

// Opens every container but the last id of a path of two or more, leaving that one to the caller:
// for 7, 3, 9 it opens 7, then 3 inside it, and returns the reader of 3.
Reader Reader::openContainersAlong (const ElementPath& path)
{
    auto current = openContainer (path[0]);

    for (int i = 1; i < path.size() - 1; ++i)
        current = current.openContainer (path[i]);

    return current;
}

// With required false, a missing element or one of another type gives false and leaves dest
// untouched; errors in headers or from decoding still throw.
bool Reader::readRawBytes (uint32_t id, void* dest, size_t numBytes, bool required)
{
    auto* info = locate (id);

    if (! info)
    {
        if (required)
            throw SerializationElementNotFoundError();
        return false;
    }

    if (info->kind != RawTraits::kind || info->code != RawTraits::code)
    {
        if (required)
            throw SerializationElementTypeError();
        return false;
    }

    if (memory != nullptr)
    {
        // The stored size may differ from numBytes; both are passed on, and the decoder settles
        // what that means.
        PayloadInputStream window (memory + info->payloadPosition, info->size);
        RawTraits::decode (window, info->size, dest, numBytes);
        return true;
    }

    SubregionStream window (*stream, info->payloadPosition, (juce::int64) info->size);
    RawTraits::decode (window, info->size, dest, numBytes);
    return true;
}

// Gives direct access to an array's payload, with the length prefix of each record still in it.
// Null also when the document is not in memory, so a caller needs readArray as its fallback;
// numBytes is set only on success.
const uint8_t* Reader::findArrayBytes (uint32_t id, size_t& numBytes)
{
    auto* info = locate (id);

    if (memory == nullptr || info == nullptr || info->kind != ElementKind::recordArray)
        return nullptr;

    numBytes = (size_t) info->length;
    return memory + info->payloadPosition;
}

const uint8_t* Reader::findContainerBytes (uint32_t id, size_t& numBytes)
{
    auto* info = locate (id);

    if (memory == nullptr || info == nullptr || info->kind != ElementKind::container)
        return nullptr;

    // The header is left out: the first byte belongs to the header of the first child.
    numBytes = (size_t) info->length;
    return memory + info->payloadPosition;
}

// Returns a copy because readArray calls its consumer while still using the element's bounds, and
// that consumer may look up something else in this reader.
Reader::ElementInfo Reader::findSequence (uint32_t id, ElementKind kind)
{
    auto* info = locate (id);

    if (! info)
        throw SerializationElementNotFoundError();

    if (info->kind != kind)
        throw SerializationElementTypeError();

    return *info;
}

void Reader::readArray (uint32_t id, const std::function<void (size_t, RecordReader&)>& consumer)
{
    readArray (id, nullptr, consumer);
}

// Walks the records in order. For a document in memory, quick is offered the raw bytes first and
// returns true when it has dealt with the record; otherwise the fields are listed and consumer
// gets the same index. An empty array calls neither.
void Reader::readArray (uint32_t id, const std::function<bool (size_t, const uint8_t*, size_t)>& quick,
                        const std::function<void (size_t, RecordReader&)>& consumer)
{
    auto info = findSequence (id, ElementKind::recordArray);
    const auto arrayEnd = info.payloadPosition + (juce::int64) info.length;
    auto position = info.payloadPosition;

    for (size_t index = 0; position < arrayEnd; ++index)
    {
        if (arrayEnd - position < 8)
            throw SerializationFormatError();

        uint8_t lengthBytes[8];

        if (memory != nullptr)
        {
            std::memcpy (lengthBytes, memory + position, 8);
        }
        else
        {
            seekTo (*stream, position);
            readExactly (*stream, lengthBytes, 8);
        }

        auto recordLength = loadLE64 (lengthBytes);
        auto recordStart = position + 8;

        // The eight bytes checked above keep the right side from going negative. In an array from
        // 100 to 140, a first record of length 12 starts at 108, and the next prefix is read at
        // 120.
        if (recordLength > (uint64_t) (arrayEnd - recordStart))
            throw SerializationFormatError();

        auto recordEnd = recordStart + (juce::int64) recordLength;

        if (memory != nullptr && quick != nullptr && quick (index, memory + recordStart, (size_t) recordLength))
        {
            position = recordEnd;
            continue;
        }

        RecordReader record (*stream, memory);

        // Only the field headers are read here (id, size, value code); payloads are skipped and
        // their positions noted, so each header from a stream needs its own seek.
        for (auto fieldPosition = recordStart; fieldPosition < recordEnd;)
        {
            if (recordEnd - fieldPosition < recordFieldHeaderSize)
                throw SerializationFormatError();

            uint8_t head[recordFieldHeaderSize];

            if (memory != nullptr)
            {
                std::memcpy (head, memory + fieldPosition, sizeof (head));
            }
            else
            {
                seekTo (*stream, fieldPosition);
                readExactly (*stream, head, sizeof (head));
            }

            RecordReader::Field field { loadLE32 (head), loadLE32 (head + 4), (ValueCode) head[8],
                                        fieldPosition + recordFieldHeaderSize };

            if ((juce::int64) field.size > recordEnd - field.payloadPosition)
                throw SerializationFormatError();

            record.fields.push_back (field);
            fieldPosition = field.payloadPosition + (juce::int64) field.size;
        }

        // From eight fields on, the list is sorted so that find can bisect it; shorter records are
        // searched in stored order.
        if (record.fields.size() >= 8)
        {
            // Stable insertion sort: a record holds a handful of fields, and a same-id pair
            // keeps its order (the first one is found).
            auto& f = record.fields;

            for (size_t i = 1; i < f.size(); ++i)
            {
                // A copy, because the shifting below overwrites this place.
                const auto field = f[i];
                size_t j = i;

                // Stops at an equal id, which keeps the order of duplicates: in 4, 7, 4 the last 4
                // passes the 7 and settles behind the first 4.
                for (; j > 0 && field.id < f[j - 1].id; --j)
                    f[j] = f[j - 1];

                f[j] = field;
            }

            record.sorted = true;
        }

        // The record lives only until this round ends, so the consumer must take what it needs
        // during the call.
        consumer (index, record);
        position = recordEnd;
    }
}

//==============================================================================
const RecordReader::Field* RecordReader::find (uint32_t id) const noexcept
{
    if (sorted)
    {
        // Gives the first of several equal ids, the same field the plain search below would
        // return, so duplicates resolve alike whatever the record's length.
        auto it = std::lower_bound (fields.begin(), fields.end(), id,
                                    [] (const Field& f, uint32_t v) { return f.id < v; });
        return (it != fields.end() && it->id == id) ? &*it : nullptr;
    }

    for (auto& f : fields)
        if (f.id == id)
            return &f;

    return nullptr;
}

} // namespace tqk
