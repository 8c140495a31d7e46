/*
 * Downloads the factory archive in a pool job, checks it and installs it in place of the present
 * factory content. The transfer writes a ".part" file, which gets its final name only after
 * isFactoryArchive accepts it; install then sets the old folders aside and runs the installer. The
 * last step is posted to the message thread, where saving the empty preset decides whether the old
 * folders are deleted or put back. Job and owner share a State whose alive flag silences posted
 * calls once the owner goes, and the destructor waits for the job because it uses the library and
 * session directly.
 */
#include "TQFactoryDownload.h"

#include "TQPopups.h"
#include "TQRegularFileInput.h"
#include "TQSession.h"
#include "tqkReader.h"
#include "TQLibraryUse.h"
#include "tqkThreadPool.h"
#include "tqkZip.h"

#include <curl/curl.h>

namespace
{
    // Keys of the name and author in the pack index; isFactoryArchive requires both values to
    // match.
    constexpr std::uint32_t packNameId = 0x8D39BDE6, packAuthorId = 0x4F7ABA56;
    constexpr char factoryAuthor[] = "Ostrovane";
    // The part of the progress range that the download fills; the install starts from this value.
    constexpr double downloadShare = (double) 0.8f;

    /** Where the old content waits while the new one installs: a hidden sibling. */
    juce::File asideFolderFor (const juce::File& folder)
    {
        // Being in the same parent folder, the old content can be set aside by a rename instead of
        // a copy. "Factory" becomes ".previous-Factory".
        return folder.getSiblingFile (".previous-" + folder.getFileName());
    }

    bool moveAside (const juce::File& folder)
    {
        // A folder left by an earlier install would occupy the name, so it is removed first. A
        // missing source counts as success, since a first install has nothing to set aside.
        const auto aside = asideFolderFor (folder);

        if (aside.exists() && ! aside.deleteRecursively())
            return false;

        return ! folder.exists() || folder.moveFileTo (aside);
    }

    bool moveBack (const juce::File& folder)
    {
        const auto aside = asideFolderFor (folder);

        if (! aside.exists())
            return true;

        // What stands in the folder now belongs to the failed install and must go before the old
        // content can take its name again.
        if (folder.exists() && ! folder.deleteRecursively())
            return false;

        return aside.moveFileTo (folder);
    }
}

//==============================================================================
/** What the job and its owner share; the owner's going sets alive false (on the message
    thread, where everything posted checks it). */
struct TQFactoryDownload::State
{
    State (Library& l, TQSessionServices& s, Setup setupIn) : library (l), session (s), setup (std::move (setupIn)) {}

    Library& library;
    TQSessionServices& session;
    // Constant after construction, so the job reads it on its own thread without a lock.
    const Setup setup;
    std::atomic<bool> alive { true };

    /** Runs fn on the message thread while the owner lives. */
    static void post (const std::shared_ptr<State>& state, std::function<void (State&)> fn)
    {
        // The weak pointer keeps a queued call from prolonging the State. The flag is needed as
        // well, because a running job may still hold the State after the owner has gone. Flag and
        // call share the message thread, so the owner cannot go while fn runs.
        juce::MessageManager::callAsync ([weak = std::weak_ptr<State> (state), fn = std::move (fn)]
        {
            if (auto s = weak.lock())
                if (s->alive.load())
                    fn (*s);
        });
    }

    static void postDone (const std::shared_ptr<State>& state, bool ok)
    {
        post (state, [ok] (State& s)
        {
            s.library.factoryImportDone (ok);
        });
    }
};

namespace
{
    enum class Outcome { arrived, failed, stopped };

    /** One transfer through libcurl into a file, driven in polls of pollMs so that a stop is
        seen between them; a body that stalls for the timeout fails. Accepts http, https and
        file addresses; an http answer other than 200, a missing length or a body of another
        length fail. */
    class Transfer
    {
    public:
        Transfer (const juce::String& urlIn, const juce::File& target, int timeoutMs,
                  std::function<bool()> shouldStopIn, std::function<void (juce::int64, juce::int64)> progressIn)
            : url (urlIn), out (target, 16384), shouldStop (std::move (shouldStopIn)), progress (std::move (progressIn))
        {
            easy = curl_easy_init();
            multi = curl_multi_init();

            // An early return leaves ready false, which run reports as a failure; the destructor
            // copes with either handle being null.
            if (easy == nullptr || multi == nullptr || ! out.openedOk())
                return;

            // libcurl takes the stall time in whole seconds, and zero would switch the check off.
            // A timeout of 500 ms therefore becomes 1 second, and 2500 ms becomes 2.
            const auto seconds = (long) juce::jmax (1, timeoutMs / 1000);
            curl_easy_setopt (easy, CURLOPT_URL, url.toRawUTF8());
            // Keeps libcurl from using signals for its timeouts, which does not suit a process
            // with several threads.
            curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt (easy, CURLOPT_MAXREDIRS, 5L);
            curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
            // Narrower than the line above: a file address is accepted only as the starting
            // address, not as the target of a redirect.
            curl_easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT_MS, (long) timeoutMs);
            curl_easy_setopt (easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt (easy, CURLOPT_LOW_SPEED_TIME, seconds);
            curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, &Transfer::write);
            curl_easy_setopt (easy, CURLOPT_WRITEDATA, this);
            ready = curl_multi_add_handle (multi, easy) == CURLM_OK;
        }

