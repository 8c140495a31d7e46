/*
 * Drives the editor's scale popup with clicks and checks its layout, marks, colours and the scale
 * ids it leaves on the tracks. The usual path is to give the tracks known ids, set the selected
 * track, open the popup, click scale buttons, then trigger SELECT or CLOSE and settle before
 * reading results. A click writes to one preview track at once; SELECT lets the choice stand, on
 * all tracks when the selection is 0, and CLOSE puts the old scale back. Selections count tracks
 * from 1, while track() and scaleOf() count from 0. The fade helper is tested on a bare component.
 */
#include "TQPickerFixture.h"

using namespace tqpickers;

namespace
{
struct ScalePopupFixture : EditorFixture
{
    TQScalePopup& popup()   { return editor->getScalePopup(); }

    std::uint16_t scaleOf (int t)   { return track (t).getDice().getPitchScale().id; }

    /** Track i starts with scale id 11 + i, so that a write to the wrong track shows. */
    void giveEachTrackItsOwnScale()
    {
        // Gives ids 11 to 18. The ids clicked in the tests that use this, such as 5, 9 or 30, lie
        // outside that range, so a new write can be told from a leftover.
        for (int i = 0; i < 8; ++i)
            track (i).getDice().setPitchScaleId ((std::uint16_t) (11 + i));
    }

    // Scale ids start at 1 and grid records at 0, so id 5 is the button of record 4. An id of 0
    // would ask for record -1.
    ScaleButton& buttonOf (std::uint16_t id)   { return popup().getGrid().getButton ((int) id - 1); }

    // Set the tracks' scales and the selection before calling this, since opening saves the
    // preview track's scale for CLOSE. A failed ASSERT returns from this helper, not from the test
    // that called it.
    void open()
    {
        editor->showScalePopup (true);
        ASSERT_TRUE (popup().isVisible());
    }

    /** Runs the queued hiding that follows SELECT and CLOSE. */
    void settle()   { ASSERT_TRUE (tqtest::deliverPostedCalls()); }
};
} // namespace

TEST_F (ScalePopupFixture, LayoutFollowsThePopupSize)
{
    // 1044 by 468 at 1024 by 768: content height A = 0.98 H - 0.04 W = 416.88.
    auto& p = popup();
    EXPECT_EQ (p.getBounds(), juce::Rectangle<int> (-10, 283, 1044, 468));
    EXPECT_EQ (p.getViewport().getBounds(), juce::Rectangle<int> (42, 21, 960, 354));
    // The grid is taller than the viewport (425 against 354), so it scrolls vertically, and its
    // 941 of 960 pixels leave room for the 5 pixel scroll bar.
    EXPECT_EQ (p.getGrid().getBounds(), juce::Rectangle<int> (0, 0, 941, 425));
    EXPECT_EQ (p.getViewport().getScrollBarThickness(), 5);

    // The button row: y round (T + 0.38 B), height round (0.44 B); SELECT and CLOSE take the
    // last two of six columns with gaps of grid width / 100.
    auto& select = p.getSelectButton();
    auto& close = p.getCloseButton();
    // With T the viewport's bottom, 21 + 354 = 375, and B the height left, 416.88 - 354 = 62.88, y
    // is 375 + 23.9, rounded to 399, and the height is 27.7, rounded to 28.
    EXPECT_EQ (select.getY(), 399);
    EXPECT_EQ (select.getHeight(), 28);
    EXPECT_EQ (close.getY(), 399);
    EXPECT_NEAR (close.getRight(), 42 + 941, 1);
    EXPECT_NEAR (close.getX() - select.getRight(), 9, 1);
    // Six columns share the grid width less five gaps of 9: (941 - 45) / 6 = 149.3. The tolerance
    // of 1 absorbs the rounding of edges to whole pixels.
    EXPECT_NEAR (select.getWidth(), (941 - 5 * 9) / 6.0, 1);
    EXPECT_EQ (close.getWidth(), select.getWidth());
}

