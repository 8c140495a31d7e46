#include "TQAlertWindows.h"
#include "TQPanelTestSupport.h"
#include "TQPaths.h"
#include "TQRenderRig.h"
#include "TQTestPopups.h"
#include "TQPalette.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace tqpanels;
using namespace tqtest;

namespace
{
/** The samples of a WAV file. */
juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> audio;

    if (reader != nullptr)
    {
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    }

    return audio;
}

juce::Array<juce::File> filesIn (const juce::File& folder, const juce::String& pattern)
{
    return folder.findChildFiles (juce::File::findFiles, false, pattern);
}

/** These tests start real XDND drags, which grab the pointer of the display. Each test process
    has an X server of its own, but processes told to share a given one (TQ_TESTS_USE_DISPLAY)
    would take the grab from each other and a drag would fail to start. So they run one at a
    time across the processes of one display: the lock is the process's until it ends. */
struct PointerGrabLock
{
    PointerGrabLock()
    {
        const auto* display = std::getenv ("DISPLAY");
        const auto path = juce::String ("/tmp/tq-pointer-grab") + juce::String (display != nullptr ? display : "").retainCharacters ("0123456789") + ".lock";
        fd = ::open (path.toRawUTF8(), O_CREAT | O_RDWR, 0666);

        if (fd >= 0)
            ::flock (fd, LOCK_EX);
    }

    ~PointerGrabLock()
    {
        if (fd >= 0)
            ::close (fd);
    }

    int fd = -1;
};

struct ExportFixture : ::testing::Test
{
    PointerGrabLock pointerGrab;
    RenderRig rig;
    std::unique_ptr<EditorRig> ui;
    TempFolder folder;

    void SetUp() override
    {
        loops().deleteRecursively();
        ui = std::make_unique<EditorRig> (rig.processor);
        rig.playhead().setTempo (120.0);

        const auto sound = folder.file ("click.wav");
        ASSERT_TRUE (writeAudioFile (sound, makeClick (2000, 64), 44100.0));

        for (int t : { 2, 4 })
        {
            ASSERT_TRUE (rig.load (t, sound));
            setActiveSteps (rig.track (t), { 0, 4 + t, 12 });
        }
    }

    void TearDown() override
    {
        rig.manager().getOfflineProcessor().cancelRender();
        ui.reset();
    }

    static juce::File loops()        { return TQPaths::instance().getExportedLoopsFolder(); }
    TQExportPanel& panel()           { return ui->editor->getExportPanel(); }
    TQPlayhead& playhead()           { return rig.playhead(); }

    void openPanel()
    {
        ui->editor->toggleOverlay (TQOverlay::exportPanel);
        settleUntil ([&] { return panel().isVisible(); });
        ASSERT_TRUE (panel().isVisible());
    }

    void press (juce::Button& b)     { static_cast<juce::Component&> (b).mouseDown (mouseAt (b, b.getLocalBounds().getCentre().toFloat())); }
    void release (juce::Button& b)   { static_cast<juce::Component&> (b).mouseUp (mouseAt (b, b.getLocalBounds().getCentre().toFloat(), {})); }

    /** A track given 32 whole notes, so that its render runs for a while. */
    void makeLong (int t)
    {
        rig.track (t).setQuantization (0, true, false);
        playhead().setTempo (2.0);
    }
};
} // namespace

TEST_F (ExportFixture, ButtonsAndCaptionsSitWhereTheLayoutPutsThem)
{
    openPanel();
    EXPECT_EQ (panel().getBounds().toString(), juce::Rectangle<int> (1, 164, 1022, 603).toString());

    struct Row { juce::Component* c; juce::Rectangle<int> bounds; };
    const Row rows[] = {
        { &panel().getTrackAudioButton (0),     { 214, 65, 204, 42 } },
        { &panel().getTrackMidiButton (0),      { 603, 65, 204, 42 } },
        { &panel().getTrackAudioButton (7),     { 214, 359, 204, 42 } },
        { &panel().getTrackMidiButton (7),      { 603, 359, 204, 42 } },
        { &panel().getAllTracksAudioButton(),   { 214, 452, 204, 42 } },
        { &panel().getAllTracksMidiButton(),    { 603, 452, 204, 42 } },
        { &panel().getExportAudioFileButton(),  { 224, 501, 184, 34 } },
        { &panel().getExportMidiFileButton(),   { 613, 501, 184, 34 } },
        { &panel().getKeepTailsToggle(),        { 199, 551, 184, 24 } },
    };

    for (auto& r : rows)
        EXPECT_EQ (r.c->getBounds().toString(), r.bounds.toString()) << r.c->getName();

    EXPECT_EQ (panel().getExportAudioFileButton().getButtonText(), "Export as Audio file..");
    EXPECT_EQ (panel().getExportMidiFileButton().getButtonText(), "Export as MIDI file..");
    EXPECT_EQ (panel().getKeepTailsToggle().caption, "Keep tails when exporting");
    EXPECT_EQ (panel().closeTrigger->getParentComponent(), nullptr);

    // Painted: the panel's face, and a button's pill in the track's colours.
    const auto image = panel().createComponentSnapshot (panel().getLocalBounds());
    EXPECT_EQ (image.getPixelAt (100, 300).getARGB(), 0xff343548u);
    auto& b = panel().getTrackAudioButton (2);
    const auto face = b.createComponentSnapshot (b.getLocalBounds());
    EXPECT_EQ (face.getPixelAt (2, 2).getARGB(), 0xff343548u);
    EXPECT_EQ (face.getPixelAt (150, 21).getARGB(), 0xff292a39u);
    EXPECT_EQ (b.getTextColour(), juce::Colour (TQPalette::trackColours[rig.track (2).getSettings().getColourIndex()]));
    EXPECT_EQ (panel().getAllTracksAudioButton().getTextColour(), juce::Colour (0xffc9ccdb));
}

