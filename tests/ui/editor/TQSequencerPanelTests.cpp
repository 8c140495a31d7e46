#include "TQAudioFixtures.h"
#include "TQEditor.h"
#include "TQMessageLoop.h"
#include "TQProcessor.h"
#include "TQResources.h"
#include "TQSequencerPanel.h"

#include "TQFifo.h"
#include "TQPalette.h"

#include <gtest/gtest.h>

namespace
{
struct SequencerFixture : ::testing::Test
{
    TQProcessor processor { false };
    TQManager& manager = processor.getManager();
    TQActionManager& actions = manager.getActionManager();
    std::unique_ptr<TQEditor> editor;

    /** A button's click, delivered as the message loop delivers it. */
    static void click (juce::Button& b)
    {
        b.triggerClick();
        tqtest::runMessageLoopFor (5);
    }
    TQSequencerPanel* panel = nullptr;
    tqtest::TempFolder temp;

    void SetUp() override   { open(); }
    void TearDown() override   { editor.reset(); }

    void open()
    {
        editor.reset();
        editor.reset (dynamic_cast<TQEditor*> (processor.createEditor()));
        editor->setSize (1024, 768);
        panel = &editor->getSequencerPanel();
    }

    TQTrack& track (int i)   { return *manager.getTrack (i); }

    /** Undo steps recorded since the ring was empty (undoes them all). */
    int undoSteps()
    {
        int n = 0;
        while (actions.canUndo() && n < 50) { actions.undo(); ++n; }
        return n;
    }

    juce::DragAndDropTarget::SourceDetails drag (const juce::String& description, int row)
    {
        const auto& b = panel->trackViews[(size_t) row]->getBounds();
        return { juce::var (description), panel->rows[0]->swapHandle.get(), { 5, b.getCentreY() } };
    }

    juce::Point<int> rowCentre (int row)   { return panel->trackViews[(size_t) row]->getBounds().getCentre(); }

    juce::File wav (const juce::String& name)
    {
        auto f = temp.file (name);
        EXPECT_TRUE (tqtest::writeAudioFile (f, tqtest::makeClick (400), 44100.0));
        return f;
    }

    juce::Image snapshot (juce::Component& c)   { return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f); }
};

juce::String str (juce::Rectangle<int> r)   { return r.toString(); }
} // namespace

