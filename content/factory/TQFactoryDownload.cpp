#include "TQFactoryDownload.h"

#include "TQPresetManager.h"
#include "TQSession.h"
#include "tqkReader.h"
#include "tqkZip.h"

namespace
{
    constexpr std::uint32_t packNameId = 0x8D39BDE6, packAuthorId = 0x4F7ABA56;
    constexpr char factoryAuthor[] = "Ostrovane";
    constexpr double downloadShare = (double) 0.8f;

    /** Where the old content waits while the new one installs: a hidden sibling. */
    juce::File asideFolderFor (const juce::File& folder)
    {
        return folder.getSiblingFile (".previous-" + folder.getFileName());
    }

    bool moveAside (const juce::File& folder)
    {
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

        if (folder.exists() && ! folder.deleteRecursively())
            return false;

        return aside.moveFileTo (folder);
    }
}

//==============================================================================
class TQFactoryDownload::ImportFactoryJob final : public juce::ThreadPoolJob
{
public:
    ImportFactoryJob (TQFactoryDownload& ownerIn, std::atomic<double>* progressIn)
        : juce::ThreadPoolJob (TQFactoryDownload::jobName), owner (ownerIn), progress (progressIn != nullptr ? *progressIn : ownProgress)
    {
    }

    JobStatus runJob() override
    {
        progress = 0.0;
        const auto& setup = owner.setup;
        const auto part = setup.localFile.getSiblingFile (setup.localFile.getFileName() + ".part");
        setup.localFile.getParentDirectory().createDirectory();
        setup.localFile.deleteFile();
        part.deleteFile();

        switch (download (part))
        {
            case Outcome::stopped:
                part.deleteFile();
                return jobHasFinished;                 // SKIP reports to the panel

            case Outcome::failed:
                part.deleteFile();
                owner.cancelFactoryImport (false);
                progress = 0.0;
                return jobHasFinished;

            case Outcome::arrived:
                break;
        }

        if (! isFactoryArchive (part) || ! part.moveFileTo (setup.localFile))
        {
            part.deleteFile();
            fail (TQPopupType::packImportFailed);
            return jobHasFinished;
        }

        const bool installed = install();
        setup.localFile.deleteFile();

        if (shouldExit())
            return jobHasFinished;

        if (installed)
            owner.postDone (true);
        else
            fail (TQPopupType::packImportFailed);

        return jobHasFinished;
    }

private:
    enum class Outcome { arrived, failed, stopped };

    Outcome download (const juce::File& part)
    {
        const juce::URL url (owner.setup.url);
        int status = 0;
        auto stream = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                 .withConnectionTimeoutMs (owner.setup.connectionTimeoutMs)
                                                 .withNumRedirectsToFollow (5)
                                                 .withStatusCode (&status));

        if (stream == nullptr || (! url.isLocalFile() && status != 200))
            return Outcome::failed;

        const auto total = stream->getTotalLength();

        if (total <= 0)
            return Outcome::failed;                    // without a length nothing proves the archive whole

        juce::FileOutputStream out (part, 16384);

        if (! out.openedOk())
            return Outcome::failed;

        juce::HeapBlock<char> buffer ((size_t) bufferBytes);
        juce::int64 received = 0;

        while (! stream->isExhausted())
        {
            if (shouldExit())
                return Outcome::stopped;

            const int n = stream->read (buffer.get(), bufferBytes);

            if (n <= 0)
                break;

            if (! out.write (buffer.get(), (size_t) n))
                return Outcome::failed;

            received += n;
            progress = (double) juce::jmin (received, total) * downloadShare / (double) total;

            if (received > total)
                return Outcome::failed;
        }

        if (shouldExit())
            return Outcome::stopped;

