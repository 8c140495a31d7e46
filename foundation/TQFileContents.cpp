/*
 * Compares two files block by block: both are opened and their lengths matched first, so differing
 * sizes cost no reading, and the first unequal block ends the work.
 */
#include "TQFileContents.h"

#include "TQRegularFileInput.h"

#include <cstring>

namespace
{
    /** Reads exactly n bytes unless the stream ends first. */
    bool readFully (juce::InputStream& in, char* dest, int n)
    {
        for (int done = 0; done < n;)
        {
            // One read may deliver less than asked, so done moves the destination on until n bytes
            // are in.
            const auto got = in.read (dest + done, n - done);

            if (got <= 0)
                return false;

            done += got;
        }

        return true;
    }
}

bool TQFileContents::haveSameBytes (const juce::File& a, const juce::File& b, juce::int64 maxBytes)
{
    auto ia = TQRegularFileInput::open (a, maxBytes);
    auto ib = TQRegularFileInput::open (b, maxBytes);

    if (ia == nullptr || ib == nullptr || ia->getTotalLength() != ib->getTotalLength())
        return false;

    constexpr int chunk = 65536;
    juce::HeapBlock<char> bufferA (chunk), bufferB (chunk);
    auto left = ia->getTotalLength();

    while (left > 0)
    {
        // The last block is only what remains: 70000 bytes are compared as 65536, then 4464.
        const auto wanted = (int) juce::jmin ((juce::int64) chunk, left);

        // A short read (the file shrank since the open) is a difference.
        if (! readFully (*ia, bufferA, wanted) || ! readFully (*ib, bufferB, wanted)
            || std::memcmp (bufferA, bufferB, (size_t) wanted) != 0)
            return false;

        left -= wanted;
    }

    return true;
}
