/*
 * Tests the download and installation of the factory sound pack against a loopback server.
 * makeArchive() builds a small pack in memory, and the server sends it whole, cut short, slowly or
 * with an error status. The fixture's start() runs the download, by default with a small installer
 * in place of the real import. Results reach the listener through the message loop, so the tests
 * pump that loop and then compare the reported result, the progress and the files on disk. Two
 * tests install the archive that a local build wrote and are skipped when the address is not a
 * file.
 */
#include "TQAudioFixtures.h"
#include "TQFactoryDownload.h"
#include "TQFactorySoundSet.h"
#include "TQPaths.h"
#include "TQPresetImportWatch.h"
#include "TQMessageLoop.h"
#include "TQPresetLibraryWriter.h"
#include "TQProcessor.h"
#include "TQTestPopups.h"
#include "tqkZip.h"
#include "TQFactoryContents.h"
#include "TQLoopbackServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace
{
using tqtest::LoopbackServer;

/** A small pack archive: an index with the given name and author, presets and samples. */
juce::MemoryBlock makeArchive (const juce::String& name, const juce::String& author, int numPresets = 3, int padBytes = 0)
{
    // One scratch file serves all presets in turn: each is written, read back into memory and then
    // overwritten by the next.
    const auto scratch = juce::File::createTempFile (".tqp");
    std::vector<juce::MemoryBlock> presets;

    for (int i = 0; i < numPresets; ++i)
    {
        tqtest::PresetContent content;
        // The first tag makes the presets differ: preset 0 gets { 1, 0, 0 } and preset 2 gets { 3,
        // 0, 0 }.
        content.tags = { (std::uint8_t) (1 + i), 0, 0 };
        tqtest::PresetLibraryWriter::writePreset (scratch, content);
        juce::MemoryBlock b;
        scratch.loadFileAsData (b);
        presets.push_back (b);
    }

    scratch.deleteFile();

    juce::MemoryOutputStream indexStream;
    {
        tqk::Writer w (indexStream);
        w.write (0x76D28A1A, (std::uint8_t) 1);
        w.write (0x8D39BDE6, name);
        w.write (0x4F7ABA56, author);
        // One row for each preset, named "Groove 0", "Groove 1" and so on, so the list's length
        // follows numPresets.
        w.writeList (0x35713697, [] (size_t i) { return std::make_tuple ("Groove " + juce::String ((int) i), (std::uint16_t) 1,
                                                                          (std::uint16_t) 0, (std::uint16_t) 0, (std::uint16_t) 0,
                                                                          (std::uint16_t) 0, (std::uint16_t) 0, (std::uint16_t) 0,
                                                                          (std::uint16_t) 0); }, presets.size());
        // The index calls the sound "Kick 01.wav" while the archive stores it as "_samples/s0".
        // The fixture's install() goes by the entry's name, so there the file becomes s0.wav.
        w.write (0x5C26F3BC, std::vector<juce::String> { "Kick 01.wav" });
        w.finish();
    }

    // Held by shared pointers because the zip writer is given functions that open the data, not
    // the data itself. The streams they make do not copy the bytes, so the blocks have to live as
    // long as those functions.
    auto index = std::make_shared<juce::MemoryBlock> (indexStream.getMemoryBlock());
    // A sound of about 4096 bytes, and more by the padding: 32-bit mono frames after the header.
    const auto wav = juce::File::createTempFile (".wav");
    // Without padding this is 4096 / 4 = 1024 frames; with 1 << 20 bytes of padding it is 1052672
    // / 4 = 263168 frames, which makes a body long enough to interrupt.
    tqtest::writeAudioFile (wav, tqtest::makeClick ((4096 + padBytes) / 4), 44100.0);
    auto sample = std::make_shared<juce::MemoryBlock>();
    wav.loadFileAsData (*sample);
    wav.deleteFile();
    auto files = std::make_shared<std::vector<juce::MemoryBlock>> (presets);
    tqk::ZipWriter zip;
    zip.addEntry ([index] { return std::make_unique<juce::MemoryInputStream> (*index, false); }, "packV4.tqx", 0);
    zip.addEntry ([sample] { return std::make_unique<juce::MemoryInputStream> (*sample, false); }, "_samples/s0", 0);

    for (size_t i = 0; i < files->size(); ++i)
        zip.addEntry ([files, i] { return std::make_unique<juce::MemoryInputStream> ((*files)[i], false); },
                      "_presets/p" + juce::String ((int) i) + ".tqp", 0);

    const auto file = juce::File::createTempFile (".tqpack");
    {
        // The inner scope closes the stream, and so flushes its buffer, before the file is read
        // back.
        juce::FileOutputStream out (file);
        zip.writeToStream (out, (double*) nullptr);
    }

    juce::MemoryBlock data;
    file.loadFileAsData (data);
    file.deleteFile();
    return data;
}

// Name and author both have to match for the pack to count as the factory's: the tests below
// refuse one with another name and one with another author.
juce::MemoryBlock factoryArchive (int padBytes = 0) { return makeArchive (factorySoundsetName, "Ostrovane", 3, padBytes); }

// Gives each test its own preset and sample folders below a temporary folder, seeded with one old
// preset and one old sample. A replaced library has lost both and a kept one still has both, so
// the outcome can be read from the files alone.
struct FactoryDownload : ::testing::Test
{
    void SetUp() override
    {
        presets = std::make_unique<TQPresetManager> (manager, temp.folder.getChildFile ("Presets"));
        presets->addListener (&watch);

        // The old factory content, which only a whole, genuine archive may replace.
        presets->getFactoryFolder().createDirectory();
        samplesFolder.createDirectory();
        presets->getFactoryFolder().getChildFile ("Old.tqp").replaceWithText ("old");
        samplesFolder.getChildFile ("Old.wav").replaceWithText ("old");
    }

    void TearDown() override
    {
        // The download is built on the preset manager and has to go first. The pool then gets up
        // to a minute to finish a "save-library" job before the members are destroyed.
        download.reset();
        tqtest::runMessageLoopUntil ([this] { return ! manager.getThreadPool().hasJobNamed ("save-library"); }, 60000);
    }

    /** The pack import in small: every preset entry into the Factory folder, every sample
        into "Factory Samples", stopping when asked. */
    bool install (const juce::File& archive, juce::ThreadPoolJob& job, std::atomic<double>& progress)
    {
        // Taken before any work, so that a test can tell how far the download alone had moved the
        // progress.
        installStartProgress = progress.load();
        auto zip = tqk::ZipReader::open (archive.createInputStream());

        // The simulated failure comes before the first file is written, so nothing half installed
        // is left by this function itself.
        if (zip == nullptr || ! installerSucceeds)
            return false;

        for (int i = 0; i < zip->getNumEntries(); ++i)
        {
            // Asked before each entry, so a stop takes effect between two files and never inside
            // one.
            if (job.shouldExit())
                return false;

            const auto name = zip->getEntry (i)->name;

            // "_presets/p0.tqp" becomes p0.tqp in the Factory folder and "_samples/s0" becomes
            // s0.wav. The index, packV4.tqx, matches neither prefix and is passed over.
            if (name.startsWith ("_presets/"))
                zip->extractEntry (i, presets->getFactoryFolder().getChildFile (name.fromFirstOccurrenceOf ("/", false, false)));
            else if (name.startsWith ("_samples/"))
                zip->extractEntry (i, samplesFolder.getChildFile (name.fromFirstOccurrenceOf ("/", false, false) + ".wav"));
        }

        progress = 1.0;
        return true;
    }

    /** realImport: the pack import installs it into the library's own "Factory Samples". */
    void start (const juce::String& url, bool realImport = false, int timeoutMs = 5000)
    {
        TQFactoryDownload::Setup setup;
        setup.url = url;
        setup.localFile = temp.folder.getChildFile ("Tactera 4 - Factory Soundset.tqpack");
        setup.connectionTimeoutMs = timeoutMs;

        // With realImport both fields keep the defaults of Setup, so the download uses its own
        // installer and finds the samples folder itself.
        if (! realImport)
        {
            setup.samplesFolder = samplesFolder;
            setup.installer = [this] (const juce::File& a, juce::ThreadPoolJob& j, std::atomic<double>& p) { return install (a, j, p); };
        }

        // In a test that calls start() repeatedly, the assignment destroys the previous download
        // before importFactory() adds the new job, so ending the old one cannot touch the new job,
        // which has the same name.
        download = std::make_unique<TQFactoryDownload> (*presets, manager, setup);
        download->importFactory();
    }

    void waitForResult()
    {
        // Waits for the report and for the job to leave the pool, since either may come first; the
        // extra 50 ms lets messages still queued be delivered. A failed ASSERT returns from this
        // helper only, and the calling test goes on.
        ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return ! watch.results.empty() && ! manager.getThreadPool().hasJobNamed (TQFactoryDownload::jobName); }, 30000));
        tqtest::runMessageLoopFor (50);
    }

    bool oldContentKept() const
    {
        // The third condition catches a mixture: the old files still there, but a preset of the
        // new pack beside them.
        return presets->getFactoryFolder().getChildFile ("Old.tqp").existsAsFile() && samplesFolder.getChildFile ("Old.wav").existsAsFile()
            && ! presets->getFactoryFolder().getChildFile ("p0.tqp").exists();
    }

    bool popupShown (TQPopupType type)
    {
        const auto& messages = tqtest::popupMessages (manager);

        // Starts at popupsBefore, because the manager's message list keeps growing through a test
        // and older entries must not count.
        for (int i = popupsBefore; i < messages.size(); ++i)
            if (messages[i].type == type)
                return true;
        return false;
    }

    // Members are destroyed in reverse order, so the order here matters: the download goes before
    // the preset manager, and both go before the processor whose manager they use.
    tqtest::TempFolder temp;
    TQProcessor processor;
    TQManager& manager = processor.getManager();
    tqtest::PresetImportWatch watch;   // outlives the preset manager
    std::unique_ptr<TQPresetManager> presets;
    std::unique_ptr<TQFactoryDownload> download;
    juce::File samplesFolder = temp.folder.getChildFile ("Factory Samples");
    // Atomic because the installer sets it on a pool thread while the test reads it on the message
    // thread. A value still at -1 means that install() never ran.
    std::atomic<double> installStartProgress { -1.0 };
    bool installerSucceeds = true;
    int popupsBefore = 0;
};