        ~Transfer()
        {
            // The easy handle has to leave the multi handle before either is cleaned up.
            if (multi != nullptr && easy != nullptr)
                curl_multi_remove_handle (multi, easy);

            if (easy != nullptr)
                curl_easy_cleanup (easy);

            if (multi != nullptr)
                curl_multi_cleanup (multi);
        }

        Outcome run()
        {
            if (! ready)
                return Outcome::failed;

            int running = 1;

            while (running > 0)
            {
                if (shouldStop())
                    return Outcome::stopped;

                if (curl_multi_perform (multi, &running) != CURLM_OK)
                    return Outcome::failed;

                // Sleeps until there is network activity or pollMs has passed, which bounds the
                // delay before shouldStop is asked again.
                if (running > 0 && curl_multi_poll (multi, nullptr, 0, TQFactoryDownload::pollMs, nullptr) != CURLM_OK)
                    return Outcome::failed;
            }

            // A stop seen inside write makes libcurl end with a write error. Asking again before
            // the result is read reports that as stopped and not as a failed download.
            if (shouldStop())
                return Outcome::stopped;

            // Starts as an error, so a transfer that left no completion message does not pass for
            // a success.
            CURLcode result = CURLE_FAILED_INIT;
            int left = 0;

            while (auto* message = curl_multi_info_read (multi, &left))
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                    result = message->data.result;

            long status = 0;
            curl_easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &status);
            // A file address has no HTTP status, so only web addresses are held to 200.
            const bool web = url.startsWithIgnoreCase ("http");

            // Pushes out the buffered bytes first, so that an error in writing them shows in the
            // status checked below.
            out.flush();

            if (result != CURLE_OK || failed || (web && status != 200) || total <= 0 || received != total || ! out.getStatus().wasOk())
                return Outcome::failed;

            return Outcome::arrived;
        }

    private:
        static size_t write (char* data, size_t size, size_t count, void* user)
        {
            auto& t = *static_cast<Transfer*> (user);
            const auto bytes = size * count;

            // The length is asked for at the first block, when the headers have arrived. If no
            // block ever comes, total stays -1 and run fails.
            if (t.total < 0)
            {
                curl_off_t length = -1;
                curl_easy_getinfo (t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
                t.total = (juce::int64) length;
            }

            // Without a length nothing proves the archive whole; more than it is damage.
            if (t.total <= 0 || t.received + (juce::int64) bytes > t.total || t.shouldStop() || ! t.out.write (data, bytes))
            {
                // Taking fewer bytes than offered makes libcurl abort the transfer. With a total
                // of 1000 and 900 received, a block of 200 would reach 1100 and ends here.
                t.failed = true;
                return 0;
            }

            t.received += (juce::int64) bytes;
            t.progress (t.received, t.total);
            return bytes;
        }

        const juce::String url;
        juce::FileOutputStream out;
        std::function<bool()> shouldStop;
        std::function<void (juce::int64, juce::int64)> progress;
        CURL* easy = nullptr;
        CURLM* multi = nullptr;
        bool ready = false, failed = false;
        juce::int64 total = -1, received = 0;
    };
}

//==============================================================================
class TQFactoryDownload::ImportFactoryJob final : public juce::ThreadPoolJob
{
public:
    // The claim is taken when the job is created, not when it runs, so a job waiting in the pool
    // already keeps the library from moving. It is held until the job is destroyed.
    ImportFactoryJob (std::shared_ptr<State> stateIn, std::atomic<double>* progressIn)
        : juce::ThreadPoolJob (TQFactoryDownload::jobName), state (std::move (stateIn)),
          progress (progressIn != nullptr ? *progressIn : ownProgress),
          libraryClaim (TQLibraryUse::beginJob())
    {
    }

