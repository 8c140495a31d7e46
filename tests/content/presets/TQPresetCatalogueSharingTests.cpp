#include "TQAudioFixtures.h"
#include "TQMessageLoop.h"
#include "TQPresetCatalogue.h"
#include "TQPresetFiles.h"
#include "TQPresetFolders.h"
#include "TQPresetLibraryWriter.h"
#include "TQProcessor.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
using Tags = TQGenreIndex::Tags;

/** A library of user presets whose catalogue file records every one of them, as a session
    of the program leaves it; catalogues of their own over its folders, beside a real
    processor whose manager is their session. */
struct SharedCatalogue : ::testing::Test
{
    /** A catalogue with a genre index of its own. */
    struct Reader
    {
        explicit Reader (SharedCatalogue& t) : catalogue (t.manager, *t.folders, index) {}

        TQGenreIndex index;
        TQPresetCatalogue catalogue;
    };

    void SetUp() override
    {
        presetsRoot = temp.folder.getChildFile ("Presets");
        folders = std::make_unique<TQPresetFolders> (presetsRoot);
        files = std::make_unique<TQPresetFiles> (manager, *folders);
        ASSERT_TRUE (folders->createAll());
        library = tqtest::PresetLibraryWriter::writeLibrary (presetsRoot, {}, 40, 7);

        Reader previousSession (*this);
        scanWhole (previousSession);
        ASSERT_TRUE (previousSession.catalogue.saveContentNow (folders->libraryFile));
        recorded = filingsOf (previousSession.index);
        ASSERT_FALSE (recorded.empty());
    }

    void TearDown() override
    {
        ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return ! manager.getThreadPool().hasJobNamed ("save-library"); }, 60000));
    }

    /** Reads the catalogue file and the folders whole, as the pool does after a start. */
    void scanWhole (Reader& r)
    {
        bool saveDue = false;
        ASSERT_TRUE (r.catalogue.scan ([this] (const juce::String& key) { return files->readFiling (key); }, {}, saveDue));
    }

    std::unique_ptr<Reader> startReader()
    {
        auto r = std::make_unique<Reader> (*this);
        EXPECT_TRUE (r->catalogue.readRecordedFilings());
        return r;
    }

    /** Every key the index files, with its filing. */
    static std::map<juce::String, TQGenreIndex::Filing> filingsOf (const TQGenreIndex& index)
    {
        std::map<juce::String, TQGenreIndex::Filing> all;

        for (auto& [key, filing] : index.getFilingsWhereNot ([] (const juce::String&) { return false; }))
            all[key] = filing;

        return all;
    }

    static std::set<juce::String> favoritesOf (TQPresetCatalogue& c)
    {
        const juce::ScopedLock sl (c.getLock());
        return c.getFavorites();
    }

    tqtest::TempFolder temp;
    TQProcessor processor;
    TQManager& manager = processor.getManager();
    juce::File presetsRoot;
    std::unique_ptr<TQPresetFolders> folders;
    std::unique_ptr<TQPresetFiles> files;
    tqtest::PresetLibraryWriter::Summary library;
    std::map<juce::String, TQGenreIndex::Filing> recorded;   // what the catalogue file records
};
} // namespace