TEST_F (FactoryDownload, AWholeFactoryArchiveReplacesTheOldContent)
{
    LoopbackServer server (200, factoryArchive());
    start (server.url());
    waitForResult();

    EXPECT_EQ (watch.results, std::vector<bool> { true });
    // The download fills the first 0.8 of the progress and the import the rest. The cast matters:
    // 0.8f widened to double is about 0.800000012, too far from 0.8 for this comparison.
    EXPECT_DOUBLE_EQ (installStartProgress.load(), (double) 0.8f);
    EXPECT_DOUBLE_EQ (presets->getImportProgress(), 1.0);
    EXPECT_FALSE (presets->getFactoryFolder().getChildFile ("Old.tqp").exists());
    EXPECT_TRUE (presets->getFactoryFolder().getChildFile ("p2.tqp").existsAsFile());
    // The archive holds only p0, p1 and p2, so Empty.tqp has to be made on this side after the
    // install.
    EXPECT_TRUE (presets->getFactoryFolder().getChildFile ("Empty.tqp").existsAsFile());
    EXPECT_TRUE (samplesFolder.getChildFile ("s0.wav").existsAsFile());
    EXPECT_FALSE (temp.folder.getChildFile ("Tactera 4 - Factory Soundset.tqpack").exists());
    EXPECT_EQ (temp.folder.findChildFiles (juce::File::findDirectories, true, ".previous-*", juce::File::FollowSymlinks::no).size(), 0);
}