    JobStatus runJob() override
    {
        progress = 0.0;

        // The samples go below the library root, which must not move meanwhile.
        if (libraryClaim == nullptr)
        {
            fail (TQPopupType::packImportFailed);
            return jobHasFinished;
        }

        const auto& setup = state->setup;
        const auto part = setup.localFile.getSiblingFile (setup.localFile.getFileName() + ".part");
        setup.localFile.getParentDirectory().createDirectory();
        setup.localFile.deleteFile();
        // FileOutputStream appends to an existing file, so a leftover part would put stale bytes
        // in front of the new archive.
        part.deleteFile();

        // The Transfer lives only inside this lambda, so its output file is closed before the part
        // is read, renamed or deleted.
        const auto outcome = [&]
        {
            Transfer transfer (setup.url, part, setup.connectionTimeoutMs, [this] { return shouldExit(); },
                               [this] (juce::int64 received, juce::int64 total)
                               {
                                   // Half of the archive gives about 0.4. The division is sound
                                   // because write rejects a total of zero or less before it
                                   // reports progress.
                                   progress = (double) juce::jmin (received, total) * downloadShare / (double) total;
                               });
            return transfer.run();
        }();

        switch (outcome)
        {
            case Outcome::stopped:
                part.deleteFile();
                return jobHasFinished;                 // SKIP reports to the panel

            case Outcome::failed:
                part.deleteFile();
                state->session.getPopups().addPopupMessage (TQPopupType::factoryDownloadFailed, {});
                State::postDone (state, false);
                State::post (state, [] (State& s) { s.library.factoryProgress() = 0.0; });
                progress = 0.0;
                return jobHasFinished;

            case Outcome::arrived:
                break;
        }

        // The check comes before the rename, so the final name is never given to a download that
        // has not passed it.
        if (! isFactoryArchive (part) || ! part.moveFileTo (setup.localFile))
        {
            part.deleteFile();
            fail (TQPopupType::packImportFailed);
            return jobHasFinished;
        }

        install();
        // The archive goes whether the install worked or not; the step posted by install needs
        // only the two folders.
        setup.localFile.deleteFile();
        return jobHasFinished;
    }

private:
    /** Replaces the factory content with the archive's; the old content comes back when the
        install fails or is stopped. The catalogue is rescanned on the message thread, which
        also writes the empty preset and then settles which content stays. */
    void install()
    {
        const auto& setup = state->setup;
        const auto presetsFolder = state->library.getFactoryFolder();
        // The library root of this moment: a move since the download was made takes it along.
        const auto samplesFolder = setup.samplesFolder != juce::File() ? setup.samplesFolder
                                                                       : TQPaths::instance().getFactorySamplesFolder();

        if (! moveAside (presetsFolder))
            return fail (TQPopupType::packImportFailed);

        // Both folders are replaced or neither: if the samples cannot be set aside, the presets
        // return to their place.
        if (! moveAside (samplesFolder))
        {
            moveBack (presetsFolder);
            return fail (TQPopupType::packImportFailed);
        }

        presetsFolder.createDirectory();
        samplesFolder.createDirectory();
        progress = downloadShare;

        // The stop is asked for last, so an install that was told to exit counts as failed even
        // when the installer returned true.
        const bool installed = setup.installer != nullptr && setup.installer (setup.localFile, *this, progress) && ! shouldExit();

        if (! installed)
        {
            // The old folders are back before the rescan is posted, so the catalogue is rebuilt
            // from them. A stopped install shows no error, as the side that asked for the stop
            // deals with the panel.
            moveBack (presetsFolder);
            moveBack (samplesFolder);
            progress = 0.0;
            State::post (state, [] (State& s) { s.library.updateContent(); });

            if (! shouldExit())
                fail (TQPopupType::packImportFailed);

            return;
        }

        // The import's own catalogue additions were posted before this, so they arrive first.
        State::post (state, [presetsFolder, samplesFolder] (State& s)
        {
            auto& p = s.library;
            p.updateContent();
            const bool ok = p.savePreset (juce::String ("F") + emptyPresetName, { 0, 0, 0 }, false);

            // Until the empty preset is saved the old content can still return; deleting the
            // folders set aside is the point of no way back.
            if (ok)
            {
                asideFolderFor (presetsFolder).deleteRecursively();
                asideFolderFor (samplesFolder).deleteRecursively();

                p.fileFactoryPreset (juce::String ("F") + emptyPresetName);
                p.markFactorySmartPresets();
            }
            else
            {
                s.session.getPopups().addPopupMessage (TQPopupType::presetSystemFailed, {});
                // The folders are restored before the second updateContent, which replaces the
                // entries that the first one read from the new content.
                moveBack (presetsFolder);
                moveBack (samplesFolder);
                p.updateContent();
                s.session.getPopups().addPopupMessage (TQPopupType::packImportFailed, {});
            }

            p.factoryProgress() = ok ? 1.0 : 0.0;
            p.factoryImportDone (ok);
        });
    }

