#pragma once

#include "TQPackImport.h"

#include <array>

/** The import of packs written by the earlier, XML-based versions: the index "pack.tqx" is
    XML, and each preset is converted into a preset file before its sample paths are set. The
    samples, the folders, the reservation of the name and the rollback are the import job's. */
class TQLegacyPackImport
{
public:
    /** The whole legacy branch of one import job; false when the pack did not install. */
    static bool run (TQPackImport::Job& job, tqk::ZipReader& zip, int indexEntry);

    /** The eight sample numbers of an index preset element: attribute "s" + track index read
        as a decimal number, plus 1; 0 when missing. */
    static std::array<int, 8> readSampleNumbers (const juce::XmlElement& presetElement);

private:
    static const juce::XmlElement* childIgnoringCase (const juce::XmlElement& parent, const juce::String& tag);
};
