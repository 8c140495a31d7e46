/*
 * Tests that install, export, rename, remove and move packs of presets through a preset manager,
 * working on real files in a temporary folder. The helpers build a pack archive from parts, damage
 * it where a test wants that, and read back what ended up on disk. A typical test fills an
 * ArchiveContent, writes it with writeArchive, hands the file to the manager and then compares the
 * manager's lists with the files below presetsRoot and libraryRoot. Imports, exports and catalogue
 * saves run as pool jobs while popups arrive on the message thread, so a test has to run the
 * message loop until the job is done before it looks at results.
 */
#include "TQAudioFixtures.h"
#include "TQFifo.h"
#include "TQMessageLoop.h"
#include "TQPackImportFixture.h"
#include "TQPackArchive.h"
#include "TQPaths.h"
#include "TQPresetLibraryWriter.h"
#include "TQProcessor.h"
#include "TQSampleManager.h"
#include "tqkReader.h"
#include "tqkThreadPool.h"
#include "tqkWriter.h"
#include "tqkZip.h"

#include "TQTestPopups.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
namespace Ids = TQPackArchive::Ids;

struct ArchiveSample   { juce::String name; juce::MemoryBlock bytes; };
// The numbers in samples count from 1 into ArchiveContent::samples, one per track, and 0 means no
// sample. With two samples in the pack, { 1, 2, 0, 9 } gives track 0 the first, track 1 the second
// and leaves the others without one, as 9 is past the list. Elements not given are 0.
struct ArchivePreset   { juce::String name; std::array<std::uint16_t, 8> samples {}; juce::MemoryBlock bytes; };

/** A pack archive as the exporter writes one, built from its parts. */
struct ArchiveContent
{
    // An empty image leaves its key out of the index altogether.
    juce::String name = "Drums", author = "Someone", image;
    std::vector<ArchiveSample> samples;
    std::vector<ArchivePreset> presets;
    // False leaves the sample and preset entries in place but writes no index entry to describe
    // them.
    bool writeIndex = true;
};

// The result of the load is not checked: a file that cannot be read gives an empty block.
juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData (b);
    return b;
}

// Goes through a real file, so the bytes are those of a whole audio file with its header. The
// scratch file stays on disk, which a test that lists the temporary folder has to allow for.
juce::MemoryBlock wavBytes (const juce::File& scratch)
{
    tqtest::writeAudioFile (scratch, tqtest::makeClick (256), 44100.0);
    return bytesOf (scratch);
}

// Level 2 and tag 5 are what getIndexedKeys (2, 5) looks for after an import. The default sample
// path points nowhere in the library, so a right path in an installed preset must have come from
// the import. Some tests call this only to write a preset at scratch and drop the returned bytes.
juce::MemoryBlock presetBytes (const juce::File& scratch, const juce::String& samplePath = "Some/Where/kick.wav")
{
    tqtest::PresetContent c;
    c.level = 2;
    c.tags = { 5, 255, 255 };
    c.tracks[0].samplePath = samplePath;
    tqtest::PresetLibraryWriter::writePreset (scratch, c);
    return bytesOf (scratch);
}

// Returns false if the target cannot be opened or the zip cannot be written. Entries are named by
// their position in the vectors, and the index lists them in the same order; the sample numbers of
// the presets depend on that.
bool writeArchive (const juce::File& target, const ArchiveContent& a)
{
    tqk::ZipWriter zip;
    // The zip writer gets a function that opens the entry's data, not the data itself. The block
    // is captured by value and copied again by the stream, so neither depends on the caller's
    // block still being there.
    auto add = [&zip] (const juce::MemoryBlock& b, const juce::String& path)
    {
        zip.addEntry ([b] { return std::make_unique<juce::MemoryInputStream> (b, true); }, path, 0);
    };

    for (size_t i = 0; i < a.samples.size(); ++i)
        add (a.samples[i].bytes, TQPackArchive::sampleEntryName ((int) i));

    for (size_t k = 0; k < a.presets.size(); ++k)
        add (a.presets[k].bytes, TQPackArchive::presetEntryName ((int) k));

    if (a.writeIndex)
    {
        juce::MemoryOutputStream index;
        {
            // This scope ends the writer before the bytes are taken from the stream below, so that
            // the index entry holds everything it wrote.
            tqk::Writer w (index);
            w.write (Ids::version, TQPackArchive::formatVersion);
            w.write (Ids::name, a.name);
            w.write (Ids::author, a.author);
            w.write (Ids::description, juce::String ("d"));

            if (a.image.isNotEmpty())
                w.write (Ids::image, a.image);

            w.writeList (Ids::presets, [&a] (size_t k)
            {
                const auto& p = a.presets[k];
                return TQPackArchive::PresetItem (p.name, p.samples[0], p.samples[1], p.samples[2], p.samples[3],
                                                  p.samples[4], p.samples[5], p.samples[6], p.samples[7]);
            }, a.presets.size());
            w.write (Ids::presetCount, (std::uint16_t) a.presets.size());
            std::vector<juce::String> names;

            // The order must be that of the sample entries: name i belongs to sampleEntryName (i),
            // and a preset reaches both with the number i + 1.
            for (auto& s : a.samples)
                names.push_back (s.name);

            w.write (Ids::samples, names);
            w.finish();
        }
        add (index.getMemoryBlock(), packIndexFileName);
    }

    // A juce::FileOutputStream opens an existing file at its end. Without the delete, a test that
    // writes the same path twice would get the new archive appended to the old one.
    target.deleteFile();
    juce::FileOutputStream out (target);
    return out.openedOk() && zip.writeToStream (out, (double*) nullptr);
}

/** Makes the stored sizes of one entry claim far more than its data (by default more than
    the extraction limits allow). */
void claimHugeSize (const juce::File& archive, const juce::String& entryName, std::uint32_t claimed = 0x0FFFFFF0)
{
    auto data = bytesOf (archive);
    auto* b = static_cast<std::uint8_t*> (data.getData());
    const auto name = entryName.toStdString();

    // Zip fields are little-endian, so the lowest byte goes first: 0x0FFFFFF0 is stored as F0 FF
    // FF 0F.
    auto patch = [b, claimed] (size_t at)
    {
        for (int i = 0; i < 4; ++i)
            b[at + (size_t) i] = (std::uint8_t) (claimed >> (8 * i));
    };

    // A central directory header has 46 fixed bytes before the name, so this bound keeps each read
    // and patch below inside the data. Local headers are shorter, with 30, and are followed by the
    // central directory, so the larger bound does not miss them.
    for (size_t i = 0; i + 46 + name.size() <= data.getSize(); ++i)
    {
        // The signatures of the two headers that a zip keeps for an entry: "PK" 1 2 in the central
        // directory and "PK" 3 4 in front of the data. The size is patched in both, so a reader
        // meets the claim whichever of them it goes by.
        const bool central = b[i] == 0x50 && b[i + 1] == 0x4b && b[i + 2] == 0x01 && b[i + 3] == 0x02;
        const bool local = b[i] == 0x50 && b[i + 1] == 0x4b && b[i + 2] == 0x03 && b[i + 3] == 0x04;

        if (central && std::memcmp (b + i + 46, name.data(), name.size()) == 0)
            patch (i + 24);   // uncompressed size

        // The same field in the local header, which lies at offset 22 and has the name at offset
        // 30.
        if (local && std::memcmp (b + i + 30, name.data(), name.size()) == 0)
            patch (i + 22);
    }

    archive.replaceWithData (data.getData(), data.getSize());
}

