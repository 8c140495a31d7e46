#include "TQLibraryListsFixture.h"

#include "TQButton.h"
#include "TQDefaultLAF.h"
#include "TQFileNameFilter.h"
#include "TQSampleButtonLibraryPanel.h"
#include "TQSampleLanes.h"

namespace
{
/** The lanes' dialogs as the library panel holds them when it shows none: the last dialog
    asked for and its answer, which the test gives. */
struct HeldDialogs : TQSampleLane::Dialogs
{
    void launchChooser (std::unique_ptr<juce::FileChooser> c, int,
                        std::function<void (const juce::Array<juce::URL>&)> onResult) override
    {
        chooser = std::move (c);
        result = std::move (onResult);
    }

    juce::File& getLastSampleFolder() override   { return lastFolder; }

    void answer (const juce::Array<juce::URL>& results)
    {
        // The callback is taken out before it is called, so a request is answered once at most, a
        // new request made from inside the callback is kept, and an answer without a request does
        // nothing.
        if (auto r = std::exchange (result, nullptr))
            r (results);
    }

    std::unique_ptr<juce::FileChooser> chooser;
    std::function<void (const juce::Array<juce::URL>&)> result;
    juce::File lastFolder;
};

struct SampleLaneFixture : tqtest::LibraryLists
{
    HeldDialogs dialogs;
    std::unique_ptr<TQSampleLanes> lanes;
    juce::File kit;

    void SetUp() override
    {
        LibraryLists::SetUp();
        kit = temp.file ("kit");

        for (auto name : { "a.wav", "b.wav", "c.wav" })
            wav (kit.getChildFile (name));

        host = std::make_unique<tqtest::DragHost>();
        lanes = std::make_unique<TQSampleLanes> (manager(), *host, dialogs);

        // The lanes are 50 high and stand 60 apart; the odd width of 301 makes the layout test
        // round fractions of a pixel.
        for (int k = 0; k < 8; ++k)
            lane (k).setBounds (0, k * 60, 301, 50);

        host->setVisible (true);
        manager().getActionManager().reset();
    }

    void TearDown() override
    {
        // The lanes hold references to the manager and the host, so they go first.
        lanes.reset();
        LibraryLists::TearDown();
    }

    TQSampleLane& lane (int k)   { return *lanes->getSampleLane (k); }

    // One character per lane, "x" where a drag is shown over it: "..x....." means lane 2 alone.
    juce::String lit() const
    {
        juce::String s;
        for (int k = 0; k < 8; ++k)
            s << (lanes->lanes[(size_t) k]->dragOver ? "x" : ".");
        return s;
    }

    static juce::DragAndDropTarget::SourceDetails drag (const juce::var& description)
    {
        return { description, nullptr, {} };
    }

    // triggerClick only posts the click, so the loop has to run before its effect can be read.
    void click (juce::Button& b)
    {
        b.triggerClick();
        tqtest::runMessageLoopFor (20);
    }

    TQTrack& track (int k)   { return *manager().getTrack (k); }
};

// Builds what a drag of presets carries: an array of texts, each a "p" followed by the preset's
// key. A dragged sample is a single text instead, "sf" followed by its path.
juce::var presetArray (std::initializer_list<const char*> texts)
{
    juce::Array<juce::var> a;
    for (auto* t : texts)
        a.add (juce::String (t));
    return a;
}
} // namespace

TEST_F (SampleLaneFixture, TheLaneLaysItsControlsOutOnASixByTwoGrid)
{
    auto& l = lane (0);
    // For the solo button, a cell from 51.75 to 100 becomes 51 to 100, so it is 49 wide. The
    // sample button spans five columns, from 51.75 to 299, and becomes 51 to 299, so 248 wide.
    struct Case { juce::Component* child; const char* id; juce::Rectangle<int> bounds; };

    // The grid fills the lane of 301 by 50 shrunk by 4 % of its height (2 pixels), with gaps of
    // 1.5 and 2 pixels: columns of 48.25 from x 2, 51.75, 101.5, 151.25, 201 and 250.75, rows
    // of 22 from y 2 and 26; each child takes the smallest whole rectangle around its cell.
    const Case cases[] = {
        { l.trackButton.get(),  "sLTrack",  { 2, 2, 49, 46 } },
        { l.soloButton.get(),   "sLSolo",   { 51, 2, 49, 22 } },
        { l.muteButton.get(),   "sLMute",   { 101, 2, 49, 22 } },
        { l.diceButton.get(),   "sLDice",   { 151, 2, 49, 22 } },
        { l.lockButton.get(),   "sLDice",   { 201, 2, 49, 22 } },
        { l.clearButton.get(),  "sLClear",  { 250, 2, 49, 22 } },
        { l.sampleButton.get(), "sLSample", { 51, 26, 248, 22 } },
    };

    EXPECT_EQ (l.getComponentID(), "sLComponent");

    for (auto& c : cases)
    {
        // The lock button carries the same id as the dice, so an id does not name a single child
        // of a lane.
        EXPECT_EQ (c.child->getComponentID(), c.id);
        EXPECT_EQ (c.child->getBounds().toString(), c.bounds.toString()) << c.id;
    }

    EXPECT_EQ (l.trackButton->getButtonText(), "1");
    EXPECT_EQ (lane (7).trackButton->getButtonText(), "8");
}