//==============================================================================
TEST_F (SharedCatalogue, CataloguesStartFromOneParseAndEachEditsOnlyItsOwn)
{
    auto first = startReader();
    auto second = startReader();
    auto third = startReader();

    // One parse of the file: every catalogue files the same, none holds a copy.
    EXPECT_TRUE (first->index.sharesFilingsWith (second->index));
    EXPECT_TRUE (first->index.sharesFilingsWith (third->index));

    EXPECT_EQ (filingsOf (second->index), recorded);
    const auto favorites = favoritesOf (second->catalogue);
    EXPECT_FALSE (favorites.empty());
    const auto smart = second->index.getSmartPresets();
    EXPECT_FALSE (smart.empty());
    const auto genreTags = second->index.getGenreTags();
    ASSERT_FALSE (genreTags.empty());

    const auto someKey = recorded.begin()->first;
    const auto someFiling = recorded.begin()->second;
    const auto otherKey = std::next (recorded.begin())->first;
    const auto otherFiling = std::next (recorded.begin())->second;
    const Tags newTags { (std::uint8_t) (someFiling.second[0] == 1 ? 2 : 1), 255, 255 };

    // Rolls over the shared filings, before any edit.
    auto picksOf = [] (TQGenreIndex& index, std::uint8_t level)
    {
        std::set<juce::String> picked;

        for (int roll = 0; roll < 30; ++roll)
        {
            index.pickRandomPresets (8, false, false, level);

            for (auto key = index.takePickedPreset(); key.isNotEmpty(); key = index.takePickedPreset())
                picked.insert (key);
        }

        return picked;
    };

    const auto pickedBefore = picksOf (first->index, otherFiling.first);
    EXPECT_EQ (pickedBefore, picksOf (second->index, otherFiling.first));
    ASSERT_EQ (pickedBefore.count (otherKey), 1u);

    // Each kind of edit the catalogue's owners make, in the first catalogue only.
    first->index.indexPreset (someKey, someFiling.first, newTags);
    first->index.unindexPreset (otherKey, otherFiling.first, otherFiling.second);
    first->index.indexPreset ("UNew one", 3, { 2, 255, 255 });
    first->index.setSmart (someKey, smart.count (someKey) == 0);
    first->index.setGenreTagSelected (genreTags.begin()->first, true);

    {
        const juce::ScopedLock sl (first->catalogue.getLock());
        first->catalogue.setFavorite ("UNew one", true);
    }

    // The first sees its edits ...
    EXPECT_FALSE (first->index.sharesFilingsWith (second->index));
    EXPECT_EQ (first->index.getFiling (someKey), std::make_optional (TQGenreIndex::Filing { someFiling.first, newTags }));
    EXPECT_EQ (first->index.getIndexedKeys (someFiling.first, newTags[0]).count (someKey), 1u);
    EXPECT_FALSE (first->index.getFiling (otherKey).has_value());
    EXPECT_TRUE (first->index.getFiling ("UNew one").has_value());
    EXPECT_EQ (picksOf (first->index, otherFiling.first).count (otherKey), 0u);

    // ... and the others file what the catalogue file records, still from the one parse.
    for (auto* other : { second.get(), third.get() })
    {
        EXPECT_EQ (filingsOf (other->index), recorded);
        EXPECT_EQ (other->index.getIndexedKeys (someFiling.first, newTags[0]).count (someKey), 0u);
        EXPECT_EQ (other->index.getSmartPresets(), smart);
        EXPECT_EQ (other->index.getGenreTags(), genreTags);
        EXPECT_EQ (favoritesOf (other->catalogue), favorites);
        EXPECT_EQ (picksOf (other->index, otherFiling.first), pickedBefore);
    }

    EXPECT_TRUE (second->index.sharesFilingsWith (third->index));

    // An edit of the second leaves the third as it was, and the first with its own edits.
    second->index.unindexPreset (someKey, someFiling.first, someFiling.second);
    EXPECT_FALSE (second->index.getFiling (someKey).has_value());
    EXPECT_EQ (third->index.getFiling (someKey), std::make_optional (someFiling));
    EXPECT_EQ (first->index.getFiling (someKey), std::make_optional (TQGenreIndex::Filing { someFiling.first, newTags }));

    // A catalogue started now reads the file as it is: nobody saved, so none of the edits.
    auto fourth = startReader();
    EXPECT_TRUE (fourth->index.sharesFilingsWith (third->index));
    EXPECT_EQ (filingsOf (fourth->index), recorded);
    EXPECT_EQ (favoritesOf (fourth->catalogue), favorites);
}

