/*
 * Lists a folder's files by wildcard: findMatching walks the folder and tests each name through
 * matchesWildcard, and list adds the optional sort for display.
 */
#include "TQSampleFolder.h"

bool TQSampleFolder::matchesWildcard (const juce::String& fileName, const juce::String& wildcard)
{
    // Pieces are trimmed and empty ones skipped, so "*.wav; *.aif;" gives the two patterns "*.wav"
    // and "*.aif"; a wildcard without a usable pattern matches nothing.
    for (auto& pattern : juce::StringArray::fromTokens (wildcard, ";,", {}))
        if (const auto p = pattern.trim(); p.isNotEmpty() && fileName.matchesWildcard (p, true))
            return true;

    return false;
}

juce::Array<juce::File> TQSampleFolder::findMatching (const juce::File& folder, const juce::String& wildcard, bool recursive)
{
    juce::Array<juce::File> files;

    if (! folder.isDirectory() || wildcard.isEmpty())
        return files;

    // JUCE's own wildcard follows the file system's case rule; here every case matches.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, recursive, "*", juce::File::findFiles,
                                                             juce::File::FollowSymlinks::no))
        if (matchesWildcard (entry.getFile().getFileName(), wildcard))
            files.add (entry.getFile());

    return files;
}

juce::Array<juce::File> TQSampleFolder::list (const juce::File& folder, const juce::String& wildcard, bool sorted)
{
    if (! folder.isDirectory() || wildcard.isEmpty())
        return {};

    auto files = findMatching (folder, wildcard, false);

    if (sorted)
    {
        Order order;
        files.sort (order, true);
    }

    return files;
}

int TQSampleFolder::indexOf (const juce::Array<juce::File>& files, const juce::File& file)
{
    const auto path = file.getFullPathName();

    // Compares exact paths, so a path that differs only in letter case is not found, and the first
    // of several equal entries wins.
    for (int i = 0; i < files.size(); ++i)
        if (files.getReference (i).getFullPathName() == path)
            return i;

    return -1;
}