        out.flush();
        return received == total && out.getStatus().wasOk() ? Outcome::arrived : Outcome::failed;
    }

    /** Replaces the factory content with the archive's; the old content comes back when the
        install fails or is stopped. */
    bool install()
    {
        auto& presets = owner.presets;
        const auto& setup = owner.setup;
        const auto presetsFolder = presets.factoryFolder;
        // The library root of this moment: a move since the download was made takes it along.
        const auto samplesFolder = setup.samplesFolder != juce::File() ? setup.samplesFolder
                                                                       : TQPaths::instance().getFactorySamplesFolder();

        if (! moveAside (presetsFolder))
            return false;

        if (! moveAside (samplesFolder))
        {
            moveBack (presetsFolder);
            return false;
        }

        presetsFolder.createDirectory();
        samplesFolder.createDirectory();
        progress = downloadShare;

        bool ok = setup.installer != nullptr && setup.installer (setup.localFile, *this, progress) && ! shouldExit();

        if (ok)
        {
            presets.updateContent();
            ok = presets.savePreset (juce::String ("F") + emptyPresetName, { 0, 0, 0 }, false);

            if (! ok)
                owner.session.getPopups().addPopupMessage (TQPopupType::presetSystemFailed, {});
        }

        if (ok)
        {
            asideFolderFor (presetsFolder).deleteRecursively();
            asideFolderFor (samplesFolder).deleteRecursively();

            const juce::ScopedLock sl (presets.contentLock);
            presets.factoryPresets.insert (juce::String ("F") + emptyPresetName);
        }
        else
        {
            moveBack (presetsFolder);
            moveBack (samplesFolder);
            presets.updateContent();
        }

        progress = ok ? 1.0 : 0.0;
        return ok;
    }

    void fail (TQPopupType popup)
    {
        owner.session.getPopups().addPopupMessage (popup, {});
        owner.postDone (false);
        progress = 0.0;
    }

    TQFactoryDownload& owner;
    std::atomic<double> ownProgress { 0.0 };
    std::atomic<double>& progress;
};

//==============================================================================
TQFactoryDownload::TQFactoryDownload (TQPresetManager& presetsIn, TQSession& sessionIn, Setup setupIn)
    : presets (presetsIn), session (sessionIn), setup (std::move (setupIn))
{
    if (setup.installer == nullptr)
        setup.installer = [&p = presets] (const juce::File& archive, juce::ThreadPoolJob& job, std::atomic<double>& progress)
        {
            return p.installFactoryArchive (archive, job, progress);
        };
}

TQFactoryDownload::~TQFactoryDownload()
{
    *alive = false;
    session.getThreadPool().cancelJobsNamed (jobName);
}

void TQFactoryDownload::importFactory (std::atomic<double>* progress)
{
    session.getThreadPool().addJob (new ImportFactoryJob (*this, progress), true);
}

void TQFactoryDownload::cancelFactoryImport (bool skip)
{
    if (skip)
    {
        auto& pool = session.getThreadPool();

        // The job stops at its next read or install step; the bound only guards a job that hangs.
        for (int attempt = 0; attempt < 30 && pool.getNumJobs() > 0 && ! pool.cancelJobsNamed (jobName, 1); ++attempt)
        {
        }

        presets.offerFactoryContent = false;
        presets.saveContent (presets.libraryFile);
    }
    else
    {
        session.getPopups().addPopupMessage (TQPopupType::factoryDownloadFailed, {});
    }

    postDone (false);
    presets.importProgress = 0.0;
}

void TQFactoryDownload::postDone (bool ok)
{
    juce::MessageManager::callAsync ([token = alive, &p = presets, ok]
    {
        if (*token && p.factoryImportDoneCallback)
            p.factoryImportDoneCallback (ok);
    });
}

bool TQFactoryDownload::isFactoryArchive (const juce::File& archive)
{
    try
    {
        auto zip = tqk::ZipReader::open (archive.createInputStream());

        if (zip == nullptr)
            return false;

        const int entry = zip->findEntry (packIndexFileName);

        if (entry < 0)
            return false;

        auto stream = zip->createEntryStream (entry);

        if (stream == nullptr || stream->getTotalLength() > 64 * 1024 * 1024)
            return false;

        juce::MemoryBlock index;
        stream->readIntoMemoryBlock (index);

        if (! stream->isComplete())
            return false;

        juce::MemoryInputStream in (index, false);
        tqk::Reader reader (in);
        return reader.readOr (packNameId, juce::String()) == factorySoundsetName
            && reader.readOr (packAuthorId, juce::String()) == factoryAuthor;
    }
    catch (const std::exception&)
    {
        return false;
    }
}
