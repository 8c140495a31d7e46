#pragma once

#include "TQLoadingMode.h"
#include "TQGenreIndex.h"
#include "TQTrackState.h"
#include "tqkFile.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class TQSessionState;
class TQPresetFolders;

namespace tqk { class Reader; }

/** Reading, writing, renaming and deleting preset files, and what the last preset read
    ahead held (its tags, level and samples).

    Files are replaced through a temporary sibling, never deleted first. No lock of its own:
    the read-ahead state belongs to the message thread; files are never read while a lock
    that the render takes is held (checked, see TQRenderLock).
*/
class TQPresetFiles
{
public:
    using Tags = TQGenreIndex::Tags;

    TQPresetFiles (TQSessionState& manager, const TQPresetFolders& folders);

    /** Reads a preset, catalogue or state file whole into data; false when it is missing or
        cannot be read. Never called while holding a lock that the render takes. */
    static bool readWholeFile (const juce::File& file, juce::MemoryBlock& data);

    /** Writes a file through a temporary sibling that replaces the old file once written. */
    static bool writeFileSafely (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);

    /** Moves the finished temporary file over the target in one step. */
    static bool moveOver (const juce::File& source, const juce::File& target);

    /** Reads a preset's stored tags from a document at its start; false when it holds none. */
    static bool readTags (tqk::Reader& reader, Tags& tags);

    //==============================================================================
    /** The stored genre tags and complexity level of a preset file; false when unreadable. */
    bool readPresetHeader (const juce::String& key, Tags& tags, std::uint8_t& level) const;

    /** Reads the preset ahead: its key, tags, level and samples become the read-ahead state.
        False when the file could not be read, or was damaged (then with a popup). */
    bool preloadPreset (const juce::String& key);

    /** The level and tags a rescan files the preset with, read from any thread and leaving
        the preloaded preset as it is: nothing (with the popup of a failed load) for a file
        that a preload would refuse. */
    std::optional<TQGenreIndex::Filing> readFiling (const juce::String& key) const;

    /** A preset file read whole for a load, for the session to apply: its bytes as read,
        the document's header checked, and, for a load of everything, the tags it stores. */
    struct Document
    {
        juce::String key;
        juce::File file;
        juce::MemoryBlock data;
        std::optional<Tags> tags;   // none: the file stores none, or the load keeps the tags

        /** Marks the sample paths applied on this thread while it lives as the preset's: a
            pack's preset names its samples below the library or the pack's folder. */
        TQTrackState::PackSampleScope sampleScope() const   { return TQTrackState::PackSampleScope (key, file); }
    };

    /** Reads the preset file for a load in that mode; nothing when it could not be read, or
        was damaged (then with a popup). */
    std::optional<Document> readForLoad (const juce::String& key, LoadingMode mode) const;

    /** The popup of a preset that could not be loaded because its document is damaged. */
    void reportDamaged (const juce::String& key) const;

    /** The tags stored in a preset file, or nothing when it cannot be read. */
    std::optional<Tags> readStoredTags (const juce::String& key, Tags fallback) const;

    /** Writes the manager's state as a preset file with these tags and level; a file that
        holds these bytes already is left as it is. */
    bool writePresetFile (const juce::File& file, const Tags& tags, std::uint8_t level);

    /** The level of a preset from the complexity scores of its eight tracks. */
    static std::uint8_t presetLevelFromScores (std::array<std::uint8_t, 8> scores) noexcept;

    /** The level of the session's current patterns. */
    std::uint8_t computeCurrentLevel() const;

    /** Moves one preset's file to another key's; false (and the old file kept) on failure. */
    bool movePresetFile (const juce::String& oldKey, const juce::String& newKey);

    /** Deletes a preset file; true when it is gone (or was never there). */
    static bool removePresetFile (const juce::File& file);

    /** Rewrites the stored tags of a preset file; the tags and level it held go to oldTags
        and level. False when the file could not be read or written. */
    bool rewriteTags (const juce::String& key, const Tags& tags, Tags& oldTags, std::uint8_t& level);

    //==============================================================================
    // What the last preset read ahead held (message thread).
    const juce::String& getPreloadedKey() const noexcept                 { return preloadedPresetKey; }
    const std::array<tqk::File, 8>& getPreloadedSamples() const noexcept   { return preloadedSamples; }
    const Tags& getPreloadedTags() const noexcept                        { return preloadedTags; }
    std::uint8_t getPreloadedComplexity() const noexcept                 { return preloadedComplexity; }

    /** The read-ahead preset's key follows a rename of its file. */
    void followRenamedPreset (const juce::String& oldKey, const juce::String& newKey);

    /** The read-ahead preset takes the tags just stored in its file; false (nothing changed)
        when another preset was read ahead. */
    bool retagPreloaded (const juce::String& key, const Tags& tags);

private:
    juce::String preloadedPresetKey;
    std::array<tqk::File, 8> preloadedSamples;
    Tags preloadedTags { 0, 0, 0 };
    std::uint8_t preloadedComplexity = 0;

    TQSessionState& manager;
    const TQPresetFolders& folders;

    JUCE_DECLARE_NON_COPYABLE (TQPresetFiles)
};
