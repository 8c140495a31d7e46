#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** The two per-user preferences of "settings.tqx" in the data folder, shared by
    every deliverable. Read once per process; rewritten whole on each change. */
class TQSettings
{
public:
    /** The process-wide settings, loaded from the data folder on first use
        (thread-safe construction). */
    static TQSettings& instance();

    /** Settings kept in the given file; loads it at once. */
    explicit TQSettings (const juce::File& file);

    /** Reads the file; whatever is missing or unreadable keeps its default. */
    void load();

    /** Writes both values through a temporary file that replaces the old one
        once complete; returns false (the old file kept) when that fails. */
    bool save();

    juce::File settingsFile;

    /** Font enlargement in percent, 0 to 20. Read from any thread. */
    std::atomic<int> extraFontHeight { 0 };

    /** Whether completed edits are also stored into the current snapshot. */
    std::atomic<bool> autosaveRemix { false };

    /** The integer at the start of a text, read like C's atoi (with saturation). */
    static int parseLeadingInteger (const juce::String& text);

private:
    JUCE_DECLARE_NON_COPYABLE (TQSettings)
};