TEST_F (ScalePopupFixture, TheGridReadsChromaticMajorMinorBluesAndHasTwelveRows)
{
    auto& grid = popup().getGrid();
    juce::StringArray firstRow;

    // cellOfRecord() maps a record to its cell, so the inner loop searches for the record shown in
    // each cell. This reads the names in screen order, which need not be record order.
    for (int cell = 0; cell < 6; ++cell)
        for (int p = 0; p < ScaleGrid::numScales; ++p)
            if (ScaleGrid::cellOfRecord (p) == cell)
                firstRow.add (grid.getButton (p).getButtonText());

    EXPECT_EQ (firstRow.joinIntoString (","), "Chromatic,Major,Minor,Blues,Dorian,Mixolydian");

    // Every row but the last holds six buttons, side by side at one height.
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ (grid.getButton (p).getY(), grid.getButton (0).getY()) << p;

    // Eleven full rows take records 0 to 65, so record 66 stands alone at the left of the twelfth
    // row, and its bottom must meet the grid's bottom.
    auto& last = grid.getButton (66);
    EXPECT_EQ (last.getX(), grid.getButton (0).getX());
    EXPECT_GT (last.getY(), grid.getButton (65).getY());
    EXPECT_EQ (grid.getButton (60).getY(), grid.getButton (65).getY());
    EXPECT_NEAR (last.getBottom(), grid.getHeight(), 1);
}

// Each table row is one full visit to the popup. The expected ids are for tracks 0 to 7 after it
// has closed, and they start from 11 to 18 again in each pass.
TEST_F (ScalePopupFixture, PreviewSelectAndCloseFollowTheSelectedTrack)
{
    enum Action { select, close, doubleClickIt };

    struct Row
    {
        const char* what;
        // 0 stands for all tracks, 1 to 8 for a single one.
        std::uint8_t selected;
        // Scale ids clicked in order. With two of them, CLOSE must go back to the id from before
        // opening, not to the first click: after 7 and 40 on track 3 the result is 13.
        std::vector<std::uint16_t> clicks;
        Action action;
        std::array<std::uint16_t, 8> expected;
    };

    const Row rows[] = {
        { "all: a click previews on track 1 only, SELECT writes all", 0, { 5 }, select, { 5, 5, 5, 5, 5, 5, 5, 5 } },
        { "all: SELECT without a click still writes all", 0, {}, select, { 11, 11, 11, 11, 11, 11, 11, 11 } },
        { "all: CLOSE restores track 1", 0, { 5, 6 }, close, { 11, 12, 13, 14, 15, 16, 17, 18 } },
        { "one: SELECT keeps the preview", 3, { 7 }, select, { 11, 12, 7, 14, 15, 16, 17, 18 } },
        { "one: SELECT without a click writes nothing", 3, {}, select, { 11, 12, 13, 14, 15, 16, 17, 18 } },
        { "one: CLOSE restores it", 3, { 7, 40 }, close, { 11, 12, 13, 14, 15, 16, 17, 18 } },
        { "one: a double click previews and selects", 6, { 44 }, doubleClickIt, { 11, 12, 13, 14, 15, 44, 17, 18 } },
    };

    for (auto& row : rows)
    {
        // Has to come before open(), as the popup would otherwise save the scale left by the
        // previous row and CLOSE would restore that.
        giveEachTrackItsOwnScale();
        manager.setSelectedTrack (row.selected);
        open();

        // Selection 3 previews on index 2. Selection 0 would give -1 and is raised to 0, so with
        // all tracks selected the preview sounds on the first one.
        const auto previewTrack = juce::jmax (0, (int) row.selected - 1);

        for (auto id : row.clicks)
        {
            if (row.action == doubleClickIt)
            {
                // A double click both previews and selects, so the popup is already closing and
                // the checks made after a single click do not apply.
                doubleClick (buttonOf (id));
                break;
            }

            click (buttonOf (id));
            EXPECT_EQ (scaleOf (previewTrack), id) << row.what;
            EXPECT_EQ (popup().getPendingScaleId(), id) << row.what;

            // Holds with all tracks selected too: until SELECT, a click may change the preview
            // track alone.
            for (int i = 0; i < 8; ++i)
                if (i != previewTrack)
                    EXPECT_EQ (scaleOf (i), 11 + i) << row.what << " track " << i;
        }

        // doubleClickIt takes neither branch, because the double click has already done the work
        // of SELECT.
        if (row.action == select)
            popup().getSelectButton().triggerClick();
        else if (row.action == close)
            popup().getCloseButton().triggerClick();

        // triggerClick() only posts the click, so neither the track writes nor the hiding can be
        // checked before the queue has been delivered.
        settle();
        EXPECT_FALSE (popup().isVisible()) << row.what;

        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (scaleOf (i), row.expected[(size_t) i]) << row.what << " track " << i;
    }
}

