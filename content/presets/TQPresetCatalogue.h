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

    /** Index of the pack holding the key: for an imported key the pack of that name, else the
        first pack listing it; -1 when none. */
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
    std::atomic<bool> offerFactoryContent { true };
    std::set<juce::String> factoryPresets;
    std::set<juce::String> userPresets;
    std::set<juce::String> favorites;
    std::vector<std::unique_ptr<Pack>> packs;

    /** Guards the rescan, the sets and the packs; re-entrant on its own thread. */
    juce::CriticalSection lock;

private:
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
