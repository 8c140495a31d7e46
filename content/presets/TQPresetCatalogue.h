#pragma once

// content/presets/: the preset catalogue's parts: the catalogue file, the preset files and
// folders, genres and the browser's state. Includes the rest of content/, the engine and the
// foundation.

#include "TQGenreIndex.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class TQSessionServices;
class TQPresetFolders;

namespace tqk { class Reader; }

/** The catalogue: the factory, user and imported presets of the library's folders, their
    favourite marks, the packs, and the catalogue file "library.tqx" that keeps these with
    what each preset file held, so that a start reads only the files that changed.

    Its lock guards the sets and the packs and is held through a rescan (which reads files);
    it is re-entrant on its own thread. Saves take a snapshot under it and write elsewhere.
*/
class TQPresetCatalogue
{
public:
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

    /** Reads a preset file that the catalogue holds no record of: its level and tags, or
        nothing when it could not be read. */
    using PresetReader = std::function<std::optional<TQGenreIndex::Filing> (const juce::String& key)>;

    TQPresetCatalogue (TQSessionServices& manager, const TQPresetFolders& folders, TQGenreIndex& index);

    /** Writes a save that was asked for and not yet written. */
    ~TQPresetCatalogue();

    /** Reads the catalogue file and the folders again; the presets found are filed in the
        genre index, the vanished ones leave it. Holds the lock throughout. */
    void rescan (const PresetReader& readPreset);

    /** The rescan without its save: stops early (false) when shouldStop says so, else true
        with saveDue set when the catalogue file should be written again. */
    bool scan (const PresetReader& readPreset, const std::function<bool()>& shouldStop, bool& saveDue);

    /** What a start needs before the rest is read: files in the genre index the level and
        tags that the catalogue file records of each preset, with the smart and favourite
        marks, reading no preset file or folder. False (nothing taken) when there is no
        catalogue file or it cannot be read whole.

        The record is read once for every catalogue of the process while the file stays as
        it was (its size, times and node): the others take the same filings without a copy,
        and each copies them only when it changes what it files. */
    bool readRecordedFilings();

    /** Takes over what another catalogue of the same folders read (sets, marks, packs and
        the record of the files), its index's filings going to this catalogue's index. */
    void adopt (TQPresetCatalogue& other);

    /** Counts the changes made to the catalogue (saves, rescans and the manager's own edits),
        so that what was read elsewhere in the meantime can tell it is out of date. */
    void noteEdit() noexcept                      { ++edits; }
    std::uint64_t getEditCount() const noexcept   { return edits.load(); }

    /** Writes the catalogue on the manager's pool; a failure gives a popup. */
    void saveContent (juce::File file);

    /** Writes the catalogue now on the calling thread; false when it could not be written
        (the old file then stays as it was). */
    bool saveContentNow (const juce::File& file);

    /** Index of the pack that an imported key names (the text after "I" up to the first "/",
        compared exactly); -1 for any other key or when no pack has that name. */
    int getPackIndexForPreset (const juce::String& key) const;

    /** The index of the pack of that name ignoring case, or -1 (under the lock). */
    int findPack (const juce::String& name) const;

    /** A copy of the pack at that index or of that name (ignoring case), taken under the
        lock; nothing when there is none. */
    std::optional<Pack> copyPack (int index) const;
    std::optional<Pack> copyPack (const juce::String& name) const;

    /** Takes the key out of its pack (for an imported key with ownPackForImported, the pack
        of its name; else the first pack listing it); sets changed when one held it. */
    void removeKeyFromPacks (const juce::String& key, bool ownPackForImported, bool& changed);

    /** Files a renamed preset under its new key in the sets and packs, with its favourite
        and smart marks; true when what the catalogue file holds changed. */
    bool renameKey (const juce::String& oldKey, const juce::String& newKey);

    //==============================================================================
    /** Guards the rescan, the sets and the packs; re-entrant on its own thread. The methods
        below that read or change the sets and packs take no lock themselves: the caller
        holds this one where the data is shared. */
    const juce::CriticalSection& getLock() const noexcept   { return lock; }

    /** Whether the factory content is still offered for download (no lock). */
    bool isFactoryContentOffered() const noexcept           { return offerFactoryContent.load(); }
    void setFactoryContentOffered (bool offer) noexcept     { offerFactoryContent = offer; }

    //==============================================================================
    // The sets of keys and the favourite marks

    const std::set<juce::String>& getFactoryPresets() const noexcept   { return factoryPresets; }
    const std::set<juce::String>& getUserPresets() const noexcept      { return userPresets; }
    const std::set<juce::String>& getFavorites() const noexcept        { return favorites; }

    bool isFactoryPreset (const juce::String& key) const   { return factoryPresets.count (key) > 0; }
    bool isUserPreset (const juce::String& key) const      { return userPresets.count (key) > 0; }
    bool isFavorite (const juce::String& key) const        { return favorites.count (key) > 0; }

