/*
 * An archive becomes an installed pack in two stages. A job opens it, lets the name of its index
 * entry choose the format, and writes image, samples and presets to disk while it records in an
 * Outcome what it made. If a step fails, the job deletes those files again. The Outcome is then
 * posted to the message thread, where finish() edits the catalogue, tells the host and gives up
 * the reserved name. Jobs reach the part only through Shared, whose lock guards both the owner
 * pointer and the reserved names.
 */
#include "TQPackImport.h"

#include "TQFileContents.h"
#include "TQRegularFileInput.h"

#include "TQLegacyPackImport.h"
#include "TQPackArchive.h"
#include "TQPaths.h"
#include "TQPopupRelay.h"
#include "TQPopups.h"
#include "TQPresetFiles.h"
#include "TQPresetFolders.h"
#include "TQSession.h"
#include "tqkReader.h"
#include "tqkZip.h"

#include <juce_audio_formats/juce_audio_formats.h>

//==============================================================================
/** What the jobs share with the part that made them; outlives the part while a job runs. */
struct TQPackImport::Shared
{
    juce::CriticalSection lock;            // a leaf
    TQPackImport* owner = nullptr;         // under lock; null once the part has gone
    juce::StringArray reservedNames;       // under lock
    std::atomic<double> progress { 0.0 };
    std::shared_ptr<TQPopupRelay> popups;  // detached once the part has gone

    // Compares without regard to case. reserveName() calls this with the lock already held, which
    // works because juce::CriticalSection can be entered again by the thread that holds it.
    bool reserve (const juce::String& packName)
    {
        const juce::ScopedLock sl (lock);

        if (reservedNames.contains (packName, true))
            return false;

        reservedNames.add (packName);
        return true;
    }
};

//==============================================================================
TQPackImport::TQPackImport (TQSessionServices& s, const TQPresetFolders& f, TQPresetCatalogue& c, TQPackHost& h)
    : session (s), folders (f), catalogue (c), host (h), shared (std::make_shared<Shared>())
{
    shared->owner = this;
    shared->popups = TQPopupRelay::create (session.getPopups());
}

TQPackImport::~TQPackImport()
{
    // The jobs look at the catalogue through `owner` while they hold the lock, so clearing it
    // under the lock waits for such a look to end and prevents the next one.
    shared->popups->detach();
    const juce::ScopedLock sl (shared->lock);
    shared->owner = nullptr;
}

// True means only that the job is queued; whether the pack could be installed is known once
// finish() runs. The progress pointer leads into Shared, which the job keeps alive.
bool TQPackImport::importPack (const juce::URL& pack, const juce::String& name, const juce::String& displayName)
{
    session.getThreadPool().addJob (new Job (*this, pack, name, displayName, &progressValue()), true);
    return true;
}

bool TQPackImport::installFactoryArchive (const juce::File& archive, const juce::ThreadPoolJob& downloadJob,
                                          std::atomic<double>& progress)
{
    // The job lives on the stack and runs on the calling thread, without the pool. The files are
    // in place when runJob() returns, but the catalogue learns of them later, through the posted
    // finish().
    Job job (*this, juce::URL (archive), "factory", "factory", &progress);
    job.stopWith (downloadJob);
    job.runJob();
    return job.hasInstalled();
}

std::atomic<double>& TQPackImport::progressValue() noexcept
{
    return shared->progress;
}

double TQPackImport::getProgress() const noexcept
{
    return shared->progress.load();
}

bool TQPackImport::isNameReserved (const juce::String& packName) const
{
    const juce::ScopedLock sl (shared->lock);
    return shared->reservedNames.contains (packName, true);
}

