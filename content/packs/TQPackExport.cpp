/*
 * Exporting starts on the message thread, where exportPack() copies the pack out of the catalogue
 * and queues a job that works on its own copies. The job walks the presets, numbers each sample
 * file the first time a preset names it, and collects zip entries along with the index lists. The
 * index goes through a staging file into the zip, and the finished archive replaces the target in
 * one move. The job and the part share an atomic progress value and a count of live jobs; a timer
 * turns the first into the plain double that the popup reads.
 */
#include "TQPackExport.h"

#include "TQDocumentFile.h"
#include "TQLibraryUse.h"
#include "TQPackArchive.h"
#include "TQPaths.h"
#include "TQPresetFolders.h"
#include "TQPopupRelay.h"
#include "TQRegularFileInput.h"
#include "TQSamplePath.h"
#include "TQSession.h"
#include "TQTrackState.h"
#include "tqkReader.h"
#include "tqkWriter.h"
#include "tqkZip.h"

#include <map>

//==============================================================================
/** A sample encoded as FLAC into a temporary file when the zip writer opens its entry;
    isOpen is false when it cannot be read (also when it is no regular file) or encoded. */
class TQPackExport::FlacStream final : public juce::InputStream
{
public:
    // Each early return leaves `in` null, and the overrides below then behave as an empty,
    // exhausted stream.
    explicit FlacStream (const juce::File& source)
    {
        auto stream = TQRegularFileInput::open (source, TQRegularFileInput::maxAudioFileBytes);

        if (stream == nullptr)
            return;

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

        if (reader == nullptr)
            return;

        temp = juce::File::createTempFile (".flac");
        juce::FlacAudioFormat flac;
        // FLAC is written at 16 or 24 bits here: a 32-bit float source becomes 24, while a 20-bit
        // or an 8-bit one becomes 16.
        const int bits = reader->bitsPerSample > 20 ? 24 : 16;
        bool ok = false;

        {
            // The writer finishes the FLAC stream and flushes the file when it is destroyed, so
            // this block must end before the file is opened for reading. If no writer is made, the
            // unique_ptr still owns the stream and closes it.
            auto out = std::make_unique<juce::FileOutputStream> (temp, 16384);

            if (out->openedOk())
            {
                std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (out.get(), reader->sampleRate,
                                                                 (unsigned int) reader->numChannels, bits, {}, 5));

                if (writer != nullptr)
                {
                    out.release();   // the writer owns it now
                    ok = writer->writeFromAudioReader (*reader, 0, reader->lengthInSamples);
                }
            }
        }

        // A null result, when the file cannot be reopened, counts as a failed encoding too.
        if (ok)
            in = temp.createInputStream();
    }

    ~FlacStream() override
    {
        // The stream is closed before the file is deleted, because Windows does not delete a file
        // that is open.
        in.reset();

        // `temp` is still the empty File when the source could not be opened or no format could
        // read it.
        if (temp != juce::File())
            temp.deleteFile();
    }

    bool isOpen() const noexcept                { return in != nullptr; }

    juce::int64 getTotalLength() override       { return in != nullptr ? in->getTotalLength() : 0; }
    bool isExhausted() override                 { return in == nullptr || in->isExhausted(); }
    int read (void* d, int n) override          { return in != nullptr ? in->read (d, n) : 0; }
    juce::int64 getPosition() override          { return in != nullptr ? in->getPosition() : 0; }
    bool setPosition (juce::int64 p) override   { return in != nullptr && in->setPosition (p); }

private:
    juce::File temp;
    std::unique_ptr<juce::FileInputStream> in;
};

//==============================================================================
class TQPackExport::Job : public juce::ThreadPoolJob
{
public:
    // `progress` is a reference into the object that `state` holds, so `state` has to be declared,
    // and thus initialised, before it. The library claim is taken here, when the job is queued,
    // and not when it starts to run.
    Job (std::shared_ptr<TQPopupRelay> relay, Pack p, const juce::File& imageCache, const juce::File& presetsRoot,
         juce::File t, std::shared_ptr<Progress> prog, bool flac, std::function<void()> done, double* shown)
        : juce::ThreadPoolJob ("export-pack"), popups (std::move (relay)), pack (std::move (p)), imageCacheFolder (imageCache),
          folders (presetsRoot), target (std::move (t)), state (std::move (prog)), progress (state->value),
          convertToFlac (flac), onDone (std::move (done)), shownProgress (shown),
          libraryClaim (TQLibraryUse::beginJob())
    {
        // Counted from construction, so that a job still waiting in the pool keeps the timer
        // going; the destructor counts it off, whether or not the job ever ran.
        ++state->running;
    }

