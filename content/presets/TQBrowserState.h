#pragma once

#include "TQGenreIndex.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <vector>

class TQPresetCatalogue;

/** What the library browser's preset side shows, selects and searches: the folder or pack
    it shows, the search text and tags, the current preset, the preset queued or previewed
    and the state kept to return to after a preview.

    The current key is read from other threads under its own lock; the previewing flag, the
    folder and the pack index are atomics; the rest belongs to the message thread.
*/
class TQBrowserState
{
public:
    using Tags = TQGenreIndex::Tags;

    /** The folder or pack the preset list shows. */
    enum class FolderId : std::uint8_t
    {
        All = 0, Factory = 1, User = 2, Favorites = 3, Smart = 4, Pack = 5
    };

    explicit TQBrowserState (const juce::String& initialPresetKey);

    //==============================================================================
    /** Each returns false when the value was so already. */
    bool setFilterWildcard (const juce::String& text);
    bool setFilterTags (const Tags& tags);
    void setFolder (FolderId folder, short packIndex);

    juce::String getFilterWildcard() const   { return filterWildcard; }
    Tags getFilterTags() const               { return filterTags; }
    FolderId getFolder() const noexcept      { return folder.load(); }
    short getPackIndex() const noexcept      { return packIndex.load(); }

    /** True when the key's name (or its pack's) holds the search text and the genre index
        filed it under one of the searched tags; no preset file is opened. */
    bool matchesFilter (const juce::String& key, const TQGenreIndex& index) const;

    /** The keys the preset list shows for the folder, filter not applied. */
    std::vector<juce::String> getCandidates (const TQPresetCatalogue& catalogue, const TQGenreIndex& index) const;

    //==============================================================================
    juce::String getCurrentKey() const;
    void setCurrentKey (const juce::String& key);

    juce::String getPendingKey() const        { return pendingKey; }

    /** The key queued or previewed; a preview runs while it is not empty. */
    void setPendingKey (const juce::String& key);

    bool isPreviewing() const noexcept        { return previewing.load(); }

    /** The genre tags of the current preset. */
    const Tags& getCurrentPresetTags() const noexcept   { return currentPresetTags; }
    void setCurrentPresetTags (const Tags& tags) noexcept   { currentPresetTags = tags; }

    /** The session's preset state as it was when a preview began, to return to after it,
        and whether the transport stood still then. */
    void keepStateBeforePreview (juce::MemoryBlock state, bool transportStopped);
    const juce::MemoryBlock& getStateBeforePreview() const noexcept   { return stateBeforePreview; }
    bool shouldStopTransportAfterPreview() const noexcept          { return stopTransportAfterPreview; }

private:
    Tags currentPresetTags { 0, 0, 0 };
    juce::MemoryBlock stateBeforePreview;
    bool stopTransportAfterPreview = false;

    juce::String filterWildcard;
    Tags filterTags { 0, 0, 0 };
    std::atomic<FolderId> folder { FolderId::All };
    std::atomic<short> packIndex { -1 };

    juce::String currentKey;
    juce::String pendingKey;
    mutable juce::CriticalSection keyLock;
    std::atomic<bool> previewing { false };

    JUCE_DECLARE_NON_COPYABLE (TQBrowserState)
};
