#include "TQAudioFixtures.h"
#include "TQFactoryDownload.h"
#include "TQFactorySoundSet.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
TEST (FactorySoundSet, CoversEveryLevelAndGenreWithTheCountTheFirstRunExpects)
{
    const auto presets = tqfactory::makePresets();
    std::set<int> levels, genres;
    std::set<juce::String> names;

    for (const auto& p : presets)
    {
        levels.insert (p.content.level);
        names.insert (p.name);

        for (auto t : p.content.tags)
            if (t != 0)
                genres.insert (t);

        for (auto s : p.samples)
            EXPECT_LE (s, tqfactory::totalSamples());

        EXPECT_TRUE (TQPresetManager::isValidItemName (p.name)) << p.name;
    }

    EXPECT_EQ ((int) presets.size(), factoryPresetCount);
    EXPECT_EQ (factoryFolderFileCount, factoryPresetCount + 1);
    EXPECT_EQ (names.size(), presets.size());
    EXPECT_EQ (levels, (std::set<int> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ ((int) genres.size(), (int) genreNames.size() - 1);
    EXPECT_GE (tqfactory::totalSamples(), 150);
}

TEST (FactorySoundSet, GroovesPutTheKickOnTheDownbeatAndTheBackbeatWhereTheGenreHasIt)
{
    const auto presets = tqfactory::makePresets();
    const auto find = [&presets] (const juce::String& name) -> const tqfactory::FactoryPreset&
    {
        for (const auto& p : presets)
            if (p.name == name)
                return p;
        ADD_FAILURE() << name;
        return presets.front();
    };

    const auto& house = find ("House Groove").content.tracks;
    for (int beat = 0; beat < 8; ++beat)
        EXPECT_TRUE (house[0].steps[(size_t) beat * 4].active) << beat;   // four on the floor

    const auto& rock = find ("Rock Groove").content.tracks;
    EXPECT_TRUE (rock[0].steps[0].active);
    EXPECT_TRUE (rock[1].steps[4].active && rock[1].steps[12].active);   // snare on two and four
    EXPECT_FALSE (rock[1].steps[0].active);

    EXPECT_GT (find ("Hip Hop Groove").content.tracks[2].shuffle, 0.0);   // swung
    EXPECT_EQ (find ("Techno Groove").content.tracks[2].shuffle, 0.0);

    for (const auto& t : find ("Jazz Kit").content.tracks)                 // a kit holds sounds only
        for (const auto& s : t.steps)
            EXPECT_FALSE (s.active);
}

TEST (FactorySoundSet, SamplesAreCleanNormalisedOneShotsAndTheArchiveIsTheFactoryPack)
{
    const auto files = tqfactory::makeSampleFiles();
    ASSERT_EQ ((int) files.size(), tqfactory::totalSamples());
    juce::WavAudioFormat wav;

    for (size_t i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE (tqfactory::makeSampleList()[i]);
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (files[i], false), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, 44100.0);

        juce::AudioBuffer<float> b (1, (int) reader->lengthInSamples);
        reader->read (&b, 0, b.getNumSamples(), 0, true, false);
        const auto* d = b.getReadPointer (0);
        EXPECT_NEAR (b.getMagnitude (0, b.getNumSamples()), tqfactory::peakLevel, 0.002f);
        EXPECT_LT (std::abs (d[0]), 0.001f);
        EXPECT_LT (std::abs (d[b.getNumSamples() - 1]), 0.001f);
        EXPECT_LT (b.getMagnitude (0, 4), 0.03f);                          // no step at the start
        EXPECT_LT (b.getMagnitude (b.getNumSamples() - 8, 8), 0.01f);      // nor at the end
    }

    tqtest::TempFolder temp;
    const auto archive = temp.folder.getChildFile ("factory.tqpack");
    ASSERT_TRUE (tqfactory::writeArchive (archive));
    auto zip = tqk::ZipReader::open (archive.createInputStream());
    ASSERT_NE (zip, nullptr);
    EXPECT_EQ (zip->getNumEntries(), 1 + tqfactory::totalSamples() + factoryPresetCount);
    EXPECT_GE (zip->findEntry ("_presets/p" + juce::String (factoryPresetCount - 1) + ".tqp"), 0);
    zip.reset();
    EXPECT_TRUE (TQFactoryDownload::isFactoryArchive (archive));
}
} // namespace