// The grids share out their fractions in single precision and each component takes the
// smallest whole-pixel rectangle around its cell (left and top rounded down, right and
// bottom up). The strip's last column therefore reaches 1022 before it grows by its pixel.
TEST_F (SequencerFixture, LayoutAt1024By768FollowsTheGridFractions)
{
    auto& p = *panel;
    const std::pair<juce::Component*, juce::Rectangle<int>> rows[] = {
        { &p,                          { 1, 250, 1022, 414 } },
        { p.strip->allButton.get(),           { 0, 0, 45, 46 } },
        { p.strip->diceButton.get(),          { 45, 0, 40, 30 } },
        { p.strip->allSampleButton.get(),     { 85, 0, 183, 30 } },
        { p.strip->sampleEditButton.get(),    { 268, 0, 49, 30 } },
        { p.strip->shiftComponent.get(),      { 317, 0, 104, 30 } },
        { p.strip->customStepsButton.get(),   { 421, 0, 49, 30 } },
        { p.strip->quantizationCombo.get(),   { 470, 0, 110, 30 } },
        { p.strip->swingSlider.get(),         { 580, 0, 110, 30 } },
        { p.strip->delaySlider.get(),         { 690, 0, 110, 30 } },
        { p.strip->fixedStepsComponent.get(), { 800, 0, 126, 30 } },
        { p.strip->flamButton.get(),          { 926, 0, 47, 30 } },
        { p.strip->copyButton.get(),          { 973, 0, 50, 30 } },
        { p.strip->spacer.get(),              { 45, 31, 978, 15 } },
        { p.strip->rangeBar.get(),            { 69, 31, 887, 15 } },
        { p.strip->pitchScaleComponent.get(), { 421, 0, 353, 30 } },
        { p.strip->pitchRangeComponent.get(), { 775, 0, 151, 30 } },
        { p.strip->trackSampleButtons[4].get(), { 85, 0, 183, 30 } },
        { p.rows[0]->trackButton.get(),       { 0, 46, 45, 46 } },
        { p.rows[0]->soloButton.get(),      { 45, 46, 24, 23 } },
        { p.rows[0]->muteButton.get(),      { 45, 69, 24, 23 } },
        { p.trackViews[0].get(),       { 69, 46, 887, 46 } },
        { p.rows[0]->clearButton.get(),     { 956, 46, 31, 23 } },
        { p.rows[0]->lockButton.get(),      { 987, 46, 31, 23 } },
        { p.rows[0]->swapHandle.get(),      { 956, 69, 31, 23 } },
        { p.rows[0]->copyHandle.get(),      { 987, 69, 31, 23 } },
        { p.rows[0]->meter.get(),           { 1018, 46, 5, 46 } },
        { p.rows[0]->iconSelector.get(),    { 33, 80, 8, 8 } },
        { p.rows[1]->trackButton.get(),       { 0, 92, 45, 46 } },
        { p.trackViews[7].get(),       { 69, 368, 887, 46 } },
        { p.rows[7]->muteButton.get(),      { 45, 391, 24, 23 } },
        { p.rows[7]->copyHandle.get(),      { 987, 391, 31, 23 } },
        { p.copyColumns->columns[0].get(),          { 69, 46, 109, 368 } },
        { p.copyColumns->columns[1].get(),          { 180, 46, 109, 368 } },
        { p.copyColumns->columns[7].get(),          { 846, 46, 110, 368 } },
        { &p.trackViews[0]->getCell (0), { 0, 0, 26, 46 } },
        { &p.trackViews[0]->getCell (1), { 27, 0, 27, 46 } },
        { &p.trackViews[0]->getCell (4), { 111, 0, 26, 46 } },
    };

    for (auto& [c, expected] : rows)
        EXPECT_EQ (str (c->getBounds()), str (expected)) << c->getName() << " " << c->getComponentID();

    EXPECT_EQ (str (p.getRowsArea()), str ({ 0, 46, 1022, 368 }));
    EXPECT_EQ (str (editor->getSampleEditor().getBounds()), str ({ 1, 296, 1022, 368 }));
}

TEST_F (SequencerFixture, ControlsCarryTheIdsOfTheirLearnActions)
{
    juce::StringArray expected { "Random Sample", "Sample Editor", "Track Delay", "Shuffle", "Quantization",
                                 "Toggle Copy Columns", "Select All Tracks", "Flam Editor" };

    for (int j = 1; j <= 8; ++j)
        for (auto* name : { "Track Solo ", "Track Mute ", "Erase Track ", "Lock Track ", "Select Track ", "s" })
            expected.add (name + juce::String (j));

    for (auto& id : expected)
        EXPECT_NE (panel->findChildWithID (id), nullptr) << id;

    std::function<juce::Component* (juce::Component&, const juce::String&)> find = [&] (juce::Component& c, const juce::String& id) -> juce::Component*
    {
        if (c.getComponentID() == id) return &c;
        for (auto* child : c.getChildren())
            if (auto* f = find (*child, id)) return f;
        return nullptr;
    };

    EXPECT_NE (find (*panel, "First Step"), nullptr);
    EXPECT_NE (find (*panel, "Last Step"), nullptr);
    EXPECT_EQ (panel->rows[2]->swapHandle->getComponentID(), "ts2");
    EXPECT_EQ (panel->rows[5]->copyHandle->getComponentID(), "td5");
    EXPECT_EQ (panel->rows[3]->iconSelector->getName(), "icon_selector_3");
}

