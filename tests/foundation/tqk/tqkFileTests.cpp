/*
 * Checks that a file reference is known by its path alone, whatever URL comes with it, and that
 * assignment and sorting follow that path. Each test builds its own references. Only the first one
 * writes a file to disk, because its existence check needs one, while the others look at names
 * alone.
 */
#include "TQAudioFixtures.h"
#include "tqkFile.h"

#include <gtest/gtest.h>

#include <set>

TEST (FileReference, ComparesByPathOnly)
{
    const tqk::File none;
    EXPECT_TRUE (none.isEmpty());
    EXPECT_EQ (none, tqk::File (juce::URL ("https://example.org/a.wav"), {}));   // any URL, empty path
    EXPECT_EQ (none, tqk::File (juce::String()));

    tqtest::TempFolder folder;
    const auto a = folder.file ("a.wav");
    a.replaceWithText ("x");

    const tqk::File fromFile (a);
    const tqk::File fromPath (a.getFullPathName());
    EXPECT_EQ (fromFile, fromPath);
    // Given only a path string, the reference derives its URL from that path.
    EXPECT_EQ (fromPath.url, juce::URL (a));
    EXPECT_TRUE (fromPath.existsAsFile());
    EXPECT_EQ (fromPath.getFile(), a);
    EXPECT_FALSE (tqk::File (folder.file ("missing.wav")).existsAsFile());
}

TEST (FileReference, AssignmentNamesOnlyTheNewFile)
{
    tqtest::TempFolder folder;
    tqk::File ref (folder.file ("old.wav"));
    const tqk::File other (folder.file ("new.wav"));

    ref = other;
    EXPECT_EQ (ref.fullPath, folder.file ("new.wav").getFullPathName());
    EXPECT_EQ (ref.url, juce::URL (folder.file ("new.wav")));

    ref = {};
    EXPECT_TRUE (ref.isEmpty());
    EXPECT_EQ (ref.getFile(), juce::File());
}

TEST (FileReference, SetsOrderPathsIgnoringCase)
{
    std::set<tqk::File, tqk::File::LessIgnoringCase> files;
    files.insert (tqk::File (juce::String ("/tmp/B.wav")));
    files.insert (tqk::File (juce::String ("/tmp/a.wav")));
    files.insert (tqk::File (juce::String ("/tmp/c.wav")));

    std::vector<juce::String> order;
    for (auto& f : files)
        order.push_back (f.getFile().getFileName());

    // Plain character order would put B.wav first, as capital B (66) comes before small a (97).
    EXPECT_EQ (order, (std::vector<juce::String> { "a.wav", "B.wav", "c.wav" }));
}
