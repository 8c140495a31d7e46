// Opens arbitrary bytes as a zip archive, reads every entry through its stream
// and checks every entry path against a target folder (nothing is written).

#include "tqkZip.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto reader = tqk::ZipReader::open (std::make_unique<juce::MemoryInputStream> (data, size, false));

    if (reader == nullptr)
        return 0;

    static const juce::File folder ("/nonexistent/tq-fuzz-target");
    char buffer[4096];
    const int maxEntries = 64;

    for (int i = 0; i < juce::jmin (reader->getNumEntries(), maxEntries); ++i)
    {
        auto* info = reader->getEntry (i);
        auto target = tqk::ZipReader::resolveEntryTarget (folder, info->name);

        if (target != juce::File() && ! target.isAChildOf (folder))
            std::abort();

        (void) reader->findEntry (info->name);

        if (auto stream = reader->createEntryStream (i))
        {
            // Entries are read in bounded steps; a claimed size is never allocated.
            for (int steps = 0; steps < 256 && stream->read (buffer, (int) sizeof (buffer)) > 0; ++steps) {}
        }
    }

    return 0;
}