    ~Job() override   { --state->running; }

    JobStatus runJob() override
    {
        // The value is shared by the jobs of this part, so a job that waited behind another clears
        // what that one left.
        progress.store (0.0);
        popups->addPopupMessage (TQPopupType::packExportProgress, {}, {}, shownProgress);

        // An exception ends in the same popup as a plain failure, so the steps after this block
        // (giving up the claim, the callback, removing the progress popup) run in either case.
        try
        {
            // While the library root moves, its samples may be gone from where the presets name them.
            if (libraryClaim == nullptr || ! write())
                popups->addPopupMessage (TQPopupType::packExportFailed, {});
        }
        catch (const std::exception&)
        {
            popups->addPopupMessage (TQPopupType::packExportFailed, {});
        }

        // The samples are read for the last time inside write(), so the library may move again
        // before the caller is called back.
        libraryClaim.reset();

        // The caller's callback only while the export that it was given to is still there.
        if (onDone)
            popups->whileAttached (onDone);

        popups->removePopupMessage (TQPopupType::packExportProgress, 0);
        return jobHasFinished;
    }

private:
    struct Sample
    {
        juce::String name;      // as listed in the index
        juce::File file;
    };

    // Returns false at the first step that fails. The presets are gathered before the lists of the
    // index are written, the index is closed before it becomes an entry, and the archive is closed
    // before it is moved.
    bool write()
    {
        // The archive is written beside the target and moved over it once whole: a failed
        // export leaves the file that was there as it was.
        juce::TemporaryFile written (target);
        auto out = std::make_unique<juce::FileOutputStream> (written.getFile(), 32768);
        const auto staging = stagingFileFor (pack.name);

        // An old staging file is removed first because juce::FileOutputStream appends to a file
        // that exists: a new index would land behind the old one.
        if (! out->openedOk() || (staging.exists() && ! staging.deleteFile()) || ! staging.create().wasOk())
            return false;

        tqk::ZipWriter zip;
        namespace Ids = TQPackArchive::Ids;

        {
            // The end of this block closes the stream, so that the whole index is on disk before
            // the staging file is added to the zip.
            juce::FileOutputStream indexOut (staging, 16384);

            if (! indexOut.openedOk())
                return false;

            tqk::Writer w (indexOut);
            w.write (Ids::version, TQPackArchive::formatVersion);
            w.write (Ids::name, pack.name);
            w.write (Ids::author, pack.author);
            w.write (Ids::description, pack.description);

            // The name is cleaned, then looked for in the image cache; a pack without a cached
            // image is exported without one.
            const auto imageName = TQPresetFolders::itemNameFrom (pack.image.first);
            const auto imageFile = imageCacheFolder.getChildFile (imageName + ".png");

            if (imageName.isNotEmpty() && imageFile.isAChildOf (imageCacheFolder) && imageFile.existsAsFile())
            {
                zip.addFile (imageFile, imageFile.getFileName());
                // The index holds the name without its extension; importImage() appends ".png"
                // again to find the entry.
                w.write (Ids::image, imageName);
            }

            std::vector<TQPackArchive::PresetItem> items;

            // This loop fills both `items` and `samples`, so neither list can be written to the
            // index before it has ended.
            for (auto& key : pack.presetKeys)
                exportPreset (key, items, zip);

            w.writeList (Ids::presets, [&items] (size_t i) { return items[i]; }, items.size());
            // The count is a 16-bit field and is capped: 70000 items would be written as 65535,
            // not wrapped round to 4464.
            w.write (Ids::presetCount, (std::uint16_t) juce::jmin<size_t> (items.size(), 65535));

            std::vector<juce::String> names;

            // The order of this list is the numbering: a track with sample number 3 means
            // names[2].
            for (auto& s : samples)
                names.push_back (s.name);

            w.write (Ids::samples, names);

            if (! w.finish())
                return false;
        }

        zip.addFile (staging, packIndexFileName);

        if (! zip.writeToStream (*out, progress))
            return false;

        // The status is read after the flush, so that a full disk shows up here and not after the
        // old file is gone. The stream is then closed, since Windows cannot move an open file.
        out->flush();
        const bool whole = out->getStatus().wasOk();
        out.reset();
        return whole && written.overwriteTargetFileWithTemporary();
    }

