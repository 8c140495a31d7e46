/*
 * Keeps the preset catalogue: favourites, packs, the preset keys found in the folders, and a
 * record of what each preset file held, with smart marks and filings kept in the genre index. A
 * scan reads the catalogue file first, then the user and factory folders, and opens a preset only
 * when no record matches its file's stamp; keys that have gone are dropped last. A start can take
 * marks and filings from a record shared by the process, before any scan. Saves copy the state
 * under the catalogue's lock and write the copy under a process-wide write lock, with rising
 * numbers that keep an older queued save from replacing a newer one.
 */
#include "TQPresetCatalogue.h"

#include "TQSession.h"
#include "TQPopups.h"
#include "TQPresetFiles.h"
#include "TQPresetFolders.h"
#include "TQPaths.h"
#include "TQRegularFileInput.h"
#include "tqkReader.h"
#include "tqkWriter.h"
#include "TQUnicodeText.h"

#include <algorithm>

#if ! JUCE_WINDOWS
 #include <cstring>
 #include <dirent.h>
 #include <strings.h>
 #include <sys/stat.h>
#endif

namespace
{
    namespace Ids
    {
        // Fields are found by these numbers and not by their place: knownPresets is written last,
        // yet readCatalogue asks for it right after the version. Changing a number cuts off that
        // field in catalogues already saved.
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
        constexpr std::uint32_t packSamplesFolder = 0x7C41E2B5;
    }

    /** One preset of the catalogue's record of what the files held: key, level, the three
        tag slots and the file's size, modification and status-change times and node. */
    using KnownPresetItem = std::tuple<juce::String, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t,
                                       std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t>;

    // Goes into every catalogue written; both readers read the value and pass over it, so it
    // selects no branch.
    constexpr std::uint8_t catalogueVersion = 1;

    /** One process-wide lock: every instance's catalogue writes take turns. */
    juce::CriticalSection& catalogueWriteLock()
    {
        // Built on first use and shared by all catalogues. Both save paths take their snapshot
        // before they take this lock, so no catalogue's own lock is awaited while it is held.
        static juce::CriticalSection lock;
        return lock;
    }
}

//==============================================================================
struct TQPresetCatalogue::CatalogueSnapshot
{
    // A pack as it is stored: the picture is represented by its name alone, and the keys are a
    // flat list.
    struct PackRecord
    {
        juce::String name, author, description, imageName;
        std::vector<juce::String> keys;
        juce::String samplesFolder;
    };

    // Everything here is held by value, so a pool thread can write it while the catalogue goes on
    // changing.
    bool offerFactoryContent = true;
    std::vector<juce::String> favorites, smart;
    std::vector<PackRecord> packs;
    std::vector<std::pair<juce::String, KnownPreset>> knownPresets;
};

/** Shared by the catalogue and its queued catalogue saves, which may outlive it. */
struct TQPresetCatalogue::SaveCoordinator
{
    // The number of the latest save asked for. When it is above written, for example 5 against 4,
    // the last save has not reached the file.
    std::atomic<std::uint64_t> requested { 0 };
    std::uint64_t written = 0;                    // under catalogueWriteLock
    // Held while a message is being added, so the catalogue's destructor waits for it before its
    // popups can go.
    juce::CriticalSection popupLock;
    TQPopups* popups = nullptr;           // under popupLock; cleared by the catalogue's destructor
};

// Writes one snapshot on the pool. It owns all it needs and shares the coordinator, so it never
// touches the catalogue object, which may be gone when the job runs.
class TQPresetCatalogue::SaveContentJob : public juce::ThreadPoolJob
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
            // The generation test and the write share one hold of the lock. If save 5 has been
            // written when save 4 gets its turn, 4 < 5 ends the job with the file untouched.
            const juce::ScopedLock sl (catalogueWriteLock());

            // A later save of this catalogue that already ran holds newer content.
            if (generation < coordinator->written)
                return jobHasFinished;

            ok = TQPresetCatalogue::writeCatalogue (snapshot, file);

            // A failed write leaves written where it was, so the destructor still sees a save
            // outstanding and tries once more.
            if (ok)
                coordinator->written = generation;
        }

        if (! ok)
        {
            // Taken after the write lock is released, so reporting a failure does not hold up
            // other saves. The pointer is tested and used under the same lock, as the destructor
            // may clear it at any moment.
            const juce::ScopedLock sl (coordinator->popupLock);

            if (coordinator->popups != nullptr)
                coordinator->popups->addPopupMessage (TQPopupType::presetSystemFailed, {});
        }

        // Also returned after a failure: the pool does not run the job again.
        return jobHasFinished;
    }