TEST_F (ExportFixture, AnAudioButtonHeldToTheEndWritesTheRenderOfItsTrack)
{
    openPanel();
    auto& button = panel().getTrackAudioButton (2);   // track 3

    const auto before = juce::Time::getCurrentTime();
    press (button);
    EXPECT_TRUE (button.getIsRendering());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! button.getIsRendering(); }, 20000));
    runMessageLoopFor (20);

    const auto file = button.getRenderFile();
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getParentDirectory(), loops());
    EXPECT_TRUE (file.getFileName() == TQAudioExportButton::fileNameFor (before)
                 || file.getFileName() == TQAudioExportButton::fileNameFor (juce::Time::getCurrentTime()))
        << file.getFileName();
    EXPECT_TRUE (file.getFileName().matchesWildcard ("loop_????-??-??_??-??-??.wav", false));
    release (button);

    // The same render made directly: the same samples.
    const auto reference = folder.file ("reference.wav");
    bool done = false;
    ASSERT_EQ (rig.manager().getOfflineProcessor().renderToFile (3, reference, false, [&] { done = true; }),
               TQOfflineProcessor::Start::started);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return done; }, 20000));

    const auto written = readWav (file), expected = readWav (reference);
    ASSERT_GT (expected.getNumSamples(), 0);
    ASSERT_EQ (written.getNumSamples(), expected.getNumSamples());
    ASSERT_EQ (written.getNumChannels(), expected.getNumChannels());

    for (int ch = 0; ch < expected.getNumChannels(); ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (written.getSample (ch, i), expected.getSample (ch, i)) << ch << " " << i;
}

TEST_F (ExportFixture, ReleasingEarlyLeavesNoFileAndASecondPressIsRefused)
{
    openPanel();
    makeLong (2);
    auto& first = panel().getTrackAudioButton (2);
    auto& second = panel().getTrackAudioButton (4);

    press (first);
    ASSERT_TRUE (first.getIsRendering());
    ASSERT_TRUE (playhead().isOfflineRendering());

    // Another button while the render runs starts nothing, and its release cancels nothing.
    press (second);
    EXPECT_FALSE (second.getIsRendering());
    release (second);
    EXPECT_TRUE (playhead().isOfflineRendering());

    runMessageLoopFor (40);
    release (first);
    EXPECT_FALSE (playhead().isOfflineRendering());
    EXPECT_FALSE (first.getIsRendering());
    settleUntil ([&] { return filesIn (loops(), "*").isEmpty(); });
    EXPECT_TRUE (filesIn (loops(), "*").isEmpty());
    EXPECT_FALSE (first.getIsDragging());

    // The share done never divides by a length of zero.
    struct Row { std::int64_t position, length; float share; };
    for (auto r : { Row { 0, 0, 0.0f }, Row { 10, 0, 0.0f }, Row { 50, 100, 0.5f }, Row { 200, 100, 1.0f }, Row { -5, 100, 0.0f } })
        EXPECT_FLOAT_EQ (TQAudioExportButton::progressOf (r.position, r.length), r.share) << r.position << "/" << r.length;
}

