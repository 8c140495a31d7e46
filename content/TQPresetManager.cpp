#include "TQPresetManager.h"

#include "TQFactoryContents.h"
#include "TQFactoryDownload.h"

#include "TQLegacyPresetConverter.h"
#include "TQSession.h"
#include "TQPaths.h"
#include "TQPlayhead.h"
#include "TQPopups.h"
#include "tqkReader.h"
#include "tqkWriter.h"

#include <optional>

namespace
{
    const juce::String emptyPresetKey = juce::String ("F") + emptyPresetName;
}

//==============================================================================
TQPresetManager::TQPresetManager (TQSessionState& owner)
    : TQPresetManager (owner, TQPaths::instance().presetsFolder)
{
}

TQPresetManager::TQPresetManager (TQSessionState& owner, const juce::File& presetsRoot)
    : manager (owner),
      folders (presetsRoot),
      catalogue (owner, folders, index),
      files (owner, folders),
      browser (emptyPresetKey),
      imports (owner, folders, catalogue, *this),
      packCatalogue (owner, folders, catalogue, browser, imports, *this),
      exports (owner, catalogue, folders)
{
    // The presets of the earlier XML packs are converted as those packs are imported.
    imports.setLegacyConverter ([] (const juce::XmlElement& xml, const juce::File& target,
                                    TQPackImport::Tags& tags, std::uint8_t& level)
    {
        return TQLegacyPresetConverter::convertLegacyPreset (xml, target, tags.data(), &level);
    });

    if (! folders.createAll())
        showPopup ((int) TQPopupType::presetSystemFailed, {});

    loadContentAtStart();
}

// The catalogue writes a save that its pool dropped on the way down as it goes.
TQPresetManager::~TQPresetManager()
{
    alive.reset();
    manager.getThreadPool().cancelJobsNamed (loadJobName);
    factoryDownload.reset();
}

TQFactoryDownload& TQPresetManager::getFactoryDownload()
{
    if (factoryDownload == nullptr)
        factoryDownload = std::make_unique<TQFactoryDownload> (*this, manager, TQFactoryDownload::Setup {});

    return *factoryDownload;
}

void TQPresetManager::setFactoryDownloadAddress (const juce::String& url)
{
    if (manager.getThreadPool().hasJobNamed (TQFactoryDownload::jobName))
        return;

    TQFactoryDownload::Setup setup;
    setup.url = url;
    factoryDownload = std::make_unique<TQFactoryDownload> (*this, manager, std::move (setup));
}

void TQPresetManager::importFactory()
{
    getFactoryDownload().importFactory();
}

void TQPresetManager::fileFactoryPreset (const juce::String& key)
{
    const juce::ScopedLock sl (catalogue.getLock());
    catalogue.addFactoryPreset (key);
}

void TQPresetManager::markFactorySmartPresets()
{
    bool marked = false;

    {
        const juce::ScopedLock sl (catalogue.getLock());

        for (const auto* name : TQFactory::smartPresetNames)
            if (const auto key = "F" + juce::String (name); catalogue.isFactoryPreset (key))
                marked = index.setSmart (key, true) || marked;
    }

    if (! marked)
        return;

    listeners.call ([] (Listener& l) { l.smartChanged(); });
    saveContent (folders.libraryFile);
}

void TQPresetManager::stopOfferingFactoryContent()
{
    setFactoryContentOffered (false);
    saveLibrary();
}

void TQPresetManager::factoryImportDone (bool ok)
{
    listeners.call (&Listener::factoryImportDone, ok);
}

void TQPresetManager::cancelFactoryImport (bool skip)
{
    getFactoryDownload().cancelFactoryImport (skip);
}

void TQPresetManager::createEmptyPreset()
{
    const bool loadPending = ! contentLoaded.load();

    if (savePreset (emptyPresetKey, { 0, 0, 0 }, false))
    {
        const juce::ScopedLock sl (catalogue.getLock());
        catalogue.addFactoryPreset (emptyPresetKey);

        // The load that a start queued finds the key either way: the file was there before
        // (the start had a catalogue to begin with) or is the one just written.
        if (loadPending)
            editsWhenLoadQueued = catalogue.getEditCount();
    }
    else
    {
        showPopup ((int) TQPopupType::presetSystemFailed, {});
    }
}