TEST_F (FactoryDownload, ADownloadMadeBeforeALibraryMoveReplacesTheSamplesAtTheNewRoot)
{
    const auto previousRoot = TQPaths::instance().getLibraryRoot();
    const auto oldRoot = temp.folder.getChildFile ("Old/Tactera 4"), newRoot = temp.folder.getChildFile ("New/Tactera 4");
    oldRoot.getChildFile ("Factory Samples").createDirectory();
    newRoot.getChildFile ("Factory Samples").createDirectory();
    oldRoot.getChildFile ("Factory Samples/Left.wav").replaceWithText ("not the library's any more");
    newRoot.getChildFile ("Factory Samples/Moved.wav").replaceWithText ("moved");
    TQPaths::instance().setLibraryRoot (oldRoot);

    // The download is made at the old root and runs after the move; the installer puts the
    // samples where the pack import puts them, below the root in use.
    LoopbackServer server (200, factoryArchive());
    // The setup's samplesFolder is left unset on purpose: the download has to work out the folder
    // itself, and must do so when the job runs, not when it is constructed.
    TQFactoryDownload::Setup setup;
    setup.url = server.url();
    setup.localFile = temp.folder.getChildFile ("Tactera 4 - Factory Soundset.tqpack");
    setup.connectionTimeoutMs = 5000;
    setup.installer = [this] (const juce::File& a, juce::ThreadPoolJob& j, std::atomic<double>& p)
    {
        samplesFolder = TQPaths::instance().getFactorySamplesFolder();
        return install (a, j, p);
    };
    download = std::make_unique<TQFactoryDownload> (*presets, manager, setup);

    // The move falls between construction and start, which is the order under test. A folder
    // remembered from the constructor would be the one below oldRoot.
    TQPaths::instance().setLibraryRoot (newRoot);
    download->importFactory();
    waitForResult();
    // Restored before the checks, as the paths object is shared by the whole process and newRoot
    // lies in a folder that goes away with the fixture. A timeout in waitForResult() does not skip
    // this line.
    TQPaths::instance().setLibraryRoot (previousRoot);

    EXPECT_EQ (watch.results, std::vector<bool> { true });
    EXPECT_TRUE (newRoot.getChildFile ("Factory Samples/s0.wav").existsAsFile());
    EXPECT_FALSE (newRoot.getChildFile ("Factory Samples/Moved.wav").exists());   // replaced, not installed beside
    EXPECT_EQ (oldRoot.getChildFile ("Factory Samples/Left.wav").loadFileAsString(), "not the library's any more");
    EXPECT_EQ (temp.folder.findChildFiles (juce::File::findDirectories, true, ".previous-*", juce::File::FollowSymlinks::no).size(), 0);
}

