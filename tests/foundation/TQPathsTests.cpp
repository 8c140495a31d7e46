/*
 * Checks where the path object puts its folders, how the library folders follow a moved root,
 * which folder stands in when the home directory is the file system root, and how the naming
 * constants are spelt. The shared instance is only read here; the test that moves the library root
 * builds its own object, so the change stays inside it.
 */
#include "TQPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    // Sets an environment variable for the lifetime of the object.
    struct ScopedEnv
    {
        // The name is kept as a pointer, so it must outlive the object; a string literal does. A
        // null value unsets the variable.
        ScopedEnv (const char* n, const char* value) : name (n)
        {
            // The old value is copied before setenv, which may invalidate the pointer getenv
            // returned. The flag tells an empty value from an unset variable, so the destructor
            // can restore either.
            if (auto* old = std::getenv (n))
                previous = old, hadValue = true;
            if (value != nullptr) setenv (n, value, 1); else unsetenv (n);
        }
        ~ScopedEnv() { if (hadValue) setenv (name, previous.c_str(), 1); else unsetenv (name); }
        const char* name;
        std::string previous;
        bool hadValue = false;
    };
}

TEST (TQPaths, FoldersUnderTheSystemLocations)
{
    auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    auto& paths = TQPaths::instance();

    EXPECT_EQ (appDataFolder(), juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                    .getChildFile ("Ostrovane").getChildFile ("Tactera 4"));
    EXPECT_TRUE (appDataFolder().isAChildOf (home));
    EXPECT_EQ (paths.documentsRoot, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                        .getChildFile ("Ostrovane/Tactera 4"));
    EXPECT_EQ (paths.presetsFolder, appDataFolder().getChildFile ("Presets"));
    EXPECT_EQ (factorySoundsetDownloadFile(), appDataFolder().getChildFile ("Tactera 4 - Factory Soundset.tqpack"));
    EXPECT_EQ (&TQPaths::instance(), &paths);
}

TEST (TQPaths, LibraryRootMovesAndItsChildrenFollow)
{
    juce::File moved ("/tmp/elsewhere/Library");
    // The first folder gets the two product subfolders appended, while the second is used exactly
    // as given.
    TQPaths paths (juce::File ("/tmp/docs"), juce::File ("/tmp/data/Ostrovane/Tactera 4"));

    // Until a library root is set, it is the documents root.
    EXPECT_EQ (paths.getLibraryRoot(), paths.documentsRoot);
    EXPECT_EQ (paths.documentsRoot, juce::File ("/tmp/docs/Ostrovane/Tactera 4"));
    EXPECT_EQ (paths.presetsFolder, juce::File ("/tmp/data/Ostrovane/Tactera 4/Presets"));

    paths.setLibraryRoot (moved);
    EXPECT_EQ (paths.getFactorySamplesFolder(), moved.getChildFile ("Factory Samples"));
    EXPECT_EQ (paths.getImportedSamplesFolder(), moved.getChildFile ("Imported Samples"));
    EXPECT_EQ (paths.getExportedLoopsFolder(), moved.getChildFile ("Exported Loops"));
    EXPECT_EQ (paths.documentsRoot, juce::File ("/tmp/docs/Ostrovane/Tactera 4"));
}

TEST (TQPaths, NeverTheFileSystemRoot)
{
    {
        // The block ends before the home directory is looked up below, so that lookup sees the
        // restored HOME and not "/".
        ScopedEnv noHome ("HOME", "/");
        auto folder = TQPaths::systemFolder (juce::File::userApplicationDataDirectory);
        EXPECT_EQ (folder, juce::File::getSpecialLocation (juce::File::tempDirectory));
        EXPECT_FALSE (folder.isRoot());
    }

    auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_TRUE (TQPaths::systemFolder (juce::File::userDocumentsDirectory).isAChildOf (home));
}

TEST (TQPaths, NamingConstants)
{
    EXPECT_STREQ (presetExtension, ".tqp");
    // Written without a leading dot, unlike the preset extension.
    EXPECT_STREQ (packExtension, "tqpack");
    EXPECT_STREQ (factorySoundsetName, "Tactera 4 - Factory Soundset");
    EXPECT_STREQ (emptyPresetName, "Empty");
    EXPECT_EQ (juce::String (legacyPresetTag), juce::String (legacyTagStem) + "_Preset");
    EXPECT_EQ (juce::String (legacyPackTag), juce::String (legacyTagStem) + "_Pack");
    EXPECT_TRUE (juce::String (factorySoundsetUrl).startsWith ("https://"));
    EXPECT_TRUE (juce::String (factorySoundsetUrl).endsWith ("/Tactera_4/Tactera+4+-+Factory+Soundset.tqpack"));
}
