/*
 * Tests a generated set of drum presets and samples, first as data and then as sound. The early
 * tests read one cached build of the set and check its style tables, counts, levels, rhythms and
 * kits without a processor. The archive tests generate the files afresh and check the sample
 * waveforms, the zip entries and that two builds give equal bytes. The last test unpacks such an
 * archive into a temporary library root, loads presets through the real manager, and measures both
 * the offline export and the live output. It uses the cached presets as the expected values, so
 * entry i of the archive must be preset i of that build.
 */
#include "TQAudioFixtures.h"
#include "TQFactoryDownload.h"
#include "TQFactorySoundSet.h"
#include "TQMessageLoop.h"
#include "TQRenderRig.h"
#include "TQFactoryContents.h"
#include "TQGenres.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace
{
/** The presets and the samples they were mixed against, made once for the whole suite. */
struct Made
{
    // Must stay declared before presets: members are initialised in declaration order, and
    // makePresets reads these buffers.
    std::vector<juce::AudioBuffer<float>> buffers = tqfactory::makeSampleBuffers();
    std::vector<tqfactory::FactoryPreset> presets = tqfactory::makePresets (buffers);
};

const Made& made()
{
    // Built on the first call and kept until the program ends, so references and pointers into it
    // stay valid across tests.
    static const Made m;
    return m;
}

// Searches in order for an exact name. A miss records a failure but still returns the first
// preset, so the caller gets a valid reference and its later checks run against the wrong preset;
// read the name in the failure message first.
const tqfactory::FactoryPreset& find (const juce::String& name)
{
    for (const auto& p : made().presets)
        if (p.name == name)
            return p;

    ADD_FAILURE() << name;
    return made().presets.front();
}

// Counts over every stored step of every track and ignores the track's range, so a step outside
// the played range would count too.
int activeSteps (const tqtest::PresetContent& c)
{
    int n = 0;
    for (const auto& t : c.tracks)
        for (const auto& s : t.steps)
            n += s.active ? 1 : 0;
    return n;
}

TEST (FactorySoundSet, EveryGenreHasOneStyleWhoseLanesAndSoundsFitItsGrid)
{
    std::map<int, int> stylesPerGenre;

    for (const auto& style : tqfactory::styles())
    {
        SCOPED_TRACE (style.genre);
        // Index 0 is not accepted as a genre here, which is why the totals below compare with
        // genreNames.size() - 1.
        const int genre = tqfactory::genreOf (style.genre);
        EXPECT_GT (genre, 0);
        stylesPerGenre[genre]++;
        // The step count must be even because a lane may be written at half length: a 32-step
        // style takes lanes of 32 or 16 characters.
        EXPECT_TRUE (style.steps >= 8 && style.steps <= TQTrackBase::numSteps && style.steps % 2 == 0);
        EXPECT_TRUE (style.swing >= 0.0 && style.swing <= 100.0);

        // A copy, so that the two alternative lanes can go through the same checks as the regular
        // ones.
        std::vector<const char*> lanes (style.lanes.begin(), style.lanes.end());
        lanes.push_back (style.altKick);
        lanes.push_back (style.altHat);

        for (auto* lane : lanes)
        {
            const int n = (int) std::strlen (lane);
            EXPECT_TRUE (n == style.steps || n * 2 == style.steps) << lane;

            // A lane is text with one character per position: a dot, a digit from 1 to 5 or a
            // letter from a to e. Any other character fails with the whole lane in the message.
            for (int i = 0; i < n; ++i)
                EXPECT_NE (juce::String (".12345abcde").indexOfChar (lane[i]), -1) << lane;
        }

        // The order of the conditions matters: kind is checked against its bounds before it
        // indexes kinds to find the number of variants.
        for (const auto& s : style.sounds)
            EXPECT_TRUE (s.kind >= 0 && s.kind < tqfactory::numKinds && s.variant >= 0 && s.variant < tqfactory::kinds[(size_t) s.kind].count);
    }

    // The number of different genres is checked here and the count of each below. Together they
    // rule out both a genre without a style and a genre with two.
    EXPECT_EQ ((int) stylesPerGenre.size(), (int) TQGenres::genreNames.size() - 1);

    for (const auto& [genre, count] : stylesPerGenre)
        EXPECT_EQ (count, 1) << TQGenres::genreNames[(size_t) genre];
}

TEST (FactorySoundSet, CoversEveryLevelAndGenreWithTheCountTheFirstRunExpects)
{
    const auto& presets = made().presets;
    std::set<int> levels, genres;
    std::set<juce::String> names;

    for (const auto& p : presets)
    {
        levels.insert (p.content.level);
        names.insert (p.name);
        EXPECT_EQ (p.content.tags[0], tqfactory::genreOf (tqfactory::styles()[(size_t) p.style].genre)) << p.name;
        // Complexity follows directly from the level: level 1 is 20 percent and level 5 is 100.
        EXPECT_EQ (p.content.complexityPercent, p.content.level * 20) << p.name;
        genres.insert (p.content.tags[0]);

        // Sample numbers start at 1, so the highest valid one equals totalSamples().
        for (auto s : p.samples)
            EXPECT_TRUE (s >= 1 && s <= tqfactory::totalSamples()) << p.name;

        EXPECT_TRUE (TQPresetManager::isValidItemName (p.name)) << p.name;
    }

    EXPECT_EQ ((int) presets.size(), TQFactory::factoryPresetCount);
    EXPECT_EQ (TQFactory::factoryFolderFileCount, TQFactory::factoryPresetCount + 1);
    // The set drops duplicates, so equal sizes mean that no two presets share a name. The lookup
    // by name and the load by file name both depend on that.
    EXPECT_EQ (names.size(), presets.size());
    EXPECT_EQ (levels, (std::set<int> { 1, 2, 3, 4, 5 }));   // every preset is filed for the rolls
    EXPECT_EQ ((int) genres.size(), (int) TQGenres::genreNames.size() - 1);
    EXPECT_GE (tqfactory::totalSamples(), 150);
}

TEST (FactorySoundSet, EveryStyleHasSmartGroovesAndTheCheckedInListNamesThem)
{
    // The program keeps the set's smart names (content/factory/TQFactoryContents.h, written by
    // tq_make_factory_soundset --contents): they must be the ones the set marks.
    const auto& presets = made().presets;
    // Filled in preset order. The comparison with the checked-in list is element by element, so
    // the same names in another order fail as well.
    std::vector<juce::String> smart;
    std::map<int, int> smartPerStyle, presetsPerStyle;

    for (const auto& p : presets)
    {
        presetsPerStyle[p.style]++;

        if (p.smart)
        {
            smart.push_back (p.name);
            smartPerStyle[p.style]++;
            EXPECT_FALSE (p.kit) << p.name;
        }
    }

    const std::vector<juce::String> listed (TQFactory::smartPresetNames.begin(), TQFactory::smartPresetNames.end());
    EXPECT_EQ (listed, smart) << "run tq_make_factory_soundset <archive> --contents content/factory/TQFactoryContents.h";

    // Runs over the styles rather than the map, so a style with no smart preset reads as 0 and
    // fails instead of being skipped. With six smart presets, 6 * 2 = 12 must be less than the
    // style's total, so a style needs at least 13 presets.
    for (size_t style = 0; style < tqfactory::styles().size(); ++style)
    {
        // A share of every style: enough to vary, not its intros, peaks or kit.
        EXPECT_EQ (smartPerStyle[(int) style], 6) << tqfactory::styles()[style].genre;
        EXPECT_LT (smartPerStyle[(int) style] * 2, presetsPerStyle[(int) style]) << tqfactory::styles()[style].genre;
    }
}

TEST (FactorySoundSet, RhythmsAreDistinctAndEachStyleRisesInDensityThroughItsLevels)
{
    const auto& presets = made().presets;
    const auto figures = tqfactory::figuresOf (presets, made().buffers);

    // Nine tenths in whole numbers, without rounding: of 200 presets, at least 180 must have a
    // rhythm of their own.
    EXPECT_GE (figures.distinctRhythms * 10, figures.presets * 9);
    EXPECT_GE (figures.fewestRhythmsInAStyle, 3) << figures.styleWithFewest;

    // Within a variation, every intensity plays more steps than the one before and never
    // comes out at a lower level; the busiest grooves of a style stand above its intro.
    std::map<std::pair<int, int>, std::vector<const tqfactory::FactoryPreset*>> runs;

    // Groups the presets by style and variation, leaving out kits and intensities above 4. Each
    // group keeps the order of the preset list, and the comparisons below rely on that order
    // rising in intensity.
    for (const auto& p : presets)
        if (! p.kit && p.intensity <= 4)
            runs[{ p.style, p.variation }].push_back (&p);

    for (const auto& [key, run] : runs)
    {
        // A fatal check, because front() and back() below need a run that is not empty.
        ASSERT_EQ (run.size(), 4u);

        // Starts at 1 to compare each preset with its predecessor. Step counts must rise strictly,
        // while levels may repeat; the check after the loop then demands that the level rises at
        // least once over the run.
        for (size_t i = 1; i < run.size(); ++i)
        {
            EXPECT_GT (activeSteps (run[i]->content), activeSteps (run[i - 1]->content)) << run[i]->name;
            EXPECT_GE (run[i]->content.level, run[i - 1]->content.level) << run[i]->name;
        }

        EXPECT_GT (run.back()->content.level, run.front()->content.level) << run.back()->name;
    }
}

TEST (FactorySoundSet, GroovesPutKickBackbeatAndSwingWhereTheStyleHasThem)
{
    const auto& house = find ("House Groove").content.tracks;
    // Eight beats of four steps each: steps 0, 4, 8 and so on up to 28.
    for (int beat = 0; beat < 8; ++beat)
        EXPECT_TRUE (house[0].steps[(size_t) beat * 4].active) << beat;   // four on the floor

    const auto& rock = find ("Rock Groove").content.tracks;
    EXPECT_TRUE (rock[0].steps[0].active);
    EXPECT_TRUE (rock[1].steps[4].active && rock[1].steps[12].active);   // snare on two and four
    EXPECT_FALSE (rock[1].steps[0].active);

    const auto& dubstep = find ("Dubstep Groove").content.tracks;          // half time: the snare on three
    // The beats are twice as long in steps as in the rock groove, so the snare sits on 8 and 24,
    // and the next check keeps it off 4 and 12.
    EXPECT_TRUE (dubstep[1].steps[8].active && dubstep[1].steps[24].active);
    EXPECT_FALSE (dubstep[1].steps[4].active || dubstep[1].steps[12].active);

    const auto& reggae = find ("Reggae Groove").content.tracks;            // one drop: nothing on one
    EXPECT_FALSE (reggae[0].steps[0].active);
    EXPECT_TRUE (reggae[0].steps[8].active);

    EXPECT_GT (find ("Hip Hop Groove").content.tracks[2].shuffle, 0.0);   // swung
    EXPECT_EQ (find ("Techno Groove").content.tracks[2].shuffle, 0.0);

    // Triplet and odd meters play over ranges of their own.
    EXPECT_TRUE (TQPlayhead::isTripletNoteLength (find ("Jazz Groove").content.tracks[3].noteLength));
    EXPECT_EQ (find ("Jazz Groove").content.tracks[3].range.end, 23);
    EXPECT_EQ (find ("Balkan Music Groove").content.tracks[0].range.end, 27);

    // The peak levels carry fills: the toms play at the end of the phrase.
    const auto& peak = find ("Rock Peak").content.tracks[5];
    // Either of the last two of 32 steps is enough, so the fill may vary as long as it reaches the
    // end. The intro is the counterexample, with step 30 silent.
    EXPECT_TRUE (peak.steps[30].active || peak.steps[31].active);
    EXPECT_FALSE (find ("Rock Intro").content.tracks[5].steps[30].active);
}

TEST (FactorySoundSet, EveryKitPlaysAPlainGrooveWithTheSoundsOfItsStyle)
{
    int kits = 0;

    for (const auto& p : made().presets)
    {
        if (! p.kit)
            continue;

        ++kits;
        SCOPED_TRACE (p.name);
        EXPECT_TRUE (p.name.endsWith (" Kit"));
        EXPECT_GE (p.content.level, 1);   // filed, so rolls can take it
        int playing = 0;

        // Tracks 0 to 6 may play or stay silent, with at least two playing in all; track 7 must be
        // silent.
        for (size_t t = 0; t < 8; ++t)
        {
            const auto& track = p.content.tracks[t];
            bool any = false;

            for (const auto& s : track.steps)
            {
                any = any || s.active;
                // Reads as "if active, then plain": the values stored on inactive steps are not
                // checked.
                EXPECT_TRUE (! s.active || (s.volume == 100 && s.pitch == 60 && s.density == 0));   // plain
            }

            playing += any ? 1 : 0;

            if (t == 7)
                EXPECT_FALSE (any);   // no effects
        }

        EXPECT_GE (playing, 2);

        // The kit's sounds are the style's.
        const auto& style = tqfactory::styles()[(size_t) p.style];
        // Sample numbers run through the kinds one after another. If a kind's first index is 10
        // and the variant is 2, the number is 1 + 10 + 2 = 13; the leading 1 turns the zero-based
        // index into a sample number.
        for (size_t t = 0; t < 8; ++t)
            EXPECT_EQ (p.samples[t], 1 + tqfactory::firstSampleOf (style.sounds[t].kind) + style.sounds[t].variant);
    }

    EXPECT_EQ (kits, (int) TQGenres::genreNames.size() - 1);
}

TEST (FactorySoundSet, StylesOfDifferentFamiliesSoundDifferent)
{
    // The kick of a club style, of a trap style and of a jazz style are different kinds.
    std::set<int> kicks { find ("Techno Kit").samples[0], find ("Trap Kit").samples[0], find ("Jazz Kit").samples[0],
                          find ("Lo-Fi Kit").samples[0], find ("Afro Kit").samples[0] };
    // The set holds sample numbers, so five entries mean that no two of these kits share a kick
    // sample.
    EXPECT_EQ (kicks.size(), 5u);

    // Every family of sound is used by some style.
    std::set<int> used;
    for (const auto& style : tqfactory::styles())
        for (const auto& s : style.sounds)
            used.insert (s.kind);

    // Collecting the kinds from the style tables catches a sound that is generated but that no
    // style picks.
    for (int k : { tqfactory::acousticKick, tqfactory::kick808, tqfactory::kick909, tqfactory::lofiKick, tqfactory::djembeBass,
                   tqfactory::conga, tqfactory::tabla, tqfactory::ride, tqfactory::crash, tqfactory::riser })
        EXPECT_EQ (used.count (k), 1u) << tqfactory::kinds[(size_t) k].stem;
}

TEST (FactorySoundSet, SamplesAreShortCleanNormalisedOneShotsAndTheArchiveIsTheFactoryPack)
{
    const auto files = tqfactory::makeSampleFiles();
    // Fatal, because the loop uses the same index for the files and for the list of names.
    ASSERT_EQ ((int) files.size(), tqfactory::totalSamples());
    juce::WavAudioFormat wav;
    size_t bytes = 0;

    for (size_t i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE (tqfactory::makeSampleList()[i]);
        bytes += files[i].getSize();
        // The stream reads the memory block in place (false means no copy), so files must outlive
        // the reader. The final true deletes the stream if no reader can be made.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (files[i], false), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->numChannels, 1u);
        EXPECT_LE (reader->lengthInSamples, 44100);                       // at most a second

        juce::AudioBuffer<float> b (1, (int) reader->lengthInSamples);
        // Only the left channel is requested, as the file was just checked to be mono.
        reader->read (&b, 0, b.getNumSamples(), 0, true, false);
        const auto* d = b.getReadPointer (0);
        // The peak must match from both sides: too quiet fails as well as too loud.
        EXPECT_NEAR (b.getMagnitude (0, b.getNumSamples()), tqfactory::peakLevel, 0.002f);
        EXPECT_LT (std::abs (d[0]), 0.001f);
        EXPECT_LT (std::abs (d[b.getNumSamples() - 1]), 0.001f);
        EXPECT_LT (b.getMagnitude (0, 4), 0.03f);                          // no step at the start
        EXPECT_LT (b.getMagnitude (b.getNumSamples() - 8, 8), 0.01f);      // nor at the end

        // Trimmed: the last tenth of a long sample is not silence padding.
        if (b.getNumSamples() > 8820)
            EXPECT_GT (b.getMagnitude (0, b.getNumSamples() * 9 / 10, b.getNumSamples() / 20), 0.0005f);
    }

    EXPECT_LT (bytes, (size_t) 10 * 1024 * 1024);

    tqtest::TempFolder temp;
    const auto archive = temp.folder.getChildFile ("factory.tqpack");
    ASSERT_TRUE (tqfactory::writeArchive (archive));
    auto zip = tqk::ZipReader::open (archive.createInputStream());
    ASSERT_NE (zip, nullptr);
    // One entry per sample and per preset, plus one more. An added or missing entry changes the
    // total.
    EXPECT_EQ (zip->getNumEntries(), 1 + tqfactory::totalSamples() + TQFactory::factoryPresetCount);
    // Preset entries are numbered from 0, so the last one is the count minus 1.
    EXPECT_GE (zip->findEntry ("_presets/p" + juce::String (TQFactory::factoryPresetCount - 1) + ".tqp"), 0);
    // Lets go of the open archive before the same file is checked by path.
    zip.reset();
    EXPECT_TRUE (TQFactoryDownload::isFactoryArchive (archive));
}

TEST (FactorySoundSet, TheSameBuildWritesTheSameArchiveBytes)
{
    tqtest::TempFolder temp;
    const auto first = temp.folder.getChildFile ("first.tqpack"), second = temp.folder.getChildFile ("second.tqpack");
    ASSERT_TRUE (tqfactory::writeArchive (first));
    ASSERT_TRUE (tqfactory::writeArchive (second));

    juce::MemoryBlock a, b;
    ASSERT_TRUE (first.loadFileAsData (a) && second.loadFileAsData (b));
    // Keeps the comparison below from passing on two empty or nearly empty files.
    EXPECT_GT (a.getSize(), 1000000u);
    EXPECT_TRUE (a == b);

    // The archive the build wrote is the same too.
    const juce::URL built (factorySoundsetDownloadUrl);

    // Compared only when the URL is a local file that exists. With a remote URL, or before the
    // archive has been built, this part is skipped without a failure.
    if (built.isLocalFile() && built.getLocalFile().existsAsFile())
    {
        juce::MemoryBlock c;
        ASSERT_TRUE (built.getLocalFile().loadFileAsData (c));
        EXPECT_TRUE (a == c);
    }
}

//==============================================================================
/** The generated archive unpacked into a library root of its own, beside a real processor. */
struct FactoryRender : ::testing::Test
{
    void SetUp() override
    {
        // Kept so that TearDown can put it back: the paths object is shared by the whole process,
        // and later tests would otherwise look in this test's temporary folder. The rig is a
        // member and so already exists when the root changes here.
        previousRoot = TQPaths::instance().getLibraryRoot();
        root = temp.file ("Library");
        TQPaths::instance().setLibraryRoot (root);
        archive = temp.file ("factory.tqpack");
        // A fatal failure in SetUp makes the test body be skipped, while TearDown still runs and
        // restores the root.
        ASSERT_TRUE (tqfactory::writeArchive (archive));
        zip = tqk::ZipReader::open (archive.createInputStream());
        ASSERT_NE (zip, nullptr);

        // The archive stores samples as s0, s1 and so on, in the order of this list. They are
        // unpacked under their listed names, which are the paths that load() waits for.
        const auto names = tqfactory::makeSampleList();
        samplesFolder = root.getChildFile (factorySamplesFolderName);
        samplesFolder.createDirectory();

        for (size_t i = 0; i < names.size(); ++i)
            ASSERT_TRUE (zip->extractEntry (zip->findEntry ("_samples/s" + juce::String ((int) i)), samplesFolder.getChildFile (names[i])));
    }

    void TearDown() override
    {
        // Lets background jobs finish, for up to 20 seconds, before the root changes under them.
        // The message loop has to run meanwhile, as a plain sleep would hold up work that is
        // posted to this thread.
        tqtest::runMessageLoopUntil ([this] { return manager().getThreadPool().getNumJobs() == 0; }, 20000);
        TQPaths::instance().setLibraryRoot (previousRoot);
    }

    TQManager& manager()   { return rig.manager(); }

    /** Loads the archive's preset i as the user would, and waits for its samples. */
    bool load (int i, const tqfactory::FactoryPreset& p)
    {
        auto& presets = manager().getPresetManager();
        const auto file = presets.getFactoryFolder().getChildFile (p.name + presetExtension);
        presets.getFactoryFolder().createDirectory();

        // The entry is found by index but written under the preset's name, because loadPreset
        // looks it up by name.
        if (! zip->extractEntry (zip->findEntry ("_presets/p" + juce::String (i) + presetExtension), file))
            return false;

        manager().loadPreset ("F" + p.name, LoadingMode::everything);
        // Removed on both outcomes of the wait below, so the factory folder does not fill up over
        // the loop of presets.
        file.deleteFile();

        // The condition is tested again while messages are handled, until all eight tracks hold
        // their expected file. After 10 seconds it gives false, which the caller turns into a
        // failure.
        return tqtest::runMessageLoopUntil ([&]
        {
            for (int t = 0; t < 8; ++t)
            {
                // Sample numbers start at 1 and the list at 0, so number 1 is entry 0.
                const auto expected = samplesFolder.getChildFile (tqfactory::makeSampleList()[(size_t) p.samples[(size_t) t] - 1]);
                if (! rig.track (t).getSample().isLoadedFromPath (expected.getFullPathName()))
                    return false;
            }
            return true;
        }, 10000);
    }

    // Members are destroyed in reverse order: the zip reader and the rig go before temp, so
    // neither outlives the temporary folder they work in.
    tqtest::TempFolder temp;
    tqtest::RenderRig rig;
    juce::File previousRoot, root, archive, samplesFolder;
    std::unique_ptr<tqk::ZipReader> zip;
};

TEST_F (FactoryRender, EveryPresetOfTheArchivePlaysWithHeadroomAndItsRhythmIsTheOneCounted)
{
    const auto& presets = made().presets;
    // The archive entries are numbered by position, so the loop below needs the cached list to
    // have the archive's length.
    ASSERT_EQ ((int) presets.size(), TQFactory::factoryPresetCount);
    // The live level depends on the master volume, so the headroom check below means something
    // only at this default.
    ASSERT_EQ (manager().getMasterVolume(), TQManager::defaultMasterVolume);
    const auto out = temp.file ("render.wav");
    std::set<std::string> rhythms;
    std::map<int, std::set<std::string>> perStyle;
    float loudestExport = 0.0f, loudestMain = 0.0f;
    juce::String loudestName;
    juce::WavAudioFormat wav;

    // Under the thread checker a load and a render take seconds: there every 32nd preset is
    // played, and the figures of the whole set are left to the plain and address builds.
   #if defined (__SANITIZE_THREAD__)
    constexpr int playEvery = 32;
   #else
    constexpr int playEvery = 1;
   #endif

    for (int i = 0; i < (int) presets.size(); i += playEvery)
    {
        const auto& p = presets[(size_t) i];
        SCOPED_TRACE (p.name);
        ASSERT_TRUE (load (i, p));

        // The rhythm as loaded from the archive.
        std::string rhythm;
        // Writes one character per step, track after track. rhythmOf must use the same order for
        // the strings to match.
        for (int t = 0; t < 8; ++t)
        {
            const auto steps = rig.track (t).getSteps();
            for (const auto& s : steps)
                rhythm += s.active ? '1' : '0';
        }
        EXPECT_EQ (rhythm, tqfactory::rhythmOf (p.content));

        // Its grid, swing and mix as stored.
        for (int t = 0; t < 8; ++t)
        {
            const auto& stored = p.content.tracks[(size_t) t];
            EXPECT_EQ (rig.track (t).getSettings().getQuantization(), stored.noteLength);
            EXPECT_EQ (rig.track (t).getRange().end, stored.range.end);
            EXPECT_DOUBLE_EQ (rig.track (t).getSettings().getShuffle(), stored.shuffle);
            EXPECT_FLOAT_EQ (rig.track (t).getSettings().getVolume(), stored.volume);
        }
        rhythms.insert (rhythm);
        perStyle[p.style].insert (rhythm);

        // The export's offline render of the mix.
        bool done = false;
        // The export reports its end through the callback, so the message loop has to run until
        // done is set.
        ASSERT_TRUE (manager().exportAudio (0, out, [&done] { done = true; }));
        ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return done; }, 20000));
        // release() hands the stream to the reader, and the true deletes it should no reader be
        // made.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (out.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        // Closes the file, as the next pass exports to the same path.
        reader.reset();
        // This form takes the highest peak over all channels of the export.
        const float exported = audio.getMagnitude (0, audio.getNumSamples());
        EXPECT_LE (exported, tqfactory::peakLevel);
        EXPECT_GT (exported, 0.01f);   // plays

        // The live main output at the default master volume: the same headroom, every
        // sample a finite, normal number or zero. The audio callback runs on while the
        // transport stands, as a host's does: the volumes settle and the last tails end.
        rig.render (4 * rig.blockSize);
        rig.start();
        // Renders as many samples as the export has, so both peaks cover the same length of music.
        const auto live = rig.render (audio.getNumSamples());
        rig.stop();
        const float main = juce::jmax (live.audio.getMagnitude (0, 0, live.length()), live.audio.getMagnitude (1, 0, live.length()));
        EXPECT_LE (main, tqfactory::peakLevel) << "export " << exported;
        EXPECT_GT (main, 0.01f);
        // Counted and checked once after the loops, so a broken render gives one failure per
        // preset rather than one per sample. Zero passes, as it is not classed as subnormal.
        int bad = 0;

        for (int ch = 0; ch < 2; ++ch)   // the main output
            for (int n = 0; n < live.length(); ++n)
                if (const float v = live.channel (ch)[n]; ! std::isfinite (v) || std::fpclassify (v) == FP_SUBNORMAL)
                    ++bad;

        EXPECT_EQ (bad, 0);

        if (exported > loudestExport)
            loudestExport = exported, loudestName = p.name;
        loudestMain = juce::jmax (loudestMain, main);
    }

    // Starts at the number of presets, an upper bound for any style's count, so the first style
    // always replaces or equals it.
    size_t fewest = presets.size();
    for (const auto& [style, set] : perStyle)
        fewest = juce::jmin (fewest, set.size());

    // With a stride of 32 only about one rhythm in 32 is collected, which could never reach nine
    // tenths of the set, so these limits apply only to a full pass.
    if (playEvery == 1)
    {
        EXPECT_GE (rhythms.size() * 10, presets.size() * 9);
        EXPECT_GE (fewest, 3u);
    }
    // Printed in both cases, so after a partial run the number of rhythms is small against the
    // full number of presets.
    std::cout << rhythms.size() << " distinct rhythms of " << presets.size() << ", at least " << fewest << " per style; loudest export "
              << juce::Decibels::gainToDecibels (loudestExport) << " dBFS (" << loudestName << "), loudest main output "
              << juce::Decibels::gainToDecibels (loudestMain) << " dBFS\n";
}
} // namespace
