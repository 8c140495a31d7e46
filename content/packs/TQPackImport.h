#pragma once

#include "TQGenreIndex.h"
#include "TQLegacyPackImport.h"
#include "TQLibraryUse.h"
#include "TQPackHost.h"
#include "TQPresetCatalogue.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class TQPopupRelay;
class TQPresetFolders;
class TQSessionServices;

namespace tqk { class ZipReader; }

/** Installs pack archives: a pool job per archive extracts the samples into the sample
    library, rewrites each preset so that its tracks name the installed samples and writes it
    into the pack's folder. What the catalogue learns of it (the pack record, the presets to
    file, the catalogue save, the notifications) is handed to the message thread when the job
    ends; a job that fails removes every file it wrote, and either way the import's finished
    callback runs there.

    While an import runs, its pack name is reserved (ignoring case), so two imports of one
    pack cannot both install. The reservation lock comes before the catalogue lock: a job
    reads the catalogue's pack names while it holds it; the message thread takes it alone.
*/
class TQPackImport
{
public:
    using Pack = TQPresetCatalogue::Pack;
    using Tags = TQGenreIndex::Tags;

    /** Converts a preset of the earlier XML format into a preset file at target; false when it
        is not one. */
    using LegacyConverter = TQLegacyPackImport::Converter;

    /** Installs into those folders; what an import adds goes into the catalogue, and the
        host files its presets and tells its listeners. */
    TQPackImport (TQSessionServices& session, const TQPresetFolders& folders, TQPresetCatalogue& catalogue, TQPackHost& host);

    /** Jobs still running afterwards hand their outcome to nobody. */
    ~TQPackImport();

    /** Queues the import of the archive; name "factory" marks the factory job. */
    bool importPack (const juce::URL& pack, const juce::String& name, const juce::String& displayName);

    /** Installs the factory archive on the calling pool thread, inside the factory download's
        job: presets into the Factory folder, samples into "Factory Samples", the progress going
        on from where the download left it. Stops early when the download's job is asked to
        stop; false when nothing was installed. The catalogue learns of the presets on the
        message thread, as with every import. */
    bool installFactoryArchive (const juce::File& archive, const juce::ThreadPoolJob& downloadJob,
                                std::atomic<double>& progress);

    /** The progress value of the imports; it lives as long as the last job that writes it. */
    std::atomic<double>& progressValue() noexcept;
    double getProgress() const noexcept;

    /** True while an import of that pack name (ignoring case) is running. */
    bool isNameReserved (const juce::String& packName) const;

    /** The popup text of an import refused because the sample library is being moved. */
    static constexpr const char* libraryMovingMessage = "The sample library is being moved to a new location.";

    /** The popup text of a pack refused because it would unpack to more than allowed. */
    static constexpr const char* tooLargeMessage = "It would unpack to more data than a pack may hold.";

    /** The job name of the browser's imports ("import-pack_" followed by the given name). */
    static juce::String jobNameFor (const juce::String& name)   { return "import-pack_" + name; }

    /** Turns a preset of the earlier XML format into a preset file; imports queued later use
        it, and legacy presets are skipped while it is empty (message thread). */
    void setLegacyConverter (LegacyConverter converter)   { legacyConverter = std::move (converter); }

    class Job;
    struct Shared;
    struct Outcome;

private:
    LegacyConverter legacyConverter;

    void finish (Outcome& outcome);

    TQSessionServices& session;
    const TQPresetFolders& folders;
    TQPresetCatalogue& catalogue;
    TQPackHost& host;
    std::shared_ptr<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE (TQPackImport)
};

//==============================================================================
/** What a finished import job hands to the message thread. */
struct TQPackImport::Outcome
{
    bool installed = false;
    bool factory = false;
    std::unique_ptr<Pack> pack;                 // the record, without samplesFolder
    juce::String samplesFolder;                 // the folder under "Imported Samples"
    std::vector<std::pair<juce::String, TQGenreIndex::Filing>> filings;
    juce::StringArray createdFiles;             // what a late refusal still has to remove
    juce::String reservedName;
};

