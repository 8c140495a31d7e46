/*
 * Drives the header of a real editor: tempo, play and sync, the A.I. toggle, the preset buttons,
 * midi learn hints and the font size selector. Most tests act on a widget and then read the
 * playhead, manager or settings behind it, and some change the model and check that the widget
 * follows. Values set with a synchronous notification can be checked at once, while clicks and
 * changes coming back from the model need the message loop.
 */
#include "TQResources.h"
#include "TQDiceSliderLAF.h"
#include "TQEditor.h"
#include "TQFontSizeSelector.h"
#include "TQMessageLoop.h"
#include "TQControlPanel.h"
#include "TQProcessor.h"
#include "TQResources.h"
#include "TQSettings.h"
#include "TQTrack.h"

#include <gtest/gtest.h>

namespace
{
// SetUp() turns host sync off before the editor is built, so the header comes up with a transport
// that can be played by hand.
struct HeaderFixture : ::testing::Test
{
    TQProcessor processor { false };
    std::unique_ptr<TQEditor> editor;
    // These references are initialised from processor, so it must stay declared above them.
    TQManager& manager = processor.getManager();
    TQPlayhead& playhead = processor.getPlayhead();

    void SetUp() override
    {
        playhead.setSyncToHost (false);   // the transport runs by itself, as in the standalone program
        editor.reset (dynamic_cast<TQEditor*> (processor.createEditor()));
        editor->setSize (1024, 768);
    }

    void TearDown() override   { editor.reset(); }

    TQHeaderPanel& header()        { return editor->getHeader(); }
    TQTransportComponent& transport() { return header().getTransport(); }

    // Without a separate down position the mouse counts as not having moved since the press, which
    // is what a plain click needs.
    static juce::MouseEvent event (juce::Component& c, juce::Point<float> pos, int clicks = 1)
    {
        return event (c, pos, pos, clicks);
    }

    // Positions are relative to c, which is both the event component and the original one. The
    // event always carries the left button and is marked as not dragged.
    static juce::MouseEvent event (juce::Component& c, juce::Point<float> pos, juce::Point<float> downPos, int clicks = 1)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        return juce::MouseEvent (source, pos, juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0, &c, &c,
                                 juce::Time::getCurrentTime(), downPos, juce::Time::getCurrentTime(), clicks, false);
    }

    void click (juce::Button& b)
    {
        const auto centre = b.getLocalBounds().getCentre().toFloat();
        // juce::Button makes its mouse handlers protected, but they are public in Component, so
        // the call goes through the base class and still reaches the button's override.
        auto& c = static_cast<juce::Component&> (b);
        c.mouseDown (event (b, centre));
        c.mouseUp (event (b, centre));
        // Anything the click posts is delivered before click() returns, so callers can check the
        // result directly.
        tqtest::runMessageLoopFor (10);
    }
};
} // namespace

