/*
 * Writes a document of nested containers, properties and arrays, many of whose lengths stand in
 * front of content that is not yet known. Such an element goes out with a zero length and is
 * patched when it ends, in BufferStream's memory or, once handed over, by seeking in the caller's
 * stream. The writers of a document share one State, and just the innermost open one is active:
 * beginning a child suspends its parent, ending it wakes the parent. Stream failures are
 * remembered in TrackingStream rather than thrown, so a save counts as done only when finish()
 * returns true.
 */
#include "tqkWriter.h"

namespace tqk
{

using namespace SerializationV2Detail;

//==============================================================================
// Forwards to the caller's stream and remembers whether anything failed.
class Writer::TrackingStream final : public juce::OutputStream
{
public:
    explicit TrackingStream (juce::OutputStream& s) noexcept : target (s) {}

    void flush() override { target.flush(); }
    juce::int64 getPosition() override { return target.getPosition(); }

    bool setPosition (juce::int64 p) override
    {
        // The first failure is final: later seeks and writes are dropped, since they could land in
        // the wrong place.
        if (failed)
            return false;

        // The position is read back because a stream may accept a seek and yet end up elsewhere.
        if (! target.setPosition (p) || target.getPosition() != p)
            failed = true;

        return ! failed;
    }

    bool write (const void* data, size_t numBytes) override
    {
        if (failed)
            return false;

        if (numBytes > 0 && ! target.write (data, numBytes))
            failed = true;

        return ! failed;
    }

    juce::OutputStream& target;
    bool failed = false;
};

// The document's bytes not yet handed to the caller's stream. Lengths whose bytes are still
// here are patched in memory; older ones through a seek on the stream.
class Writer::BufferStream final : public juce::OutputStream
{
public:
    // Starts from the stream's own position, so a document may begin after bytes the caller has
    // already written.
    explicit BufferStream (TrackingStream& t) : target (t), base (t.getPosition())
    {
        bytes.malloc (initialCapacity);
        capacity = initialCapacity;
    }

    void flush() override                       { handOver(); }
    juce::int64 getPosition() override          { return position(); }
    // Encoders cannot seek here; bytes already written are changed through patch().
    bool setPosition (juce::int64) override     { return false; }

    // Reports success even when handing over fails; that failure shows in the TrackingStream and
    // so in hasFailed().
    bool write (const void* data, size_t numBytes) override
    {
        append (data, numBytes);
        return true;
    }

    bool writeByte (char b) override            { append (&b, 1); return true; }
    bool writeShort (short v) override          { uint8_t b[2]; storeLE16 (b, (uint16_t) v); append (b, 2); return true; }
    bool writeInt (int v) override              { uint8_t b[4]; storeLE32 (b, (uint32_t) v); append (b, 4); return true; }
    bool writeInt64 (juce::int64 v) override    { uint8_t b[8]; storeLE64 (b, (uint64_t) v); append (b, 8); return true; }

    juce::int64 position() const noexcept       { return base + (juce::int64) used; }

    void append (const void* data, size_t numBytes)
    {
        // used never exceeds capacity, so this subtraction cannot wrap, while used + numBytes
        // could.
        if (numBytes > capacity - used)
            grow (numBytes);

        if (numBytes > 0)
            std::memcpy (bytes.get() + used, data, numBytes);

        used += numBytes;

        // After each append fewer than 1 MiB are held; the memory itself is kept for the next
        // bytes.
        if (used >= handOverSize)
            handOver();
    }

    /** Appends the first numBytes of a piece of at most N bytes: the copy has a fixed size,
        so that it compiles to a few moves instead of a call. */
    template <size_t N>
    void appendSmall (const uint8_t (&data)[N], size_t numBytes)
    {
        jassert (numBytes <= N);

        // Room for all N bytes is needed, not just numBytes, because all N are copied. The surplus
        // lies beyond used and the next append overwrites it.
        if (N > capacity - used)
            grow (N);

        std::memcpy (bytes.get() + used, data, N);
        used += numBytes;

        if (used >= handOverSize)
            handOver();
    }