// CLOSE has to restore the track that was previewed, not the one selected at that moment. Taking
// the current selection would leave id 9 on index 1 and could overwrite index 4.
TEST_F (ScalePopupFixture, CloseRestoresTheTrackThePreviewChangedWhenTheSelectionMoved)
{
    giveEachTrackItsOwnScale();
    manager.setSelectedTrack (2);
    open();

    click (buttonOf (9));
    EXPECT_EQ (scaleOf (1), 9);

    // The user picks another track while the popup is open: CLOSE puts track 2 back and
    // leaves track 5 as it was.
    manager.setSelectedTrack (5);
    popup().getCloseButton().triggerClick();
    settle();

    EXPECT_EQ (scaleOf (1), 12);
    EXPECT_EQ (scaleOf (4), 15);
}

// The second click previews on the newly selected track, index 4. SELECT keeps id 30 there, while
// index 1 must be back at 12 although nobody pressed CLOSE.
TEST_F (ScalePopupFixture, SelectAfterTheSelectionMovedLeavesNoPreviewBehind)
{
    giveEachTrackItsOwnScale();
    manager.setSelectedTrack (2);
    open();
    click (buttonOf (9));

    manager.setSelectedTrack (5);
    click (buttonOf (30));
    popup().getSelectButton().triggerClick();
    settle();

    EXPECT_EQ (scaleOf (4), 30);
    EXPECT_EQ (scaleOf (1), 12);
}

TEST_F (ScalePopupFixture, ADragOfMoreThanATenthOfTheButtonScrollsAndPicksNothing)
{
    giveEachTrackItsOwnScale();
    manager.setSelectedTrack (1);
    open();

    auto& b = buttonOf (20);
    // A tenth of the height, cut to whole pixels: a button 34 high gives 3. A drag of 4.5 is then
    // beyond the limit even without its fraction, while a drag of exactly 3 still counts as a
    // click.
    const auto limit = (float) (int) ((float) b.getHeight() * 0.1f);

    // The scrolling drag runs first, while the track still has id 11, so a scale picked by mistake
    // would show.
    pressAndDrag (b, limit + 1.5f);
    EXPECT_EQ (scaleOf (0), 11);
    EXPECT_FALSE (b.getToggleState());

    pressAndDrag (b, limit);
    EXPECT_EQ (scaleOf (0), 20);
    EXPECT_TRUE (b.getToggleState());
}