// Runs on the message thread for failed imports as well, which skip straight to giving up the
// name. The pack must be in the catalogue before that, or another import could take the name in
// between.
void TQPackImport::finish (Outcome& outcome)
{
    if (outcome.installed)
    {
        // Factory presets are added to the catalogue's own list, and no pack is appended for them.
        // The lock covers only that loop and is released before the host is called.
        if (outcome.factory)
        {
            {
                const juce::ScopedLock sl (catalogue.getLock());

                for (auto& [key, filing] : outcome.filings)
                    catalogue.addFactoryPreset (key);
            }

            for (auto& [key, filing] : outcome.filings)
                host.indexPreset (key, filing.first, filing.second);

            host.saveLibrary();
        }
        else if (catalogue.findPack (outcome.pack->name) >= 0)
        {
            // Installed meanwhile under another spelling: this copy gives way.
            for (auto& path : outcome.createdFiles)
                juce::File (path).deleteFile();

            host.showPopup ((int) TQPopupType::packExists, outcome.pack->name);
        }
        else
        {
            // Later imports read this name in prepareSampleFolder() to see that the folder is
            // taken. It has to be set before the pack is moved away below.
            outcome.pack->samplesFolder = outcome.samplesFolder;

            {
                const juce::ScopedLock sl (catalogue.getLock());
                catalogue.appendPack (std::move (outcome.pack));
            }

            for (auto& [key, filing] : outcome.filings)
                host.indexPreset (key, filing.first, filing.second);

            host.saveLibrary();
            host.notifyPacksChanged();
            // The new pack was appended, so its row is the last: with five packs it is row 4.
            host.showPackInBrowser ((short) (catalogue.getNumPacks() - 1));
        }
    }

    // Empty for the factory soundset and for an import that failed before it had reserved a name.
    if (outcome.reservedName.isNotEmpty())
    {
        const juce::ScopedLock sl (shared->lock);
        shared->reservedNames.removeString (outcome.reservedName, true);
    }

    host.importFinished();
}

//==============================================================================
TQPackImport::Job::Job (TQPackImport& owner, const juce::URL& pack, const juce::String& n, const juce::String& dn,
                        std::atomic<double>* p)
    : juce::ThreadPoolJob (jobNameFor (n)),
      shared (owner.shared),
      popups (owner.shared->popups),
      packUrl (pack), name (n), displayName (dn), progress (p),
      isRemote (! pack.isLocalFile() && n.isNotEmpty()),
      importedFolder (owner.folders.importedFolder),
      factoryFolder (owner.folders.factoryFolder),
      imageCacheFolder (owner.folders.imageCacheFolder),
      libraryRoot (TQPaths::instance().getLibraryRoot()),
      factoryNames ([&owner]
      {
          // The lambda is called on the spot, so the lock is held just for this copy; afterwards
          // the job needs no access to the catalogue for these names.
          const juce::ScopedLock sl (owner.catalogue.getLock());
          return owner.catalogue.getFactoryPresets();
      }()),
      legacyConverter (owner.legacyConverter),
      libraryClaim (TQLibraryUse::beginJob())
{
    // The factory import goes on from where its download left the progress.
    if (progress != nullptr && name != "factory")
        progress->store (0.0);
}

TQPackImport::Job::~Job() = default;