TEST_F (ExportFixture, TheMixButtonsProgressShowsTheTracksColoursOfThePress)
{
    openPanel();
    makeLong (2);
    rig.track (4).setColourIndex (9);
    auto& button = panel().getAllTracksAudioButton();
    press (button);
    ASSERT_TRUE (button.getIsRendering());

    const auto& gradient = button.getProgressGradient();
    ASSERT_EQ (gradient.getNumColours(), 8);

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_DOUBLE_EQ (gradient.getColourPosition (i), i * 0.125);
        EXPECT_EQ (gradient.getColour (i), juce::Colour (TQPalette::trackColoursDark[rig.track (i).getSettings().getColourIndex()])) << i;
    }

    release (button);
}

TEST_F (ExportFixture, AFinishedRenderIsDraggedOutOnlyWhileItsButtonIsHeld)
{
    openPanel();
    auto& button = panel().getTrackAudioButton (4);

    // Released after the render ended but before its completion came (the message loop does
    // not run meanwhile): the file stays, no drag.
    press (button);
    for (int i = 0; i < 20000 && playhead().isOfflineRendering(); ++i)
        juce::Thread::sleep (1);
    ASSERT_FALSE (playhead().isOfflineRendering());
    release (button);

    // The completion was posted before the render was seen to end: it has come once a call
    // posted now has.
    ASSERT_TRUE (deliverPostedCalls());
    EXPECT_TRUE (button.getRenderFile().existsAsFile());
    EXPECT_FALSE (button.getIsDragging());

    EXPECT_EQ (tqFileDragText (juce::File ("/tmp/Exported Loops/loop a.wav")), "file:///tmp/Exported%20Loops/loop%20a.wav");

    // Held: an operating-system drag of the file starts from the editor's window, also when
    // the pointer has left the button meanwhile (its pressed look, which the pointer's own
    // state can undo, does not decide). The press comes right after the render's end, while
    // its thread may still be leaving: it renders all the same.
    press (button);   // within the same second the file is replaced
    ASSERT_TRUE (button.getIsRendering());
    const auto centre = button.getLocalBounds().getCentre().toFloat();
    static_cast<juce::Component&> (button).mouseDrag (mouseAt (button, { centre.x, -40.0f }, juce::ModifierKeys::leftButtonModifier, 1, centre));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return button.getIsDragging(); }, 20000));
    EXPECT_TRUE (button.getRenderFile().existsAsFile());
}

TEST_F (ExportFixture, AMidiButtonWritesItsFileOnlyOnceThePointerHasLeftIt)
{
    // Without a window, no drag can start; the file is written all the same.
    ui->editor->removeFromDesktop();
    openPanel();
    auto& button = panel().getTrackMidiButton (2);
    auto& c = static_cast<juce::Component&> (button);
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    for (auto& f : filesIn (temp, "seq_*.mid"))
        f.deleteFile();

    const auto centre = button.getLocalBounds().getCentre().toFloat();
    c.mouseDown (mouseAt (button, centre));
    c.mouseDrag (mouseAt (button, centre + juce::Point<float> (20.0f, 5.0f), juce::ModifierKeys::leftButtonModifier, 1, centre));
    EXPECT_TRUE (filesIn (temp, "seq_*.mid").isEmpty());

    const auto outside = juce::Point<float> (centre.x, -30.0f);
    c.mouseDrag (mouseAt (button, outside, juce::ModifierKeys::leftButtonModifier, 1, centre));
    const auto file = button.getDragFile();
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getParentDirectory(), temp);
    EXPECT_TRUE (file.getFileName().matchesWildcard ("seq_????-??-??_??-??.mid", false));
    const auto size = file.getSize();
    c.mouseUp (mouseAt (button, outside, {}));

    // A second drag in the same minute writes the same name with the newer pattern.
    setActiveSteps (rig.track (2), { 0, 1, 2, 3, 5, 7, 9, 11, 13, 15 });
    c.mouseDown (mouseAt (button, centre));
    c.mouseDrag (mouseAt (button, outside, juce::ModifierKeys::leftButtonModifier, 1, centre));
    c.mouseUp (mouseAt (button, outside, {}));

    if (button.getDragFile() == file)
        EXPECT_GT (file.getSize(), size);

    EXPECT_LE (filesIn (temp, "seq_*.mid").size(), 2);
}

TEST_F (ExportFixture, KeepTailsFileDialogFoldersAndTheDoubleClick)
{
    openPanel();
    auto& toggle = panel().getKeepTailsToggle();
    EXPECT_FALSE (toggle.getToggleState());
    click (toggle);
    EXPECT_TRUE (rig.manager().getKeepTails());
    click (toggle);
    EXPECT_FALSE (rig.manager().getKeepTails());

    EXPECT_EQ (panel().getDialogFolder(), loops());
    EXPECT_EQ (TQExportPanel::patternsFor ("wav"), "*.wav;*.WAV");
    EXPECT_EQ (TQExportPanel::patternsFor ("mid"), "*.mid;*.MID");

    static_cast<juce::Component&> (panel()).mouseDoubleClick (mouseAt (panel(), { 50.0f, 50.0f }, juce::ModifierKeys::leftButtonModifier, 2));
    settleUntil ([&] { return (ui->editor->getOpenOverlay()) == (TQOverlay::none); });
    EXPECT_EQ (ui->editor->getOpenOverlay(), TQOverlay::none);
    EXPECT_FALSE (panel().isVisible());
}

