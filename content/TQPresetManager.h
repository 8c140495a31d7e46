#pragma once

#include "LoadingMode.h"
#include "TQTrackBase.h"
#include "tqkFile.h"
#include "tqkListenerList.h"

#include <juce_graphics/juce_graphics.h>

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
#include <vector>

class TQSession;

namespace tqk { class Reader; class Writer; }

/** The preset and pack catalogue: factory, user and imported presets with their favourite
    and smart marks, the genre index, the picker that feeds RANDOM and SMART rolls, the
    preset file operations and the state of the library browser's preset side.

    A preset key is "F" + name (Factory folder), "U" + name (User folder) or
    "I" + pack + "/" + name (the pack's folder under Imported).
*/
class TQPresetManager
{
public:
    using Tags = std::array<std::uint8_t, 3>;

    /** The folder or pack the preset list shows. */
    enum class FolderId : std::uint8_t
    {
        All = 0, Factory = 1, User = 2, Favorites = 3, Smart = 4, Pack = 5
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void currentPresetChanged (juce::String /*key*/) {}
        virtual void pendingPresetChanged (juce::String /*key*/) {}
        virtual void presetPreloaded (juce::String /*key*/) {}
        virtual void presetBrowserFolderChanged() {}
        virtual void presetFavoriteChanged() {}
        virtual void smartChanged() {}
        virtual void presetFilterChanged() {}
        virtual void packsChanged() {}
        virtual void packImageChanged (short /*packIndex*/) {}
        virtual void genreTagsChanged() {}
        virtual void genreRandomTagToggled (std::uint8_t /*tag*/, bool /*on*/) {}
        virtual void genresChanged() {}
    };

    /** One pack of the catalogue. */
    struct Pack
    {
        juce::String name;
        juce::String author;
        juce::String description;
        juce::String samplesFolder;
        std::pair<juce::String, juce::Image> image;
        std::set<juce::String> presetKeys;
    };

    /** Works in the shared "Presets" folder. */
    explicit TQPresetManager (TQSession& owner);

    /** Works in the given folder in place of the shared one (tools, tests, benchmarks). */
    TQPresetManager (TQSession& owner, const juce::File& presetsRoot);

    ~TQPresetManager();

    /** Writes the factory preset "Empty" from the manager's current state; the manager calls
        it once its tracks exist. Shows a popup when the file cannot be written. */
    void createEmptyPreset();

    //==============================================================================
    // Catalogue
    void updateContent();
    void saveContent (juce::File file);

    /** Writes the catalogue now on the calling thread; false when it could not be written
        (the old file then stays as it was). */
    bool saveContentNow (const juce::File& file);

    juce::File getPresetFile (const juce::String& key) const;
    static juce::String getPresetDisplayName (const juce::String& key);

    /** A name that may become a file or folder name inside one of the library's folders:
        not empty, not "." or "..", no separators, control characters, absolute forms or a
        leading "~". */
    static bool isValidItemName (const juce::String& name);

    /** True when the key's name parts are valid names (see isValidItemName). */
    static bool isValidKey (const juce::String& key);

    //==============================================================================
    // Single presets
    bool savePreset (const juce::String& key, const Tags& tags, bool overwrite);
    void loadPreset (const juce::String& key, LoadingMode mode);
    void previewPreset (const juce::String& key);
    void preloadPreset (const juce::String& key);
    bool renamePreset (const juce::String& oldKey, const juce::String& newKey);
    void deletePreset (const juce::String& key, bool skipPacks, bool save);
    bool setPresetTags (const juce::String& key, const Tags& tags);
    void restoreCurrentPreset (const juce::String& key);
    void setFavorite (const juce::String& key, bool on);
    void setSmart (const juce::String& key, bool on);

    /** Reads a preset, catalogue or state file whole (see readWholeDocumentFile). */
    static bool readWholeFile (const juce::File& file, juce::MemoryBlock& data);

    /** The stored genre tags and complexity level of a preset file; false when unreadable. */
    bool readPresetHeader (const juce::String& key, Tags& tags, std::uint8_t& level) const;