private:
    CatalogueSnapshot snapshot;
    juce::File file;
    std::shared_ptr<SaveCoordinator> coordinator;
    std::uint64_t generation;
};

//==============================================================================
TQPresetCatalogue::TQPresetCatalogue (TQSessionServices& m, const TQPresetFolders& f, TQGenreIndex& i)
    : manager (m), folders (f), index (i), saveCoordinator (std::make_shared<SaveCoordinator>())
{
    saveCoordinator->popups = &manager.getPopups();
}

// Detaches the popups first, then makes up for a save that did not get written, on the calling
// thread.
TQPresetCatalogue::~TQPresetCatalogue()
{
    {
        const juce::ScopedLock sl (saveCoordinator->popupLock);
        saveCoordinator->popups = nullptr;
    }

    // A catalogue save that the owner's pool dropped on its way down is done here.
    std::uint64_t written = 0;

    {
        // Waits for a write in progress, so that the number read here includes its result.
        const juce::ScopedLock sl (catalogueWriteLock());
        written = saveCoordinator->written;
    }

    // With requested at 3 and written at 2, the current state is saved now; with both at 3 nothing
    // is done.
    if (saveCoordinator->requested.load() > written)
        saveContentNow (folders.libraryFile);
}

// Compares names without regard to case, as the order of packs does. The index returned holds only
// while packs is unchanged, so a caller that goes on to use it keeps the lock across both steps.
int TQPresetCatalogue::findPack (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);

    for (size_t i = 0; i < packs.size(); ++i)
        if (TQUnicodeText::equalsFolded (packs[i]->name, name))
            return (int) i;

    return -1;
}

// Returns a copy, which the caller can use after the lock is released.
std::optional<TQPresetCatalogue::Pack> TQPresetCatalogue::copyPack (int index) const
{
    const juce::ScopedLock sl (lock);

    // Turns the -1 of a failed findPack into an empty result, as well as any index past the end.
    if (! juce::isPositiveAndBelow (index, (int) packs.size()))
        return std::nullopt;

    return *packs[(size_t) index];
}

std::optional<TQPresetCatalogue::Pack> TQPresetCatalogue::copyPack (const juce::String& name) const
{
    // The lock is re-entrant; holding it here keeps the packs from shifting between the search and
    // the copy.
    const juce::ScopedLock sl (lock);
    return copyPack (findPack (name));
}

int TQPresetCatalogue::getPackIndexForPreset (const juce::String& key) const
{
    // Only an imported key names its pack, by the exact name (its folder's name).
    if (! key.startsWithChar ('I'))
        return -1;

    // "IWarm Keys/Pad" gives "Warm Keys". The comparison below is exact, unlike findPack's,
    // because the key carries the name of a folder.
    const auto packName = key.substring (1).upToFirstOccurrenceOf ("/", false, false);
    const juce::ScopedLock sl (lock);

    for (size_t i = 0; i < packs.size(); ++i)
        if (packs[i]->name == packName)
            return (int) i;

    return -1;
}

// Takes no lock itself, so the caller needs to hold the catalogue's lock.
bool TQPresetCatalogue::isInAnyPack (const juce::String& key) const
{
    return std::any_of (packs.begin(), packs.end(), [&key] (const auto& p) { return p->presetKeys.count (key) > 0; });
}

// Keeps packs sorted by folded name and free of a second pack with the same folded name. On -1 the
// pack has not been moved and still belongs to the caller; otherwise the caller's pointer is
// empty.
int TQPresetCatalogue::addPack (std::unique_ptr<Pack>& pack)
{
    size_t pos = 0;

    while (pos < packs.size() && TQUnicodeText::compareFolded (packs[pos]->name, pack->name) < 0)
        ++pos;

    // The loop stops at the first name that is not smaller, so an equal name can only be here.
    // Adding "Bass" to "Ambient", "bass" stops at 1 and is refused.
    if (pos < packs.size() && TQUnicodeText::equalsFolded (packs[pos]->name, pack->name))
        return -1;

    packs.insert (packs.begin() + (std::ptrdiff_t) pos, std::move (pack));
    return (int) pos;
}

