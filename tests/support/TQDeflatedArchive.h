#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tqtest
{

/** A stream of zero bytes of the given length, which packs to almost nothing. */
class ZeroInputStream final : public juce::InputStream
{
public:
    explicit ZeroInputStream (juce::int64 lengthIn) : length (lengthIn) {}

    juce::int64 getTotalLength() override   { return length; }
    juce::int64 getPosition() override      { return position; }
    bool isExhausted() override             { return position >= length; }
    bool setPosition (juce::int64 p) override { position = juce::jlimit ((juce::int64) 0, length, p); return true; }

    int read (void* dest, int maxBytes) override
    {
        const auto n = (int) juce::jmin ((juce::int64) maxBytes, length - position);
        std::memset (dest, 0, (size_t) juce::jmax (0, n));
        position += juce::jmax (0, n);
        return juce::jmax (0, n);
    }

private:
    juce::int64 length, position = 0;
};

/** One entry of an archive that JUCE's own zip builder writes (deflated unless level 0). */
struct DeflatedEntry
{
    juce::String path;
    juce::MemoryBlock bytes;      // used when zeros is 0
    juce::int64 zeros = 0;        // that many zero bytes instead
    int level = 9;
};

/** Writes the entries into target; true when it was written whole. */
inline bool writeDeflatedArchive (const juce::File& target, const std::vector<DeflatedEntry>& entries)
{
    juce::ZipFile::Builder builder;

    for (auto& e : entries)
    {
        juce::InputStream* in = e.zeros > 0 ? static_cast<juce::InputStream*> (new ZeroInputStream (e.zeros))
                                            : new juce::MemoryInputStream (e.bytes, true);
        builder.addEntry (in, e.level, e.path, juce::Time::getCurrentTime());
    }

    target.deleteFile();
    juce::FileOutputStream out (target);
    return out.openedOk() && builder.writeToStream (out, nullptr) && out.getStatus().wasOk();
}

} // namespace tqtest
