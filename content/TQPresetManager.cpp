#include "TQPresetManager.h"

#include "TQConstants.h"
#include "TQManager.h"
#include "TQPaths.h"
#include "TQPlayhead.h"
#include "TQPopupController.h"
#include "TQRenderLock.h"
#include "TQSampleManager.h"
#include "TQTrack.h"
#include "TQTrackState.h"
#include "tqkElementTree.h"
#include "tqkReader.h"
#include "tqkWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <cstdio>
 #include <dirent.h>
 #include <fcntl.h>
 #include <strings.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
    namespace Ids
    {
        // Preset files
        constexpr std::uint32_t presetTags = 0x0630D5C9;
        constexpr std::uint32_t presetLevel = 0xE3BEF409;

        // "library.tqx"
        constexpr std::uint32_t version = 0x76D28A1A;
        constexpr std::uint32_t offerFactory = 0xCB25031C;
        constexpr std::uint32_t favorites = 0x2CA135CD;
        constexpr std::uint32_t smart = 0xAE97E7D2;
        constexpr std::uint32_t packs = 0xEF09EE69;
        constexpr std::uint32_t packName = 0x8D39BDE6;
        constexpr std::uint32_t packAuthor = 0x4F7ABA56;
        constexpr std::uint32_t packDescription = 0x346F3B69;
        constexpr std::uint32_t packImage = 0xB35135FA;
        constexpr std::uint32_t packKeys = 0x35713697;
        constexpr std::uint32_t knownPresets = 0x5A0C71E3;
    }

    /** One preset of the catalogue's record of what the files held: key, level, the three
        tag slots and the file's size, modification and status-change times and node. */
    using KnownPresetItem = std::tuple<juce::String, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t,
                                       std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t>;

    constexpr std::uint8_t catalogueVersion = 1;
    constexpr std::uint8_t maxLevel = 5;
    constexpr std::uint8_t emptyTagSlot = 255;
    constexpr int streamBufferSize = 16384;
    constexpr size_t candidateCacheLimit = 100;
    const juce::String emptyPresetKey = juce::String ("F") + emptyPresetName;

    /** Stored tags brought into range: an index past the genre list is an empty slot. */
    TQPresetManager::Tags checkedTags (TQPresetManager::Tags tags) noexcept
    {
        for (auto& t : tags)
            if (t >= genreNames.size() && t != emptyTagSlot)
                t = emptyTagSlot;

        return tags;
    }

    bool sameTagsInAnyOrder (TQPresetManager::Tags a, TQPresetManager::Tags b)
    {
        std::sort (a.begin(), a.end());
        std::sort (b.begin(), b.end());
        return a == b;
    }

    /** Moves the finished temporary file over the target in one step; the old file stays
        until the new one is complete. */
    bool moveOver (const juce::File& temporary, const juce::File& target)
    {
       #if JUCE_WINDOWS
        return MoveFileExW (temporary.getFullPathName().toWideCharPointer(),
                            target.getFullPathName().toWideCharPointer(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
       #else
        return std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
       #endif
    }

    /** Writes a file through a temporary sibling that replaces the old file once written. */
    bool writeFileSafely (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
    {
        if (target.isDirectory() || ! target.getParentDirectory().createDirectory())
            return false;

        juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
        bool ok = false;

        {
            juce::FileOutputStream out (temp.getFile(), streamBufferSize);

            if (! out.openedOk())
                return false;

            try
            {
                ok = write (out);
            }
            catch (const std::exception&)
            {
                ok = false;
            }

            out.flush();
            ok = ok && out.getStatus().wasOk();
        }

        return ok && moveOver (temp.getFile(), target);
    }

    /** One process-wide lock: every instance's catalogue writes take turns. */
    juce::CriticalSection& catalogueWriteLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }
}

//==============================================================================
struct TQPresetManager::CatalogueSnapshot
{
    struct PackRecord
    {
        juce::String name, author, description, imageName;
        std::vector<juce::String> keys;
    };

    bool offerFactoryContent = true;
    std::vector<juce::String> favorites, smart;
    std::vector<PackRecord> packs;
    std::vector<std::pair<juce::String, KnownPreset>> knownPresets;
};

/** Shared by the manager and its queued catalogue saves, which may outlive it. */
struct TQPresetManager::SaveCoordinator
{
    std::atomic<std::uint64_t> requested { 0 };
    std::uint64_t written = 0;                    // under catalogueWriteLock
    juce::CriticalSection popupLock;
    TQPopupController* popups = nullptr;           // under popupLock; cleared by the manager's destructor
};

class TQPresetManager::SaveContentJob : public juce::ThreadPoolJob
{
public:
    SaveContentJob (CatalogueSnapshot s, juce::File f, std::shared_ptr<SaveCoordinator> c, std::uint64_t gen)
        : juce::ThreadPoolJob ("save-library"), snapshot (std::move (s)), file (std::move (f)),
          coordinator (std::move (c)), generation (gen)
    {
    }

    JobStatus runJob() override
    {
        bool ok = true;

        {
            const juce::ScopedLock sl (catalogueWriteLock());

            // A later save of this catalogue that already ran holds newer content.
            if (generation < coordinator->written)
                return jobHasFinished;

            ok = TQPresetManager::writeCatalogue (snapshot, file);

            if (ok)
                coordinator->written = generation;
        }

        if (! ok)
        {
            const juce::ScopedLock sl (coordinator->popupLock);

            if (coordinator->popups != nullptr)
                coordinator->popups->addPopupMessage (TQPopupType::presetSystemFailed, {});
        }

        return jobHasFinished;
    }

private:
    CatalogueSnapshot snapshot;
    juce::File file;
    std::shared_ptr<SaveCoordinator> coordinator;
    std::uint64_t generation;
};

//==============================================================================
TQPresetManager::TQPresetManager (TQManager& owner)
    : TQPresetManager (owner, TQPaths::instance().presetsFolder)
{
}

TQPresetManager::TQPresetManager (TQManager& owner, const juce::File& presetsRoot)
    : manager (owner),
      currentPresetKey (emptyPresetKey),
      saveCoordinator (std::make_shared<SaveCoordinator>())
{
    saveCoordinator->popups = &manager.getPopupController();
    initialiseFolders (presetsRoot);
    updateContent();
}

TQPresetManager::~TQPresetManager()
{
    {
        const juce::ScopedLock sl (saveCoordinator->popupLock);
        saveCoordinator->popups = nullptr;
    }

    // A catalogue save that the owner's pool dropped on its way down is done here.
    std::uint64_t written = 0;

    {
        const juce::ScopedLock sl (catalogueWriteLock());
        written = saveCoordinator->written;
    }

    if (saveCoordinator->requested.load() > written)
        saveContentNow (libraryFile);
}

void TQPresetManager::initialiseFolders (const juce::File& presetsRoot)
{
    factoryFolder = presetsRoot.getChildFile (factoryPresetsFolderName);
    userFolder = presetsRoot.getChildFile (userPresetsFolderName);
    importedFolder = presetsRoot.getChildFile (importedPresetsFolderName);
    imageCacheFolder = presetsRoot.getChildFile (imageCacheFolderName);
    libraryFile = presetsRoot.getChildFile (presetLibraryIndexFileName);

    for (auto* folder : { &factoryFolder, &userFolder, &imageCacheFolder, &importedFolder })
    {
        if (! folder->createDirectory().wasOk())
        {
            showPopup ((int) TQPopupType::presetSystemFailed, {});
            break;
        }
    }
}

void TQPresetManager::createEmptyPreset()
{
    if (savePreset (emptyPresetKey, { 0, 0, 0 }, false))
    {
        const juce::ScopedLock sl (contentLock);
        factoryPresets.insert (emptyPresetKey);
    }
    else
    {
        showPopup ((int) TQPopupType::presetSystemFailed, {});
    }
}

void TQPresetManager::showPopup (int type, const juce::String& text)
{
    manager.getPopupController().addPopupMessage ((TQPopupType) type, text);
}

//==============================================================================
// Keys and names

bool TQPresetManager::isValidItemName (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.startsWithChar ('~'))
        return false;

    if (name.containsAnyOf ("/\\") || juce::File::isAbsolutePath (name))
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return false;

   #if JUCE_WINDOWS
    if (name.containsChar (':'))
        return false;
   #endif

    return true;
}

