#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The input filter of name fields: keeps letters and digits of any script and " -_()". */
class TQFileNameFilter : public juce::TextEditor::InputFilter
{
public:
    juce::String allowedCharacters { " -_()" };

    juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;
};
