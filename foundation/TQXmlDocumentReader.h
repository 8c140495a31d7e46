#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one way this program reads XML (the settings file, the earlier pack index and
    preset formats): JUCE's parser descends once per nesting level, so a deep document could
    exhaust a thread's stack. The depth and the size are measured first, by a walk over the
    text that reads it as the parser does (quoted values, comments, processing instructions
    and CDATA sections hold no markup), and a document past either bound is refused before it
    is parsed. Document types and entities are refused rather than expanded. */
class TQXmlDocumentReader
{
public:
    /** The document's root element, or null for text that is no XML, holds a document type or
        an entity, is larger than maxDocumentBytes or nests deeper than maxNestingDepth. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    /** The same for a file, read only when it is a regular file of at most maxDocumentBytes. */
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

    /** True when the parser, reading the text, would descend at most maxDepth elements deep.
        False also for text with a document type, and for text that the parser would read
        past its end or go round on for ever (a processing instruction before text inside an
        element). */
    static bool nestsWithin (const juce::String& text, int maxDepth);

    static constexpr int maxDocumentBytes = 8 * 1024 * 1024;
    static constexpr int maxNestingDepth = 32;
};