    //==============================================================================
    // Genre index and picker
    void indexPreset (const juce::String& key, std::uint8_t level, const Tags& tags);
    void unindexPreset (const juce::String& key, std::uint8_t level, const Tags& tags);

    /** Queues the keys of up to count source presets for the roll that follows; keys left
        over from an earlier roll are dropped first. */
    void pickRandomPresets (std::uint8_t count, bool aiActive, bool soundsOnly, std::uint8_t targetLevel);

    /** Takes the front key of the picked queue, or "" when it is empty. */
    juce::String takePickedPreset();

    bool hasPickedPresets() const;
    void clearPickedPresets();
    std::vector<juce::String> getPickedPresets() const;

    juce::String getRandomSmartPreset (juce::Random& rng) const;
    void toggleGenreRandomTag (std::uint8_t tag, bool on);
    void resetGenreRandomTags();

    /** The filed genre tags with their A.I. selection flags. */
    std::map<std::uint8_t, bool> getGenreTags() const;

    /** The keys filed under that level and tag (empty when none). */
    std::set<juce::String> getIndexedKeys (std::uint8_t level, std::uint8_t tag) const;

    /** Number of keys filed anywhere in the index (a key under two tags counts twice). */
    int getNumIndexEntries() const;

    /** The target level of a global complexity percentage: ceil (percent × 5 / 100). */
    static std::uint8_t levelForComplexity (int percent) noexcept;

    /** The level of a preset from the complexity scores of its eight tracks. */
    static std::uint8_t presetLevelFromScores (std::array<std::uint8_t, 8> scores) noexcept;

    bool isFewCandidates() const noexcept   { return fewCandidates.load(); }

    //==============================================================================
    // Browser state
    void addListener (Listener* l)      { listeners.add (l); }
    void removeListener (Listener* l)   { listeners.remove (l); }

    void setPresetFilterWildcard (const juce::String& text);
    void setPresetFilterTags (const Tags& tags);
    void setBrowserFolder (FolderId folder, short packIndex);
    juce::String getPresetFilterWildcard() const   { return presetFilterWildcard; }
    Tags getPresetFilterTags() const               { return presetFilterTags; }
    FolderId getBrowserFolder() const noexcept     { return browserFolder.load(); }
    short getBrowserPackIndex() const noexcept     { return browserPackIndex.load(); }
    bool matchesPresetFilter (const juce::String& key) const;

    /** The keys the preset list shows for the browser's folder, filter not applied. */
    std::vector<juce::String> getBrowserCandidates() const;

    //==============================================================================
    /** True while a preset preview runs; read by the processor every block. */
    bool isPreviewing() const noexcept   { return previewing.load(); }

    juce::String getCurrentPresetKey() const;
    juce::String getPendingPresetKey() const   { return pendingPresetKey; }

    /** Index of the pack holding the key: for an imported key the pack of that name, else the
        first pack listing it; -1 when none. */
    int getPackIndexForPreset (const juce::String& key) const;

    //==============================================================================
    std::function<void()> importProgressCallback;
    std::function<void()> importFinishedCallback;
    std::function<void (bool)> factoryImportDoneCallback;
    std::atomic<bool> offerFactoryContent { true };
    std::atomic<bool> fewCandidates { false };
    std::set<juce::String> factoryPresets;
    std::set<juce::String> userPresets;
    std::set<juce::String> favorites;
    std::set<juce::String> smartPresets;

    std::vector<std::unique_ptr<Pack>> packs;

    juce::File factoryFolder, userFolder, importedFolder, imageCacheFolder;
    juce::File libraryFile;
    float packImageSize = 200.0f;

    juce::String preloadedPresetKey;
    std::array<tqk::File, 8> preloadedSamples;
    Tags preloadedTags { 0, 0, 0 };
    std::uint8_t preloadedComplexity = 0;
    Tags currentPresetTags { 0, 0, 0 };
    juce::MemoryBlock stateBeforePreview;
    bool stopTransportAfterPreview = false;
    std::atomic<double> importProgress { 0.0 };
    std::atomic<double> exportProgress { 0.0 };

