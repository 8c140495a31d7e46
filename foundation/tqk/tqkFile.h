#pragma once

#include <juce_core/juce_core.h>

namespace tqk
{

/** A file or folder named both as a URL and as its full native path.

    A plain value: copies carry both forms. Two references are the same when their paths
    are equal; the URL only travels along for code that needs that form. An empty path
    names no file.
*/
struct File
{
    File() = default;
    File (juce::URL u, juce::String path) : url (std::move (u)), fullPath (std::move (path)) {}

    /** The reference of a local file. */
    explicit File (const juce::File& f) : url (f), fullPath (f.getFullPathName()) {}

    /** The reference of the local file at that path; an empty text names no file. */
    explicit File (const juce::String& path)
    {
        if (path.isNotEmpty())
        {
            const auto f = juce::File::isAbsolutePath (path) ? juce::File (path)
                                                             : juce::File::getCurrentWorkingDirectory().getChildFile (path);
            url = juce::URL (f);
            fullPath = f.getFullPathName();
        }
    }

    bool isEmpty() const noexcept                  { return fullPath.isEmpty(); }
    juce::File getFile() const                     { return fullPath.isEmpty() ? juce::File() : juce::File (fullPath); }
    bool existsAsFile() const                      { return ! fullPath.isEmpty() && getFile().existsAsFile(); }

    bool operator== (const File& other) const      { return fullPath == other.fullPath; }
    bool operator!= (const File& other) const      { return ! operator== (other); }

    /** Ordering of sets of references: by path, ignoring case. */
    struct LessIgnoringCase
    {
        bool operator() (const File& a, const File& b) const
        {
            return a.fullPath.compareNatural (b.fullPath, false) < 0;
        }
    };

    juce::URL url;
    juce::String fullPath;
};

} // namespace tqk
