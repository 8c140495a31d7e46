#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

/** The genre index: every preset key filed by complexity level and genre tag, the genre
    tags' A.I. selection, the smart marks and the picker that draws the source presets of
    RANDOM and SMART rolls from them.

    The rolling thread reads the picker while the message thread edits the index, so all of
    it is guarded by one short lock (see TQPresetManager.h for the order of the locks). The
    lock is never held while a file is read.

    What it files can be shared between indexes as an unchanging snapshot (every instance of
    a process starts from the same catalogue record): an index that starts from a snapshot
    reads it in place, and copies it the first time it changes what it files.
*/
class TQGenreIndex
{
public:
    using Tags = std::array<std::uint8_t, 3>;

    /** The level and tags a key is filed with. */
    using Filing = std::pair<std::uint8_t, Tags>;

    static constexpr std::uint8_t maxLevel = 5;
    static constexpr std::uint8_t emptyTagSlot = 255;

    /** Stored tags brought into range: an index past the genre list is an empty slot. */
    static Tags checkedTags (Tags tags) noexcept;

    static bool sameTagsInAnyOrder (Tags a, Tags b);

    /** The target level of a global complexity percentage: ceil (percent × 5 / 100). */
    static std::uint8_t levelForComplexity (int percent) noexcept;

    /** What an index files, as a snapshot shared by the indexes that start from it. */
    struct FiledPresets;
    using SharedFilings = std::shared_ptr<const FiledPresets>;

    TQGenreIndex();
    ~TQGenreIndex();

    //==============================================================================
    /** Files the key; a key filed differently before leaves its old place. Level 0 files nothing. */
    void indexPreset (const juce::String& key, std::uint8_t level, const Tags& tags);
    void unindexPreset (const juce::String& key, std::uint8_t level, const Tags& tags);

    /** What the key is filed with, if it is filed. */
    std::optional<Filing> getFiling (const juce::String& key) const;

    /** The filed keys for which present is false, with their filings. */
    std::vector<std::pair<juce::String, Filing>> getFilingsWhereNot (const std::function<bool (const juce::String&)>& present) const;

    /** Takes the filings, genre tags and smart marks of another index; the tags selected
        here stay selected where the other files them too. */
    void adopt (TQGenreIndex& other);

    /** What this index files now, as a snapshot for other indexes to start from; this index
        copies it before it next changes what it files. */
    SharedFilings shareFilings();

    /** Files what the snapshot holds. An index that files nothing yet takes the snapshot
        itself, without copying it; one that files keys already files the snapshot's keys
        one by one, as indexPreset does. */
    void fileFrom (const SharedFilings& filings);

    /** True while both indexes read one snapshot of filings, neither having changed it. */
    bool sharesFilingsWith (const TQGenreIndex& other) const;

    std::set<juce::String> getIndexedKeys (std::uint8_t level, std::uint8_t tag) const;
    int getNumIndexEntries() const;

    //==============================================================================
    std::map<std::uint8_t, bool> getGenreTags() const;

    /** Hands out the genre tags and leaves none (a rescan files them afresh). */
    std::map<std::uint8_t, bool> takeGenreTags();

    /** Selects again the tags of an earlier takeGenreTags that are filed again; true when the
        genre tags differ from those. */
    bool restoreGenreSelection (const std::map<std::uint8_t, bool>& oldTags);

    int getNumSelectedGenreTags() const;

    /** Sets a filed tag's selection; returns whether any tag is selected afterwards. */
    bool setGenreTagSelected (std::uint8_t tag, bool on);
    void clearGenreSelection();

    /** The tag whose selection was switched on last, which gives way when a fourth is
        switched on (message thread). */
    std::uint8_t getLastSwitchedOnTag() const noexcept      { return lastToggledGenreTag; }
    void noteTagSwitchedOn (std::uint8_t tag) noexcept      { lastToggledGenreTag = tag; }

    //==============================================================================
    /** Queues the keys of up to count source presets for the roll that follows; keys left
        over from an earlier roll are dropped first. */
    void pickRandomPresets (std::uint8_t count, bool aiActive, bool soundsOnly, std::uint8_t targetLevel);
    juce::String takePickedPreset();
    bool hasPickedPresets() const;
    void clearPickedPresets();
    std::vector<juce::String> getPickedPresets() const;

    juce::String getRandomSmartPreset (juce::Random& rng) const;

    //==============================================================================
    // Smart marks, under the index's lock. Writers hold the catalogue's lock too.
    std::set<juce::String> getSmartPresets() const;
    bool isSmart (const juce::String& key) const;
    bool hasSmartPresets() const;
    void setSmartPresets (std::set<juce::String> keys);

    /** Marks or unmarks the key; false when it was so already. */
    bool setSmart (const juce::String& key, bool on);

    /** Moves the mark from one key to another; false when the old key had none. */
    bool renameSmart (const juce::String& oldKey, const juce::String& newKey);

    /** Removes the mark; false when the key had none. */
    bool removeSmart (const juce::String& key);

    /** True when the last pick had few presets to choose from (any thread). */
    bool isFewCandidates() const noexcept                   { return fewCandidates.load(); }

private:
    std::atomic<bool> fewCandidates { false };

    /** Under lock (and, for writing, the catalogue's lock too). */
    std::set<juce::String> smartPresets;

    std::uint8_t lastToggledGenreTag = 0;   // message thread

    using TagSets = std::map<std::uint8_t, std::set<juce::String>>;

    struct PickRequest
    {
        std::uint8_t level = 0;
        bool aiActive = false;
        bool soundsOnly = false;
        std::vector<std::uint8_t> tags;

        bool operator== (const PickRequest& o) const noexcept
        {
            return level == o.level && aiActive == o.aiActive && soundsOnly == o.soundsOnly && tags == o.tags;
        }
    };

    using Candidates = std::shared_ptr<const std::vector<juce::String>>;

    struct PickRequestHash
    {
        size_t operator() (const PickRequest& r) const noexcept;
    };

    /** The distinct tags a filing files its key under, in their order. */
    struct FiledTags
    {
        std::array<std::uint8_t, 3> tags {};
        size_t count = 0;

        const std::uint8_t* begin() const noexcept   { return tags.data(); }
        const std::uint8_t* end() const noexcept     { return tags.data() + count; }
    };

    static FiledTags filedTags (const Tags& tags);
    FiledPresets& editableFilings();
    void indexLocked (const juce::String& key, std::uint8_t level, const Tags& tags);
    void unindexLocked (const juce::String& key, std::uint8_t level, const Tags& tags);
    void collectLevelCandidates (std::uint8_t level, const std::vector<std::uint8_t>& selected, bool aiActive,
                                 std::vector<const std::set<juce::String>*>& out) const;
    std::vector<juce::String> buildCandidates (const PickRequest& request) const;
    Candidates candidatesFor (const PickRequest& request);

    SharedFilings filed;                        // never null; what every read goes through
    std::shared_ptr<FiledPresets> ownFilings;   // the same object while only this index has it, else null
    std::map<std::uint8_t, bool> genreTags;
    std::unordered_map<PickRequest, Candidates, PickRequestHash> candidateCache;
    std::deque<juce::String> pickedPresets;
    std::deque<juce::String> recentPicks;

    mutable juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (TQGenreIndex)
};