void TQPresetManager::showPopup (int type, const juce::String& text)
{
    manager.getPopups().addPopupMessage ((TQPopupType) type, text);
}

//==============================================================================
// What the pack parts ask of the manager

void TQPresetManager::followPresetKey (const juce::String& oldKey, const juce::String& newKey)
{
    {
        const juce::ScopedLock sl (catalogue.getLock());

        catalogue.moveFavorite (oldKey, newKey);

        index.renameSmart (oldKey, newKey);
    }

    if (const auto filing = index.getFiling (oldKey))
    {
        unindexPreset (oldKey, filing->first, filing->second);
        indexPreset (newKey, filing->first, filing->second);
    }

    if (getCurrentPresetKey() == oldKey)
    {
        browser.setCurrentKey (newKey);
        listeners.call ([this] (Listener& l) { l.currentPresetChanged (getCurrentPresetKey()); });
    }

    if (getPendingPresetKey() == oldKey)
        setPendingKey (newKey);

    files.followRenamedPreset (oldKey, newKey);
}

void TQPresetManager::notifyBrowserFolderChanged()
{
    listeners.call ([] (Listener& l) { l.presetBrowserFolderChanged(); });
}

void TQPresetManager::notifyPacksChanged()
{
    listeners.call ([] (Listener& l) { l.packsChanged(); });
}

void TQPresetManager::notifyPackRemoved()
{
    listeners.call ([] (Listener& l)
    {
        l.presetBrowserFolderChanged();
        l.packsChanged();
    });
}

void TQPresetManager::notifyPackImageChanged (short packIndex)
{
    listeners.call (&Listener::packImageChanged, packIndex);
}

void TQPresetManager::importProgressed()
{
    listeners.call (&Listener::packImportProgressed);
}

void TQPresetManager::importFinished()
{
    listeners.call (&Listener::packImportFinished);
}

//==============================================================================
// Catalogue

/** Reads the library whole into a catalogue of its own on the pool and hands it to the
    message thread; the folders and files are read outside the manager's catalogue lock. */
class TQPresetManager::LoadContentJob : public juce::ThreadPoolJob
{
public:
    LoadContentJob (TQPresetManager& o)
        : juce::ThreadPoolJob (loadJobName), owner (o), alive (o.alive)
    {
    }

    JobStatus runJob() override
    {
        struct Loaded
        {
            explicit Loaded (TQPresetManager& o) : catalogue (o.manager, o.folders, index) {}

            TQGenreIndex index;
            TQPresetCatalogue catalogue;
        };

        auto loaded = std::make_shared<Loaded> (owner);
        bool saveDue = false;
        const auto& files = owner.files;

        if (! loaded->catalogue.scan ([&files] (const juce::String& key) { return files.readFiling (key); },
                                      [this] { return shouldExit(); }, saveDue))
            return jobHasFinished;

        juce::MessageManager::callAsync ([weak = alive, o = &owner, loaded, saveDue]
        {
            if (! weak.expired())
                o->finishContentLoad (loaded->catalogue, saveDue);
        });

        return jobHasFinished;
    }

private:
    TQPresetManager& owner;
    std::weak_ptr<int> alive;
};

void TQPresetManager::loadContentAtStart()
{
    // Without a catalogue file that records the presets there is nothing to start from: the
    // library is read whole now, as the first roll needs it.
    if (! catalogue.readRecordedFilings())
    {
        updateContent();
        return;
    }

    queueContentLoad();
}

void TQPresetManager::queueContentLoad()
{
    editsWhenLoadQueued = catalogue.getEditCount();
    manager.getThreadPool().addJob (new LoadContentJob (*this), true);
}