TEST_F (SequencerFixture, ThePitchLaneSwapsTheStripWidgets)
{
    for (bool reopen : { false, true })
    {
        manager.setSequencerMode (TQSequencerMode::pitch);
        if (reopen)
            open();

        auto& p = *panel;
        EXPECT_TRUE (p.strip->pitchScaleComponent->isVisible());
        EXPECT_TRUE (p.strip->pitchRangeComponent->isVisible());

        for (auto* c : { (juce::Component*) p.strip->customStepsButton.get(), (juce::Component*) p.strip->quantizationCombo.get(),
                         (juce::Component*) p.strip->swingSlider.get(), (juce::Component*) p.strip->delaySlider.get(),
                         (juce::Component*) p.strip->fixedStepsComponent.get() })
            EXPECT_FALSE (c->isVisible()) << c->getComponentID();

        EXPECT_EQ (p.strip->pitchScaleComponent->getX(), p.strip->customStepsButton->getX());
        EXPECT_EQ (p.strip->pitchRangeComponent->getRight(), p.strip->fixedStepsComponent->getRight());
        EXPECT_TRUE (p.strip->shiftComponent->transposeMode);

        manager.setSequencerMode (TQSequencerMode::volume);
        EXPECT_FALSE (p.strip->pitchScaleComponent->isVisible());
        EXPECT_TRUE (p.strip->fixedStepsComponent->isVisible());
        EXPECT_FALSE (p.strip->shiftComponent->transposeMode);
    }
}

TEST_F (SequencerFixture, RowsTakeTheirTrackColours)
{
    track (2).setColourIndex (5);
    open();
    auto& p = *panel;
    auto image = snapshot (p);
    const auto b = p.rows[2]->trackButton->getBounds();

    EXPECT_EQ (image.getPixelAt (b.getX() + 1, b.getCentreY()).getARGB(), 0xff74ffacu);   // the stripe
    EXPECT_EQ (p.rows[2]->trackButton->backgroundOnColour.getARGB(), 0xff466365u);

    // The icon's black became the bright colour.
    bool brightIcon = false;
    const auto icon = snapshot (*p.rows[2]->trackButton);
    for (int x = 0; x < icon.getWidth(); ++x)
        for (int y = 0; y < icon.getHeight(); ++y)
            brightIcon = brightIcon || icon.getPixelAt (x, y).getARGB() == 0xff74ffacu;
    EXPECT_TRUE (brightIcon);

    manager.setSelectedTrack (3);
    EXPECT_EQ (p.rows[2]->iconSelector->getToggleState(), false);
    juce::Colour dark (TQPalette::trackColoursDark[5]);
    const auto down = juce::Colour::fromRGBA ((juce::uint8) (dark.getRed() / 1.4), (juce::uint8) (dark.getGreen() / 1.4),
                                              (juce::uint8) (dark.getBlue() / 1.4), 255);
    auto selectorPixel = [&] (int row)
    {
        auto img = snapshot (*p.rows[(size_t) row]->iconSelector);
        return img.getPixelAt (img.getWidth() - 2, img.getHeight() - 1).getARGB();
    };
    EXPECT_EQ (selectorPixel (2), 0xff74ffacu);
    EXPECT_EQ (selectorPixel (0), 0xff5a5c7cu);
    EXPECT_EQ (dark.darker (0.4f).getARGB(), down.getARGB());

    track (2).setColourIndex (6);
    track (2).setColourIndex (5);
    EXPECT_EQ (p.rows[2]->trackButton->backgroundOnColour.getARGB(), 0xff395c51u);
}

TEST_F (SequencerFixture, NoteLengthSwitchesTripletsOnUnlockedTracks)
{
    track (4).setLockTrack (true);
    ASSERT_FALSE (actions.canUndo());

    panel->strip->quantizationCombo->setSelectedId (7, juce::sendNotificationSync);   // "1/8T"

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ ((int) track (i).getSettings().getQuantization(), i == 4 ? 7 : 6) << i;
        EXPECT_EQ (track (i).getSettings().isTripletMode(), i != 4) << i;
    }

    EXPECT_EQ (panel->trackViews[0]->getCell (24).isVisible(), false);

    panel->strip->quantizationCombo->setSelectedId (1, juce::dontSendNotification);
    panel->strip->quantizationCombo->setSelectedId (7, juce::sendNotificationSync);   // the same again
    EXPECT_EQ (undoSteps(), 2);
}