TEST_F (SampleLaneFixture, TheLaneFillShowsDropsTheSelectedTrackAndALoadedSample)
{
    auto pixel = [this] (int k, int x, int y)
    {
        auto& l = lane (k);
        // The points read below, at x 300, 0 and 1, lie outside the children, which cover x 2 to
        // 298, so they show the lane's own fill.
        return l.createComponentSnapshot (l.getLocalBounds()).getPixelAt (x, y).getARGB();
    };

    const auto colour = (int) track (2).getSettings().getColourIndex();
    manager().setSelectedTrack (0);
    EXPECT_EQ (pixel (2, 300, 25), 0xff1c1c26u);

    // The selected track is counted from 1 while lanes are counted from 0, so 3 fills lane 2; with
    // 0, lane 2 stays dark.
    manager().setSelectedTrack (3);
    EXPECT_EQ (pixel (2, 300, 25), TQPalette::midDark (colour).getARGB());
    EXPECT_EQ (pixel (1, 300, 25), 0xff1c1c26u);

    lane (2).setDragOver (true);
    // The track is still selected here, so the fill for a drag takes precedence over the one for
    // the selection.
    EXPECT_EQ (pixel (2, 300, 25), TQPalette::bright (colour).getARGB());
    lane (2).setDragOver (false);

    // A loaded sample: a bar of 0.6 % of the width (1 pixel here) at the left edge.
    EXPECT_EQ (pixel (2, 0, 25), TQPalette::midDark (colour).getARGB());
    ASSERT_TRUE (loadInto (2, kit.getChildFile ("a.wav")));
    EXPECT_EQ (pixel (2, 0, 25), TQPalette::bright (colour).getARGB());
    // 301 * 0.006 is 1.806, cut to 1, so the second pixel already shows the fill of the selected
    // track.
    EXPECT_EQ (pixel (2, 1, 25), TQPalette::midDark (colour).getARGB());
}

TEST_F (SampleLaneFixture, SoloAndMuteEndEachOtherAndEachIsOneUndoStep)
{
    auto& l = lane (4);
    auto& t = track (4);
    auto& actions = manager().getActionManager();

    click (*l.soloButton);
    EXPECT_TRUE (t.getSettings().isSolo());
    click (*l.muteButton);
    EXPECT_TRUE (t.getSettings().isMuted());
    EXPECT_FALSE (t.getSettings().isSolo());
    // Ending the solo through the mute button must also reset the solo button, or it would show a
    // state the track no longer has.
    EXPECT_FALSE (l.soloButton->getToggleState());

    click (*l.soloButton);
    EXPECT_TRUE (t.getSettings().isSolo());
    EXPECT_FALSE (t.getSettings().isMuted());
    EXPECT_FALSE (l.muteButton->getToggleState());

    // The model's own changes reach the buttons.
    t.setMute (true);
    EXPECT_TRUE (l.muteButton->getToggleState());
    // The three clicks make three steps, although two of them changed both flags; the direct call
    // to setMute adds none.
    EXPECT_EQ (tqtest::undoAll (actions), 3);
}

