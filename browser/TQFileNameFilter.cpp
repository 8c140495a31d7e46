#include "TQFileNameFilter.h"

#include <cwctype>

namespace
{
/** Letters and digits of any script. The wide-character classification of the C locale
    knows only ASCII, so beyond it the Latin-1 letters and every later character outside the
    general punctuation block count as letters. */
bool isNameLetterOrDigit (juce::juce_wchar c)
{
    if (c < 0x80)
        return std::iswalnum ((wint_t) c) != 0;

    if (std::iswalnum ((wint_t) c) != 0)
        return true;

    if (c < 0x100)
        return c >= 0xc0 && c != 0xd7 && c != 0xf7;

    return ! (c >= 0x2000 && c <= 0x206f) && c != 0xfeff && c < 0x110000;
}
} // namespace

juce::String TQFileNameFilter::filterNewText (juce::TextEditor&, const juce::String& newInput)
{
    juce::String kept;

    for (auto p = newInput.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (isNameLetterOrDigit (c) || allowedCharacters.containsChar (c))
            kept += juce::String::charToString (c);
    }

    return kept;
}
