#include "TQLegacyPackImport.h"

#include "TQLegacyPresetConverter.h"
#include "TQPackArchive.h"
#include "TQPaths.h"
#include "TQPresetFiles.h"
#include "TQPresetFolders.h"
#include "tqkTypedProperties.h"
#include "tqkZip.h"

namespace
{
    std::unique_ptr<juce::XmlElement> parseEntry (tqk::ZipReader& zip, int entry)
    {
        juce::MemoryBlock data;

        if (entry < 0 || ! TQPackArchive::readEntry (zip, entry, data))
            return nullptr;

        // The entries are outside input, parsed as the converter parses a legacy document: a
        // text too large or nested too deep for the parser's descent, or one that declares
        // entities, is refused. Bytes that are no UTF-8 are replaced as the element-tree
        // reader replaces them: the string functions would read past a broken sequence.
        return TQLegacyPresetConverter::parseDocument (
            tqk::SerializationV2Detail::decodeUtf8 (static_cast<const std::uint8_t*> (data.getData()), data.getSize()));
    }
}

const juce::XmlElement* TQLegacyPackImport::childIgnoringCase (const juce::XmlElement& parent, const juce::String& tag)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;

    return nullptr;
}

std::array<int, 8> TQLegacyPackImport::readSampleNumbers (const juce::XmlElement& presetElement)
{
    std::array<int, 8> numbers {};

    for (int t = 0; t < 8; ++t)
    {
        const auto attribute = "s" + juce::String (t);

        if (presetElement.hasAttribute (attribute))
            numbers[(size_t) t] = presetElement.getStringAttribute (attribute).trimStart().getIntValue() + 1;
    }

    return numbers;
}

bool TQLegacyPackImport::run (Job& job, tqk::ZipReader& zip, int indexEntry)
{
    const auto index = parseEntry (zip, indexEntry);

    if (index == nullptr || ! index->getTagName().equalsIgnoreCase (legacyPackTag))
        return false;

    job.getPack() = {};
    auto& pack = job.getPack();
    pack.name = TQPresetFolders::itemNameFrom (index->getStringAttribute ("name"));
    pack.author = index->getStringAttribute ("author");
    job.decideFactory();
    const bool factory = job.isFactory();

    if (pack.name.isEmpty())
        return false;

    if (! factory && ! job.reserveName (pack.name))
        return false;

    if (! job.prepareDestination())
        return false;

    if (! factory)
    {
        pack.description = index->getStringAttribute ("description");
        if (! job.importImage (index->getStringAttribute ("image")))
            return false;
    }

    const auto* samples = childIgnoringCase (*index, "Samples");
    const auto* presetList = childIgnoringCase (*index, "Presets");

    if (samples == nullptr || presetList == nullptr || ! job.prepareSampleFolder())
        return false;

    juce::StringArray sampleList;

    for (auto* s : samples->getChildIterator())
        sampleList.add (s->getAllSubText());

    const double sampleStep = sampleList.isEmpty() ? 0.0 : (1.0 - job.getProgress()) * 0.5 / sampleList.size();

    for (int i = 0; i < sampleList.size(); ++i)
    {
        if (job.stopRequested() || ! job.extractSample (i, sampleList))
            return false;

        job.addProgress (sampleStep);
    }

    const int numPresets = presetList->getNumChildElements();
    const double presetStep = numPresets == 0 ? 0.0 : (1.0 - job.getProgress()) / numPresets;
    int n = -1;
    bool anyInstalled = false;

    for (auto* element : presetList->getChildIterator())
    {
        ++n;

        if (job.stopRequested())
            return false;

        job.addProgress (presetStep);

        const auto presetName = TQPresetFolders::itemNameFrom (element->getStringAttribute ("name"));

        if (presetName.isEmpty())
            continue;

        // Earlier packs carried copies of the factory presets.
        if (! factory && (job.getFactoryNames().count ("F" + presetName) > 0 || presetName == emptyPresetName))
            continue;

        if (! job.getLegacyConverter())
            continue;

        // A listed preset that is missing or does not parse fails the whole import.
        const auto xml = parseEntry (zip, zip.findEntry (TQPackArchive::presetEntryName (n)));

        if (xml == nullptr)
            return false;

        // The converter writes a scratch file beside the pack's presets; the preset itself is
        // written only once its sample paths are set.
        const auto& destination = job.getDestination();
        const auto scratch = destination.getNonexistentChildFile ("_converting", ".tmp", false);

        if (! scratch.isAChildOf (destination))
            continue;

        try
        {
            Tags tags { 0, 0, 0 };
            std::uint8_t level = 0;
            juce::MemoryBlock converted;

            if (job.getLegacyConverter() (*xml, scratch, tags, level) && TQPresetFiles::readWholeFile (scratch, converted))
            {
                const auto rewritten = TQPackArchive::withSamplePaths (converted, job.samplePathsFor (readSampleNumbers (*element), sampleList),
                                                                       tags, level);
                const bool written = job.writePreset (presetName, rewritten, level, tags);

                if (! written && job.presetTarget (presetName) != juce::File())
                {
                    scratch.deleteFile();
                    return false;
                }

                anyInstalled |= written;
            }
        }
        catch (const std::exception&)
        {
            // Not rewritable: skipped, nothing of it stays.
        }

        scratch.deleteFile();
    }

    return anyInstalled;
}