namespace
{
/** The program's own file dialog while it is open, or null. */
juce::FileChooserDialogBox* openFileDialog()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (box->isVisible())
                return box;

    return nullptr;
}

template <typename Type>
Type* findChild (juce::Component& parent, const std::function<bool (Type&)>& wanted = {})
{
    for (auto* child : parent.getChildren())
    {
        if (auto* c = dynamic_cast<Type*> (child))
            if (! wanted || wanted (*c))
                return c;

        if (auto* inner = findChild<Type> (*child, wanted))
            return inner;
    }

    return nullptr;
}

/** Waits for the file dialog, types the name into it and saves; true once the dialog has
    closed. */
bool saveInDialogAs (const juce::String& typed)
{
    if (! runMessageLoopUntil ([] { return openFileDialog() != nullptr; }, 5000))
        return false;

    auto* box = openFileDialog();
    auto* browser = findChild<juce::FileBrowserComponent> (*box);
    auto* save = findChild<juce::TextButton> (*box, [] (juce::TextButton& b) { return b.getButtonText() == "Save"; });

    if (browser == nullptr || save == nullptr)
        return false;

    browser->setFileName (typed);
    save->triggerClick();
    return runMessageLoopUntil ([] { return openFileDialog() == nullptr; }, 5000);
}
} // namespace

TEST_F (ExportFixture, TheFileDialogsNamesGetTheirFormatsExtension)
{
    openPanel();
    loops().createDirectory();

    struct Case { juce::TextButton& button; const char* typed; const char* written; };
    const Case cases[] = {
        { panel().getExportAudioFileButton(), "Tactera Loop (2026.12.26-23.18)", "Tactera Loop (2026.12.26-23.18).wav" },
        { panel().getExportMidiFileButton(), "Tactera Sequence (2026.12.26-23.18)", "Tactera Sequence (2026.12.26-23.18).mid" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        click (c.button);
        ASSERT_TRUE (saveInDialogAs (c.typed));

        const auto written = loops().getChildFile (c.written);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return written.existsAsFile() && ! rig.manager().getOfflineProcessor().isRendering(); }, 20000));
        EXPECT_FALSE (loops().getChildFile (c.typed).exists());
        EXPECT_GT (written.getSize(), 0);
    }
}

TEST_F (ExportFixture, AFileOfTheAddedExtensionIsReplacedOnlyOnceTheUserAgrees)
{
    openPanel();
    loops().createDirectory();

    // The dialog asks about the name as typed, which does not exist; the export writes the
    // name with its extension, which does.
    struct Case { juce::TextButton& button; const char* typed; const char* written; };
    const Case cases[] = {
        { panel().getExportAudioFileButton(), "beat", "beat.wav" },
        { panel().getExportMidiFileButton(), "Beat 2.0", "Beat 2.0.mid" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        const auto written = loops().getChildFile (c.written);
        ASSERT_TRUE (written.replaceWithText ("old"));

        // Cancel keeps the old file.
        click (c.button);
        ASSERT_TRUE (saveInDialogAs (c.typed));
        ASSERT_TRUE (runMessageLoopUntil ([] { return tqtest::openAlertWindow() != nullptr; }));
        EXPECT_EQ (written.loadFileAsString(), "old");
        EXPECT_FALSE (rig.manager().getOfflineProcessor().isRendering());
        ASSERT_TRUE (tqtest::answerAlertWindow ("Cancel"));
        ASSERT_TRUE (tqtest::deliverPostedCalls());
        EXPECT_FALSE (rig.manager().getOfflineProcessor().isRendering());
        EXPECT_EQ (written.loadFileAsString(), "old");
        EXPECT_FALSE (loops().getChildFile (c.typed).exists());

        // Overwrite replaces it.
        click (c.button);
        ASSERT_TRUE (saveInDialogAs (c.typed));
        ASSERT_TRUE (tqtest::answerAlertWindow ("Overwrite"));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return written.getSize() > 3 && ! rig.manager().getOfflineProcessor().isRendering(); }, 20000));
        EXPECT_NE (written.loadFileAsString(), "old");
        EXPECT_FALSE (loops().getChildFile (c.typed).exists());
    }
}