// Needs a valid index and a name no other pack uses, as neither is checked. Indexes obtained
// before the call may point to other packs afterwards.
int TQPresetCatalogue::renamePack (int at, const juce::String& newName, std::set<juce::String> newKeys)
{
    auto record = std::move (packs[(size_t) at]);
    record->presetKeys = std::move (newKeys);
    record->name = newName;
    // The moved-from slot is now null and has to go before the loop below reads names. Renaming A
    // to E among A, C, D leaves C, D, so the pack goes in at 2.
    packs.erase (packs.begin() + at);
    size_t pos = 0;

    while (pos < packs.size() && TQUnicodeText::compareFolded (packs[pos]->name, newName) < 0)
        ++pos;

    packs.insert (packs.begin() + (std::ptrdiff_t) pos, std::move (record));
    return (int) pos;
}

// A pack left without keys stays in the list; favourites and smart marks are not touched.
void TQPresetCatalogue::removePresetFromAllPacks (const juce::String& key)
{
    for (auto& p : packs)
        p->presetKeys.erase (key);
}

//==============================================================================
// Rescan

void TQPresetCatalogue::rescan (const PresetReader& readPreset)
{
    // Held for the whole rescan, file reading included, so other threads that need the catalogue
    // wait until it is done.
    const juce::ScopedLock sl (lock);
    bool saveDue = false;

    noteEdit();

    // The empty stop function never asks for a stop, so the scan runs to its end and saveDue
    // decides alone.
    if (scan (readPreset, {}, saveDue) && saveDue)
        saveContent (folders.libraryFile);
}

// Returns false when shouldStop ended it early; saveDue is then left as the caller set it, and
// what was filed so far stays.
bool TQPresetCatalogue::scan (const PresetReader& readPreset, const std::function<bool()>& shouldStop, bool& saveDue)
{
    const juce::ScopedLock sl (lock);

    std::set<juce::String> packKeys;
    KnownPresets stored;
    // True as well when there is no catalogue file yet, which lets the first scan create one. The
    // packs are loaded in this call, so their keys can be gathered only afterwards.
    const bool catalogueWhole = readCatalogue (stored, readPreset);

    for (auto& pack : packs)
        packKeys.insert (pack->presetKeys.begin(), pack->presetKeys.end());

    // A stop has to leave before vanished keys are dropped: the key sets are only partly filled
    // then, and presets not yet reached would be taken for deleted ones.
    if (! scanFolder (folders.userFolder, "U", userPresets, stored, readPreset, shouldStop)
        || ! scanFolder (folders.factoryFolder, "F", factoryPresets, stored, readPreset, shouldStop))
        return false;

    // Runs before the comparison below, so that a deleted preset counts as a difference and leads
    // to a save.
    forgetVanishedKeys (packKeys);

    // The catalogue keeps what the files held, so that the next start reads only the files
    // that changed; a damaged catalogue is left as it is until the user changes a mark.
    saveDue = catalogueWhole && knownPresets != stored;
    return true;
}

//==============================================================================
// The start record

/** What a start takes from one version of the catalogue file, parsed once for every
    catalogue of the process and never changed after. */
struct TQPresetCatalogue::StartRecord
{
    // Set by startRecordOf after parsing; parseStartRecord sees only the bytes.
    FileStamp stamp;                                // of the file it was read from
    std::optional<bool> offerFactoryContent;        // nothing when the file does not say
    std::set<juce::String> favorites, smart;
    TQGenreIndex::SharedFilings filings;
};

/** The latest start record of each catalogue file this process read. */
struct TQPresetCatalogue::StartRecords
{
    juce::CriticalSection lock;
    std::map<juce::String, std::shared_ptr<const StartRecord>> byPath;   // under lock
    // Counts writes to any catalogue file, so a reader can tell that one finished while it was
    // reading.
    std::uint64_t writes = 0;                                            // under lock: catalogue writes so far
};

TQPresetCatalogue::StartRecords& TQPresetCatalogue::startRecords()
{
    static StartRecords records;
    return records;
}