void TQPresetManager::finishContentLoad (TQPresetCatalogue& loaded, bool saveDue)
{
    // A rescan on this thread came first: it holds the newer view.
    if (contentLoaded.load())
        return;

    // The catalogue changed while the job read the folders: what it read may miss that.
    if (catalogue.getEditCount() != editsWhenLoadQueued)
    {
        queueContentLoad();
        return;
    }

    const auto tagsBefore = index.getGenreTags();
    catalogue.adopt (loaded);
    contentLoaded = true;

    if (saveDue)
        saveContent (folders.libraryFile);

    // Everything the browser shows may have changed, as after a rescan.
    if (index.getGenreTags() != tagsBefore)
        listeners.call ([] (Listener& l) { l.genreTagsChanged(); });

    listeners.call ([] (Listener& l) { l.packsChanged(); });
    listeners.call ([] (Listener& l) { l.smartChanged(); });
    listeners.call ([] (Listener& l) { l.presetFavoriteChanged(); });
    listeners.call ([] (Listener& l) { l.presetFilterChanged(); });
}

juce::String TQPresetManager::takePickedPreset()
{
    for (;;)
    {
        auto key = index.takePickedPreset();

        if (key.isEmpty() || contentLoaded.load() || getPresetFile (key).existsAsFile())
            return key;
    }
}

void TQPresetManager::updateContent()
{
    const juce::ScopedLock sl (catalogue.getLock());
    contentLoaded = true;

    // The rescan files every preset afresh; the tags selected before stay selected.
    const auto oldTags = index.takeGenreTags();

    catalogue.rescan ([this] (const juce::String& key) -> std::optional<TQGenreIndex::Filing>
    {
        preloadPreset (key);

        if (files.getPreloadedKey() != key)
            return std::nullopt;

        return TQGenreIndex::Filing { files.getPreloadedComplexity(), files.getPreloadedTags() };
    });

    if (index.restoreGenreSelection (oldTags))
        listeners.call ([] (Listener& l) { l.genreTagsChanged(); });
}

//==============================================================================
// Single presets

bool TQPresetManager::savePreset (const juce::String& key, const Tags& tags, bool overwrite)
{
    if (key.isEmpty() || ! isValidKey (key))
        return false;

    {
        const juce::ScopedLock sl (catalogue.getLock());

        if (key[0] != 'F' && catalogue.isFactoryPreset ("F" + key.substring (1)))
            return false;
    }

    try
    {
        if (overwrite)
            preloadPreset (key);

        const auto level = files.computeCurrentLevel();

        if (! files.writePresetFile (getPresetFile (key), tags, level))
        {
            showPopup ((int) TQPopupType::presetSaveFailed, getPresetDisplayName (key));
            return false;
        }

        browser.setCurrentKey (key);
        browser.setCurrentPresetTags (tags);

        if (key[0] == 'U')
        {
            const juce::ScopedLock sl (catalogue.getLock());
            catalogue.addUserPreset (key);
            catalogue.noteEdit();
        }

        // The index follows the new file unless it was filed the same way already.
        const auto previous = index.getFiling (key);

        if (! previous || previous->first != level || ! TQGenreIndex::sameTagsInAnyOrder (previous->second, tags))
        {
            if (previous)
                unindexPreset (key, previous->first, previous->second);

            preloadPreset (key);
            indexPreset (key, files.getPreloadedComplexity(), files.getPreloadedTags());
        }

        listeners.call ([this] (Listener& l) { l.currentPresetChanged (getCurrentPresetKey()); });

        if (getPendingPresetKey().isNotEmpty())
        {
            setPendingKey ({});
            listeners.call ([this] (Listener& l) { l.pendingPresetChanged (getPendingPresetKey()); });
        }

        return true;
    }
    catch (const std::exception&)
    {
        showPopup ((int) TQPopupType::presetSaveFailed, getPresetDisplayName (key));
        return false;
    }
}