TEST_F (HeaderFixture, CtrlZAndCtrlShiftZUndoAndRedoATempoEdit)
{
    auto& actions = manager.getActionManager();
    auto& tempo = transport().getTempoSlider();

    // The synchronous notification runs the listeners before setValue() returns, so the playhead
    // can be read in the next line without running the message loop.
    tempo.setValue (133.25, juce::sendNotificationSync);   // a typed value: one step of its own
    EXPECT_DOUBLE_EQ (playhead.getTempo(), 133.25);
    ASSERT_TRUE (actions.canUndo());

    // commandModifier is Ctrl on Windows and Linux and Cmd on macOS, so the same key press works
    // on each platform.
    EXPECT_TRUE (header().keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_DOUBLE_EQ (playhead.getTempo(), 120.0);
    // Undo changes the playhead, and the slider has to follow it; otherwise the field would go on
    // showing 133.25.
    EXPECT_DOUBLE_EQ (tempo.getValue(), 120.0);

    EXPECT_TRUE (header().keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_DOUBLE_EQ (playhead.getTempo(), 133.25);
    // The edit was one single step, so one redo uses up everything there is to redo.
    EXPECT_FALSE (actions.canRedo());
}

TEST_F (HeaderFixture, TheTempoFieldShowsItsValueInNexaBoldAtFortyPercent)
{
    auto& tempo = transport().getTempoSlider();
    auto* look = dynamic_cast<TQDiceSliderLAF*> (&tempo.getLookAndFeel());
    ASSERT_NE (look, nullptr);
    EXPECT_EQ (look->labelFontSizePercent, 40.0f);

    juce::Label* box = nullptr;
    // The slider's text box is not reachable by name, so it is looked up among the children as a
    // Label.
    for (auto* child : tempo.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label;

    ASSERT_NE (box, nullptr);
    const auto font = look->getLabelFont (*box);
    // Only the typeface name is compared, so the size 10 asked for here has no influence. The
    // height is checked on its own: a box 30 pixels high would need a font of 12.
    EXPECT_EQ (font.getTypefaceName(), TQResources::getNexaBoldFont (10.0f, 0.0f).getTypefaceName());
    EXPECT_NEAR (font.getHeight(), (float) box->getHeight() * 0.4f, 0.01f);
}

TEST_F (HeaderFixture, ATempoDragIsOneUndoStepOfWholeValues)
{
    auto& actions = manager.getActionManager();
    auto& tempo = transport().getTempoSlider();

    // The slider's own drag, as it reports it: start, snapped values, end.
    transport().sliderDragStarted (&tempo);
    // Feeds in twelve values from 120.3 up to 139.0. snapValue() is called by hand because a real
    // drag does so before setting the value; setValue() alone would be treated like typing and
    // keep the decimals.
    for (double v = 120.3; v < 140.0; v += 1.7)
        tempo.setValue (tempo.snapValue (v, juce::Slider::absoluteDrag), juce::sendNotificationSync);
    transport().sliderDragEnded (&tempo);

    const auto dragged = playhead.getTempo();
    EXPECT_GT (dragged, 120.0);
    EXPECT_DOUBLE_EQ (dragged, std::round (dragged));

    actions.undo();
    EXPECT_DOUBLE_EQ (playhead.getTempo(), 120.0);
    // One undo went back to 120 and nothing is left, so the twelve changes between start and end
    // were joined into one step.
    EXPECT_FALSE (actions.canUndo());
}

TEST_F (HeaderFixture, TypedTempoKeepsTwoDecimalsAndIsClamped)
{
    auto& tempo = transport().getTempoSlider();
    struct Row { double typed, expected; };
    // 123.456 is rounded to 123.46, while 5 and 2000 are moved to the ends of the allowed range,
    // 10 and 999.
    for (auto& r : { Row { 123.456, 123.46 }, Row { 5.0, 10.0 }, Row { 2000.0, 999.0 } })
    {
        tempo.setValue (r.typed, juce::sendNotificationSync);
        EXPECT_NEAR (playhead.getTempo(), r.expected, 1e-9) << r.typed;
    }
}

TEST_F (HeaderFixture, PlayStartsFromZeroAndStopKeepsThePosition)
{
    auto& play = transport().getPlayButton();
    EXPECT_TRUE (play.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (transport().getSyncButton().isVisible());

    // A position other than 0 is needed here to show that starting goes back to the beginning. The
    // 777 below does the same for stopping, which must leave the position alone.
    playhead.setPosition (5000);
    click (play);
    EXPECT_TRUE (playhead.isPlaying());
    EXPECT_TRUE (play.getToggleState());
    EXPECT_EQ (playhead.getPosition(), 0);

    playhead.setPosition (777);
    click (play);
    EXPECT_FALSE (playhead.isPlaying());
    EXPECT_EQ (playhead.getPosition(), 777);
}

TEST_F (HeaderFixture, SyncInThePluginFollowsTheHostAndGivesBackSpace)
{
    // A second transport, built with true as its second argument, shows the sync button that the
    // one in the editor's header hides. It works on the same playhead.
    TQTransportComponent t (manager, true);
    ASSERT_FALSE (playhead.isSyncedToHost());
    t.setSize (200, 30);
    EXPECT_TRUE (t.getSyncButton().isVisible());

    t.getSyncButton().triggerClick();
    tqtest::settleUntil ([&] { return playhead.isSyncedToHost(); });
    EXPECT_TRUE (playhead.isSyncedToHost());
    // While the host leads, space is given up so that the key is free for the host's own
    // transport.
    EXPECT_FALSE (t.getPlayButton().isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::spaceKey)));
    // Both start as true, so a false afterwards must come from the slider. Only the slider's own
    // clicks are checked; children is needed for the call.
    bool self = true, children = true;
    t.getTempoSlider().getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);

    // Called directly, since the rule has to hold in the handler itself, however it is reached.
    t.playClicked();   // following the host: nothing
    EXPECT_FALSE (playhead.isPlaying());

    t.getSyncButton().triggerClick();
    tqtest::settleUntil ([&] { return ! (playhead.isSyncedToHost()); });
    EXPECT_FALSE (playhead.isSyncedToHost());
    EXPECT_TRUE (t.getPlayButton().isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::spaceKey)));
    // Switching sync off must undo both changes, the shortcut and the locked tempo field.
    t.getTempoSlider().getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
}