    void fail (TQPopupType popup)
    {
        state->session.getPopups().addPopupMessage (popup, {});
        State::postDone (state, false);
        progress = 0.0;
    }

    std::shared_ptr<State> state;
    std::atomic<double> ownProgress { 0.0 };
    std::atomic<double>& progress;
    const TQLibraryUse::Token libraryClaim;   // null: the library is being moved
};

//==============================================================================
TQFactoryDownload::TQFactoryDownload (Library& libraryIn, TQSessionServices& sessionIn, Setup setup)
    : library (libraryIn), session (sessionIn)
{
    // Used only when the setup brings no installer. It holds the library by reference, which is
    // one more reason for the destructor to wait for the job.
    if (setup.installer == nullptr)
        setup.installer = [&p = library] (const juce::File& archive, juce::ThreadPoolJob& job, std::atomic<double>& progress)
        {
            return p.installFactoryArchive (archive, job, progress);
        };

    state = std::make_shared<State> (library, session, std::move (setup));
}

TQFactoryDownload::~TQFactoryDownload()
{
    // Cleared before the wait, so calls that the job has already posted, or posts while it is
    // stopping, do nothing.
    state->alive = false;

    // The job works on the library and the session's popups until it returns, so it must be
    // gone before they are. A transfer stops within a poll and an install at its next entry;
    // one large entry can take longer than a stop's short bound.
    const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) closeWaitMs;

    // stopJobsNamed gives up after stopWaitMs and returns false while the job still runs, so it is
    // repeated until the job has gone or closeWaitMs has passed. It is called at least once.
    while (! session.getThreadPool().stopJobsNamed (jobName, stopWaitMs)
           && juce::Time::getMillisecondCounter() < giveUpAt)
    {
    }
}

void TQFactoryDownload::stopJob()
{
    // The transfer notices the stop within a poll; an install stops at its next entry.
    session.getThreadPool().stopJobsNamed (jobName, stopWaitMs);
}

void TQFactoryDownload::importFactory()
{
    // The job writes straight into the library's progress value, so the library has to outlive it.
    session.getThreadPool().addJob (new ImportFactoryJob (state, &library.factoryProgress()), true);
}

void TQFactoryDownload::cancelFactoryImport (bool skip)
{
    if (skip)
    {
        // A transfer stopped this way ends without a report, so the postDone below is what tells
        // the library. The stop also comes before the progress is set to zero, so that the job
        // does not overwrite it.
        stopJob();
        library.stopOfferingFactoryContent();
    }
    else
    {
        session.getPopups().addPopupMessage (TQPopupType::factoryDownloadFailed, {});
    }

    State::postDone (state, false);
    library.factoryProgress() = 0.0;
}

bool TQFactoryDownload::isFactoryArchive (const juce::File& archive)
{
    try
    {
        auto zip = tqk::ZipReader::open (TQRegularFileInput::open (archive, TQRegularFileInput::maxArchiveBytes));

        if (zip == nullptr)
            return false;

        const int entry = zip->findEntry (packIndexFileName);

        if (entry < 0)
            return false;

        auto stream = zip->createEntryStream (entry);

        // The size is checked before anything is read into memory: an index of up to 67108864
        // bytes is accepted, one byte more is refused.
        if (stream == nullptr || stream->getTotalLength() > 64 * 1024 * 1024)
            return false;

        juce::MemoryBlock index;
        stream->readIntoMemoryBlock (index);

        // An entry that could not be read to its end is refused before its content is interpreted.
        if (! stream->isComplete())
            return false;

        // The stream refers to the block without copying it, so index must outlive both the stream
        // and the reader.
        juce::MemoryInputStream in (index, false);
        tqk::Reader reader (in);
        return reader.readOr (packNameId, juce::String()) == factorySoundsetName
            && reader.readOr (packAuthorId, juce::String()) == factoryAuthor;
    }
    catch (const std::exception&)
    {
        // An exception while the archive is opened or read means only that it is not the factory
        // set; the job then reports a failed import.
        return false;
    }
}