    /** One preset: its samples not listed yet, then the preset file, numbered by its item. */
    void exportPreset (const juce::String& key, std::vector<TQPackArchive::PresetItem>& items, tqk::ZipWriter& zip)
    {
        const auto file = folders.getPresetFile (key);

        if (file == juce::File() || ! file.existsAsFile())
            return;

        // The paths of the eight tracks are read before anything is added, so a preset that throws
        // halfway leaves the items, the samples and the zip untouched.
        std::array<juce::String, 8> paths;

        try
        {
            const auto in = TQRegularFileInput::open (file, maxDocumentFileBytes);

            if (in == nullptr)
                return;

            tqk::Reader r (*in);

            for (size_t t = 0; t < 8; ++t)
                paths[t] = r.openContainer (TQPackArchive::trackIds[t]).readOr<juce::String> (TQPackArchive::Ids::samplePath, {});
        }
        catch (const std::exception&)
        {
            return;   // a damaged preset is left out; the others are exported
        }

        // A 0 stands for a track without a sample; it stays 0 for an empty path and for a sample
        // that cannot be listed.
        std::array<std::uint16_t, 8> numbers {};
        std::vector<int> added;   // list positions of the samples this preset lists first

        // A pack's preset names its samples as a load would: below the library or the pack's folder.
        const TQTrackState::PackSampleScope sampleScope (key, file);

        for (size_t t = 0; t < 8; ++t)
            if (paths[t].isNotEmpty())
                numbers[t] = sampleNumberFor (paths[t], added);

        // Taken before the item is added, so it is the position that the new item gets and the
        // number in its entry name.
        const int k = (int) items.size();
        items.emplace_back (file.getFileNameWithoutExtension(), numbers[0], numbers[1], numbers[2], numbers[3],
                            numbers[4], numbers[5], numbers[6], numbers[7]);

        // These are positions from 0, while the items hold numbers from 1: the first sample has
        // number 1 in the item and the entry name for 0. The import counts entries in the same
        // way.
        for (const int o : added)
        {
            const auto& s = samples[(size_t) o];

            if (convertToFlac)
            {
                // A copy, because the lambda runs later, when the zip is written, and `s` refers
                // into a vector that grows with the following presets.
                const auto source = s.file;
                // A sample that cannot be read or encoded fails the export.
                zip.addEntry ([source]() -> std::unique_ptr<juce::InputStream>
                              {
                                  auto flac = std::make_unique<FlacStream> (source);
                                  return flac->isOpen() ? std::move (flac) : nullptr;
                              },
                              TQPackArchive::sampleEntryName (o), source.getLastModificationTime().toMilliseconds());
            }
            else
            {
                zip.addFile (s.file, TQPackArchive::sampleEntryName (o));
            }
        }

        zip.addFile (file, TQPackArchive::presetEntryName (k));
    }

