/*
 * Runs the preset manager against real preset files in a temporary folder and checks what it
 * files, saves, picks, filters, loads and previews. A fixture opens one manager over that folder
 * beside a live processor and records the listener calls as lines of text, so that tests can
 * compare whole sequences. Presets come from a writer helper or from savePreset(). A rescan or a
 * reopened manager then shows what was really kept on disk. Saves run on a thread pool and the
 * library arrives through the message loop, so tests wait for both before they look at files or
 * open the next manager.
 */
#include "TQAudioFixtures.h"
#include "TQFifo.h"
#include "TQMessageLoop.h"
#include "TQPresetFolders.h"
#include "TQPresetLibraryWriter.h"
#include "TQProcessor.h"
#include "TQTrack.h"
#include "tqkReader.h"

#include "TQTestPopups.h"
#include "TQJoiningThread.h"

#include <gtest/gtest.h>

#include <thread>

#include <sys/stat.h>

namespace
{
using Tags = TQPresetManager::Tags;

// Turns every callback into one line of text in the order of arrival. Comparing the whole list
// therefore also proves that no further call came in between, which separate flags could not show.
struct PresetEvents : TQPresetManager::Listener
{
    void currentPresetChanged (juce::String k) override       { events.add ("current " + k); }
    void pendingPresetChanged (juce::String k) override       { events.add ("pending " + k); }
    // Recorded only on request, because a rescan that has to read a preset file makes this call as
    // well and would put extra lines into the sequences that other tests compare.
    void presetPreloaded (juce::String k) override            { if (recordPreloads) events.add ("preloaded " + k); }
    void presetBrowserFolderChanged() override                { events.add ("folder"); }
    void presetFavoriteChanged() override                     { events.add ("favorite"); }
    void smartChanged() override                              { events.add ("smart"); }
    void presetFilterChanged() override                       { events.add ("filter"); }
    void genreTagsChanged() override                          { events.add ("genreTags"); }
    // Tag first, then 1 for on and 0 for off: tag 3 switched off becomes "genre 3 0".
    void genreRandomTagToggled (std::uint8_t t, bool on) override { events.add ("genre " + juce::String (t) + " " + juce::String ((int) on)); }
    void genresChanged() override                             { events.add ("genres"); }

    juce::StringArray events;
    bool recordPreloads = false;
};

/** A preset manager of its own over a fresh Presets folder, beside a real processor. */
struct PresetLibrary : ::testing::Test
{
    void SetUp() override
    {
        // The library lies one level below the temporary folder, so that tests can place files
        // beside it and can search the surroundings for presets written to the wrong place.
        presetsRoot = temp.folder.getChildFile ("Presets");
        open();
    }

    void TearDown() override
    {
        // Members are destroyed in reverse order, so events goes before presets. The listener has
        // to come off here, or the manager would be left with a pointer to a dead object.
        if (presets != nullptr)
            presets->removeListener (&events);

        // A queued save still writes below the temporary folder, so the pool must be done with it
        // before the fixture's members are destroyed.
        waitForSaves();
    }

    /** A new manager over the folder; unless asked not to, the library is read whole first
        (a start reads the rest of it on the pool). */
    void open (bool waitForTheWholeLibrary = true)
    {
        if (presets != nullptr)
            presets->removeListener (&events);

        // The old manager must be gone before the new one is built. Assigning make_unique directly
        // would construct the new one first, and it would read the catalogue before the old one
        // had finished with it.
        presets.reset();
        presets = std::make_unique<TQPresetManager> (manager, presetsRoot);
        presets->addListener (&events);

        // A failed ASSERT leaves only this function, not the calling test, which goes on with a
        // library that may be half loaded. The message loop has to run here, since the rest of the
        // library is delivered on this thread.
        if (waitForTheWholeLibrary)
            ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return presets->isContentLoaded(); }, 60000));
    }

    void waitForSaves()
    {
        // A generous bound: under a sanitizer on a loaded machine the last save can take a while.
        ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return ! manager.getThreadPool().hasJobNamed ("save-library"); }, 60000));
    }

    // Takes the name without its kind letter: the key "UMine" belongs to userFile ("Mine"). A name
    // with a slash, such as "Sub/Deep", leads into a subfolder.
    juce::File userFile (const juce::String& name) const
    {
        return presetsRoot.getChildFile ("User").getChildFile (name + ".tqp");
    }

    /** A user preset of the given level and tags, straight from the writer. */
    void writeUser (const juce::String& name, std::uint8_t level, Tags tags)
    {
        // The manager is not told about the new file. The preset enters the key sets and the genre
        // index only with the next updateContent() or open().
        tqtest::PresetContent c;
        c.level = level;
        c.tags = tags;
        ASSERT_TRUE (tqtest::PresetLibraryWriter::writePreset (userFile (name), c));
    }

    // Declared first and therefore destroyed last, after the processor and the manager that work
    // with files in it.
    tqtest::TempFolder temp;
    TQProcessor processor;
    TQManager& manager = processor.getManager();
    juce::File presetsRoot;
    std::unique_ptr<TQPresetManager> presets;
    PresetEvents events;
};

juce::MemoryBlock bytesOf (const juce::File& f)
{
    // A file that cannot be opened leaves the block empty, so a missing file and an empty one look
    // the same here.
    juce::MemoryBlock b;
    f.loadFileAsData (b);
    return b;
}
} // namespace

//==============================================================================
TEST_F (PresetLibrary, KeysMapToTheirFoldersAndDisplayNames)
{
    // The first character of a key chooses the folder and the rest is the name. Imported keys
    // carry the pack folder and the preset name, parted by a slash; the display name is what
    // follows that slash.
    EXPECT_EQ (presets->getPresetFile ("FBasic"), presetsRoot.getChildFile ("Factory/Basic.tqp"));
    EXPECT_EQ (presets->getPresetFile ("UMine"), presetsRoot.getChildFile ("User/Mine.tqp"));
    EXPECT_EQ (presets->getPresetFile ("XOdd"), presetsRoot.getChildFile ("User/Odd.tqp"));
    EXPECT_EQ (presets->getPresetFile ("IMy Pack/Kick Loop"), presetsRoot.getChildFile ("Imported/My Pack/Kick Loop.tqp"));
    EXPECT_EQ (TQPresetManager::getPresetDisplayName ("IMy Pack/Kick Loop"), "Kick Loop");
    EXPECT_EQ (TQPresetManager::getPresetDisplayName ("UMine"), "Mine");

    for (auto* presetName : { "Kick Loop", "Café 1", "a.b" })
        EXPECT_TRUE (TQPresetManager::isValidItemName (juce::String::fromUTF8 (presetName))) << presetName;
}

// A key's file is its name joined to its folder as juce::File joins them, also for names that
// look like path steps, and for a library below a folder name that juce::File reads with care.
TEST_F (PresetLibrary, KeysJoinTheirFoldersAsTheFileRulesDo)
{
    // The extension is joined to the name as plain text, so "a." becomes "a..tqp" and "..."
    // becomes "....tqp". Neither is a step to another folder any more, and both must come out as
    // ordinary file names.
    const char* names[] = { "Basic", ".hidden", "..x", "a.", "...", "x~y", "two  spaces", "a.b.c", "-dash", "Caf\xc3\xa9 1" };
    const std::pair<const char*, const char*> kinds[] = { { "F", "Factory" }, { "U", "User" }, { "X", "User" } };

    for (auto* raw : names)
    {
        const auto name = juce::String::fromUTF8 (raw);

        for (const auto& [prefix, folder] : kinds)
            EXPECT_EQ (presets->getPresetFile (prefix + name).getFullPathName(),
                       presetsRoot.getChildFile (folder).getChildFile (name + ".tqp").getFullPathName()) << raw;
    }

    // The folder part ends in a dot here, so the joining must leave the root's own name alone and
    // still refuse the bare ".." as a preset name.
    const TQPresetFolders odd (temp.folder.getChildFile ("odd./presets"));
    EXPECT_EQ (odd.getPresetFile ("UMine").getFullPathName(),
               temp.folder.getChildFile ("odd./presets").getChildFile ("User").getChildFile ("Mine.tqp").getFullPathName());
    EXPECT_EQ (odd.getPresetFile ("U.."), juce::File());
}

TEST_F (PresetLibrary, NamesThatWouldLeaveTheirFolderAreRefused)
{
    // Covers keys without a name, bare dot steps, a leading tilde, slashes and backslashes in a
    // name, packs without a name or with one slash too many, and a control character. A tilde is
    // refused at the start of a name only; "x~y" is accepted in the test above.
    const char* badKeys[] = { "", "U", "U.", "U..", "U../escape", "U~home", "U/etc/passwd", "Ua\\b",
                              "I../x", "IPack/..", "I/x", "IPack", "IPack/a/b", "Ubad\x01name", "F.." };

    for (auto* key : badKeys)
    {
        // An empty juce::File stands for a refused key. Saving is tried as well, since it must
        // stop at the same check before it creates a file or a folder.
        EXPECT_EQ (presets->getPresetFile (key), juce::File()) << key;
        EXPECT_FALSE (presets->savePreset (key, { 0, 0, 0 }, false)) << key;
    }

    // Nothing was written anywhere around the library.
    EXPECT_EQ (temp.folder.findChildFiles (juce::File::findFiles, true, "*.tqp").size(), 0);
}

TEST_F (PresetLibrary, FirstRunCreatesTheFoldersAndTheEmptyPresetButNoCatalogue)
{
    // The fixture has already opened the manager, and that alone must have made the folders.
    for (auto* name : { "Factory", "User", "ImageCache", "Imported" })
        EXPECT_TRUE (presetsRoot.getChildFile (name).isDirectory()) << name;

    // Writes the factory file, files its key and makes it current in one call. The catalogue is
    // still missing afterwards, so this alone does not count as a change worth saving.
    presets->createEmptyPreset();

    EXPECT_TRUE (presetsRoot.getChildFile ("Factory/Empty.tqp").existsAsFile());
    EXPECT_EQ (presets->getFactoryPresets(), std::set<juce::String> { "FEmpty" });
    EXPECT_EQ (presets->getCurrentPresetKey(), "FEmpty");
    EXPECT_FALSE (presetsRoot.getChildFile ("library.tqx").exists());

    presets->updateContent();
    EXPECT_EQ (presets->getFactoryPresets().count ("FEmpty"), 1u);
}