juce::ThreadPoolJob::JobStatus TQPackImport::Job::runJob()
{
    // Neither a named download nor the factory soundset. A URL that is not local but came without
    // a name counts as a browser import too, since isRemote needs both.
    const bool browserImport = ! isRemote && name != "factory" && displayName != "factory";
    // The message holds Shared weakly, so one that arrives after the part and its jobs have gone
    // finds nothing and does nothing.
    auto post = [weak = std::weak_ptr<Shared> (shared)] (std::function<void (TQPackImport&)> fn)
    {
        juce::MessageManager::callAsync ([weak, fn = std::move (fn)]
        {
            if (auto s = weak.lock())
            {
                // The part lives on the message thread, so it cannot go while this runs.
                TQPackImport* owner = nullptr;
                {
                    // The lock is released before `fn` runs, so that the host's work in finish()
                    // does not happen under it.
                    const juce::ScopedLock sl (s->lock);
                    owner = s->owner;
                }

                if (owner != nullptr)
                    fn (*owner);
            }
        });
    };

    if (browserImport)
    {
        if (progress != nullptr)
            progress->store (0.1);

        post ([] (TQPackImport& o) { o.host.importProgressed(); });
    }

    bool ok = false;
    bool tooLarge = false;

    try
    {
        std::unique_ptr<juce::InputStream> in;

        // Begun while the library root moves, the samples would land where its presets no
        // longer look: nothing is installed.
        if (libraryClaim == nullptr)
        {
            popups->addPopupMessage (TQPopupType::packImportFailed, libraryMovingMessage);
            failureShown = true;
        }
        else if (packUrl.isLocalFile())
        {
            in = TQRegularFileInput::open (packUrl.getLocalFile(), TQRegularFileInput::maxArchiveBytes);
        }
        else
        {
            in = packUrl.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                .withConnectionTimeoutMs (1000));
        }

        // A source that cannot be opened, or is no zip, leaves `ok` false and takes the same way
        // out as a failed install.
        if (in != nullptr)
            if (auto reader = tqk::ZipReader::open (std::move (in)))
            {
                ok = run (*reader);

                // An entry refused for its size fails the whole pack, whatever else installed.
                tooLarge = reader->hasExceededLimits();
                ok = ok && ! tooLarge;
            }
    }
    catch (const std::exception&)
    {
        ok = false;
    }

    if (! ok)
    {
        // Has to come first: it works from the list of created files in `outcome`, which is moved
        // away further down.
        rollback();

        // The message about the size is skipped when a more specific one, such as that the pack
        // exists, was already shown.
        if (tooLarge && ! failureShown)
        {
            popups->addPopupMessage (TQPopupType::packImportFailed, tooLargeMessage);
            failureShown = true;
        }

        reportFailure();
        // The reserved name is left in the outcome on purpose: finish() still has to give it up
        // after a failure.
        outcome.installed = false;
        outcome.pack.reset();
        outcome.filings.clear();
    }
    else
    {
        outcome.installed = true;
    }

    // Kept in the job because `outcome` is moved from just below.
    installedPack = outcome.installed;

    // Every file is in its place: the root may move from now on, before the outcome arrives.
    libraryClaim.reset();

    // A std::function must be copyable and the Outcome holds a unique_ptr, so the lambda carries
    // it in a shared_ptr.
    auto done = std::make_shared<Outcome> (std::move (outcome));
    post ([done] (TQPackImport& o) { o.finish (*done); });

    // A posted outcome that never arrives (the part went first) still releases the name.
    return jobHasFinished;
}

// The current index is looked for first, so an archive that holds both kinds is read as the
// current one. An archive with neither fails.
bool TQPackImport::Job::run (tqk::ZipReader& archive)
{
    zip = &archive;
    outcome.pack = std::make_unique<Pack>();
    const int v4 = archive.findEntry (packIndexFileName);

    if (v4 >= 0)
        return importV4 (archive, v4);

    const int legacy = archive.findEntry (legacyPackIndexFileName);

    if (legacy >= 0)
        return TQLegacyPackImport::run (*this, archive, legacy);

    return false;
}