TEST_F (FactoryDownload, EveryFailureKeepsTheOldContentAndReportsFalse)
{
    // sent is the number of body bytes the server really sends, -1 for all of them, and installs
    // is what the installer reports. The popup depends on the stage: a broken transfer gives
    // factoryDownloadFailed, while a fully received archive that is refused or not installed gives
    // packImportFailed.
    struct Case { const char* what; int status; juce::MemoryBlock body; juce::int64 sent; bool installs; TQPopupType popup; };
    const auto archive = factoryArchive();
    const Case cases[] = {
        { "short body", 200, archive, (juce::int64) archive.getSize() - 100, true, TQPopupType::factoryDownloadFailed },
        { "404", 404, archive, -1, true, TQPopupType::factoryDownloadFailed },
        { "another pack", 200, makeArchive ("Other Pack", "Ostrovane"), -1, true, TQPopupType::packImportFailed },
        { "failed install", 200, archive, -1, false, TQPopupType::packImportFailed },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        watch.results.clear();
        // Counted anew for each case. The second case expects the same popup type as the first and
        // would otherwise pass on the first one's message.
        popupsBefore = tqtest::popupMessages (manager).size();
        installerSucceeds = c.installs;
        LoopbackServer server (c.status, c.body, c.sent);
        start (server.url());
        waitForResult();

        EXPECT_EQ (watch.results, std::vector<bool> { false });
        EXPECT_TRUE (popupShown (c.popup));
        EXPECT_TRUE (oldContentKept());
        EXPECT_DOUBLE_EQ (presets->getImportProgress(), 0.0);
        // The trailing star also finds temporary siblings of the archive, so neither the download
        // nor a partial copy may stay behind.
        EXPECT_EQ (temp.folder.findChildFiles (juce::File::findFiles, false, "*.tqpack*").size(), 0);
    }
}

TEST_F (FactoryDownload, SkipDuringTheDownloadStopsTheJobByNameAndKeepsTheOldContent)
{
    // More than 4 MiB, sent in pieces with a pause of 10 ms, keeps the transfer running long
    // enough to be skipped in the middle.
    LoopbackServer server (200, factoryArchive (4 << 20), -1, 10);
    start (server.url());

    // Progress above zero shows that the body is arriving, and a value of at most 0.8 shows that
    // the import has not begun to add its share.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return presets->getImportProgress() > 0.0; }, 20000));
    EXPECT_LE (presets->getImportProgress(), 0.8);

    download->cancelFactoryImport (true);
    EXPECT_FALSE (manager.getThreadPool().hasJobNamed (TQFactoryDownload::jobName));
    // The job is gone as soon as the cancel returns, but its result is reported through the
    // message loop, which has to run before the listener can know.
    tqtest::settleUntil ([&] { return (watch.results) == (std::vector<bool> { false }); });

    EXPECT_EQ (watch.results, std::vector<bool> { false });
    EXPECT_FALSE (presets->isFactoryContentOffered());
    EXPECT_DOUBLE_EQ (presets->getImportProgress(), 0.0);
    EXPECT_TRUE (oldContentKept());
    EXPECT_EQ (temp.folder.findChildFiles (juce::File::findFiles, false, "*.tqpack*").size(), 0);
}