// Gives null when the file is missing, unreadable, damaged or has no filings. The file is read
// outside the records' lock, so two catalogues starting together may both parse it; either result
// will do.
std::shared_ptr<const TQPresetCatalogue::StartRecord> TQPresetCatalogue::startRecordOf (const juce::File& file)
{
    auto& records = startRecords();
    const auto path = file.getFullPathName();
    const auto stamp = stampOf (file);

    // Taken before the bytes are read, so that a change during the read shows up in the second
    // stamp.
    if (! stamp)
        return nullptr;

    std::uint64_t writesBefore = 0;

    {
        const juce::ScopedLock sl (records.lock);
        writesBefore = records.writes;

        // The path alone is not enough: a file replaced by another process has a new stamp and is
        // parsed again.
        if (auto it = records.byPath.find (path); it != records.byPath.end() && it->second->stamp == *stamp)
            return it->second;
    }

    juce::MemoryBlock data;

    if (! TQPresetFiles::readWholeFile (file, data))
        return nullptr;

    auto record = parseStartRecord (data);

    if (record == nullptr)
        return nullptr;

    record->stamp = *stamp;

    // Kept for the others only when it is what the file held all along: the file is
    // replaced through a new one (another node) on every write, and a write of this
    // process in the meantime may have kept the stamp of the one it replaced.
    if (stampOf (file) == stamp)
    {
        const juce::ScopedLock sl (records.lock);

        // If the count was 7 before the read and is 8 now, the record is not kept. This caller
        // still gets it, but the next one reads the file afresh.
        if (records.writes == writesBefore)
            records.byPath[path] = record;
    }

    return record;
}

// All or nothing: any read error gives null. The factory mark is read with opposite fallbacks, so
// a missing field yields false and true, which differ, and the mark stays unset.
std::shared_ptr<TQPresetCatalogue::StartRecord> TQPresetCatalogue::parseStartRecord (const juce::MemoryBlock& data)
{
    auto record = std::make_shared<StartRecord>();

    try
    {
        juce::MemoryInputStream in (data, false);
        tqk::Reader r (in);

        (void) r.read<std::uint8_t> (Ids::version);

        // The mark is left as the catalogue has it when the file holds no readable one.
        if (const bool offer = r.readOr<bool> (Ids::offerFactory, false); offer == r.readOr<bool> (Ids::offerFactory, true))
            record->offerFactoryContent = offer;

        const auto favs = r.read<std::vector<juce::String>> (Ids::favorites);
        const auto smart = r.read<std::vector<juce::String>> (Ids::smart);

        // Filed as the rescan files a record of an unchanged file; the record is read whole
        // first, so that a damaged one files nothing.
        std::vector<std::pair<juce::String, TQGenreIndex::Filing>> filings;

        // A stored level is capped at maxLevel, so 9 is filed as 5, and tags out of range become
        // empty slots. Entries with an invalid key are left out.
        r.readList<KnownPresetItem> (Ids::knownPresets, [&filings] (size_t, const KnownPresetItem& item)
        {
            const auto& key = std::get<0> (item);

            if (TQPresetFolders::isValidKey (key))
                filings.push_back ({ key, { juce::jmin (TQGenreIndex::maxLevel, std::get<1> (item)),
                                            TQGenreIndex::checkedTags ({ std::get<2> (item), std::get<3> (item), std::get<4> (item) }) } });
        });

        // Without filings the record would give a start nothing to draw from, so the caller is
        // told there is none.
        if (filings.empty())
            return nullptr;

        record->favorites = std::set<juce::String> (favs.begin(), favs.end());
        record->smart = std::set<juce::String> (smart.begin(), smart.end());

        // A temporary index does the filing; the snapshot it shares outlives it through the shared
        // pointer.
        TQGenreIndex filed;

        for (auto& [key, filing] : filings)
            filed.indexPreset (key, filing.first, filing.second);

        record->filings = filed.shareFilings();
    }
    catch (const std::exception&)
    {
        return nullptr;
    }

    return record;
}

// Counts even when no record is held for the path, because another thread may be parsing the
// replaced file at that moment.
void TQPresetCatalogue::forgetStartRecordOf (const juce::File& file)
{
    auto& records = startRecords();
    const juce::ScopedLock sl (records.lock);
    ++records.writes;
    records.byPath.erase (file.getFullPathName());
}

