/*
 * Classifies and lowers code points by binary search in tables, which must be sorted ascending
 * without overlaps. The text functions fold both sides through toLowerCase and leave the comparing
 * to juce::String.
 */
#include "TQUnicodeText.h"

#include "TQUnicodeTables.h"

#include <algorithm>

bool TQUnicodeText::isLetterOrDigit (juce::juce_wchar c) noexcept
{
    const auto u = (std::uint32_t) c;
    const auto& table = TQUnicodeTables::letters;

    // The first range that ends at or after u; u is kept when that range starts at or before it.
    const auto it = std::lower_bound (table.begin(), table.end(), u,
                                      [] (const TQUnicodeTables::Range& r, std::uint32_t v) { return r.last < v; });
    // With ranges 48-57 and 65-90, 60 finds the second, whose start is above it, so the answer is
    // false.
    return it != table.end() && it->first <= u;
}

juce::juce_wchar TQUnicodeText::toLowerCase (juce::juce_wchar c) noexcept
{
    const auto u = (std::uint32_t) c;
    const auto& table = TQUnicodeTables::lowerCase;

    // The last run that starts at or before u.
    const auto it = std::upper_bound (table.begin(), table.end(), u,
                                      [] (std::uint32_t v, const TQUnicodeTables::CaseRun& r) { return v < r.first; });

    // No run starts at or before c, and std::prev of begin() would be invalid.
    if (it == table.begin())
        return c;

    const auto& run = *std::prev (it);
    // In a run from 0x100 with stride 2 and offset 1, 0x104 gives k = 2 and maps to 0x105, while
    // 0x105 leaves remainder 1 and stays unchanged.
    const auto k = (u - run.first) / run.stride;

    if (k >= run.count || (u - run.first) % run.stride != 0)
        return c;

    return (juce::juce_wchar) ((std::int64_t) u + run.offset);
}

juce::String TQUnicodeText::foldCase (const juce::String& text)
{
    juce::String folded;
    folded.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        folded += juce::String::charToString (toLowerCase (*p));

    return folded;
}

bool TQUnicodeText::containsFolded (const juce::String& text, const juce::String& part)
{
    return foldCase (text).contains (foldCase (part));
}

bool TQUnicodeText::equalsFolded (const juce::String& a, const juce::String& b)
{
    // Identical texts skip building two folded copies.
    return a == b || foldCase (a) == foldCase (b);
}

int TQUnicodeText::compareFolded (const juce::String& a, const juce::String& b)
{
    return foldCase (a).compare (foldCase (b));
}

int TQUnicodeText::compareNaturalFolded (const juce::String& a, const juce::String& b)
{
    // True asks for a case-sensitive comparison, since both sides are already folded.
    return foldCase (a).compareNatural (foldCase (b), true);
}
