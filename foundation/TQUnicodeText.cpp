#include "TQUnicodeText.h"

bool TQUnicodeText::isLetterOrDigit (juce::juce_wchar c) noexcept
{
    const auto u = (std::uint32_t) c;

    if (u < 0x80)
        return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');

    if (u > 0x10FFFF)
        return false;

    if (u <= 0x9F)                                  // C1 controls
        return false;

    if (u == 0xA0 || u == 0xAD || u == 0x1680 || u == 0x180E || (u >= 0x2000 && u <= 0x200F)
        || (u >= 0x2028 && u <= 0x202F) || (u >= 0x205F && u <= 0x206F) || u == 0x3000 || u == 0xFEFF
        || (u >= 0xFFF9 && u <= 0xFFFB))            // separators, spaces and format characters
        return false;

    if (u >= 0xD800 && u <= 0xDFFF)                 // surrogates
        return false;

    if ((u >= 0xE000 && u <= 0xF8FF) || u >= 0xF0000)   // private use (planes 15 and 16 whole)
        return false;

    if ((u >= 0xFDD0 && u <= 0xFDEF) || (u & 0xFFFE) == 0xFFFE)   // noncharacters
        return false;

    return true;
}
