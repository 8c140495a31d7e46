// Reads arbitrary text as a document of the earlier XML formats: a preset goes through the
// legacy converter and the converted preset into the tracks; the same text also goes in as
// the index "pack.tqx" and as one preset of an earlier pack archive, imported whole.

#include "TQFuzzRig.h"
#include "TQLegacyPresetConverter.h"
#include "TQPackArchive.h"
#include "tqkReader.h"
#include "tqkTypedProperties.h"
#include "tqkZip.h"

namespace
{
    juce::MemoryBlock shortWav()
    {
        juce::MemoryBlock bytes;
        juce::AudioBuffer<float> click (1, 64);
        click.clear();
        click.setSample (0, 0, 0.5f);

        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (bytes, false),
                                                                                  44100.0, 1, 16, {}, 0));
            if (writer != nullptr)
                writer->writeFromAudioSampleBuffer (click, 0, click.getNumSamples());
        }

        return bytes;
    }

    void addEntry (tqk::ZipWriter& zip, const juce::MemoryBlock& bytes, const juce::String& path)
    {
        zip.addEntry ([bytes] { return std::make_unique<juce::MemoryInputStream> (bytes.getData(), bytes.getSize(), false); }, path, 0);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& rig = tqfuzz::rig();
    const juce::MemoryBlock bytes = size > 0 ? juce::MemoryBlock (data, size) : juce::MemoryBlock();
    const auto document = tqk::SerializationV2Detail::decodeUtf8 (data, size);   // as a pack's entries are read

    if (auto xml = TQLegacyPresetConverter::parseDocument (document))
    {
        juce::MemoryOutputStream converted;
        std::uint8_t tags[3] {};
        std::uint8_t level = 0;

        if (TQLegacyPresetConverter::convertLegacyPreset (*xml, converted, tags, &level))
        {
            try
            {
                juce::MemoryInputStream in (converted.getData(), converted.getDataSize(), false);
                tqk::Reader reader (in);
                rig.manager().loadState (reader, true, LoadingMode::everything);
            }
            catch (const std::exception&)
            {
                std::abort();   // the converter wrote a preset that the program cannot read
            }

            rig.settle();
            rig.renderBlock();
        }
    }

    // An earlier pack whose index, or whose second preset, is this text.
    static const juce::MemoryBlock wav = shortWav();
    static const juce::String index ("<Ostrovane.Tactera3_Pack name=\"Old\" author=\"Someone\"><Samples><s>hat.wav</s></Samples>"
                                     "<Presets><p name=\"One\" s0=\"0\"/><p name=\"Two\" s1=\"0\"/></Presets></Ostrovane.Tactera3_Pack>");
    static const juce::String preset ("<Ostrovane.Tactera3_Preset v=\"2\" sequence-length=\"32\"><Tracks><t><Range start=\"0\" end=\"31\"/>"
                                      "</t></Tracks></Ostrovane.Tactera3_Preset>");
    const auto text = [] (const juce::String& s) { return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8()); };

    for (int asIndex = 0; asIndex < 2; ++asIndex)
    {
        tqk::ZipWriter zip;
        addEntry (zip, asIndex == 1 ? bytes : text (index), legacyPackIndexFileName);
        addEntry (zip, wav, TQPackArchive::sampleEntryName (0));
        addEntry (zip, text (preset), TQPackArchive::presetEntryName (0));
        addEntry (zip, asIndex == 1 ? text (preset) : bytes, TQPackArchive::presetEntryName (1));

        const auto archive = rig.scratch.getChildFile ("legacy.tqpack");
        archive.deleteFile();

        {
            juce::FileOutputStream out (archive);

            if (! out.openedOk() || ! zip.writeToStream (out, (double*) nullptr))
                std::abort();
        }

        rig.importPack (archive);
    }

    return 0;
}