bool TQPresetManager::isValidKey (const juce::String& key)
{
    if (key.isEmpty())
        return false;

    const auto rest = key.substring (1);

    if (key[0] == 'I')
    {
        const int slash = rest.indexOfChar ('/');

        if (slash < 0)
            return false;

        return isValidItemName (rest.substring (0, slash)) && isValidItemName (rest.substring (slash + 1));
    }

    return isValidItemName (rest);
}

juce::File TQPresetManager::getPresetFile (const juce::String& key) const
{
    if (! isValidKey (key))
        return {};

    const auto rest = key.substring (1);
    juce::File folder, file;

    if (key[0] == 'F')
    {
        folder = factoryFolder;
        file = folder.getChildFile (rest + presetExtension);
    }
    else if (key[0] == 'I')
    {
        const int slash = rest.indexOfChar ('/');
        folder = importedFolder.getChildFile (rest.substring (0, slash));
        file = folder.getChildFile (rest.substring (slash + 1) + presetExtension);

        if (! folder.isAChildOf (importedFolder))
            return {};
    }
    else
    {
        folder = userFolder;
        file = folder.getChildFile (rest + presetExtension);
    }

    return file.isAChildOf (folder) ? file : juce::File();
}

juce::String TQPresetManager::getPresetDisplayName (const juce::String& key)
{
    if (key.startsWithChar ('I'))
        return key.fromLastOccurrenceOf ("/", false, false);

    return key.substring (1);
}

int TQPresetManager::getPackIndexForPreset (const juce::String& key) const
{
    const juce::ScopedLock sl (contentLock);

    if (key.startsWithChar ('I'))
    {
        const auto packName = key.substring (1).upToFirstOccurrenceOf ("/", false, false);

        for (size_t i = 0; i < packs.size(); ++i)
            if (packs[i]->name.equalsIgnoreCase (packName))
                return (int) i;

        return -1;
    }

    for (size_t i = 0; i < packs.size(); ++i)
        if (packs[i]->presetKeys.count (key) > 0)
            return (int) i;

    return -1;
}

//==============================================================================
// Rescan

void TQPresetManager::updateContent()
{
    const juce::ScopedLock sl (contentLock);

    std::map<std::uint8_t, bool> oldTags;

    {
        const juce::ScopedLock pl (pickerLock);
        oldTags = std::exchange (genreTags, {});
    }

    std::set<juce::String> packKeys;
    KnownPresets stored;
    const bool catalogueWhole = readCatalogue (stored);

    for (auto& pack : packs)
        packKeys.insert (pack->presetKeys.begin(), pack->presetKeys.end());

    scanFolder (userFolder, "U", userPresets, stored);
    scanFolder (factoryFolder, "F", factoryPresets, stored);

    forgetVanishedKeys (packKeys);

    // The catalogue keeps what the files held, so that the next start reads only the files
    // that changed; a damaged catalogue is left as it is until the user changes a mark.
    if (catalogueWhole && knownPresets != stored)
        saveContent (libraryFile);

    bool changed = false;

    {
        const juce::ScopedLock pl (pickerLock);

        for (auto& [tag, selected] : oldTags)
        {
            auto it = genreTags.find (tag);

            if (selected && it != genreTags.end())
                it->second = true;
        }

        changed = (genreTags != oldTags);
    }

    if (changed)
        listeners.call ([] (Listener& l) { l.genreTagsChanged(); });
}

bool TQPresetManager::readCatalogue (KnownPresets& stored)
{
    juce::MemoryBlock data;

    if (! libraryFile.existsAsFile())
        return true;

    if (! readWholeFile (libraryFile, data))
        return false;

    try
    {
        juce::MemoryInputStream in (data, false);
        tqk::Reader r (in);

        (void) r.read<std::uint8_t> (Ids::version);
        stored = readKnownPresets (r);
        offerFactoryContent = r.readOr<bool> (Ids::offerFactory, offerFactoryContent.load());

        auto favs = r.read<std::vector<juce::String>> (Ids::favorites);
        favorites = std::set<juce::String> (favs.begin(), favs.end());

        auto smart = r.read<std::vector<juce::String>> (Ids::smart);

        {
            const juce::ScopedLock pl (pickerLock);
            smartPresets = std::set<juce::String> (smart.begin(), smart.end());
        }

        packs.clear();

        r.readArray (Ids::packs, [this, &stored] (size_t, tqk::RecordReader& record)
        {
            std::unique_ptr<Pack> pack;

            try
            {
                pack = std::make_unique<Pack>();
                pack->name = record.readOr<juce::String> (Ids::packName, {});

                if (! isValidItemName (pack->name))
                    return;   // an unnamed or unsafe record is skipped, the others still load

                pack->author = record.readOr<juce::String> (Ids::packAuthor, {});
                pack->description = record.readOr<juce::String> (Ids::packDescription, {});
                pack->samplesFolder = pack->name;

                const auto imageName = record.readOr<juce::String> (Ids::packImage, {});
                const auto imageFile = imageCacheFolder.getChildFile (imageName + ".png");

                if (isValidItemName (imageName) && imageFile.isAChildOf (imageCacheFolder) && imageFile.existsAsFile())
                    pack->image = { imageName, juce::ImageCache::getFromFile (imageFile) };

                for (auto& key : record.readOr<std::vector<juce::String>> (Ids::packKeys, {}))
                    pack->presetKeys.insert (key);
            }
            catch (const std::exception&)
            {
                return;   // a damaged record is skipped
            }

            for (auto it = pack->presetKeys.begin(); it != pack->presetKeys.end();)
            {
                const auto file = getPresetFile (*it);

                if (! file.existsAsFile())
                {
                    it = pack->presetKeys.erase (it);
                    continue;
                }

                cataloguePreset (*it, stampOf (file), stored);
                ++it;
            }

            if (pack->presetKeys.empty())
                return;

            auto pos = std::upper_bound (packs.begin(), packs.end(), pack,
                                         [] (const std::unique_ptr<Pack>& a, const std::unique_ptr<Pack>& b)
                                         { return a->name.compareIgnoreCase (b->name) < 0; });
            packs.insert (pos, std::move (pack));
        });
    }
    catch (const std::exception&)
    {
        // What was read before the damage stays.
        return false;
    }

    return true;
}