TEST_F (FactoryDownload, SkipAndCloseStopASlowOrStalledDownloadAtOnce)
{
    // The stall timeout is far longer than the test waits: only the stop can end these.
    struct Case { const char* what; juce::int64 sent; int trickleMs, chunk; bool hold, close; };
    // The stalled cases send 64 * 1024 = 65536 bytes and then hold the connection open. The slow
    // ones send 1024 bytes each second, so a body of more than 1 MiB would need over 1000 seconds
    // to finish by itself.
    const Case cases[] = {
        { "stalled mid-body, SKIP",  64 * 1024, 0,    0,    true,  false },
        { "stalled mid-body, close", 64 * 1024, 0,    0,    true,  true },
        { "1 KB/s, SKIP",            -1,        1000, 1024, false, false },
        { "1 KB/s, close",           -1,        1000, 1024, false, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        watch.results.clear();
        LoopbackServer server (200, factoryArchive (1 << 20), c.sent, c.trickleMs, c.chunk, c.hold);
        start (server.url(), false, 60000);
        ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return presets->getImportProgress() > 0.0; }, 20000));

        // Each waits for the job only its short bound; the job is gone when it returns.
        const auto before = juce::Time::getMillisecondCounterHiRes();

        // Both ways must end the job, but they differ in what is heard of it: a skip reports one
        // false, while destroying the download reports nothing.
        if (c.close)
            download.reset();
        else
            download->cancelFactoryImport (true);

        const auto took = juce::Time::getMillisecondCounterHiRes() - before;
        EXPECT_FALSE (manager.getThreadPool().hasJobNamed (TQFactoryDownload::jobName));
        EXPECT_LT (took, 2000.0);   // generous for a loaded machine; a poll between reads is 20 ms

        // A message posted now runs after those already queued. Once it has run, a report sent
        // during the stop would have arrived too, so an empty list in the close cases really means
        // silence.
        bool flushed = false;
        juce::MessageManager::callAsync ([&flushed] { flushed = true; });
        ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return flushed; }, 5000));

        EXPECT_EQ (watch.results, c.close ? std::vector<bool>() : std::vector<bool> { false });
        EXPECT_TRUE (oldContentKept());
        EXPECT_EQ (temp.folder.findChildFiles (juce::File::findFiles, false, "*.tqpack*").size(), 0);
    }
}

TEST_F (FactoryDownload, ClosingWaitsForAnInstallBusyInOneLongEntry)
{
    // One entry that takes far longer than a stop's short bound: the job still works on the
    // preset manager and its progress when the bound is over.
    std::atomic<bool> inEntry { false }, returned { false };
    LoopbackServer server (200, factoryArchive());
    TQFactoryDownload::Setup setup;
    setup.url = server.url();
    setup.localFile = temp.folder.getChildFile ("Tactera 4 - Factory Soundset.tqpack");
    setup.samplesFolder = samplesFolder;
    setup.installer = [&] (const juce::File&, juce::ThreadPoolJob& job, std::atomic<double>& progress)
    {
        inEntry = true;

        while (! job.shouldExit())
            juce::Thread::sleep (1);

        // Works on for four times the stop's bound after being told to exit. A destructor that
        // gave up after one bound would return while this function still uses the preset manager.
        juce::Thread::sleep (4 * TQFactoryDownload::stopWaitMs);
        progress = 0.5;
        presets->getFactoryFolder();
        returned = true;
        return false;
    };
    download = std::make_unique<TQFactoryDownload> (*presets, manager, setup);
    download->importFactory();
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return inEntry.load(); }, 20000));

    download.reset();

    // Set as the installer's last act, so finding it true directly after the reset shows that the
    // destructor waited for the whole function.
    EXPECT_TRUE (returned.load());
    EXPECT_FALSE (manager.getThreadPool().hasJobNamed (TQFactoryDownload::jobName));
    tqtest::runMessageLoopFor (50);
    EXPECT_TRUE (oldContentKept());
}

