/*
 * Turns preset keys into files and moves preset documents between disk and memory. Reads go
 * through readDocument, which loads the whole file, runs a callback over a tqk::Reader and turns
 * exceptions into a result. rewriteTags instead parses the document as an element tree, so it can
 * change one element and keep the rest. Writes are built in memory first and then handed to
 * writeFileSafely, so a failed serialisation never touches the stored file. Only preloadPreset,
 * followRenamedPreset and retagPreloaded change the read-ahead members; the other readers work on
 * locals or on the caller's variables.
 */
#include "TQPresetFiles.h"

#include "TQDocumentFile.h"
#include "TQSession.h"
#include "TQPopups.h"
#include "TQPresetFolders.h"
#include "TQRenderLock.h"
#include "TQSamplePath.h"
#include "TQTrackState.h"
#include "tqkElementTree.h"
#include "tqkReader.h"
#include "tqkWriter.h"

#include <algorithm>
#include <cmath>

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <cstdio>
#endif

namespace
{
    namespace Ids
    {
        // Both ids are part of the stored format: the readers and writePresetFile must agree on
        // them, and a changed value would no longer match the elements in existing files.
        constexpr std::uint32_t presetTags = 0x0630D5C9;
        constexpr std::uint32_t presetLevel = 0xE3BEF409;
    }

    /** How far reading a preset's document got. */
    enum class Reading { unreadable, damaged, done };

    /** Reads the whole file into data and hands a reader over its bytes to `read`: damaged
        when the reader or `read` rejects the document (by throwing). */
    template <typename Read>
    Reading readDocument (const juce::File& file, juce::MemoryBlock& data, Read&& read)
    {
        // An unreadable file returns before `read` runs, so whatever the callback would have set
        // keeps its old value.
        if (! TQPresetFiles::readWholeFile (file, data))
            return Reading::unreadable;

        try
        {
            // The stream refers to data's bytes without copying them, so data must stay unchanged
            // until the reader is done. It is built inside the try together with the Reader, so a
            // document rejected at its opening counts as damaged too.
            juce::MemoryInputStream in (data, false);
            tqk::Reader r (in);
            read (r);
            return Reading::done;
        }
        catch (const std::exception&)
        {
            return Reading::damaged;
        }
    }

    template <typename Read>
    Reading readDocument (const juce::File& file, Read&& read)
    {
        // For callers that need only what the callback extracts; the bytes are dropped on return.
        juce::MemoryBlock data;
        return readDocument (file, data, std::forward<Read> (read));
    }

    /** The preset's level as stored, at most the highest (which a preset without one has). */
    std::uint8_t levelOf (tqk::Reader& r)
    {
        return juce::jmin (TQGenreIndex::maxLevel, r.readOr<std::uint8_t> (Ids::presetLevel, TQGenreIndex::maxLevel));
    }

}

// Both references are kept, not copied, so the session state and the folders must outlive this
// object.
TQPresetFiles::TQPresetFiles (TQSessionState& m, const TQPresetFolders& f)
    : manager (m), folders (f)
{
}