TEST_F (PresetLibrary, MarksAreSavedAndReadBackByTheNextInstance)
{
    // 255 marks an empty tag slot, so this preset has level 2 and the single tag 3.
    writeUser ("One", 2, { 3, 255, 255 });
    writeUser ("Two", 3, { 4, 255, 255 });
    presets->updateContent();
    events.events.clear();

    presets->setFavorite ("UOne", true);
    presets->setFavorite ("UOne", true);   // no change, no second call
    presets->setSmart ("UTwo", true);
    EXPECT_EQ (events.events.joinIntoString (" | "), juce::StringArray ({ "favorite", "smart" }).joinIntoString (" | "));

    // The setters only queue a save on the pool; the catalogue can be expected on disk once that
    // job has run. The missing ".tmp" files then show that nothing from the writing was left
    // behind.
    waitForSaves();
    ASSERT_TRUE (presets->getLibraryFile().existsAsFile());
    EXPECT_TRUE (presets->getLibraryFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp*").isEmpty());

    // The flag is followed by a direct save on this thread, so the manager opened next finds it
    // without waiting for the pool.
    presets->setFactoryContentOffered (false);
    presets->saveContentNow (presets->getLibraryFile());
    open();

    EXPECT_EQ (presets->getFavorites(), std::set<juce::String> { "UOne" });
    EXPECT_EQ (presets->getSmartPresets(), std::set<juce::String> { "UTwo" });
    EXPECT_FALSE (presets->isFactoryContentOffered());
}

TEST_F (PresetLibrary, AFailedCatalogueWriteIsReportedAndLeavesTheOldFile)
{
    // No file "One" exists. A mark is kept for the key alone, which is enough to give the
    // catalogue some content.
    presets->setFavorite ("UOne", true);
    waitForSaves();
    const auto before = bytesOf (presets->getLibraryFile());

    // A folder standing where the new file would go cannot be replaced.
    const auto blocked = presetsRoot.getChildFile ("blocked.tqx");
    blocked.createDirectory();
    EXPECT_FALSE (presets->saveContentNow (blocked));
    EXPECT_TRUE (blocked.isDirectory());

    // The same state must give the same bytes when written twice. That makes the comparison show
    // that the failed attempt changed neither the old file nor the lists in memory.
    EXPECT_TRUE (presets->saveContentNow (presets->getLibraryFile()));
    EXPECT_EQ (bytesOf (presets->getLibraryFile()), before);
}

TEST_F (PresetLibrary, DamagedCatalogueKeepsWhatWasReadBefore)
{
    writeUser ("One", 2, { 3, 255, 255 });
    presets->updateContent();
    presets->setSmart ("UOne", true);
    presets->setFavorite ("UOne", true);
    waitForSaves();

    // A catalogue without the favourites list: the reading stops there.
    {
        // juce::FileOutputStream appends to a file that exists, so the old catalogue has to go
        // first. The surrounding block closes the stream before the rescan reads the file.
        presetsRoot.getChildFile ("library.tqx").deleteFile();
        juce::FileOutputStream out (presetsRoot.getChildFile ("library.tqx"));
        tqk::Writer w (out);
        w.write (0x76D28A1A, (std::uint8_t) 1);
        // This flag stands before the place where reading stops, so it is taken over as false. The
        // lists after it are missing, and the manager must keep those it holds in memory instead
        // of clearing them.
        w.write (0xCB25031C, false);
        w.finish();
    }

    presets->updateContent();
    EXPECT_FALSE (presets->isFactoryContentOffered());
    EXPECT_EQ (presets->getFavorites(), std::set<juce::String> { "UOne" });
    EXPECT_EQ (presets->getSmartPresets(), std::set<juce::String> { "UOne" });

    // Garbage: nothing read, the folders are still scanned.
    presetsRoot.getChildFile ("library.tqx").replaceWithText ("not a catalogue");
    // The user keys come from the folder scan and not from the catalogue, so UOne is found even
    // when the catalogue yields nothing.
    presets->updateContent();
    EXPECT_EQ (presets->getUserPresets(), std::set<juce::String> { "UOne" });
}

TEST_F (PresetLibrary, PackRecordsAreCheckedOneByOne)
{
    writeUser ("Lead", 2, { 3, 255, 255 });
    tqtest::PresetContent c;
    c.level = 3;
    ASSERT_TRUE (tqtest::PresetLibraryWriter::writePreset (presetsRoot.getChildFile ("Imported/beta/Kick.tqp"), c));
    ASSERT_TRUE (tqtest::PresetLibraryWriter::writePreset (presetsRoot.getChildFile ("Imported/Alpha/Snare.tqp"), c));

    // One pack record as the catalogue stores it. The samples folder is left out, because the
    // manager derives it from the pack's name.
    struct Rec { juce::String name, image; std::vector<juce::String> keys; };
    // Good and bad records are mixed so that a bad one in the middle must not end the reading:
    // Alpha comes last and still has to arrive.
    const std::vector<Rec> records {
        { "beta", "../../escape", { "Ibeta/Kick", "Ibeta/Gone" } },
        { "", "", { "ULead" } },                    // unnamed: skipped
        { "..", "", { "ULead" } },                  // unsafe: skipped
        { "Ghost", "", { "IGhost/Nothing" } },      // no file left: dropped
        { "Alpha", "", { "IAlpha/Snare", "ULead" } },
    };

    {
        juce::FileOutputStream out (presetsRoot.getChildFile ("library.tqx"));
        tqk::Writer w (out);
        w.write (0x76D28A1A, (std::uint8_t) 1);
        w.write (0xCB25031C, true);
        w.write (0x2CA135CD, std::vector<juce::String>());
        w.write (0xAE97E7D2, std::vector<juce::String>());
        // The callback runs once for each record with its index, and must write the three elements
        // under the same ids for every record.
        w.writeArray (0xEF09EE69, records.size(), [&records] (size_t i, tqk::RecordWriter& r)
        {
            r.write (0x8D39BDE6, records[i].name);
            r.write (0xB35135FA, records[i].image);
            r.write (0x35713697, records[i].keys);
        });
        w.finish();
    }

    presets->updateContent();

    ASSERT_EQ (presets->getNumPacks(), 2);
    EXPECT_EQ (presets->getPack (0).value().name, "Alpha");   // sorted ignoring case
    EXPECT_EQ (presets->getPack (1).value().name, "beta");
    // "Ibeta/Gone" has no file and is dropped from the set, while the pack itself stays because
    // "Ibeta/Kick" exists. Ghost lost its last key this way and vanished altogether.
    EXPECT_EQ (presets->getPack (1).value().presetKeys, std::set<juce::String> { "Ibeta/Kick" });
    // The image path climbed out of the pack's folder, so it is emptied; the rest of the record is
    // kept.
    EXPECT_EQ (presets->getPack (1).value().image.first, "");
    EXPECT_EQ (presets->getPack (1).value().samplesFolder, "beta");
    EXPECT_EQ (presets->getPack (0).value().presetKeys.count ("ULead"), 1u);

    // Only an imported key names a pack, by its exact name: a user key listed in a pack
    // names none.
    const std::pair<const char*, int> owners[] = {
        { "IAlpha/Snare", 0 }, { "Ibeta/Kick", 1 }, { "Ibeta", 1 }, { "Ibeta/Other", 1 },
        { "Ialpha/Snare", -1 }, { "IBeta/Kick", -1 }, { "IGhost/Nothing", -1 }, { "I/Kick", -1 },
        { "ULead", -1 }, { "FAlpha/Snare", -1 }, { "", -1 },
    };

    // The lookup goes by the part before the slash, not by the listed presets: "Ibeta" and the
    // unlisted "Ibeta/Other" both give 1. Letter case counts here, although the packs are sorted
    // without regard to it, so "IBeta/Kick" gives -1.
    for (auto& [key, index] : owners)
        EXPECT_EQ (presets->getPackIndexForPreset (key), index) << key;
    // Both pack presets were written at level 3 with no tags set in this test, and presets without
    // a genre are filed under tag 0.
    EXPECT_EQ (presets->getIndexedKeys (3, 0), (std::set<juce::String> { "IAlpha/Snare", "Ibeta/Kick" }));

    // The candidates are a list, so their order counts too: the user preset comes before the
    // imported ones.
    presets->setBrowserFolder (TQPresetManager::FolderId::All, -1);
    EXPECT_EQ (presets->getBrowserCandidates(), (std::vector<juce::String> { "ULead", "IAlpha/Snare", "Ibeta/Kick" }));
}

TEST_F (PresetLibrary, APresetLeavesThePackOfThatNameAndStaysInTheLibrary)
{
    writeUser ("Lead", 2, { 3, 255, 255 });
    presets->updateContent();

    auto pack = std::make_unique<TQPresetManager::Pack>();
    pack->name = "Grooves";
    // "UOther" has no file, but a pack added here keeps it; the missing file matters only when a
    // catalogue is read.
    pack->presetKeys = { "ULead", "UOther" };
    ASSERT_TRUE (presets->addPack (pack));

    presets->setBrowserFolder (TQPresetManager::FolderId::Pack, 0);
    EXPECT_EQ (presets->getBrowserPackName(), "Grooves");
    // An index past the last pack gives an empty name instead of failing, and so does a valid
    // index while a folder other than Pack is open.
    presets->setBrowserFolder (TQPresetManager::FolderId::Pack, 5);
    EXPECT_EQ (presets->getBrowserPackName(), "");
    presets->setBrowserFolder (TQPresetManager::FolderId::User, 0);
    EXPECT_EQ (presets->getBrowserPackName(), "");

    struct Case { const char* pack; const char* key; bool removed; };
    // The rows run in this order against one pack. The second fails because the first has taken
    // ULead out, and the last succeeds only if the two refused rows before it left UOther alone.
    const Case cases[] = {
        { "grooves", "ULead", true },     // the name ignoring case
        { "Grooves", "ULead", false },    // already out
        { "Elsewhere", "UOther", false }, // no such pack
        { "", "UOther", false },
        { "Grooves", "UOther", true },
    };

    for (auto& c : cases)
        EXPECT_EQ (presets->removePresetFromPack (c.pack, c.key), c.removed) << c.pack << " " << c.key;

    // A pack that has lost its last preset stays in the list as an empty pack; only its membership
    // list changed, not the preset or its file.
    EXPECT_TRUE (presets->getPack (0).value().presetKeys.empty());
    EXPECT_EQ (presets->getUserPresets().count ("ULead"), 1u);
    EXPECT_TRUE (presets->getPresetFile ("ULead").existsAsFile());
}

TEST_F (PresetLibrary, APacksAuthorAndDescriptionAreSetByItsNameAndKept)
{
    writeUser ("Lead", 2, { 3, 255, 255 });
    presets->updateContent();

    auto pack = std::make_unique<TQPresetManager::Pack>();
    pack->name = "Grooves";
    pack->presetKeys = { "ULead" };
    ASSERT_TRUE (presets->addPack (pack));

    EXPECT_TRUE (presets->setPackAuthor ("grooves", "Me"));   // the name ignoring case
    EXPECT_TRUE (presets->setPackDescription ("Grooves", "Loops"));
    EXPECT_FALSE (presets->setPackAuthor ("Elsewhere", "Nobody"));
    EXPECT_FALSE (presets->setPackDescription ("", "Nothing"));
    // Any index outside the list gives an empty optional, on both sides. Calling value() without
    // this check would throw for such an index.
    EXPECT_FALSE (presets->getPack (1).has_value());
    EXPECT_FALSE (presets->getPack (-1).has_value());

    // The texts must pass through the file: wait for the queued save, then let a new manager read
    // them back.
    waitForSaves();
    open();
    ASSERT_EQ (presets->getNumPacks(), 1);
    const auto kept = presets->getPack (0).value();
    EXPECT_EQ (kept.name, "Grooves");
    EXPECT_EQ (kept.author, "Me");
    EXPECT_EQ (kept.description, "Loops");
}

TEST_F (PresetLibrary, SeveralInstancesWriteTheSharedCatalogueWithoutCorruptingIt)
{
    // Shares the folder and the thread pool with the first manager but has marks of its own in
    // memory.
    auto second = std::make_unique<TQPresetManager> (manager, presetsRoot);

    for (int i = 0; i < 20; ++i)
    {
        // The first instance sets favourites only and the second smart marks only. A whole
        // catalogue thus has exactly one of the two lists filled, and that tells later which
        // instance wrote it.
        presets->setFavorite ("UFirst" + juce::String (i), true);
        second->setSmart ("USecond" + juce::String (i), true);
        presets->saveContent (presets->getLibraryFile());
        second->saveContent (second->getLibraryFile());
    }

    std::atomic<bool> failed { false };
    // Writes directly from a thread of its own while the pool may still be saving for both
    // instances, so that writers really overlap. The result goes into an atomic flag that is
    // checked after the join.
    tqtest::JoiningThread writer ([&]
    {
        for (int i = 0; i < 20; ++i)
            if (! second->saveContentNow (second->getLibraryFile()))
                failed = true;
    });

    // Readers in between always find a whole catalogue of one of the two instances.
    for (int i = 0; i < 50; ++i)
    {
        juce::MemoryBlock data;

        // Loads the file in one go and then parses the copy in memory, so that a replacement of
        // the file during the parsing cannot mix two versions.
        if (presets->getLibraryFile().loadFileAsData (data))
        {
            juce::MemoryInputStream in (data, false);
            tqk::Reader r (in);
            const auto favs = r.read<std::vector<juce::String>> (0x2CA135CD);
            const auto smart = r.read<std::vector<juce::String>> (0xAE97E7D2);
            // On two bools, != means exactly one: two empty lists would be a cut or missing
            // catalogue, two filled ones a blend of both instances.
            EXPECT_TRUE (favs.empty() != smart.empty());
        }
    }

    writer.join();
    waitForSaves();
    EXPECT_FALSE (failed.load());

    open();
    // The last writer wins and the marks of the two are not merged. Which one that was is left to
    // chance, so either is accepted, but not both and not neither.
    EXPECT_TRUE (presets->getFavorites().empty() != presets->getSmartPresets().empty());
}

//==============================================================================
TEST_F (PresetLibrary, AStartFilesTheCatalogueAtOnceAndTheRestArrivesLater)
{
    // Twenty presets the catalogue records, ten of them gone since; many it never saw.
    for (int i = 0; i < 20; ++i)
        writeUser ("Known " + juce::String (i), 2, { 3, 255, 255 });

    presets->updateContent();
    presets->setFavorite ("UKnown 4", true);
    ASSERT_TRUE (presets->saveContentNow (presets->getLibraryFile()));
    waitForSaves();

    std::set<juce::String> known, gone;

    for (int i = 0; i < 20; ++i)
    {
        // The even numbers 0 to 18 lose their files, the ten odd ones keep them. "Known 4", the
        // favourite, is among those that go.
        const auto key = "UKnown " + juce::String (i);
        (i % 2 == 0 ? gone : known).insert (key);

        // Dropping the first character removes the kind letter and leaves the file's name.
        if (i % 2 == 0)
            ASSERT_TRUE (userFile (key.substring (1)).deleteFile());
    }

    constexpr int late = 2000;

    for (int i = 0; i < late; ++i)
        writeUser ("Late " + juce::String (i), 3, { 4, 255, 255 });

    // The message loop does not run again until the wait further below. However fast the pool is,
    // its result cannot be delivered in between, so the checks up to there do not race with it.
    open (false);

    // Before the message thread hears from the pool: what the catalogue file records.
    EXPECT_FALSE (presets->isContentLoaded());
    // All twenty are filed, the ten deleted ones included: the start goes by the catalogue and
    // does not look at the files yet.
    EXPECT_EQ (presets->getIndexedKeys (2, 3).size(), 20u);
    EXPECT_TRUE (presets->getIndexedKeys (3, 4).empty());
    EXPECT_TRUE (presets->isFavorite ("UKnown 4"));

    // A roll now takes catalogued presets whose files are there, never a gone one.
    for (int roll = 0; roll < 20; ++roll)
    {
        // The index still holds ten keys whose files are gone, at the very level and tag the
        // others have, so the roll itself has to leave them out.
        presets->pickRandomPresets (8, false, false, 2);

        // An empty key marks the end of the queue; the loop drains the roll completely before the
        // next one.
        for (auto key = presets->takePickedPreset(); key.isNotEmpty(); key = presets->takePickedPreset())
        {
            EXPECT_EQ (known.count (key), 1u) << key;
            EXPECT_TRUE (presets->getPresetFile (key).existsAsFile()) << key;
        }
    }

    // The whole library arrives on the message thread, told as after a rescan.
    events.events.clear();
    // The events were cleared just before, so this line can only come from the arrival of the full
    // library.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return events.events.contains ("filter"); }, 60000));
    EXPECT_TRUE (presets->isContentLoaded());
    EXPECT_EQ (presets->getIndexedKeys (2, 3), known);
    EXPECT_EQ (presets->getIndexedKeys (3, 4).size(), (size_t) late);
    EXPECT_EQ (presets->getUserPresets().size(), known.size() + (size_t) late);
    // The file of this preset was deleted, and the rescan dropped its key from the index. The
    // favourite mark stays all the same, since marks belong to keys and not to files.
    EXPECT_TRUE (presets->isFavorite ("UKnown 4"));

    // The catalogue was written again whole: the next start files every preset at once.
    waitForSaves();
    {
        // No message loop runs while this manager lives, so all it shows comes from the catalogue.
        // It does not call itself loaded, although the catalogue happens to be complete.
        TQPresetManager next (manager, presetsRoot);
        EXPECT_FALSE (next.isContentLoaded());
        EXPECT_EQ (next.getIndexedKeys (2, 3), known);
        EXPECT_EQ (next.getIndexedKeys (3, 4).size(), (size_t) late);
    }

    // The same as a rescan on this thread finds.
    const auto users = presets->getUserPresets();
    // The reading on the pool and the rescan on the calling thread must end in the same index, or
    // presets would move depending on how the library was read.
    const auto entries = presets->getNumIndexEntries();
    presets->updateContent();
    EXPECT_EQ (presets->getUserPresets(), users);
    EXPECT_EQ (presets->getNumIndexEntries(), entries);
}

//==============================================================================
TEST_F (PresetLibrary, TagsAreFiledByTheirSlots)
{
    struct Case { Tags tags; std::vector<std::uint8_t> filed; };
    // In these cases tag 0 is filed when the last slot is 0 and no slot holds a genre: { 255, 255,
    // 0 } counts, { 0, 0, 255 } files nothing. Once a genre is there the zeros are ignored, and a
    // tag named twice, like the 3 in { 3, 9, 3 }, is filed once.
    const Case cases[] = {
        { { 0, 0, 0 }, { 0 } }, { { 255, 255, 0 }, { 0 } }, { { 0, 0, 255 }, {} },
        { { 7, 0, 0 }, { 7 } }, { { 0, 7, 0 }, { 7 } }, { { 3, 9, 3 }, { 3, 9 } },
    };

    for (auto& c : cases)
    {
        // A new manager for each case, so that no tag from the case before is left in the index.
        TQPresetManager fresh (manager, temp.folder.getChildFile ("Fresh"));
        fresh.indexPreset ("UKey", 2, c.tags);
        std::vector<std::uint8_t> filed;

        // The map is ordered by tag, so the tags come out ascending whatever slot they were in,
        // and the expected lists are written that way.
        for (auto& [tag, selected] : fresh.getGenreTags())
        {
            filed.push_back (tag);
            EXPECT_EQ (fresh.getIndexedKeys (2, tag), std::set<juce::String> { "UKey" });
        }

        EXPECT_EQ (filed, c.filed);
    }

    // Stored tags past the genre list are empty slots; stored levels past 5 are 5.
    writeUser ("Odd", 200, { 200, 4, 255 });
    presets->updateContent();
    // The values kept from reading the file are already corrected: 200 becomes 255 as a tag and 5
    // as a level. The index below is built from these and not from the raw bytes.
    EXPECT_EQ (presets->getPreloadedTags(), (Tags { 255, 4, 255 }));
    EXPECT_EQ (presets->getPreloadedComplexity(), 5);
    EXPECT_EQ (presets->getIndexedKeys (5, 4), std::set<juce::String> { "UOdd" });
    EXPECT_EQ (presets->getGenreTags().count (200), 0u);
    userFile ("Odd").deleteFile();
    presets->updateContent();

    // Level 0 is not filed. The count is 0 rather than 1 because the rescan above has already
    // removed the entry of the deleted preset.
    presets->indexPreset ("ULow", 0, { 5, 255, 255 });
    EXPECT_EQ (presets->getNumIndexEntries(), 0);

    // Filing the same key twice at the same place leaves one entry, so a single removal is enough
    // to take it out again.
    presets->indexPreset ("UA", 2, { 5, 255, 255 });
    presets->indexPreset ("UA", 2, { 5, 255, 255 });
    EXPECT_EQ (presets->getNumIndexEntries(), 1);
    presets->unindexPreset ("UA", 2, { 5, 255, 255 });
    // A tag whose last preset leaves the index disappears from the genre list as well.
    EXPECT_TRUE (presets->getGenreTags().empty());
}

TEST_F (PresetLibrary, RescanForgetsPresetsThatAreGoneAndKeepsSelections)
{
    writeUser ("Keep", 2, { 3, 255, 255 });
    writeUser ("Drop", 3, { 9, 255, 255 });
    presets->updateContent();
    // One call for the whole rescan, however many tags are new.
    EXPECT_EQ (events.events.joinIntoString (" | "), juce::StringArray ({ "genreTags" }).joinIntoString (" | "));

    presets->toggleGenreRandomTag (3, true);
    presets->toggleGenreRandomTag (9, true);
    events.events.clear();

    presets->updateContent();
    EXPECT_TRUE (events.events.isEmpty());   // same tags: no call

    userFile ("Drop").deleteFile();
    presets->updateContent();

    EXPECT_TRUE (presets->getIndexedKeys (3, 9).empty());
    // Tag 9 had its only preset in the deleted file, so it goes together with its selection. Tag 3
    // must still be selected, since the rescan rebuilds the list but carries the choices over.
    EXPECT_EQ (presets->getGenreTags(), (std::map<std::uint8_t, bool> { { 3, true } }));
    EXPECT_EQ (events.events.joinIntoString (" | "), juce::StringArray ({ "genreTags" }).joinIntoString (" | "));

    // Subfolders and other extensions are not catalogued.
    writeUser ("Sub/Deep", 2, { 3, 255, 255 });
    userFile ("Other").withFileExtension ("txt").replaceWithText ("x");
    presets->updateContent();
    EXPECT_EQ (presets->getUserPresets(), std::set<juce::String> { "UKeep" });
}

TEST_F (PresetLibrary, GenreSelectionSwitchesTheAiFlag)
{
    // A genre can be selected here only if some preset has it, so each tag from 1 to 5 gets one
    // preset.
    for (std::uint8_t t = 1; t <= 5; ++t)
        writeUser ("G" + juce::String (t), 2, { t, 255, 255 });

    presets->updateContent();
    manager.setDiceMode (TQDiceMode::smart);
    events.events.clear();

    // The first genre does two things at once: it switches A.I. on and takes the dice mode from
    // smart back to random.
    presets->toggleGenreRandomTag (1, true);
    EXPECT_TRUE (manager.isAiActive());
    EXPECT_EQ (manager.getDiceMode(), TQDiceMode::random);

    presets->toggleGenreRandomTag (2, true);
    presets->toggleGenreRandomTag (3, true);
    presets->toggleGenreRandomTag (4, true);   // the one switched on last gives way
    // Three genres at most are selected. Switching on 4 therefore first switches off 3, the
    // latest, and reports that before its own change, so a listener does not see four at a time.
    EXPECT_EQ (events.events.joinIntoString (" | "), juce::StringArray ({ "genre 1 1", "genre 2 1", "genre 3 1", "genre 3 0", "genre 4 1" }).joinIntoString (" | "));
    EXPECT_EQ (presets->getGenreTags(), (std::map<std::uint8_t, bool> { { 1, true }, { 2, true }, { 3, false }, { 4, true }, { 5, false } }));

    presets->toggleGenreRandomTag (1, false);
    presets->toggleGenreRandomTag (2, false);
    // A.I. stays on as long as one genre is left, here 4; taking away the last one switches it
    // off.
    EXPECT_TRUE (manager.isAiActive());
    presets->toggleGenreRandomTag (4, false);
    EXPECT_FALSE (manager.isAiActive());

    presets->toggleGenreRandomTag (5, true);
    events.events.clear();
    presets->resetGenreRandomTags();
    EXPECT_FALSE (manager.isAiActive());
    // The reset sends one call for all genres instead of one for each, and the five tags stay in
    // the list, unselected.
    EXPECT_EQ (events.events.joinIntoString (" | "), juce::StringArray ({ "genres" }).joinIntoString (" | "));
    EXPECT_EQ (presets->getGenreTags().size(), 5u);
}

//==============================================================================
namespace
{
// Collects the different keys over many rolls, since one roll is random and shows only a part. The
// default of 40 rolls of eight gives up to 320 picks, so a key missing from the set was most
// likely not a candidate.
std::set<juce::String> pickMany (TQPresetManager& p, bool ai, bool soundsOnly, std::uint8_t level, int rolls = 40)
{
    std::set<juce::String> seen;

    for (int i = 0; i < rolls; ++i)
    {
        p.pickRandomPresets (8, ai, soundsOnly, level);

        // Reads the queue without taking from it; the next roll replaces what is left.
        for (auto& k : p.getPickedPresets())
            seen.insert (k);
    }

    return seen;
}
} // namespace

TEST_F (PresetLibrary, PickerTakesTheNearestLevelAndWidens)
{
    // Six keys on each level, because a level with fewer makes the picker widen to others and
    // would blur which one is nearest. For target 3 the distances are 1 to level 2 and 2 to level
    // 5.
    for (int i = 0; i < 6; ++i)
    {
        presets->indexPreset ("UTwo" + juce::String (i), 2, { 1, 255, 255 });
        presets->indexPreset ("UFive" + juce::String (i), 5, { 1, 255, 255 });
    }

    // Levels 2 and 5, target 3: level 2 is nearer.
    for (auto& k : pickMany (*presets, false, false, 3))
        EXPECT_TRUE (k.startsWith ("UTwo")) << k;

    // Target 0 takes the lowest level, target 5 its own.
    for (auto& k : pickMany (*presets, false, false, 0))
        EXPECT_TRUE (k.startsWith ("UTwo")) << k;

    for (auto& k : pickMany (*presets, false, false, 5))
        EXPECT_TRUE (k.startsWith ("UFive")) << k;

    EXPECT_FALSE (presets->isFewCandidates());
}

TEST_F (PresetLibrary, PickerTieGoesToTheHigherLevelAndFewKeysWiden)
{
    // Levels 2 and 4 are both one step from target 3. The single key on level 2 must stay out
    // while level 4 has its six keys.
    presets->indexPreset ("UTwo", 2, { 1, 255, 255 });
    for (int i = 0; i < 6; ++i)
        presets->indexPreset ("UFour" + juce::String (i), 4, { 1, 255, 255 });

    for (auto& k : pickMany (*presets, false, false, 3))
        EXPECT_TRUE (k.startsWith ("UFour")) << k;

    // Level 4 with fewer than six keys: the widening brings in level 2 as well.
    for (int i = 2; i < 6; ++i)
        presets->unindexPreset ("UFour" + juce::String (i), 4, { 1, 255, 255 });

    // Two keys are left on level 4 and one on level 2, so three different ones can appear. UTwo is
    // a single entry among five, hence the 80 rolls to be sure of meeting it.
    const auto seen = pickMany (*presets, false, false, 3, 80);
    EXPECT_EQ (seen.count ("UTwo"), 1u);
    EXPECT_EQ (seen.size(), 3u);
    EXPECT_FALSE (presets->isFewCandidates());   // level 4, then 2, then 4 again: five entries
}

TEST_F (PresetLibrary, PickerWithAiFollowsTheSelectedGenres)
{
    for (int i = 0; i < 4; ++i)
    {
        // UOther sits on the target level used below but under a genre that is not selected. It
        // would be picked at once if the genres were ignored.
        presets->indexPreset ("UThreeAtTwo" + juce::String (i), 2, { 3, 255, 255 });
        presets->indexPreset ("UNineAtFour" + juce::String (i), 4, { 9, 255, 255 });
        presets->indexPreset ("UOther" + juce::String (i), 2, { 5, 255, 255 });
    }

    presets->toggleGenreRandomTag (3, true);
    presets->toggleGenreRandomTag (9, true);

    // The target is level 2, yet the four keys of genre 9 on level 4 appear too: the four on level
    // 2 are too few, and the picker widens within the selected genres.
    const auto seen = pickMany (*presets, true, false, 2);
    EXPECT_EQ (seen.size(), 8u);   // both genres, nothing else

    for (auto& k : seen)
        EXPECT_FALSE (k.startsWith ("UOther")) << k;

    // Sounds only with A.I.: every level of the selected genres, no widening.
    presets->toggleGenreRandomTag (9, false);
    // The target 5 is far from level 2, the only level where genre 3 has keys. They are still
    // found, because this mode does not look at the level.
    for (auto& k : pickMany (*presets, true, true, 5))
        EXPECT_TRUE (k.startsWith ("UThreeAtTwo")) << k;

    // A.I. on without any selected genre picks nothing.
    presets->resetGenreRandomTags();
    presets->pickRandomPresets (8, true, false, 2);
    EXPECT_FALSE (presets->hasPickedPresets());
}

TEST_F (PresetLibrary, PickedQueueHoldsOnlyTheCurrentRoll)
{
    presets->pickRandomPresets (8, false, false, 3);
    EXPECT_FALSE (presets->hasPickedPresets());   // empty index

    presets->indexPreset ("UOnly", 3, { 1, 255, 255 });
    presets->pickRandomPresets (8, false, false, 3);
    // One candidate is repeated until all eight places are filled, so each track still gets a key;
    // that the choice was poor is reported separately.
    EXPECT_EQ (presets->getPickedPresets(), std::vector<juce::String> (8, "UOnly"));
    EXPECT_TRUE (presets->isFewCandidates());

    presets->indexPreset ("UB", 3, { 1, 255, 255 });
    presets->indexPreset ("UC", 3, { 1, 255, 255 });
    presets->pickRandomPresets (8, false, false, 3);
    EXPECT_EQ (presets->getPickedPresets().size(), 8u);

    // Three tracks took their keys; the five left over never reach the next roll.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (presets->takePickedPreset().isNotEmpty());

    // The new roll replaces the queue: one key is there, not the five left over plus one.
    presets->pickRandomPresets (1, false, false, 3);
    EXPECT_EQ (presets->getPickedPresets().size(), 1u);
    presets->takePickedPreset();
    // Taking from an empty queue gives an empty key and no error, which is what the loops over
    // picked keys rely on to end.
    EXPECT_EQ (presets->takePickedPreset(), "");
}

TEST_F (PresetLibrary, SmartPicksComeFromTheSmartSet)
{
    juce::Random rng (7);
    // Without smart presets there is nothing to draw from, and the answer is an empty key.
    EXPECT_EQ (presets->getRandomSmartPreset (rng), "");

    presets->setSmart ("UA", true);
    presets->setSmart ("UB", true);

    for (int i = 0; i < 20; ++i)
    {
        const auto k = presets->getRandomSmartPreset (rng);
        EXPECT_TRUE (k == "UA" || k == "UB") << k;
    }
}

TEST_F (PresetLibrary, LevelsFromComplexityAndScores)
{
    // The level is the percentage divided by 20 and rounded up: 20 gives 1, 21 gives 2, 81 gives
    // 5, and only 0 gives 0. The pairs stand on both sides of the steps, where an error in
    // rounding would show.
    const std::pair<int, int> percents[] = { { 0, 0 }, { 1, 1 }, { 20, 1 }, { 21, 2 }, { 40, 2 }, { 41, 3 }, { 60, 3 }, { 80, 4 }, { 81, 5 }, { 100, 5 } };

    for (auto [percent, level] : percents)
        EXPECT_EQ (TQPresetManager::levelForComplexity (percent), level) << percent;

    const int expected[] = { 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5 };

    for (int x = 0; x <= 10; ++x)
    {
        std::array<std::uint8_t, 8> scores {};
        // The two scores add up to x, for example 3 and 4 for 7. The expected level is half of x
        // rounded up, here 4.
        scores[3] = (std::uint8_t) (x / 2);
        scores[6] = (std::uint8_t) (x - x / 2);
        EXPECT_EQ (TQPresetManager::presetLevelFromScores (scores), expected[x]) << x;
    }
}

//==============================================================================
TEST_F (PresetLibrary, BrowserFilterAndFolderNotifications)
{
    writeUser ("Tagged", 2, { 3, 7, 255 });
    presets->updateContent();
    events.events.clear();

    presets->setPresetFilterWildcard ("u");
    presets->setPresetFilterWildcard ("u");
    presets->setPresetFilterWildcard ("U");
    presets->setPresetFilterTags ({ 3, 0, 0 });
    presets->setPresetFilterTags ({ 0, 3, 0 });
    presets->setBrowserFolder (TQPresetManager::FolderId::User, -1);
    presets->setBrowserFolder (TQPresetManager::FolderId::User, -1);
    // The repeated "u" adds nothing, while "U" counts as a change although it finds the same
    // names, and moving tag 3 to another slot counts too. That makes four filter calls. The folder
    // is reported both times, even when it is the same.
    EXPECT_EQ (events.events.joinIntoString (" | "), juce::StringArray ({ "filter", "filter", "filter", "filter", "folder", "folder" }).joinIntoString (" | "));

    presets->setPresetFilterWildcard ("tag");
    EXPECT_TRUE (presets->matchesPresetFilter ("UTagged"));
    presets->setPresetFilterWildcard ("");
    presets->setPresetFilterTags ({ 0, 9, 0 });
    EXPECT_FALSE (presets->matchesPresetFilter ("UTagged"));
    // 7 stands in the second slot of the preset and in the third of the filter; the slots need not
    // agree, and the zeros in the filter ask for nothing.
    presets->setPresetFilterTags ({ 0, 0, 7 });
    EXPECT_TRUE (presets->matchesPresetFilter ("UTagged"));
    EXPECT_FALSE (presets->matchesPresetFilter ("UMissing"));   // cannot be read
    presets->setPresetFilterTags ({ 0, 0, 0 });
    EXPECT_TRUE (presets->matchesPresetFilter ("UMissing"));    // no tags: no file opened
    // Text and tags must both match: with the tag filter off, the text alone still rules the
    // preset out.
    presets->setPresetFilterWildcard ("zz");
    EXPECT_FALSE (presets->matchesPresetFilter ("UTagged"));

    // Without a valid pack index there is nothing to list, and a folder id outside the known ones
    // gives an empty list as well.
    presets->setBrowserFolder (TQPresetManager::FolderId::Pack, -1);
    EXPECT_TRUE (presets->getBrowserCandidates().empty());
    presets->setBrowserFolder ((TQPresetManager::FolderId) 17, -1);
    EXPECT_TRUE (presets->getBrowserCandidates().empty());
}

TEST_F (PresetLibrary, SearchLooksAtTheShownNameAndThePackNotTheKey)
{
    struct Case { const char* key; const char* text; bool matches; };
    const Case cases[] = {
        { "UTagged", "u", false },            { "UTagged", "TAG", true },
        { "UFunk", "u", true },               { "FBasic", "f", false },
        { "FBasic", "sic", true },            { "FEmpty", "FEmpty", false },
        { "IDrums/Loop", "i", false },        { "IDrums/Loop", "/", false },
        { "IDrums/Loop", "loop", true },      { "IDrums/Loop", "drum", true },
        { "IDrums/Loop", "Drums/Loop", false },
        // Letter case folds in every script: "бас" finds "Бас", "CAFÉ" finds "Café".
        { "UCaf\xc3\xa9 N\xc3\xba\xc3\xb1" "ez \xd0\x91\xd0\xb0\xd1\x81", "\xd0\xb1\xd0\xb0\xd1\x81", true },
        { "UCaf\xc3\xa9 N\xc3\xba\xc3\xb1" "ez \xd0\x91\xd0\xb0\xd1\x81", "CAF\xc3\x89 N\xc3\x9a\xc3\x91" "EZ", true },
        { "I\xd0\x9f\xd0\xb0\xd0\xba\xd0\xb5\xd1\x82/Loop", "\xd0\xbf\xd0\x90\xd0\x9a", true },
        { "UCaf\xc3\xa9", "cafe", false },
    };

    // None of these presets exists on disk. No tags are set in the filter, so the key alone
    // decides.
    for (auto& c : cases)
    {
        // The bytes are marked as UTF-8, since juce::String takes a plain char pointer as ASCII
        // and the accented and Cyrillic rows would not survive that.
        presets->setPresetFilterWildcard (juce::String (juce::CharPointer_UTF8 (c.text)));
        EXPECT_EQ (presets->matchesPresetFilter (juce::String (juce::CharPointer_UTF8 (c.key))), c.matches) << c.key << " / " << c.text;
    }
}

TEST_F (PresetLibrary, GenreFilterUsesTheIndexAndOpensNoPresetFile)
{
    writeUser ("Indexed", 2, { 4, 255, 255 });
    writeUser ("Other", 3, { 5, 255, 255 });
    presets->updateContent();

    // Removed and rewritten behind the manager's back: the filter follows what the
    // genre index holds until the next rescan.
    ASSERT_TRUE (userFile ("Indexed").deleteFile());
    // The file now says tag 4 while the index still says 5, so the checks below can tell which of
    // the two the filter asks.
    writeUser ("Other", 3, { 4, 255, 255 });

    presets->setPresetFilterTags ({ 4, 0, 0 });
    EXPECT_TRUE (presets->matchesPresetFilter ("UIndexed"));
    EXPECT_FALSE (presets->matchesPresetFilter ("UOther"));
    EXPECT_FALSE (presets->matchesPresetFilter ("UNeverFiled"));

    presets->setPresetFilterTags ({ 0, 5, 0 });
    EXPECT_FALSE (presets->matchesPresetFilter ("UIndexed"));
    EXPECT_TRUE (presets->matchesPresetFilter ("UOther"));

    // The rescan brings the index in line with the files: Indexed is gone, and Other has moved
    // from 5 to 4.
    presets->updateContent();
    presets->setPresetFilterTags ({ 4, 0, 0 });
    EXPECT_FALSE (presets->matchesPresetFilter ("UIndexed"));
    EXPECT_TRUE (presets->matchesPresetFilter ("UOther"));
}

TEST_F (PresetLibrary, TagRewriteKeepsEveryOtherByte)
{
    writeUser ("Retag", 3, { 3, 255, 255 });
    presets->updateContent();
    const auto file = userFile ("Retag");
    const auto before = bytesOf (file);

    ASSERT_TRUE (presets->setPresetTags ("URetag", { 8, 9, 255 }));
    const auto after = bytesOf (file);
    ASSERT_EQ (before.getSize(), after.getSize());

    int differing = 0;
    for (size_t i = 0; i < before.getSize(); ++i)
        differing += before[i] != after[i] ? 1 : 0;

    // The slots go from { 3, 255, 255 } to { 8, 9, 255 }. Three is the upper bound for one byte
    // per slot, and a save of the whole document could easily touch more.
    EXPECT_LE (differing, 3);   // the tag bytes (and nothing else, the sizes being equal)
    // The index has to move along with the file without a rescan: out of genre 3, into 8 and 9,
    // still at level 3.
    EXPECT_TRUE (presets->getIndexedKeys (3, 3).empty());
    EXPECT_EQ (presets->getIndexedKeys (3, 9), std::set<juce::String> { "URetag" });

    // A file without the tags element stays as it was.
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        tqk::Writer w (out);
        w.write (0xE3BEF409, (std::uint8_t) 2);
        w.finish();
    }

    // Taken after the file was rebuilt by hand. A refused change must leave these bytes as they
    // are, not add the missing element.
    const auto untagged = bytesOf (file);
    EXPECT_FALSE (presets->setPresetTags ("URetag", { 1, 1, 1 }));
    EXPECT_EQ (bytesOf (file), untagged);
}