//==============================================================================
/** The import of one archive on a pool thread. */
class TQPackImport::Job : public juce::ThreadPoolJob,
                          public TQLegacyPackImport::Job
{
public:
    /** The folders, the library root and the factory preset names are taken when it is made,
        and so is its claim on the library: no move of the root starts while it exists. */
    Job (TQPackImport& owner, const juce::URL& pack, const juce::String& name, const juce::String& displayName,
         std::atomic<double>* progress);

    ~Job() override;

    JobStatus runJob() override;

    /** Also stop when that job is asked to (the factory download that runs this import). */
    void stopWith (const juce::ThreadPoolJob& outer) noexcept   { stopSource = &outer; }

    /** True when this job or the job it runs inside has been asked to stop. */
    bool stopRequested() const noexcept override   { return shouldExit() || (stopSource != nullptr && stopSource->shouldExit()); }

    /** Whether the last run installed the pack. */
    bool hasInstalled() const noexcept   { return installedPack; }

    //==============================================================================
    // The steps that the legacy branch runs too.

    /** Reserves the pack name; false (popup 4 with the name) when a pack or another running
        import holds it. */
    bool reserveName (const juce::String& packName) override;

    /** Creates the pack's preset folder (Factory for the factory set); false when the name or
        the folder is refused. */
    bool prepareDestination() override;

    /** Extracts the image entry under a free name into the image cache; false when an entry
        of that name is there but cannot be extracted. */
    bool importImage (const juce::String& imageName) override;

    /** Extracts sample i of the list into the sample folder under its own name (or the first
        free bracketed one, unless the file under its own name holds the same bytes, which is
        then used) and replaces the list entry by the installed file's full path. A refused
        name stays bare (true); false when the entry is missing, fails to extract or is no
        sound that an audio format reads, which fails the whole import. */
    bool extractSample (int i, juce::StringArray& sampleList) override;

    /** The eight sample paths for these sample numbers: "" for none, a number past the list or a
        sample that was not installed. */
    std::array<juce::String, 8> samplePathsFor (const std::array<int, 8>& numbers, const juce::StringArray& sampleList) const override;

    /** Where the preset of that name goes in the destination; juce::File() for a refused name. */
    juce::File presetTarget (const juce::String& presetText) const override;

    /** Writes the preset (already holding its sample paths) under the name, registers its key
        and filing; false when the name is refused or the file cannot be written. */
    bool writePreset (const juce::String& presetName, const juce::MemoryBlock& data, std::uint8_t level, const Tags& tags) override;

    /** Removes every file the job wrote, and the folders it made that are left empty. */
    void rollback();

    void reportFailure();

    void addProgress (double step) override;
    double getProgress() const override   { return progress != nullptr ? progress->load() : 0.0; }

    /** Marks the job as the factory set's when the record's author and name are its. */
    void decideFactory() override;

    bool isFactory() const noexcept override   { return outcome.factory; }
    const std::set<juce::String>& getFactoryNames() const noexcept override   { return factoryNames; }
    const LegacyConverter& getLegacyConverter() const noexcept override   { return legacyConverter; }
    Pack& getPack() noexcept override   { return *outcome.pack; }
    const juce::File& getDestination() const noexcept override   { return destination; }
    const juce::File& getSampleFolder() const noexcept  { return sampleFolder; }

    /** Creates the sample folder; false when it cannot be made. */
    bool prepareSampleFolder() override;

    static bool isFactoryIdentity (const juce::String& author, const juce::String& packName);

    /** True when an audio format opens the file and decodes its first frames. */
    static bool isReadableAudio (const juce::File& file);

private:
    bool run (tqk::ZipReader& zip);
    bool importV4 (tqk::ZipReader& zip, int indexEntry);
    bool isInside (const juce::File& f) const;
    void noteCreated (const juce::File& f);
    void noteFolder (const juce::File& folder);

    std::shared_ptr<Shared> shared;
    const std::shared_ptr<TQPopupRelay> popups;
    const juce::URL packUrl;
    const juce::String name, displayName;
    std::atomic<double>* progress;
    const bool isRemote;

    const juce::File importedFolder, factoryFolder, imageCacheFolder, libraryRoot;
    const std::set<juce::String> factoryNames;
    const LegacyConverter legacyConverter;
    TQLibraryUse::Token libraryClaim;   // null: the library is being moved, or the job has ended

    const juce::ThreadPoolJob* stopSource = nullptr;
    static constexpr int checkedFrames = 4096, maxCheckedChannels = 64;

    bool installedPack = false;
    tqk::ZipReader* zip = nullptr;
    juce::File destination, sampleFolder;
    juce::Array<juce::File> createdFolders;
    Outcome outcome;
    bool failureShown = false;

    JUCE_DECLARE_NON_COPYABLE (Job)
};
