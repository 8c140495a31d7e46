/*
 * Checks a whole TQEditor from the outside: where panels and overlays sit, the size limits,
 * overlays and popups, the tooltip window, the colours and what closing the editor does to work
 * still under way. The processor exists before the editor and outlives it, so popups, the stored
 * size and a preview can be set up before open() or looked at after the editor has gone. Clicks,
 * slides and popup answers need the message loop, so a test runs it between such an action and its
 * check.
 */
#include "TQDefaultLAF.h"
#include "TQEditor.h"
#include "TQMessageLoop.h"
#include "TQProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The fixture builds no editor by itself, because several tests need the processor alone first,
// for example to raise popups or save a preset before open().
struct EditorFixture : ::testing::Test
{
    TQProcessor processor { false };
    std::unique_ptr<TQEditor> editor;

    // createEditor() hands over ownership, which the unique_ptr takes. The argument of reset() is
    // evaluated first, so on a second call the new editor is built while the old one still exists.
    // Setting the size here makes the layout independent of the size the processor has stored.
    void open (int w = 1024, int h = 768)
    {
        editor.reset (dynamic_cast<TQEditor*> (processor.createEditor()));
        editor->setSize (w, h);
    }

    // The editor has to go before the processor it was made from. The order of the members gives
    // the same result, since they are destroyed in reverse, so processor must stay declared above
    // editor.
    void TearDown() override   { editor.reset(); }
};

// Rectangles are compared as text so that a failed expectation prints x, y, width and height in
// readable form.
juce::String str (juce::Rectangle<int> r)   { return r.toString(); }
} // namespace

TEST_F (EditorFixture, PanelsAndOverlaysSitWhereTheLayoutPutsThem)
{
    struct Row { int w, h; const char* panel; juce::Rectangle<int> expected; };

    // At 1024 by 768 the panels stack without gaps: the header ends at 1 + 39 = 40, the control
    // panel at 40 + 210 = 250, the sequencer at 250 + 414 = 664 and the keyboard at 664 + 102 =
    // 766. The closed settings page waits at x = 1025, just past the right edge, and the scale
    // popup reaches 10 pixels beyond both sides (-10 + 1044 = 1034). Changing one height therefore
    // moves the rows below it too.
    const Row rows[] = {
        { 1024, 768, "header",     { 1, 1, 1022, 39 } },
        { 1024, 768, "control",    { 1, 40, 1022, 210 } },
        { 1024, 768, "sequencer",  { 1, 250, 1022, 414 } },
        { 1024, 768, "keyboard",   { 1, 664, 1022, 102 } },
        { 1024, 768, "libraryShown", { 1, 35, 1022, 732 } },
        { 1024, 768, "infoShown",  { 1, 40, 1022, 727 } },
        { 1024, 768, "settings",   { 1025, 40, 1022, 727 } },
        { 1024, 768, "tags",       { 0, 56, 1024, 712 } },
        { 1024, 768, "scale",      { -10, 283, 1044, 468 } },
        { 1024, 768, "popups",     { 1, 1, 1022, 766 } },
        { 820, 615, "header",      { 0, 0, 820, 31 } },
        { 820, 615, "control",     { 0, 31, 820, 168 } },
    };

    for (auto& row : rows)
    {
        // Each row gets a new editor, so no overlay state is carried from one row to the next.
        open (row.w, row.h);
        const juce::String name (row.panel);
        // A name that no branch knows leaves this rectangle empty, so the row fails instead of
        // being passed over.
        juce::Rectangle<int> actual;

        if (name == "header")            actual = editor->getHeader().getBounds();
        else if (name == "control")      actual = editor->getControlPanel().getBounds();
        else if (name == "sequencer")    actual = editor->getSequencerPanel().getBounds();
        else if (name == "keyboard")     actual = editor->getKeyboardPanel().getBounds();
        else if (name == "libraryShown") actual = editor->getShownBounds (TQOverlay::library);
        else if (name == "infoShown")    actual = editor->getShownBounds (TQOverlay::info);
        else if (name == "settings")     actual = editor->getSettingsPage().getBounds();
        else if (name == "tags")         actual = editor->getTagSelector().getBounds();
        else if (name == "scale")        actual = editor->getScalePopup().getBounds();
        else if (name == "popups")       actual = processor.getEditorState().getPopupController().getBounds();

        EXPECT_EQ (str (actual), str (row.expected)) << row.w << "x" << row.h << " " << row.panel;
    }
}

