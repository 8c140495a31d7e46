/*
 * Pairs a URL with a full path, where the path alone decides emptiness, equality and the file
 * returned.
 */
#pragma once

#include <juce_core/juce_core.h>

namespace tqk
{

/** A file reference: the file's URL and its full path. */
struct File
{
    File() = default;
    // The URL and the path are taken as given, without a check that they name the same file.
    File (juce::URL u, juce::String path) : url (std::move (u)), fullPath (std::move (path)) {}

    explicit File (const juce::File& f) : url (f), fullPath (f.getFullPathName()) {}

    bool isEmpty() const noexcept                  { return fullPath.isEmpty(); }
    juce::File getFile() const                     { return fullPath.isEmpty() ? juce::File() : juce::File (fullPath); }
    bool existsAsFile() const                      { return ! fullPath.isEmpty() && getFile().existsAsFile(); }

    // Two references with different URLs but the same path are equal.
    bool operator== (const File& other) const      { return fullPath == other.fullPath; }
    bool operator!= (const File& other) const      { return ! operator== (other); }

    juce::URL url;
    juce::String fullPath;
};

} // namespace tqk