TEST_F (SharedCatalogue, FilingAgainWhatIsFiledKeepsTheParseShared)
{
    auto first = startReader();
    auto second = startReader();

    // A rescan files every unchanged preset again as it was: no copy for that, nor for
    // taking out what is not filed or filing a preset of level 0 (which files nothing).
    for (auto& [key, filing] : recorded)
        first->index.indexPreset (key, filing.first, filing.second);

    first->index.unindexPreset ("UNever filed", 2, { 1, 255, 255 });
    first->index.indexPreset ("ULevel nought", 0, { 1, 255, 255 });

    EXPECT_TRUE (first->index.sharesFilingsWith (second->index));
    EXPECT_EQ (filingsOf (first->index), recorded);
}

TEST_F (SharedCatalogue, AStartAfterTheFileChangedReadsItAgain)
{
    auto before = startReader();
    const auto favoritesBefore = favoritesOf (before->catalogue);

    // Three edits, each of another preset: it goes from its folder and becomes a favourite
    // (the catalogue keeps the mark of a key it no longer files), as a whole read finds.
    std::vector<juce::String> keys;

    for (auto& [key, filing] : recorded)
        if (favoritesBefore.count (key) == 0 && keys.size() < 3)
            keys.push_back (key);

    ASSERT_EQ (keys.size(), 3u);

    auto edit = [&] (Reader& r, const juce::String& key)
    {
        ASSERT_TRUE (folders->getPresetFile (key).deleteFile());
        scanWhole (r);
        const juce::ScopedLock sl (r.catalogue.getLock());
        r.catalogue.setFavorite (key, true);
    };

    // The catalogue file as another program writes it after the edit.
    auto bytesAfter = [&] (const juce::String& key)
    {
        Reader aside (*this);
        edit (aside, key);
        const auto file = temp.folder.getChildFile ("aside.tqx");
        EXPECT_TRUE (aside.catalogue.saveContentNow (file));
        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes));
        return bytes;
    };

    auto expectEdited = [&] (size_t edits, const char* how)
    {
        SCOPED_TRACE (how);
        auto after = startReader();
        EXPECT_FALSE (after->index.sharesFilingsWith (before->index));
        EXPECT_EQ (favoritesOf (after->catalogue).count (keys[edits - 1]), 1u);
        EXPECT_FALSE (after->index.getFiling (keys[edits - 1]).has_value());
        EXPECT_EQ (filingsOf (after->index).size(), recorded.size() - edits);

        // The earlier start keeps what it read.
        EXPECT_EQ (filingsOf (before->index), recorded);
        EXPECT_EQ (favoritesOf (before->catalogue), favoritesBefore);
    };

    // Saved by a catalogue of this process.
    {
        Reader saver (*this);
        edit (saver, keys[0]);
        ASSERT_TRUE (saver.catalogue.saveContentNow (folders->libraryFile));
        expectEdited (1, "saved by this process");
    }

    // Written over in place by another program (the same file-system node).
    {
        const auto bytes = bytesAfter (keys[1]);
        juce::FileOutputStream out (folders->libraryFile);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (out.setPosition (0));
        ASSERT_TRUE (out.truncate().wasOk());
        ASSERT_TRUE (out.write (bytes.getData(), bytes.getSize()));
        out.flush();
        expectEdited (2, "written in place by another program");
    }

    // Replaced through a new file by another program.
    {
        const auto bytes = bytesAfter (keys[2]);
        const auto replacement = presetsRoot.getChildFile ("library.tqx.new");
        ASSERT_TRUE (replacement.replaceWithData (bytes.getData(), bytes.getSize()));
        ASSERT_EQ (std::rename (replacement.getFullPathName().toRawUTF8(), folders->libraryFile.getFullPathName().toRawUTF8()), 0);
        expectEdited (3, "replaced through a new file by another program");
    }
}