// The limits match 95% and 30% of the display height, with widths in the ratio 4:3. For a display
// of 1040 the heights are 988 and 312 and the widths 1317 and 416; for 768 the fractions are
// dropped, as in 729.6 to 729 and 230.4 to 230.
TEST_F (EditorFixture, SizeLimitsFollowTheDisplayHeight)
{
    open();
    struct Row { int displayHeight, maxW, maxH, minW, minH; };

    for (auto& row : { Row { 1040, 1317, 988, 416, 312 }, Row { 768, 972, 729, 307, 230 } })
    {
        // The display height is passed in, so the result does not depend on the screen of the
        // machine that runs the test.
        editor->applySizeLimits (row.displayHeight);
        // The editor's own maximum and the constrainer are checked separately, because both have
        // to carry the same limits.
        auto* c = editor->getConstrainer();
        EXPECT_EQ (editor->getMaximumWidth(), row.maxW);
        EXPECT_EQ (editor->getMaximumHeight(), row.maxH);
        EXPECT_EQ (c->getMinimumWidth(), row.minW) << row.displayHeight;
        EXPECT_EQ (c->getMinimumHeight(), row.minH) << row.displayHeight;
        EXPECT_EQ (c->getMaximumWidth(), row.maxW);
        EXPECT_EQ (c->getMaximumHeight(), row.maxH);
        EXPECT_NEAR (c->getFixedAspectRatio(), 4.0 / 3.0, 1e-12);
    }
}

TEST_F (EditorFixture, TheStoredSizeFollowsTheEditorAndOpensTheNextOne)
{
    open (820, 615);
    EXPECT_EQ (processor.getManager().getEditorWidth(), 820);
    EXPECT_EQ (processor.getManager().getEditorHeight(), 615);

    // No setSize() follows this time: 820 by 615 can only come from the size the processor kept.
    // The new editor reads it while the first one is still alive.
    editor.reset (dynamic_cast<TQEditor*> (processor.createEditor()));
    EXPECT_EQ (editor->getWidth(), 820);
    EXPECT_EQ (editor->getHeight(), 615);
}

TEST_F (EditorFixture, OverlaysOpenOneAtATimeAndTheirButtonsCloseThem)
{
    open();
    auto& header = editor->getHeader();

    // triggerClick() only posts the click, so the overlay has not changed when it returns. The
    // expectation after the wait repeats the condition, because the result of settleUntil is not
    // looked at here.
    header.settingsButton->triggerClick();
    tqtest::settleUntil ([&] { return (editor->getOpenOverlay()) == (TQOverlay::settings); });
    EXPECT_EQ (editor->getOpenOverlay(), TQOverlay::settings);
    EXPECT_EQ (str (editor->getSettingsPage().getBounds()), str ({ 1, 40, 1022, 727 }));
    EXPECT_TRUE (header.settingsButton->getToggleState());

    // The settings page is still open here. Opening another overlay has to close it and release
    // its button without a second click on that button.
    header.midiLearnButton->triggerClick();
    tqtest::settleUntil ([&] { return (editor->getOpenOverlay()) == (TQOverlay::midiMapping); });
    EXPECT_EQ (editor->getOpenOverlay(), TQOverlay::midiMapping);
    EXPECT_FALSE (header.settingsButton->getToggleState());
    EXPECT_TRUE (editor->isMidiLearnActive());
    EXPECT_EQ (header.getHintLabel().getText(), "Click a control to activate it for midi learn mode.");

    header.presetController->getPresetButton().triggerClick();
    tqtest::settleUntil ([&] { return (editor->getOpenOverlay()) == (TQOverlay::library); });
    EXPECT_EQ (editor->getOpenOverlay(), TQOverlay::library);
    // Leaving the mapping overlay for another one must also end midi learn and clear its hint, or
    // the controls would stay in learn mode with no panel showing it.
    EXPECT_FALSE (editor->isMidiLearnActive());
    EXPECT_FALSE (editor->getMidiMappingPanel().isVisible());
    EXPECT_EQ (header.getHintLabel().getText(), "");
    EXPECT_FALSE (editor->getLibraryPanel().isShowingSamples());

    // The save button with the library open toggles only the save panel.
    header.presetController->getSaveButton().triggerClick();
    tqtest::settleUntil ([&] { return (editor->getOpenOverlay()) == (TQOverlay::library); });
    EXPECT_EQ (editor->getOpenOverlay(), TQOverlay::library);
    EXPECT_TRUE (editor->getLibraryPanel().isSavePresetPanelVisible());

    // The panel's own close button goes round the header, so the preset button has to be released
    // as well; otherwise its toggle state would disagree with the overlay.
    editor->getLibraryPanel().closeButton.triggerClick();
    tqtest::settleUntil ([&] { return (editor->getOpenOverlay()) == (TQOverlay::none); });
    EXPECT_EQ (editor->getOpenOverlay(), TQOverlay::none);
    EXPECT_FALSE (header.presetController->getPresetButton().getToggleState());
}

