#pragma once

#include "TQLoadingMode.h"
#include "TQBrowserState.h"
#include "TQFactoryDownload.h"
#include "TQPackCatalogue.h"
#include "TQPackExport.h"
#include "TQPackHost.h"
#include "TQPackImport.h"
#include "TQGenreIndex.h"
#include "TQPresetCatalogue.h"
#include "TQPresetFiles.h"
#include "TQPresetFolders.h"
#include "TQTrackBase.h"
#include "tqkFile.h"
#include "tqkListenerList.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class TQSessionState;

/** The preset and pack catalogue: factory, user and imported presets with their favourite
    and smart marks, the genre index, the picker that feeds RANDOM and SMART rolls, the
    preset file operations and the state of the library browser's preset side.

    A preset key is "F" + name (Factory folder), "U" + name (User folder) or
    "I" + pack + "/" + name (the pack's folder under Imported).

    The manager owns one part per job and forwards to them; it alone calls the listeners.
      - TQPresetFolders    the library's folders and the key-to-file mapping (fixed, no lock)
      - TQPresetCatalogue  the preset sets, favourites, packs and "library.tqx"
      - TQGenreIndex       the genre index, the smart marks and the roll picker
      - TQPresetFiles      reading, writing, renaming and deleting preset files
      - TQBrowserState     what the browser shows, selects and searches
    The pack parts sit beside these, each given the parts it works on; what reaches beyond
    them (the genre index, the browser's keys, the listeners) they ask of the manager as
    their TQPackHost:
      - TQPackCatalogue    adding, renaming and removing packs, their images and presets
      - TQPackImport       installing pack archives (with TQLegacyPackImport for the XML ones)
      - TQPackExport       writing a pack into an archive
    The factory download (TQFactoryDownload) asks of the manager as its Library.
    Pack imports and exports run on the pool and hand what the catalogue learns to the message
    thread; packs are found by name when an answer arrives, never by a row kept from before.

    Lock order (a lock may be taken while holding only the ones above it, never the other
    way round):
      1. TQPresetCatalogue::lock         held through a rescan, which reads preset files;
                                         re-entrant on its own thread
      2. TQGenreIndex's lock             short; the rolling thread takes it for the picker
      -  TQBrowserState's key lock, the catalogue's process-wide write lock and its save
         coordinator's popup lock are leaves: nothing else is taken while one is held, and
         the write lock and the popup lock are never held together.
      0. TQPackImport's reservation lock (the pack names of running imports), above the
         catalogue lock: an import job holds it while it reads the catalogue's pack names
         (taking the catalogue lock inside it); the message thread takes it only alone,
         never while holding the catalogue lock.
    No lock that the render takes (TQRenderLock) is held while one of these is taken, as
    preset files are read under the catalogue lock; the track locks read for the current
    level are taken with none of these held. Listeners may be called with the catalogue lock
    held (a rescan notifies from inside it), never with the index lock or a leaf lock held.
*/
class TQPresetManager : public TQFactoryDownload::Library,
                        private TQPackHost
{
    // The parts come first, each after the parts that it is given.
    TQSessionState& manager;
    TQPresetFolders folders;
    TQGenreIndex index;
    TQPresetCatalogue catalogue;
    TQPresetFiles files;
    TQBrowserState browser;
    TQPackImport imports;
    TQPackCatalogue packCatalogue;
    TQPackExport exports;

public:
    using Tags = TQGenreIndex::Tags;
    using FolderId = TQBrowserState::FolderId;
    using Pack = TQPresetCatalogue::Pack;

    class Listener
    {
    public:
        /** Calls that can wait for the message thread at once (see tqk::ListenerList). */
        static constexpr int queuedCallCapacity = 64;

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

        /** A pack import has read its archive and goes on installing it. */
        virtual void packImportProgressed() {}

        /** A pack import has ended, also after a failure. */
        virtual void packImportFinished() {}

        /** The factory sound set's download and install has ended: installed or not. */
        virtual void factoryImportDone (bool /*installed*/) {}
    };

    /** Works in the shared "Presets" folder. */
    explicit TQPresetManager (TQSessionState& owner);

    /** Works in the given folder in place of the shared one (tools, tests, benchmarks). */
    TQPresetManager (TQSessionState& owner, const juce::File& presetsRoot);

    ~TQPresetManager();

    /** Writes the factory preset "Empty" from the manager's current state; the manager calls
        it once its tracks exist. Shows a popup when the file cannot be written. */
    void createEmptyPreset();

    //==============================================================================
    // Catalogue

    /** Reads the library again, whole, on the calling thread (the message thread). */
    void updateContent() override;

    /** False from the start until the whole library has been read. A start files only what
        the catalogue file records (enough for the first roll); the folders and the preset
        files that changed are read on the pool, and what that finds replaces the start's
        view on the message thread (with the listeners told, as after a rescan). */
    bool isContentLoaded() const noexcept            { return contentLoaded.load(); }

    /** The pool job that reads the rest of the library after a start. */
    static constexpr const char* loadJobName = "load-presets";
    void saveContent (juce::File file)                { catalogue.saveContent (std::move (file)); }

    /** Writes the catalogue now on the calling thread; false when it could not be written
        (the old file then stays as it was). */
    bool saveContentNow (const juce::File& file)      { return catalogue.saveContentNow (file); }

    juce::File getPresetFile (const juce::String& key) const   { return folders.getPresetFile (key); }

    /** The library's factory preset folder, fixed from the start. */
    juce::File getFactoryFolder() const override      { return folders.factoryFolder; }

    /** The library's user preset folder and its catalogue file, fixed from the start. */
    juce::File getUserFolder() const                  { return folders.userFolder; }
    juce::File getLibraryFile() const                 { return folders.libraryFile; }
    static juce::String getPresetDisplayName (const juce::String& key)   { return TQPresetFolders::getPresetDisplayName (key); }

    /** A name that may become a file or folder name inside one of the library's folders:
        not empty, not "." or "..", no separators, control characters, absolute forms or a
        leading "~". */
    static bool isValidItemName (const juce::String& name)   { return TQPresetFolders::isValidItemName (name); }

    /** True when the key's name parts are valid names (see isValidItemName). */
    static bool isValidKey (const juce::String& key)          { return TQPresetFolders::isValidKey (key); }

    //==============================================================================
    // Single presets
    bool savePreset (const juce::String& key, const Tags& tags, bool overwrite) override;
    void preloadPreset (const juce::String& key);
    bool renamePreset (const juce::String& oldKey, const juce::String& newKey);
    void deletePreset (const juce::String& key, bool skipPacks, bool save) override;
    bool setPresetTags (const juce::String& key, const Tags& tags);
    void restoreCurrentPreset (const juce::String& key);
    void setFavorite (const juce::String& key, bool on);
    void setSmart (const juce::String& key, bool on);

    /** Whether the key is marked as favourite or smart (under the catalogue's lock). */
    bool isFavorite (const juce::String& key) const;
    bool isSmart (const juce::String& key) const;

    /** Whether any preset is marked smart (under the catalogue's lock). */
    bool hasSmartPresets() const;

    /** Whether the library holds the factory ("F") or user ("U") key (under the catalogue's
        lock). */
    bool isFactoryPreset (const juce::String& key) const;
    bool isUserPreset (const juce::String& key) const;

    /** The genre tags of the current preset (message thread). */
    Tags getCurrentPresetTags() const              { return browser.getCurrentPresetTags(); }

    //==============================================================================
    // Loads and previews, which the session drives (message thread): it reads the preset
    // here, applies the document and hands it back to presetLoaded. A preview keeps the
    // state from before it, which the session applies again when the preview ends.
    using PresetDocument = TQPresetFiles::Document;

    /** The preset file read for a load in that mode; nothing when it could not be read, or
        was damaged (then with a popup). */
    std::optional<PresetDocument> readPresetForLoad (const juce::String& key, LoadingMode mode) const
    {
        return files.readForLoad (key, mode);
    }

    /** The popup of a preset whose document the session refused. */
    void reportPresetLoadFailed (const juce::String& key) const   { files.reportDamaged (key); }

    /** The preset the session has applied becomes the current one (a load of everything,
        with its stored tags) or the pending one (a queued load, which starts the transport). */
    void presetLoaded (const PresetDocument& document, LoadingMode mode);

    /** A preview begins: the session's state before it, and whether the transport stood. */
    void keepStateBeforePreview (juce::MemoryBlock state);

    /** A preview ends: the transport stops if the preview started it; the state to apply
        again, after which endPreview clears the pending key. */
    const juce::MemoryBlock& stopPreview();
    void endPreview()                                { setPendingKey ({}); }

    /** Tells the listeners of the pending key once a preview of that key (or the end of one,
        for an empty key) has taken place. */
    void notePreviewed (const juce::String& key);

    /** The key, samples and genre tags of the preset last preloaded (message thread). */
    juce::String getPreloadedPresetKey() const      { return files.getPreloadedKey(); }
    std::array<tqk::File, 8> getPreloadedSamples() const   { return files.getPreloadedSamples(); }
    Tags getPreloadedTags() const                   { return files.getPreloadedTags(); }
    std::uint8_t getPreloadedComplexity() const     { return files.getPreloadedComplexity(); }

    /** Reads a preset, catalogue or state file whole into data; false when it is missing or
        cannot be read. Never called while holding a lock that the render takes (checked, see
        TQRenderLock): the file is read first and only the checked result applied under it. */
    static bool readWholeFile (const juce::File& file, juce::MemoryBlock& data)   { return TQPresetFiles::readWholeFile (file, data); }

    /** The stored genre tags and complexity level of a preset file; false when unreadable. */
    bool readPresetHeader (const juce::String& key, Tags& tags, std::uint8_t& level) const
    {
        return files.readPresetHeader (key, tags, level);
    }

    //==============================================================================
    // Genre index and picker
    void indexPreset (const juce::String& key, std::uint8_t level, const Tags& tags) override;
    void unindexPreset (const juce::String& key, std::uint8_t level, const Tags& tags);

    /** Queues the keys of up to count source presets for the roll that follows; keys left
        over from an earlier roll are dropped first. */
    void pickRandomPresets (std::uint8_t count, bool aiActive, bool soundsOnly, std::uint8_t targetLevel)
    {
        index.pickRandomPresets (count, aiActive, soundsOnly, targetLevel);
    }

    /** Takes the front key of the picked queue, or "" when it is empty. Until the library is
        loaded whole, keys whose file has gone since the catalogue was written are passed over. */
    juce::String takePickedPreset();

    bool hasPickedPresets() const                     { return index.hasPickedPresets(); }
    void clearPickedPresets()                         { index.clearPickedPresets(); }
    std::vector<juce::String> getPickedPresets() const   { return index.getPickedPresets(); }

    juce::String getRandomSmartPreset (juce::Random& rng) const   { return index.getRandomSmartPreset (rng); }
    void toggleGenreRandomTag (std::uint8_t tag, bool on);
    void resetGenreRandomTags();

    /** The filed genre tags with their A.I. selection flags. */
    std::map<std::uint8_t, bool> getGenreTags() const   { return index.getGenreTags(); }

    /** The keys filed under that level and tag (empty when none). */
    std::set<juce::String> getIndexedKeys (std::uint8_t level, std::uint8_t tag) const   { return index.getIndexedKeys (level, tag); }

    /** Number of keys filed anywhere in the index (a key under two tags counts twice). */
    int getNumIndexEntries() const                    { return index.getNumIndexEntries(); }

    /** The target level of a global complexity percentage: ceil (percent × 5 / 100). */
    static std::uint8_t levelForComplexity (int percent) noexcept   { return TQGenreIndex::levelForComplexity (percent); }

    /** The level of a preset from the complexity scores of its eight tracks. */
    static std::uint8_t presetLevelFromScores (std::array<std::uint8_t, 8> scores) noexcept
    {
        return TQPresetFiles::presetLevelFromScores (scores);
    }

    bool isFewCandidates() const noexcept             { return index.isFewCandidates(); }

    //==============================================================================
    // Browser state
    void addListener (Listener* l)      { listeners.add (l); }
    void removeListener (Listener* l)   { listeners.remove (l); }

    void setPresetFilterWildcard (const juce::String& text);
    void setPresetFilterTags (const Tags& tags);
    void setBrowserFolder (FolderId folder, short packIndex);
    juce::String getPresetFilterWildcard() const   { return browser.getFilterWildcard(); }
    Tags getPresetFilterTags() const               { return browser.getFilterTags(); }
    FolderId getBrowserFolder() const noexcept     { return browser.getFolder(); }
    short getBrowserPackIndex() const noexcept     { return browser.getPackIndex(); }
    bool matchesPresetFilter (const juce::String& key) const   { return browser.matchesFilter (key, index); }

    /** The keys the preset list shows for the browser's folder, filter not applied. */
    std::vector<juce::String> getBrowserCandidates() const     { return browser.getCandidates (catalogue, index); }

    //==============================================================================
    /** True while a preset preview runs; read by the processor every block. */
    bool isPreviewing() const noexcept   { return browser.isPreviewing(); }

    juce::String getCurrentPresetKey() const   { return browser.getCurrentKey(); }
    juce::String getPendingPresetKey() const   { return browser.getPendingKey(); }

    /** Index of the pack that an imported key names (the text after "I" up to the first "/",
        compared exactly); -1 for any other key or when no pack has that name. */
    int getPackIndexForPreset (const juce::String& key) const   { return catalogue.getPackIndexForPreset (key); }

    //==============================================================================
    // Packs

    /** The number of packs and their names in the browser's order (under the catalogue's
        lock). */
    int getNumPacks() const;
    std::vector<juce::String> getPackNames() const;

    /** The index of the pack of that name, ignoring case; -1 when none. */
    int getPackIndex (const juce::String& name) const   { return packCatalogue.getPackIndex (name); }

    /** Inserts the pack at its sorted place and selects it; false (the caller keeps it) when
        its name is taken ignoring case, by a pack or a running import, or is no valid name. */
    bool addPack (std::unique_ptr<Pack>& pack)          { return packCatalogue.addPack (pack); }

    /** Renames the selected pack, with its preset folder and imported keys. */
    bool setCurrentPackName (const juce::String& name)  { return packCatalogue.setCurrentPackName (name); }

    /** Removes the pack of that name with its presets (user presets too when asked), its preset
        folder, its image and, when asked, its imported samples. */
    void removePack (const juce::String& packName, bool deleteUserPresets, bool deleteSamples)
    {
        packCatalogue.removePack (packName, deleteUserPresets, deleteSamples);
    }

    /** Makes the pack's image from the chosen file or the image on the pool; packIndex -1 is the
        pack not yet created, whose image goes to forNewPack (see TQPackCatalogue). */
    void setPackImage (short packIndex, const juce::File& chosenFile, const juce::Image& image,
                       TQPackCatalogue::ImageReceiver forNewPack)
    {
        packCatalogue.setPackImage (packIndex, chosenFile, image, std::move (forNewPack));
    }

    void assignPresetToPack (juce::String key, short packIndex)   { packCatalogue.assignPresetToPack (std::move (key), packIndex); }

    /** Takes the key out of the pack of that name, found by its name as it is now, under the
        catalogue lock; the preset itself stays. True when the pack listed it. The caller
        saves the library (saveLibrary) when it is done. */
    bool removePresetFromPack (const juce::String& packName, const juce::String& key)
    {
        return packCatalogue.removePresetFromPack (packName, key);
    }

    /** The name of the pack the browser shows; empty while it shows another folder. Message
        thread. */
    juce::String getBrowserPackName() const;

    /** A copy of the pack at that index in the browser's order, taken under the catalogue's
        lock; nothing when there is none. */
    std::optional<Pack> getPack (int packIndex) const   { return catalogue.copyPack (packIndex); }

    /** Sets the author or description of the pack of that name and saves the library; false
        when no pack has that name. */
    bool setPackAuthor (const juce::String& packName, const juce::String& author);
    bool setPackDescription (const juce::String& packName, const juce::String& description);

    /** Saves the catalogue's sets, favourites and packs to "library.tqx" (on the save queue). */
    void saveLibrary() override   { saveContent (folders.libraryFile); }

    /** Queues the import of a pack archive on the pool; the listeners' packImportFinished
        follows on the message thread, also after a failure. */
    bool importPack (const juce::URL& pack, const juce::String& name, const juce::String& displayName)
    {
        return imports.importPack (pack, name, displayName);
    }

    /** Exports the pack of that name into an archive at target on the pool. */
    void exportPack (const juce::String& packName, const juce::File& target, std::function<void()> onDone, bool convertToFlac)
    {
        exports.exportPack (packName, target, std::move (onDone), convertToFlac);
    }

    /** The progress (0 to 1) of the pack export that runs or ran last. */
    double getExportProgress() const noexcept   { return exports.getProgress(); }

    /** Installs the downloaded factory archive on the calling pool thread (see TQPackImport). */
    bool installFactoryArchive (const juce::File& archive, const juce::ThreadPoolJob& downloadJob, std::atomic<double>& progress) override
    {
        return imports.installFactoryArchive (archive, downloadJob, progress);
    }

    /** Downloads and installs the factory sound set on the pool (DOWNLOAD of the first-run
        panel and the browser's row); the listeners' factoryImportDone hears how it ended. The
        progress shows in getImportProgress. */
    void importFactory();

    /** The progress (0 to 1) of the running pack or factory import. */
    double getImportProgress() const noexcept   { return imports.getProgress(); }

    /** Whether the first-run panel offers the factory sound set. */
    bool isFactoryContentOffered() const noexcept   { return catalogue.isFactoryContentOffered(); }

    /** Offers the factory sound set on the first-run panel, or stops offering it (the caller
        saves the library when the choice is to last). */
    void setFactoryContentOffered (bool offer) noexcept   { catalogue.setFactoryContentOffered (offer); }

    /** SKIP (true) stops the download and clears the offer; false reports a failed download. */
    void cancelFactoryImport (bool skip);

    /** Fetches the factory set from elsewhere from now on (another mirror, a test's server);
        ignored while a download runs. */
    void setFactoryDownloadAddress (const juce::String& url);

    /** Turns a preset of the earlier XML format into a preset file during a legacy pack
        import; presets are skipped while it is empty. Imports queued later use it. */
    void setLegacyPresetConverter (TQPackImport::LegacyConverter converter)   { imports.setLegacyConverter (std::move (converter)); }

    //==============================================================================
    // Copies of the catalogue's sets, taken under its lock.
    std::set<juce::String> getFactoryPresets() const;
    std::set<juce::String> getUserPresets() const;
    std::set<juce::String> getFavorites() const;
    std::set<juce::String> getSmartPresets() const;

    /** Runs fn while holding the catalogue's lock, as a rescan holds it (for the checks that
        nothing else waits for it). fn takes no other lock of the library. */
    void whileCatalogueLocked (const std::function<void()>& fn) const;

private:
    /** Finds the pack by its name, edits it under the catalogue lock and saves the library;
        false when no pack has that name. */
    bool editPack (const juce::String& packName, const std::function<void (Pack&)>& edit);

    class LoadContentJob;

    void loadContentAtStart();
    void queueContentLoad();
    void finishContentLoad (TQPresetCatalogue& loaded, bool saveDue);

    void setPendingKey (const juce::String& key)   { browser.setPendingKey (key); }

    /** The factory download, made on first use with the build's address. */
    TQFactoryDownload& getFactoryDownload();

    // What the pack parts ask of the manager (TQPackHost).
    void showPopup (int type, const juce::String& text) override;
    void followPresetKey (const juce::String& oldKey, const juce::String& newKey) override;
    void showPackInBrowser (short packIndex) override   { setBrowserFolder (FolderId::Pack, packIndex); }
    void notifyBrowserFolderChanged() override;
    void notifyPacksChanged() override;
    void notifyPackRemoved() override;
    void notifyPackImageChanged (short packIndex) override;
    void importProgressed() override;
    void importFinished() override;

    // What the factory download asks of the manager (TQFactoryDownload::Library).
    std::atomic<double>& factoryProgress() noexcept override   { return imports.progressValue(); }
    void fileFactoryPreset (const juce::String& key) override;
    void markFactorySmartPresets() override;
    void stopOfferingFactoryContent() override;
    void factoryImportDone (bool ok) override;

    tqk::ListenerList<Listener> listeners;

    std::atomic<bool> contentLoaded { false };
    std::uint64_t editsWhenLoadQueued = 0;                      // message thread
    std::shared_ptr<int> alive = std::make_shared<int> (0);   // what a posted load result checks

    // Last, so that its running download is called off before the parts it uses go.
    std::unique_ptr<TQFactoryDownload> factoryDownload;

    JUCE_DECLARE_NON_COPYABLE (TQPresetManager)
};