// The name is settled and reserved before anything is written. Samples come before presets,
// because the presets are rewritten with the paths at which the samples ended up. Each `false`
// leads to the rollback in runJob().
bool TQPackImport::Job::importV4 (tqk::ZipReader& archive, int indexEntry)
{
    juce::MemoryBlock data;

    if (! TQPackArchive::readEntry (archive, indexEntry, data))
        return false;

    // The stream reads straight from `data` without copying it, so `data` must outlive the reader.
    juce::MemoryInputStream in (data, false);
    tqk::Reader r (in);

    namespace Ids = TQPackArchive::Ids;
    auto& pack = *outcome.pack;
    // Cleaned here because the name becomes a folder name and a part of the preset keys.
    pack.name = TQPresetFolders::itemNameFrom (r.readOr<juce::String> (Ids::name, {}));
    pack.author = r.readOr<juce::String> (Ids::author, {});
    pack.description = r.readOr<juce::String> (Ids::description, {});
    // Needs the author and the name just read, and must precede the steps below, which branch on
    // its result.
    decideFactory();

    if (pack.name.isEmpty())
        return false;

    if (! outcome.factory && ! reserveName (pack.name))
        return false;

    if (! prepareDestination())
        return false;

    if (! outcome.factory && ! importImage (r.readOr<juce::String> (Ids::image, {})))
        return false;

    // The presets refer to samples by position, so the order is kept and no entry is dropped.
    // extractSample() replaces each name in place by the full path of the installed file.
    juce::StringArray sampleList;

    for (auto& s : r.readOr<std::vector<juce::String>> (Ids::samples, {}))
        sampleList.add (s);

    std::vector<TQPackArchive::PresetItem> items;
    r.readList<TQPackArchive::PresetItem> (Ids::presets, [&items] (size_t, const TQPackArchive::PresetItem& item)
    {
        items.push_back (item);
    });

    if (! prepareSampleFolder())
        return false;

    // The samples take half of what is left and the presets the rest. From 0.1, nine samples add
    // 0.05 each and end at 0.55; five presets then add 0.09 each up to 1.0.
    const double sampleStep = sampleList.isEmpty() ? 0.0 : (1.0 - getProgress()) * 0.5 / sampleList.size();

    for (int i = 0; i < sampleList.size(); ++i)
    {
        if (stopRequested() || ! extractSample (i, sampleList))
            return false;

        addProgress (sampleStep);
    }

    // Catches a stop that came during the last sample, and covers a pack that has no samples.
    if (stopRequested())
        return false;

    const double presetStep = items.empty() ? 0.0 : (1.0 - getProgress()) / (double) items.size();

    for (size_t k = 0; k < items.size(); ++k)
    {
        addProgress (presetStep);
        const auto& item = items[k];
        // The entry name comes from the position in the index, not from the preset's own name.
        const int entry = archive.findEntry (TQPackArchive::presetEntryName ((int) k));
        juce::MemoryBlock preset;

        // All or nothing: a listed preset that is missing, cannot be read or is damaged fails
        // the whole import, which then removes what it wrote.
        if (entry < 0 || ! TQPackArchive::readEntry (archive, entry, preset))
            return false;

        // Element 0 of the item is the preset's name, and elements 1 to 8 are the sample numbers
        // of tracks 0 to 7.
        const std::array<int, 8> numbers { std::get<1> (item), std::get<2> (item), std::get<3> (item), std::get<4> (item),
                                           std::get<5> (item), std::get<6> (item), std::get<7> (item), std::get<8> (item) };

        try
        {
            // Both are filled by withSamplePaths() from the preset's data and then filed together
            // with its key.
            Tags tags { 0, 0, 0 };
            std::uint8_t level = 0;
            const auto rewritten = TQPackArchive::withSamplePaths (preset, samplePathsFor (numbers, sampleList), tags, level);

            // A refused name leaves that preset out; a write that fails fails the import.
            if (! writePreset (std::get<0> (item), rewritten, level, tags) && presetTarget (std::get<0> (item)) != juce::File())
                return false;
        }
        catch (const std::exception&)
        {
            return false;
        }
    }

    // The added steps are rounded and may end just below 1, and a pack without presets never gets
    // that far by steps.
    if (progress != nullptr)
        progress->store (1.0);

    // A pack none of whose presets could be installed is damaged.
    return outcome.factory ? ! outcome.filings.empty() : ! pack.presetKeys.empty();
}

//==============================================================================
void TQPackImport::Job::decideFactory()
{
    // Decided by what the index says, not by the name that the job was started with.
    outcome.factory = isFactoryIdentity (outcome.pack->author, outcome.pack->name);
}

bool TQPackImport::Job::isFactoryIdentity (const juce::String& author, const juce::String& packName)
{
    // Both must match exactly, including case; a pack that shares just one of the two is installed
    // as an ordinary one.
    return author == makerFolderName && packName == factorySoundsetName;
}

