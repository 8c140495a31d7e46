#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The input filter of name fields: letters and digits of any script and " -_()". */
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

            if (juce::CharacterFunctions::isLetterOrDigit (c) || allowedExtras.containsChar (c))
                kept += juce::String::charToString (c);
        }

        return kept;
    }

    inline static const juce::String allowedExtras { " -_()" };
};