TEST_F (FactoryDownload, TheCatalogueIsRescannedOnTheMessageThread)
{
    // The installer lets the test know when it is done; while the message thread then holds
    // the catalogue's lock, a rescan on the pool thread could not finish the job.
    std::atomic<bool> installed { false };
    LoopbackServer server (200, factoryArchive());
    TQFactoryDownload::Setup setup;
    setup.url = server.url();
    setup.localFile = temp.folder.getChildFile ("Tactera 4 - Factory Soundset.tqpack");
    setup.samplesFolder = samplesFolder;
    setup.installer = [this, &installed] (const juce::File& a, juce::ThreadPoolJob& j, std::atomic<double>& p)
    {
        const bool ok = install (a, j, p);
        installed = true;
        return ok;
    };
    download = std::make_unique<TQFactoryDownload> (*presets, manager, setup);
    download->importFactory();

    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return installed.load(); }, 20000));

    // The message thread holds the lock here and does not pump messages. The job can leave the
    // pool only if it hands the rescan over instead of taking the lock itself.
    presets->whileCatalogueLocked ([this]
    {
        // The limit of ten seconds turns a job stuck on the lock into a failed expectation instead
        // of a test that never ends.
        const auto until = juce::Time::getMillisecondCounter() + 10000;

        while (manager.getThreadPool().hasJobNamed (TQFactoryDownload::jobName) && juce::Time::getMillisecondCounter() < until)
            juce::Thread::sleep (2);

        EXPECT_FALSE (manager.getThreadPool().hasJobNamed (TQFactoryDownload::jobName));
    });

    waitForResult();
    EXPECT_EQ (watch.results, std::vector<bool> { true });
    const auto factoryPresets = presets->getFactoryPresets();
    // Catalogue keys of factory presets are an "F" followed by the file's name without its
    // extension: Empty.tqp gives "FEmpty" and p0.tqp gives "Fp0".
    EXPECT_EQ (factoryPresets.count ("FEmpty"), 1u);
    EXPECT_EQ (factoryPresets.count ("Fp0"), 1u);
}

TEST_F (FactoryDownload, SkipWithoutAJobClearsTheOfferAndReportsFalse)
{
    start ("http://127.0.0.1:1/none");   // refused at once
    waitForResult();
    // The refused connection has already reported one false. It is cleared so that the false
    // expected below can come only from the skip.
    watch.results.clear();

    download->cancelFactoryImport (true);
    tqtest::settleUntil ([&] { return (watch.results) == (std::vector<bool> { false }); });

    EXPECT_EQ (watch.results, std::vector<bool> { false });
    EXPECT_FALSE (presets->isFactoryContentOffered());
    EXPECT_TRUE (oldContentKept());
}

TEST_F (FactoryDownload, ALocalBuildInstallsTheArchiveItWroteFromItsFileAddress)
{
    const juce::URL url (factorySoundsetDownloadUrl);

    if (! url.isLocalFile())
        GTEST_SKIP() << "a release address";

    ASSERT_TRUE (url.getLocalFile().existsAsFile()) << url.toString (false);
    const auto factorySamples = TQPaths::instance().getFactorySamplesFolder();
    // Emptied first, so that the number of samples counted below is what this install wrote and
    // not what an earlier run left.
    factorySamples.deleteRecursively();
    start (factorySoundsetDownloadUrl, true);
    waitForResult();
    tqtest::runMessageLoopUntil ([this] { return ! manager.getThreadPool().hasJobNamed ("save-library"); }, 30000);

    EXPECT_EQ (watch.results, std::vector<bool> { true });
    EXPECT_DOUBLE_EQ (presets->getImportProgress(), 1.0);
    EXPECT_EQ (presets->getFactoryFolder().findChildFiles (juce::File::findFiles, false, "*.tqp").size(), TQFactory::factoryFolderFileCount);
    EXPECT_FALSE (presets->getFactoryFolder().getChildFile ("Old.tqp").exists());
    EXPECT_EQ (factorySamples.findChildFiles (juce::File::findFiles, true, "*.wav").size(), tqfactory::totalSamples());
    EXPECT_TRUE (url.getLocalFile().existsAsFile());   // the build's archive is read, never moved

    // The catalogue knows every installed preset.
    EXPECT_EQ ((int) presets->getFactoryPresets().size(), TQFactory::factoryFolderFileCount);
}