//==============================================================================
namespace
{
// Gives a reference for shorter tests; the index must be that of an existing track, since the
// pointer is used unchecked.
TQTrack& track (TQManager& m, int i)   { return *m.getTrack (i); }

// The list keeps the messages of earlier steps in a test. Tests that expect a new one therefore
// note the size first and look for exactly one more.
const auto& popups (TQManager& m)       { return tqtest::popupMessages (m); }
} // namespace

TEST_F (PresetLibrary, SavedPresetsLoadBackWholeOrInParts)
{
    // Two steps, so that the partial and the full loads below can be checked on different ones.
    track (manager, 0).setStepActive (3, true);
    track (manager, 0).setStepActive (4, true);
    ASSERT_TRUE (presets->savePreset ("UGroove", { 3, 255, 255 }, false));
    EXPECT_EQ (presets->getUserPresets().count ("UGroove"), 1u);
    EXPECT_EQ (presets->getCurrentPresetTags(), (Tags { 3, 255, 255 }));
    // Saving makes the preset current and says so once. The pending key is not reported, since
    // nothing was waiting to be loaded.
    EXPECT_EQ (events.events.joinIntoString (" | "), juce::StringArray ({ "current UGroove" }).joinIntoString (" | "));

    Tags tags;
    std::uint8_t level = 0;
    // Reads the tags and level back from the file, which shows that they were stored and not
    // merely remembered.
    ASSERT_TRUE (presets->readPresetHeader ("UGroove", tags, level));
    EXPECT_EQ (tags, (Tags { 3, 255, 255 }));

    track (manager, 0).erase();
    events.events.clear();
    // Loading a part brings the steps back but does not make the preset current: the listener
    // hears nothing.
    manager.loadPreset (*presets, "UGroove", LoadingMode::allButSample);
    EXPECT_TRUE (track (manager, 0).getStep (3).active);
    EXPECT_TRUE (events.events.isEmpty());

    track (manager, 0).erase();
    // The steps were erased again just before and must stay so, because this mode takes only the
    // sample part from the file.
    manager.loadPreset (*presets, "UGroove", LoadingMode::samplePartOnly);
    EXPECT_FALSE (track (manager, 0).getStep (3).active);

    manager.loadPreset (*presets, "UGroove", LoadingMode::everything);
    EXPECT_TRUE (track (manager, 0).getStep (4).active);
    // A full load reports the new current key and then an empty pending key, in this order.
    EXPECT_EQ (events.events.joinIntoString (" | "), juce::StringArray ({ "current UGroove", "pending " }).joinIntoString (" | "));

    // A user preset may not take a factory preset's name; the factory key always saves.
    presets->createEmptyPreset();
    // The refusal comes before any writing, so no user file appears. It compares names across the
    // two folders: "UEmpty" and "FEmpty" differ only in the kind letter.
    EXPECT_FALSE (presets->savePreset ("UEmpty", { 0, 0, 0 }, false));
    EXPECT_FALSE (userFile ("Empty").exists());
    EXPECT_TRUE (presets->savePreset ("FEmpty", { 0, 0, 0 }, true));
}

