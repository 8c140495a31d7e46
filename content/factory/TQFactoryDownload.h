#pragma once

// content/factory/: the download and install of the factory sound set and the counts of its
// files. Includes the rest of content/, the engine and the foundation.

#include "TQGenreIndex.h"
#include "TQPaths.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

class TQSessionServices;

/** The download of the factory sound set: fetches the archive, and only once it has arrived
    whole and opens as the factory pack replaces the old factory presets and samples with it.

    A failed or cancelled download, an archive that is not the factory pack and an install
    that fails all leave the old factory content as it was; the panel hears false for each.
    The old content is moved aside while the new one installs and moved back when it fails.

    The job runs on the session's pool under the name "import-pack_factory"; SKIP calls it
    off through the pool by that name. Popups and the panel's callback are posted, so the job
    never waits for the message thread; the catalogue's rescan after an install is posted to
    the message thread too. The transfer runs in short polls and notices a stop within
    pollMs, so SKIP and the destructor wait for the job at most stopWaitMs. The job shares
    only a state of its own with this object, never a reference to it.
*/
class TQFactoryDownload
{
public:
    /** Installs a downloaded factory archive (the pack import): presets into the Factory
        folder, samples into "Factory Samples". Runs on the pool thread; it stops early when
        job.shouldExit() turns true and then returns false. */
    using Installer = std::function<bool (const juce::File& archive, juce::ThreadPoolJob& job, std::atomic<double>& progress)>;

    struct Setup
    {
        juce::String url { factorySoundsetDownloadUrl };
        juce::File localFile { factorySoundsetDownloadFile() };
        juce::File samplesFolder;          // when not set, the current library root's "Factory Samples"
        Installer installer;               // the pack import when not set
        int connectionTimeoutMs = 20000;
    };

    /** What the download asks of the preset library it installs into. */
    class Library
    {
    public:
        virtual ~Library() = default;

        /** The folder of the factory presets, fixed from the start (any thread). */
        virtual juce::File getFactoryFolder() const = 0;

        /** Where the download and the install write their progress; it lives as long as the
            library. */
        virtual std::atomic<double>& factoryProgress() noexcept = 0;

        /** The pack import's install of the factory archive (pool thread). */
        virtual bool installFactoryArchive (const juce::File& archive, const juce::ThreadPoolJob& job,
                                            std::atomic<double>& progress) = 0;

        // Message thread from here on.
        virtual void updateContent() = 0;
        virtual bool savePreset (const juce::String& key, const TQGenreIndex::Tags& tags, bool overwrite) = 0;

        /** Files the key in the catalogue's factory set. */
        virtual void fileFactoryPreset (const juce::String& key) = 0;

        /** Marks smart the installed factory presets that the set names so
            (TQFactory::smartPresetNames), so that SMART rolls from the first run. */
        virtual void markFactorySmartPresets() = 0;

        /** Stops offering the factory set on the first-run panel, and saves that. */
        virtual void stopOfferingFactoryContent() = 0;

        /** Tells the panel how the download ended. */
        virtual void factoryImportDone (bool ok) = 0;
    };

    TQFactoryDownload (Library& library, TQSessionServices& session, Setup setup);

    /** Calls off a running download and drops the callbacks it had posted. */
    ~TQFactoryDownload();

    /** Starts the download and install on the pool; the library's factory progress runs 0 to
        0.8 while the archive arrives and on to 1 through the install. */
    void importFactory();

    /** skip true (SKIP): stops the job, clears and saves the offer. false: the download could
        not be made. Both post false to the panel's callback and reset the progress. */
    void cancelFactoryImport (bool skip);

    /** True when the archive holds a pack index naming the factory pack and its author. */
    static bool isFactoryArchive (const juce::File& archive);

    static constexpr const char* jobName = "import-pack_factory";
    static constexpr int pollMs = 20;
    static constexpr int stopWaitMs = 100;
    static constexpr int closeWaitMs = 30000;   // closing waits for the job's current step

    class ImportFactoryJob;
    struct State;

private:
    /** Asks the job to stop and waits for it at most stopWaitMs. */
    void stopJob();

    Library& library;
    TQSessionServices& session;
    std::shared_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE (TQFactoryDownload)
};