/** Changes one byte in the middle of an entry's stored data, so that its checksum fails. */
void damageEntryData (const juce::File& archive, const juce::String& entryName)
{
    auto data = bytesOf (archive);
    auto* b = static_cast<std::uint8_t*> (data.getData());
    const auto name = entryName.toStdString();

    // Only the local header is looked for, since the entry's data follows it directly.
    for (size_t i = 0; i + 30 + name.size() <= data.getSize(); ++i)
    {
        if (b[i] == 0x50 && b[i + 1] == 0x4b && b[i + 2] == 0x03 && b[i + 3] == 0x04
            && std::memcmp (b + i + 30, name.data(), name.size()) == 0)
        {
            // The data begins after the 30 fixed bytes, the name and the extra field, whose
            // lengths are read from the header. With a header at 0, a name of 10 bytes, no extra
            // field and 600 bytes stored, the byte changed is 30 + 10 + 0 + 300 = 340.
            const size_t nameLength = (size_t) (b[i + 26] | (b[i + 27] << 8));
            const size_t extraLength = (size_t) (b[i + 28] | (b[i + 29] << 8));
            // This is the compressed size, the number of bytes that really lie in the file, and
            // not the uncompressed size that claimHugeSize patches.
            const size_t size = (size_t) (b[i + 18] | (b[i + 19] << 8) | (b[i + 20] << 16) | (b[i + 21] << 24));
            const auto at = i + 30 + nameLength + extraLength + size / 2;

            // An exclusive or with a value other than zero is sure to change the byte. Sizes and
            // headers stay as they were, so the entry still looks whole until its data is checked.
            // An empty entry has no byte to change and is left alone.
            if (size > 0 && at < data.getSize())
                b[at] ^= 0x5a;

            break;
        }
    }

    archive.replaceWithData (data.getData(), data.getSize());
}

// The fixture supplies the temporary folder, the manager, the preset and library roots and the
// watch that counts finished imports. Tests check results straight after import (archive), so they
// rely on it having waited for the job, whereas importPack only starts one.
struct PackLibrary : tqtest::PackImportFixture
{
    // The pack that most tests start from and then alter. Its presets name three samples in all:
    // Groove has kick and snare, with its 0 and 9 giving none, and Fill has snare. The (3, 3) in
    // the test that moves the library is this count.
    ArchiveContent normalPack()
    {
        ArchiveContent a;
        a.samples = { { "kick.wav", wavBytes (temp.file ("s1.wav")) }, { "snare.wav", wavBytes (temp.file ("s2.wav")) } };
        a.presets = { { "Groove", { 1, 2, 0, 9 }, presetBytes (temp.file ("p1.tqp")) },
                      { "Fill", { 2 }, presetBytes (temp.file ("p2.tqp")) } };
        return a;
    }

    // Reads the path from the preset file itself, so it shows what the import wrote and not what
    // the manager remembers. The track counts from 0, and a track without a sample gives an empty
    // string.
    juce::String samplePathIn (const juce::File& preset, int track = 0)
    {
        juce::FileInputStream in (preset);
        tqk::Reader r (in);
        return r.openContainer (TQPackArchive::trackIds[(size_t) track]).readOr<juce::String> (Ids::samplePath, {});
    }

    // Takes the name of the samples folder, which can differ from that of the pack: a second
    // "Drums" may keep its samples in "Drums (2)".
    juce::File importedSamples (const juce::String& pack) const
    {
        return libraryRoot.getChildFile ("Imported Samples").getChildFile (pack);
    }

    /** Every file below the temporary folder that is not inside one of the allowed folders. */
    juce::StringArray filesOutside (std::initializer_list<juce::File> allowed) const
    {
        juce::StringArray stray;

        for (auto& f : temp.folder.findChildFiles (juce::File::findFiles, true))
        {
            bool inside = false;

            // One allowed folder is enough, at whatever depth the file lies below it.
            for (auto& a : allowed)
                inside |= f.isAChildOf (a);

            if (! inside)
                stray.add (f.getFullPathName());
        }

        return stray;
    }

    // The count covers the popups of the whole test so far, so a test that loops takes it
    // beforehand and expects one more. Calling this runs the message loop, which can let other
    // posted work go ahead too.
    std::size_t popupCount (TQPopupType type)
    {
        // A pool job posts its popups to the message thread before it reports that it is done.
        EXPECT_TRUE (tqtest::deliverPostedCalls());
        const auto& all = tqtest::popupMessages (manager);
        return (std::size_t) std::count_if (all.begin(), all.end(), [type] (const auto& m) { return m.type == type; });
    }

};
} // namespace

//==============================================================================
TEST_F (PackLibrary, APackInstallsWithItsSamplesAndIsSaved)
{
    const auto archive = temp.file ("drums.tqpack");
    ASSERT_TRUE (writeArchive (archive, normalPack()));
    import (archive);

    ASSERT_EQ (presets->getNumPacks(), 1);
    const auto pack = presets->getPack (0).value();
    EXPECT_EQ (pack.name, "Drums");
    EXPECT_EQ (pack.samplesFolder, "Drums");
    // A key is "I" for imported, the pack name, a slash and the preset name.
    EXPECT_EQ (pack.presetKeys, (std::set<juce::String> { "IDrums/Fill", "IDrums/Groove" }));
    EXPECT_EQ (presets->getBrowserPackIndex(), 0);

    const auto groove = presetsRoot.getChildFile ("Imported/Drums/Groove.tqp");
    // The import has replaced the path that presetBytes wrote with one relative to the library
    // root, using the separators of the platform.
    EXPECT_EQ (samplePathIn (groove, 0), juce::String ("Imported Samples/Drums/kick.wav").replace ("/", juce::File::getSeparatorString()));
    EXPECT_EQ (samplePathIn (groove, 1), juce::String ("Imported Samples/Drums/snare.wav").replace ("/", juce::File::getSeparatorString()));
    EXPECT_EQ (samplePathIn (groove, 3), "");   // a number past the list
    EXPECT_TRUE (importedSamples ("Drums").getChildFile ("kick.wav").existsAsFile());
    // Asks the catalogue by level and tag, so the values must have been read out of the preset
    // files during the import.
    EXPECT_EQ (presets->getIndexedKeys (2, 5), (std::set<juce::String> { "IDrums/Fill", "IDrums/Groove" }));

    // The catalogue on disk knows the pack.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return ! manager.getThreadPool().hasJobNamed ("save-library"); }, 30000));
    // The catalogue is saved by a pool job, which has to be over by now. The new manager is also
    // built before the old one is destroyed, so it can only know what is already on disk.
    presets = std::make_unique<TQPresetManager> (manager, presetsRoot);
    ASSERT_EQ (presets->getNumPacks(), 1);
    EXPECT_EQ (presets->getPack (0).value().presetKeys.size(), 2u);
}