TEST_F (PresetLibrary, OverwritingRefilesOnlyWhatChanged)
{
    // Sets the 16 even steps from 0 to 30, so that the preset scores a level above 0. At level 0
    // it would not be filed, and the index checks below would have nothing to find.
    for (int s = 0; s < 16; ++s)
        track (manager, 1).setStepActive ((std::uint8_t) (s * 2), true);

    ASSERT_TRUE (presets->savePreset ("UBusy", { 3, 9, 255 }, false));
    // The steps stay the same in the two later saves, so the level does too, and only the tags
    // move the preset in the index.
    const auto level = presets->getPreloadedComplexity();
    ASSERT_GT (level, 0);
    EXPECT_EQ (presets->getIndexedKeys (level, 9), std::set<juce::String> { "UBusy" });

    // The same two genres in swapped slots: the preset must remain filed under both and must not
    // drop out while it is refiled.
    ASSERT_TRUE (presets->savePreset ("UBusy", { 9, 3, 255 }, true));
    EXPECT_EQ (presets->getIndexedKeys (level, 3), std::set<juce::String> { "UBusy" });

    ASSERT_TRUE (presets->savePreset ("UBusy", { 4, 255, 255 }, true));
    EXPECT_TRUE (presets->getIndexedKeys (level, 3).empty());
    EXPECT_EQ (presets->getIndexedKeys (level, 4), std::set<juce::String> { "UBusy" });
    // UBusy was the only preset with genre 9, so the tag itself leaves the list once the overwrite
    // has dropped it.
    EXPECT_EQ (presets->getGenreTags().count (9), 0u);
}

