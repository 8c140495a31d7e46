#pragma once

#include "TQGenreIndex.h"
#include "TQPresetCatalogue.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <set>

namespace tqk { class ZipReader; }

/** The import of packs written by the earlier, XML-based versions: the index "pack.tqx" is
    XML, and each preset is converted into a preset file before its sample paths are set. The
    samples, the folders, the reservation of the name and the rollback are the import job's. */
class TQLegacyPackImport
{
public:
    using Pack = TQPresetCatalogue::Pack;
    using Tags = TQGenreIndex::Tags;

    /** Converts a preset of the earlier XML format into a preset file at target; false when it
        is not one. */
    using Converter = std::function<bool (const juce::XmlElement& xml, const juce::File& target,
                                          Tags& tags, std::uint8_t& level)>;

    /** The steps of the import job that the legacy branch runs in its own order. */
    class Job
    {
    public:
        virtual ~Job() = default;

        /** The record the import fills in. */
        virtual Pack& getPack() noexcept = 0;

        /** Marks the job as the factory set's when the record's author and name are its. */
        virtual void decideFactory() = 0;
        virtual bool isFactory() const noexcept = 0;

        /** Reserves the pack name; false when a pack or another running import holds it. */
        virtual bool reserveName (const juce::String& packName) = 0;

        /** Creates the pack's preset folder; false when the name or the folder is refused. */
        virtual bool prepareDestination() = 0;

        /** Extracts the image entry into the image cache; false when it cannot be extracted. */
        virtual bool importImage (const juce::String& imageName) = 0;

        /** Creates the sample folder; false when it cannot be made. */
        virtual bool prepareSampleFolder() = 0;

        /** Installs sample i of the list and replaces its entry by the installed file's path;
            false fails the whole import. */
        virtual bool extractSample (int i, juce::StringArray& sampleList) = 0;

        /** The eight sample paths for these sample numbers. */
        virtual std::array<juce::String, 8> samplePathsFor (const std::array<int, 8>& numbers,
                                                            const juce::StringArray& sampleList) const = 0;

        /** Where the preset of that name goes; juce::File() for a refused name. */
        virtual juce::File presetTarget (const juce::String& presetText) const = 0;

        /** Writes the preset under the name; false when the name is refused or the file cannot
            be written. */
        virtual bool writePreset (const juce::String& presetName, const juce::MemoryBlock& data,
                                  std::uint8_t level, const Tags& tags) = 0;

        virtual bool stopRequested() const noexcept = 0;
        virtual void addProgress (double step) = 0;
        virtual double getProgress() const = 0;

        virtual const std::set<juce::String>& getFactoryNames() const noexcept = 0;
        virtual const Converter& getLegacyConverter() const noexcept = 0;
        virtual const juce::File& getDestination() const noexcept = 0;
    };

    /** The whole legacy branch of one import job; false when the pack did not install. */
    static bool run (Job& job, tqk::ZipReader& zip, int indexEntry);

    /** The eight sample numbers of an index preset element: attribute "s" + track index read
        as a decimal number, plus 1; 0 when missing. */
    static std::array<int, 8> readSampleNumbers (const juce::XmlElement& presetElement);

private:
    static const juce::XmlElement* childIgnoringCase (const juce::XmlElement& parent, const juce::String& tag);
};