    /** Overwrites bytes written before (a length or a check byte). */
    void patch (juce::int64 at, const uint8_t* data, size_t numBytes)
    {
        // Done in memory only if the whole range is still there. With base at 1048600, a length at
        // 21 needs the stream, one at 1048700 does not.
        if (at >= base && at + (juce::int64) numBytes <= position())
        {
            std::memcpy (bytes.get() + (at - base), data, numBytes);
            return;
        }

        // Handed over first, so that a range reaching across base lies wholly in the stream. base
        // is then the end of the document, where writing goes on.
        handOver();
        target.setPosition (at);
        target.write (data, numBytes);
        target.setPosition (base);
    }

    /** Writes the gathered bytes to the caller's stream. */
    void handOver()
    {
        if (used == 0)
            return;

        target.write (bytes.get(), used);
        // Advances even after a failed write, so that later positions still match the bytes
        // produced.
        base += (juce::int64) used;
        used = 0;
    }

private:
    void grow (size_t numBytes)
    {
        auto newCapacity = capacity * 2;

        // With 65536 bytes of which 60000 are used, 100000 more do not fit in 131072, so it
        // doubles again to 262144.
        while (newCapacity - used < numBytes)
            newCapacity *= 2;

        bytes.realloc (newCapacity);
        capacity = newCapacity;
    }

    static constexpr size_t initialCapacity = 64 * 1024;
    static constexpr size_t handOverSize = 1024 * 1024;

