#pragma once

#include <juce_core/juce_core.h>

/** Character classes of user text by Unicode code point, never by the C library's locale (in
    the "C" locale that a program, and a plug-in's host, runs in, the C library knows only
    ASCII letters; a plug-in must not change its host's locale). */
class TQUnicodeText
{
public:
    /** ASCII letters and digits, and every code point above U+007F that is assigned to no
        special purpose: not a control, a space or line separator, a surrogate, a private-use
        or noncharacter code point, nor an invisible format character (zero-width marks,
        direction overrides, the byte order mark) that could make two names look alike. */
    static bool isLetterOrDigit (juce::juce_wchar c) noexcept;
};