TEST_F (PresetLibrary, AFailedPresetWriteIsReportedAndKeepsTheOldFile)
{
    ASSERT_TRUE (presets->savePreset ("UKeep", { 1, 255, 255 }, false));
    const auto before = bytesOf (userFile ("Keep"));

    // A folder in the file's place: the write cannot replace it.
    userFile ("Blocked").createDirectory();
    // A copy of the number, taken before the save, because the message list grows during the call.
    const auto shown = popups (manager).size();
    EXPECT_FALSE (presets->savePreset ("UBlocked", { 1, 255, 255 }, false));
    ASSERT_EQ (popups (manager).size(), shown + 1);
    EXPECT_EQ (popups (manager).getLast().type, TQPopupType::presetSaveFailed);
    EXPECT_EQ (popups (manager).getLast().text, "Blocked");
    // A failed save must not make its key current; the one from the last good save stays.
    EXPECT_EQ (presets->getCurrentPresetKey(), "UKeep");

    ASSERT_TRUE (presets->savePreset ("UKeep", { 2, 255, 255 }, true));
    EXPECT_NE (bytesOf (userFile ("Keep")), before);
    EXPECT_TRUE (presetsRoot.getChildFile ("User").findChildFiles (juce::File::findFiles, false, "*.tmp*").isEmpty());
}

