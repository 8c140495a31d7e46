/*
 * Drives the mixer panel of a real editor and compares the widgets, the settings behind them and
 * the painted pixels. Some tests write to a track or the manager and read the strip; others click,
 * type or drag on a strip and read the track. Where undo matters, a test ends with
 * countUndoSteps(), which undoes as it counts, so the checks after it see the state before the
 * first recorded step. The last test builds its own processor and editor, because it listens to a
 * plugin parameter and checks how a drag is reported there.
 */
#include "TQPanelFixture.h"
#include "TQVolumeMixerPanel.h"

using namespace tqtest;

namespace
{
struct MixerFixture : PanelFixture
{
    TQVolumeMixerPanel& mixer()   { return editor->getMixer(); }
    // The index counts from 0 while the component IDs count from 1: strip (2) holds "Volume Track
    // 3".
    TQVolumeChannelView& strip (int i)   { return mixer().getStrip (i); }
};

// Comparing rectangles as text makes a failed check print x, y, width and height.
juce::String str (juce::Rectangle<int> r)   { return r.toString(); }
} // namespace

TEST_F (MixerFixture, StripsAndResetSitWhereTheLayoutPutsThemAt1024By768)
{
    EXPECT_EQ (str (mixer().getBounds()), str ({ 1, 212, 1022, 554 }));
    // The same size as just checked. Setting it again keeps the offsets below meaningful even if
    // the check above fails, since EXPECT_EQ lets the test go on.
    mixer().setSize (1022, 554);

    // The strips stand edge to edge: strip 7 starts at 192 + 448 = 640 and ends at 704. The master
    // strip starts at 774, so it is not simply a ninth strip in the row.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (str (strip (i).getBounds()), str ({ 192 + 64 * i, 75, 64, 443 })) << i;

    EXPECT_EQ (str (mixer().getMasterStrip().getBounds()), str ({ 774, 75, 64, 443 }));
    EXPECT_EQ (str (mixer().getResetButton().getBounds()), str ({ 849, 462, 71, 27 }));
    EXPECT_EQ (mixer().getResetButton().getButtonText(), "RESET");
    EXPECT_EQ (mixer().getResetButton().getComponentID(), "Reset Mixer");
    EXPECT_EQ (mixer().getMasterStrip().getComponentID(), "Volume Master ");

    auto& s = strip (2);
    // These bounds are relative to the strip, not to the mixer. The meter has the same top and
    // height as the volume slider and overlaps its left 8 pixels. Solo, mute and pan come as
    // pointers, and the master strip returns null for solo.
    const std::pair<juce::Component*, juce::Rectangle<int>> rows[] = {
        { s.getSoloButton(), { 17, 0, 19, 19 } },
        { s.getMuteButton(), { 17, 29, 19, 19 } },
        { s.getPanSlider(), { 17, 64, 19, 19 } },
        { &s.getVolumeSlider(), { 0, 105, 64, 279 } },
        { &s.getMeter(), { 0, 105, 8, 279 } } };

    for (auto& [c, expected] : rows)
        EXPECT_EQ (str (c->getBounds()), str (expected));

    // Both areas start left of the strip's edge. At x -6 and 64 wide their centre is 26, which
    // lines them up with the 19 pixel wide controls at x 17.
    EXPECT_EQ (str (s.getLabelArea()), str ({ -6, 395, 64, 10 }));
    EXPECT_EQ (str (s.getIconArea()), str ({ -6, 423, 64, 20 }));
    EXPECT_EQ (s.getVolumeSlider().getComponentID(), "Volume Track 3");
    EXPECT_EQ (s.getPanSlider()->getComponentID(), "Pan Track 3");
    EXPECT_EQ (s.getSoloButton()->getButtonText(), "S");
    EXPECT_EQ (s.getMuteButton()->getButtonText(), "M");
    EXPECT_EQ (mixer().getMasterStrip().getVolumeSlider().getComponentID(), "Volume Master ");
    EXPECT_EQ (mixer().getMasterStrip().getSoloButton(), nullptr);

    // The card on the panel's background; the fader track and the thumb in the track colour.
    const auto image = snapshot (mixer());
    EXPECT_EQ (pixel (image, 100, 300), juce::Colour (0xff343548));
    // The slider's bounds are relative to its strip, while the snapshot uses the mixer's
    // coordinates, so the strip's position is added. For strip 2 that gives a fader at 320, 180
    // with its bottom at 459, and the sampled pixel is 346, 456.
    const auto fader = s.getVolumeSlider().getBounds() + s.getPosition();
    EXPECT_EQ (pixel (image, fader.getX() + 26, fader.getBottom() - 3), juce::Colour (0xff292a39));
    // Worked for the untouched volume of 0.9: 0.1 * 255.285 + 2.79 + 9 is about 37.3, rounded to
    // 37, so the thumb is sampled at y 180 + 37 = 217. A higher value makes the first term smaller
    // and moves the thumb up.
    const auto thumbY = fader.getY() + juce::roundToInt ((1.0f - 0.9f) * (279.0f - 279.0f * 0.085f) + 279.0f * 0.01f + 9.0f);
    EXPECT_EQ (pixel (image, fader.getX() + 26, thumbY), TQPalette::bright (track (2).getSettings().getColourIndex()));
}

