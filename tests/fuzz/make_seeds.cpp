// Writes the seed corpus: real documents of the shapes the program stores and
// small pack-like archives. Usage: tq_fuzz_seeds <corpus folder>

#include "TqkSampleDocuments.h"
#include "tqkZip.h"

#include <iostream>

namespace
{
    void save (const juce::File& folder, const juce::String& name, const juce::MemoryBlock& data)
    {
        folder.createDirectory();
        folder.getChildFile (name).replaceWithData (data.getData(), data.getSize());
    }

    // Runs the body on a root writer over a memory buffer. No finish() is called here, so the
    // inner scope destroys the writer before the buffer is copied; a copy made inside it could
    // miss what the destructor still writes.
    juce::MemoryBlock document (const std::function<void (tqk::Writer&)>& body)
    {
        juce::MemoryOutputStream out;
        {
            tqk::Writer root (out);
            body (root);
        }
        return out.getMemoryBlock();
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: tq_fuzz_seeds <corpus folder>\n";
        return 2;
    }

    juce::File corpus (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    auto docs = corpus.getChildFile ("documents");

    save (docs, "empty.tqx", document ([] (tqk::Writer&) {}));
    save (docs, "preset.tqp", tqksample::makeProjectState (8, 0));
    save (docs, "state-small.tqx", tqksample::makeProjectState (2, 1));
    save (docs, "state-one-snapshot.tqx", tqksample::makeProjectState (8, 1));

    save (docs, "library.tqx", document ([] (tqk::Writer& w)
    {
        w.write (0x01u, (uint8_t) 1);
        // Three records, r = 0 to 2: "Preset 0", true, 0, then "Preset 1", false, 1, then "Preset
        // 2", true, 2. The string list and the negative number are the same in each.
        w.writeArray (0x02u, 3, [] (size_t r, tqk::RecordWriter& rec)
        {
            rec.write (0xA1u, juce::String ("Preset ") + juce::String ((int) r));
            rec.write (0xA2u, r % 2 == 0);
            rec.write (0xA3u, (uint8_t) r);
            rec.write (0xA4u, std::vector<juce::String> { "House", "Dub" });
            rec.write (0xA5u, (int8_t) -1);
        });
        w.writeList (0x03u, [] (size_t i) { return std::make_tuple (juce::String ("Pack ") + juce::String ((int) i)); }, 2);
    }));

    save (docs, "mappings.tqx", document ([] (tqk::Writer& w)
    {
        w.write (0x01u, (uint8_t) 1);
        // Five rows, from (0, 0, true, true) and (7, 1, false, true) up to (28, 4, true, true).
        w.writeList (0x02u, [] (size_t i) { return std::make_tuple ((uint16_t) (i * 7), (uint8_t) i, i % 2 == 0, true); }, 5);
        w.writeAt ({ 0x10u, 0x11u, 0x12u }, "nested path");
    }));

    // Pack-like archives: an index, a sample, a folder entry.
    auto zips = corpus.getChildFile ("archives");
    auto index = tqksample::makeProjectState (1, 0);

    for (int variant = 0; variant < 2; ++variant)
    {
        tqk::ZipWriter writer;
        writer.addEntry ([index] { return std::make_unique<juce::MemoryInputStream> (index, true); }, 0, "packV4.tqx", 1700000000000);
        // 17 is the length of the literal without its terminating zero. The stream may refer to it
        // without a copy because a literal lives as long as the program.
        writer.addEntry ([] { return std::make_unique<juce::MemoryInputStream> ("fLaC sample bytes", 17, false); }, 0,
                         "Samples\\Kick 01.flac", variant == 0 ? 0 : 1700000000000);
        // Only the second archive gets the empty folder entry, so pack0 has two entries and pack1
        // has three.
        if (variant == 1)
            writer.addEntry ([] { return std::make_unique<juce::MemoryInputStream> (nullptr, 0, false); }, 0, "Samples/", 0);

        auto file = zips.getChildFile ("pack" + juce::String (variant) + ".tqpack");
        zips.createDirectory();
        // A FileOutputStream opened on an existing file continues at its end, so an archive left
        // by an earlier run has to go first, or the new one would be appended to it.
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (! writer.writeToStream (out, nullptr))
            return 1;
    }

    return 0;
}