TEST_F (PresetLibrary, PreviewSwapsThePresetPartInAndOut)
{
    // Step 0 marks UA, step 9 marks UB and step 20 the unsaved state, all on one track, so a
    // single look at the steps tells which of the three is loaded.
    track (manager, 2).setStepActive (0, true);
    ASSERT_TRUE (presets->savePreset ("UA", { 0, 0, 0 }, false));
    track (manager, 2).erase();
    track (manager, 2).setStepActive (9, true);
    ASSERT_TRUE (presets->savePreset ("UB", { 0, 0, 0 }, false));
    track (manager, 2).erase();
    track (manager, 2).setStepActive (20, true);   // the state before the preview
    events.events.clear();

    ASSERT_FALSE (manager.getPlayhead().isPlaying());
    // A preview starts the playhead when it stands still, and it has to remember that in order to
    // stop it again at the end.
    manager.previewPreset (*presets, "UA");
    EXPECT_TRUE (presets->isPreviewing());
    EXPECT_TRUE (manager.getPlayhead().isPlaying());
    EXPECT_TRUE (track (manager, 2).getStep (0).active);

    manager.previewPreset (*presets, "UA");   // already pending: nothing
    manager.previewPreset (*presets, "UB");
    EXPECT_TRUE (track (manager, 2).getStep (9).active);

    // The empty key ends the preview. The state from before the first preview returns, not that of
    // UA, so switching from UA to UB must not have stored a new one.
    manager.previewPreset (*presets, {});
    EXPECT_FALSE (presets->isPreviewing());
    EXPECT_FALSE (manager.getPlayhead().isPlaying());
    EXPECT_TRUE (track (manager, 2).getStep (20).active);
    EXPECT_FALSE (track (manager, 2).getStep (9).active);
    // UB is current because it was saved last. Previews change the pending key only.
    EXPECT_EQ (presets->getCurrentPresetKey(), "UB");
    EXPECT_EQ (events.events.joinIntoString (" | "), juce::StringArray ({ "pending UA", "pending UB", "pending " }).joinIntoString (" | "));

    manager.previewPreset (*presets, {});   // none runs: nothing
    // A preset without a file starts no preview and reports no pending key; the three lines from
    // before are still all there.
    manager.previewPreset (*presets, "UMissing");
    EXPECT_FALSE (presets->isPreviewing());
    EXPECT_EQ (events.events.size(), 3);
}

TEST_F (PresetLibrary, DamagedPresetsAreReportedAndLeaveTheTracks)
{
    tqtest::PresetContent c;
    c.tracks[0].samplePath = "Factory Samples/Kicks/Kick 1.wav";
    c.tracks[3].samplePath = "Factory Samples/Hats/Hat 2.wav";
    // Leaves out the element of track 4. What stands before it, tracks 0 and 3 among them, can
    // still be read.
    c.omitTrack = 4;
    ASSERT_TRUE (tqtest::PresetLibraryWriter::writePreset (userFile ("Broken"), c));

    const auto shown = popups (manager).size();
    presets->preloadPreset ("UBroken");
    ASSERT_EQ (popups (manager).size(), shown + 1);
    EXPECT_EQ (popups (manager).getLast().type, TQPopupType::presetLoadFailed);
    EXPECT_EQ (popups (manager).getLast().text, "Broken");

    const auto root = TQPaths::instance().getLibraryRoot();
    // The loading has failed, but the sample paths read up to the break are kept, resolved below
    // the library root.
    EXPECT_EQ (presets->getPreloadedSamples()[0].getFile(), root.getChildFile ("Factory Samples/Kicks/Kick 1.wav"));
    EXPECT_EQ (presets->getPreloadedSamples()[3].getFile(), root.getChildFile ("Factory Samples/Hats/Hat 2.wav"));

    track (manager, 6).setStepActive (5, true);
    // This must be a copy: a reference would follow the track and match whatever the load did to
    // it.
    const auto stepsBefore = track (manager, 6).getSteps();
    userFile ("Garbage").replaceWithText ("tqst but not really");
    manager.loadPreset (*presets, "UGarbage", LoadingMode::everything);
    EXPECT_EQ (popups (manager).getLast().type, TQPopupType::presetLoadFailed);
    EXPECT_EQ (std::memcmp (&track (manager, 6).getSteps(), &stepsBefore, sizeof (stepsBefore)), 0);
    EXPECT_NE (presets->getCurrentPresetKey(), "UGarbage");
}

TEST_F (PresetLibrary, APresetTheSessionRefusesLeavesTheModelTheCurrentAndThePendingKey)
{
    // Each file reads whole and its header is sound, but the session refuses the document as
    // it applies it: a track's element is missing, or the format is newer than this one.
    writeUser ("Kept", 1, { 2, 255, 255 });
    tqtest::PresetContent broken, newer;
    broken.tags = newer.tags = { 5, 255, 255 };
    // Step 9 is set only in the two files. If a refused document left a trace on the track, the
    // comparison of the steps would find it.
    broken.tracks[6].steps[9].active = newer.tracks[6].steps[9].active = true;
    broken.omitTrack = 4;
    newer.formatVersion = 3;
    ASSERT_TRUE (tqtest::PresetLibraryWriter::writePreset (userFile ("Broken"), broken));
    ASSERT_TRUE (tqtest::PresetLibraryWriter::writePreset (userFile ("Newer"), newer));
    presets->updateContent();
    manager.loadPreset (*presets, "UKept", LoadingMode::everything);
    ASSERT_EQ (presets->getCurrentPresetKey(), "UKept");

    // Set after UKept was loaded, so the track now differs from every file. Going back to UKept
    // would be noticed too, not just a half applied new preset.
    track (manager, 6).setStepActive (5, true);
    const auto stepsBefore = track (manager, 6).getSteps();
    ASSERT_FALSE (manager.getPlayhead().isPlaying());

    // A document of a newer format has a popup type of its own and no name in it, while a damaged
    // one is reported with the preset's display name.
    struct Row { const char* key; TQPopupType popup; const char* text; };
    const Row rows[] = {
        { "UBroken", TQPopupType::presetLoadFailed, "Broken" },
        { "UNewer",  TQPopupType::newerVersion,     "" },
    };

    for (const auto& r : rows)
    {
        // Both modes go through the same checks, because the queued one might leave a pending key
        // or start the playhead before the refusal is known.
        for (const auto mode : { LoadingMode::everything, LoadingMode::queued })
        {
            SCOPED_TRACE (juce::String (r.key) + (mode == LoadingMode::queued ? " queued" : " everything"));
            events.events.clear();
            const auto shown = popups (manager).size();
            manager.loadPreset (*presets, r.key, mode);

            ASSERT_EQ (popups (manager).size(), shown + 1);
            EXPECT_EQ (popups (manager).getLast().type, r.popup);
            EXPECT_EQ (popups (manager).getLast().text, r.text);
            EXPECT_EQ (std::memcmp (&track (manager, 6).getSteps(), &stepsBefore, sizeof (stepsBefore)), 0);
            EXPECT_EQ (presets->getCurrentPresetKey(), "UKept");
            // Both refused files have tag 5 in a readable header, so tag 2 shows that the header
            // is not taken over ahead of the document.
            EXPECT_EQ (presets->getCurrentPresetTags(), (Tags { 2, 255, 255 }));
            EXPECT_TRUE (presets->getPendingPresetKey().isEmpty());
            EXPECT_FALSE (presets->isPreviewing());
            EXPECT_FALSE (manager.getPlayhead().isPlaying());
            EXPECT_TRUE (events.events.isEmpty()) << events.events.joinIntoString (" | ");
        }
    }
}

TEST_F (PresetLibrary, RenameAndDeleteFollowEveryMark)
{
    writeUser ("Old", 2, { 3, 255, 255 });
    writeUser ("Taken", 2, { 4, 255, 255 });
    presets->updateContent();
    presets->setFavorite ("UOld", true);
    presets->setSmart ("UOld", true);
    // Makes UOld current without loading its tracks, so that the rename has a current key to carry
    // along.
    presets->restoreCurrentPreset ("UOld");
    events.events.clear();

    // The new name belongs to another preset: the rename is refused with a popup and overwrites
    // nothing. The second attempt fails because its name leaves the folder.
    EXPECT_FALSE (presets->renamePreset ("UOld", "UTaken"));
    EXPECT_EQ (popups (manager).getLast().type, TQPopupType::presetExists);
    EXPECT_FALSE (presets->renamePreset ("UOld", "U../Escape"));

    // One call has to move the file, the current key, both marks and the index entry. Any one left
    // behind would point at a key without a file.
    ASSERT_TRUE (presets->renamePreset ("UOld", "UNew"));
    EXPECT_FALSE (userFile ("Old").exists());
    EXPECT_TRUE (userFile ("New").existsAsFile());
    EXPECT_EQ (presets->getCurrentPresetKey(), "UNew");
    EXPECT_EQ (presets->getFavorites(), std::set<juce::String> { "UNew" });
    EXPECT_EQ (presets->getSmartPresets(), std::set<juce::String> { "UNew" });
    EXPECT_EQ (presets->getIndexedKeys (2, 3), std::set<juce::String> { "UNew" });
    // Only the current key is reported, although favourites and smart marks changed their key as
    // well.
    EXPECT_EQ (events.events.joinIntoString (" | "), juce::StringArray ({ "current UNew" }).joinIntoString (" | "));

    presets->deletePreset ("UNew", false, true);
    EXPECT_FALSE (userFile ("New").exists());
    EXPECT_TRUE (presets->getFavorites().empty());
    EXPECT_TRUE (presets->getSmartPresets().empty());
    EXPECT_EQ (presets->getUserPresets(), std::set<juce::String> { "UTaken" });
    EXPECT_TRUE (presets->getIndexedKeys (2, 3).empty());
}

TEST_F (PresetLibrary, APresetWhoseExtensionIsInCapitalsLoadsRenamesAndDeletes)
{
    // The scan lists "*.tqp" in any letter case; what it lists, the key opens.
    tqtest::PresetContent c;
    c.level = 2;
    c.tags = { 3, 0, 0 };
    c.tracks[0].steps[5].active = true;
    // Where file names are case sensitive, "X.TQP" and "X.tqp" are two different names, so the
    // plain joining of key and extension would miss these files.
    const auto upper = presetsRoot.getChildFile ("User/X.TQP"), mixed = presetsRoot.getChildFile ("User/Mixed.Tqp");
    ASSERT_TRUE (tqtest::PresetLibraryWriter::writePreset (upper, c));
    ASSERT_TRUE (tqtest::PresetLibraryWriter::writePreset (mixed, c));
    presets->updateContent();
    ASSERT_EQ (presets->getUserPresets(), (std::set<juce::String> { "UMixed", "UX" }));

    EXPECT_EQ (presets->getPresetFile ("UX"), upper);
    EXPECT_EQ (presets->getPresetFile ("UMixed"), mixed);
    EXPECT_EQ (presets->getPresetFile ("UNone"), userFile ("None"));   // a new file takes ".tqp"

    Tags tags;
    std::uint8_t level = 0;
    ASSERT_TRUE (presets->readPresetHeader ("UX", tags, level));
    EXPECT_EQ (tags, (Tags { 3, 0, 0 }));

    track (manager, 0).erase();
    manager.loadPreset (*presets, "UX", LoadingMode::everything);
    EXPECT_EQ (presets->getCurrentPresetKey(), "UX");
    EXPECT_TRUE (track (manager, 0).getStep (5).active);

    // The old file goes under its real name, capitals included, and the new one gets the usual
    // ".tqp".
    ASSERT_TRUE (presets->renamePreset ("UX", "UY"));
    EXPECT_FALSE (upper.exists());
    EXPECT_TRUE (userFile ("Y").existsAsFile());
    EXPECT_EQ (presets->getUserPresets(), (std::set<juce::String> { "UMixed", "UY" }));

    presets->deletePreset ("UMixed", false, true);
    EXPECT_FALSE (mixed.exists());
    EXPECT_EQ (presets->getUserPresets(), std::set<juce::String> { "UY" });
}