//==============================================================================
bool TQPresetFiles::moveOver (const juce::File& temporary, const juce::File& target)
{
   #if JUCE_WINDOWS
    // Without the replace flag the call fails when the target exists. Write-through makes it
    // return only once the move has reached the disk. No copy is allowed, so both paths must be on
    // one volume.
    return MoveFileExW (temporary.getFullPathName().toWideCharPointer(),
                        target.getFullPathName().toWideCharPointer(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
   #else
    // POSIX rename swaps in the new file atomically, so the target's name is never missing in
    // between. It fails across file systems, which is why the temporary file has to be a sibling.
    return std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
   #endif
}

bool TQPresetFiles::writeFileSafely (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    return replaceFileSafely (target, write);
}

bool TQPresetFiles::readWholeFile (const juce::File& file, juce::MemoryBlock& data)
{
    return readWholeDocumentFile (file, data);
}

bool TQPresetFiles::readTags (tqk::Reader& r, Tags& tags)
{
    if (! r.readRawIfPresent (Ids::presetTags, tags))
        return false;

    tags = TQGenreIndex::checkedTags (tags);
    return true;
}

//==============================================================================
bool TQPresetFiles::readPresetHeader (const juce::String& key, Tags& tags, std::uint8_t& level) const
{
    return readDocument (folders.getPresetFile (key), [&] (tqk::Reader& r)
    {
        // Starts at zeros because a preset without stored tags is no failure here. The caller's
        // variables are assigned only after the last read that can throw, so a false result leaves
        // both as they were.
        Tags t { 0, 0, 0 };
        r.readRawIfPresent (Ids::presetTags, t);
        t = TQGenreIndex::checkedTags (t);
        level = levelOf (r);
        tags = t;
    }) == Reading::done;
}

bool TQPresetFiles::preloadPreset (const juce::String& key)
{
    // A pack's preset names its samples as a load would: below the library or the pack's folder.
    const auto file = folders.getPresetFile (key);
    // Must be a named local that lives past the read: the sample paths are resolved inside the
    // callback.
    const TQTrackState::PackSampleScope sampleScope (key, file);

    const auto reading = readDocument (file, [&] (tqk::Reader& r)
    {
        // The members are filled as the reading goes on, so callers must go by the return value
        // before using them as a whole preset.
        preloadedPresetKey = key;
        readTags (r, preloadedTags);
        preloadedComplexity = levelOf (r);

        for (size_t i = 0; i < TQTrackState::trackElementIds.size(); ++i)
        {
            auto track = r.openContainer (TQTrackState::trackElementIds[i]);
            preloadedSamples[i] = TQSamplePath::fileFromLibraryPath (track.readOr (TQTrackState::samplePathId, ""));
        }
    });

    // Only damage raises the popup; a file that cannot be read just returns false.
    if (reading == Reading::damaged)
        reportDamaged (key);

    return reading == Reading::done;
}

void TQPresetFiles::followRenamedPreset (const juce::String& oldKey, const juce::String& newKey)
{
    if (preloadedPresetKey == oldKey)
        preloadedPresetKey = newKey;
}

bool TQPresetFiles::retagPreloaded (const juce::String& key, const Tags& tags)
{
    if (key != preloadedPresetKey)
        return false;

    preloadedTags = tags;
    return true;
}

std::optional<TQGenreIndex::Filing> TQPresetFiles::readFiling (const juce::String& key) const
{
    std::optional<TQGenreIndex::Filing> filing;

    const auto reading = readDocument (folders.getPresetFile (key), [&] (tqk::Reader& r)
    {
        Tags tags { 0, 0, 0 };
        r.readRawIfPresent (Ids::presetTags, tags);
        const auto level = levelOf (r);

        // The same checks as a preload: every track's element is there.
        for (auto id : TQTrackState::trackElementIds)
        {
            auto track = r.openContainer (id);
            (void) track.readOr (TQTrackState::samplePathId, "");
        }

        // Set last, so an exception at any earlier element leaves the result empty.
        filing = TQGenreIndex::Filing { level, TQGenreIndex::checkedTags (tags) };
    });

    if (reading == Reading::damaged)
        reportDamaged (key);

    return filing;
}

std::optional<TQPresetFiles::Document> TQPresetFiles::readForLoad (const juce::String& key, LoadingMode mode) const
{
    // The bytes are read straight into document.data, so the load applies exactly what was checked
    // here and need not open the file again.
    Document document { key, folders.getPresetFile (key), {}, {} };

    const auto reading = readDocument (document.file, document.data, [&] (tqk::Reader& r)
    {
        Tags tags { 0, 0, 0 };

        // In any other mode nothing is read past the opening of the document, and tags stays
        // empty.
        if (mode == LoadingMode::everything && readTags (r, tags))
            document.tags = tags;
    });

    if (reading == Reading::damaged)
        reportDamaged (key);

    if (reading != Reading::done)
        return std::nullopt;

    return document;
}

void TQPresetFiles::reportDamaged (const juce::String& key) const
{
    // readFiling may run on any thread and ends up here, so this must not rely on being on the
    // message thread.
    manager.getPopups().addPopupMessage (TQPopupType::presetLoadFailed, TQPresetFolders::getPresetDisplayName (key));
}

std::optional<TQPresetFiles::Tags> TQPresetFiles::readStoredTags (const juce::String& key, Tags fallback) const
{
    std::optional<Tags> tags;

    readDocument (folders.getPresetFile (key), [&] (tqk::Reader& r)
    {
        // fallback is a by-value copy that stored tags overwrite. Either way it passes
        // checkedTags, and the result stays empty only when the reading failed; no popup is shown.
        r.readRawIfPresent (Ids::presetTags, fallback);
        tags = TQGenreIndex::checkedTags (fallback);
    });

    return tags;
}

//==============================================================================
std::uint8_t TQPresetFiles::computeCurrentLevel() const
{
    // Eight slots, starting at 0: numTracks must not exceed eight.
    std::array<std::uint8_t, 8> scores {};

    for (int i = 0; i < TQSession::numTracks; ++i)
        scores[(size_t) i] = manager.getPatternComplexity (i);

    return presetLevelFromScores (scores);
}

std::uint8_t TQPresetFiles::presetLevelFromScores (std::array<std::uint8_t, 8> scores) noexcept
{
    // Sorted from the highest, because only the two most complex tracks count.
    std::sort (scores.begin(), scores.end(), std::greater<>());
    const double x = (double) scores[0] + (double) scores[1];
    // With x the sum of the top two, this is half of x less one for each full 12 in x, rounded.
    // Scores 10 and 8 give x = 18: 9 - floor(1.5) = 8. Scores 9 and 8 give 8.5 - 1 = 7.5, which
    // rounds up to 8.
    const double level = std::round (x / 2.0 - std::floor ((x / 2.0 - x / 6.0) / 4.0));
    return (std::uint8_t) juce::jlimit (0.0, 255.0, level);
}

bool TQPresetFiles::writePresetFile (const juce::File& file, const Tags& tags, std::uint8_t level)
{
    juce::MemoryOutputStream document;

    {
        // The inner scope ends the writer before the document's bytes are compared or written.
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
        // Reached only when the sizes match, which spares reading a file that must differ.
        juce::MemoryBlock existing;

        if (readWholeFile (file, existing) && existing == document.getMemoryBlock())
            return true;
    }

    return writeFileSafely (file, [&document] (juce::OutputStream& out)
    {
        return out.write (document.getData(), document.getDataSize());
    });
}

bool TQPresetFiles::movePresetFile (const juce::String& oldKey, const juce::String& newKey)
{
    const auto oldFile = folders.getPresetFile (oldKey);
    // An invalid key gives an empty File, which refuses the move. getPresetFile also finds other
    // spellings of the extension, so an existing "Beat.TQP" blocks a rename to "Beat". That check
    // matters because moveOver would replace the file; the parent folder is created only after it
    // passes.
    const auto newFile = folders.getPresetFile (newKey);

    // A rename never replaces another preset's file.
    return oldFile != juce::File() && newFile != juce::File() && oldFile.existsAsFile() && ! newFile.exists()
           && newFile.getParentDirectory().createDirectory() && moveOver (oldFile, newFile);
}

bool TQPresetFiles::removePresetFile (const juce::File& file)
{
    return ! file.exists() || file.deleteFile();
}

bool TQPresetFiles::rewriteTags (const juce::String& key, const Tags& tags, Tags& oldTags, std::uint8_t& level)
{
    const auto file = folders.getPresetFile (key);
    juce::MemoryBlock data;

    if (! readWholeFile (file, data))
        return false;

    try
    {
        juce::MemoryInputStream in (data, false);
        tqk::SerializationV2Detail::ElementTree tree (in);
        // The old tags must be taken before replaceRaw overwrites them. They and the level are set
        // before the write, so they may have changed even when this returns false.
        tree.readRaw (Ids::presetTags, oldTags);
        oldTags = TQGenreIndex::checkedTags (oldTags);
        level = juce::jmin (TQGenreIndex::maxLevel, tree.read<std::uint8_t> (Ids::presetLevel));
        tree.replaceRaw (Ids::presetTags, tags);

        // Built completely in memory, so a failure in the tree leaves the preset file as it was.
        juce::MemoryOutputStream rewritten;

        if (! tree.writeDocument (rewritten))
            return false;

        return writeFileSafely (file, [&rewritten] (juce::OutputStream& out)
                                { return out.write (rewritten.getData(), rewritten.getDataSize()); });
    }
    catch (const std::exception&)
    {
        return false;
    }
}
