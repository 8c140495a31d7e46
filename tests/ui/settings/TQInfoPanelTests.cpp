/*
 * Checks the info overlay: where its links sit, where they lead, how a link paints and what a
 * click does. Most tests build the panel or a link alone with a gradient of the editor's colours;
 * the last opens the overlay in a real editor. To see which addresses are launched without
 * starting a browser, one test puts a recording script first on PATH and waits for the child
 * processes to end before reading the record.
 */
#include "TQEditor.h"
#include "TQInfoPanel.h"
#include "TQMessageLoop.h"
#include "TQProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
/** True once every child process of this one, but the test's own X server, has ended. */
bool launchedProcessesEnded()
{
    // Linux lists children per thread, so each thread of this process is visited. Where /proc is
    // missing nothing is found and the answer is true.
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        for (const auto& pid : juce::StringArray::fromTokens (task.getChildFile ("children").loadFileAsString(), " \n", {}))
        {
            if (pid.isEmpty())
                continue;

            const auto proc = juce::File ("/proc").getChildFile (pid);
            // A process name may itself contain brackets or spaces, so the state is read after the
            // last ")": "812 (xdg-open) S 1" gives "S".
            const auto stat = proc.getChildFile ("stat").loadFileAsString();
            const auto state = stat.fromLastOccurrenceOf (")", false, false).trim().substring (0, 1);

            // An empty state means that the process vanished between the two reads, and "Z" that
            // it has ended but was not yet collected. Both count as ended.
            if (proc.getChildFile ("comm").loadFileAsString().trim() != "Xvfb" && state.isNotEmpty() && state != "Z")
                return false;
        }
    }

    return true;
}

/** A browser of the test's own, first on the path, that notes every address it is given. */
struct RecordingBrowser
{
    RecordingBrowser()
    {
        folder.createDirectory();
        auto script = folder.getChildFile ("xdg-open");
        // Each call appends its first argument as a line, so repeated launches stay visible. The
        // explicit "\n" line ending matters: a carriage return after "#!/bin/sh" would become part
        // of the interpreter's name.
        script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record.getFullPathName() + "'\n", false, false, "\n");
        script.setExecutePermission (true);
        ::setenv ("PATH", (folder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }

    // Launched scripts must have ended by now, since their folder is deleted here.
    ~RecordingBrowser()
    {
        ::setenv ("PATH", previousPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    // A missing record reads as empty text, so the list is empty before the first launch.
    juce::StringArray addresses() const   { return juce::StringArray::fromLines (record.loadFileAsString().trimEnd()); }

    // The order of these members counts: record is built from folder, and the old path is saved
    // before the constructor's body changes PATH.
    const juce::String previousPath { std::getenv ("PATH") };
    const juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("browser", "") };
    const juce::File record { folder.getChildFile ("opened.txt") };
};

juce::String str (juce::Rectangle<int> r)   { return r.toString(); }

// Runs vertically from 0 to 200; below that the end colour continues unchanged.
juce::ColourGradient editorGradient()
{
    return { juce::Colour (0xff5a5c7c), 0.0f, 0.0f, juce::Colour (0xff4e506c), 0.0f, 200.0f, false };
}
} // namespace

TEST (InfoPanel, TheLinksSitInSixColumnsInTheirOrder)
{
    const auto gradient = editorGradient();
    TQInfoPanel panel (gradient);
    panel.setSize (1000, 700);

    const char* captions[] = { "Manual", "Videos", "Support", "Website", "Forum", "Join Us" };
    // Inset 50, columns of 150 (900 / 6), each narrowed by 2 on both sides; 41% to 59% of 700.
    for (int i = 0; i < 6; ++i)
    {
        // Link 1, for example, starts at 50 + 150 + 2 = 202. Vertically 41% of 700 is 287 and 59%
        // is 413, which leaves a height of 126.
        auto& link = panel.getLink (i);
        EXPECT_EQ (link.caption, captions[i]);
        EXPECT_EQ (str (link.getBounds()), str ({ 50 + 150 * i + 2, 287, 146, 126 })) << captions[i];
    }

    EXPECT_EQ (panel.getLink (0).target.toString (false), panel.getLink (2).target.toString (false));
}

TEST (InfoPanel, ManualAndSupportOpenTheShippedManual)
{
    const auto url = TQInfoPanel::getManualUrl();
    ASSERT_TRUE (url.isLocalFile()) << url.toString (false);
    EXPECT_TRUE (url.getLocalFile().existsAsFile());
    EXPECT_EQ (url.getLocalFile().getFileName(), "index.html");

    // The other addresses are build settings with placeholders of no real site.
    const auto gradient = editorGradient();
    TQInfoPanel panel (gradient);

    // Videos, Website, Forum and Join Us; links 0 and 2 share the manual's address. An empty
    // address is accepted too.
    for (int i : { 1, 3, 4, 5 })
    {
        const auto address = panel.getLink (i).target.toString (false);
        EXPECT_TRUE (address.isEmpty() || address.contains (".invalid")) << address;
    }

    EXPECT_EQ (TQInfoPanel::getCredits (0).size(), 3);
    EXPECT_EQ (TQInfoPanel::getCredits (1).size(), 2);
    EXPECT_EQ (TQInfoPanel::getCredits (2).size(), 1);
}

TEST (InfoPanel, HoveringALinkSwapsItsTile)
{
    const auto gradient = editorGradient();
    TQInfoPanel::TQHyperlinkButton link ("Manual", {}, "manual", "manualhover");
    link.setSize (150, 130);

    // The top 80% of the height of 130 ends at 104, so y 5 tests the tile and y 120 the caption
    // band. Hovering gives the tile the band's colour.
    struct Row { bool over; juce::uint32 upper; juce::uint32 lower; };

    for (auto r : { Row { false, 0xff343548, 0xff3b3c53 }, Row { true, 0xff3b3c53, 0xff3b3c53 } })
    {
        juce::Image image (juce::Image::ARGB, 150, 130, true);
        juce::Graphics g (image);
        link.paintButton (g, r.over, false);
        EXPECT_EQ (image.getPixelAt (3, 5).getARGB(), r.upper) << r.over;      // inside the top 80%
        EXPECT_EQ (image.getPixelAt (3, 120).getARGB(), r.lower) << r.over;    // the caption band
    }

    // A link without an address opens nothing when clicked; one with an address opens it.
    RecordingBrowser browser;
    TQInfoPanel::TQHyperlinkButton forum ("Forum", juce::URL ("https://forum.tactera.invalid/board"), "manual", "manualhover");
    // The link without an address is clicked first, so a launch by it would be in the record too.
    link.triggerClick();
    forum.triggerClick();
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return browser.addresses().contains ("https://forum.tactera.invalid/board"); }));
    // Waiting for the scripts to end lets a late, unwanted entry still show up in the exact
    // comparison, and keeps the script's folder in place while it is in use.
    ASSERT_TRUE (tqtest::runMessageLoopUntil (launchedProcessesEnded));
    EXPECT_EQ (browser.addresses().joinIntoString ("|"), "https://forum.tactera.invalid/board");
}