TQPresetManager::KnownPresets TQPresetManager::readKnownPresets (tqk::Reader& r)
{
    KnownPresets known;

    try
    {
        r.readList<KnownPresetItem> (Ids::knownPresets, [&known] (size_t, const KnownPresetItem& item)
        {
            const auto& key = std::get<0> (item);

            if (! isValidKey (key))
                return;

            KnownPreset p;
            p.level = juce::jmin (maxLevel, std::get<1> (item));
            p.tags = checkedTags ({ std::get<2> (item), std::get<3> (item), std::get<4> (item) });
            p.stamp = { std::get<5> (item), std::get<6> (item), std::get<7> (item), std::get<8> (item) };
            known[key] = p;
        });
    }
    catch (const std::exception&)
    {
        // Missing (an older catalogue) or damaged: every preset file is read again.
        known.clear();
    }

    return known;
}

#if JUCE_LINUX || JUCE_BSD
TQPresetManager::FileStamp TQPresetManager::stampFrom (const struct stat& info)
{
    auto nanoseconds = [] (const timespec& t) { return (std::uint64_t) t.tv_sec * 1000000000u + (std::uint64_t) t.tv_nsec; };
    return { (std::uint64_t) info.st_size, nanoseconds (info.st_mtim), nanoseconds (info.st_ctim), (std::uint64_t) info.st_ino };
}
#endif

std::optional<TQPresetManager::FileStamp> TQPresetManager::stampOf (const juce::File& file)
{
   #if JUCE_LINUX || JUCE_BSD
    struct stat info;

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return std::nullopt;

    return stampFrom (info);
   #else
    if (! file.existsAsFile())
        return std::nullopt;

    return FileStamp { (std::uint64_t) file.getSize(), (std::uint64_t) file.getLastModificationTime().toMilliseconds(),
                       (std::uint64_t) file.getCreationTime().toMilliseconds(), 0 };
   #endif
}

void TQPresetManager::cataloguePreset (const juce::String& key, const std::optional<FileStamp>& stamp,
                                      const KnownPresets& stored)
{
    if (stamp)
    {
        for (const KnownPresets* known : { static_cast<const KnownPresets*> (&knownPresets), &stored })
        {
            auto it = known->find (key);

            if (it != known->end() && it->second.stamp == *stamp)
            {
                const auto entry = it->second;

                if (known != &knownPresets)
                    knownPresets.insert_or_assign (key, entry);

                indexPreset (key, entry.level, entry.tags);
                return;
            }
        }
    }

    knownPresets.erase (key);
    preloadPreset (key);

    if (preloadedPresetKey != key)
        return;

    indexPreset (key, preloadedComplexity, preloadedTags);

    if (stamp)
        knownPresets[key] = { *stamp, preloadedComplexity, preloadedTags };
}

void TQPresetManager::scanFolder (const juce::File& folder, const char* prefix, std::set<juce::String>& target,
                                  const KnownPresets& stored)
{
    target.clear();

   #if JUCE_LINUX || JUCE_BSD
    // One status call per file, which gives the file's stamp too (the folder iterator of
    // JUCE takes three); the same files: visible, "*.tqp" in any case, files after links.
    auto* dir = ::opendir (folder.getFullPathName().toRawUTF8());

    if (dir == nullptr)
        return;

    const auto extensionLength = std::strlen (presetExtension);

    while (auto* entry = ::readdir (dir))
    {
        const auto length = std::strlen (entry->d_name);

        if (entry->d_name[0] == '.' || length <= extensionLength
            || ::strcasecmp (entry->d_name + length - extensionLength, presetExtension) != 0)
            continue;

        struct stat info;

        if (::fstatat (::dirfd (dir), entry->d_name, &info, 0) != 0 || ! S_ISREG (info.st_mode))
            continue;

        const auto key = juce::String (prefix) + juce::String::fromUTF8 (entry->d_name, (int) (length - extensionLength));

        if (! isValidKey (key))
            continue;

        target.insert (key);
        cataloguePreset (key, stampFrom (info), stored);
    }

    ::closedir (dir);
   #else
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, juce::String ("*") + presetExtension,
                                                             juce::File::findFiles))
    {
        const auto key = juce::String (prefix) + entry.getFile().getFileNameWithoutExtension();

        if (! isValidKey (key))
            continue;

        target.insert (key);
        cataloguePreset (key, stampOf (entry.getFile()), stored);
    }
   #endif
}

void TQPresetManager::forgetVanishedKeys (const std::set<juce::String>& packKeys)
{
    // Still there: in a pack, or found in its folder by the scan.
    auto present = [this, &packKeys] (const juce::String& key)
    {
        if (key.startsWithChar ('U') && userPresets.count (key) > 0)
            return true;

        if (key.startsWithChar ('F') && factoryPresets.count (key) > 0)
            return true;

        return packKeys.count (key) > 0;
    };

    for (auto it = knownPresets.begin(); it != knownPresets.end();)
        it = present (it->first) ? std::next (it) : knownPresets.erase (it);

    std::vector<std::pair<juce::String, std::pair<std::uint8_t, Tags>>> gone;

    {
        const juce::ScopedLock pl (pickerLock);

        for (auto& entry : indexedKeys)
            if (! present (entry.first))
                gone.push_back (entry);
    }

    for (auto& [key, filing] : gone)
        unindexPreset (key, filing.first, filing.second);
}

//==============================================================================
// Catalogue file

TQPresetManager::CatalogueSnapshot TQPresetManager::takeSnapshot() const
{
    const juce::ScopedLock sl (contentLock);

    CatalogueSnapshot s;
    s.offerFactoryContent = offerFactoryContent.load();
    s.favorites.assign (favorites.begin(), favorites.end());
    s.smart.assign (smartPresets.begin(), smartPresets.end());

    for (auto& p : packs)
        s.packs.push_back ({ p->name, p->author, p->description, p->image.first,
                             std::vector<juce::String> (p->presetKeys.begin(), p->presetKeys.end()) });

    s.knownPresets.assign (knownPresets.begin(), knownPresets.end());
    return s;
}