void TQPresetManager::presetLoaded (const PresetDocument& document, LoadingMode mode)
{
    if (document.tags)
        browser.setCurrentPresetTags (*document.tags);

    if (mode == LoadingMode::everything)
    {
        browser.setCurrentKey (document.key);
        setPendingKey ({});
        listeners.call ([this] (Listener& l) { l.currentPresetChanged (getCurrentPresetKey()); });
        listeners.call ([this] (Listener& l) { l.pendingPresetChanged (getPendingPresetKey()); });
    }
    else if (mode == LoadingMode::queued)
    {
        setPendingKey (document.key);

        auto& playhead = manager.getPlayhead();

        if (! playhead.isPlaying())
            playhead.setPlaying (true, false);
    }
}

void TQPresetManager::keepStateBeforePreview (juce::MemoryBlock state)
{
    browser.keepStateBeforePreview (std::move (state), ! manager.getPlayhead().isPlaying());
}

const juce::MemoryBlock& TQPresetManager::stopPreview()
{
    auto& playhead = manager.getPlayhead();

    if (browser.shouldStopTransportAfterPreview() && playhead.isPlaying())
        playhead.setPlaying (false, false);

    return browser.getStateBeforePreview();
}

void TQPresetManager::notePreviewed (const juce::String& key)
{
    if (key == getPendingPresetKey())
    {
        const auto copy = key;
        listeners.call (&Listener::pendingPresetChanged, copy);
    }
}

void TQPresetManager::preloadPreset (const juce::String& key)
{
    if (files.preloadPreset (key))
        listeners.call ([this] (Listener& l) { l.presetPreloaded (files.getPreloadedKey()); });
}

bool TQPresetManager::renamePreset (const juce::String& oldKey, const juce::String& newKey)
{
    const auto name = getPresetDisplayName (newKey);

    {
        const juce::ScopedLock sl (catalogue.getLock());

        // The target's own set decides: the factory set for a factory key, the user set (and
        // the factory names, which user presets never take) for a user key, the pack's keys
        // for an imported one. An existing file is never replaced either.
        bool taken = false;

        if (newKey.startsWithChar ('F'))
            taken = catalogue.isFactoryPreset (newKey);
        else if (newKey.startsWithChar ('I'))
            taken = catalogue.isInAnyPack (newKey);
        else
            taken = catalogue.isFactoryPreset ("F" + name) || catalogue.isUserPreset (newKey);

        const auto target = getPresetFile (newKey);

        if (taken || (newKey != oldKey && target.exists() && target != getPresetFile (oldKey)))
        {
            showPopup ((int) TQPopupType::presetExists, name);
            return false;
        }
    }

    if (! files.movePresetFile (oldKey, newKey))
    {
        showPopup ((int) TQPopupType::presetSaveFailed, getPresetDisplayName (oldKey));
        return false;
    }

    const bool catalogueChanged = catalogue.renameKey (oldKey, newKey);
    const auto previous = index.getFiling (oldKey);

    preloadPreset (newKey);

    if (previous)
        unindexPreset (oldKey, previous->first, previous->second);

    if (files.getPreloadedKey() == newKey)
        indexPreset (newKey, files.getPreloadedComplexity(), files.getPreloadedTags());

    if (getCurrentPresetKey() == oldKey)
    {
        browser.setCurrentKey (newKey);
        listeners.call ([this] (Listener& l) { l.currentPresetChanged (getCurrentPresetKey()); });
    }
    else if (getPendingPresetKey() == oldKey)
    {
        setPendingKey (newKey);
    }

    files.followRenamedPreset (oldKey, newKey);

    if (catalogueChanged)
        saveContent (folders.libraryFile);

    return true;
}

juce::String TQPresetManager::getBrowserPackName() const
{
    const auto index = (int) getBrowserPackIndex();

    if (getBrowserFolder() != FolderId::Pack || ! juce::isPositiveAndBelow (index, catalogue.getNumPacks()))
        return {};

    return catalogue.getPack (index).name;
}