TEST_F (SequencerFixture, DelayPercentagesRoundBothWays)
{
    for (int v = 0; v <= 100; ++v)
        EXPECT_EQ (TQSequencerStrip::percentFromDelay (TQSequencerStrip::delayFromPercent (v)), v) << v;

    manager.setSelectedTrack (2);
    panel->strip->delaySlider->stepper.setValue (50, true);
    EXPECT_EQ (track (1).getSettings().getDelay(), 125);
    EXPECT_EQ (track (1).getSettings().getDelaySamples(), 5512);
    EXPECT_EQ (track (0).getSettings().getDelay(), 0);

    panel->strip->delaySlider->stepper.setValue (1, true);
    EXPECT_EQ (track (1).getSettings().getDelay(), 3);
    EXPECT_EQ (panel->strip->delaySlider->stepper.getValue(), 1);

    track (1).setDelay (125.0);
    EXPECT_EQ (panel->strip->delaySlider->stepper.getValue(), 50);

    panel->strip->swingSlider->stepper.setValue (40, true);
    EXPECT_DOUBLE_EQ (track (1).getSettings().getShuffle(), 40.0);
    EXPECT_DOUBLE_EQ (track (1).getSettings().getSwingRatio(), 0.6);
    track (1).setShuffle (37.9);
    EXPECT_EQ (panel->strip->swingSlider->stepper.getValue(), 37);
    EXPECT_FALSE (actions.canUndo());
}

TEST_F (SequencerFixture, TheStripFollowsTheShownTrackOnly)
{
    ASSERT_EQ (manager.getSelectedTrack(), 0);
    track (0).setShuffle (20.0);
    track (1).setShuffle (60.0);
    EXPECT_EQ (panel->strip->swingSlider->stepper.getValue(), 20);

    track (0).setLockTrack (true);
    EXPECT_TRUE (panel->strip->quantizationCombo->isEnabled());

    track (2).setLockTrack (true);
    manager.setSelectedTrack (3);
    EXPECT_FALSE (panel->strip->quantizationCombo->isEnabled());
    EXPECT_FALSE (panel->strip->swingSlider->isEnabled());
    EXPECT_FALSE (panel->strip->delaySlider->isEnabled());
    EXPECT_FALSE (panel->strip->shiftComponent->isEnabled());
    bool self = true, children = true;
    panel->strip->rangeBar->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);

    track (2).setLockTrack (false);
    EXPECT_TRUE (panel->strip->quantizationCombo->isEnabled());
    panel->strip->rangeBar->getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self && children);

    for (int i = 0; i < 8; ++i)
        track (i).setLockTrack (true);
    manager.setSelectedTrack (0);
    EXPECT_TRUE (panel->strip->delaySlider->isEnabled());
}

TEST_F (SequencerFixture, TheSampleEditorButtonNeedsASelectedTrackWithASample)
{
    EXPECT_FALSE (panel->strip->sampleEditButton->isEnabled());
    manager.setSelectedTrack (2);
    EXPECT_FALSE (panel->strip->sampleEditButton->isEnabled());

    manager.getSampleManager().loadSampleIntoTrack (tqk::File (wav ("snare.wav")), 1, false, true, false);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return panel->strip->sampleEditButton->isEnabled(); }));

    manager.setSelectedTrack (3);
    EXPECT_FALSE (panel->strip->sampleEditButton->isEnabled());
    manager.setSelectedTrack (2);
    EXPECT_TRUE (panel->strip->sampleEditButton->isEnabled());

    click (*panel->strip->sampleEditButton);
    EXPECT_EQ (processor.getEditorState().getCurrentEditorPanel(), TQEditorPanel::sampleEditor);
    EXPECT_TRUE (panel->strip->sampleEditButton->getToggleState());
    EXPECT_TRUE (editor->getSampleEditor().isVisible());
    click (*panel->strip->sampleEditButton);
    EXPECT_EQ (processor.getEditorState().getCurrentEditorPanel(), TQEditorPanel::none);

    track (1).sample.clearFile();
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return ! panel->strip->sampleEditButton->isEnabled(); }));
}

TEST_F (SequencerFixture, RangeBarMovesRescaleBetweenStraightAndTripletTracks)
{
    track (2).setTripletMode (true);
    track (3).setTripletMode (true);
    track (5).setLockTrack (true);

    panel->strip->rangeBarMoved (4, 11);

    for (int i = 0; i < 8; ++i)
    {
        const auto r = track (i).getRange();
        const auto expected = i == 5 ? TQTrackRange { 0, 31 } : (i == 2 || i == 3 ? TQTrackRange { 3, 8 } : TQTrackRange { 4, 11 });
        EXPECT_EQ ((int) r.start, (int) expected.start) << i;
        EXPECT_EQ ((int) r.end, (int) expected.end) << i;
    }

    for (int i = 0; i < 8; ++i)
        track (i).setRange ({ 0, 31 });
    track (0).setTripletMode (true);
    panel->strip->rangeBarMoved (0, 23);
    EXPECT_EQ ((int) track (1).getRange().end, 31);
    EXPECT_EQ ((int) track (0).getRange().end, 23);
    EXPECT_EQ ((int) track (2).getRange().end, 23);
    EXPECT_EQ (undoSteps(), 2);
}

