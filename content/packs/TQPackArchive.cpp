/*
 * Copies archive entries into memory under a size limit, writes sample paths into a preset file,
 * and forms the path text of a sample file. In the legacy import a converted preset passes through
 * withSamplePaths before the job writes it, so tags and level come from the same bytes.
 */
#include "TQPackArchive.h"

#include "tqkElementTree.h"
#include "tqkZip.h"

bool TQPackArchive::readEntry (tqk::ZipReader& zip, int entryIndex, juce::MemoryBlock& data)
{
    data.reset();
    const auto* info = zip.getEntry (entryIndex);

    if (info == nullptr || info->isDirectory || info->uncompressedSize > maxDocumentBytes)
        return false;

    auto in = zip.createEntryStream (entryIndex);

    if (in == nullptr)
        return false;

    // Grows with what arrives, so a size that the entry only claims costs nothing.
    juce::MemoryOutputStream out (data, false);
    char buffer[16384];

    for (;;)
    {
        const int n = in->read (buffer, (int) sizeof (buffer));

        if (n <= 0)
            break;

        // Checked before the write, so the block never passes the limit; an entry of exactly
        // maxDocumentBytes is still accepted.
        if (out.getPosition() + n > maxDocumentBytes)
            return false;

        out.write (buffer, (size_t) n);
    }

    out.flush();
    // The loop ends alike at the end of the data and on a read error, so these two flags decide
    // which it was.
    return in->isComplete() && ! in->hasFailed();
}

juce::MemoryBlock TQPackArchive::withSamplePaths (const juce::MemoryBlock& preset, const std::array<juce::String, 8>& paths,
                                                   TQGenreIndex::Tags& tags, std::uint8_t& level)
{
    juce::MemoryInputStream in (preset, false);
    tqk::SerializationV2Detail::ElementTree tree (in);

    tree.readRaw (Ids::presetTags, tags);
    tags = TQGenreIndex::checkedTags (tags);
    level = juce::jmin (TQGenreIndex::maxLevel, tree.read<std::uint8_t> (Ids::presetLevel));

    // The position in trackIds is the track number, so paths must keep that order.
    for (size_t t = 0; t < trackIds.size(); ++t)
        tree.child (trackIds[t]).replace (Ids::samplePath, paths[t]);

    juce::MemoryOutputStream rewritten;

    if (! tree.writeDocument (rewritten))
        throw std::runtime_error ("preset not written");

    return rewritten.getMemoryBlock();
}

juce::String TQPackArchive::libraryPathOf (const juce::File& file, const juce::File& libraryRoot)
{
    if (file.isAChildOf (libraryRoot))
        return file.getRelativePathFrom (libraryRoot);

    return file.getFullPathName();
}
