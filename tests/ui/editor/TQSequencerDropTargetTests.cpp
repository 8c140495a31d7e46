/*
 * Drives the panel's drop handling by calling its drag callbacks directly, in the order a real
 * drag would: interest, enter, move, then drop or exit. Text drags carry the source row in their
 * description and move or copy tracks between rows, while file drags are sorted into audio or MIDI
 * before anything is loaded. The row highlights are read between the calls, and the tracks and the
 * undo ring after the drop. Audio loads finish on the message loop, so those results are waited
 * for.
 */
#include "TQSequencerFixture.h"

TEST_F (SequencerFixture, TrackDragsSwapOrCopyInOneUndoStep)
{
    track (2).setStepActive (5, true);
    track (2).setShuffle (30.0);
    track (2).setSolo (true);
    // The address is taken before the swap. Finding it again at track (5) proves that the track
    // object itself changes place, not just its contents.
    auto* third = &track (2);

    EXPECT_TRUE (panel->isInterestedInDragSource (drag ("ts2", 5)));
    EXPECT_FALSE (panel->isInterestedInDragSource (drag ("sf/tmp/a.wav", 5)));

    // drag() names row 0's handle as the source component in each call, so it is the text "ts2"
    // that tells the panel row 2 is being dragged.
    panel->itemDragEnter (drag ("ts2", 5));
    EXPECT_TRUE (panel->trackViews[5]->dropHighlight);
    panel->itemDropped (drag ("ts2", 5));

    EXPECT_EQ (&track (5), third);
    EXPECT_TRUE (track (5).getSteps()[5].active);
    EXPECT_FALSE (panel->trackViews[5]->dropHighlight);
    // The view at row 5 stays where it is and must be bound to the track that arrived; a view
    // still bound to the old one would show and edit the wrong row.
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

    // The "td" prefix copies instead of swapping: row 5's active step and its shuffle of 30 must
    // both turn up on row 0.
    panel->itemDragEnter (drag ("td5", 0));
    panel->itemDropped (drag ("td5", 0));
    EXPECT_TRUE (track (0).getSteps()[5].active);
    EXPECT_DOUBLE_EQ (track (0).getSettings().getShuffle(), 30.0);

    // A bad row index, a drop on its own row and a drop outside change nothing.
    const auto before = track (1).getPatternState();
    // Row 1 is the target of all four drops, which is why its state alone is compared. "ts"
    // carries no number at all and must not be read as some default row. Only the first pair
    // spells out its type, because the nested braces after it give auto nothing to deduce from.
    for (auto [text, row] : { std::pair<const char*, int> { "ts-1", 1 }, { "ts99", 1 }, { "ts", 1 }, { "ts1", 1 } })
    {
        panel->itemDragEnter (drag (text, row));
        panel->itemDropped (drag (text, row));
    }
    EXPECT_EQ (track (1).getPatternState(), before);

    // This comes last because counting the steps undoes them, which would take back the track
    // state checked above.
    EXPECT_EQ (undoSteps(), 2 + 2 + 1 + 4);
}

TEST_F (SequencerFixture, AFifoDraggedOverIsNeverOpenedOnTheMessageThread)
{
    tqtest::TempFolder temp;
    // The name ends in .mid, which an ordinary file needs to pass as a MIDI drag, so the refusal
    // has to come from the kind of file and not from its name.
    const tqtest::Fifo fifo (temp.file ("groove.mid"));
    ASSERT_TRUE (fifo.created);

    // Opening a FIFO for reading normally blocks until something opens it for writing, so a panel
    // that looked inside the file to decide its kind could freeze the interface in mid-drag. The
    // valve reports whether an open took place.
    const tqtest::FifoValve valve (fifo, 3000);
    EXPECT_FALSE (panel->isInterestedInFileDrag ({ fifo.file.getFullPathName() }));
    EXPECT_FALSE (valve.opened());
}

TEST_F (SequencerFixture, AudioDropsFillTheRowUnderThePointerAndTheNext)
{
    // The upper-case extension on the second file checks that the audio test ignores case.
    const juce::StringArray files { wav ("a.wav").getFullPathName(), wav ("b.WAV").getFullPathName(),
                                    wav ("c.wav").getFullPathName() };

    // Nothing is loaded before a row has been under the pointer.
    ASSERT_TRUE (panel->isInterestedInFileDrag (files));
    panel->fileDragEnter (files, 0, 0);
    panel->filesDropped (files, 0, 0);
    EXPECT_FALSE (actions.canUndo());

    // The drop above ended that drag, so the panel is asked again, as it would be for a new one.
    ASSERT_TRUE (panel->isInterestedInFileDrag (files));
    panel->fileDragEnter (files, 0, 0);
    const auto p = rowCentre (6);
    panel->fileDragMove (files, p.x, p.y);

    // Three files dropped at row 6 take rows 6 and 7 and then wrap round to row 0. The highlight
    // must announce the same three rows that the drop fills.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (panel->trackViews[(size_t) i]->dropHighlight, i == 6 || i == 7 || i == 0) << i;

    panel->filesDropped (files, p.x, p.y);
    // The samples arrive through the message loop some time after filesDropped() returns. The
    // assertion ends the test if they never do, before their names are read.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return track (0).getSample().isLoaded() && track (6).getSample().isLoaded()
                                                           && track (7).getSample().isLoaded(); }));
    EXPECT_EQ (track (6).getSample().getName(), "a");
    EXPECT_EQ (track (7).getSample().getName(), "b");
    EXPECT_EQ (track (0).getSample().getName(), "c");

    for (auto& v : panel->trackViews)
        EXPECT_FALSE (v->dropHighlight);

    // Three loads from one drop are undone together.
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (SequencerFixture, FileDragsDecideTheirKindAfresh)
{
    juce::MidiMessageSequence sequence;
    // The note at index 1 of the import list is the one that feeds track 1, so the event at tick 0
    // should switch on that track's first step.
    const auto note = manager.getMidiImportNotes()[1];
    sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), 0.0);
    sequence.addEvent (juce::MidiMessage::noteOff (1, note), 10.0);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (96);
    midi.addTrack (sequence);
    const auto midiFile = temp.file ("groove.mid");
    {
        // The inner scope destroys the stream, which flushes and closes the file before the panel
        // reads it.
        juce::FileOutputStream out (midiFile);
        ASSERT_TRUE (midi.writeTo (out));
    }

    const juce::StringArray midiDrag { midiFile.getFullPathName() };
    const auto text = temp.file ("notes.txt");
    text.replaceWithText ("hello");

    // One audio file is enough to make a mixed drag audio, and a name without an extension counts
    // as audio too, even though that file was never written. Text alone is refused, and so are two
    // MIDI files, since a MIDI drag takes exactly one.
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
        // Leaving ends the drag before the next case. As the expected kinds change from case to
        // case, an answer carried over from an earlier drag would show up here.
        panel->fileDragExit (c.files);
    }

    // A MIDI drag lights every row and imports as one undo step, wherever it lands.
    ASSERT_TRUE (panel->isInterestedInFileDrag (midiDrag));
    panel->fileDragEnter (midiDrag, 0, 0);
    for (auto& v : panel->trackViews)
        EXPECT_TRUE (v->dropHighlight);
    // The point (3, 3) lies in the strip above the rows, where an audio drop that had never been
    // over a row would load nothing.
    panel->filesDropped (midiDrag, 3, 3);
    EXPECT_TRUE (track (1).getSteps()[0].active);
    EXPECT_EQ (undoSteps(), 1);
}