TEST_F (PackLibrary, ImportsOfOnePackNameIgnoringCaseInstallOnce)
{
    // The two archives differ only in the case of the pack name. Both imports are started before
    // either is waited for, so they may overlap, and the test accepts either one as the winner.
    auto a = normalPack();
    const auto first = temp.file ("a.tqpack"), second = temp.file ("b.tqpack");
    ASSERT_TRUE (writeArchive (first, a));
    a.name = "DRUMS";
    ASSERT_TRUE (writeArchive (second, a));

    presets->importPack (juce::URL (first), {}, {});
    presets->importPack (juce::URL (second), {}, {});
    // The refused import has to report its end as well, or this wait would run out.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return watch.finished >= 2; }, 30000));

    EXPECT_EQ (presets->getNumPacks(), 1);
    EXPECT_EQ (popupCount (TQPopupType::packExists), 1u);

    // The refused one left none of its files.
    const auto loser = presets->getPack (0).value().name == "Drums" ? juce::String ("DRUMS") : juce::String ("Drums");
    EXPECT_FALSE (presetsRoot.getChildFile ("Imported").getChildFile (loser).exists());
    EXPECT_FALSE (importedSamples (loser).exists());

    // And importing it again later is refused too, with nothing written.
    import (first);
    EXPECT_EQ (presets->getNumPacks(), 1);
    // One popup from the pair above and one from this later attempt.
    EXPECT_EQ (popupCount (TQPopupType::packExists), 2u);
}