    void addFactoryPreset (const juce::String& key)        { factoryPresets.insert (key); }
    void addUserPreset (const juce::String& key)           { userPresets.insert (key); }

    /** True when the user set held the key. */
    bool removeUserPreset (const juce::String& key)        { return userPresets.erase (key) > 0; }

    /** Marks or unmarks the key as favourite; true when its mark changed. */
    bool setFavorite (const juce::String& key, bool on)
    {
        if (! on)
            return favorites.erase (key) > 0;

        return favorites.insert (key).second;
    }

    /** Moves the favourite mark of a renamed key to its new key; true when it had one. */
    bool moveFavorite (const juce::String& oldKey, const juce::String& newKey)
    {
        if (favorites.erase (oldKey) == 0)
            return false;

        favorites.insert (newKey);
        return true;
    }

    //==============================================================================
    // The packs, in the browser's order

    int getNumPacks() const noexcept                       { return (int) packs.size(); }

    /** The pack at that index, which must be one (see getNumPacks). */
    const Pack& getPack (int at) const                  { return *packs[(size_t) at]; }

    /** Whether any pack lists the key. */
    bool isInAnyPack (const juce::String& key) const;

    /** Runs edit on the pack at that index, which must be one. */
    void editPack (int at, const std::function<void (Pack&)>& edit)   { edit (*packs[(size_t) at]); }

    /** Files the pack in its place by name; its index, or -1 (the pack stays with the caller)
        when a pack of that name ignoring case is there already. */
    int addPack (std::unique_ptr<Pack>& pack);

    /** Files the pack after the others, as an import does. */
    void appendPack (std::unique_ptr<Pack> pack)           { packs.push_back (std::move (pack)); }

    /** Renames the pack at that index, which must be one, giving it those preset keys, and
        moves it to its place by the new name; its new index. */
    int renamePack (int at, const juce::String& newName, std::set<juce::String> newKeys);

    /** Takes out the pack at that index, which must be one. */
    void removePack (int at)                            { packs.erase (packs.begin() + at); }

    void setPackImage (int at, const juce::String& imageName, const juce::Image& image)
    {
        packs[(size_t) at]->image = { imageName, image };
    }

    /** Lists the key in the pack at that index, which must be one. */
    void addPresetToPack (int at, const juce::String& key)   { packs[(size_t) at]->presetKeys.insert (key); }

    /** True when the pack at that index (which must be one) listed the key. */
    bool removePresetFromPack (int at, const juce::String& key)
    {
        return packs[(size_t) at]->presetKeys.erase (key) > 0;
    }

    /** Takes the key out of every pack that lists it. */
    void removePresetFromAllPacks (const juce::String& key);

private:
    std::atomic<bool> offerFactoryContent { true };
    std::set<juce::String> factoryPresets;
    std::set<juce::String> userPresets;
    std::set<juce::String> favorites;
    std::vector<std::unique_ptr<Pack>> packs;

    juce::CriticalSection lock;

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
        TQGenreIndex::Tags tags { 0, 0, 0 };

        bool operator== (const KnownPreset& o) const noexcept { return stamp == o.stamp && level == o.level && tags == o.tags; }
        bool operator!= (const KnownPreset& o) const noexcept { return ! operator== (o); }
    };

    using KnownPresets = std::map<juce::String, KnownPreset>;

    struct CatalogueSnapshot;
    struct SaveCoordinator;
    class SaveContentJob;
    struct StartRecord;
    struct StartRecords;

    static StartRecords& startRecords();
    static std::shared_ptr<const StartRecord> startRecordOf (const juce::File& file);
    static std::shared_ptr<StartRecord> parseStartRecord (const juce::MemoryBlock& data);
    static void forgetStartRecordOf (const juce::File& file);

    bool readCatalogue (KnownPresets& stored, const PresetReader& readPreset);
    static KnownPresets readKnownPresets (tqk::Reader& reader);
    bool scanFolder (const juce::File& folder, const char* prefix, std::set<juce::String>& target,
                     const KnownPresets& stored, const PresetReader& readPreset,
                     const std::function<bool()>& shouldStop);
    void cataloguePreset (const juce::String& key, const std::optional<FileStamp>& stamp, const KnownPresets& stored,
                          const PresetReader& readPreset);
    static std::optional<FileStamp> stampOf (const juce::File& file);
   #if JUCE_LINUX || JUCE_BSD
    static FileStamp stampFrom (const struct stat& info);
   #endif
    void forgetVanishedKeys (const std::set<juce::String>& packKeys);
    CatalogueSnapshot takeSnapshot() const;
    static bool writeCatalogue (const CatalogueSnapshot& snapshot, const juce::File& file);

    TQSessionServices& manager;
    const TQPresetFolders& folders;
    TQGenreIndex& index;

    KnownPresets knownPresets;   // under lock: every preset file read whole, kept in the catalogue
    std::atomic<std::uint64_t> edits { 0 };
    std::shared_ptr<SaveCoordinator> saveCoordinator;

    JUCE_DECLARE_NON_COPYABLE (TQPresetCatalogue)
};