TEST (FactoryFirstRun, TheInstalledSetMarksSmartGroovesOfEveryStyleAndSmartRolls)
{
    const juce::URL url (factorySoundsetDownloadUrl);

    if (! url.isLocalFile())
        GTEST_SKIP() << "a release address";

    // A first run: no library yet; the download installs the archive the build wrote.
    tqtest::PresetImportWatch watch;   // outlives the processor, whose preset manager tells it
    TQProcessor processor;
    auto& manager = processor.getManager();
    auto& presets = manager.getPresetManager();
    // The catalogue is loaded in the background, so an empty list of smart presets says something
    // only after the loading is done.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return presets.isContentLoaded(); }, 60000));
    ASSERT_TRUE (presets.getSmartPresets().empty());

    presets.addListener (&watch);
    presets.importFactory();
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return ! watch.results.empty(); }, 120000));
    ASSERT_EQ (watch.results, std::vector<bool> { true });
    // The second manager further down reads the library back from its folder, so the job that
    // saves it has to be finished by then.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return ! manager.getThreadPool().hasJobNamed ("save-library"); }, 60000));

    // Every listed name is installed and marked, and every style has its share.
    const auto smart = presets.getSmartPresets();
    // An equal count together with the check of each key below rules out marks on presets that do
    // not belong to the factory set.
    EXPECT_EQ (smart.size(), TQFactory::smartPresetNames.size());
    std::set<int> genres;

    for (const auto& key : smart)
    {
        EXPECT_TRUE (presets.isFactoryPreset (key)) << key;
        TQPresetManager::Tags tags;
        std::uint8_t level = 0;
        ASSERT_TRUE (presets.readPresetHeader (key, tags, level)) << key;
        genres.insert (tags[0]);
    }

    std::set<int> styles;

    // Built from the content's own list of styles and compared as whole sets, so a style without a
    // smart preset fails the test, and so does a genre that belongs to no style.
    for (const auto& style : tqfactory::styles())
        styles.insert (tqfactory::genreOf (style.genre));

    EXPECT_EQ (genres, styles);

    // The marks are stored: the next start rolls from them too.
    {
        // The Factory folder's parent is the preset folder itself, so this manager starts on the
        // same files as the first and knows the marks only from what was stored.
        TQPresetManager again (manager, presets.getFactoryFolder().getParentDirectory());
        ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return again.isContentLoaded(); }, 60000));
        EXPECT_EQ (again.getSmartPresets(), smart);
    }

    // A SMART roll out of the box gives the empty tracks a pattern.
    auto activeSteps = [&manager]
    {
        int active = 0;

        for (int t = 0; t < 8; ++t)
            for (const auto& step : manager.getTrack (t)->getSteps())
                active += step.active ? 1 : 0;

        return active;
    };

    // Emptied so that the count starts at 0 and each step found active after the roll was set by
    // it.
    for (int t = 0; t < 8; ++t)
        manager.getTrack (t)->erase();

    ASSERT_EQ (activeSteps(), 0);
    manager.randomize (0, false, TQDiceMode::smart, TQGenerationSelection::pattern);
    EXPECT_GT (activeSteps(), 0);
}

TEST_F (FactoryDownload, RecognisesOnlyTheFactoryPack)
{
    const auto file = temp.folder.getChildFile ("a.tqpack");
    file.replaceWithData (factoryArchive().getData(), factoryArchive().getSize());
    EXPECT_TRUE (TQFactoryDownload::isFactoryArchive (file));

    // The right name with a different author: the name alone must not be enough.
    const auto other = makeArchive (factorySoundsetName, "Someone");
    file.replaceWithData (other.getData(), other.getSize());
    EXPECT_FALSE (TQFactoryDownload::isFactoryArchive (file));

    // A file that is no archive at all has to give a plain false as well.
    file.replaceWithText ("not an archive");
    EXPECT_FALSE (TQFactoryDownload::isFactoryArchive (file));
}
} // namespace
