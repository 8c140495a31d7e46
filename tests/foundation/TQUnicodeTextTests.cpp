/*
 * Pins down the case handling of TQUnicodeText, from single code points up to searching, equality
 * and ordering of whole strings. Most inputs are UTF-8 bytes written as escapes and turned into
 * juce::String by utf8, so the results do not depend on the encoding the compiler assumes for the
 * source. The ordering tests check the sign of the result, and zero where two texts differ only in
 * case.
 */
#include "TQUnicodeText.h"

#include <gtest/gtest.h>

namespace
{
// The explicit UTF-8 pointer matters because the plain const char* constructor of juce::String is
// meant for ASCII.
juce::String utf8 (const char* text)   { return juce::String (juce::CharPointer_UTF8 (text)); }
} // namespace

TEST (UnicodeText, LowerCaseByCodePoint)
{
    struct Case { juce::juce_wchar upper, lower; };
    // One code point maps to exactly one other: 0x130 becomes a plain i with no combining dot, and
    // 0x1E9E becomes 0xDF rather than two letters. Digits, signs and ideographs come back
    // unchanged, and 0x10400 covers letters beyond 16 bits.
    const Case cases[] = {
        { 'A', 'a' }, { 'Z', 'z' }, { 'a', 'a' }, { '7', '7' }, { '_', '_' }, { 0xC9, 0xE9 } /* É */, { 0xD7, 0xD7 } /* × */,
        { 0x100, 0x101 } /* Ā */, { 0x130, 'i' } /* İ */, { 0x178, 0xFF } /* Ÿ */, { 0x1C4, 0x1C6 } /* Ǆ */, { 0x1C5, 0x1C6 } /* ǅ */,
        { 0x3A9, 0x3C9 } /* Ω */, { 0x411, 0x431 } /* Б */, { 0x401, 0x451 } /* Ё */, { 0x431, 0x431 }, { 0x531, 0x561 } /* Ա */,
        { 0x10A0, 0x2D00 } /* Ⴀ */, { 0x1E9E, 0xDF } /* ẞ */, { 0x2160, 0x2170 } /* Ⅰ */, { 0x212A, 'k' } /* Kelvin */,
        { 0xFF21, 0xFF41 } /* Ａ */, { 0x10400, 0x10428 } /* Deseret */, { 0x20AC, 0x20AC } /* € */, { 0x9F13, 0x9F13 } /* 鼓 */,
        { 0x10FFFF, 0x10FFFF },
    };

    for (const auto& c : cases)
        EXPECT_EQ ((int) TQUnicodeText::toLowerCase (c.upper), (int) c.lower) << std::hex << (int) c.upper;
}

TEST (UnicodeText, CaseFoldsByCodePointInEveryScript)
{
    struct Case { const char* text; const char* part; bool contained; };
    // Some literals are split, as in "\xb1" "ez", because a hex escape takes in every hex digit
    // that follows and would swallow the e. The first false case looks for a Cyrillic letter that
    // resembles the Latin z in the text; lookalikes from different scripts do not match. An empty
    // part is contained in any text tried here.
    const Case cases[] = {
        { "\xd0\x91\xd0\xb0\xd1\x81", "\xd0\xb1\xd0\xb0\xd1\x81", true },                            // Бас / бас
        { "\xd0\xb1\xd0\xb0\xd1\x81", "\xd0\x91\xd0\x90\xd0\xa1", true },                            // бас / БАС
        { "Caf\xc3\xa9 N\xc3\xba\xc3\xb1" "ez \xd0\x91\xd0\xb0\xd1\x81", "CAF\xc3\x89", true },      // Café / CAFÉ
        { "Caf\xc3\xa9 N\xc3\xba\xc3\xb1" "ez \xd0\x91\xd0\xb0\xd1\x81", "n\xc3\x9a\xc3\x91" "EZ", true },
        { "Caf\xc3\xa9 N\xc3\xba\xc3\xb1" "ez \xd0\x91\xd0\xb0\xd1\x81", "\xd0\xb7 \xd0\xb1", false },
        { "\xce\x94\xce\xa1\xce\x9f\xce\x9c\xce\x9f\xce\xa3", "\xce\xb4\xcf\x81\xce\xbf", true },    // ΔΡΟΜΟΣ / δρο
        { "\xc3\x85rhus Loop", "\xc3\xa5rhus", true },                                               // Århus / århus
        { "Kick", "kick", true },
        { "Kick", "", true },
        { "Kick", "snare", false },
        { "\xe9\xbc\x93\xe7\xbb\x84", "\xe7\xbb\x84", true },                                        // no case at all
    };

    for (const auto& c : cases)
        EXPECT_EQ (TQUnicodeText::containsFolded (utf8 (c.text), utf8 (c.part)), c.contained) << c.text << " / " << c.part;

    EXPECT_TRUE (TQUnicodeText::equalsFolded (utf8 ("\xd0\x9f\xd0\xb0\xd0\xba\xd0\xb5\xd1\x82"), utf8 ("\xd0\xbf\xd0\x90\xd0\x9a\xd0\x95\xd0\xa2")));   // Пакет / пАКЕТ
    // The second text is only the first three letters of the first, and a shared beginning is not
    // equality.
    EXPECT_FALSE (TQUnicodeText::equalsFolded (utf8 ("\xd0\x9f\xd0\xb0\xd0\xba\xd0\xb5\xd1\x82"), utf8 ("\xd0\x9f\xd0\xb0\xd0\xba")));
    // Folding touches letters alone; the space, brackets and digit stay as they are.
    EXPECT_EQ (TQUnicodeText::foldCase (utf8 ("Caf\xc3\x89 \xd0\x91\xd0\x90\xd0\xa1 (2)")), utf8 ("caf\xc3\xa9 \xd0\xb1\xd0\xb0\xd1\x81 (2)"));
}

TEST (UnicodeText, SortsByTheFoldedTextAndRunsOfDigitsByValue)
{
    // Upper and lower case of one letter sort together, in every script.
    EXPECT_LT (TQUnicodeText::compareFolded (utf8 ("\xd0\xb0"), utf8 ("\xd0\x91")), 0);         // а before Б
    EXPECT_LT (TQUnicodeText::compareFolded (utf8 ("\xd0\x91\xd0\xb0\xd1\x81"), utf8 ("\xd0\xb2")), 0);   // Бас before в
    EXPECT_EQ (TQUnicodeText::compareFolded (utf8 ("\xd0\x91\xd0\xb0\xd1\x81"), utf8 ("\xd0\xb1\xd0\x90\xd0\xa1")), 0);
    // The words are equal once folded, so the numbers decide: 2 comes before 10. Comparing
    // character by character would put 10 first, since '1' is less than '2'.
    EXPECT_LT (TQUnicodeText::compareNaturalFolded (utf8 ("\xc3\x89t\xc3\xa9 2"), utf8 ("\xc3\xa9t\xc3\xa9 10")), 0);
    EXPECT_LT (TQUnicodeText::compareNaturalFolded ("s2", "S10"), 0);
    // Unfolded code points would reverse this pair, as 0x430 is greater than 0x411; folded, it is
    // 0x430 against 0x431.
    EXPECT_LT (TQUnicodeText::compareNaturalFolded (utf8 ("\xd0\xb0 1"), utf8 ("\xd0\x91 1")), 0);
    EXPECT_EQ (TQUnicodeText::compareNaturalFolded (utf8 ("\xd0\x91\xd0\xb0\xd1\x81"), utf8 ("\xd0\xb1\xd0\xb0\xd1\x81")), 0);
}