TEST (InfoPanel, TheHelpTextIsAsWritten)
{
    // The run of 26 spaces and the "\r\n" are part of the expected text.
    EXPECT_EQ (TQInfoPanel::helpText,
               "Below you will find links to user manuals, video tutorials, guides, access to our support,"
               + juce::String::repeatedString (" ", 26) + "\r\nor you can connect with our team and other users to "
               "suggest new features on our community forum.");
}

TEST (InfoPanel, AClickOnTheBackgroundClosesTheOverlay)
{
    TQProcessor processor { false };
    std::unique_ptr<TQEditor> editor (dynamic_cast<TQEditor*> (processor.createEditor()));
    editor->setSize (1024, 768);
    editor->toggleOverlay (TQOverlay::info);
    ASSERT_EQ (editor->getOpenOverlay(), TQOverlay::info);

    editor->getInfoPanel().triggerClick();
    // The click arrives as a message, so the overlay closes some time after triggerClick()
    // returns.
    tqtest::settleUntil ([&] { return (editor->getOpenOverlay()) == (TQOverlay::none); });
    EXPECT_EQ (editor->getOpenOverlay(), TQOverlay::none);

    // The panel continues the editor's background: its gradient's end colour below the band.
    editor->toggleOverlay (TQOverlay::info);
    // The image starts at y 700 of the panel, so its pixel 5, 5 is the panel's 5, 705, well below
    // the gradient's end.
    auto image = editor->getInfoPanel().createComponentSnapshot ({ 0, 700, 10, 10 }, false);
    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), 0xff4e506cu);
    // The editor goes while the processor still exists, and the loop then handles messages left in
    // the queue.
    editor.reset();
    tqtest::runMessageLoopFor (10);
}