TEST_F (PackLibrary, FailedImportsEndWithTheirCallbackAndLeaveNothing)
{
    // The damage function runs before the archive is written, so it can change the content or the
    // file. Damage to the finished archive is chosen further down by comparing the text of what,
    // so that text is more than a label: a case renamed here without its comparison would import
    // an intact pack.
    struct Case { const char* what; std::function<void (ArchiveContent&, const juce::File&)> damage; };

    const Case cases[] = {
        { "no index", [] (ArchiveContent& a, const juce::File&) { a.writeIndex = false; } },
        { "no archive", [] (ArchiveContent&, const juce::File& f) { f.replaceWithText ("not a zip"); } },
        { "only preset damaged", [] (ArchiveContent& a, const juce::File&) { a.presets.resize (1); a.presets[0].bytes = juce::MemoryBlock ("tqstjunk", 8); } },
        { "preset claims a huge size", [] (ArchiveContent& a, const juce::File&) { a.presets.resize (1); } },
        { "hostile pack name", [] (ArchiveContent& a, const juce::File&) { a.name = ".."; } },
        { "second preset damaged", [] (ArchiveContent& a, const juce::File&) { a.presets[1].bytes = juce::MemoryBlock ("tqstjunk", 8); } },
        { "second sample damaged", [] (ArchiveContent&, const juce::File&) {} },
        { "sample claims a huge size", [] (ArchiveContent&, const juce::File&) {} },
        { "sample name too long to create", [] (ArchiveContent& a, const juce::File&) { a.samples[1].name = juce::String::repeatedString ("x", 400) + ".wav"; } },
        // Whole entries with right checksums, but no sound in them.
        { "second sample is text", [] (ArchiveContent& a, const juce::File&) { a.samples[1].bytes = juce::MemoryBlock ("not a sound at all", 18); } },
        { "second sample is a wave header over nothing", [] (ArchiveContent& a, const juce::File&) { a.samples[1].bytes.setSize (44); } },
        { "second sample is empty", [] (ArchiveContent& a, const juce::File&) { a.samples[1].bytes.reset(); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto a = normalPack();
        const auto archive = temp.file ("bad.tqpack");
        c.damage (a, archive);

        // This case has already put plain text where the archive goes, and writeArchive would
        // replace it.
        if (juce::String (c.what) != "no archive")
        {
            ASSERT_TRUE (writeArchive (archive, a));

            // The claim is patched into the finished file, because the zip writer itself stores
            // true sizes.
            if (juce::String (c.what) == "preset claims a huge size")
                claimHugeSize (archive, TQPackArchive::presetEntryName (0));

            if (juce::String (c.what) == "sample claims a huge size")
                claimHugeSize (archive, TQPackArchive::sampleEntryName (1));

            if (juce::String (c.what) == "second sample damaged")
                damageEntryData (archive, TQPackArchive::sampleEntryName (1));
        }

        // The cases share one manager, so popups of earlier cases are still in the count.
        const auto before = popupCount (TQPopupType::packImportFailed);
        import (archive);

        EXPECT_TRUE ((presets->getNumPacks() == 0));
        EXPECT_EQ (popupCount (TQPopupType::packImportFailed), before + 1);
        // Looks for files only: a folder left behind empty does not fail the case. Both roots
        // start without files, and since each case must leave them that way, the next one starts
        // clean too.
        EXPECT_TRUE (presetsRoot.getChildFile ("Imported").findChildFiles (juce::File::findFiles, true).isEmpty());
        EXPECT_TRUE (libraryRoot.findChildFiles (juce::File::findFiles, true).isEmpty());
    }
}

TEST_F (PackLibrary, HostileNamesStayInsideTheirFolders)
{
    auto a = normalPack();
    a.name = "../../Escape";   // its last component only: "Escape"
    a.image = "../../../img";
    // A path is cut down to its last component, so the first two become evil.wav and absolute.wav.
    // "~" has no usable name and is refused, but it still takes up number 3.
    a.samples = { { "../../../../evil.wav", wavBytes (temp.file ("e1.wav")) },
                  { "/tmp/absolute.wav", wavBytes (temp.file ("e2.wav")) },
                  { "~", wavBytes (temp.file ("e3.wav")) } };
    // With three samples listed, the numbers 4 and 5 are past the end. Of the names, the first is
    // cut to "Outside", while "a:b" is refused without holding up the other presets.
    a.presets = { { "../../../Outside", { 1, 2, 3, 4, 5 }, presetBytes (temp.file ("h1.tqp")) },
                  { "Inside", { 1, 2, 3, 4, 5 }, presetBytes (temp.file ("h2.tqp")) },
                  { "a:b", { 1 }, presetBytes (temp.file ("h3.tqp")) } };

    const auto archive = temp.file ("hostile.tqpack");
    ASSERT_TRUE (writeArchive (archive, a));

    // Taken after the archive is written and before the import, so it holds the files that the
    // test itself put straight into the temporary folder. They are taken off the list of stray
    // files later.
    const auto scratch = temp.folder.findChildFiles (juce::File::findFiles, false);
    import (archive);

    ASSERT_EQ (presets->getNumPacks(), 1);
    EXPECT_EQ (presets->getPack (0).value().name, "Escape");

    const auto samples = importedSamples ("Escape");
    EXPECT_TRUE (samples.getChildFile ("evil.wav").existsAsFile());
    EXPECT_TRUE (samples.getChildFile ("absolute.wav").existsAsFile());

    // The catalogue file is written by this job. Listing the folder while it still runs could
    // catch the save halfway.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return ! manager.getThreadPool().hasJobNamed ("save-library"); }, 30000));
    juce::StringArray stray = filesOutside ({ presetsRoot.getChildFile ("Imported/Escape"), samples,
                                              presetsRoot.getChildFile ("ImageCache") });

    for (auto& f : scratch)
        stray.removeString (f.getFullPathName());

    // The catalogue is the one file that the import may cause outside the allowed folders.
    stray.removeString (presetsRoot.getChildFile ("library.tqx").getFullPathName());

    EXPECT_TRUE (stray.isEmpty()) << stray.joinIntoString ("\n");

    const auto inside = presetsRoot.getChildFile ("Imported/Escape/Inside.tqp");
    ASSERT_TRUE (inside.existsAsFile());
    EXPECT_TRUE (presetsRoot.getChildFile ("Imported/Escape/Outside.tqp").existsAsFile());
    EXPECT_FALSE (presetsRoot.getChildFile ("Imported/Escape/a:b.tqp").exists());
    EXPECT_EQ (samplePathIn (inside, 2), "");   // "~" refused
    EXPECT_EQ (samplePathIn (inside, 3), "");   // a number past the list
}

TEST_F (PackLibrary, TheFactorySetInstallsAsFactoryPresets)
{
    auto a = normalPack();
    // Name and author together mark the factory set. It does not become a pack: its presets go to
    // the Factory folder and its samples to "Factory Samples".
    a.name = factorySoundsetName;
    a.author = "Ostrovane";
    const auto archive = temp.file ("factory.tqpack");
    ASSERT_TRUE (writeArchive (archive, a));
    import (archive);

    EXPECT_TRUE ((presets->getNumPacks() == 0));
    // Factory keys are "F" and the preset name, with no pack name between them.
    EXPECT_EQ (presets->getFactoryPresets().count ("FGroove"), 1u);
    EXPECT_TRUE (presetsRoot.getChildFile ("Factory/Groove.tqp").existsAsFile());
    EXPECT_TRUE (libraryRoot.getChildFile ("Factory Samples/kick.wav").existsAsFile());

    // The same identity with another author is an ordinary pack.
    a.author = "ostrovane";
    ASSERT_TRUE (writeArchive (archive, a));
    import (archive);
    ASSERT_EQ (presets->getNumPacks(), 1);
    EXPECT_EQ (presets->getPack (0).value().name, factorySoundsetName);
}

TEST_F (PackLibrary, ARenamedPackTakesItsFoldersAndRemovalDeletesOnlyItsOwn)
{
    const auto archive = temp.file ("drums.tqpack");
    ASSERT_TRUE (writeArchive (archive, normalPack()));
    import (archive);
    // Set before the rename, to see that a favourite follows its preset to the new key.
    presets->setFavorite ("IDrums/Groove", true);

    // setCurrentPackName acts on the pack chosen in the browser, so the pack has to be selected
    // first.
    presets->setBrowserFolder (TQPresetManager::FolderId::Pack, 0);
    ASSERT_TRUE (presets->setCurrentPackName ("Beats"));
    // A name that is taken apart from its case is refused, even when it is this pack's own, and so
    // is one that contains a path.
    EXPECT_FALSE (presets->setCurrentPackName ("beats"));
    EXPECT_FALSE (presets->setCurrentPackName ("../x"));

    EXPECT_EQ (presets->getPack (0).value().presetKeys, (std::set<juce::String> { "IBeats/Fill", "IBeats/Groove" }));
    EXPECT_TRUE (presets->getPresetFile ("IBeats/Groove").existsAsFile());
    EXPECT_EQ (presets->getFavorites().count ("IBeats/Groove"), 1u);
    EXPECT_EQ (presets->getPackIndexForPreset ("IBeats/Fill"), 0);

    // A new pack of the old name gets folders of its own.
    import (archive);
    ASSERT_EQ (presets->getNumPacks(), 2);

    // The first flag asks for the presets to be deleted and the second for the samples.
    presets->removePack ("Beats", true, true);
    ASSERT_EQ (presets->getNumPacks(), 1);
    EXPECT_EQ (presets->getPack (0).value().name, "Drums");
    EXPECT_FALSE (presetsRoot.getChildFile ("Imported/Beats").exists());
    EXPECT_TRUE (presets->getPresetFile ("IDrums/Groove").existsAsFile());
    // The renamed pack still had the samples folder "Drums" when the second import ran, so the new
    // pack was given a folder with a number. That is why removing "Beats" with its samples leaves
    // this one's kick.wav in place.
    EXPECT_EQ (presets->getPack (0).value().samplesFolder, "Drums (2)");
    EXPECT_TRUE (importedSamples ("Drums (2)").getChildFile ("kick.wav").existsAsFile());
    EXPECT_EQ (libraryRoot.getFileName(), "Tactera 4");
    EXPECT_EQ (presets->getFavorites().count ("IBeats/Groove"), 0u);
}

TEST_F (PackLibrary, APackRemovedWithoutItsSamplesAndImportedAgainUsesTheSamplesThatAreThere)
{
    auto a = normalPack();
    a.samples.push_back ({ "hat.wav", wavBytes (temp.file ("s3.wav")) });
    // Fill now uses only the third sample, hat.wav, so its path later shows which of the two hats
    // the import chose.
    a.presets[1].samples = { 3 };
    const auto archive = temp.file ("drums.tqpack");
    ASSERT_TRUE (writeArchive (archive, a));
    import (archive);
    ASSERT_EQ (presets->getNumPacks(), 1);

    // A user changed one of the sounds left behind: that one is kept and the pack's own
    // goes beside it.
    const auto folder = importedSamples ("Drums");
    // A click of 300 samples in place of 256, so the file has the same name as the pack's sample
    // but other content.
    tqtest::writeAudioFile (folder.getChildFile ("hat.wav"), tqtest::makeClick (300), 44100.0);
    const auto changedHat = bytesOf (folder.getChildFile ("hat.wav"));

    // Deletes the presets but leaves the samples, which sets up the folder that the next import
    // finds.
    presets->removePack ("Drums", true, false);
    ASSERT_EQ (presets->getNumPacks(), 0);
    ASSERT_TRUE (folder.getChildFile ("kick.wav").existsAsFile());
    import (archive);
    ASSERT_EQ (presets->getNumPacks(), 1);
    // No pack uses the folder any more, so it is taken up again and not numbered.
    EXPECT_EQ (presets->getPack (0).value().samplesFolder, "Drums");

    juce::StringArray names;

    for (auto& f : folder.findChildFiles (juce::File::findFiles, false))
        names.add (f.getFileName());

    // The sort goes by character code, which puts "hat(2).wav" before "hat.wav", because "(" comes
    // before the full stop.
    names.sort (false);
    // There is no "kick(2).wav" or "snare(2).wav": files whose content matches the archive are
    // reused. Only the changed hat.wav makes the import write a second file.
    EXPECT_EQ (names.joinIntoString ("|"), juce::String ("hat(2).wav|hat.wav|kick.wav|snare.wav"));
    EXPECT_EQ (bytesOf (folder.getChildFile ("hat.wav")), changedHat);

    const auto sep = juce::File::getSeparatorString();
    const auto groove = presetsRoot.getChildFile ("Imported/Drums/Groove.tqp");
    const auto fill = presetsRoot.getChildFile ("Imported/Drums/Fill.tqp");
    EXPECT_EQ (samplePathIn (groove, 0), juce::String ("Imported Samples/Drums/kick.wav").replace ("/", sep));
    EXPECT_EQ (samplePathIn (groove, 1), juce::String ("Imported Samples/Drums/snare.wav").replace ("/", sep));
    EXPECT_EQ (samplePathIn (fill, 0), juce::String ("Imported Samples/Drums/hat(2).wav").replace ("/", sep));

    // Removing it with its samples now takes the files that it uses, the reused ones too.
    presets->removePack ("Drums", true, true);
    EXPECT_FALSE (folder.getChildFile ("kick.wav").exists());
}

/** Holds every worker thread of the process until it goes, so that the jobs queued meanwhile
    wait (and hold their claims) until then. */
struct WorkersHeld
{
    WorkersHeld()
    {
        // One blocking job for each thread. With fewer, a free worker could pick up the import
        // that the test wants to keep waiting. The limit of 60 seconds lets the workers go in the
        // end even if no signal comes.
        for (int i = 0; i < pool.getNumThreads(); ++i)
            pool.addJob ([this] { ++running; release.wait (60000); });

        // The jobs must be running and not merely queued before the constructor returns, or work
        // added next could still find a free thread.
        EXPECT_TRUE (tqtest::runMessageLoopUntil ([this] { return running.load() == pool.getNumThreads(); }, 60000));
    }

    // The jobs use members of this object. They are let go first, so that none is left sitting in
    // its wait, and then cancelled before the members are destroyed.
    ~WorkersHeld()
    {
        release.signal();
        pool.cancelAllJobs();
    }

    tqk::ThreadPool pool;
    // True makes this a manual-reset event: one signal frees all the waiting jobs, and a job that
    // reaches its wait later passes straight through.
    juce::WaitableEvent release { true };
    // Raised on the worker threads and read on the message thread, hence atomic.
    std::atomic<int> running { 0 };
};

/** The samples that the presets of the pack name, each as the library resolves it now: how
    many of them there are and how many are files. */
std::pair<int, int> samplesFound (TQPresetManager& presets, const juce::String& packName)
{
    int named = 0, found = 0;
    // Finds the pack through its preset "Groove", so it only works for packs that have one, such
    // as those made from normalPack. An unknown pack gives -1 twice, which cannot be mistaken for
    // a pack without samples.
    const auto index = presets.getPackIndexForPreset ("I" + packName + "/Groove");

    if (index < 0)
        return { -1, -1 };

    const auto pack = presets.getPack (index).value();

    for (auto& key : pack.presetKeys)
    {
        juce::FileInputStream in (presets.getPresetFile (key));
        tqk::Reader r (in);

        for (auto id : TQPackArchive::trackIds)
        {
            const auto path = r.openContainer (id).readOr<juce::String> (Ids::samplePath, {});

            if (path.isEmpty())
                continue;

            ++named;
            // The path is resolved against the library root of this moment, so after a move it
            // only counts files that exist in the new place.
            found += TQSampleManager::fileFromLibraryPath (path).getFile().existsAsFile() ? 1 : 0;
        }
    }

    return { named, found };
}

TEST_F (PackLibrary, TheLibraryMovesOnlyWhenNoImportRuns)
{
    const auto archive = temp.file ("drums.tqpack");
    ASSERT_TRUE (writeArchive (archive, normalPack()));
    auto& library = manager.getSampleManager();
    auto& controller = tqtest::popupController (manager);
    const auto movedRoot = temp.file ("Moved/Tactera 4");

    // Counts only the popups that give a running import as the reason, by type and text, so that a
    // move that failed for some other reason does not pass for a refusal. The number adds up over
    // the test: 1 after the first attempt and 2 after the second.
    auto refusals = [&]
    {
        EXPECT_TRUE (tqtest::deliverPostedCalls());
        int n = 0;

        for (auto& m : tqtest::popupMessages (manager))
            n += m.type == TQPopupType::libraryLocationFailed && m.text == TQSampleManager::libraryBusyMessage ? 1 : 0;

        return n;
    };

    // Asked while an import is queued or running: refused at once.
    {
        // With the workers held, the import stays queued for the whole block. The refusal must
        // therefore come from the claim made when it was queued, not from work already under way.
        WorkersHeld held;
        presets->importPack (juce::URL (archive), {}, {});
        library.setLibraryPath (movedRoot);
        EXPECT_FALSE (controller.isOpen (TQPopupType::confirmLibraryTransfer));
        EXPECT_EQ (refusals(), 1);
    }

    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return watch.finished == 1; }, 60000));

    // Confirmed after an import began while the question was open: refused too.
    library.setLibraryPath (movedRoot);
    // With no import left, the same request does open the question. It is kept open while the next
    // import is started.
    ASSERT_TRUE (controller.isOpen (TQPopupType::confirmLibraryTransfer));
    auto second = normalPack();
    second.name = "Beats";
    const auto secondArchive = temp.file ("beats.tqpack");
    ASSERT_TRUE (writeArchive (secondArchive, second));

    {
        WorkersHeld held;
        presets->importPack (juce::URL (secondArchive), {}, {});
        // Answers yes with the second import queued. The check made before the question is out of
        // date by now, so it has to be made again here, and no progress popup may open.
        controller.removePopupMessage (TQPopupType::confirmLibraryTransfer, TQPopups::resultYes);
        EXPECT_FALSE (controller.isOpen (TQPopupType::libraryTransferProgress));
        EXPECT_EQ (refusals(), 2);
    }

    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return watch.finished == 2; }, 60000));

    // Neither refusal disturbed the imports: both packs are installed and the library root is
    // unchanged.
    ASSERT_EQ (presets->getNumPacks(), 2);
    EXPECT_EQ (TQPaths::instance().getLibraryRoot(), libraryRoot);
    EXPECT_EQ (samplesFound (*presets, "Drums"), std::make_pair (3, 3));
    EXPECT_EQ (samplesFound (*presets, "Beats"), std::make_pair (3, 3));

    // An import asked for while the library moves is refused, and installs nothing. (Nothing
    // here runs the message loop before the import is asked for: the move could end meanwhile.)
    auto third = normalPack();
    third.name = "Toms";
    const auto thirdArchive = temp.file ("toms.tqpack");
    ASSERT_TRUE (writeArchive (thirdArchive, third));
    // Counted before the move starts, because popupCount runs the message loop.
    const auto failedBefore = popupCount (TQPopupType::packImportFailed);
    library.setLibraryPath (movedRoot);
    controller.removePopupMessage (TQPopupType::confirmLibraryTransfer, TQPopups::resultYes);
    ASSERT_TRUE (controller.isOpen (TQPopupType::libraryTransferProgress));
    presets->importPack (juce::URL (thirdArchive), {}, {});
    // A refused import still reports its end, as the third one that the watch has counted.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return watch.finished == 3; }, 60000));
    EXPECT_EQ (popupCount (TQPopupType::packImportFailed), failedBefore + 1);
    EXPECT_EQ (presets->getNumPacks(), 2);

    // With nothing else running, the move goes through and the presets find every sample there.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return ! controller.isOpen (TQPopupType::libraryTransferProgress); }, 60000));
    EXPECT_EQ (TQPaths::instance().getLibraryRoot(), movedRoot);
    // The refused import left no folder behind that the move could have carried along.
    EXPECT_FALSE (movedRoot.getChildFile ("Imported Samples/Toms").exists());
    EXPECT_EQ (samplesFound (*presets, "Drums"), std::make_pair (3, 3));
    EXPECT_EQ (samplesFound (*presets, "Beats"), std::make_pair (3, 3));
    EXPECT_TRUE (movedRoot.getChildFile ("Imported Samples/Beats/kick.wav").existsAsFile());
}