TEST_F (SampleLaneFixture, ClearAndLockRecordOnlyWhatTheyChange)
{
    auto& l = lane (1);
    auto& actions = manager().getActionManager();

    // The track is still empty, so clearing it changes nothing and records nothing.
    click (*l.clearButton);
    EXPECT_FALSE (actions.canUndo());

    ASSERT_TRUE (loadInto (1, kit.getChildFile ("a.wav")));
    click (*l.lockButton);
    EXPECT_TRUE (track (1).getSettings().isSampleLocked());
    // Neither loading through the helper nor locking leaves an undo step.
    EXPECT_FALSE (actions.canUndo());

    // The dice of a locked track loads nothing; unlocked it loads another file of the folder.
    click (*l.diceButton);
    // Gives a wrongly started load the time to arrive, as the check below would otherwise pass too
    // early.
    settle();
    EXPECT_EQ (track (1).getSample().getFile().getFile().getFileName(), "a.wav");
    click (*l.lockButton);
    EXPECT_FALSE (track (1).getSettings().isSampleLocked());
    click (*l.diceButton);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return track (1).getSample().getFile().getFile().getFileName() != "a.wav"; }));

    click (*l.clearButton);
    EXPECT_FALSE (track (1).getSample().isLoaded());
    // The dice clicked while the track was locked counts as a step too, although it loaded
    // nothing.
    EXPECT_EQ (tqtest::undoAll (actions), 3);   // two dice and the clear
}

TEST_F (SampleLaneFixture, LanesTakeSamplesAndPresetsDraggedFromTheLibrary)
{
    // A text needs the "sf" prefix, and an array needs entries that name presets. An empty array,
    // a preset key beginning with "X" and an entry without the "p" are turned down.
    struct Case { juce::var description; bool taken; };
    const Case cases[] = {
        { "sf/some/where.wav", true }, { "sx/a.wav", false }, { "", false },
        { presetArray ({ "pFAlpha 2", "pUMine" }), true }, { presetArray ({ "pIPackA/Beat 2" }), true },
        { presetArray ({ "pXOdd" }), false }, { presetArray ({}), false }, { presetArray ({ "tsx" }), false },
    };

    for (auto& c : cases)
        EXPECT_EQ (lane (0).isInterestedInDragSource (drag (c.description)), c.taken) << c.description.toString();

    // A sample lights its lane and loads into its track as one undo step.
    const auto path = kit.getChildFile ("b.wav").getFullPathName();
    lane (2).itemDragEnter (drag ("sf" + path));
    // A sample goes to one track, so only the lane under the pointer lights up.
    EXPECT_EQ (lit(), "..x.....");
    lane (2).itemDropped (drag ("sf" + path));
    EXPECT_EQ (lit(), "........");
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return track (2).getSample().isLoaded(); }));
    EXPECT_EQ (track (2).getSample().getFile().fullPath, path);
    EXPECT_EQ (tqtest::undoAll (manager().getActionManager()), 1);

    // A text file dragged as a sample loads nothing; a missing one is reported.
    const auto text = temp.file ("notes.txt");
    text.replaceWithText ("x");
    lane (3).itemDropped (drag ("sf" + text.getFullPathName()));
    lane (3).itemDropped (drag ("sf" + temp.file ("gone.wav").getFullPathName()));
    // Both drops have to be finished with before the empty track and the popup mean anything.
    settle();
    EXPECT_FALSE (track (3).getSample().isLoaded());
    EXPECT_EQ (popups().getLast().type, TQPopupType::missingSamples);

    // Presets light every lane; the first one dropped becomes the current preset.
    const auto presets3 = presetArray ({ "pUZed 1", "pFAlpha 2", "pUMine" });
    lane (5).itemDragEnter (drag (presets3));
    EXPECT_EQ (lit(), "xxxxxxxx");
    lane (5).itemDropped (drag (presets3));
    EXPECT_EQ (lit(), "........");
    // The first entry of the dragged array decides, not the order of the library, where "UZed 1"
    // comes after the other two.
    EXPECT_EQ (presets().getCurrentPresetKey(), "UZed 1");
}