// The quick start: fills the marks and the genre index without looking at any preset file. Packs,
// known presets and the folder key sets are left for a scan. On false nothing has changed.
bool TQPresetCatalogue::readRecordedFilings()
{
    const juce::ScopedLock sl (lock);
    const auto record = startRecordOf (folders.libraryFile);

    if (record == nullptr)
        return false;

    if (record->offerFactoryContent)
        offerFactoryContent = *record->offerFactoryContent;

    // Copied, since the record is shared and constant, whereas these marks will be edited.
    favorites = record->favorites;
    index.setSmartPresets (record->smart);
    index.fileFrom (record->filings);
    return true;
}

// Moves the other catalogue's lists here, so the other is not to be used for them afterwards. This
// lock is taken first and the other's second, so two catalogues must not adopt each other at the
// same time.
void TQPresetCatalogue::adopt (TQPresetCatalogue& other)
{
    const juce::ScopedLock sl (lock);
    const juce::ScopedLock so (other.lock);

    offerFactoryContent = other.offerFactoryContent.load();
    factoryPresets = std::move (other.factoryPresets);
    userPresets = std::move (other.userPresets);
    favorites = std::move (other.favorites);
    packs = std::move (other.packs);
    knownPresets = std::move (other.knownPresets);
    index.adopt (other.index);
    noteEdit();
}

