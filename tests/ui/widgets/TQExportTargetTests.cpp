/*
 * Checks how an export destination is settled: first the format's extension is added to the chosen
 * name, then the user is asked if that addition landed on an existing file. The path rule is
 * tested by a table of names. The confirmation is tested against real files in a temporary folder,
 * with a callback that stores the file it is given, so an empty optional means that nothing was
 * approved. Alert windows open and answer through the message loop, which the tests have to run
 * between steps.
 */
#include "TQAlertWindows.h"
#include "TQAudioFixtures.h"
#include "TQExportTarget.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tqtest;

TEST (ExportTarget, TheFormatsExtensionIsAddedUnlessTheNameEndsInIt)
{
    const juce::File folder ("/tmp/loops");
    struct Case { const char* chosen; const char* extension; const char* written; };
    // A name is left alone if it ends in a dot and the extension, in either case: "beat.WAV"
    // stays, while "notwav" lacks the dot and becomes "notwav.wav". Other dots are part of the
    // name, so "Beat 1.5" becomes "Beat 1.5.wav" and keeps its ".5", and "trailing." ends up with
    // two dots.
    const Case cases[] = {
        { "beat", "wav", "beat.wav" },
        { "Beat 1.5", "wav", "Beat 1.5.wav" },
        { "Beat 2.0", "wav", "Beat 2.0.wav" },
        { "beat.wav", "wav", "beat.wav" },
        { "beat.WAV", "wav", "beat.WAV" },
        { "take 1.aiff", "wav", "take 1.aiff.wav" },
        { "groove.mid", "wav", "groove.mid.wav" },
        { "Tactera Loop (2026.12.26-23.18)", "wav", "Tactera Loop (2026.12.26-23.18).wav" },
        { "v1.2 final", "wav", "v1.2 final.wav" },
        { ".hidden", "wav", ".hidden.wav" },
        { "trailing.", "wav", "trailing..wav" },
        { "notwav", "wav", "notwav.wav" },
        { "seq", "mid", "seq.mid" },
        { "Seq 3.1", "mid", "Seq 3.1.mid" },
        { "seq.MID", "mid", "seq.MID" },
        { "x", "tqpack", "x.tqpack" },
        { "x.tqpack", "tqpack", "x.tqpack" },
        { "x.TQPACK", "tqpack", "x.TQPACK" },
        { "Drums 2.0", "tqpack", "Drums 2.0.tqpack" },
        { "x.zip", "tqpack", "x.zip.tqpack" },
    };

    for (auto& c : cases)
        EXPECT_EQ (TQExportTarget::withExtension (folder.getChildFile (c.chosen), c.extension),
                   folder.getChildFile (c.written)) << c.chosen << " as " << c.extension;

    // An empty file stays empty and does not turn into a file named just ".wav".
    EXPECT_EQ (TQExportTarget::withExtension ({}, "wav"), juce::File());
}

TEST (ExportTarget, AnExistingFileOfTheAddedExtensionIsReplacedOnlyOnceTheUserAgrees)
{
    TempFolder temp;
    // Optional, so that a callback that never ran differs from one that was handed an empty file.
    // It is reset before a step that could otherwise pass on the previous step's value.
    std::optional<juce::File> confirmed;
    auto take = [&confirmed] (const juce::File& f) { confirmed = f; };

    // Nothing of the name: at once, with the extension.
    TQExportTarget::confirm (temp.file ("beat"), "wav", nullptr, take);
    // Checked without running the message loop: with nothing to ask, the callback runs inside
    // confirm() itself.
    EXPECT_EQ (confirmed, temp.file ("beat.wav"));

    // The name as typed exists: the dialog has asked already.
    ASSERT_TRUE (temp.file ("beat.wav").replaceWithText ("old"));
    confirmed.reset();
    TQExportTarget::confirm (temp.file ("beat.wav"), "wav", nullptr, take);
    EXPECT_EQ (confirmed, temp.file ("beat.wav"));
    EXPECT_EQ (openAlertWindow(), nullptr);

    // The added extension names an existing file: asked first, and Cancel writes nothing.
    confirmed.reset();
    TQExportTarget::confirm (temp.file ("beat"), "wav", nullptr, take);
    // confirm() returns before the question is answered, so callers must continue in the callback
    // and not after the call.
    EXPECT_FALSE (confirmed.has_value());
    ASSERT_TRUE (runMessageLoopUntil ([] { return openAlertWindow() != nullptr; }));
    EXPECT_EQ (openAlertWindow()->getName(), "File already exists");
    EXPECT_FALSE (confirmed.has_value());
    ASSERT_TRUE (answerAlertWindow ("Cancel"));
    // Delivers what the answer may have posted, so a late confirmation would show up in the next
    // check.
    ASSERT_TRUE (deliverPostedCalls());
    EXPECT_FALSE (confirmed.has_value());
    // The old contents are still there, so neither asking nor cancelling touched the file.
    EXPECT_EQ (temp.file ("beat.wav").loadFileAsString(), "old");

    // Overwrite hands the file over.
    TQExportTarget::confirm (temp.file ("beat"), "wav", nullptr, take);
    EXPECT_FALSE (confirmed.has_value());
    ASSERT_TRUE (answerAlertWindow ("Overwrite"));
    ASSERT_TRUE (runMessageLoopUntil ([&confirmed] { return confirmed.has_value(); }));
    // The approved file carries the added extension, although the name passed in was "beat".
    EXPECT_EQ (confirmed, temp.file ("beat.wav"));

    // A folder of that name is no file to replace: the export itself refuses it.
    ASSERT_TRUE (temp.file ("loop.wav").createDirectory());
    confirmed.reset();
    TQExportTarget::confirm (temp.file ("loop"), "wav", nullptr, take);
    // Also checked straight after the call: a directory in the way raises no question.
    EXPECT_EQ (confirmed, temp.file ("loop.wav"));

    // No choice, nothing to do.
    confirmed.reset();
    TQExportTarget::confirm ({}, "wav", nullptr, take);
    EXPECT_FALSE (confirmed.has_value());
}