TEST_F (SequencerFixture, CopyColumnsPasteAGroupIntoEveryTrack)
{
    // Track 1 straight, track 2 triplet; source column 0 is one joined group.
    track (1).setTripletMode (true);
    for (int i : { 0, 1 })
    {
        track (i).setStepActive (0, true);
        track (i).setStepVolume (1, 77);
        track (i).cycleStepJoin (0, true);
    }

    track (3).setStepActive (0, true);
    track (3).setLockTrack (true);

    click (*panel->strip->copyButton);
    EXPECT_TRUE (panel->copyColumns->columns[0]->isVisible());

    panel->copyColumns->copyColumn (0);
    EXPECT_TRUE (panel->copyColumns->columns[0]->isSource);
    panel->copyColumns->copyColumn (2);

    const auto& a = track (0).getSteps();
    EXPECT_TRUE (a[8].active);
    EXPECT_EQ ((int) a[9].volume, 77);
    EXPECT_EQ ((int) a[8].joinStart, 8);
    EXPECT_EQ ((int) a[8].joinEnd, 11);
    EXPECT_EQ ((int) a[11].joinStart, 8);

    const auto& b = track (1).getSteps();
    EXPECT_TRUE (b[6].active);
    EXPECT_EQ ((int) b[7].volume, 77);
    EXPECT_EQ ((int) b[6].joinEnd, 8);
    EXPECT_FALSE (b[9].active);

    EXPECT_TRUE (track (3).getSteps()[8].active);   // locks do not hold a paste back
    EXPECT_TRUE (panel->copyColumns->columns[0]->isSource);
    EXPECT_FALSE (panel->copyColumns->columns[2]->isSource);

    panel->copyColumns->copyColumn (5);   // the same source again
    EXPECT_TRUE (track (0).getSteps()[20].active);

    panel->copyColumns->copyColumn (0);
    EXPECT_FALSE (panel->copyColumns->columns[0]->isSource);
    EXPECT_EQ (panel->copyColumns->getSourceColumn(), TQCopyColumns::none);

    // Column 5 to column 1 moves the joins back by 16.
    panel->copyColumns->copyColumn (5);
    panel->copyColumns->copyColumn (1);
    EXPECT_EQ ((int) track (0).getSteps()[7].joinStart, 4);
    EXPECT_EQ ((int) track (0).getSteps()[4].joinEnd, 7);

    click (*panel->strip->copyButton);
    EXPECT_FALSE (panel->copyColumns->columns[5]->isVisible());
    click (*panel->strip->copyButton);
    EXPECT_TRUE (panel->copyColumns->columns[5]->isSource);

    // The edits above recorded nothing; each paste is one step.
    EXPECT_EQ (undoSteps(), 3);
}