bool TQPresetManager::writeCatalogue (const CatalogueSnapshot& s, const juce::File& file)
{
    return writeFileSafely (file, [&s] (juce::OutputStream& out)
    {
        tqk::Writer w (out);
        w.write (Ids::version, catalogueVersion);
        w.write (Ids::offerFactory, s.offerFactoryContent);
        w.write (Ids::favorites, s.favorites);
        w.write (Ids::smart, s.smart);
        w.writeArray (Ids::packs, s.packs.size(), [&s] (size_t i, tqk::RecordWriter& rw)
        {
            const auto& p = s.packs[i];
            rw.write (Ids::packName, p.name);
            rw.write (Ids::packAuthor, p.author);
            rw.write (Ids::packDescription, p.description);
            rw.write (Ids::packImage, p.imageName);
            rw.write (Ids::packKeys, p.keys);
        });
        w.writeList (Ids::knownPresets, [&s] (size_t i)
        {
            const auto& [key, p] = s.knownPresets[i];
            return KnownPresetItem (key, p.level, p.tags[0], p.tags[1], p.tags[2],
                                    p.stamp.size, p.stamp.modified, p.stamp.changed, p.stamp.node);
        }, s.knownPresets.size());
        return w.finish();
    });
}

void TQPresetManager::saveContent (juce::File file)
{
    const auto generation = ++saveCoordinator->requested;
    manager.getThreadPool().addJob (new SaveContentJob (takeSnapshot(), std::move (file), saveCoordinator, generation), true);
}

bool TQPresetManager::saveContentNow (const juce::File& file)
{
    const auto generation = ++saveCoordinator->requested;
    const auto snapshot = takeSnapshot();

    const juce::ScopedLock sl (catalogueWriteLock());
    const bool ok = writeCatalogue (snapshot, file);

    if (ok)
        saveCoordinator->written = std::max (saveCoordinator->written, generation);

    return ok;
}

//==============================================================================
// Preset files

bool TQPresetManager::readWholeFile (const juce::File& file, juce::MemoryBlock& data)
{
    TQRenderLock::expectNoneHeld ("reading a preset or state file");

    const auto& path = file.getFullPathName();

    if (path.isEmpty())
        return false;

    // One open, one status of the open file and the reads: a folder, a missing file or
    // anything that is not a regular file (a FIFO would block the open) is refused.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);

    if (fd < 0)
        return false;

    struct stat info {};

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (fd);
        return false;
    }

    data.reset();
    data.setSize ((size_t) juce::jmax<off_t> (0, info.st_size) + 1, false);
    size_t total = 0;
    bool failed = false;

    for (;;)
    {
        if (total == data.getSize())
            data.setSize (data.getSize() * 2, false);

        const auto n = ::read (fd, static_cast<char*> (data.getData()) + total, data.getSize() - total);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
        {
            failed = n < 0;
            break;
        }

        total += (size_t) n;
    }

    ::close (fd);
    data.setSize (total, false);
    return ! failed;
}