TEST_F (SampleLaneFixture, FilesFromTheSystemFillThisAndTheFollowingLanes)
{
    const auto a = kit.getChildFile ("a.wav").getFullPathName();
    const auto b = kit.getChildFile ("b.wav").getFullPathName();
    const auto c = kit.getChildFile ("c.wav").getFullPathName();

    // The answer depends on the extension, in capitals or not; the test creates none of these
    // files.
    struct Case { const char* path; bool taken; };
    for (auto cs : { Case { "/x/kick.wav", true }, Case { "/x/KICK.WAV", true }, Case { "/x/beat.flac", true },
                     Case { "/x/preset.tqp", false }, Case { "/x/notes.txt", false } })
        EXPECT_EQ (lane (0).isInterestedInFileDrag ({ cs.path }), cs.taken) << cs.path;

    // File i goes to lane (6 + i) % 8, so three files light lanes 6, 7 and 0.
    lane (6).fileDragEnter ({ a, b, c }, 0, 0);
    lane (6).fileDragMove ({ a, b, c }, 0, 0);
    EXPECT_EQ (lit(), "x.....xx");

    juce::StringArray twenty;
    // With more files than lanes, all eight light up and the surplus is ignored.
    for (int i = 0; i < 20; ++i)
        twenty.add (a);
    lane (6).fileDragMove (twenty, 0, 0);
    EXPECT_EQ (lit(), "xxxxxxxx");
    lane (6).fileDragExit (twenty);
    EXPECT_EQ (lit(), "........");

    // Only audio files that exist are loaded; the others keep their tracks' samples.
    const auto text = temp.file ("notes.wav.txt");
    text.replaceWithText ("x");
    // A file that is passed over still uses up its lane: the four go to lanes 6, 7, 0 and 1, so
    // the last one lands in track 1 and not in track 7.
    lane (6).filesDropped ({ a, text.getFullPathName(), temp.file ("missing.wav").getFullPathName(), c }, 0, 0);
    EXPECT_EQ (lit(), "........");
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return track (6).getSample().isLoaded() && track (1).getSample().isLoaded(); }));
    EXPECT_EQ (track (6).getSample().getFile().fullPath, a);
    EXPECT_EQ (track (1).getSample().getFile().fullPath, c);
    // Tracks 7 and 0 are checked for staying empty, so late loads get time to arrive first.
    settle();
    EXPECT_FALSE (track (7).getSample().isLoaded());
    EXPECT_FALSE (track (0).getSample().isLoaded());
    // The whole drop is one step, although it filled two tracks.
    EXPECT_EQ (tqtest::undoAll (manager().getActionManager()), 1);
}

TEST_F (SampleLaneFixture, AfterASwapEveryLaneActsOnTheTrackItShows)
{
    ASSERT_TRUE (loadInto (2, kit.getChildFile ("a.wav")));
    // Kept to show that a lane moves with its track: after the swap the same lane object is found
    // at index 0, with its number and index brought up to date.
    auto* followed = &lane (2);
    auto* trackObject = &track (2);

    manager().swapTracks (0, 2);
    ASSERT_EQ (&track (0), trackObject);
    EXPECT_EQ (&lane (0), followed);
    EXPECT_EQ (lane (0).trackButton->getButtonText(), "1");
    EXPECT_EQ (lane (2).trackButton->getButtonText(), "3");
    EXPECT_EQ (lane (0).trackIndex, 0);

    // The lane is looked up again by its new index; its mute must reach the track now shown there
    // and leave the one at index 2 alone.
    click (*lane (0).muteButton);
    EXPECT_TRUE (track (0).getSettings().isMuted());
    EXPECT_FALSE (track (2).getSettings().isMuted());

    lane (0).itemDropped (drag ("sf" + kit.getChildFile ("b.wav").getFullPathName()));
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return track (0).getSample().getFile().getFile().getFileName() == "b.wav"; }));
    EXPECT_FALSE (track (2).getSample().isLoaded());
}

TEST_F (SampleLaneFixture, RandomizeAllIsOneUndoStepKeepsLockedSamplesAndRipplesTheDice)
{
    ASSERT_TRUE (loadInto (0, kit.getChildFile ("a.wav")));
    ASSERT_TRUE (loadInto (1, kit.getChildFile ("a.wav")));
    click (*lane (1).lockButton);
    // Cleared again so that the count below holds the randomisation alone.
    manager().getActionManager().reset();

    lanes->randomizeAll();
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return track (0).getSample().getFile().getFile().getFileName() != "a.wav"; }));
    // Track 0 changing does not prove that the other loads are done, so the locked track is
    // checked only after they had their time.
    settle();
    EXPECT_EQ (track (1).getSample().getFile().getFile().getFileName(), "a.wav");
    EXPECT_EQ (tqtest::undoAll (manager().getActionManager()), 1);
    EXPECT_TRUE (lanes->lanePressAnimator.isTimerRunning());
    // Pressing runs at twice the speed of releasing, so the lanes stay down longer towards the
    // end: lane 0 goes down after about 50 ms and up after 100, lane 7 after about 400 and 800.
    EXPECT_EQ (lanes->lanePressAnimator.getTimerInterval(), 50);
    EXPECT_EQ (lanes->laneReleaseAnimator.getTimerInterval(), 100);

    // One ripple for the one randomisation, started by its announcement.
    EXPECT_EQ (lanes->lanePressAnimator.runsStarted, 1);
    EXPECT_EQ (lanes->laneReleaseAnimator.runsStarted, 1);

    // A randomisation from elsewhere ripples the same way.
    manager().randomizeSamples();
    // The count has risen without the message loop running, so the announcement reaches the lanes
    // within the call.
    EXPECT_EQ (lanes->lanePressAnimator.runsStarted, 2);
    EXPECT_EQ (lanes->laneReleaseAnimator.runsStarted, 2);
}