TEST_F (SequencerFixture, TrackDragsSwapOrCopyInOneUndoStep)
{
    track (2).setStepActive (5, true);
    track (2).setShuffle (30.0);
    track (2).setSolo (true);
    auto* third = &track (2);

    EXPECT_TRUE (panel->isInterestedInDragSource (drag ("ts2", 5)));
    EXPECT_FALSE (panel->isInterestedInDragSource (drag ("sf/tmp/a.wav", 5)));

    panel->itemDragEnter (drag ("ts2", 5));
    EXPECT_TRUE (panel->trackViews[5]->dropHighlight);
    panel->itemDropped (drag ("ts2", 5));

    EXPECT_EQ (&track (5), third);
    EXPECT_TRUE (track (5).getSteps()[5].active);
    EXPECT_FALSE (panel->trackViews[5]->dropHighlight);
    EXPECT_EQ (&panel->trackViews[5]->track, third);
    EXPECT_EQ (&panel->rows[5]->swapHandle->getRow(), panel->trackViews[5].get());

    // The row's side buttons now show and act on the track that stands there.
    EXPECT_TRUE (panel->rows[5]->soloButton->getToggleState());
    EXPECT_FALSE (panel->rows[2]->soloButton->getToggleState());
    click (*panel->rows[5]->muteButton);
    EXPECT_TRUE (third->getSettings().isMuted());
    click (*panel->rows[5]->lockButton);
    EXPECT_TRUE (third->getSettings().isTrackLocked());
    click (*panel->rows[5]->lockButton);
    EXPECT_EQ (panel->strip->trackSampleButtons[5]->getTrackIndex(), 5);

    panel->itemDragEnter (drag ("td5", 0));
    panel->itemDropped (drag ("td5", 0));
    EXPECT_TRUE (track (0).getSteps()[5].active);
    EXPECT_DOUBLE_EQ (track (0).getSettings().getShuffle(), 30.0);

    // A bad row index, a drop on its own row and a drop outside change nothing.
    const auto before = track (1).getPatternState();
    for (auto [text, row] : { std::pair<const char*, int> { "ts-1", 1 }, { "ts99", 1 }, { "ts", 1 }, { "ts1", 1 } })
    {
        panel->itemDragEnter (drag (text, row));
        panel->itemDropped (drag (text, row));
    }
    EXPECT_EQ (track (1).getPatternState(), before);

    EXPECT_EQ (undoSteps(), 2 + 2 + 1 + 4);
}

TEST_F (SequencerFixture, AFifoDraggedOverIsNeverOpenedOnTheMessageThread)
{
    tqtest::TempFolder temp;
    const tqtest::Fifo fifo (temp.file ("groove.mid"));
    ASSERT_TRUE (fifo.created);

    const tqtest::FifoValve valve (fifo, 3000);
    EXPECT_FALSE (panel->isInterestedInFileDrag ({ fifo.file.getFullPathName() }));
    EXPECT_FALSE (valve.opened());
}