void TQPresetManager::deletePreset (const juce::String& key, bool skipPacks, bool save)
{
    const auto file = getPresetFile (key);

    if (file == juce::File())
        return;

    preloadPreset (key);

    if (! TQPresetFiles::removePresetFile (file))
        return;

    bool catalogueChanged = false;

    {
        const juce::ScopedLock sl (catalogue.getLock());

        if (key.startsWithChar ('U'))
            catalogue.removeUserPreset (key);

        catalogue.noteEdit();
    }

    if (key == getPendingPresetKey())
        manager.endPresetPreview();

    {
        const juce::ScopedLock sl (catalogue.getLock());
        catalogueChanged |= catalogue.setFavorite (key, false);
        catalogueChanged |= index.removeSmart (key);
    }

    if (! skipPacks)
        catalogue.removeKeyFromPacks (key, true, catalogueChanged);

    if (const auto previous = index.getFiling (key))
        unindexPreset (key, previous->first, previous->second);

    if (save && catalogueChanged)
        saveContent (folders.libraryFile);
}

bool TQPresetManager::setPresetTags (const juce::String& key, const Tags& tags)
{
    Tags oldTags { 0, 0, 0 };
    std::uint8_t level = 0;

    if (! files.rewriteTags (key, tags, oldTags, level))
        return false;

    if (files.retagPreloaded (key, tags))
    {
        const auto copy = key;
        listeners.call (&Listener::presetPreloaded, copy);
    }

    if (key == getCurrentPresetKey())
        browser.setCurrentPresetTags (tags);

    if (! TQGenreIndex::sameTagsInAnyOrder (oldTags, tags))
    {
        unindexPreset (key, level, oldTags);
        indexPreset (key, level, tags);
    }

    return true;
}

void TQPresetManager::restoreCurrentPreset (const juce::String& key)
{
    const auto tags = files.readStoredTags (key, browser.getCurrentPresetTags());

    if (! tags)
        return;

    browser.setCurrentPresetTags (*tags);
    browser.setCurrentKey (key);
    setPendingKey ({});

    const auto copy = key;
    listeners.call (&Listener::currentPresetChanged, copy);
    listeners.call (&Listener::pendingPresetChanged, juce::String());
}

bool TQPresetManager::isFavorite (const juce::String& key) const
{
    const juce::ScopedLock sl (catalogue.getLock());
    return catalogue.isFavorite (key);
}

bool TQPresetManager::isSmart (const juce::String& key) const
{
    const juce::ScopedLock sl (catalogue.getLock());
    return index.isSmart (key);
}

bool TQPresetManager::hasSmartPresets() const
{
    const juce::ScopedLock sl (catalogue.getLock());
    return index.hasSmartPresets();
}

bool TQPresetManager::isFactoryPreset (const juce::String& key) const
{
    const juce::ScopedLock sl (catalogue.getLock());
    return catalogue.isFactoryPreset (key);
}

bool TQPresetManager::isUserPreset (const juce::String& key) const
{
    const juce::ScopedLock sl (catalogue.getLock());
    return catalogue.isUserPreset (key);
}

std::set<juce::String> TQPresetManager::getFactoryPresets() const
{
    const juce::ScopedLock sl (catalogue.getLock());
    return catalogue.getFactoryPresets();
}

std::set<juce::String> TQPresetManager::getUserPresets() const
{
    const juce::ScopedLock sl (catalogue.getLock());
    return catalogue.getUserPresets();
}

std::set<juce::String> TQPresetManager::getFavorites() const
{
    const juce::ScopedLock sl (catalogue.getLock());
    return catalogue.getFavorites();
}

std::set<juce::String> TQPresetManager::getSmartPresets() const
{
    const juce::ScopedLock sl (catalogue.getLock());
    return index.getSmartPresets();
}

void TQPresetManager::whileCatalogueLocked (const std::function<void()>& fn) const
{
    const juce::ScopedLock sl (catalogue.getLock());
    fn();
}

