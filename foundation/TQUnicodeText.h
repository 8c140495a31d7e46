#pragma once

#include <juce_core/juce_core.h>

/** User text by Unicode code point, never by the C library's locale (in the "C" locale that
    a program, and a plug-in's host, runs in, the C library classifies only ASCII; a plug-in
    must not change its host's locale): the letters and digits that names keep, and the one
    case folding by which names are matched, searched and sorted. */
class TQUnicodeText
{
public:
    /** Letters, letter numbers and decimal digits of any script and the marks that letters
        carry (see tools/make_unicode_tables.py). Not: symbols, punctuation, spaces,
        controls, invisible format characters, surrogates, private-use, noncharacter or
        unassigned code points. */
    static bool isLetterOrDigit (juce::juce_wchar c) noexcept;

    /** The simple lower-case mapping of the code point, from the program's own table (JUCE's
        toLowerCase asks the C library, which in the "C" locale lowers ASCII only). */
    static juce::juce_wchar toLowerCase (juce::juce_wchar c) noexcept;

    /** The text with every code point in lower case (toLowerCase, one code point at a
        time): "Бас" and "бАС" fold alike. */
    static juce::String foldCase (const juce::String& text);

    /** Whether the text holds the part, both case-folded. An empty part is in every text. */
    static bool containsFolded (const juce::String& text, const juce::String& part);

    /** Whether the two texts are equal once case-folded. */
    static bool equalsFolded (const juce::String& a, const juce::String& b);

    /** The order of the case-folded texts by code point: negative, 0 or positive. */
    static int compareFolded (const juce::String& a, const juce::String& b);

    /** The natural order of the case-folded texts (runs of digits by value, "s2" before
        "s10"): negative, 0 or positive. */
    static int compareNaturalFolded (const juce::String& a, const juce::String& b);
};
