#pragma once

#include <juce_core/juce_core.h>

/** File dialog patterns that accept their extensions in any letter case: each "*.ext" also as
    "*.EXT" and as "*.[eE][xX][tT]" (the dialogs that read bracket classes take mixed case). */
inline juce::String anyCaseFilePatterns (const juce::String& patterns)
{
    juce::StringArray out;

    for (auto p : juce::StringArray::fromTokens (patterns, ";", {}))
    {
        p = p.trim();

        if (p.isEmpty())
            continue;

        out.addIfNotAlreadyThere (p.toLowerCase());
        out.addIfNotAlreadyThere (p.toUpperCase());

        juce::String mixed;

        for (auto c = p.getCharPointer(); ! c.isEmpty(); ++c)
        {
            const auto lower = juce::CharacterFunctions::toLowerCase (*c), upper = juce::CharacterFunctions::toUpperCase (*c);

            if (lower != upper)
                mixed << "[" << juce::String::charToString (lower) << juce::String::charToString (upper) << "]";
            else
                mixed << juce::String::charToString (*c);
        }

        out.addIfNotAlreadyThere (mixed);
    }

    return out.joinIntoString (";");
}

/** Whether the file's name ends with one of the "*.ext" patterns, ignoring case. */
inline bool matchesAnyCase (const juce::File& file, const juce::String& patterns)
{
    for (auto p : juce::StringArray::fromTokens (patterns, ";", {}))
        if (p.trim().isNotEmpty() && file.getFileName().matchesWildcard (p.trim(), true))
            return true;

    return false;
}