    /** The sample's number in the list (from 1); 0 when its file is missing. A file listed
        already keeps its number; another file of a listed name gets a bracketed name. */
    std::uint16_t sampleNumberFor (const juce::String& path, std::vector<int>& added)
    {
        const auto ref = TQSamplePath::fileFromLibraryPath (path);
        const juce::File file (ref.fullPath);

        if (ref.fullPath.isEmpty() || ! file.existsAsFile())
        {
            popups->addPopupMessage (TQPopupType::packExportMissingSamples, path);
            return 0;
        }

        // Found by full path, so a sample used by several presets, or by several tracks of one, is
        // stored once.
        if (auto found = byFile.find (file.getFullPathName()); found != byFile.end())
            return found->second;

        // 65535 is the highest number that an item can hold; one more would wrap to 0.
        if (samples.size() >= 65535)
            return 0;

        auto name = file.getFileName();

        if (convertToFlac)
            name = file.getFileNameWithoutExtension() + ".flac";

        // The bracket is always put on the original base name, so a third "kick.wav" becomes "kick
        // (3).wav" and not "kick (2) (3).wav".
        const auto base = juce::File (name).getFileNameWithoutExtension();
        const auto ext = juce::File (name).getFileExtension();

        // Conversion can make names collide that differed before: "kick.wav" and "kick.aif" both
        // become "kick.flac", and the second is listed as "kick (2).flac".
        for (int n = 2; std::any_of (samples.begin(), samples.end(), [&name] (const Sample& s) { return s.name == name; }); ++n)
            name = base + " (" + juce::String (n) + ")" + ext;

        // The position is taken before the push and the number after it, which makes the number
        // one higher than the position.
        added.push_back ((int) samples.size());
        samples.push_back ({ name, file });
        const auto number = (std::uint16_t) samples.size();
        byFile[file.getFullPathName()] = number;
        return number;
    }

    const std::shared_ptr<TQPopupRelay> popups;   // the job may outlive the session
    const Pack pack;
    const juce::File imageCacheFolder;
    const TQPresetFolders folders;   // its own copy: the job may outlive the catalogue
    const juce::File target;
    const std::shared_ptr<Progress> state;
    std::atomic<double>& progress;
    const bool convertToFlac;
    const std::function<void()> onDone;
    // Only handed on to the popup. The job itself writes `progress`, and the timer copies that
    // value over on the message thread.
    double* shownProgress;
    TQLibraryUse::Token libraryClaim;   // null: the library is being moved, or the export has ended

    std::vector<Sample> samples;
    std::map<juce::String, std::uint16_t> byFile;
};

//==============================================================================
TQPackExport::TQPackExport (TQSessionServices& s, const TQPresetCatalogue& c, const TQPresetFolders& f)
    : session (s), catalogue (c), folders (f), popups (TQPopupRelay::create (s.getPopups()))
{
}

TQPackExport::~TQPackExport()
{
    stopTimer();
    // Jobs may still be queued or running; they share the relay, and their callbacks run only
    // while it is attached.
    popups->detach();
}

// A cleaned name of "Dub" gives "_ostv_Dub_pack". Should the result not lie below the temporary
// folder, a fixed name is used instead.
juce::File TQPackExport::stagingFileFor (const juce::String& packName)
{
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto safe = juce::File::createLegalFileName (TQPresetFolders::itemNameFrom (packName));
    const auto staging = temp.getChildFile ("_ostv_" + safe + "_pack");
    return staging.isAChildOf (temp) ? staging : temp.getChildFile ("_ostv_pack");
}

void TQPackExport::exportPack (const juce::String& packName, const juce::File& target, std::function<void()> onDone,
                               bool convertToFlac)
{
    // The job owns this copy, so the catalogue may change while the export runs.
    auto copy = catalogue.copyPack (packName);

    if (! copy || target.isDirectory() || ! target.getParentDirectory().createDirectory().wasOk())
    {
        session.getPopups().addPopupMessage (TQPopupType::packExportFailed, {});
        return;
    }

    // Both values are cleared before the job exists, so the popup does not open on the end value
    // of the previous export.
    shownProgress = 0.0;
    state->value.store (0.0);
    startTimerHz (20);

    // The job builds its own preset folders from the parent of the factory folder. The final
    // `true` lets the pool delete the job, which is also what lowers the running count.
    session.getThreadPool().addJob (new Job (popups, std::move (*copy), folders.imageCacheFolder,
                                             folders.factoryFolder.getParentDirectory(), target, state, convertToFlac,
                                             std::move (onDone), &shownProgress),
                                    true);
}

void TQPackExport::timerCallback()
{
    // Copied before the count is checked, so the final value still reaches the popup on the tick
    // that stops the timer.
    shownProgress = state->value.load();

    if (state->running.load() == 0)
        stopTimer();
}
