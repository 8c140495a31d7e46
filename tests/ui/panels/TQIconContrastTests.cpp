// Icons as the editor draws them: an idle icon stands out from the surface it sits on by the
// non-text contrast of WCAG 2.1 (3:1), and its active or held image is lighter still.

#include "TQPanelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace tqpanels;

namespace
{
double channel (juce::uint8 v)
{
    const auto c = (double) v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
}

double luminance (juce::Colour c)
{
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

double contrast (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

struct Measure
{
    juce::Colour surface, icon;
    double ratio = 0.0;
};

/** Renders the editor over an area of a control (in the control's coordinates): the surface is
    the commonest colour of the area's rim, a few pixels outside the icon, and the icon's colour
    is the pixel that stands out most from it (an edge pixel is a blend, the inside is the fill). */
Measure measure (juce::Component& editor, juce::Component& control, juce::Rectangle<int> iconArea, int rimOutside = 3)
{
    const auto area = editor.getLocalArea (&control, iconArea.expanded (rimOutside)).getIntersection (editor.getLocalBounds());
    const auto image = editor.createComponentSnapshot (area, true, 1.0f);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    std::map<juce::uint32, int> rim;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (x < 2 || y < 2 || x >= image.getWidth() - 2 || y >= image.getHeight() - 2)
                ++rim[pixels.getPixelColour (x, y).getARGB()];

    Measure m;
    int most = 0;

    for (auto& [argb, n] : rim)
        if (n > most)
        {
            most = n;
            m.surface = juce::Colour (argb);
        }

    for (int y = 2; y < image.getHeight() - 2; ++y)
        for (int x = 2; x < image.getWidth() - 2; ++x)
        {
            const auto c = pixels.getPixelColour (x, y);

            if (const auto r = contrast (c, m.surface); r > m.ratio)
            {
                m.ratio = r;
                m.icon = c;
            }
        }

    return m;
}

Measure measureButton (juce::Component& editor, TQDrawableButton& b)
{
    tqtest::runMessageLoopFor (5);
    return measure (editor, b, b.getImageBounds().getSmallestIntegerContainer());
}

struct ContrastFixture : ::testing::Test
{
    TQProcessor processor { false };
    std::unique_ptr<EditorRig> ui;

    void SetUp() override
    {
        ui = std::make_unique<EditorRig> (processor);
        runMessageLoopFor (20);
    }

    void TearDown() override   { ui.reset(); }

    static void runMessageLoopFor (int ms)   { tqtest::runMessageLoopFor (ms); }
};

/** How a control shows its active image: toggled on, or held down. */
enum class Active { toggled, held };

struct Control
{
    const char* name;
    TQDrawableButton* button;
    Active active;
    bool activeLighter = true;
    bool idleWhenToggled = false;   // a switch whose lit image is its normal one
};

void checkControl (juce::Component& editor, const Control& c)
{
    ASSERT_NE (c.button, nullptr) << c.name;
    auto& b = *c.button;
    ASSERT_TRUE (b.isShowing()) << c.name;
    const auto wasOn = b.getToggleState();

    b.setToggleState (c.idleWhenToggled, juce::dontSendNotification);
    b.setState (juce::Button::buttonNormal);
    const auto idle = measureButton (editor, b);
    EXPECT_GE (idle.ratio, 3.0) << c.name << ": icon " << idle.icon.toDisplayString (false)
                                << " on " << idle.surface.toDisplayString (false);

    if (c.active == Active::toggled)
        b.setToggleState (! c.idleWhenToggled, juce::dontSendNotification);
    else
        b.setState (juce::Button::buttonDown);

    const auto active = measureButton (editor, b);
    b.setState (juce::Button::buttonNormal);
    b.setToggleState (wasOn, juce::dontSendNotification);

    if (c.activeLighter)
        EXPECT_GE (luminance (active.icon), 1.15 * luminance (idle.icon))
            << c.name << ": active " << active.icon.toDisplayString (false) << ", idle " << idle.icon.toDisplayString (false);
    else
        EXPECT_NE (active.icon.getARGB(), idle.icon.getARGB()) << c.name;
}
} // namespace

TEST_F (ContrastFixture, ControlPanelAndHeaderIconsStandOutIdleAndLightUpActive)
{
    auto& ed = *ui->editor;
    auto& panel = ed.getControlPanel();
    auto& header = ed.getHeader();
    auto& lanes = *panel.modeSwitch;

    // RANDOM's active image is the red dice: red is darker than its light idle dice, and the
    // button's pill and caption show that it is on.
    const Control controls[] = {
        { "performance mode", panel.performanceButton.get(), Active::toggled },
        { "playback mode", panel.playbackButton.get(), Active::toggled },
        { "RANDOM", panel.randomButton.get(), Active::toggled, false },
        { "REMIX", panel.remixButton.get(), Active::toggled },
        { "SMART", panel.smartButton.get(), Active::toggled },
        { "INSTANT", panel.instantButton.get(), Active::held },
        { "PATTERN", panel.patternButton.get(), Active::toggled },
        { "SOUNDS", panel.soundsButton.get(), Active::toggled },
        { "ALL", panel.allButton.get(), Active::toggled },
        { "MIXER", panel.mixerButton.get(), Active::toggled },
        { "lock beside RST.", panel.lockToggle.get(), Active::toggled },
        { "reset all", panel.resetDice.get(), Active::held },
        { "undo", &header.getUndoButton(), Active::held },
        { "redo", &header.getRedoButton(), Active::held },
        { "save", &header.presetController->getSaveButton(), Active::held },
        { "settings", header.settingsButton.get(), Active::toggled },
        { "MIDI learn", header.midiLearnButton.get(), Active::toggled },
        { "info", header.infoButton.get(), Active::toggled },
    };

    for (auto& c : controls)
        checkControl (ed, c);

    for (size_t lane = 0; lane < lanes.resetDice.size(); ++lane)
    {
        const auto name = "lane " + std::to_string (lane);
        checkControl (ed, { (name + " reset").c_str(), lanes.resetDice[lane].get(), Active::held });
        checkControl (ed, { (name + " dice").c_str(), lanes.laneDice[lane].get(), Active::held });
        checkControl (ed, { (name + " lock").c_str(), lanes.lockToggles[lane].get(), Active::toggled, true, true });
    }
}

TEST_F (ContrastFixture, TheFilterSwitchAndTypesLightWhenOn)
{
    auto& ed = *ui->editor;
    processor.getEditorState().setCurrentEditorPanel (TQEditorPanel::sampleEditor);
    runMessageLoopFor (400);
    auto& editorPanel = ed.getSampleEditor();
    ASSERT_TRUE (editorPanel.isShowing());

    const Control controls[] = {
        { "filter on/off", &editorPanel.getFilterButton(), Active::toggled },
        { "low pass", &editorPanel.getLowPassButton(), Active::toggled },
        { "band pass", &editorPanel.getBandPassButton(), Active::toggled },
        { "high pass", &editorPanel.getHighPassButton(), Active::toggled },
    };

    for (auto& c : controls)
        checkControl (ed, c);
}

TEST_F (ContrastFixture, ASnapshotKeysLockMarkStandsOutFromTheKey)
{
    auto& ed = *ui->editor;
    auto& actions = processor.getManager().getActionManager();
    constexpr std::uint8_t slot = 2;
    actions.setSnapshotLocked (slot, true);
    actions.saveSnapshot (slot);   // tells the keyboard, which reads the slot's flags
    runMessageLoopFor (50);

    auto& keyboard = ed.getKeyboardPanel().getKeyboard();
    ASSERT_TRUE (keyboard.getSlotView (slot).locked);

    // The mark sits in the middle of the lowest quarter of the key's face; the area stays inside
    // the face, clear of the key's edges and its bar.
    const auto key = keyboard.getRectangleForKey (TQPerformanceKeyboard::firstSnapshotKey + slot).getSmallestIntegerContainer();
    const auto box = key.withTop (key.getBottom() - key.getHeight() / 4).reduced (key.getWidth() / 5, 0)
                        .withTrimmedBottom (key.getHeight() / 10);
    const auto m = measure (ed, keyboard, box, 0);
    EXPECT_GE (m.ratio, 3.0) << m.icon.toDisplayString (false) << " on " << m.surface.toDisplayString (false);
}