bool TQPresetManager::readPresetHeader (const juce::String& key, Tags& tags, std::uint8_t& level) const
{
    juce::MemoryBlock data;

    if (! readWholeFile (getPresetFile (key), data))
        return false;

    try
    {
        juce::MemoryInputStream in (data, false);
        tqk::Reader r (in);
        Tags t { 0, 0, 0 };
        r.readRawIfPresent (Ids::presetTags, t);
        t = checkedTags (t);
        level = juce::jmin (maxLevel, r.readOr<std::uint8_t> (Ids::presetLevel, maxLevel));
        tags = t;
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

std::uint8_t TQPresetManager::computeCurrentLevel() const
{
    std::array<std::uint8_t, 8> scores {};

    for (int i = 0; i < TQManager::numTracks; ++i)
    {
        if (auto* t = manager.getTrack (i))
        {
            const TQRenderLock::ScopedLockType sl (t->lock);
            scores[(size_t) i] = TQTrackBase::computeComplexity (t->steps, t->range);
        }
    }

    return presetLevelFromScores (scores);
}

std::uint8_t TQPresetManager::presetLevelFromScores (std::array<std::uint8_t, 8> scores) noexcept
{
    std::sort (scores.begin(), scores.end(), std::greater<>());
    const double x = (double) scores[0] + (double) scores[1];
    const double level = std::round (x / 2.0 - std::floor ((x / 2.0 - x / 6.0) / 4.0));
    return (std::uint8_t) juce::jlimit (0.0, 255.0, level);
}

std::uint8_t TQPresetManager::levelForComplexity (int percent) noexcept
{
    const float level = std::ceil ((float) juce::jlimit (0, 100, percent) * 5.0f / 100.0f);
    return (std::uint8_t) juce::jlimit (0, 5, (int) level);
}

bool TQPresetManager::writePresetFile (const juce::File& file, const Tags& tags, std::uint8_t level)
{
    juce::MemoryOutputStream document;

    {
        tqk::Writer w (document);
        w.writeRaw (Ids::presetTags, tags);
        w.write (Ids::presetLevel, level);
        manager.saveState (w, true);

        if (! w.finish())
            return false;
    }

    // A file that holds these bytes already stays as it is (the factory "Empty" preset is
    // saved at every start), and so does what the catalogue knows about it.
    if (file.existsAsFile() && file.getSize() == (juce::int64) document.getDataSize())
    {
        juce::MemoryBlock existing;

        if (readWholeFile (file, existing) && existing == document.getMemoryBlock())
            return true;
    }

    return writeFileSafely (file, [&document] (juce::OutputStream& out)
    {
        return out.write (document.getData(), document.getDataSize());
    });
}

bool TQPresetManager::savePreset (const juce::String& key, const Tags& tags, bool overwrite)
{
    if (key.isEmpty() || ! isValidKey (key))
        return false;

    {
        const juce::ScopedLock sl (contentLock);

        if (key[0] != 'F' && factoryPresets.count ("F" + key.substring (1)) > 0)
            return false;
    }

    try
    {
        if (overwrite)
            preloadPreset (key);

        const auto level = computeCurrentLevel();

        if (! writePresetFile (getPresetFile (key), tags, level))
        {
            showPopup ((int) TQPopupType::presetSaveFailed, getPresetDisplayName (key));
            return false;
        }

        {
            const juce::ScopedLock sl (keyLock);
            currentPresetKey = key;
        }

        currentPresetTags = tags;

        if (key[0] == 'U')
        {
            const juce::ScopedLock sl (contentLock);
            userPresets.insert (key);
        }

        // The index follows the new file unless it was filed the same way already.
        std::optional<std::pair<std::uint8_t, Tags>> previous;

        {
            const juce::ScopedLock pl (pickerLock);
            auto it = indexedKeys.find (key);

            if (it != indexedKeys.end())
                previous = it->second;
        }

        if (! previous || previous->first != level || ! sameTagsInAnyOrder (previous->second, tags))
        {
            if (previous)
                unindexPreset (key, previous->first, previous->second);

            preloadPreset (key);
            indexPreset (key, preloadedComplexity, preloadedTags);
        }

        listeners.call ([this] (Listener& l) { l.currentPresetChanged (getCurrentPresetKey()); });

        if (pendingPresetKey.isNotEmpty())
        {
            setPendingKey ({});
            listeners.call ([this] (Listener& l) { l.pendingPresetChanged (pendingPresetKey); });
        }

        return true;
    }
    catch (const std::exception&)
    {
        showPopup ((int) TQPopupType::presetSaveFailed, getPresetDisplayName (key));
        return false;
    }
}

void TQPresetManager::setPendingKey (const juce::String& key)
{
    pendingPresetKey = key;
    previewing = key.isNotEmpty();
}

void TQPresetManager::loadPreset (const juce::String& key, LoadingMode mode)
{
    const TQTrackState::PackSampleScope sampleScope (key, getPresetFile (key));
    juce::MemoryBlock data;

    if (! readWholeFile (getPresetFile (key), data))
        return;

    try
    {
        juce::MemoryInputStream in (data, false);
        tqk::Reader r (in);
        manager.loadState (r, true, mode);

        if (mode == LoadingMode::everything)
        {
            if (r.readRawIfPresent (Ids::presetTags, currentPresetTags))
                currentPresetTags = checkedTags (currentPresetTags);

            {
                const juce::ScopedLock sl (keyLock);
                currentPresetKey = key;
            }

            setPendingKey ({});
            listeners.call ([this] (Listener& l) { l.currentPresetChanged (getCurrentPresetKey()); });
            listeners.call ([this] (Listener& l) { l.pendingPresetChanged (pendingPresetKey); });
        }
        else if (mode == LoadingMode::queued)
        {
            setPendingKey (key);

            auto& playhead = manager.getPlayhead();

            if (! playhead.playing.load())
                playhead.setPlaying (true, false);
        }
    }
    catch (const std::exception&)
    {
        showPopup ((int) TQPopupType::presetLoadFailed, getPresetDisplayName (key));
    }
}

void TQPresetManager::previewPreset (const juce::String& key)
{
    if (key == pendingPresetKey)
        return;

    auto& playhead = manager.getPlayhead();

    if (pendingPresetKey.isEmpty())
    {
        stateBeforePreview.reset();
        juce::MemoryOutputStream out (stateBeforePreview, false);

        {
            tqk::Writer w (out);
            manager.saveState (w, true);
            w.finish();
        }

        stopTransportAfterPreview = ! playhead.playing.load();
    }

    if (key.isNotEmpty())
    {
        loadPreset (key, LoadingMode::queued);
    }
    else
    {
        if (stopTransportAfterPreview && playhead.playing.load())
            playhead.setPlaying (false, false);

        try
        {
            juce::MemoryInputStream in (stateBeforePreview, false);
            tqk::Reader r (in);
            manager.loadState (r, true, LoadingMode::everything);
        }
        catch (const std::exception&)
        {
        }

        setPendingKey ({});
    }

    if (key == pendingPresetKey)
    {
        const auto copy = key;
        listeners.call (&Listener::pendingPresetChanged, copy);
    }
}

void TQPresetManager::preloadPreset (const juce::String& key)
{
    juce::MemoryBlock data;

    if (! readWholeFile (getPresetFile (key), data))
        return;

    try
    {
        juce::MemoryInputStream in (data, false);
        tqk::Reader r (in);

        preloadedPresetKey = key;
        if (r.readRawIfPresent (Ids::presetTags, preloadedTags))
            preloadedTags = checkedTags (preloadedTags);
        preloadedComplexity = juce::jmin (maxLevel, r.readOr<std::uint8_t> (Ids::presetLevel, maxLevel));

        for (size_t i = 0; i < TQTrackState::trackElementIds.size(); ++i)
        {
            auto track = r.openContainer (TQTrackState::trackElementIds[i]);
            preloadedSamples[i] = TQSampleManager::fileFromLibraryPath (track.readOr (TQTrackState::samplePathId, ""));
        }

        listeners.call ([this] (Listener& l) { l.presetPreloaded (preloadedPresetKey); });
    }
    catch (const std::exception&)
    {
        showPopup ((int) TQPopupType::presetLoadFailed, getPresetDisplayName (key));
    }
}

void TQPresetManager::removeKeyFromPacks (const juce::String& key, bool ownPackForImported, bool& changed)
{
    const juce::ScopedLock sl (contentLock);

    if (ownPackForImported && key.startsWithChar ('I'))
    {
        const int index = getPackIndexForPreset (key);

        if (index >= 0 && packs[(size_t) index]->presetKeys.erase (key) > 0)
            changed = true;

        return;
    }

    for (auto& p : packs)
    {
        if (p->presetKeys.erase (key) > 0)
        {
            changed = true;
            return;
        }
    }
}

bool TQPresetManager::renamePreset (const juce::String& oldKey, const juce::String& newKey)
{
    const auto name = newKey.substring (1);

    {
        const juce::ScopedLock sl (contentLock);

        if (factoryPresets.count ("F" + name) > 0 || userPresets.count (newKey) > 0)
        {
            showPopup ((int) TQPopupType::presetExists, name);
            return false;
        }
    }

    const auto oldFile = getPresetFile (oldKey);
    const auto newFile = getPresetFile (newKey);

    if (oldFile == juce::File() || newFile == juce::File() || ! oldFile.existsAsFile()
        || ! newFile.getParentDirectory().createDirectory() || ! moveOver (oldFile, newFile))
    {
        showPopup ((int) TQPopupType::presetSaveFailed, getPresetDisplayName (oldKey));
        return false;
    }

    bool catalogueChanged = false;

    {
        const juce::ScopedLock sl (contentLock);

        auto replaceIn = [&] (std::set<juce::String>& set)
        {
            if (set.erase (oldKey) > 0)
            {
                set.insert (newKey);
                return true;
            }

            return false;
        };

        if (oldKey.startsWithChar ('U'))
        {
            userPresets.erase (oldKey);

            if (newKey.startsWithChar ('U'))
                userPresets.insert (newKey);

            for (auto& p : packs)
                if (replaceIn (p->presetKeys))
                {
                    catalogueChanged = true;
                    break;
                }
        }
        else
        {
            const int index = getPackIndexForPreset (oldKey);

            if (index >= 0 && replaceIn (packs[(size_t) index]->presetKeys))
                catalogueChanged = true;
        }

        catalogueChanged |= replaceIn (favorites);

        const juce::ScopedLock pl (pickerLock);
        catalogueChanged |= replaceIn (smartPresets);
    }

    std::optional<std::pair<std::uint8_t, Tags>> previous;

    {
        const juce::ScopedLock pl (pickerLock);
        auto it = indexedKeys.find (oldKey);

        if (it != indexedKeys.end())
            previous = it->second;
    }

    preloadPreset (newKey);

    if (previous)
        unindexPreset (oldKey, previous->first, previous->second);

    if (preloadedPresetKey == newKey)
        indexPreset (newKey, preloadedComplexity, preloadedTags);

    if (getCurrentPresetKey() == oldKey)
    {
        {
            const juce::ScopedLock sl (keyLock);
            currentPresetKey = newKey;
        }

        listeners.call ([this] (Listener& l) { l.currentPresetChanged (getCurrentPresetKey()); });
    }
    else if (pendingPresetKey == oldKey)
    {
        setPendingKey (newKey);
    }

    if (preloadedPresetKey == oldKey)
        preloadedPresetKey = newKey;

    if (catalogueChanged)
        saveContent (libraryFile);

    return true;
}

void TQPresetManager::deletePreset (const juce::String& key, bool skipPacks, bool save)
{
    const auto file = getPresetFile (key);

    if (file == juce::File())
        return;

    preloadPreset (key);

    if (file.exists() && ! file.deleteFile())
        return;

    bool catalogueChanged = false;

    {
        const juce::ScopedLock sl (contentLock);

        if (key.startsWithChar ('U'))
            userPresets.erase (key);
    }

    if (key == pendingPresetKey)
        previewPreset ({});

    {
        const juce::ScopedLock sl (contentLock);
        const juce::ScopedLock pl (pickerLock);
        catalogueChanged |= favorites.erase (key) > 0;
        catalogueChanged |= smartPresets.erase (key) > 0;
    }

    if (! skipPacks)
        removeKeyFromPacks (key, true, catalogueChanged);

    std::optional<std::pair<std::uint8_t, Tags>> previous;

    {
        const juce::ScopedLock pl (pickerLock);
        auto it = indexedKeys.find (key);

        if (it != indexedKeys.end())
            previous = it->second;
    }

    if (previous)
        unindexPreset (key, previous->first, previous->second);

    if (save && catalogueChanged)
        saveContent (libraryFile);
}

bool TQPresetManager::setPresetTags (const juce::String& key, const Tags& tags)
{
    const auto file = getPresetFile (key);
    juce::MemoryBlock data;

    if (! readWholeFile (file, data))
        return false;

    Tags oldTags { 0, 0, 0 };
    std::uint8_t level = 0;

    try
    {
        juce::MemoryInputStream in (data, false);
        tqk::SerializationV2Detail::ElementTree tree (in);
        tree.readRaw (Ids::presetTags, oldTags);
        oldTags = checkedTags (oldTags);
        level = juce::jmin (maxLevel, tree.read<std::uint8_t> (Ids::presetLevel));
        tree.replaceRaw (Ids::presetTags, tags);

        juce::MemoryOutputStream rewritten;

        if (! tree.writeDocument (rewritten))
            return false;

        if (! writeFileSafely (file, [&rewritten] (juce::OutputStream& out)
                               { return out.write (rewritten.getData(), rewritten.getDataSize()); }))
            return false;
    }
    catch (const std::exception&)
    {
        return false;
    }

    if (key == preloadedPresetKey)
    {
        preloadedTags = tags;
        const auto copy = key;
        listeners.call (&Listener::presetPreloaded, copy);
    }

    if (key == getCurrentPresetKey())
        currentPresetTags = tags;

    if (! sameTagsInAnyOrder (oldTags, tags))
    {
        unindexPreset (key, level, oldTags);
        indexPreset (key, level, tags);
    }

    return true;
}

void TQPresetManager::restoreCurrentPreset (const juce::String& key)
{
    juce::MemoryBlock data;

    if (! readWholeFile (getPresetFile (key), data))
        return;

    try
    {
        juce::MemoryInputStream in (data, false);
        tqk::Reader r (in);
        Tags tags = currentPresetTags;
        r.readRawIfPresent (Ids::presetTags, tags);
        currentPresetTags = checkedTags (tags);
    }
    catch (const std::exception&)
    {
        return;
    }

    {
        const juce::ScopedLock sl (keyLock);
        currentPresetKey = key;
    }

    setPendingKey ({});

    const auto copy = key;
    listeners.call (&Listener::currentPresetChanged, copy);
    listeners.call (&Listener::pendingPresetChanged, juce::String());
}

void TQPresetManager::setFavorite (const juce::String& key, bool on)
{
    {
        const juce::ScopedLock sl (contentLock);

        if ((favorites.count (key) > 0) == on)
            return;

        if (on)
            favorites.insert (key);
        else
            favorites.erase (key);
    }

    listeners.call ([] (Listener& l) { l.presetFavoriteChanged(); });
    saveContent (libraryFile);
}

void TQPresetManager::setSmart (const juce::String& key, bool on)
{
    {
        const juce::ScopedLock sl (contentLock);
        const juce::ScopedLock pl (pickerLock);

        if ((smartPresets.count (key) > 0) == on)
            return;

        if (on)
            smartPresets.insert (key);
        else
            smartPresets.erase (key);
    }

    listeners.call ([] (Listener& l) { l.smartChanged(); });
    saveContent (libraryFile);
}

juce::String TQPresetManager::getCurrentPresetKey() const
{
    const juce::ScopedLock sl (keyLock);
    return currentPresetKey;
}

//==============================================================================
// Genre index

std::vector<std::uint8_t> TQPresetManager::filedTags (const Tags& tags)
{
    std::vector<std::uint8_t> result;

    auto add = [&result] (std::uint8_t t)
    {
        if (std::find (result.begin(), result.end(), t) == result.end())
            result.push_back (t);
    };

    auto isNone = [] (std::uint8_t t) { return t == 0 || t == emptyTagSlot; };

    for (size_t i = 0; i < 3; ++i)
    {
        const auto t = tags[i];

        if (t == emptyTagSlot || t >= genreNames.size())
            continue;

        if (t != 0)
            add (t);
        else if (i == 2 && isNone (tags[0]) && isNone (tags[1]))
            add (0);
    }

    return result;
}

void TQPresetManager::indexPreset (const juce::String& key, std::uint8_t level, const Tags& tags)
{
    const juce::ScopedLock sl (contentLock);
    level = juce::jmin (level, maxLevel);

    std::optional<std::pair<std::uint8_t, Tags>> previous;

    {
        const juce::ScopedLock pl (pickerLock);
        auto it = indexedKeys.find (key);

        if (it != indexedKeys.end() && (it->second.first != level || it->second.second != tags))
            previous = it->second;
    }

    // One filing per key: a key filed differently before leaves its old place.
    if (previous)
        unindexPreset (key, previous->first, previous->second);

    if (level == 0)
        return;

    const juce::ScopedLock pl (pickerLock);
    auto& levelEntry = presetIndex[level];

    for (auto tag : filedTags (tags))
    {
        levelEntry[tag].insert (key);
        genreTags.emplace (tag, false);
    }

    if (levelEntry.empty())
        presetIndex.erase (level);
    else
        indexedKeys[key] = { level, tags };

    candidateCache.clear();
}

void TQPresetManager::unindexPreset (const juce::String& key, std::uint8_t level, const Tags& tags)
{
    const juce::ScopedLock sl (contentLock);
    const juce::ScopedLock pl (pickerLock);
    level = juce::jmin (level, maxLevel);

    if (level == 0 || presetIndex.empty())
        return;

    auto levelIt = presetIndex.find (level);

    if (levelIt != presetIndex.end())
    {
        auto& levelEntry = levelIt->second;

        for (auto tag : filedTags (tags))
        {
            auto tagIt = levelEntry.find (tag);

            if (tagIt == levelEntry.end())
                continue;

            tagIt->second.erase (key);

            if (tagIt->second.empty())
            {
                levelEntry.erase (tagIt);

                const bool elsewhere = std::any_of (presetIndex.begin(), presetIndex.end(),
                                                    [tag] (const auto& l) { return l.second.count (tag) > 0; });

                if (! elsewhere)
                    genreTags.erase (tag);
            }
        }

        if (levelEntry.empty())
            presetIndex.erase (levelIt);
    }

    auto it = indexedKeys.find (key);

    if (it != indexedKeys.end() && it->second.first == level && it->second.second == tags)
        indexedKeys.erase (it);

    candidateCache.clear();
}

std::map<std::uint8_t, bool> TQPresetManager::getGenreTags() const
{
    const juce::ScopedLock pl (pickerLock);
    return genreTags;
}

std::set<juce::String> TQPresetManager::getIndexedKeys (std::uint8_t level, std::uint8_t tag) const
{
    const juce::ScopedLock pl (pickerLock);
    auto l = presetIndex.find (level);

    if (l == presetIndex.end())
        return {};

    auto t = l->second.find (tag);
    return t == l->second.end() ? std::set<juce::String>() : t->second;
}

int TQPresetManager::getNumIndexEntries() const
{
    const juce::ScopedLock pl (pickerLock);
    int n = 0;

    for (auto& l : presetIndex)
        for (auto& t : l.second)
            n += (int) t.second.size();

    return n;
}

//==============================================================================
// Picker

size_t TQPresetManager::PickRequestHash::operator() (const PickRequest& r) const noexcept
{
    size_t h = (size_t) r.level * 31u + (r.aiActive ? 7u : 0u) + (r.soundsOnly ? 13u : 0u);

    for (auto t : r.tags)
        h = h * 131u + t;

    return h;
}

void TQPresetManager::collectLevelCandidates (std::uint8_t level, const std::vector<std::uint8_t>& selected, bool aiActive,
                                              std::vector<const std::set<juce::String>*>& out) const
{
    auto l = presetIndex.find (level);

    if (l == presetIndex.end())
        return;

    if (! aiActive)
    {
        for (auto& t : l->second)
            out.push_back (&t.second);

        return;
    }

    for (auto tag : selected)
    {
        auto t = l->second.find (tag);

        if (t != l->second.end())
            out.push_back (&t->second);
    }
}

std::vector<juce::String> TQPresetManager::buildCandidates (const PickRequest& request) const
{
    std::vector<const std::set<juce::String>*> sets;
    std::vector<std::uint8_t> levels;

    for (auto& l : presetIndex)
        levels.push_back (l.first);

    const int target = request.level;
    auto countKeys = [&sets]
    {
        size_t n = 0;

        for (auto* s : sets)
            n += s->size();

        return n;
    };

    const auto upper = std::lower_bound (levels.begin(), levels.end(), (std::uint8_t) target);
    const bool hasUpper = upper != levels.end();
    const int upperIndex = (int) (upper - levels.begin());

    if (request.soundsOnly && request.aiActive)
    {
        for (auto level : levels)
            collectLevelCandidates (level, request.tags, true, sets);
    }
    else
    {
        if (request.aiActive)
        {
            // Probing order over the list of existing levels: the nearest at or above the
            // target, then alternately one lower and one higher.
            std::vector<int> order;
            const int n = (int) levels.size();

            if (hasUpper)
            {
                order.push_back (upperIndex);

                for (int step = 1; (int) order.size() < n; ++step)
                {
                    if (upperIndex - step >= 0)       order.push_back (upperIndex - step);
                    if (upperIndex + step < n)        order.push_back (upperIndex + step);
                }
            }
            else
            {
                for (int i = n - 1; i >= 0; --i)
                    order.push_back (i);
            }

            for (auto tag : request.tags)
            {
                for (int i : order)
                {
                    auto& entry = presetIndex.at (levels[(size_t) i]);
                    auto t = entry.find (tag);

                    if (t != entry.end())
                    {
                        sets.push_back (&t->second);
                        break;
                    }
                }
            }
        }
        else if (! levels.empty())
        {
            std::uint8_t chosen;

            if (! hasUpper)
                chosen = levels.back();
            else if (upperIndex == 0)
                chosen = *upper;
            else
            {
                const int u = *upper;
                const int d = levels[(size_t) upperIndex - 1];
                chosen = (std::uint8_t) ((target - d < u - target) ? d : u);
            }

            collectLevelCandidates (chosen, {}, false, sets);
        }

        // Widening while few keys were found.
        if (! request.soundsOnly && ! levels.empty())
        {
            const int lowest = levels.front();
            const int highest = levels.back();

            for (int i = 1; countKeys() < 6; ++i)
            {
                if (target - i >= lowest)
                {
                    collectLevelCandidates ((std::uint8_t) (target - i), request.tags, request.aiActive, sets);

                    if (countKeys() >= 6)
                        break;
                }

                if (target + i <= highest)
                {
                    collectLevelCandidates ((std::uint8_t) (target + i), request.tags, request.aiActive, sets);

                    if (countKeys() >= 6)
                        break;
                }

                if (target - (i + 1) < lowest && target + (i + 1) > highest)
                    break;
            }
        }
    }

    std::vector<juce::String> list;
    list.reserve (countKeys());

    for (auto* s : sets)
        list.insert (list.end(), s->begin(), s->end());

    return list;
}

void TQPresetManager::pickRandomPresets (std::uint8_t count, bool aiActive, bool soundsOnly, std::uint8_t targetLevel)
{
    const juce::ScopedLock pl (pickerLock);

    // The queue only ever holds the keys of the roll being prepared.
    pickedPresets.clear();

    if (presetIndex.empty())
        return;

    PickRequest request;
    request.level = juce::jmin (targetLevel, maxLevel);
    request.aiActive = aiActive;
    request.soundsOnly = soundsOnly;

    if (aiActive)
        for (auto& [tag, selected] : genreTags)
            if (selected)
                request.tags.push_back (tag);

    const std::vector<juce::String>* list = nullptr;
    auto cached = candidateCache.find (request);

    if (cached != candidateCache.end())
    {
        list = &cached->second;
    }
    else
    {
        auto built = buildCandidates (request);

        if (candidateCache.size() >= candidateCacheLimit)
            candidateCache.clear();

        list = &candidateCache.emplace (request, std::move (built)).first->second;
    }

    fewCandidates = list->size() < 4;

    const size_t historyLimit = 2u * count;

    while (recentPicks.size() > historyLimit)
        recentPicks.pop_front();

    if (list->empty())
        return;

    juce::Random rng;
    rng.setSeedRandomly();

    auto isRecent = [this] (const juce::String& k)
    {
        return std::find (recentPicks.begin(), recentPicks.end(), k) != recentPicks.end();
    };

    for (int n = 0; n < count; ++n)
    {
        juce::String key;
        bool found = false;

        for (int draw = 0; draw < 10 && ! found; ++draw)
        {
            key = (*list)[(size_t) rng.nextInt ((int) list->size())];
            found = ! isRecent (key);
        }

        if (! found)
            key = (*list)[(size_t) rng.nextInt ((int) list->size())];

        if (key.isEmpty())
            continue;

        pickedPresets.push_back (key);
        recentPicks.push_back (key);

        if (recentPicks.size() > historyLimit)
            recentPicks.pop_front();
    }
}

juce::String TQPresetManager::takePickedPreset()
{
    const juce::ScopedLock pl (pickerLock);

    if (pickedPresets.empty())
        return {};

    auto key = pickedPresets.front();
    pickedPresets.pop_front();
    return key;
}

bool TQPresetManager::hasPickedPresets() const
{
    const juce::ScopedLock pl (pickerLock);
    return ! pickedPresets.empty();
}

void TQPresetManager::clearPickedPresets()
{
    const juce::ScopedLock pl (pickerLock);
    pickedPresets.clear();
}

std::vector<juce::String> TQPresetManager::getPickedPresets() const
{
    const juce::ScopedLock pl (pickerLock);
    return { pickedPresets.begin(), pickedPresets.end() };
}

juce::String TQPresetManager::getRandomSmartPreset (juce::Random& rng) const
{
    const juce::ScopedLock pl (pickerLock);

    if (smartPresets.empty())
        return {};

    auto it = smartPresets.begin();
    std::advance (it, rng.nextInt ((int) smartPresets.size()));
    return *it;
}

void TQPresetManager::toggleGenreRandomTag (std::uint8_t tag, bool on)
{
    if (on)
    {
        int selected = 0;

        {
            const juce::ScopedLock pl (pickerLock);

            for (auto& entry : genreTags)
                selected += entry.second ? 1 : 0;
        }

        if (selected >= 3)
            toggleGenreRandomTag (lastToggledGenreTag, false);

        lastToggledGenreTag = tag;

        if (! manager.isAiActive())
        {
            manager.setDiceMode (TQDiceMode::random);
            manager.setAiActive (true);
        }
    }

    bool anySelected = false;

    {
        const juce::ScopedLock pl (pickerLock);
        auto it = genreTags.find (tag);

        if (it != genreTags.end())
            it->second = on;

        for (auto& entry : genreTags)
            anySelected |= entry.second;

        candidateCache.clear();
    }

    if (! on && ! anySelected && manager.isAiActive())
        manager.setAiActive (false);

    listeners.call (&Listener::genreRandomTagToggled, tag, on);
}

void TQPresetManager::resetGenreRandomTags()
{
    {
        const juce::ScopedLock pl (pickerLock);

        for (auto& entry : genreTags)
            entry.second = false;

        candidateCache.clear();
    }

    if (manager.isAiActive())
        manager.setAiActive (false);

    listeners.call ([] (Listener& l) { l.genresChanged(); });
}

//==============================================================================
// Browser state

void TQPresetManager::setPresetFilterWildcard (const juce::String& text)
{
    if (text == presetFilterWildcard)
        return;

    presetFilterWildcard = text;
    listeners.call ([] (Listener& l) { l.presetFilterChanged(); });
}

void TQPresetManager::setPresetFilterTags (const Tags& tags)
{
    if (tags == presetFilterTags)
        return;

    presetFilterTags = tags;
    listeners.call ([] (Listener& l) { l.presetFilterChanged(); });
}

void TQPresetManager::setBrowserFolder (FolderId folder, short packIndex)
{
    browserFolder = folder;
    browserPackIndex = packIndex;
    listeners.call ([] (Listener& l) { l.presetBrowserFolderChanged(); });
}

bool TQPresetManager::matchesPresetFilter (const juce::String& key) const
{
    if (presetFilterWildcard.isNotEmpty())
    {
        // The search text is looked for in what the list shows: the preset's name, and
        // for an imported preset also its pack's, never in the key's folder prefix.
        const bool inName = getPresetDisplayName (key).containsIgnoreCase (presetFilterWildcard);
        const bool inPack = key.startsWithChar ('I')
                            && key.substring (1).upToFirstOccurrenceOf ("/", false, false).containsIgnoreCase (presetFilterWildcard);

        if (! inName && ! inPack)
            return false;
    }

    if (presetFilterTags == Tags { 0, 0, 0 })
        return true;

    // The tags the genre index filed the preset with: the list is rebuilt without
    // opening a preset file.
    Tags tags;

    {
        const juce::ScopedLock pl (pickerLock);
        const auto it = indexedKeys.find (key);

        if (it == indexedKeys.end())
            return false;

        tags = it->second.second;
    }

    for (auto wanted : presetFilterTags)
        if (wanted != 0 && std::find (tags.begin(), tags.end(), wanted) != tags.end())
            return true;

    return false;
}

std::vector<juce::String> TQPresetManager::getBrowserCandidates() const
{
    const juce::ScopedLock sl (contentLock);
    std::vector<juce::String> keys;

    auto append = [&keys] (const std::set<juce::String>& s) { keys.insert (keys.end(), s.begin(), s.end()); };

    switch (browserFolder.load())
    {
        case FolderId::All:
            append (factoryPresets);
            append (userPresets);

            for (auto& p : packs)
                for (auto& k : p->presetKeys)
                    if (k.startsWithChar ('I'))
                        keys.push_back (k);
            break;

        case FolderId::Factory:    append (factoryPresets); break;
        case FolderId::User:       append (userPresets); break;
        case FolderId::Favorites:  append (favorites); break;
        case FolderId::Smart:      append (smartPresets); break;

        case FolderId::Pack:
        {
            const int index = browserPackIndex.load();

            if (juce::isPositiveAndBelow (index, (int) packs.size()))
                append (packs[(size_t) index]->presetKeys);

            break;
        }

        default:
            break;
    }

    return keys;
}