bool TQPackImport::Job::reserveName (const juce::String& packName)
{
    bool taken = true;

    if (auto s = shared)
    {
        // The catalogue's names and the reservations are read under the reservation lock. A
        // finished import adds its pack before it gives up its reservation, so a name is
        // always seen in one of the two.
        const juce::ScopedLock sl (s->lock);
        // Without the owner there is no catalogue to ask, so the name counts as taken and the
        // import ends here.
        const bool inCatalogue = s->owner == nullptr || s->owner->catalogue.findPack (packName) >= 0;

        if (! inCatalogue && s->reserve (packName))
        {
            // Noted so that finish() can release it, whatever becomes of the import.
            outcome.reservedName = packName;
            taken = false;
        }
    }

    if (taken)
    {
        popups->addPopupMessage (TQPopupType::packExists, packName);
        failureShown = true;
    }

    return ! taken;
}

bool TQPackImport::Job::prepareDestination()
{
    if (outcome.factory)
    {
        destination = factoryFolder;
    }
    else
    {
        destination = importedFolder.getChildFile (outcome.pack->name);

        // Refuses a name that leads out of the folder of imported packs, or that means this folder
        // itself.
        if (! destination.isAChildOf (importedFolder))
            return false;
    }

    // Must come before the folder is created: noteFolder() records only folders that do not exist
    // yet.
    noteFolder (destination);
    return destination.createDirectory().wasOk();
}

bool TQPackImport::Job::prepareSampleFolder()
{
    if (outcome.factory)
    {
        sampleFolder = libraryRoot.getChildFile (factorySamplesFolderName);
    }
    else
    {
        const auto imported = libraryRoot.getChildFile (importedSamplesFolderName);
        sampleFolder = imported.getChildFile (outcome.pack->name);

        // A folder that another pack still owns (one renamed since it was installed) is not
        // shared: removing either pack later must leave the other's samples.
        juce::StringArray claimed;

        if (auto s = shared)
        {
            const juce::ScopedLock sl (s->lock);

            if (s->owner != nullptr)
            {
                // Here the catalogue's lock is taken inside the shared one, while finish() takes
                // the two one after the other. Code that took them the other way round could
                // deadlock with this.
                const juce::ScopedLock cl (s->owner->catalogue.getLock());

                const auto& c = s->owner->catalogue;

                for (int p = 0; p < c.getNumPacks(); ++p)
                    claimed.add (c.getPack (p).samplesFolder);
            }
        }

        // With "Dub" claimed, the pack gets "Dub (2)", and if that is claimed too, "Dub (3)". A
        // folder that exists on disk but belongs to no pack is used again, which lets
        // extractSample() find samples left there earlier.
        for (int n = 2; claimed.contains (sampleFolder.getFileName(), true); ++n)
            sampleFolder = imported.getChildFile (outcome.pack->name + " (" + juce::String (n) + ")");

        if (! sampleFolder.isAChildOf (imported))
            return false;

        // Just the folder's own name is stored, the form in which the claimed names are compared
        // above.
        outcome.samplesFolder = sampleFolder.getFileName();
    }

    noteFolder (sampleFolder);
    return sampleFolder.createDirectory().wasOk();
}

bool TQPackImport::Job::importImage (const juce::String& imageText)
{
    const auto imageName = TQPresetFolders::itemNameFrom (imageText);

    // The image is optional: no name, or no entry of that name, is no failure.
    if (imageName.isEmpty() || zip == nullptr)
        return true;

    const int entry = zip->findEntry (imageName + ".png");

    if (entry < 0)
        return true;

    auto target = imageCacheFolder.getChildFile (imageName + ".png");

    // An image of that name may belong to another pack, so the new one takes a free name beside
    // it.
    if (target.exists())
        target = target.getNonexistentSibling (true);

    if (! target.isAChildOf (imageCacheFolder))
        return true;

    if (! imageCacheFolder.createDirectory().wasOk() || ! zip->extractEntry (entry, target))
    {
        // A partly written file is deleted here because it has not been noted yet, and the
        // rollback would miss it.
        target.deleteFile();
        return false;
    }

    noteCreated (target);
    const auto image = juce::ImageFileFormat::loadFrom (target);

    // A file that does not decode leaves the pack without an image, and the import goes on. The
    // pack records the name the file really got, which may carry a number.
    if (image.isValid())
        outcome.pack->image = { target.getFileNameWithoutExtension(), image };

    return true;
}