TEST_F (MixerFixture, PanTextsReadAndWriteBothWays)
{
    const std::pair<int, const char*> shown[] = { { -12, "L12" }, { 0, "C" }, { 7, "R7" }, { -50, "L50" }, { 50, "R50" } };

    for (auto& [pan, text] : shown)
        EXPECT_EQ (panToText (pan), juce::String (text));

    // After a letter just the size of the number counts, so "L-20" is still left and "R-5" is
    // right. Without a letter the sign decides. Numbers beyond the range stop at 50, and text
    // without a number gives the centre.
    const std::pair<const char*, int> typed[] = {
        { "C", 0 }, { "c", 0 }, { "L50", -50 }, { "l50", -50 }, { "R7", 7 }, { "r7", 7 }, { "7", 7 }, { "L", 0 },
        { "L-20", -20 }, { "R-5", 5 }, { "-20", -20 }, { "L99999999999", -50 }, { "x", 0 }, { "", 0 } };

    for (auto& [text, pan] : typed)
        EXPECT_EQ (textToPan (text), pan) << text;

    // Typed into a strip's pan box, the value reaches the track.
    auto& box = *strip (4).getPanSlider();
    // The text goes through the box's own parser, and the synchronous notification lets the track
    // be read on the next line without running the message loop.
    box.setValue (box.getValueFromText ("l-20"), juce::sendNotificationSync);
    EXPECT_EQ (track (4).getSettings().getPan(), -20);
    EXPECT_EQ (box.getTextFromValue (box.getValue()), "L20");
}

TEST_F (MixerFixture, ResetPutsVolumesAndPansBackInOneStepAndLeavesSoloAndMute)
{
    // Values set directly on the tracks and the manager are not undo steps. That is why the count
    // at the end is 2, one for each click, and why volume 0.3 survives the undoing.
    track (1).setVolume (0.3f);
    track (1).setPan (-30);
    track (1).setSolo (true);
    track (6).setMute (true);
    manager.setMasterVolume (0.5f);
    EXPECT_NEAR (strip (1).getVolumeSlider().getValue(), (double) 0.3f, 1e-6);
    EXPECT_TRUE (strip (1).getSoloButton()->getToggleState());

    click (mixer().getResetButton());
    EXPECT_EQ (track (1).getSettings().getVolume(), 0.9f);
    EXPECT_EQ (track (1).getSettings().getPan(), 0);
    EXPECT_EQ (manager.getMasterVolume(), 0.9f);
    EXPECT_TRUE (track (1).getSettings().isSolo());
    EXPECT_TRUE (track (6).getSettings().isMuted());
    EXPECT_NEAR (strip (1).getVolumeSlider().getValue(), (double) 0.9f, 1e-6);
    EXPECT_EQ (strip (1).getPanSlider()->getValue(), 0.0);
    EXPECT_NEAR (mixer().getMasterStrip().getVolumeSlider().getValue(), (double) 0.9f, 1e-6);

    click (mixer().getResetButton());   // nothing left to change: still one step
    EXPECT_EQ (countUndoSteps(), 2);
    EXPECT_EQ (track (1).getSettings().getVolume(), 0.3f);
}