TEST_F (PresetLibrary, RestoringTheCurrentPresetNeedsAReadableFile)
{
    writeUser ("Current", 2, { 5, 6, 255 });
    // No rescan came before this, so the tags can only come from the preset's own file.
    presets->restoreCurrentPreset ("UCurrent");
    EXPECT_EQ (presets->getCurrentPresetKey(), "UCurrent");
    EXPECT_EQ (presets->getCurrentPresetTags(), (Tags { 5, 6, 255 }));
    EXPECT_EQ (events.events.joinIntoString (" | "), juce::StringArray ({ "current UCurrent", "pending " }).joinIntoString (" | "));

    // Without a readable file the request changes nothing: the old key stays and no call goes out.
    presets->restoreCurrentPreset ("UNothing");
    EXPECT_EQ (presets->getCurrentPresetKey(), "UCurrent");
    EXPECT_EQ (events.events.size(), 2);
}

TEST_F (PresetLibrary, RestoringTheCurrentPresetAgainSeesItsFileChange)
{
    // The same key restored again and again (every state load does it) gives the tags of
    // the file as it is now: rewritten outside, retagged here, or gone.
    writeUser ("Current", 2, { 5, 6, 255 });
    presets->restoreCurrentPreset ("UCurrent");
    presets->restoreCurrentPreset ("UCurrent");
    EXPECT_EQ (presets->getCurrentPresetTags(), (Tags { 5, 6, 255 }));

    // Written over the old file without telling the manager. Tags remembered for the same key
    // would now be out of date, so the file itself has to be looked at again.
    writeUser ("Current", 2, { 7, 8, 255 });
    presets->restoreCurrentPreset ("UCurrent");
    EXPECT_EQ (presets->getCurrentPresetTags(), (Tags { 7, 8, 255 }));

    presets->updateContent();
    presets->setPresetTags ("UCurrent", { 9, 255, 255 });
    presets->restoreCurrentPreset ("UCurrent");
    EXPECT_EQ (presets->getCurrentPresetTags(), (Tags { 9, 255, 255 }));

    ASSERT_TRUE (userFile ("Current").deleteFile());
    // Cleared so that an empty list at the end proves that the vanished file caused neither a
    // current nor a pending call.
    events.events.clear();
    presets->restoreCurrentPreset ("UCurrent");
    EXPECT_TRUE (events.events.isEmpty());
}

TEST_F (PresetLibrary, PicksOnAnotherThreadMeetIndexChangesSafely)
{
    // Eight keys that stay filed throughout, so the roller has something to take at any moment and
    // the final count is known.
    for (int i = 0; i < 8; ++i)
        presets->indexPreset ("UBase" + juce::String (i), 2, { 1, 255, 255 });

    std::atomic<bool> stop { false };
    std::atomic<int> taken { 0 };

    // The audio thread's dice: pick, then take one key per track.
    tqtest::JoiningThread roller ([&]
    {
        juce::Random rng (3);

        while (! stop.load())
        {
            presets->pickRandomPresets (8, false, false, 2);

            for (int t = 0; t < 8; ++t)
                if (presets->takePickedPreset().isNotEmpty())
                    ++taken;

            presets->getRandomSmartPreset (rng);
        }
    });

    for (int round = 0; round < 200; ++round)
    {
        // Five keys take turns over levels 1 to 5 and tags 0 to 3; round 7 files UExtra2 at level
        // 3 under tag 3. Each round removes exactly what it filed, so in the end nothing but the
        // eight base keys may remain.
        const auto key = "UExtra" + juce::String (round % 5);
        presets->indexPreset (key, (std::uint8_t) (1 + round % 5), { (std::uint8_t) (round % 4), 255, 255 });
        // Also changes the smart set while the other thread draws from it; each key goes in and
        // out on alternate uses.
        presets->setSmart (key, round % 2 == 0);
        presets->unindexPreset (key, (std::uint8_t) (1 + round % 5), { (std::uint8_t) (round % 4), 255, 255 });
    }

    // On a loaded machine the roller may not have been scheduled yet: give it a bounded while.
    for (int wait = 0; wait < 5000 && taken.load() == 0; ++wait)
        juce::Thread::sleep (1);

    // The flag must be set before the join, since the roller runs until it sees it.
    stop = true;
    roller.join();
    EXPECT_GT (taken.load(), 0);
    EXPECT_EQ (presets->getNumIndexEntries(), 8);
}

TEST_F (PresetLibrary, TheRollThreadNeverWaitsForARescan)
{
    for (int i = 0; i < 8; ++i)
        presets->indexPreset ("UBase" + juce::String (i), 2, { 1, 255, 255 });

    presets->setSmart ("UBase0", true);

    std::atomic<bool> answered { false };
    // Declared outside the callback, because it is joined only after the lock is free again. A
    // join under the lock would hang for good if the roller did wait for it.
    std::thread roller;

    // A rescan holds the catalogue lock while it reads the preset files.
    presets->whileCatalogueLocked ([&]
    {
        roller = std::thread ([&]
        {
            juce::Random rng (5);
            presets->pickRandomPresets (8, false, false, 2);
            // One of the eight keys is taken, so seven must still be in the queue.
            const bool picked = presets->takePickedPreset().isNotEmpty() && presets->hasPickedPresets();
            const bool smart = presets->getRandomSmartPreset (rng) == "UBase0";
            // Set only when every call has come back with the right answer, so a wrong result and
            // a blocked thread both leave it false.
            answered = picked && smart && presets->getGenreTags().count (1) > 0;
        });

        // Waits with a bound, at least ten seconds: a roller that hangs on the lock fails the
        // check below instead of stopping the whole run.
        for (int wait = 0; wait < 10000 && ! answered.load(); ++wait)
            juce::Thread::sleep (1);

        EXPECT_TRUE (answered.load());
    });

    roller.join();
}

TEST_F (PresetLibrary, AChangeIsSavedEvenWhenItsQueuedSaveIsDropped)
{
    presets->setFavorite ("UOne", true);
    manager.getThreadPool().cancelAllJobs();   // as the manager does when it goes
    presets->setSmart ("UTwo", true);
    manager.getThreadPool().cancelAllJobs();

    // Both save jobs are cancelled, so the manager must bring its marks to disk as it is
    // destroyed. open() finds a null pointer afterwards and skips the step with the listener.
    presets.reset();
    open();
    EXPECT_EQ (presets->getFavorites(), std::set<juce::String> { "UOne" });
    EXPECT_EQ (presets->getSmartPresets(), std::set<juce::String> { "UTwo" });
}

//==============================================================================
TEST_F (PresetLibrary, PackSamplePathsStayInTheLibraryOrThePackFolder)
{
    const auto root = TQPaths::instance().getLibraryRoot();
    const auto packFolder = presetsRoot.getChildFile ("Imported/Pack");
    const auto inLibrary = root.getChildFile ("Imported Samples/Pack/kick.wav");
    const auto inPack = packFolder.getChildFile ("Sounds/own.wav");
    const auto outside = temp.folder.getChildFile ("outside.wav");
    // Opening a FIFO for reading normally blocks until somebody writes to it, so a path like this
    // must be refused before the file is opened.
    const auto fifo = root.getChildFile ("Imported Samples/Pack/stream.wav");
    const auto oddName = root.getChildFile (juce::String ("Imported Samples/Pack/k") + juce::String::charToString (1) + "ck.wav");

    // All four are real audio files. When one of them is not loaded, the reason is its path and
    // not a missing or broken file.
    for (auto& f : { inLibrary, inPack, outside, oddName })
    {
        ASSERT_TRUE (f.getParentDirectory().createDirectory());
        ASSERT_TRUE (tqtest::writeAudioFile (f, tqtest::makeClick (500), 44100.0)) << f.getFullPathName();
    }

    const tqtest::Fifo stream (fifo);
    ASSERT_TRUE (stream.created);

    // One path for each of the eight tracks. The first three are allowed for a pack, the other
    // five are not, and the later checks go by these positions.
    const juce::String stored[] = {
        "Imported Samples/Pack/kick.wav",                  // below the library root
        "Imported Samples\\Pack\\kick.wav",                // stored on Windows
        "Sounds/own.wav",                                  // below the pack's folder
        outside.getFullPathName(),                         // absolute
        outside.getRelativePathFrom (root),                // climbs out of the library
        "~/outside.wav",
        "Imported Samples/Pack/stream.wav",                // a FIFO
        oddName.getRelativePathFrom (root),                // a control character
    };

    tqtest::PresetContent c;
    c.level = 2;
    for (size_t i = 0; i < 8; ++i)
        c.tracks[i].samplePath = stored[i];

    // Identical content under a pack key and a user key, so that every difference in what gets
    // loaded comes from the kind of the key.
    ASSERT_TRUE (tqtest::PresetLibraryWriter::writePreset (packFolder.getChildFile ("Kit.tqp"), c));
    ASSERT_TRUE (tqtest::PresetLibraryWriter::writePreset (userFile ("Kit"), c));

    auto loaded = [this] (int track) { return manager.getTrack (track)->getSample().isLoaded(); };
    auto loadedFile = [this] (int track) { return manager.getTrack (track)->getSample().getFile().getFile(); };

    manager.loadPreset (*presets, "IPack/Kit", LoadingMode::everything);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return loaded (0) && loaded (1) && loaded (2); }));
    // Being loaded does not yet say with which file, so this lets the sample reference settle
    // before the paths are compared.
    tqtest::settleUntil ([&] { return (loadedFile (0)) == (inLibrary); });

    EXPECT_EQ (loadedFile (0), inLibrary);
    EXPECT_EQ (loadedFile (1), inLibrary);
    EXPECT_EQ (loadedFile (2), inPack);

    // Refused paths must not even be requested. Testing for loaded samples alone could pass just
    // because a load was still on its way.
    for (int track = 3; track < 8; ++track)
    {
        EXPECT_FALSE (loaded (track)) << stored[track];
        EXPECT_FALSE (manager.getTrack (track)->getSample().isLoadRequested()) << stored[track];
    }

    ASSERT_FALSE (popups (manager).isEmpty());
    EXPECT_EQ (popups (manager).getLast().type, TQPopupType::missingSamples);

    // A user preset keeps the samples it names outside the library.
    manager.loadPreset (*presets, "UKit", LoadingMode::everything);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return loaded (3) && loadedFile (3) == outside; }));
    // Even a user preset, which may name files anywhere, gets no load from the FIFO.
    EXPECT_FALSE (manager.getTrack (6)->getSample().isLoadRequested());

    EXPECT_FALSE (stream.releaseReaders());   // nobody waits to read the FIFO

    // These samples were written below the library root and not in the fixture's temporary folder,
    // so the test has to remove them itself.
    root.getChildFile ("Imported Samples").deleteRecursively();
}