// True also covers samples that are skipped for their name, which leaves their tracks without a
// sample. False, for a missing entry, a failed extraction or unreadable audio, ends the import.
bool TQPackImport::Job::extractSample (int i, juce::StringArray& sampleList)
{
    const auto sampleName = TQPresetFolders::itemNameFrom (sampleList[i]);
    sampleList.set (i, sampleName);   // a refused name stays bare: no track points at it

    if (sampleName.isEmpty())
        return true;

    const int entry = zip != nullptr ? zip->findEntry (TQPackArchive::sampleEntryName (i)) : -1;

    if (entry < 0)
        return false;

    const auto named = sampleFolder.getChildFile (sampleName);
    auto target = named;

    if (target.exists())
        target = target.getNonexistentSibling (true);

    if (! target.isAChildOf (sampleFolder))
        return true;

    if (! zip->extractEntry (entry, target))
    {
        target.deleteFile();
        return false;
    }

    // Noted before the sound is checked, so that the rollback removes the file if the check fails.
    noteCreated (target);

    // Every sample must be a sound that a track can play: an entry whose checksum is right
    // but whose bytes no audio format reads fails the whole import.
    if (! isReadableAudio (target))
        return false;

    // The same sound already under its own name (left by an earlier install of the pack) is
    // used as it is, rather than kept twice under a bracketed name.
    if (target != named && named.isAChildOf (sampleFolder)
        && TQFileContents::haveSameBytes (named, target, TQRegularFileInput::maxAudioFileBytes))
    {
        target.deleteFile();
        // Only the new copy is taken off the list. A file that an earlier install left was never
        // on it, so a later failure of this import does not delete it.
        outcome.createdFiles.removeString (target.getFullPathName());
        target = named;
    }

    // The absolute path marks the sample as installed; samplePathsFor() passes over entries that
    // are still bare names.
    sampleList.set (i, target.getFullPathName());
    return true;
}

bool TQPackImport::Job::isReadableAudio (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    auto in = TQRegularFileInput::open (file, TQRegularFileInput::maxAudioFileBytes);

    if (in == nullptr)
        return false;

    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (in)));

    // The rate is tested as "not above zero" rather than "zero or less", so that a NaN is refused
    // as well.
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels == 0
        || reader->numChannels > (unsigned int) maxCheckedChannels || ! (reader->sampleRate > 0.0))
        return false;

    // The first frames are decoded too: a header that parses over data that does not is no sound.
    const int frames = (int) juce::jmin (reader->lengthInSamples, (juce::int64) checkedFrames);
    // One block holds the channels one after another: with 2 channels of 1000 frames, the second
    // starts at 1000. A sound shorter than checkedFrames is decoded whole.
    juce::HeapBlock<int> data ((size_t) frames * reader->numChannels, true);
    std::vector<int*> channels;

    for (unsigned int ch = 0; ch < reader->numChannels; ++ch)
        channels.push_back (data.get() + (size_t) ch * (size_t) frames);

    return reader->read (channels.data(), (int) channels.size(), 0, frames, false);
}