TEST_F (PackLibrary, RenamingAPresetNeverReplacesAnother)
{
    const auto archive = temp.file ("drums.tqpack");
    ASSERT_TRUE (writeArchive (archive, normalPack()));
    import (archive);
    // Kept to show that the refused rename did not touch the content of the target.
    const auto fill = bytesOf (presets->getPresetFile ("IDrums/Fill"));

    EXPECT_FALSE (presets->renamePreset ("IDrums/Groove", "IDrums/Fill"));
    EXPECT_EQ (bytesOf (presets->getPresetFile ("IDrums/Fill")), fill);
    EXPECT_TRUE (presets->getPresetFile ("IDrums/Groove").existsAsFile());

    // A file that the catalogue does not know is not replaced either.
    tqtest::PresetLibraryWriter::writePreset (presetsRoot.getChildFile ("User/Stray.tqp"), {});
    tqtest::PresetLibraryWriter::writePreset (presetsRoot.getChildFile ("User/Mine.tqp"), {});
    presets->updateContent();
    // Written after updateContent, so the catalogue has no entry for it. Only a look at the disk
    // can tell that the name is taken.
    presetsRoot.getChildFile ("User/Hidden.tqp").replaceWithText ("x");
    EXPECT_FALSE (presets->renamePreset ("UMine", "UHidden"));
    EXPECT_EQ (presetsRoot.getChildFile ("User/Hidden.tqp").loadFileAsString(), "x");
    EXPECT_FALSE (TQPresetManager::isValidItemName ("a:b"));
}

