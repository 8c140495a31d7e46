#pragma once

// content/legacy/: the converter of presets in the earlier XML formats. Includes the engine
// and the foundation.

#include "TQTrackBase.h"
#include "TQXmlDocumentReader.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>

namespace tqk { class Writer; }

/** Turns a preset of the earlier XML formats (versions 1 to 3) into a preset file of the
    current kind, and reports its genre tags and complexity level.

    The document is outside input: every value is brought into its range, at most the 32
    steps that a track holds are read, names taken from it keep to one path component, and
    parseDocument refuses texts that are too large or nested too deep to parse safely.
    Keeps no state; may run on any thread.
*/
class TQLegacyPresetConverter
{
public:
    /** Writes target from the document and fills the three genre tags and the level.
        False when the document is no legacy preset of versions 1 to 3 (nothing written) or
        has no "Tracks" element (the target then holds the genre tags only). */
    static bool convertLegacyPreset (const juce::XmlElement& xml, const juce::File& target,
                                     std::uint8_t* genreTags, std::uint8_t* complexityLevel);

    /** The same into a stream. */
    static bool convertLegacyPreset (const juce::XmlElement& xml, juce::OutputStream& out,
                                     std::uint8_t* genreTags, std::uint8_t* complexityLevel);

    /** Parses a legacy document; null for text that is no XML, larger than maxDocumentBytes
        or nested deeper than maxNestingDepth. */
    static std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text);

    /** The last path component of a name from a legacy document ("\\" and "/" both separate),
        or "" when that is empty, ".", "..", starts with "~" or holds ":" or a control
        character. */
    static juce::String safeItemName (const juce::String& name);

    static constexpr int maxDocumentBytes = TQXmlDocumentReader::maxDocumentBytes;
    static constexpr int maxNestingDepth = TQXmlDocumentReader::maxNestingDepth;

    // Parts of the conversion, public for the tests.
    static std::uint8_t convertLegacyTrack (tqk::Writer& w, const juce::XmlElement* track, const juce::String& samplePath,
                                            int version, int sequenceLength);
    static void convertLegacySteps (const juce::XmlElement& steps, TQTrackBase::Pattern& pattern, int& filled);
    static bool convertLegacyStepList (const juce::XmlElement& pattern, TQTrackBase::Pattern& steps, int sequenceLength);
    static void convertLegacyLocks (tqk::Writer& w, const juce::XmlElement& dice);
    static bool convertLegacyLockList (tqk::Writer& w, const juce::XmlElement& dice);

    /** Integer, real and flag values of attribute text as the earlier versions read them. */
    static int intValue (const juce::XmlElement& e, const char* name, int fallback);
    static double realValue (const juce::XmlElement& e, const char* name, double fallback);
    static bool flagValue (const juce::XmlElement& e, const char* name, bool fallback);
};