    /** Guards the rescan and the catalogue sets; re-entrant on its own thread. */
    juce::CriticalSection contentLock;

private:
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

    struct PickRequestHash
    {
        size_t operator() (const PickRequest& r) const noexcept;
    };

    /** A preset file's size, times and file-system node: a file whose stamp is unchanged
        holds what it held (a file replaced through a new one has another node). */
    struct FileStamp
    {
        std::uint64_t size = 0, modified = 0, changed = 0, node = 0;

        bool operator== (const FileStamp& o) const noexcept
        {
            return size == o.size && modified == o.modified && changed == o.changed && node == o.node;
        }
    };

    /** What a preset file held when it was last read, with the file's stamp at that time. */
    struct KnownPreset
    {
        FileStamp stamp;
        std::uint8_t level = 0;
        Tags tags { 0, 0, 0 };

        bool operator== (const KnownPreset& o) const noexcept { return stamp == o.stamp && level == o.level && tags == o.tags; }
        bool operator!= (const KnownPreset& o) const noexcept { return ! operator== (o); }
    };

    using KnownPresets = std::map<juce::String, KnownPreset>;

    struct CatalogueSnapshot;
    struct SaveCoordinator;
    class SaveContentJob;

    using TagSets = std::map<std::uint8_t, std::set<juce::String>>;

    void initialiseFolders (const juce::File& presetsRoot);
    bool readCatalogue (KnownPresets& stored);
    static KnownPresets readKnownPresets (tqk::Reader& reader);
    void scanFolder (const juce::File& folder, const char* prefix, std::set<juce::String>& target,
                     const KnownPresets& stored);
    void cataloguePreset (const juce::String& key, const std::optional<FileStamp>& stamp, const KnownPresets& stored);
    static std::optional<FileStamp> stampOf (const juce::File& file);
   #if JUCE_LINUX || JUCE_BSD
    static FileStamp stampFrom (const struct stat& info);
   #endif
    std::unique_ptr<Pack> readPackRecord (tqk::Reader&, const std::function<juce::String (const std::vector<juce::String>&)>&);
    CatalogueSnapshot takeSnapshot() const;
    static bool writeCatalogue (const CatalogueSnapshot& snapshot, const juce::File& file);

    void forgetVanishedKeys (const std::set<juce::String>& packKeys);
    static std::vector<std::uint8_t> filedTags (const Tags& tags);
    void collectLevelCandidates (std::uint8_t level, const std::vector<std::uint8_t>& selected, bool aiActive,
                                 std::vector<const std::set<juce::String>*>& out) const;
    std::vector<juce::String> buildCandidates (const PickRequest& request) const;

    bool writePresetFile (const juce::File& file, const Tags& tags, std::uint8_t level);
    std::uint8_t computeCurrentLevel() const;
    void setPendingKey (const juce::String& key);
    void showPopup (int type, const juce::String& text);
    void removeKeyFromPacks (const juce::String& key, bool importedOnlyInOwnPack, bool& changed);

    TQSession& manager;

    std::map<std::uint8_t, TagSets> presetIndex;
    std::map<std::uint8_t, bool> genreTags;
    std::uint8_t lastToggledGenreTag = 0;
    std::unordered_map<PickRequest, std::vector<juce::String>, PickRequestHash> candidateCache;
    std::deque<juce::String> pickedPresets;
    std::deque<juce::String> recentPicks;
    std::map<juce::String, std::pair<std::uint8_t, Tags>> indexedKeys;   // what each filed key was filed with
    KnownPresets knownPresets;   // under contentLock: every preset file read whole, kept in the catalogue
    mutable juce::CriticalSection pickerLock;

    juce::String currentPresetKey;
    juce::String pendingPresetKey;
    mutable juce::CriticalSection keyLock;
    std::atomic<bool> previewing { false };

    juce::String presetFilterWildcard;
    Tags presetFilterTags { 0, 0, 0 };
    std::atomic<FolderId> browserFolder { FolderId::All };
    std::atomic<short> browserPackIndex { -1 };

    std::shared_ptr<SaveCoordinator> saveCoordinator;

    tqk::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (TQPresetManager)
};