bool TQPresetManager::editPack (const juce::String& packName, const std::function<void (Pack&)>& edit)
{
    {
        const juce::ScopedLock sl (catalogue.getLock());
        const auto at = catalogue.findPack (packName);

        if (at < 0)
            return false;

        catalogue.editPack (at, edit);
    }

    saveLibrary();
    return true;
}

bool TQPresetManager::setPackAuthor (const juce::String& packName, const juce::String& author)
{
    return editPack (packName, [&author] (Pack& p) { p.author = author; });
}

bool TQPresetManager::setPackDescription (const juce::String& packName, const juce::String& description)
{
    return editPack (packName, [&description] (Pack& p) { p.description = description; });
}

int TQPresetManager::getNumPacks() const
{
    const juce::ScopedLock sl (catalogue.getLock());
    return catalogue.getNumPacks();
}

std::vector<juce::String> TQPresetManager::getPackNames() const
{
    const juce::ScopedLock sl (catalogue.getLock());
    std::vector<juce::String> names;
    names.reserve ((size_t) catalogue.getNumPacks());

    for (int i = 0; i < catalogue.getNumPacks(); ++i)
        names.push_back (catalogue.getPack (i).name);

    return names;
}

void TQPresetManager::setFavorite (const juce::String& key, bool on)
{
    {
        const juce::ScopedLock sl (catalogue.getLock());

        if (! catalogue.setFavorite (key, on))
            return;
    }

    listeners.call ([] (Listener& l) { l.presetFavoriteChanged(); });
    saveContent (folders.libraryFile);
}

void TQPresetManager::setSmart (const juce::String& key, bool on)
{
    {
        const juce::ScopedLock sl (catalogue.getLock());

        if (! index.setSmart (key, on))
            return;
    }

    listeners.call ([] (Listener& l) { l.smartChanged(); });
    saveContent (folders.libraryFile);
}

//==============================================================================
// Genre index

void TQPresetManager::indexPreset (const juce::String& key, std::uint8_t level, const Tags& tags)
{
    const juce::ScopedLock sl (catalogue.getLock());
    index.indexPreset (key, level, tags);
    catalogue.noteEdit();
}

void TQPresetManager::unindexPreset (const juce::String& key, std::uint8_t level, const Tags& tags)
{
    const juce::ScopedLock sl (catalogue.getLock());
    index.unindexPreset (key, level, tags);
    catalogue.noteEdit();
}

void TQPresetManager::toggleGenreRandomTag (std::uint8_t tag, bool on)
{
    if (on)
    {
        // At most three tags are selected: the one selected longest ago gives way.
        if (index.getNumSelectedGenreTags() >= 3)
            toggleGenreRandomTag (index.getLastSwitchedOnTag(), false);

        index.noteTagSwitchedOn (tag);

        if (! manager.isAiActive())
        {
            manager.setDiceMode (TQDiceMode::random);
            manager.setAiActive (true);
        }
    }

    const bool anySelected = index.setGenreTagSelected (tag, on);

    if (! on && ! anySelected && manager.isAiActive())
        manager.setAiActive (false);

    listeners.call (&Listener::genreRandomTagToggled, tag, on);
}

void TQPresetManager::resetGenreRandomTags()
{
    index.clearGenreSelection();

    if (manager.isAiActive())
        manager.setAiActive (false);

    listeners.call ([] (Listener& l) { l.genresChanged(); });
}

//==============================================================================
// Browser state

void TQPresetManager::setPresetFilterWildcard (const juce::String& text)
{
    if (browser.setFilterWildcard (text))
        listeners.call ([] (Listener& l) { l.presetFilterChanged(); });
}

void TQPresetManager::setPresetFilterTags (const Tags& tags)
{
    if (browser.setFilterTags (tags))
        listeners.call ([] (Listener& l) { l.presetFilterChanged(); });
}

void TQPresetManager::setBrowserFolder (FolderId folder, short packIndex)
{
    browser.setFolder (folder, packIndex);
    listeners.call ([] (Listener& l) { l.presetBrowserFolderChanged(); });
}