TEST_F (PackLibrary, ExportThenImportGivesThePackBack)
{
    // Two different samples of one name, and a damaged preset in the middle.
    const auto s1 = libraryRoot.getChildFile ("A/snare.wav"), s2 = libraryRoot.getChildFile ("B/snare.wav");
    s1.getParentDirectory().createDirectory();
    s2.getParentDirectory().createDirectory();
    // The clicks differ in length, 256 and 512 samples, so the two files named snare.wav can be
    // told apart by their bytes.
    tqtest::writeAudioFile (s1, tqtest::makeClick (256, 10), 44100.0);
    tqtest::writeAudioFile (s2, tqtest::makeClick (512, 20), 44100.0);

    const auto user = presetsRoot.getChildFile ("User");
    presetBytes (user.getChildFile ("A1.tqp"), "A/snare.wav");
    user.getChildFile ("B0.tqp").replaceWithText ("tqst damaged");
    presetBytes (user.getChildFile ("C2.tqp"), "B/snare.wav");
    presets->updateContent();

    auto pack = std::make_unique<TQPresetManager::Pack>();
    pack->name = "Mine";
    // "U" marks a preset of the user's folder. B0 is the damaged one and lies between the two good
    // ones, so skipping it must not shift the sample numbers of C2.
    pack->presetKeys = { "UA1", "UB0", "UC2" };
    ASSERT_TRUE (presets->addPack (pack));

    const auto archive = temp.file ("out/mine.tqpack");
    std::atomic<bool> done { false };   // set by the export's job
    // The pack is called "Mine": the export finds it without regard to case.
    presets->exportPack ("mine", archive, [&done] { done = true; }, false);
    // The callback is called from within the job, so the job can still be in the pool when done
    // turns true. Both are waited for.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return done && ! manager.getThreadPool().hasJobNamed ("export-pack"); }, 30000));
    EXPECT_EQ (presets->getExportProgress(), 1.0);
    // A damaged preset is left out and does not count as a failed export.
    EXPECT_EQ (popupCount (TQPopupType::packExportFailed), 0u);

    // The samples are kept, because s1 and s2 are compared with the imported copies at the end.
    presets->removePack ("Mine", true, false);
    ASSERT_TRUE ((presets->getNumPacks() == 0));
    import (archive);

    ASSERT_EQ (presets->getNumPacks(), 1);
    EXPECT_EQ (presets->getPack (0).value().presetKeys, (std::set<juce::String> { "IMine/A1", "IMine/C2" }));

    const auto a1 = samplePathIn (presets->getPresetFile ("IMine/A1"));
    const auto c2 = samplePathIn (presets->getPresetFile ("IMine/C2"));
    // Had the export or the import gone by name alone, both presets would share one snare.wav. The
    // comparisons below show that each has its own sound.
    EXPECT_NE (a1, c2);
    EXPECT_EQ (bytesOf (libraryRoot.getChildFile (a1)), bytesOf (s1));
    EXPECT_EQ (bytesOf (libraryRoot.getChildFile (c2)), bytesOf (s2));
}

TEST_F (PackLibrary, AnExportWhoseSampleIsAFifoFailsAtOnceAndSaysSo)
{
    const auto pipe = libraryRoot.getChildFile ("A/stream.wav");
    ASSERT_TRUE (pipe.getParentDirectory().createDirectory());
    const tqtest::Fifo fifo (pipe);
    ASSERT_TRUE (fifo.created);

    const auto user = presetsRoot.getChildFile ("User");
    presetBytes (user.getChildFile ("Piped.tqp"), "A/stream.wav");
    presets->updateContent();

    auto pack = std::make_unique<TQPresetManager::Pack>();
    pack->name = "Piped";
    pack->presetKeys = { "UPiped" };
    ASSERT_TRUE (presets->addPack (pack));

    // An earlier archive at the target outlives the failed export whole.
    const auto target = temp.file ("out/piped.tqpack");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    ASSERT_TRUE (target.replaceWithText ("an earlier export"));

    // Runs once with samples stored as they are and once converted to FLAC, as either way has to
    // read the source.
    for (bool flac : { false, true })
    {
        SCOPED_TRACE (flac ? "as FLAC" : "as it is");
        const auto failedBefore = popupCount (TQPopupType::packExportFailed);
        // A new valve for each pass, so that opened() speaks for this export alone.
        const tqtest::FifoValve valve (fifo, 3000);
        std::atomic<bool> done { false };

        presets->exportPack ("Piped", target, [&done] { done = true; }, flac);
        ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return done && ! manager.getThreadPool().hasJobNamed ("export-pack"); }, 30000));
        EXPECT_FALSE (valve.opened());
        EXPECT_EQ (popupCount (TQPopupType::packExportFailed), failedBefore + 1);
        EXPECT_EQ (target.loadFileAsString(), "an earlier export");
        // Only the earlier archive may be in the folder, so an unfinished file left beside it
        // would fail here as well.
        EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
    }
}