TEST_F (MixerFixture, AFaderDragIsOneStepAndADoubleClickResetsTheVolume)
{
    auto& fader = strip (0).getVolumeSlider();
    const auto x = (float) fader.getWidth() * 0.5f;
    const auto y = (float) fader.getHeight() * 0.5f;

    drag (fader, { x, y }, { { x, y + 20.0f }, { x, y + 60.0f }, { x, y + 90.0f } });
    const auto dragged = track (0).getSettings().getVolume();
    EXPECT_LT (dragged, 0.9f);
    EXPECT_NEAR ((double) dragged, fader.getValue(), 1e-6);

    // A press that moves nothing records nothing.
    drag (fader, { x, y }, {});

    // The event is handed to the strip's handler directly, not to the fader, so the volume reset
    // belongs to the strip.
    strip (0).mouseDoubleClick (event (strip (0), { x, y }, { x, y }, 2));
    EXPECT_EQ (track (0).getSettings().getVolume(), 0.9f);
    EXPECT_NEAR (fader.getValue(), (double) 0.9f, 1e-6);

    // The master strip the same, on the master volume.
    auto& master = mixer().getMasterStrip();
    master.mouseDoubleClick (event (master, { x, y }, { x, y }, 2));   // already 0.9: one step all the same

    // The three steps are the drag, the strip's double click and the master's. The press without
    // movement adds none.
    EXPECT_EQ (countUndoSteps(), 3);
    EXPECT_EQ (track (0).getSettings().getVolume(), 0.9f);
}

TEST_F (MixerFixture, FaderLabelsShowTheRoundedPercentInsideTheSlider)
{
    // A negative boxTop means that the label follows the thumb; otherwise it is the label's top as
    // a fraction of the height, so 0.96 gives 267.84, rounded to 268. The value 0.29 guards the
    // rounding: times 100 it comes out just under 29 in a double, and cutting off the decimals
    // would show 28%.
    struct Row { double value; const char* text; float boxTop; };
    const Row rows[] = { { 0.29, "29%", -1.0f }, { 0.999, "100%", 0.0f }, { 0.03, "3%", 0.96f }, { 0.0, "0%", 0.96f },
                         { 1.0, "100%", 0.0f } };

    for (auto& row : rows)
    {
        EXPECT_EQ (juce::String (TQVolumeSliderLAF::percentOf (row.value)) + "%", juce::String (row.text)) << row.value;
        const auto box = TQVolumeSliderLAF::labelBounds (64.0f, 279.0f, row.value);

        if (row.boxTop >= 0.0f)
            EXPECT_EQ (box.getY(), juce::roundToInt (279.0f * row.boxTop)) << row.value;
        else
            EXPECT_EQ (box.getY(), juce::roundToInt (TQVolumeSliderLAF::thumbBounds (64.0f, 279.0f, row.value).getY()));

        EXPECT_EQ (box.getX(), juce::roundToInt (64.0f * 0.182f));
        EXPECT_EQ (box.getHeight(), juce::roundToInt (27.9f));
    }
}

TEST_F (MixerFixture, MuteAndSoloClearEachOtherAndTheButtonsFollow)
{
    auto& s = strip (3);
    click (*s.getSoloButton());
    EXPECT_TRUE (track (3).getSettings().isSolo());

    // Muting a soloed track changes two flags but is undone as one step, so the three clicks make
    // a count of 3.
    click (*s.getMuteButton());
    EXPECT_TRUE (track (3).getSettings().isMuted());
    EXPECT_FALSE (track (3).getSettings().isSolo());
    EXPECT_FALSE (s.getSoloButton()->getToggleState());

    click (*s.getSoloButton());
    EXPECT_TRUE (track (3).getSettings().isSolo());
    EXPECT_FALSE (track (3).getSettings().isMuted());
    EXPECT_FALSE (s.getMuteButton()->getToggleState());

    EXPECT_EQ (countUndoSteps(), 3);
    EXPECT_FALSE (track (3).getSettings().isSolo());
    EXPECT_FALSE (s.getSoloButton()->getToggleState());
}