TEST_F (PresetLibrary, PackSamplePathsAreResolvedBelowTheirFolders)
{
    const auto root = TQPaths::instance().getLibraryRoot();
    const auto packFolder = presetsRoot.getChildFile ("Imported/Pack");
    const auto own = packFolder.getChildFile ("own.wav");
    ASSERT_TRUE (packFolder.createDirectory());
    ASSERT_TRUE (tqtest::writeAudioFile (own, tqtest::makeClick (100), 44100.0));

    // An empty file means refused. Backslashes count as separators, and a missing file is still
    // named below the library root. Absolute paths, home and drive forms, "." and ".." steps,
    // doubled slashes and control characters are refused, even where the path would end up inside:
    // "./own.wav" names a file that exists.
    const std::pair<juce::String, juce::File> cases[] = {
        { "Kits/kick.wav", root.getChildFile ("Kits/kick.wav") },     // missing: named below the library
        { "Kits\\kick.wav", root.getChildFile ("Kits/kick.wav") },
        { "own.wav", own },
        { "", {} }, { "/etc/passwd", {} }, { "../own.wav", {} }, { "Kits/../../x.wav", {} },
        { "~/x.wav", {} }, { "~x.wav", {} }, { "C:\\x.wav", {} }, { "c:x.wav", {} }, { "./own.wav", {} },
        { "Kits//kick.wav", {} }, { juce::String ("a") + juce::String::charToString (0x7f) + "b.wav", {} },
    };

    for (auto& [path, expected] : cases)
        EXPECT_EQ (TQTrackState::resolvePackSamplePath (path, packFolder), expected) << path;

    // The scope applies only to the keys of imported packs, and only while it lives.
    {
        // While this object lives, sample paths are resolved by the pack's rule without being
        // handed the folder: "own.wav" is found there and an absolute path gives nothing.
        const TQTrackState::PackSampleScope scope ("IPack/Kit", packFolder.getChildFile ("Kit.tqp"));
        EXPECT_EQ (TQTrackState::resolveSamplePath ("own.wav"), own);
        EXPECT_EQ (TQTrackState::resolveSamplePath ("/etc/passwd"), juce::File());
        EXPECT_TRUE (TQSampleManager::fileFromLibraryPath ("/etc/passwd").isEmpty());

        // An inner scope for a user key lifts the rule for its own lifetime, so absolute paths
        // count again although the outer scope still exists.
        const TQTrackState::PackSampleScope inner ("UKit", userFile ("Kit"));
        EXPECT_EQ (TQTrackState::resolveSamplePath ("/etc/passwd"), juce::File ("/etc/passwd"));
    }

    // Both scopes have ended, so nothing of the rule may be left: absolute paths pass, and
    // "own.wav" is looked for below the library root again.
    EXPECT_EQ (TQTrackState::resolveSamplePath ("/etc/passwd"), juce::File ("/etc/passwd"));
    EXPECT_EQ (TQTrackState::resolveSamplePath ("own.wav"), root.getChildFile ("own.wav"));
}

// The samples an open row shows for a pack's preset follow the rule that a load follows.
TEST_F (PresetLibrary, APreloadedPackPresetNamesOnlySamplesBelowTheLibraryOrItsFolder)
{
    const auto packFolder = presetsRoot.getChildFile ("Imported/Pack");
    const auto own = packFolder.getChildFile ("own.wav");
    const auto outside = temp.folder.getChildFile ("Elsewhere/outside.wav");
    ASSERT_TRUE (packFolder.createDirectory() && outside.getParentDirectory().createDirectory());
    ASSERT_TRUE (tqtest::writeAudioFile (own, tqtest::makeClick (100), 44100.0));
    ASSERT_TRUE (tqtest::writeAudioFile (outside, tqtest::makeClick (100), 44100.0));

    tqtest::PresetContent c;
    c.tracks[0].samplePath = outside.getFullPathName();
    c.tracks[1].samplePath = "own.wav";
    // This path would end at the pack's own file, but it climbs out of the folder on the way and
    // is refused for that.
    c.tracks[2].samplePath = "../Pack/own.wav";
    ASSERT_TRUE (tqtest::PresetLibraryWriter::writePreset (packFolder.getChildFile ("Kit.tqp"), c));
    ASSERT_TRUE (tqtest::PresetLibraryWriter::writePreset (userFile ("Kit"), c));

    presets->preloadPreset ("IPack/Kit");
    // The preset is still preloaded as a whole; only the two samples it may not name come out
    // empty.
    ASSERT_EQ (presets->getPreloadedPresetKey(), "IPack/Kit");
    EXPECT_TRUE (presets->getPreloadedSamples()[0].isEmpty()) << presets->getPreloadedSamples()[0].fullPath;
    EXPECT_EQ (presets->getPreloadedSamples()[1].fullPath, own.getFullPathName());
    EXPECT_TRUE (presets->getPreloadedSamples()[2].isEmpty()) << presets->getPreloadedSamples()[2].fullPath;

    // A user preset keeps its full paths.
    presets->preloadPreset ("UKit");
    ASSERT_EQ (presets->getPreloadedPresetKey(), "UKit");
    EXPECT_EQ (presets->getPreloadedSamples()[0].fullPath, outside.getFullPathName());
}

//==============================================================================
TEST_F (PresetLibrary, UnchangedPresetsAreFiledFromTheCatalogueWithoutBeingRead)
{
    writeUser ("One", 2, { 3, 255, 255 });
    writeUser ("Two", 3, { 4, 255, 255 });
    presets->updateContent();
    waitForSaves();
    ASSERT_TRUE (presets->getLibraryFile().existsAsFile());   // it keeps what the files held

    // The new manager has preloaded nothing so far, so an empty preloaded key afterwards shows
    // that no preset file was opened.
    open();
    EXPECT_TRUE (presets->getPreloadedPresetKey().isEmpty());   // no preset file was read
    EXPECT_EQ (presets->getUserPresets(), (std::set<juce::String> { "UOne", "UTwo" }));
    EXPECT_EQ (presets->getIndexedKeys (2, 3), std::set<juce::String> { "UOne" });
    EXPECT_EQ (presets->getIndexedKeys (3, 4), std::set<juce::String> { "UTwo" });

    // A file replaced through a new one is read again and filed the new way; a vanished one
    // is forgotten.
    events.events.clear();
    // Turned on for this step, because the exact list of files that the rescan reads is what is
    // being checked.
    events.recordPreloads = true;
    tqtest::PresetContent replacement;
    replacement.level = 4;
    replacement.tags = { 5, 255, 255 };
    // Written beside the User folder and then moved over the old file, so that Two arrives as a
    // different file and not as the old one with new content.
    const auto staged = presetsRoot.getChildFile ("staged.tqp");
    ASSERT_TRUE (tqtest::PresetLibraryWriter::writePreset (staged, replacement));
    ASSERT_TRUE (staged.moveFileTo (userFile ("Two")));
    userFile ("One").deleteFile();
    presets->updateContent();
    EXPECT_EQ (events.events.joinIntoString (" | "), juce::StringArray ({ "preloaded UTwo", "genreTags" }).joinIntoString (" | "));
    EXPECT_TRUE (presets->getIndexedKeys (3, 4).empty());
    EXPECT_TRUE (presets->getIndexedKeys (2, 3).empty());
    EXPECT_EQ (presets->getIndexedKeys (4, 5), std::set<juce::String> { "UTwo" });
    waitForSaves();

    // The rescan above must also have renewed the records in the catalogue; otherwise this start
    // would read Two once more or file it under genre 4.
    open();
    EXPECT_TRUE (presets->getPreloadedPresetKey().isEmpty());
    EXPECT_EQ (presets->getIndexedKeys (4, 5), std::set<juce::String> { "UTwo" });
}

TEST_F (PresetLibrary, StoredFilingsAreBroughtIntoRangeAndADamagedRecordListIsReadAgain)
{
    writeUser ("One", 2, { 3, 255, 255 });
    presets->updateContent();
    waitForSaves();

    // The catalogue's record of what the file held: key, level, tag slots, size, times, node.
    using Item = std::tuple<juce::String, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t,
                            std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t>;
    // The record is read and written by position, so the tuple's fields must keep the stored order
    // and widths.
    constexpr std::uint32_t recordListId = 0x5A0C71E3;
    std::vector<Item> items;

    {
        juce::MemoryBlock data;
        ASSERT_TRUE (presets->getLibraryFile().loadFileAsData (data));
        juce::MemoryInputStream in (data, false);
        tqk::Reader r (in);
        r.readList<Item> (recordListId, [&items] (size_t, const Item& item) { items.push_back (item); });
    }

    ASSERT_EQ (items.size(), 1u);
    EXPECT_EQ (std::get<0> (items[0]), "UOne");

    // Builds a catalogue by hand: the leading elements in the order the manager reads them, then
    // the record list that the caller supplies.
    auto writeCatalogue = [this] (const std::function<void (tqk::Writer&)>& records)
    {
        presets->getLibraryFile().deleteFile();
        juce::FileOutputStream out (presets->getLibraryFile());
        tqk::Writer w (out);
        w.write (0x76D28A1A, (std::uint8_t) 1);
        w.write (0xCB25031C, true);
        w.write (0x2CA135CD, std::vector<juce::String>());
        w.write (0xAE97E7D2, std::vector<juce::String>());
        w.writeArray (0xEF09EE69, 0, [] (size_t, tqk::RecordWriter&) {});
        records (w);
        ASSERT_TRUE (w.finish());
    };

    // A level past 5 is 5; a tag past the genre list is an empty slot.
    auto hostile = items;
    // Only the level and the first two slots are changed. Size, times and node still fit the file,
    // so the manager takes the record for valid and does not open the preset, which really has
    // level 2 and tag 3.
    std::get<1> (hostile[0]) = 200;
    std::get<2> (hostile[0]) = 200;
    std::get<3> (hostile[0]) = 4;
    writeCatalogue ([&hostile] (tqk::Writer& w) { w.writeList (recordListId, [&hostile] (size_t i) { return hostile[i]; }, hostile.size()); });
    open();
    EXPECT_TRUE (presets->getPreloadedPresetKey().isEmpty());
    EXPECT_EQ (presets->getIndexedKeys (5, 4), std::set<juce::String> { "UOne" });
    EXPECT_EQ (presets->getGenreTags().count (200), 0u);

    // Records cut short: every preset file is read again.
    writeCatalogue ([] (tqk::Writer& w) { w.writeList (recordListId, [] (size_t) { return std::make_tuple (juce::String ("UOne")); }, 1); });
    // The record held nothing but the key, so it could not be matched with the file. Level 2 and
    // tag 3 now come from the preset itself, and nothing of the earlier 5 and 4 remains.
    open();
    EXPECT_EQ (presets->getPreloadedPresetKey(), "UOne");
    EXPECT_EQ (presets->getIndexedKeys (2, 3), std::set<juce::String> { "UOne" });
    EXPECT_TRUE (presets->getIndexedKeys (5, 4).empty());
}

TEST_F (PresetLibrary, SavingWhatAPresetHoldsAlreadyKeepsItsFile)
{
    // Gives the number that identifies the file on its volume, or -1 if it cannot be queried. It
    // changes when another file takes over the name and stays the same when the file is left
    // alone.
    auto inode = [this] (const juce::String& name)
    {
        struct stat info {};
        return ::stat (userFile (name).getFullPathName().toRawUTF8(), &info) == 0 ? (long long) info.st_ino : -1LL;
    };

    ASSERT_TRUE (presets->savePreset ("UKeep", { 3, 255, 255 }, false));
    const auto first = inode ("Keep");
    ASSERT_GE (first, 0);

    // Nothing has changed since the first save, so the call reports success but leaves the file in
    // its place.
    ASSERT_TRUE (presets->savePreset ("UKeep", { 3, 255, 255 }, true));
    EXPECT_EQ (inode ("Keep"), first);

    // Other content replaces the file through a new one.
    track (manager, 2).setStepActive (7, true);
    ASSERT_TRUE (presets->savePreset ("UKeep", { 3, 255, 255 }, true));
    // The old file still exists while its successor is written, so the two cannot share a number.
    EXPECT_NE (inode ("Keep"), first);
}