TEST_F (SequencerFixture, AudioDropsFillTheRowUnderThePointerAndTheNext)
{
    const juce::StringArray files { wav ("a.wav").getFullPathName(), wav ("b.WAV").getFullPathName(),
                                    wav ("c.wav").getFullPathName() };

    // Nothing is loaded before a row has been under the pointer.
    ASSERT_TRUE (panel->isInterestedInFileDrag (files));
    panel->fileDragEnter (files, 0, 0);
    panel->filesDropped (files, 0, 0);
    EXPECT_FALSE (actions.canUndo());

    ASSERT_TRUE (panel->isInterestedInFileDrag (files));
    panel->fileDragEnter (files, 0, 0);
    const auto p = rowCentre (6);
    panel->fileDragMove (files, p.x, p.y);

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (panel->trackViews[(size_t) i]->dropHighlight, i == 6 || i == 7 || i == 0) << i;

    panel->filesDropped (files, p.x, p.y);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return track (0).sample.isLoaded() && track (6).sample.isLoaded()
                                                           && track (7).sample.isLoaded(); }));
    EXPECT_EQ (track (6).sample.getName(), "a");
    EXPECT_EQ (track (7).sample.getName(), "b");
    EXPECT_EQ (track (0).sample.getName(), "c");

    for (auto& v : panel->trackViews)
        EXPECT_FALSE (v->dropHighlight);

    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (SequencerFixture, FileDragsDecideTheirKindAfresh)
{
    juce::MidiMessageSequence sequence;
    const auto note = manager.getMidiImportNotes()[1];
    sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), 0.0);
    sequence.addEvent (juce::MidiMessage::noteOff (1, note), 10.0);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (96);
    midi.addTrack (sequence);
    const auto midiFile = temp.file ("groove.mid");
    {
        juce::FileOutputStream out (midiFile);
        ASSERT_TRUE (midi.writeTo (out));
    }

    const juce::StringArray midiDrag { midiFile.getFullPathName() };
    const auto text = temp.file ("notes.txt");
    text.replaceWithText ("hello");

    struct Case { juce::StringArray files; bool audio, midi; };
    const Case cases[] = {
        { midiDrag, false, true },
        { { wav ("x.wav").getFullPathName(), text.getFullPathName() }, true, false },
        { { temp.file ("noextension").getFullPathName() }, true, false },
        { { text.getFullPathName() }, false, false },
        { { midiFile.getFullPathName(), midiFile.getFullPathName() }, false, false },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (panel->isInterestedInFileDrag (c.files), c.audio || c.midi) << c.files[0];
        EXPECT_EQ (panel->isAudioFileDrag(), c.audio) << c.files[0];
        EXPECT_EQ (panel->isMidiFileDrag(), c.midi) << c.files[0];
        panel->fileDragExit (c.files);
    }

    // A MIDI drag lights every row and imports as one undo step, wherever it lands.
    ASSERT_TRUE (panel->isInterestedInFileDrag (midiDrag));
    panel->fileDragEnter (midiDrag, 0, 0);
    for (auto& v : panel->trackViews)
        EXPECT_TRUE (v->dropHighlight);
    panel->filesDropped (midiDrag, 3, 3);
    EXPECT_TRUE (track (1).getSteps()[0].active);
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (SequencerFixture, SoloMuteLockAndClearAreUndoableClicks)
{
    click (*panel->rows[1]->soloButton);
    EXPECT_TRUE (track (1).getSettings().isSolo());
    click (*panel->rows[1]->muteButton);
    EXPECT_TRUE (track (1).getSettings().isMuted());
    EXPECT_FALSE (track (1).getSettings().isSolo());
    EXPECT_FALSE (panel->rows[1]->soloButton->getToggleState());

    track (4).setStepActive (2, true);
    click (*panel->rows[4]->clearButton);
    EXPECT_FALSE (track (4).getSteps()[2].active);

    click (*panel->rows[6]->trackButton);
    EXPECT_EQ (manager.getSelectedTrack(), 7);
    EXPECT_TRUE (panel->strip->trackSampleButtons[6]->isVisible());
    EXPECT_FALSE (panel->strip->allSampleButton->isVisible());
    click (*panel->strip->allButton);
    EXPECT_EQ (manager.getSelectedTrack(), 0);
    EXPECT_TRUE (panel->strip->allSampleButton->isVisible());
    EXPECT_EQ (panel->strip->allSampleButton->getButtonText(), "Selected: ALL");

    EXPECT_EQ (undoSteps(), 3);
}

TEST_F (SequencerFixture, TheIconPickerHookFollowsTheRows)
{
    ASSERT_NE (dynamic_cast<TQTrackIconPopup*> (panel->getTrackIconPopup()), nullptr);   // the editor's picker

    int shownFor = -1;
    panel->setTrackIconPopup (std::make_unique<juce::Component>(), [&] (int t) { shownFor = t; });
    auto* popup = panel->getTrackIconPopup();
    EXPECT_EQ (str (popup->getBounds()), str ({ 33, 5, 956, 410 }));

    manager.setSelectedTrack (2);
    panel->openIconPicker (3);
    EXPECT_EQ (shownFor, 3);
    EXPECT_TRUE (popup->isVisible());
    EXPECT_EQ (manager.getSelectedTrack(), 4);

    // Picker last set to track 4: a long press there while track 2 is selected keeps track 2.
    panel->hideTrackIconPopup();
    manager.setSelectedTrack (2);
    panel->openIconPicker (3);
    EXPECT_EQ (manager.getSelectedTrack(), 2);
    EXPECT_TRUE (popup->isVisible());

    panel->hideTrackIconPopup();
    processor.getEditorState().setCurrentEditorPanel (TQEditorPanel::sampleEditor);
    click (*panel->rows[5]->iconSelector);
    EXPECT_EQ (shownFor, 5);
    EXPECT_EQ (processor.getEditorState().getCurrentEditorPanel(), TQEditorPanel::none);
}