TEST_F (HeaderFixture, TheAiToggleNeedsAGenreOnlyToSwitchOn)
{
    auto& genre = header().getGenreComponent();
    ASSERT_FALSE (manager.isAnyGenreSelectedForAi());

    click (*genre.aiToggle);
    // The click is refused: the toggle must fall back to off, or it would disagree with the
    // manager.
    EXPECT_FALSE (genre.aiToggle->getToggleState());
    EXPECT_FALSE (manager.isAiActive());
    EXPECT_EQ (editor->getOpenOverlay(), TQOverlay::stylePicker);   // the style picker opened instead

    // A.I. on without any genre (from a loaded state): switching it off is never refused.
    manager.setAiActive (true);
    tqtest::settleUntil ([&] { return genre.aiToggle->getToggleState(); });
    EXPECT_TRUE (genre.aiToggle->getToggleState());
    click (*genre.aiToggle);
    EXPECT_FALSE (manager.isAiActive());
    EXPECT_FALSE (genre.aiToggle->getToggleState());
}

TEST_F (HeaderFixture, LoveAndSmartWithoutACurrentPresetDoNothing)
{
    auto& presets = manager.getPresetManager();
    auto& controller = *header().presetController;
    // The current preset's file is gone (deleted outside the program): there is nothing to mark.
    presets.getPresetFile (presets.getCurrentPresetKey()).deleteFile();
    ASSERT_FALSE (controller.hasCurrentPreset());
    // The count is compared with the one from before, so the test does not need the list to start
    // empty.
    const auto favouritesBefore = presets.getFavorites().size();

    click (controller.getLoveButton());
    click (controller.getSmartButton());
    EXPECT_FALSE (controller.getLoveButton().getToggleState());
    EXPECT_FALSE (controller.getSmartButton().getToggleState());
    EXPECT_EQ (presets.getFavorites().size(), favouritesBefore);
    EXPECT_FALSE (presets.isFavorite (""));
    EXPECT_FALSE (presets.isSmart (""));
}

TEST_F (HeaderFixture, PresetNamesAreShortened)
{
    using PB = TQPresetController::PresetButton;
    // Up to 21 characters are kept as they are. With 22, the first 20 stay and two dots follow.
    EXPECT_EQ (PB::shortenedName ("123456789012345678901"), "123456789012345678901");
    EXPECT_EQ (PB::shortenedName ("1234567890123456789012"), "12345678901234567890..");
    // The display name drops the first character of the key and, if there is a folder, everything
    // up to the slash.
    EXPECT_EQ (TQPresetManager::getPresetDisplayName ("IMy Pack/Groove"), "Groove");
    EXPECT_EQ (TQPresetManager::getPresetDisplayName ("UGroove"), "Groove");
}