// Returns false when the file exists but cannot be read through, which keeps scan from asking for
// a save over it. Imported presets are filed along the way, pack by pack.
bool TQPresetCatalogue::readCatalogue (KnownPresets& stored, const PresetReader& readPreset)
{
    juce::MemoryBlock data;

    const auto& libraryFile = folders.libraryFile;

    if (! libraryFile.existsAsFile())
        return true;

    if (! TQPresetFiles::readWholeFile (libraryFile, data))
        return false;

    try
    {
        juce::MemoryInputStream in (data, false);
        tqk::Reader r (in);

        (void) r.read<std::uint8_t> (Ids::version);
        // Read ahead of the packs, because cataloguing their presets looks up stamps in it.
        stored = readKnownPresets (r);
        offerFactoryContent = r.readOr<bool> (Ids::offerFactory, offerFactoryContent.load());

        auto favs = r.read<std::vector<juce::String>> (Ids::favorites);
        favorites = std::set<juce::String> (favs.begin(), favs.end());

        auto smart = r.read<std::vector<juce::String>> (Ids::smart);

        index.setSmartPresets (std::set<juce::String> (smart.begin(), smart.end()));

        // Reached once favourites and smart marks have been read, so damage before this point
        // keeps the packs already loaded.
        packs.clear();

        r.readArray (Ids::packs, [this, &stored, &readPreset] (size_t, tqk::RecordReader& record)
        {
            std::unique_ptr<Pack> pack;

            // Catches inside the record, so one damaged pack does not end the reading of those
            // after it.
            try
            {
                pack = std::make_unique<Pack>();
                pack->name = record.readOr<juce::String> (Ids::packName, {});

                if (! TQPresetFolders::isValidItemName (pack->name))
                    return;   // an unnamed or unsafe record is skipped, the others still load

                pack->author = record.readOr<juce::String> (Ids::packAuthor, {});
                pack->description = record.readOr<juce::String> (Ids::packDescription, {});
                // The sample folder keeps the name the pack was installed under; a record
                // written before it was stored names its folder after the pack.
                pack->samplesFolder = record.readOr<juce::String> (Ids::packSamplesFolder, pack->name);

                // An empty name means the pack has no sample folder; a name that is not valid is
                // treated the same way.
                if (pack->samplesFolder.isNotEmpty() && ! TQPresetFolders::isValidItemName (pack->samplesFolder))
                    pack->samplesFolder = {};

                const auto imageName = record.readOr<juce::String> (Ids::packImage, {});
                const auto& imageCacheFolder = folders.imageCacheFolder;
                const auto imageFile = imageCacheFolder.getChildFile (imageName + ".png");

                // The name comes from the file, so it must be a plain item name and lead to a file
                // inside the cache folder. If it does not, or the image cannot be opened, the pack
                // loads without a picture.
                if (TQPresetFolders::isValidItemName (imageName) && imageFile.isAChildOf (imageCacheFolder))
                    if (auto in = TQRegularFileInput::open (imageFile, TQRegularFileInput::maxImageFileBytes))
                        pack->image = { imageName, juce::ImageFileFormat::loadFrom (*in) };

                for (auto& key : record.readOr<std::vector<juce::String>> (Ids::packKeys, {}))
                    pack->presetKeys.insert (key);
            }
            catch (const std::exception&)
            {
                return;   // a damaged record is skipped
            }

            // Drops keys whose file is gone and files the rest. The folder scans cover user and
            // factory presets only, so this is where imported ones reach the index.
            for (auto it = pack->presetKeys.begin(); it != pack->presetKeys.end();)
            {
                const auto file = folders.getPresetFile (*it);

                if (! file.existsAsFile())
                {
                    it = pack->presetKeys.erase (it);
                    continue;
                }

                cataloguePreset (*it, stampOf (file), stored, readPreset);
                ++it;
            }

            // A pack whose presets have all gone is not loaded.
            if (pack->presetKeys.empty())
                return;

            // Keeps the folded order that addPack relies on. Records with equal folded names both
            // stay, in the order of the file.
            auto pos = std::upper_bound (packs.begin(), packs.end(), pack,
                                         [] (const std::unique_ptr<Pack>& a, const std::unique_ptr<Pack>& b)
                                         { return TQUnicodeText::compareFolded (a->name, b->name) < 0; });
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

// Has its own catch, so damage here costs only the record of known presets; favourites and packs
// are still read after it.
TQPresetCatalogue::KnownPresets TQPresetCatalogue::readKnownPresets (tqk::Reader& r)
{
    KnownPresets known;

    try
    {
        r.readList<KnownPresetItem> (Ids::knownPresets, [&known] (size_t, const KnownPresetItem& item)
        {
            const auto& key = std::get<0> (item);

            if (! TQPresetFolders::isValidKey (key))
                return;

            KnownPreset p;
            p.level = juce::jmin (TQGenreIndex::maxLevel, std::get<1> (item));
            p.tags = TQGenreIndex::checkedTags ({ std::get<2> (item), std::get<3> (item), std::get<4> (item) });
            // Size, modified, changed, node: the same order as writeCatalogue stores them in.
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
TQPresetCatalogue::FileStamp TQPresetCatalogue::stampFrom (const struct stat& info)
{
    // The cast comes before the multiplication so that it is done in 64 bits: 2 s and 5 ns become
    // 2000000005.
    auto nanoseconds = [] (const timespec& t) { return (std::uint64_t) t.tv_sec * 1000000000u + (std::uint64_t) t.tv_nsec; };
    return { (std::uint64_t) info.st_size, nanoseconds (info.st_mtim), nanoseconds (info.st_ctim), (std::uint64_t) info.st_ino };
}
#endif

// Gives nothing for a missing file or one that is not regular; cataloguePreset then reads the
// preset without remembering it.
std::optional<TQPresetCatalogue::FileStamp> TQPresetCatalogue::stampOf (const juce::File& file)
{
   #if JUCE_LINUX || JUCE_BSD
    struct stat info;

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return std::nullopt;

    return stampFrom (info);
   #else
    if (! file.existsAsFile())
        return std::nullopt;

    // Times are in milliseconds here, creation time stands in for the status change, and the node
    // is always 0.
    return FileStamp { (std::uint64_t) file.getSize(), (std::uint64_t) file.getLastModificationTime().toMilliseconds(),
                       (std::uint64_t) file.getCreationTime().toMilliseconds(), 0 };
   #endif
}

// Files one preset under its level and tags, from a record if the stamp matches in full, else by
// reading the file.
void TQPresetCatalogue::cataloguePreset (const juce::String& key, const std::optional<FileStamp>& stamp,
                                         const KnownPresets& stored, const PresetReader& readPreset)
{
    if (stamp)
    {
        // The records in memory come first, then those from the catalogue file. A match from the
        // file is copied over, so that knownPresets ends up describing every preset seen.
        for (const KnownPresets* known : { static_cast<const KnownPresets*> (&knownPresets), &stored })
        {
            auto it = known->find (key);

            if (it != known->end() && it->second.stamp == *stamp)
            {
                const auto entry = it->second;

                if (known != &knownPresets)
                    knownPresets.insert_or_assign (key, entry);

                index.indexPreset (key, entry.level, entry.tags);
                return;
            }
        }
    }

    // The old entry goes before the read: if the read fails, no outdated record is saved, and the
    // next scan tries the file again.
    knownPresets.erase (key);
    const auto read = readPreset (key);

    if (! read)
        return;

    index.indexPreset (key, read->first, read->second);

    if (stamp)
        knownPresets[key] = { *stamp, read->first, read->second };
}

// Fills target with the folder's valid keys and catalogues each one. Returns false only when
// stopped; a folder that cannot be opened counts as empty.
bool TQPresetCatalogue::scanFolder (const juce::File& folder, const char* prefix, std::set<juce::String>& target,
                                    const KnownPresets& stored, const PresetReader& readPreset,
                                    const std::function<bool()>& shouldStop)
{
    target.clear();
    bool stopped = false;

   #if JUCE_LINUX || JUCE_BSD
    // One status call per file, which gives the file's stamp too (the folder iterator of
    // JUCE takes three); the same files: visible, "*.tqp" in any case, files after links.
    auto* dir = ::opendir (folder.getFullPathName().toRawUTF8());

    if (dir == nullptr)
        return true;

    const auto extensionLength = std::strlen (presetExtension);

    while (auto* entry = ::readdir (dir))
    {
        // Asked before every entry. It breaks instead of returning, so that the folder is still
        // closed below.
        if (shouldStop && shouldStop())
        {
            stopped = true;
            break;
        }

        const auto length = std::strlen (entry->d_name);

        // Also skips "." and "..", and a name made up of nothing but the extension, which would
        // give a key without a name.
        if (entry->d_name[0] == '.' || length <= extensionLength
            || ::strcasecmp (entry->d_name + length - extensionLength, presetExtension) != 0)
            continue;

        struct stat info;

        // Looks the name up relative to the open folder; flag 0 follows links, so a link to a
        // regular file counts as a preset.
        if (::fstatat (::dirfd (dir), entry->d_name, &info, 0) != 0 || ! S_ISREG (info.st_mode))
            continue;

        // "Lead.tqp" with prefix "U" gives "ULead". The length is in bytes, which is what fromUTF8
        // expects.
        const auto key = juce::String (prefix) + juce::String::fromUTF8 (entry->d_name, (int) (length - extensionLength));

        if (! TQPresetFolders::isValidKey (key))
            continue;

        // Inserted before the file is read, so a preset that cannot be read still counts as
        // present.
        target.insert (key);
        cataloguePreset (key, stampFrom (info), stored, readPreset);
    }

    ::closedir (dir);
   #else
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, juce::String ("*") + presetExtension,
                                                             juce::File::findFiles))
    {
        if (shouldStop && shouldStop())
        {
            stopped = true;
            break;
        }

        const auto key = juce::String (prefix) + entry.getFile().getFileNameWithoutExtension();

        if (! TQPresetFolders::isValidKey (key))
            continue;

        target.insert (key);
        cataloguePreset (key, stampOf (entry.getFile()), stored, readPreset);
    }
   #endif

    return ! stopped;
}

// Needs finished folder scans and the keys of all loaded packs; a key missing from these is
// removed from both the known presets and the index.
void TQPresetCatalogue::forgetVanishedKeys (const std::set<juce::String>& packKeys)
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

    // The filings come as a separate list, so unindexing does not disturb the loop.
    for (auto& [key, filing] : index.getFilingsWhereNot (present))
        index.unindexPreset (key, filing.first, filing.second);
}

//==============================================================================
// Catalogue file

TQPresetCatalogue::CatalogueSnapshot TQPresetCatalogue::takeSnapshot() const
{
    // One hold of the lock covers all the lists, so the copy shows a single moment of the
    // catalogue.
    const juce::ScopedLock sl (lock);

    CatalogueSnapshot s;
    s.offerFactoryContent = offerFactoryContent.load();
    s.favorites.assign (favorites.begin(), favorites.end());
    // Smart marks live in the index, under its own lock, which is taken here inside the
    // catalogue's.
    const auto smart = index.getSmartPresets();
    s.smart.assign (smart.begin(), smart.end());

    for (auto& p : packs)
        s.packs.push_back ({ p->name, p->author, p->description, p->image.first,
                             std::vector<juce::String> (p->presetKeys.begin(), p->presetKeys.end()), p->samplesFolder });

    s.knownPresets.assign (knownPresets.begin(), knownPresets.end());
    return s;
}

// Static and fed from a snapshot, so it needs no catalogue lock; both callers hold the write lock.
// The guard runs after the write, whether it worked or not.
bool TQPresetCatalogue::writeCatalogue (const CatalogueSnapshot& s, const juce::File& file)
{
    // The next start of this process reads what is written here, not the record before it.
    const juce::ScopeGuard forget { [&file] { forgetStartRecordOf (file); } };

    return TQPresetFiles::writeFileSafely (file, [&s] (juce::OutputStream& out)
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
            rw.write (Ids::packSamplesFolder, p.samplesFolder);
        });
        w.writeList (Ids::knownPresets, [&s] (size_t i)
        {
            const auto& [key, p] = s.knownPresets[i];
            return KnownPresetItem (key, p.level, p.tags[0], p.tags[1], p.tags[2],
                                    p.stamp.size, p.stamp.modified, p.stamp.changed, p.stamp.node);
        }, s.knownPresets.size());
        // The result of finish becomes the callback's answer to writeFileSafely.
        return w.finish();
    });
}

// Queues a save and returns at once; a failure shows up later as a popup.
void TQPresetCatalogue::saveContent (juce::File file)
{
    noteEdit();
    const auto generation = ++saveCoordinator->requested;
    // The snapshot is taken here, on the calling thread, so later edits are not part of this save.
    // Passing true lets the pool delete the job.
    manager.getThreadPool().addJob (new SaveContentJob (takeSnapshot(), std::move (file), saveCoordinator, generation), true);
}

// Writes on the calling thread and reports the result to the caller instead of showing a popup. It
// may wait for another catalogue's write.
bool TQPresetCatalogue::saveContentNow (const juce::File& file)
{
    noteEdit();
    const auto generation = ++saveCoordinator->requested;
    // Taken before the write lock, so this thread does not wait for the catalogue's lock while
    // holding up all other saves.
    const auto snapshot = takeSnapshot();

    const juce::ScopedLock sl (catalogueWriteLock());
    const bool ok = writeCatalogue (snapshot, file);

    if (ok)
        saveCoordinator->written = std::max (saveCoordinator->written, generation);

    return ok;
}


//==============================================================================
// Keys that move or go

void TQPresetCatalogue::removeKeyFromPacks (const juce::String& key, bool ownPackForImported, bool& changed)
{
    // Sets changed to true when a key was removed and never resets it, so a caller can collect the
    // outcome of several calls in one flag.
    const juce::ScopedLock sl (lock);
    noteEdit();

    // An imported key names its pack, so no other pack is searched, even when that one does not
    // hold the key.
    if (ownPackForImported && key.startsWithChar ('I'))
    {
        const int i = getPackIndexForPreset (key);

        if (i >= 0 && packs[(size_t) i]->presetKeys.erase (key) > 0)
            changed = true;

        return;
    }

    // Stops at the first pack holding the key, unlike removePresetFromAllPacks.
    for (auto& p : packs)
    {
        if (p->presetKeys.erase (key) > 0)
        {
            changed = true;
            return;
        }
    }
}

// Returns true when a pack, a favourite or a smart mark changed. Renaming a user preset that has
// none of these gives false, since userPresets is found by scanning and is not part of a snapshot.
// Known presets and genre filings keep the old key.
bool TQPresetCatalogue::renameKey (const juce::String& oldKey, const juce::String& newKey)
{
    const juce::ScopedLock sl (lock);
    bool changed = false;
    noteEdit();

    auto replaceIn = [&] (std::set<juce::String>& set)
    {
        // The new key goes in only where the old one was, so a rename never adds a mark.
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

        // A user preset may be renamed to a key of another kind; it then leaves userPresets
        // without a replacement.
        if (newKey.startsWithChar ('U'))
            userPresets.insert (newKey);

        for (auto& p : packs)
            if (replaceIn (p->presetKeys))
            {
                changed = true;
                break;
            }
    }
    else
    {
        // Must use the old key, whose folder part names the pack. A factory key gives -1, so packs
        // are left alone.
        const int i = getPackIndexForPreset (oldKey);

        if (i >= 0 && replaceIn (packs[(size_t) i]->presetKeys))
            changed = true;
    }

    // With |= both calls run whatever changed already holds; a short-circuiting || would skip
    // renaming the marks after a pack had changed.
    changed |= replaceIn (favorites);
    changed |= index.renameSmart (oldKey, newKey);
    return changed;
}