TEST_F (ScalePopupFixture, PreparingMarksThePreviewTracksScaleAndScrollsToIt)
{
    struct Row { std::uint16_t id; bool scrolled; };

    // Id 62 lies near the bottom and must scroll the view; id 3 comes after it to show that the
    // next opening scrolls back to the top.
    for (auto row : { Row { 1, false }, Row { 62, true }, Row { 3, false } })
    {
        track (0).getDice().setPitchScaleId (row.id);
        manager.setSelectedTrack (0);
        editor->showScalePopup (true);

        auto& grid = popup().getGrid();
        EXPECT_EQ (grid.getMarkedRecord(), row.id - 1);
        EXPECT_EQ (popup().getSavedScaleId(), row.id);
        EXPECT_EQ (popup().getPendingScaleId(), row.id);

        const auto maxY = grid.getHeight() - popup().getViewport().getViewHeight();
        // The marked button goes to the top of the view unless the grid ends first. At the size
        // tested above the furthest position is 425 - 354 = 71, so id 62 stops there.
        const auto wanted = juce::jmin (maxY, grid.getButton (row.id - 1).getY());
        EXPECT_EQ (popup().getViewport().getViewPositionY(), wanted) << row.id;
        EXPECT_EQ (popup().getViewport().getViewPositionY() > 0, row.scrolled) << row.id;

        editor->showScalePopup (false);
    }

    // A scale id that no record has leaves the dice's scale, and so the marks, as they were.
    track (0).getDice().setPitchScaleId (200);
    editor->showScalePopup (true);
    // Record 2 belongs to id 3, the scale set by the last pass of the loop.
    EXPECT_EQ (popup().getGrid().getMarkedRecord(), 2);
}

TEST_F (ScalePopupFixture, TheRegisteredScaleButtonOpensThePopupAndSelectTurnsItOff)
{
    // Held by pointer so that the test can destroy it while the editor, which was given its raw
    // address, lives on.
    auto scaleButton = std::make_unique<juce::TextButton> ("SCALE");
    scaleButton->setClickingTogglesState (true);
    editor->addAndMakeVisible (*scaleButton);
    editor->setScaleButton (scaleButton.get());

    // Like every button of the editor, the scale button ends a running preview.
    struct Stops : tqk::SamplePlayer::Listener
    {
        void playbackStopped (juce::String) override   { ++count; }
        int count = 0;
    } stops;

    auto& preview = manager.getPreviewPlayer();
    preview.addListener (&stops);

    // A click arrives asynchronously: each is waited for.
    const auto clickScale = [&] (bool opens)
    {
        const auto stopsBefore = stops.count;
        scaleButton->triggerClick();
        // Waits for both effects, the changed visibility and a further playbackStopped(), as
        // either may arrive first.
        EXPECT_TRUE (tqtest::runMessageLoopUntil ([&] { return popup().isVisible() == opens && stops.count > stopsBefore; }));
    };

    track (0).getDice().setPitchScaleId (4);
    clickScale (true);
    EXPECT_TRUE (popup().isVisible());
    EXPECT_EQ (popup().getGrid().getMarkedRecord(), 3);

    popup().getSelectButton().triggerClick();
    settle();
    EXPECT_FALSE (popup().isVisible());
    // The toggle state must follow the popup. Were the button still on, the next click would
    // switch it off and ask to hide the popup instead of opening it.
    EXPECT_FALSE (scaleButton->getToggleState());

    clickScale (true);
    EXPECT_TRUE (popup().isVisible());
    clickScale (false);
    EXPECT_FALSE (popup().isVisible());
    // The listener is a local object and the player belongs to the manager, so it has to be
    // removed before the test returns.
    preview.removeListener (&stops);

    // The button may go before the editor.
    scaleButton.reset();
    editor->showScalePopup (true);
    popup().getCloseButton().triggerClick();
    settle();
    EXPECT_FALSE (popup().isVisible());
}

TEST_F (ScalePopupFixture, NoUndoStepIsRecorded)
{
    auto& actions = manager.getActionManager();
    // Compared with the state before the popup was used, so steps recorded during setup do not
    // matter.
    const auto couldUndo = actions.canUndo(), couldRedo = actions.canRedo();

    manager.setSelectedTrack (0);
    open();
    click (buttonOf (8));
    popup().getSelectButton().triggerClick();
    settle();

    // Index 3 is not the preview track, so id 8 here shows that SELECT really wrote to all tracks
    // before the undo state is checked.
    EXPECT_EQ (scaleOf (3), 8);
    EXPECT_EQ (actions.canUndo(), couldUndo);
    EXPECT_EQ (actions.canRedo(), couldRedo);
}