// Whatever cuts a slide short, another overlay or a new layout, the panel must land on its end
// position and not stay halfway.
TEST_F (EditorFixture, AnInterruptedSlideEndsAtItsFinalPlace)
{
    open();
    auto& header = editor->getHeader();

    header.settingsButton->triggerClick();
    tqtest::runMessageLoopFor (20);
    header.settingsButton->triggerClick();   // starts the slide out to the right
    tqtest::runMessageLoopFor (5);
    header.infoButton->triggerClick();       // interrupts it
    // 1025 is the parked position from the layout table, one pixel beyond the 1024 wide editor.
    tqtest::settleUntil ([&] { return (editor->getSettingsPage().getX()) == (1025); });

    EXPECT_EQ (editor->getSettingsPage().getX(), 1025);
    EXPECT_TRUE (editor->getSettingsPage().isVisible());
    EXPECT_EQ (str (editor->getInfoPanel().getBounds()), str ({ 1, 40, 1022, 727 }));

    header.infoButton->triggerClick();       // slides the info panel up
    tqtest::runMessageLoopFor (5);
    // The size is unchanged, and JUCE calls resized() only when it changes, so the layout is asked
    // for directly in the next line.
    editor->setSize (1024, 768);
    editor->resized();                       // a layout during the slide ends it too
    // The panel is 727 high, so at y = -728 its lower edge is at -1, completely above the editor.
    EXPECT_EQ (editor->getInfoPanel().getY(), -728);
}

TEST_F (EditorFixture, ThePopupsOfAClosedEditorWaitForTheNextOne)
{
    // The controller belongs to the processor's editor state. Messages can therefore be added with
    // no editor open, and they stay in its list, unseen, until one is built.
    auto& popups = processor.getEditorState().getPopupController();
    popups.addPopupMessage (TQPopupType::presetLoadFailed, "Fxyz");
    popups.addPopupMessage (TQPopupType::newerVersion, {});
    EXPECT_FALSE (popups.isVisible());

    open();
    EXPECT_TRUE (popups.isVisible());
    ASSERT_EQ (popups.getPopups().size(), 2u);
    EXPECT_EQ (popups.getTopPopup()->getKind(), TQPopupType::newerVersion);
    // The popup is half as wide as the 1022 wide controller, and (1022 - 511) / 2 gives x = 255.
    // Vertically it is centred in the 710 pixels left of 766 below the first 56: 56 + 249 = 305.
    EXPECT_EQ (str (popups.getTopPopup()->getBounds()), str ({ 255, 56 + (710 - 212) / 2, 511, 212 }));

    // Closing the editor only detaches the controller. Both messages remain unanswered and would
    // show again in the next editor.
    editor.reset();
    EXPECT_EQ (popups.getParentComponent(), nullptr);
    EXPECT_EQ (popups.getPopups().size(), 2u);
}

