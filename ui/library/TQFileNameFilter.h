#pragma once

#include "TQUnicodeText.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The input filter of name fields and the search box: letters and digits of any script
    (classified by code point, see TQUnicodeText) and " -_()"; the other ASCII marks, which
    paths and file systems treat specially, stay out. */
class TQFileNameFilter : public juce::TextEditor::InputFilter
{
public:
    juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override
    {
        return filter (newInput);
    }

    static juce::String filter (const juce::String& text)
    {
        juce::String kept;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (TQUnicodeText::isLetterOrDigit (c) || allowedExtras.containsChar (c))
                kept += juce::String::charToString (c);
        }

        return kept;
    }

    inline static const juce::String allowedExtras { " -_()" };
};
