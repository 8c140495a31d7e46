#include "TQAudioFixtures.h"
#include "TQDeflatedArchive.h"
#include "TQMessageLoop.h"
#include "TQPackImportFixture.h"
#include "TQPackArchive.h"
#include "TQPackImport.h"
#include "TQPaths.h"
#include "TQPresetLibraryWriter.h"
#include "TQProcessor.h"
#include "TQSettings.h"
#include "TQXmlDocumentReader.h"
#include "tqkWriter.h"
#include "tqkZip.h"

#include "TQTestPopups.h"

#include "TQFifo.h"

#include <gtest/gtest.h>

#include <string>

// What a pack from outside may cost: how deep its documents nest and how much it unpacks to.
namespace
{
/** depth elements, one inside the other, each opened with the given tag: <a x="/>"> is no
    empty element, whatever a scan for "/>" would take it for. */
juce::String nested (int depth, const std::string& open = "<a>")
{
    std::string text;
    text.reserve ((size_t) depth * (open.size() + 4));

    for (int i = 0; i < depth; ++i)
        text += open;

    for (int i = 0; i < depth; ++i)
        text += "</a>";

    return juce::String (text);
}

struct PackInput : tqtest::PackImportFixture
{
    std::vector<TQPopupController::Message> popupsOf (TQPopupType type)
    {
        std::vector<TQPopupController::Message> found;

        for (auto& m : tqtest::popupMessages (manager))
            if (m.type == type)
                found.push_back (m);

        return found;
    }