TEST_F (EditorFixture, APopupRaisedBeforeTheWindowOpensTakesTheFocusWhenItShows)
{
    auto& popups = processor.getEditorState().getPopupController();
    // -1 means not answered yet, which keeps that case apart from 0, the answer NO.
    int answer = -1;
    popups.addPopupMessage (TQPopupType::confirmPresetOverwrite, "My Groove", [&answer] (int r) { answer = r; });

    // A host builds the editor first and puts it into its window afterwards.
    open();
    ASSERT_NE (popups.getTopPopup(), nullptr);
    // The editor has no window yet, and a component cannot hold the keyboard focus without one.
    // The popup has to ask again once it is showing.
    EXPECT_FALSE (popups.getTopPopup()->hasKeyboardFocus (true));

    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    // The focus arrives through the message loop, so the test waits for it. Passing true also
    // counts a child of the popup that holds the focus.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&popups] { return popups.getTopPopup()->hasKeyboardFocus (true); }));

    // Escape goes to the focused popup, which answers NO.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    ASSERT_NE (focused, nullptr);
    EXPECT_TRUE (focused->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    tqtest::settleUntil ([&] { return (answer) == (0); });
    EXPECT_EQ (answer, 0);
    EXPECT_FALSE (popups.isOpen (TQPopupType::confirmPresetOverwrite));
}

TEST_F (EditorFixture, TheTooltipWindowLivesOnlyWhileTheMouseIsOverTheEditor)
{
    open();
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);

    // The mouse as the window system reports it, in the window's coordinates.
    const auto moveTo = [peer] (float x, float y)
    {
        // Going through the peer makes JUCE work out enter and exit for the component under the
        // point, which calling the editor's mouse methods directly would skip.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { x, y }, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };

    moveTo (-40.0f, -40.0f);
    EXPECT_EQ (editor->getTooltipWindow(), nullptr);   // nobody points at it: nothing polls the mouse

    moveTo (500.0f, 400.0f);
    auto* tips = editor->getTooltipWindow();
    ASSERT_NE (tips, nullptr);
    EXPECT_EQ (tips->getParentComponent(), editor.get());
    EXPECT_FALSE (tips->isOpaque());

    // From one panel to another the window stays; out of the editor it goes.
    moveTo (20.0f, 20.0f);
    // Comparing with the earlier pointer shows that the window was kept, not deleted and built
    // again on the way from the sequencer to the header.
    EXPECT_EQ (editor->getTooltipWindow(), tips);
    moveTo (1100.0f, 400.0f);
    EXPECT_EQ (editor->getTooltipWindow(), nullptr);

    // Coming back must create a window again, so leaving once does not switch tooltips off for
    // good.
    moveTo (300.0f, 700.0f);
    EXPECT_NE (editor->getTooltipWindow(), nullptr);
    moveTo (-40.0f, -40.0f);
    EXPECT_EQ (editor->getTooltipWindow(), nullptr);
}

TEST_F (EditorFixture, ThePaletteAndTheBackgroundArePaintedInTheirColours)
{
    open();
    auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    // The content starts at (1, 1) and is 766 high, so pixel row 0 and row 767 both lie in the
    // border around it.
    EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), 0xff252533u);          // the editor's background around the content
    EXPECT_EQ (image.getPixelAt (500, 767).getARGB(), 0xff252533u);

    TQDefaultLAF look;
    EXPECT_EQ (look.findColour (juce::TextEditor::backgroundColourId).getARGB(), 0xff343548u);
    EXPECT_EQ (look.findColour (juce::ScrollBar::thumbColourId).getARGB(), 0xfff5de6fu);
    EXPECT_EQ (look.findColour (juce::DrawableButton::backgroundOnColourId).getARGB(), 0x00000000u);
    EXPECT_EQ (look.findColour (juce::CaretComponent::caretColourId).getARGB(), 0xff858aabu);

    // Each index has four shades and a text colour. Index 4 is a light yellow and takes dark text,
    // while 42 expects opaque black throughout.
    struct Row { int index; juce::uint32 bright, medium, dark, midDark, text; };
    for (auto& r : { Row { 2, 0xffdb5288, 0xff974168, 0xff533048, 0xff5b405e, 0xffffffff },
                     Row { 4, 0xfff8f47c, 0xff8f8d58, 0xff5a5945, 0xff61615b, 0xff5a5945 },
                     Row { 9, 0xffd86ce4, 0xff7f498c, 0xff52375f, 0xff5a4670, 0xffffffff },
                     Row { 42, 0xff000000, 0xff000000, 0xff000000, 0xff000000, 0xff000000 } })
    {
        EXPECT_EQ (TQPalette::bright (r.index).getARGB(), r.bright) << r.index;
        EXPECT_EQ (TQPalette::medium (r.index).getARGB(), r.medium) << r.index;
        EXPECT_EQ (TQPalette::dark (r.index).getARGB(), r.dark) << r.index;
        EXPECT_EQ (TQPalette::midDark (r.index).getARGB(), r.midDark) << r.index;
        EXPECT_EQ (TQPalette::textOn (r.index).getARGB(), r.text) << r.index;
    }

    // The header runs the gradient from its top: the top colour just under its rounded corner.
    auto headerImage = editor->getHeader().createComponentSnapshot (editor->getHeader().getLocalBounds());
    const auto top = headerImage.getPixelAt (5, 1);
    // Row 1 is already a little way down the gradient, so each channel may differ by 2 from the
    // top colour.
    EXPECT_NEAR (top.getRed(), 0x5a, 2);
    EXPECT_NEAR (top.getGreen(), 0x5c, 2);
    EXPECT_NEAR (top.getBlue(), 0x7c, 2);
}