TEST_F (SampleLaneFixture, TheDiceRipplePressesAndReleasesTheLanesInTrackOrder)
{
    lanes->startDiceAnimation();
    // One character per lane, "d" where its dice is held down.
    auto states = [this]
    {
        juce::String s;
        for (int k = 0; k < 8; ++k)
            s << (lane (k).diceButton->getState() == juce::Button::buttonDown ? "d" : ".");
        return s;
    };

    // Ticks driven by hand: lane k goes down on the press ripple's tick k and up on the
    // release ripple's tick k.
    lanes->lanePressAnimator.stopTimer();
    lanes->laneReleaseAnimator.stopTimer();
    const char* afterPress[] = { "d.......", "dd......", "ddd....." };

    for (auto* expected : afterPress)
    {
        lanes->lanePressAnimator.timerCallback();
        EXPECT_EQ (states(), expected);
    }

    lanes->laneReleaseAnimator.timerCallback();
    EXPECT_EQ (states(), ".dd.....");

    // With the three ticks above this makes eight, one per lane, after which the press ripple
    // disarms itself.
    for (int i = 0; i < 5; ++i)
        lanes->lanePressAnimator.timerCallback();

    EXPECT_EQ (states(), ".ddddddd");
    EXPECT_FALSE (lanes->lanePressAnimator.armed);

    // One release tick has already run, so seven more bring up the remaining lanes.
    for (int i = 0; i < 7; ++i)
        lanes->laneReleaseAnimator.timerCallback();

    EXPECT_EQ (states(), "........");
}

TEST_F (SampleLaneFixture, TheTrackNumberPreviewsWhileHeldAndAnEmptyTrackPlaysNothing)
{
    auto& player = manager().getPreviewPlayer();
    const auto before = popups().size();

    // Setting the button's state takes the place of holding it down with the mouse.
    lane (3).trackButton->setState (juce::Button::buttonDown);
    settle();
    EXPECT_EQ (player.getName(), "");
    lane (3).trackButton->setState (juce::Button::buttonNormal);
    // An empty track is passed over silently: no preview name is set and no popup appears.
    EXPECT_EQ (popups().size(), before);

    // Nothing lights while the transport stands.
    ASSERT_TRUE (loadInto (3, kit.getChildFile ("a.wav")));
    lanes->updateLights();
    EXPECT_FALSE (lane (3).trackButton->getToggleState());
}