std::array<juce::String, 8> TQPackImport::Job::samplePathsFor (const std::array<int, 8>& numbers,
                                                                const juce::StringArray& sampleList) const
{
    std::array<juce::String, 8> paths;

    for (size_t t = 0; t < 8; ++t)
    {
        const int v = numbers[t];

        // Numbers start at 1, so in a list of three samples number 3 means sampleList[2], while 0
        // and 4 leave the track's path empty.
        if (v < 1 || v > sampleList.size())
            continue;

        const auto& installed = sampleList[v - 1];

        if (! juce::File::isAbsolutePath (installed))
            continue;

        const juce::File file (installed);

        // A track gets a path only if its file is there and lies below this pack's sample folder.
        if (file.existsAsFile() && file.isAChildOf (sampleFolder))
            paths[t] = TQPackArchive::libraryPathOf (file, libraryRoot);
    }

    return paths;
}

// An empty File means that the name is refused. importV4() asks again after writePreset() has
// returned false, to tell a refused name from a failed write.
juce::File TQPackImport::Job::presetTarget (const juce::String& presetText) const
{
    const auto presetName = TQPresetFolders::itemNameFrom (presetText);

    if (presetName.isEmpty())
        return {};

    const auto target = destination.getChildFile (presetName + presetExtension);
    return target.isAChildOf (destination) ? target : juce::File();
}

bool TQPackImport::Job::writePreset (const juce::String& presetText, const juce::MemoryBlock& data,
                                     std::uint8_t level, const Tags& tags)
{
    const auto presetName = TQPresetFolders::itemNameFrom (presetText);
    const auto target = presetTarget (presetText);

    if (target == juce::File())
        return false;

    const bool written = TQPresetFiles::writeFileSafely (target, [&data] (juce::OutputStream& out)
    {
        return out.write (data.getData(), data.getSize());
    });

    if (! written)
        return false;

    // Noted only after the write succeeded, so the rollback has just the finished files to remove.
    noteCreated (target);
    // A preset "Bass" has the key "FBass" in the factory soundset and "IDub/Bass" in an imported
    // pack "Dub".
    const auto key = outcome.factory ? "F" + presetName : "I" + outcome.pack->name + "/" + presetName;

    if (! outcome.factory)
        outcome.pack->presetKeys.insert (key);

    // Filled for both kinds of pack. For the factory soundset it is the only record of what was
    // installed, and finish() takes the keys from it.
    outcome.filings.push_back ({ key, { level, tags } });
    return true;
}

void TQPackImport::Job::addProgress (double step)
{
    // Capped, because rounding in the added steps could push the sum slightly above 1.
    if (progress != nullptr)
        progress->store (juce::jmin (1.0, progress->load() + step));
}

// Limits what the rollback may delete: a path that is not below one of these four roots is left
// alone.
bool TQPackImport::Job::isInside (const juce::File& f) const
{
    for (auto* root : { &importedFolder, &factoryFolder, &imageCacheFolder, &libraryRoot })
        if (f.isAChildOf (*root))
            return true;

    return false;
}

void TQPackImport::Job::noteCreated (const juce::File& f)
{
    outcome.createdFiles.addIfNotAlreadyThere (f.getFullPathName());
}

void TQPackImport::Job::noteFolder (const juce::File& folder)
{
    // A folder that was there before is not recorded, so the rollback cannot remove one that
    // belongs to an earlier install.
    if (! folder.exists())
        createdFolders.add (folder);
}

// Files go first, since a folder is removed only once it is empty.
void TQPackImport::Job::rollback()
{
    for (auto& path : outcome.createdFiles)
    {
        const juce::File f (path);

        if (isInside (f) && f.existsAsFile())
            f.deleteFile();
    }

    outcome.createdFiles.clear();

    // Goes backwards, so that a folder made inside an earlier one is removed before the one around
    // it.
    for (int i = createdFolders.size(); --i >= 0;)
    {
        const auto& folder = createdFolders.getReference (i);

        // A folder that still holds anything stays, for instance when something else has put a
        // file there meanwhile.
        if (isInside (folder) && folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
            folder.deleteFile();
    }
}

void TQPackImport::Job::reportFailure()
{
    // The general message appears only if no step has already shown a reason, so an import reports
    // one failure.
    if (! failureShown)
        popups->addPopupMessage (TQPopupType::packImportFailed, {});

    failureShown = true;
}
