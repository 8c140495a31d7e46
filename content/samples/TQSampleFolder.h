#pragma once

#include "tqkFile.h"
#include "TQUnicodeText.h"

#include <juce_core/juce_core.h>

/** The audio files of one folder, and the choice of another file of it for a track. */
class TQSampleFolder
{
public:
    /** The order shown to the user: natural order of the full paths without regard to case
        (runs of digits by value, "s2" before "s10"); paths that this leaves equal, such as two
        names that differ only in case, keep an exact order between them. Display only:
        identity is always the exact path. */
    struct Order
    {
        int compareElements (const juce::File& a, const juce::File& b) const   { return compare (a.getFullPathName(), b.getFullPathName()); }
        bool operator() (const tqk::File& a, const tqk::File& b) const          { return compare (a.fullPath, b.fullPath) < 0; }

        static int compare (const juce::String& a, const juce::String& b)
        {
            const auto natural = TQUnicodeText::compareNaturalFolded (a, b);
            return natural != 0 ? natural : a.compare (b);
        }
    };

    /** Whether the file name matches one of the patterns of the wildcard (separated by ";" or
        ","), in any letter case: "*.wav" takes "kick.WAV" too. */
    static bool matchesWildcard (const juce::String& fileName, const juce::String& wildcard);

    /** The files directly in the folder (or, when recursive, below it, without entering linked
        folders) whose names match the wildcard in any letter case, hidden ones included. */
    static juce::Array<juce::File> findMatching (const juce::File& folder, const juce::String& wildcard, bool recursive);

    /** The files directly in the folder that match the wildcard (any letter case), hidden ones
        included, in the order of the file system or, when sorted, in Order. */
    static juce::Array<juce::File> list (const juce::File& folder, const juce::String& wildcard, bool sorted);

    /** Position of the file in the listing (exact path), or -1. */
    static int indexOf (const juce::Array<juce::File>& files, const juce::File& file);

    /** The listing position that a random draw r (0 to count - 2) picks: never the current file
        when it is listed. */
    static int randomPick (int count, int current, int r) noexcept     { return wrap (current + r + 1, count); }

    /** The position of attempt a of a step in that direction (+1 next, -1 previous): the
        neighbour, then the one beyond it; both wrap around the ends. */
    static int stepPick (int count, int current, int direction, int attempt) noexcept
    {
        return wrap (current + direction + (direction > 0 ? attempt : -attempt), count);
    }

private:
    static int wrap (int index, int count) noexcept
    {
        const auto m = index % count;
        return m < 0 ? m + count : m;
    }
};