    /** Every file below the library root and the presets folder. */
    juce::StringArray installedFiles() const
    {
        juce::StringArray files;

        for (auto* root : { &libraryRoot, &presetsRoot })
            for (auto& f : root->findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
                if (f.getFileName() != "library.tqx")
                    files.add (f.getFullPathName());

        return files;
    }

    /** Imports an earlier pack whose index nests 200,000 elements opened so; it must fail. */
    void importDeepIndex (const std::string& open);
};
} // namespace

//==============================================================================
// Openings of elements whose text holds what looks like markup but is none to the parser.
const std::string deceivingOpeners[] = { "<a x=\"/>\">", "<a x='/>'>", "<a x=\"&quot;/>\">", "<a\tx = \"/>\" y='>'>",
                                         "<a><!-- /> --><?p /> ?>", "<a><![CDATA[</b>]]>" };

TEST (XmlDocumentReader, RefusesDeepAndOversizedDocuments)
{
    EXPECT_NE (TQXmlDocumentReader::parse (nested (TQXmlDocumentReader::maxNestingDepth)), nullptr);
    EXPECT_EQ (TQXmlDocumentReader::parse (nested (TQXmlDocumentReader::maxNestingDepth + 1)), nullptr);
    EXPECT_EQ (TQXmlDocumentReader::parse (nested (200000)), nullptr);

    for (auto& open : deceivingOpeners)
    {
        SCOPED_TRACE (open);
        EXPECT_NE (TQXmlDocumentReader::parse (nested (TQXmlDocumentReader::maxNestingDepth, open)), nullptr);
        EXPECT_EQ (TQXmlDocumentReader::parse (nested (TQXmlDocumentReader::maxNestingDepth + 1, open)), nullptr);
        EXPECT_EQ (TQXmlDocumentReader::parse (nested (200000, open)), nullptr);
    }

    // Empty elements and closed ones do not nest, in any spelling.
    EXPECT_NE (TQXmlDocumentReader::parse ("<r>" + juce::String::repeatedString ("<a x=\">\"/><b></b ><c\n/>", 10000) + "</r>"), nullptr);

    // An unknown entity in text is read back as markup where it stands, and nests there.
    EXPECT_EQ (TQXmlDocumentReader::parse (nested (TQXmlDocumentReader::maxNestingDepth - 1)
                                               .replace ("</a>", "&" + juce::String::repeatedString ("<a>", 4) + ";</a>", false)), nullptr);

    // Text the parser would go round on for ever (a processing instruction before it), or
    // read past the end of (a character reference cut short).
    EXPECT_EQ (TQXmlDocumentReader::parse ("<a><?p?>text</a>"), nullptr);
    EXPECT_EQ (TQXmlDocumentReader::parse ("<a> <!-- c --><?p?> text</a>"), nullptr);
    EXPECT_EQ (TQXmlDocumentReader::parse ("<a>&#x"), nullptr);
    EXPECT_EQ (TQXmlDocumentReader::parse ("<a x=\"&#x"), nullptr);
    EXPECT_NE (TQXmlDocumentReader::parse ("<a><?p?><b/>text &#x41; &amp;</a>"), nullptr);
    EXPECT_EQ (TQXmlDocumentReader::parse ("<a>" + juce::String::repeatedString ("x", TQXmlDocumentReader::maxDocumentBytes) + "</a>"), nullptr);
    EXPECT_EQ (TQXmlDocumentReader::parse ("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"), nullptr);
}

TEST (XmlDocumentReader, ASettingsFileNestedDeepKeepsTheDefaults)
{
    tqtest::TempFolder temp;
    const auto file = temp.file ("settings.tqx");

    for (auto& open : { std::string ("<a>"), std::string ("<a x=\"/>\">") })
    {
        SCOPED_TRACE (open);
        ASSERT_TRUE (file.replaceWithText ("<TacteraSettings extraFontHeight=\"10\">" + nested (200000, open) + "</TacteraSettings>"));

        TQSettings settings (file);
        EXPECT_EQ (settings.extraFontHeight.load(), 0);
    }

    ASSERT_TRUE (file.replaceWithText ("<TacteraSettings extraFontHeight=\"10\">" + nested (8) + "</TacteraSettings>"));
    TQSettings shallow (file);
    EXPECT_EQ (shallow.extraFontHeight.load(), 10);
}

TEST_F (PackInput, AnEarlierPackWhoseIndexNestsDeepIsRefused)
{
    for (auto& open : { std::string ("<a>"), std::string ("<a x=\"/>\">") })
        ASSERT_NO_FATAL_FAILURE (importDeepIndex (open));
}

void PackInput::importDeepIndex (const std::string& open)
{
    SCOPED_TRACE (open);

    // Over a megabyte of index, 200,000 levels deep: parsed whole it exhausts the pool
    // thread's stack.
    const auto index = "<ostrovane.tactera3_pack name=\"Deep\" author=\"x\"><Samples/><Presets/>"
                       + nested (200000, open) + "</ostrovane.tactera3_pack>";
    const juce::MemoryBlock indexBytes (index.toRawUTF8(), index.getNumBytesAsUTF8());
    const auto failedBefore = popupsOf (TQPopupType::packImportFailed).size();

    tqk::ZipWriter zip;
    zip.addEntry ([indexBytes] { return std::make_unique<juce::MemoryInputStream> (indexBytes, true); }, legacyPackIndexFileName, 0);
    const auto archive = temp.file ("deep.tqpack");
    archive.deleteFile();
    {
        juce::FileOutputStream out (archive);
        ASSERT_TRUE (zip.writeToStream (out, (double*) nullptr));
    }

    import (archive);
    EXPECT_TRUE ((presets->getNumPacks() == 0));
    EXPECT_EQ (popupsOf (TQPopupType::packImportFailed).size(), failedBefore + 1);
    EXPECT_TRUE (installedFiles().isEmpty()) << installedFiles().joinIntoString ("\n");
}

TEST_F (PackInput, APackThatUnpacksPastTheLimitsIsRefusedWithNothingLeft)
{
    // Some 65 KB of archive whose one sample unpacks to 64 MB of zeros.
    tqtest::PresetContent content;
    content.tracks[0].samplePath = "x.wav";
    const auto scratch = temp.file ("p.tqp");
    ASSERT_TRUE (tqtest::PresetLibraryWriter::writePreset (scratch, content));
    juce::MemoryBlock preset;
    ASSERT_TRUE (scratch.loadFileAsData (preset));

    juce::MemoryOutputStream index;
    {
        namespace Ids = TQPackArchive::Ids;
        tqk::Writer w (index);
        w.write (Ids::version, TQPackArchive::formatVersion);
        w.write (Ids::name, juce::String ("Bomb"));
        w.write (Ids::author, juce::String ("Someone"));
        w.writeList (Ids::presets, [] (size_t) { return TQPackArchive::PresetItem ("Groove", 1, 0, 0, 0, 0, 0, 0, 0); }, 1);
        w.write (Ids::presetCount, (std::uint16_t) 1);
        w.write (Ids::samples, std::vector<juce::String> { "zeros.wav" });
        w.finish();
    }

    const auto archive = temp.file ("bomb.tqpack");
    ASSERT_TRUE (tqtest::writeDeflatedArchive (archive, { { TQPackArchive::sampleEntryName (0), {}, 64 << 20, 9 },
                                                          { TQPackArchive::presetEntryName (0), preset, 0, 0 },
                                                          { packIndexFileName, index.getMemoryBlock(), 0, 0 } }));
    ASSERT_LT (archive.getSize(), 1 << 20);

    import (archive);
    EXPECT_TRUE ((presets->getNumPacks() == 0));
    const auto failures = popupsOf (TQPopupType::packImportFailed);
    ASSERT_EQ (failures.size(), 1u);
    EXPECT_EQ (failures[0].text, TQPackImport::tooLargeMessage);
    EXPECT_TRUE (TQPopupController::getMessageText (TQPopupType::packImportFailed, failures[0].text).contains (TQPackImport::tooLargeMessage));
    EXPECT_TRUE (installedFiles().isEmpty()) << installedFiles().joinIntoString ("\n");
}

TEST_F (PackInput, APackChosenAsAFifoIsRefusedWithoutBlockingThePool)
{
    const tqtest::Fifo fifo (temp.file ("stream.tqpack"));
    ASSERT_TRUE (fifo.created);

    {
        const tqtest::FifoValve valve (fifo, 3000);
        import (fifo.file);
        EXPECT_FALSE (valve.opened());
    }

    EXPECT_TRUE ((presets->getNumPacks() == 0));
    EXPECT_EQ (popupsOf (TQPopupType::packImportFailed).size(), 1u);
}