// An imported preset's samples are found as a load finds them: never a file elsewhere on the disk.
TEST_F (PackLibrary, AnExportTakesAPackPresetsSamplesOnlyFromTheLibraryOrThePacksFolder)
{
    const auto packFolder = presetsRoot.getChildFile ("Imported/Loose");
    const auto own = packFolder.getChildFile ("own.wav"), outside = temp.file ("Private/secret.wav");
    ASSERT_TRUE (packFolder.createDirectory() && outside.getParentDirectory().createDirectory());
    // The two sounds differ in length, so the bytes stored in the archive show which of them was
    // taken.
    ASSERT_TRUE (tqtest::writeAudioFile (own, tqtest::makeClick (300), 44100.0));
    ASSERT_TRUE (tqtest::writeAudioFile (outside, tqtest::makeClick (500), 44100.0));

    tqtest::PresetContent c;
    // Track 0 names an existing file by its full path, outside both the library and the pack's
    // folder. Track 1 names one relative to the pack's folder. Only the second may be exported.
    c.tracks[0].samplePath = outside.getFullPathName();
    c.tracks[1].samplePath = "own.wav";
    ASSERT_TRUE (tqtest::PresetLibraryWriter::writePreset (packFolder.getChildFile ("Kit.tqp"), c));
    presets->updateContent();

    auto pack = std::make_unique<TQPresetManager::Pack>();
    pack->name = "Loose";
    pack->presetKeys = { "ILoose/Kit" };
    ASSERT_TRUE (presets->addPack (pack));

    const auto archive = temp.file ("out/loose.tqpack");
    std::atomic<bool> done { false };
    presets->exportPack ("Loose", archive, [&done] { done = true; }, false);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return done && ! manager.getThreadPool().hasJobNamed ("export-pack"); }, 30000));

    auto zip = tqk::ZipReader::open (archive.createInputStream());
    ASSERT_NE (zip, nullptr);
    juce::StringArray sampleEntries;

    for (int i = 0; i < zip->getNumEntries(); ++i)
        if (zip->getEntry (i)->name.startsWith ("_samples/"))
            sampleEntries.add (zip->getEntry (i)->name);

    ASSERT_EQ (sampleEntries.size(), 1) << sampleEntries.joinIntoString (", ");
    juce::MemoryBlock stored;
    ASSERT_TRUE (TQPackArchive::readEntry (*zip, zip->findEntry (sampleEntries[0]), stored));
    EXPECT_EQ (stored, bytesOf (own));
    // The export still finishes and reports the sample that it left out.
    EXPECT_EQ (popupCount (TQPopupType::packExportMissingSamples), 1u);
}

TEST_F (PackLibrary, ALegacyPackConvertsItsPresets)
{
    // A converter that writes an ordinary preset file: the conversion itself is not this part's.
    presets->setLegacyPresetConverter ([] (const juce::XmlElement& xml, const juce::File& target, TQPresetManager::Tags& tags,
                                           std::uint8_t& level)
    {
        // Stands for a preset too new to convert. Returning false drops that preset alone: "Newer"
        // is missing from the result while "One" and "Two" are installed.
        if (xml.getIntAttribute ("version") > 3)
            return false;

        tqtest::PresetContent c;
        // Sets the level both in the file and in the manager's output parameter, as the tags are
        // below. The query for level 3 and tag 7 at the end depends on these values.
        c.level = level = 3;
        c.tags = tags = { 7, 255, 255 };
        return tqtest::PresetLibraryWriter::writePreset (target, c);
    });

    tqk::ZipWriter zip;
    auto add = [&zip] (const juce::String& text, const juce::String& path)
    {
        // The byte count leaves out the terminating zero, so the entry holds just the text.
        juce::MemoryBlock b (text.toRawUTF8(), text.getNumBytesAsUTF8());
        zip.addEntry ([b] { return std::make_unique<juce::MemoryInputStream> (b, true); }, path, 0);
    };

    // Here the sample index counts from 0, unlike the numbers in the newer format: s0=" 0" on
    // "One" leads to the first sample, space included. Its name "../hat.wav" is cut to hat.wav.
    // "Two" has no s0 and ends up without a path.
    add ("<ostrovane.tactera3_pack name=\"Old\" author=\"x\"><Samples><s>../hat.wav</s></Samples>"
         "<Presets><p name=\"One\" s0=\" 0\"/><p name=\"Empty\" s0=\"0\"/><p name=\"Two\"/><p name=\"Newer\"/></Presets>"
         "</ostrovane.tactera3_pack>", legacyPackIndexFileName);
    const auto wav = wavBytes (temp.file ("hat.wav"));
    zip.addEntry ([wav] { return std::make_unique<juce::MemoryInputStream> (wav, true); }, TQPackArchive::sampleEntryName (0), 0);
    add ("<Ostrovane.Tactera3_Preset version=\"2\"/>", TQPackArchive::presetEntryName (0));
    add ("<Ostrovane.Tactera3_Preset version=\"2\"/>", TQPackArchive::presetEntryName (1));
    add ("<Ostrovane.Tactera3_Preset version=\"2\"/>", TQPackArchive::presetEntryName (2));
    add ("<Ostrovane.Tactera3_Preset version=\"4\"/>", TQPackArchive::presetEntryName (3));

    const auto archive = temp.file ("old.tqpack");
    {
        // The stream buffers what it is given, so it has to be closed by the end of this scope
        // before the import reads the file.
        juce::FileOutputStream out (archive);
        ASSERT_TRUE (zip.writeToStream (out, (double*) nullptr));
    }

    import (archive);
    ASSERT_EQ (presets->getNumPacks(), 1);
    EXPECT_EQ (presets->getPack (0).value().presetKeys, (std::set<juce::String> { "IOld/One", "IOld/Two" }));
    EXPECT_EQ (samplePathIn (presets->getPresetFile ("IOld/One")),
               juce::String ("Imported Samples/Old/hat.wav").replace ("/", juce::File::getSeparatorString()));
    EXPECT_EQ (samplePathIn (presets->getPresetFile ("IOld/Two")), "");
    EXPECT_EQ (presets->getIndexedKeys (3, 7), (std::set<juce::String> { "IOld/One", "IOld/Two" }));
    // The conversion must not leave temporary files beside the finished presets.
    EXPECT_TRUE (presetsRoot.getChildFile ("Imported/Old").findChildFiles (juce::File::findFiles, false, "*.tmp").isEmpty());
}