TEST_F (SequencerFixture, HostileStepsAndIconsDrawWithoutHarm)
{
    auto state = track (0).getPatternState();
    state.steps[0].joinEnd = 200;            // past every step
    state.steps[5].joinStart = 5;
    state.steps[5].joinEnd = 2;              // backwards
    state.steps[8].joinEnd = 11;             // a real join
    state.steps[3].density = 250;
    state.steps[4].flam = 255;
    state.steps[6].pitch = 200;
    track (0).applyPatternState (state);
    track (0).setIconName ("no such icon");
    track (1).setIconName ("");

    for (auto lane : { TQSequencerMode::steps, TQSequencerMode::density, TQSequencerMode::pitch, TQSequencerMode::volume })
    {
        manager.setSequencerMode (lane);
        const auto image = snapshot (*panel);
        EXPECT_TRUE (image.isValid());
    }

    manager.setFlamViewActive (true);
    EXPECT_TRUE (snapshot (*panel).isValid());

    auto& row = *panel->trackViews[0];
    EXPECT_TRUE (row.getCell (0).isVisible());
    EXPECT_TRUE (row.getCell (1).isVisible());
    EXPECT_TRUE (row.getCell (5).isVisible());
    EXPECT_TRUE (row.getCell (6).isVisible());
    EXPECT_EQ (row.getCell (8).getRight(), row.getCell (11).getRight());
    EXPECT_FALSE (row.getCell (9).isVisible());
    EXPECT_NE (panel->rows[0]->trackButton->getNormalImage(), nullptr);
    EXPECT_NE (panel->rows[1]->trackButton->getNormalImage(), nullptr);
}

TEST_F (SequencerFixture, ThePlayingStepLightFollowsTheTransport)
{
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;

    for (int i = 0; i < 8; ++i)
        track (i).setStepActive (0, true);

    auto& playhead = manager.getPlayhead();
    playhead.setSyncToHost (false);
    playhead.setPlaying (true, true);

    auto litStep = [&] (int row) -> int
    {
        for (int s = 0; s < 32; ++s)
            if (panel->trackViews[(size_t) row]->getCell (s).playing)
                return s;
        return -1;
    };

    // Render until the clock has moved past the first step, then let the timer look.
    int lastLit = -1;
    for (int block = 0; block < 60 && lastLit < 2; ++block)
    {
        processor.processBlock (buffer, midi);
        panel->timerCallback();
        lastLit = litStep (0);
        EXPECT_EQ (lastLit, (int) track (0).getPlayingStep());
    }
    EXPECT_GE (lastLit, 2);

    int lit = 0;
    for (int s = 0; s < 32; ++s)
        lit += panel->trackViews[0]->getCell (s).playing ? 1 : 0;
    EXPECT_EQ (lit, 1);

    playhead.setPlaying (false, false);
    tqtest::runMessageLoopFor (10);
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ (litStep (r), -1) << r;

    playhead.setPlaying (true, false);
    panel->timerCallback();
    EXPECT_EQ (litStep (0), (int) track (0).getPlayingStep());

    // A stopped render stops every track's clock: playing again, no row lights a step until
    // its track runs.
    playhead.setPlaying (false, false);
    processor.processBlock (buffer, midi);
    tqtest::runMessageLoopFor (10);
    playhead.setPlaying (true, false);
    panel->timerCallback();
    for (int r = 0; r < 8; ++r)
    {
        ASSERT_FALSE (track (r).isRunning()) << r;
        EXPECT_EQ (litStep (r), -1) << r;
    }
    processor.releaseResources();
}

TEST_F (SequencerFixture, AnUnknownIconNameShowsTheTracksDefaultIcon)
{
    auto picture = [&] (int row)
    {
        auto image = snapshot (*panel->rows[(size_t) row]->trackButton);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    };

    track (4).setIconName (TQResources::getDefaultTrackIconKey (4));
    const auto expected = picture (4);
    track (4).setIconName ("../../not an icon");
    EXPECT_EQ (picture (4), expected);
}

TEST_F (SequencerFixture, IconSelectorsSitInTheCornerOfTheirTrackButtons)
{
    editor->setSize (2000, 1500);
    const auto m = panel->getWidth() / 200;

    for (int j = 0; j < 8; ++j)
    {
        const auto b = panel->rows[(size_t) j]->trackButton->getBounds();
        const auto s = panel->rows[(size_t) j]->iconSelector->getBounds();
        EXPECT_EQ (s.getX(), b.getRight() - b.getWidth() / 6 - m) << j;
        EXPECT_EQ (s.getY(), b.getBottom() - b.getHeight() / 6 - m) << j;
    }
}