TEST_F (ScalePopupFixture, ColoursOfTheBodyAndTheMarkedScale)
{
    track (0).getDice().setPitchScaleId (3);
    manager.setSelectedTrack (1);
    open();

    auto& p = popup();
    // The snapshot covers the popup's local bounds at scale 1, so a point converted to popup
    // coordinates is also the pixel to read.
    auto inPopup = [&p] (juce::Component& c, int dx, int dy)
    {
        return p.getLocalPoint (&c, juce::Point<int> (dx, dy));
    };

    auto& on = buttonOf (3);
    auto& off = buttonOf (1);
    const auto onBg = inPopup (on, 6, 3), offBg = inPopup (off, 6, 3);
    // Four pixels under the viewport, at y 379 for the default layout, which is above the button
    // row at 399 and so shows the bare body.
    const auto body = juce::Point<int> (p.getWidth() / 2, p.getViewport().getBottom() + 4);
    const auto select = inPopup (p.getSelectButton(), 6, 3);

    const auto snapshot = p.createComponentSnapshot (p.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (hex (snapshot.getPixelAt (onBg.x, onBg.y)), "FF45303F");
    EXPECT_EQ (hex (snapshot.getPixelAt (offBg.x, offBg.y)), "FF343548");
    EXPECT_EQ (hex (snapshot.getPixelAt (body.x, body.y)), "FF252533");
    EXPECT_EQ (hex (snapshot.getPixelAt (select.x, select.y)), "FF343548");
}

TEST (ShowWithFade, FadesInWhatIsHiddenOrHalfTransparentAndLeavesTheRest)
{
    juce::Component c;
    c.setBounds (0, 0, 10, 10);

    // A null component is accepted and ignored.
    showWithFade (nullptr);

    c.setVisible (true);
    showWithFade (&c);
    EXPECT_FLOAT_EQ (c.getAlpha(), 1.0f);

    c.setAlpha (0.5f);
    showWithFade (&c);
    // The fade starts from 0 rather than from the 0.5 it found. The value can be read here because
    // no message loop has run since the call.
    EXPECT_FLOAT_EQ (c.getAlpha(), 0.0f);
    EXPECT_TRUE (c.isVisible());
    EXPECT_TRUE (tqtest::runMessageLoopUntil ([&c] { return c.getAlpha() == 1.0f; }, 2000));

    c.setVisible (false);
    showWithFade (&c);
    EXPECT_TRUE (c.isVisible());
    EXPECT_TRUE (tqtest::runMessageLoopUntil ([&c] { return c.getAlpha() == 1.0f; }, 2000));
    // The animator is shared through the Desktop and outlives c, so no animation may be left for
    // later tests.
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
}

TEST_F (ScalePopupFixture, ThePitchLanesScaleButtonOpensItForTheSelectedTrack)
{
    giveEachTrackItsOwnScale();
    manager.setSelectedTrack (4);
    manager.setSequencerMode (TQSequencerMode::pitch);

    auto& scaleButton = *editor->getSequencerPanel().strip->pitchScaleComponent->scaleButton;
    scaleButton.triggerClick();
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return popup().isVisible(); }));
    // Selection 4 is index 3, which was given 11 + 3 = 14, the scale of record 13.
    EXPECT_EQ (popup().getSavedScaleId(), 14);
    EXPECT_EQ (popup().getGrid().getMarkedRecord(), 13);

    click (buttonOf (2));
    popup().getSelectButton().triggerClick();
    settle();

    EXPECT_FALSE (popup().isVisible());
    EXPECT_FALSE (scaleButton.getToggleState());
    EXPECT_EQ (scaleOf (3), 2);
}