TEST_F (HeaderFixture, MidiLearnHintsFollowTheState)
{
    struct Row { bool active; int state; const char* expected; };
    // State 7 gives the same text as 2, so every state other than 0 and 1 tested here asks for a
    // key. When learning is off the hint is empty, even with state 1.
    for (auto& r : { Row { true, 0, "Click a control to activate it for midi learn mode." },
                     Row { true, 1, "Move a slider/knob on your midi controller to associate it." },
                     Row { true, 2, "Press a key on your midi controller to associate it." },
                     Row { true, 7, "Press a key on your midi controller to associate it." },
                     Row { false, 1, "" } })
    {
        header().assignStateChanged (r.active, r.state);
        EXPECT_EQ (header().getHintLabel().getText(), juce::String (r.expected)) << r.state;
    }
}

TEST_F (HeaderFixture, TheFontSizeSelectorStoresAndAppliesTheChoice)
{
    auto& settings = TQSettings::instance();
    // The settings object is shared by the whole process, so the value found here is put back at
    // the end.
    const auto before = settings.extraFontHeight.load();
    // Stored before the selector is built, so that it comes up with the matching button on.
    // Storing it does not lay the editor out again, which is why the label below still has its
    // default height.
    settings.extraFontHeight = 15;

    TQFontSizeSelector selector;
    EXPECT_TRUE (selector.getButton (1).getToggleState());   // 15 shows "+10%"
    editor->addAndMakeVisible (selector);
    selector.setBounds (10, 10, 300, 30);

    // A text whose font the layout sets (the complexity value) is laid out again at once with
    // the new height, and the previous choice lays it out as before.
    auto& value = editor->getControlPanel().complexitySlider->valueLabel;
    const auto H = (float) editor->getControlPanel().complexitySlider->getHeight();
    ASSERT_GT (H, 0.0f);
    EXPECT_FLOAT_EQ (value.getFont().getHeight(), TQResources::scaledFontHeight (H * 0.38f, 0));   // laid out at the default

    click (selector.getButton (2));
    EXPECT_EQ (settings.extraFontHeight.load(), 20);
    EXPECT_TRUE (selector.getButton (2).getToggleState());
    EXPECT_FALSE (selector.getButton (1).getToggleState());
    EXPECT_EQ (selector.getButton (0).getButtonText(), "DEFAULT");
    // A second settings object reads the same file, which shows that 20 was written to disk and
    // not only held in memory.
    EXPECT_EQ (TQSettings (settings.settingsFile).extraFontHeight.load(), 20);   // stored
    EXPECT_FLOAT_EQ (value.getFont().getHeight(), TQResources::scaledFontHeight (H * 0.38f, 20));

    click (selector.getButton (0));
    EXPECT_EQ (settings.extraFontHeight.load(), 0);
    EXPECT_FLOAT_EQ (value.getFont().getHeight(), TQResources::scaledFontHeight (H * 0.38f, 0));

    // An off caption is grey, and white under the mouse.
    auto brightest = [] (juce::Component& c)
    {
        // Takes the brightest pixel of the painted button. The caption is lighter than its
        // surroundings, so this measures the text colour without knowing where the letters are.
        const auto image = c.createComponentSnapshot (c.getLocalBounds(), true);
        float most = 0.0f;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                most = juce::jmax (most, image.getPixelAt (x, y).getPerceivedBrightness());
        return most;
    };
    auto& off = selector.getButton (1);
    ASSERT_FALSE (off.getToggleState());
    EXPECT_LT (brightest (off), 0.6f);
    // The state is set by hand in place of a real mouse over the button; the snapshot paints
    // whatever state the button is in.
    off.setState (juce::Button::buttonOver);
    EXPECT_GT (brightest (off), 0.85f);
    off.setState (juce::Button::buttonNormal);

    editor->removeChildComponent (&selector);
    settings.extraFontHeight = before;
}