TEST_F (PackLibrary, ALegacyPacksDocumentsAreCheckedBeforeTheyAreParsed)
{
    // Each repetition opens an element inside the one before, so this nests 100000 levels deep. A
    // parser that calls itself for each level could run out of stack, which is why the check has
    // to come before parsing.
    const auto deep = juce::String::repeatedString ("<a>", 100000);
    const juce::String index ("<ostrovane.tactera3_pack name=\"Old\" author=\"x\"><Samples/><Presets><p name=\"One\"/><p name=\"Two\"/>"
                              "</Presets></ostrovane.tactera3_pack>");
    // An ordinary nested preset, which the check has to let through.
    const juce::String preset ("<Ostrovane.Tactera3_Preset v=\"2\"><Tracks><t><Range start=\"0\" end=\"31\"/></t></Tracks>"
                               "</Ostrovane.Tactera3_Preset>");
    // Each entity multiplies the one before: b stands for ten times a, and a for ten characters,
    // so the four characters of the reference become 100. A few more levels would grow without
    // practical limit.
    const juce::String entities ("<!DOCTYPE p [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                                 "<Ostrovane.Tactera3_Preset v=\"2\" s0=\"&b;\"><Tracks/></Ostrovane.Tactera3_Preset>");

    // Raw bytes: a name may end in a broken UTF-8 sequence.
    const std::string brokenIndex = "<ostrovane.tactera3_pack name=\"Old\" author=\"x\"><Samples/><Presets><p name=\"One\"/>"
                                    "<p name=\"Tw\xe2\x82\"/></Presets></ostrovane.tactera3_pack>";
    // The last two bytes begin a sequence of three that never ends. Each of them is read as one
    // replacement character, so the installed name is "Tw" followed by two of them.
    const auto tw = juce::String ("Tw") + juce::String::charToString ((juce::juce_wchar) 0xfffd) + juce::String::charToString ((juce::juce_wchar) 0xfffd);

    // The first preset of the pack is good in each case, and second is the content of the other
    // one. An empty installed set therefore shows that the good preset was not kept either.
    struct Case { const char* what; std::string index, second; std::set<juce::String> installed; };
    const Case cases[] = {
        { "a deep index", (deep + index).toStdString(), preset.toStdString(), {} },
        // A refused preset fails the whole import: nothing of the pack is installed.
        { "a deep preset", index.toStdString(), deep.toStdString(), {} },
        { "a preset with entities", index.toStdString(), entities.toStdString(), {} },
        { "a name in broken UTF-8", brokenIndex, preset.toStdString(), { "IOld/One", "IOld/" + tw } },
    };

    for (auto& c : cases)
    {
        tqk::ZipWriter zip;
        auto add = [&zip] (const std::string& text, const juce::String& path)
        {
            juce::MemoryBlock b (text.data(), text.size());
            zip.addEntry ([b] { return std::make_unique<juce::MemoryInputStream> (b, true); }, path, 0);
        };

        add (c.index, legacyPackIndexFileName);
        add (preset.toStdString(), TQPackArchive::presetEntryName (0));
        add (c.second, TQPackArchive::presetEntryName (1));

        const auto archive = temp.file ("deep.tqpack");
        {
            // The cases share one path, and the stream would otherwise append to the archive of
            // the case before.
            archive.deleteFile();
            juce::FileOutputStream out (archive);
            ASSERT_TRUE (zip.writeToStream (out, (double*) nullptr));
        }

        import (archive);
        std::set<juce::String> keys;

        // Collects the keys of every pack there is, so that a pack installed under an unexpected
        // name would show up too.
        for (int i = 0; i < presets->getNumPacks(); ++i)
        {
            const auto pack = presets->getPack (i).value();
            keys.insert (pack.presetKeys.begin(), pack.presetKeys.end());
        }

        EXPECT_EQ (keys, c.installed) << c.what;

        // Clears the way for the next case. Where the import was refused there is no such pack,
        // and the count simply stays at zero.
        presets->removePack ("Old", true, true);
        ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return (presets->getNumPacks() == 0); }));
    }
}

TEST_F (PackLibrary, AFlacExportListsAndStoresFlacSamples)
{
    const auto wav = libraryRoot.getChildFile ("A/loop.wav");
    wav.getParentDirectory().createDirectory();
    // 1000 samples at 24 bits, the two values that the FLAC stream is checked for at the end.
    tqtest::writeAudioFile (wav, tqtest::makeRamp (1000), 44100.0, 24);
    presetBytes (presetsRoot.getChildFile ("User/L.tqp"), "A/loop.wav");
    presets->updateContent();

    auto pack = std::make_unique<TQPresetManager::Pack>();
    pack->name = "Flac";
    pack->presetKeys = { "UL" };
    ASSERT_TRUE (presets->addPack (pack));

    const auto archive = temp.file ("flac.tqpack");
    presets->exportPack ("Flac", archive, {}, true);
    // No callback was given, so the job's name in the pool is the only sign that the export is
    // still going on.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return ! manager.getThreadPool().hasJobNamed ("export-pack"); }, 30000));

    auto zip = tqk::ZipReader::open (archive.createInputStream());
    ASSERT_NE (zip, nullptr);
    juce::MemoryBlock index;
    ASSERT_TRUE (TQPackArchive::readEntry (*zip, zip->findEntry (packIndexFileName), index));
    // The stream does not copy the block, so index has to outlive both the stream and the reader.
    juce::MemoryInputStream in (index, false);
    tqk::Reader r (in);
    // The index has to list the name with its new extension, since the import takes the file name
    // from there.
    EXPECT_EQ (r.readOr<std::vector<juce::String>> (Ids::samples, {}), std::vector<juce::String> { "loop.flac" });

    juce::MemoryBlock flac;
    ASSERT_TRUE (TQPackArchive::readEntry (*zip, zip->findEntry (TQPackArchive::sampleEntryName (0)), flac));
    juce::FlacAudioFormat format;
    // The format takes over the stream and, because of the true, also deletes it if no reader can
    // be made. The stream reads from flac without copying it, so that block must outlive the
    // reader.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (flac, false), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 1000);
    EXPECT_EQ (reader->bitsPerSample, 24u);
}

TEST_F (PackLibrary, APackImageIsScaledStoredAndRemovedWithItsPack)
{
    tqtest::PresetLibraryWriter::writePreset (presetsRoot.getChildFile ("User/P.tqp"), {});
    presets->updateContent();
    auto pack = std::make_unique<TQPresetManager::Pack>();
    pack->name = "Pictured";
    pack->presetKeys = { "UP" };
    ASSERT_TRUE (presets->addPack (pack));

    juce::Image image (juce::Image::RGB, 400, 100, true);
    presets->setPackImage (0, juce::File(), image, nullptr);
    // The image is stored after the call has returned, and its name in the pack is set once that
    // is done.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return presets->getPack (0).value().image.first.isNotEmpty(); }, 30000));

    // The picture keeps its shape: 400 by 100 is halved to 200 by 50.
    EXPECT_EQ (presets->getPack (0).value().image.second.getWidth(), 200);
    EXPECT_EQ (presets->getPack (0).value().image.second.getHeight(), 50);
    // The first part of the image pair is the file's name without its extension.
    const auto file = presetsRoot.getChildFile ("ImageCache").getChildFile (presets->getPack (0).value().image.first + ".png");
    EXPECT_TRUE (file.existsAsFile());

    presets->removePack ("pictured", false, false);
    EXPECT_TRUE ((presets->getNumPacks() == 0));
    // The cached picture belongs to the pack and goes with it, even though both flags ask for
    // nothing else to be deleted.
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (presetsRoot.getChildFile ("User/P.tqp").existsAsFile());   // a user preset stays unless asked
}
