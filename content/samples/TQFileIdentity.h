#pragma once

#include <juce_core/juce_core.h>

/** What a path really names: the same folder or file can be reached through a link, a bind
    mount or, on a drive that ignores letter case, a differently spelt path. Comparisons that
    decide whether a file may be deleted go through here, never through the path text. */
class TQFileIdentity
{
public:
    /** The path with every link resolved; for a path that does not exist yet, its nearest
        existing folder resolved and the rest appended as it is. */
    static juce::File canonical (const juce::File& f);

    /** True when both exist and are one file or folder (device and inode where the platform
        has them, else the canonical paths). */
    static bool sameFile (const juce::File& a, const juce::File& b);

    /** True when f is the folder itself or lies anywhere below it, by any path: its canonical
        path is inside the folder's, or f or one of its existing parents is (device and inode)
        the folder or a folder below it, as through a bind mount of one of its folders. Walks
        the folders below the folder (each once, links not followed). */
    static bool isSameOrInside (const juce::File& f, const juce::File& folder);
};