TEST_F (EditorFixture, ARunningPreviewEndsWithTheEditor)
{
    auto& manager = processor.getManager();
    auto& presets = manager.getPresetManager();
    // The step is on when the preset is saved and erased afterwards. The preset and the live
    // pattern then differ at step 0, which lets the last check tell whether the preview was
    // undone.
    manager.getTrack (2)->setStepActive (0, true);
    ASSERT_TRUE (presets.savePreset ("UHeard", { 0, 0, 0 }, false));
    manager.getTrack (2)->erase();

    open();
    manager.previewPreset ("UHeard");
    ASSERT_TRUE (presets.isPreviewing());
    ASSERT_EQ (presets.getPendingPresetKey(), "UHeard");
    ASSERT_TRUE (manager.getPlayhead().isPlaying());

    editor.reset();
    // The preview does not have to end inside the editor's destructor; the loop runs until the
    // preset manager reports it has stopped.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return ! presets.isPreviewing(); }));
    EXPECT_TRUE (presets.getPendingPresetKey().isEmpty());
    EXPECT_FALSE (manager.getPlayhead().isPlaying());
    EXPECT_FALSE (manager.getTrack (2)->getStep (0).active);   // the pattern from before the preview
}

TEST_F (EditorFixture, PostedClicksAndPopupAnswersNeverReachAClosedEditor)
{
    open();
    auto& popups = processor.getEditorState().getPopupController();
    // A counter instead of a flag, so that a second answer would show. The callback holds a
    // reference to it, and the loop below runs while it is still in scope.
    int answers = 0;
    popups.addPopupMessage (TQPopupType::confirmPresetDelete, "x", [&] (int) { ++answers; });

    editor->getHeader().settingsButton->triggerClick();                 // posted to the button
    popups.getTopPopup()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));   // posted YES
    // Both messages are still queued when the editor goes. The click dies with its button, and
    // running the loop afterwards shows that delivering the rest does not touch the deleted
    // editor.
    editor.reset();
    tqtest::runMessageLoopFor (50);

    // The popup belongs to the controller, which outlives the editor: it is answered once.
    EXPECT_EQ (answers, 1);
    EXPECT_FALSE (popups.isVisible());
}
