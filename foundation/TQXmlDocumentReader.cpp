#include "TQXmlDocumentReader.h"

#include "TQDocumentFile.h"

bool TQXmlDocumentReader::nestsWithin (const juce::String& text, int maxDepth)
{
    int depth = 0;
    bool inTag = false;
    juce::juce_wchar first = 0, previous = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (! inTag)
        {
            if (c == '<')
            {
                inTag = true;
                first = previous = 0;
            }

            continue;
        }

        if (first == 0)
            first = c;

        if (c == '>')
        {
            inTag = false;

            if (first == '/')
                depth = juce::jmax (0, depth - 1);
            else if (first != '?' && first != '!' && previous != '/' && ++depth > maxDepth)
                return false;

            continue;
        }

        previous = c;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> TQXmlDocumentReader::parse (const juce::String& text)
{
    if (text.getNumBytesAsUTF8() > (size_t) maxDocumentBytes)
        return nullptr;

    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return nullptr;

    if (! nestsWithin (text, maxNestingDepth))
        return nullptr;

    juce::XmlDocument document (text);
    document.setEmptyTextElementsIgnored (true);
    return document.getDocumentElement();
}

std::unique_ptr<juce::XmlElement> TQXmlDocumentReader::parseFile (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! readWholeDocumentFile (file, data, maxDocumentBytes))
        return nullptr;

    return parse (data.toString());
}