    TrackingStream& target;
    juce::int64 base;
    juce::HeapBlock<uint8_t> bytes;
    size_t capacity = 0;
    size_t used = 0;
};

struct Writer::State
{
    explicit State (juce::OutputStream& s) : out (s), buffer (out) {}
    // Declared before buffer, whose constructor reads its position from it.
    TrackingStream out;
    BufferStream buffer;
};

//==============================================================================
Writer::Writer (juce::OutputStream& s)
    : ownedState (std::make_unique<State> (s)), state (ownedState.get())
{
    if (auto* file = dynamic_cast<juce::FileOutputStream*> (&s))
        if (file->failedToOpen())
            state->out.failed = true;

    // The lengths may have to be patched through the stream: it must be able to seek.
    state->out.setPosition (state->out.getPosition());

    stream().write (documentTag.data(), documentTag.size());
    // The root container has id 0 and stays open until finish() or the destructor.
    openContainer (0);
}

// A child borrows the State that the root owns, so no child may outlive the root.
Writer::Writer (State& s, Writer* p) noexcept : state (&s), parent (p) {}

// Only a writer without an open child may be moved, as a child keeps its parent's address. The
// State lies on the heap, so the copied pointer stays valid.
Writer::Writer (Writer&& other) noexcept
    : ownedState (std::move (other.ownedState)),
      state (other.state),
      parent (other.parent),
      containerId (other.containerId),
      lengthPosition (other.lengthPosition),
      payloadStart (other.payloadStart),
      reopenList (other.reopenList),
      active (other.active),
      closed (other.closed),
      heldScopes (std::move (other.heldScopes))
{
    // Keeps the destructor of the emptied source from patching the container a second time.
    other.active = false;
    other.closed = true;
    other.parent = nullptr;
    other.reopenList.clear();
}

Writer::~Writer()
{
    endElement();

    // Only the root hands over the rest, after endElement() has patched its length. Failures at
    // this point reach no one, so a caller who needs the outcome calls finish() first.
    if (ownedState != nullptr)
        state->buffer.handOver();
}

juce::OutputStream& Writer::stream() noexcept { return state->buffer; }
juce::int64 Writer::position() const noexcept { return state->buffer.position(); }

bool Writer::hasFailed() const noexcept
{
    return state == nullptr || state->out.failed;
}

bool Writer::usable()
{
    if (state != nullptr && active)
        return true;

    // Written to while a child is open, or after closing: the document would
    // be wrong, so the save must not count as done.
    jassertfalse;
    if (state != nullptr)
        state->out.failed = true;

    return false;
}

void Writer::openContainer (uint32_t newId)
{
    containerId = newId;
    uint8_t header[containerHeaderSize] {};
    storeLE32 (header, newId);
    header[4] = (uint8_t) ElementKind::container;
    // The length follows four id bytes and the kind byte. Its place must be noted before the
    // header is written, as writing moves position().
    lengthPosition = position() + 5;
    stream().write (header, sizeof (header));
    payloadStart = position();
    active = true;
}

void Writer::appendReopenEntry (const ReopenEntry& e) noexcept
{
    // Beyond sixteen entries the oldest part of the chain simply cannot be
    // reopened; the document stays correct, so the entry is dropped.
    if (reopenList.size() < reopenList.capacity())
        reopenList.push_back (e);
}

Writer Writer::beginElement (uint32_t childId)
{
    Writer child (*state, this);

    if (! usable())
    {
        child.closed = true;
        return child;
    }

    // A container that ended just now is continued instead of started again. After a write at path
    // 1, 2, 3 the list is 1, 2; a write at 1, 2, 4 takes up 1, hands it the rest of the list, then
    // takes up 2, so both values share the same containers. New bytes are appended and the lengths
    // patched again.
    if (! reopenList.empty() && reopenList.front().id == childId)
    {
        auto& entry = reopenList.front();
        child.containerId = entry.id;
        child.lengthPosition = entry.lengthPosition;
        child.payloadStart = entry.payloadStart;
        child.reopenList.assign (reopenList.begin() + 1, reopenList.end());
        child.active = true;
    }
    else
    {
        child.openContainer (childId);
    }

    // The child's bytes come next, so this list is void until the child ends and refills it.
    reopenList.clear();
    active = false;
    return child;
}

Writer Writer::beginElementAt (const ElementPath& path)
{
    if (path.isEmpty())
        throw SerializationElementIdError();

    if (path.size() == 1)
        return beginElement (path[0]);

    // Held through pointers because each writer's address is its child's parent link: the vector
    // may grow and be moved while the writers stay in place.
    std::vector<std::unique_ptr<Writer>> held;
    held.push_back (std::make_unique<Writer> (beginElement (path[0])));

    for (int i = 1; i < path.size() - 1; ++i)
        held.push_back (std::make_unique<Writer> (held.back()->beginElement (path[i])));

    Writer result (held.back()->beginElement (path.last()));
    result.heldScopes = std::move (held);
    return result;
}

void Writer::patchLength (juce::int64 lengthPos, juce::int64 start, int lengthBytes)
{
    auto end = position();
    auto length = (uint64_t) std::max<juce::int64> (0, end - start);
    uint8_t bytes[8];
    storeLE64 (bytes, length);

    // Only the low four bytes would be stored, so a longer length has to fail the save.
    if (lengthBytes == 4 && length > 0xffffffffu)
        state->out.failed = true;

    state->buffer.patch (lengthPos, bytes, (size_t) lengthBytes);
}

void Writer::endElement()
{
    if (state != nullptr && active)
    {
        auto end = position();
        auto length = (uint64_t) std::max<juce::int64> (0, end - payloadStart);
        uint8_t bytes[9];
        storeLE64 (bytes, length);
        // Covers the id, kind and length, so it is worked out again each time a reopened container
        // ends.
        bytes[8] = computeCheckByte (containerId, (uint8_t) ElementKind::container, length);

        state->buffer.patch (lengthPosition, bytes, sizeof (bytes));
        active = false;

        if (parent != nullptr)
        {
            // The parent takes writes again, and its list becomes this container followed by the
            // chain inside it.
            parent->active = true;
            parent->reopenList.clear();
            parent->appendReopenEntry ({ containerId, lengthPosition, payloadStart });

            for (auto& e : reopenList)
                parent->appendReopenEntry (e);
        }
    }

    active = false;
    closed = true;
    reopenList.clear();

    // Intermediate containers of a path, innermost first.
    while (! heldScopes.empty())
    {
        // An inner scope must end first: that makes its parent active, and endElement() patches
        // only an active writer.
        heldScopes.back()->endElement();
        heldScopes.pop_back();
    }
}

bool Writer::finish()
{
    endElement();

    if (state == nullptr)
        return false;

    state->buffer.handOver();
    // Flushed before the status check, because a file stream holds data back and may fail only
    // when writing it out.
    state->out.flush();

    if (auto* file = dynamic_cast<juce::FileOutputStream*> (&state->out.target))
        if (file->failedToOpen() || file->getStatus().failed())
            state->out.failed = true;

    return ! state->out.failed;
}

//==============================================================================
void Writer::writeProperty (uint32_t propertyId, ElementKind kind, ValueCode code, const uint8_t* payload, size_t payloadSize)
{
    if (! usable())
        return;

    // An element written now follows the last container, which can therefore no longer be
    // extended.
    reopenList.clear();

    uint8_t header[propertyHeaderSize] {};
    storeLE32 (header, propertyId);
    header[4] = (uint8_t) kind;
    size_t headerSize;

    // The small form is four id bytes, kind, one size byte and code, with the payload at offset 7.
    // The other form has a four-byte size and its payload at offset 10.
    if (kind == ElementKind::smallProperty)
    {
        jassert (payloadSize <= 255);
        header[5] = (uint8_t) payloadSize;
        header[6] = (uint8_t) code;
        headerSize = smallPropertyHeaderSize;
    }
    else
    {
        if (payloadSize > 0xffffffffu)
        {
            state->out.failed = true;
            return;
        }

        storeLE32 (header + 5, (uint32_t) payloadSize);
        header[9] = (uint8_t) code;
        headerSize = propertyHeaderSize;
    }

    // Header and payload in one piece when they are small (every fixed-size value).
    if (payloadSize <= 16)
    {
        uint8_t element[propertyHeaderSize + 16] {};
        // The full header is copied for both kinds; in the small form the payload then overwrites
        // the spare bytes.
        std::memcpy (element, header, propertyHeaderSize);

        for (size_t i = 0; i < payloadSize; ++i)
            element[headerSize + i] = payload[i];

        state->buffer.appendSmall (element, headerSize + payloadSize);
        return;
    }

    state->buffer.append (header, headerSize);
    state->buffer.append (payload, payloadSize);
}

// Opens a property whose payload the caller then writes to the stream and closes with
// endProperty(). There is one propertyStart, so such properties cannot be nested. On false nothing
// was written, and neither payload nor endProperty() may follow.
bool Writer::beginProperty (uint32_t propertyId, ElementKind kind, ValueCode code)
{
    if (! usable())
        return false;

    reopenList.clear();

    // The header with a zero size, patched once the payload is written.
    uint8_t header[propertyHeaderSize] {};
    storeLE32 (header, propertyId);
    header[4] = (uint8_t) kind;

    if (kind == ElementKind::smallProperty)
    {
        header[6] = (uint8_t) code;
        propertyStart = position() + smallPropertyHeaderSize;
        state->buffer.append (header, smallPropertyHeaderSize);
    }
    else
    {
        header[9] = (uint8_t) code;
        propertyStart = position() + propertyHeaderSize;
        state->buffer.append (header, propertyHeaderSize);
    }

    return true;
}

void Writer::endProperty (ElementKind kind)
{
    const auto payloadSize = (uint64_t) (position() - propertyStart);

    if (kind == ElementKind::smallProperty)
    {
        jassert (payloadSize <= 255);
        const auto size = (uint8_t) payloadSize;
        // The size byte sits two before the payload, with the code between them.
        state->buffer.patch (propertyStart - 2, &size, 1);
        return;
    }

    if (payloadSize > 0xffffffffu)
        state->out.failed = true;

    uint8_t size[4];
    storeLE32 (size, (uint32_t) payloadSize);
    // Four size bytes and the code byte precede the payload, hence 5.
    state->buffer.patch (propertyStart - 5, size, 4);
}

void Writer::writeRawBytes (uint32_t propertyId, const void* data, size_t numBytes)
{
    writeProperty (propertyId, ElementKind::property, ValueCode::rawBytes, static_cast<const uint8_t*> (data), numBytes);
}

void Writer::writeAt (const ElementPath& path, const juce::String& value)
{
    if (path.isEmpty())
        throw SerializationElementIdError();

    if (path.size() == 1)
    {
        write (path[0], value);
        return;
    }

    // A fixed array keeps each writer in place, so that current and the parent links stay valid.
    std::array<std::optional<Writer>, maxPathLength> scopes;
    Writer* current = this;
    int opened = 0;

    for (int i = 0; i < path.size() - 1; ++i)
    {
        scopes[(size_t) i].emplace (current->beginElement (path[i]));
        current = &*scopes[(size_t) i];
        ++opened;
    }

    current->write (path.last(), value);

    // Closed from the innermost outwards, so that each scope finds itself active and patches its
    // length.
    for (int i = opened; --i >= 0;)
        scopes[(size_t) i].reset();
}

juce::int64 Writer::beginSequence (uint32_t sequenceId, ElementKind kind)
{
    if (! usable())
        return -1;

    reopenList.clear();
    uint8_t header[sequenceHeaderSize] {};
    storeLE32 (header, sequenceId);
    header[4] = (uint8_t) kind;
    auto lengthPos = position() + 5;
    stream().write (header, sizeof (header));
    return lengthPos;
}

// The length counts the bytes after its own eight; the -1 of a refused beginSequence() is passed
// over.
void Writer::endSequence (juce::int64 lengthPos)
{
    if (lengthPos >= 0)
        patchLength (lengthPos, lengthPos + 8, 8);
}

void Writer::writeArray (uint32_t arrayId, size_t count, const std::function<void (size_t, RecordWriter&)>& recordWriter)
{
    auto p = beginSequence (arrayId, ElementKind::recordArray);

    if (p < 0)
        return;

    RecordWriter record (*this);
    const uint8_t zeros[8] {};

    for (size_t i = 0; i < count; ++i)
    {
        // A record is its own eight-byte length and then its fields. One with a single byte field
        // has length 10 and takes 18 bytes. No record count is stored.
        auto r0 = position();
        stream().write (zeros, 8);
        recordWriter (i, record);
        patchLength (r0, r0 + 8, 8);
    }

    endSequence (p);
}

// Takes records already laid out as writeArray() would write them, their lengths included, and
// copies them unchanged.
void Writer::writeArrayImage (uint32_t arrayId, const void* records, size_t numBytes)
{
    auto p = beginSequence (arrayId, ElementKind::recordArray);

    if (p < 0)
        return;

    state->buffer.append (records, numBytes);
    endSequence (p);
}

//==============================================================================
template <typename T>
void RecordWriter::writeField (uint32_t fieldId, ValueCode code, const T& value)
{
    auto& out = writer.state->buffer;
    uint8_t head[recordFieldHeaderSize] {};
    storeLE32 (head, fieldId);
    // The size follows the four id bytes, then comes the code, so the payload starts at q0 + 5.
    // The string "abc" is encoded as 01 03 and three letters, which gives size 5.
    auto q0 = writer.position() + 4;
    out.append (head, sizeof (head));

    PropertyTraits<T>::encode (out, value);

    auto size = (uint64_t) std::max<juce::int64> (0, writer.position() - (q0 + 5));
    uint8_t patch[5];
    storeLE32 (patch, (uint32_t) size);
    patch[4] = (uint8_t) code;

    if (size > 0xffffffffu)
        writer.state->out.failed = true;

    out.patch (q0, patch, sizeof (patch));
}

// Gives the same bytes as writeField() would for a one-byte value, but needs no patch because the
// size is known.
void RecordWriter::writeByteField (uint32_t fieldId, ValueCode code, uint8_t value)
{
    // The header with its size and code, then the byte, as one piece.
    uint8_t field[recordFieldHeaderSize + 1];
    storeLE32 (field, fieldId);
    storeLE32 (field + 4, 1);
    field[8] = (uint8_t) code;
    field[9] = value;
    writer.state->buffer.appendSmall (field, sizeof (field));
}

void RecordWriter::write (uint32_t fieldId, bool value)                 { writeByteField (fieldId, ValueCode::boolean, value ? 1 : 0); }
void RecordWriter::write (uint32_t fieldId, uint8_t value)              { writeByteField (fieldId, ValueCode::unsignedInteger, value); }
void RecordWriter::write (uint32_t fieldId, int8_t value)               { writeByteField (fieldId, ValueCode::signedInteger, (uint8_t) value); }
void RecordWriter::write (uint32_t fieldId, const juce::String& value)  { writeField (fieldId, ValueCode::string, value); }
void RecordWriter::write (uint32_t fieldId, const std::vector<juce::String>& value) { writeField (fieldId, ValueCode::stringList, value); }

} // namespace tqk