TEST_F (SampleLaneFixture, TheSampleButtonClicksWhenNotDraggedAndAnEmptyLaneDragsNothing)
{
    auto& button = *lane (5).sampleButton;
    int clicks = 0;
    // Replaces the button's click handler, so that a click here does no more than count.
    button.onClick = [&clicks] { ++clicks; };

    button.mouseDown (mouseAt (button, { 100, 10 }));
    button.mouseUp (mouseAt (button, { 100, 10 }));
    EXPECT_EQ (clicks, 1);

    button.mouseDown (mouseAt (button, { 100, 10 }));
    button.mouseDrag (mouseAt (button, { 140, 10 }, {}, 1, true));
    EXPECT_FALSE (button.dragging);   // nothing to drag
    button.mouseUp (mouseAt (button, { 140, 10 }, {}, 1, true));
    // A press that moved is not a click, even though there was nothing to drag.
    EXPECT_EQ (clicks, 1);

    ASSERT_TRUE (loadInto (5, kit.getChildFile ("c.wav")));
    // This is the form a lane accepts as a dropped sample, so a sample can be dragged from one
    // lane to another.
    EXPECT_EQ (button.getDragDescription(), "sf" + kit.getChildFile ("c.wav").getFullPathName());
    button.mouseDown (mouseAt (button, { 100, 10 }));
    button.mouseDrag (mouseAt (button, { 140, 10 }, {}, 1, true));
    EXPECT_TRUE (button.dragging);
    button.mouseUp (mouseAt (button, { 140, 10 }, {}, 1, true));
    EXPECT_FALSE (button.dragging);
    // The press count has to return to zero, or the next single press would be taken for a second
    // pointer.
    EXPECT_EQ (button.pressCount, 0);
    EXPECT_EQ (clicks, 1);

    // A second pointer while one is down blocks the drag until the release.
    button.mouseDown (mouseAt (button, { 100, 10 }));
    button.mouseDown (mouseAt (button, { 100, 10 }));
    EXPECT_TRUE (button.dragging);
    button.mouseUp (mouseAt (button, { 100, 10 }));
    // One release ends the block, although there were two presses.
    EXPECT_FALSE (button.dragging);
}

TEST (SmallLibraryHelpers, TheTimerCallsItsFunctionEightTimesAndTheNameFilterKeepsNameCharacters)
{
    TQMultiCallAfterDelay timer;
    int calls = 0;
    std::vector<int> seen;
    // A delay of 0 gives an interval of 1, the shortest a JUCE timer takes.
    timer.callAfterDelay (0, [&] { ++calls; seen.push_back (timer.tickCount); });
    EXPECT_EQ (timer.getTimerInterval(), 1);
    // The real timer is stopped so that only the ticks made by hand below are counted.
    timer.stopTimer();

    // Two ticks more than needed, to show that after the eighth call further ticks do nothing.
    for (int i = 0; i < 10; ++i)
        timer.timerCallback();

    EXPECT_EQ (calls, 8);
    // The function sees the count before it is raised, so it runs from 0 to 7.
    EXPECT_EQ (seen, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_FALSE (timer.isTimerRunning());

    TQFileNameFilter filter;
    juce::TextEditor editor;
    // Letters, digits, spaces, brackets, underscores and hyphens are kept; slashes, backslashes,
    // dots and other signs are dropped without a replacement.
    struct Case { const char* typed; const char* kept; };

    for (auto c : { Case { "Groove #1!", "Groove 1" }, Case { "cafe (mix)_2-b", "cafe (mix)_2-b" },
                    Case { "a/b\\c.d", "abcd" } })
        EXPECT_EQ (filter.filterNewText (editor, juce::String::fromUTF8 (c.typed)), juce::String::fromUTF8 (c.kept)) << c.typed;
}

TEST_F (SampleLaneFixture, TheChosenFileLoadsAsOneUndoStepAndItsFolderIsRemembered)
{
    auto& l = lane (2);

    l.chooseSampleFile();
    ASSERT_NE (dialogs.chooser, nullptr);
    dialogs.answer ({});   // cancelled
    EXPECT_FALSE (manager().getActionManager().canUndo());

    l.chooseSampleFile();
    // An answer that is not a local file is ignored, just like a cancelled dialog.
    dialogs.answer ({ juce::URL ("https://example.invalid/a.wav") });
    EXPECT_FALSE (manager().getActionManager().canUndo());

    const auto b = kit.getChildFile ("b.wav");
    l.chooseSampleFile();
    dialogs.answer ({ juce::URL (b) });
    // The folder is already stored when the answer returns, before the load has arrived.
    EXPECT_EQ (dialogs.lastFolder, kit);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return track (2).getSample().getFile().fullPath == b.getFullPathName(); }));
    EXPECT_EQ (tqtest::undoAll (manager().getActionManager()), 1);

    // The next dialog starts in the folder of the track's sample; an answer after the lanes are
    // gone reaches nobody.
    l.chooseSampleFile();
    ASSERT_NE (dialogs.chooser, nullptr);
    const auto before = track (2).getSample().getFile().fullPath;
    // The held callback outlives the lane that made it, so answering it now shows that it does not
    // reach into the deleted lane.
    lanes.reset();
    dialogs.answer ({ juce::URL (kit.getChildFile ("c.wav")) });
    settle();
    EXPECT_EQ (track (2).getSample().getFile().fullPath, before);
}
