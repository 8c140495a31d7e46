/*
 * Loads and saves TQSettings against real files in a temporary folder that each fixture test gets
 * for itself. A typical test writes or omits the file, constructs a TQSettings on that path, which
 * loads at once, and then looks at the values, at the saved bytes or at a second object reading
 * the same path. The last test stands apart: it looks at the shared instance and its path in the
 * application's data folder, and saves nothing there.
 */
#include "TQPaths.h"
#include "TQSettings.h"

#include <gtest/gtest.h>

namespace
{
    struct SettingsFolder : ::testing::Test
    {
        // Picks a name not yet in use, adding a number if needed, but creates nothing; SetUp does
        // that. It must be declared before file, whose initialiser uses it.
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("tq-settings", "", false);
        juce::File file = folder.getChildFile ("settings.tqx");

        void SetUp() override { folder.createDirectory(); }
        void TearDown() override { folder.deleteRecursively(); }

        // Writes UTF-8 without a byte order mark and leaves line endings alone. A failed ASSERT
        // here returns from this helper only, so the calling test carries on.
        void writeFile (const juce::String& text) { ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr)); }
    };
}

TEST_F (SettingsFolder, MissingFileKeepsDefaultsAndCreatesNothing)
{
    TQSettings settings (file);
    EXPECT_EQ (settings.extraFontHeight.load(), 0);
    EXPECT_FALSE (settings.autosaveRemix.load());
    EXPECT_FALSE (file.exists());

    writeFile ("extraFontHeight=\"10\" is not XML");
    // The text contains a height of 10, yet the value stays 0: attributes are not picked out of
    // text that fails to parse as XML.
    TQSettings malformed (file);
    EXPECT_EQ (malformed.extraFontHeight.load(), 0);
}

TEST_F (SettingsFolder, SavedBytesAreExact)
{
    TQSettings settings (file);
    settings.extraFontHeight = 20;
    ASSERT_TRUE (settings.save());
    // The comparison fixes the CRLF line ends, the blank line after the declaration, the attribute
    // order and booleans as 0 or 1. An attribute is written even while it holds its default.
    EXPECT_EQ (file.loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
               "<TacteraSettings extraFontHeight=\"20\" autosaveRemix=\"0\"/>\r\n");

    settings.autosaveRemix = true;
    settings.extraFontHeight = 10;
    ASSERT_TRUE (settings.save());
    EXPECT_EQ (file.loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
               "<TacteraSettings extraFontHeight=\"10\" autosaveRemix=\"1\"/>\r\n");

    TQSettings reread (file);
    EXPECT_EQ (reread.extraFontHeight.load(), 10);
    EXPECT_TRUE (reread.autosaveRemix.load());
    // Two saves leave just the settings file, with no temporary file beside it.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (SettingsFolder, AttributeTextsFollowTheParsingRules)
{
    struct Case { const char* font; int expectedFont; const char* autosave; bool expectedAutosave; };
    // Heights are read as a leading integer and limited to 0..20: "12px" gives 12, "25" gives 20,
    // and numbers too large for an int end at the limit on their own side. The flag goes by its
    // first non-blank character, so " 1", "T" and "Yes" are true while "no" and empty text are
    // false.
    const Case cases[] {
        { "-5", 0, "true", true },      { "25", 20, "Yes", true },     { "15", 15, "1", true },
        { "abc", 0, " 1", true },       { "12px", 12, "0", false },    { " +7", 7, "false", false },
        { "", 0, "", false },           { "99999999999999", 20, "no", false }, { "-99999999999999", 0, "T", true },
    };

    for (auto& c : cases)
    {
        // Whatever the root is called, its attributes are read.
        writeFile (juce::String ("<?xml version=\"1.0\"?><Other extraFontHeight=\"") + c.font
                   + "\" autosaveRemix=\"" + c.autosave + "\"/>");
        TQSettings settings (file);
        EXPECT_EQ (settings.extraFontHeight.load(), c.expectedFont) << c.font;
        EXPECT_EQ (settings.autosaveRemix.load(), c.expectedAutosave) << c.autosave;
    }

    writeFile ("<TacteraSettings/>");
    TQSettings bare (file);
    EXPECT_EQ (bare.extraFontHeight.load(), 0);
    EXPECT_FALSE (bare.autosaveRemix.load());
}

TEST_F (SettingsFolder, AFolderInThePlaceOfTheFile)
{
    ASSERT_TRUE (file.createDirectory());
    TQSettings settings (file);
    EXPECT_EQ (settings.extraFontHeight.load(), 0);

    settings.extraFontHeight = 10;
    // An empty folder at the path is replaced by the file.
    EXPECT_TRUE (settings.save());
    EXPECT_TRUE (file.existsAsFile());

    file.deleteFile();
    // create() also makes the missing parent, so the path is a folder again, this time with
    // content. Saving must then fail and leave that content in place.
    ASSERT_TRUE (file.getChildFile ("keep.txt").create());
    EXPECT_FALSE (settings.save());
    EXPECT_TRUE (file.getChildFile ("keep.txt").existsAsFile());
}

TEST_F (SettingsFolder, SavingCreatesAMissingDataFolder)
{
    auto nested = folder.getChildFile ("Ostrovane/Tactera 4/settings.tqx");
    TQSettings settings (nested);
    settings.autosaveRemix = true;
    EXPECT_TRUE (settings.save());
    // A new object reads the flag back from disk, so the value cannot come from the memory of the
    // first one.
    EXPECT_TRUE (TQSettings (nested).autosaveRemix.load());
}

TEST (TQSettings, TheSharedInstanceUsesTheDataFolder)
{
    auto& settings = TQSettings::instance();
    EXPECT_EQ (settings.settingsFile, appDataFolder().getChildFile ("settings.tqx"));
    EXPECT_EQ (&TQSettings::instance(), &settings);
}
