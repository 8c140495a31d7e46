#include "TQFileNameFilter.h"

juce::String TQFileNameFilter::filterNewText (juce::TextEditor&, const juce::String& newInput)
{
    juce::String kept;

    for (auto p = newInput.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (juce::CharacterFunctions::isLetterOrDigit (c) || allowedCharacters.containsChar (c))
            kept += juce::String::charToString (c);
    }

    return kept;
}