TEST_F (MixerFixture, AfterASwapEveryStripShowsTheTrackAtItsPlace)
{
    track (0).setVolume (0.2f);
    track (0).setPan (-10);
    track (0).setSolo (true);
    track (5).setMute (true);
    track (5).setPan (25);
    const auto masterBefore = mixer().getMasterStrip().getVolumeSlider().getValue();

    manager.swapTracks (0, 5);
    // Lets queued messages be handled before the strips are read.
    runMessageLoopFor (5);

    auto expectShows = [this] (int i)
    {
        const auto& st = track (i).getSettings();
        EXPECT_NEAR (strip (i).getVolumeSlider().getValue(), (double) st.getVolume(), 1e-6) << i;
        EXPECT_NEAR (strip (i).getPanSlider()->getValue(), (double) st.getPan(), 1e-6) << i;
        EXPECT_EQ (strip (i).getSoloButton()->getToggleState(), st.isSolo()) << i;
        EXPECT_EQ (strip (i).getMuteButton()->getToggleState(), st.isMuted()) << i;
        EXPECT_EQ (strip (i).getVolumeSlider().findColour (juce::Slider::thumbColourId), TQPalette::bright (st.getColourIndex())) << i;
    };

    expectShows (0);
    expectShows (5);
    // expectShows() compares a strip with whatever track is now at its index, so it would pass
    // without a swap too. These two fixed values prove that the tracks really changed places.
    EXPECT_NEAR (strip (5).getVolumeSlider().getValue(), (double) 0.2f, 1e-6);
    EXPECT_TRUE (strip (0).getMuteButton()->getToggleState());

    // The master strip hears none of it.
    EXPECT_EQ (mixer().getMasterStrip().getVolumeSlider().getValue(), masterBefore);
    EXPECT_EQ (mixer().getMasterStrip().getVolumeSlider().findColour (juce::Slider::thumbColourId), juce::Colour (0xffc9ccdb));
}

TEST (MixerInPlugin, AFaderDragIsOneHostGestureAroundItsValues)
{
    TQProcessor processor { true };
    std::unique_ptr<TQEditor> editor (dynamic_cast<TQEditor*> (processor.createEditor()));
    editor->setSize (1024, 768);

    // Notes the order in which the parameter reports gestures and values; the numbers themselves
    // are dropped.
    struct Heard : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override          { events.add ("value"); }
        void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }
        juce::StringArray events;
    } heard;

    // Track parameters follow volumeId by track index. An index out of range yields null from the
    // array, which the next line catches.
    auto* volume = processor.getParameters()[TQControlsManager::volumeId + 2];
    ASSERT_NE (volume, nullptr);
    volume->addListener (&heard);

    auto& fader = editor->getMixer().getStrip (2).getVolumeSlider();
    const auto x = (float) fader.getWidth() * 0.5f, y = (float) fader.getHeight() * 0.5f;
    PanelFixture::drag (fader, { x, y }, { { x, y + 30.0f }, { x, y + 60.0f } });
    runMessageLoopFor (20);

    // Removed before the assertions, because a failing ASSERT leaves the test at once and the
    // parameter would keep a pointer to the dead listener.
    volume->removeListener (&heard);
    ASSERT_GE (heard.events.size(), 3);
    EXPECT_EQ (heard.events[0], "begin");
    EXPECT_EQ (heard.events[heard.events.size() - 1], "end");
    // "begin,value,value,end" shrinks to "begin,end", while a second gesture would leave
    // "begin,end,begin,end". Stripping would also hide a value outside the gesture, so the first
    // and last events are checked separately above.
    EXPECT_EQ (heard.events.joinIntoString (",").replace ("value,", "").replace (",value", ""), "begin,end");
    EXPECT_NEAR (volume->getValue(), processor.getManager().getTrack (2)->getSettings().getVolume(), 1e-6);
}
