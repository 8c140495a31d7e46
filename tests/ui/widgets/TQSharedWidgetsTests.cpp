/*
 * Drives the shared widgets as a user would and checks their values, callbacks, undo steps, layout
 * and painted pixels. The fixture supplies a processor, its manager and a window; a test puts a
 * widget in the window, hands it mouse events built by hand, and reads the outcome from getters or
 * from a rendered snapshot. Mouse handlers called this way act at once, but button clicks and the
 * text editor's keys are posted, so those tests run the message loop before they check. Widgets
 * made within one test share the manager's undo ring, so loops that look at it empty it between
 * rounds.
 */
#include "TQActiveToggle.h"
#include "TQAudioFixtures.h"
#include "TQComboBoxLAF.h"
#include "TQDefaultLAF.h"
#include "TQDesktopWindow.h"
#include "TQDiceSliderLAF.h"
#include "TQExtraPanelButtonLAF.h"
#include "TQFadeComponent.h"
#include "TQMasterLevels.h"
#include "TQMessageLoop.h"
#include "TQMidiDevicesTabsLAF.h"
#include "TQMidiMappingComboLAF.h"
#include "TQRunMode.h"
#include "TQMidiToggle.h"
#include "TQProcessor.h"
#include "TQRangeBar.h"
#include "TQScaleComboLAF.h"
#include "TQSequencerSlider.h"
#include "TQSimpleStepper.h"
#include "TQStepper.h"
#include "TQTrack.h"
#include "TQUndoRing.h"
#include "TQVolumeMeterView.h"
#include "TQZoomRangeBar.h"
#include "TQJoiningThread.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
/** A real processor and a window on the desktop that the widgets under test live in. */
struct WidgetFixture : ::testing::Test
{
    // The order of these three members matters: manager refers into processor, so processor must
    // be built before it, and window, declared last, is destroyed first.
    TQProcessor processor { false };
    TQManager& manager = processor.getManager();
    tqtest::DesktopWindow window { 600, 200 };

    // The test keeps ownership of the widget, since addAndMakeVisible only links it to the window.
    // Tests that need a second widget in view set its bounds themselves, clear of this top-left
    // spot.
    void place (juce::Component& c, int w, int h)
    {
        window.addAndMakeVisible (c);
        c.setBounds (0, 0, w, h);
    }

    /** How many steps the undo ring walks back (undoes them). */
    int undoDepth()   { return tqtest::undoAll (manager.getActionManager()); }

    // Builds a left-button event to pass straight to a handler, with c as both the component hit
    // and the originator. Both points are relative to c. A drag needs the two of them, because
    // JUCE takes the distance moved as pos minus downPos.
    static juce::MouseEvent event (juce::Component& c, juce::Point<float> pos, juce::Point<float> downPos, int clicks = 1)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        return juce::MouseEvent (source, pos, juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0, &c, &c,
                                 juce::Time::getCurrentTime(), downPos, juce::Time::getCurrentTime(), clicks, false);
    }

    // The press position equals the position here, so the event carries no drag distance. The
    // range bar tests use it even for drags, as their expectations depend on where the pointer is
    // and not on how far it came.
    static juce::MouseEvent event (juce::Component& c, juce::Point<float> pos, int clicks = 1)
    {
        return event (c, pos, pos, clicks);
    }

    // Renders c afresh with its children, without waiting for a repaint. A spot that nothing
    // painted reads 0x00000000, which is how the tests recognise rounded corners, missing tracks
    // and absent bars.
    static juce::uint32 pixel (juce::Component& c, int x, int y)
    {
        return c.createComponentSnapshot (c.getLocalBounds()).getPixelAt (x, y).getARGB();
    }
};

/** The master readings a meter is given, set by the test. */
struct FixedLevels : TQMasterLevels
{
    // The meter reads these through the overrides, so a test can change them after handing over
    // the pointer. The object has to outlive the meter, which is why the tests declare it first.
    float left = 0.0f, right = 0.0f;
    float getMasterPeakLeft() const noexcept override    { return left; }
    float getMasterPeakRight() const noexcept override   { return right; }
};
} // namespace

//==============================================================================
TEST_F (WidgetFixture, StepperDragsScaleByTheRangeOverTwiceTheWidth)
{
    // A drag of d pixels adds (hi - lo) x d / (2 x width), rounded, to the starting value.
    // Vertical drags divide by the width too: 10 pixels up give 100 x 10 / (2 x 50) = 10, whereas
    // the height of 20 would give 25.
    struct Row { int lo, hi, width; bool horizontal; float dx, dy; int expected; };
    const Row rows[] = {
        { 0, 100, 50, true, 1.0f, 0.0f, 1 },       // 100 x 1 / 100
        { 1, 32, 64, true, 8.0f, 0.0f, 3 },        // 31 x 8 / 128 = 1.94, rounded 2
        { 1, 32, 64, true, -200.0f, 0.0f, 1 },     // past the start stays at the start
        { 0, 100, 50, true, 500.0f, 0.0f, 100 },   // past the end stays at the end
        { 0, 100, 50, false, 0.0f, -10.0f, 10 },   // vertical: upwards is positive
        { 0, 100, 50, false, 0.0f, 10.0f, 0 },
        { 0, 100, 50, false, 30.0f, 0.0f, 0 },     // vertical ignores sideways moves
    };

    for (auto& r : rows)
    {
        TQStepper stepper (manager, { r.lo, r.hi }, true, 2, "0123456789");
        stepper.horizontalDrag = r.horizontal;
        place (stepper, r.width, 20);
        std::vector<int> changes;
        stepper.onValueChange = [&] (int v) { changes.push_back (v); };

        const juce::Point<float> down (10.0f, 10.0f), to (10.0f + r.dx, 10.0f + r.dy);
        stepper.mouseDown (event (stepper, down));
        EXPECT_TRUE (stepper.isDragging());
        stepper.mouseDrag (event (stepper, to, down));
        stepper.mouseUp (event (stepper, to, down));

        EXPECT_EQ (stepper.getValue(), r.expected) << r.lo << ".." << r.hi << " d " << r.dx << "," << r.dy;
        // A new stepper stands at the low end of its range. A row that is expected to end there
        // has changed nothing and must stay silent; the other rows call back once for their single
        // mouseDrag.
        EXPECT_EQ (changes.size(), r.expected != r.lo ? 1u : 0u);
        EXPECT_FALSE (stepper.isDragging());
        window.removeChildComponent (&stepper);
    }
}

TEST_F (WidgetFixture, AStepperDragIsOneUndoStepAndANoChangeDragNone)
{
    TQStepper stepper (manager, { 0, 100 }, false);
    place (stepper, 50, 20);
    const juce::Point<float> down (10.0f, 10.0f);

    // A drag that never changes the value opens nothing; its mouse-up closes nothing.
    stepper.mouseDown (event (stepper, down));
    stepper.mouseUp (event (stepper, down));
    EXPECT_FALSE (manager.getActionManager().canUndo());

    // With a range of 100 over 2 x 50 pixels, one pixel is one value, so the drags pass through 2,
    // 5 and 9. These three changes have to end up in one undo step that the mouse-up closes.
    stepper.mouseDown (event (stepper, down));
    for (float dx : { 2.0f, 5.0f, 9.0f })
        stepper.mouseDrag (event (stepper, down.translated (dx, 0.0f), down));
    stepper.mouseUp (event (stepper, down.translated (9.0f, 0.0f), down));

    EXPECT_EQ (stepper.getValue(), 9);
    // Counting undoes the steps, so the value is checked before this line and not after it.
    EXPECT_EQ (undoDepth(), 1);
}

TEST_F (WidgetFixture, TypedValuesAreClampedLimitedAndOneUndoStepEach)
{
    struct Row { int lo, hi; const char* typed; int expected; };
    const Row rows[] = {
        { 0, 100, "99", 99 },
        { 0, 100, "100", 10 },    // two characters at most: 100 is reached only by dragging
        { 0, 50, "99", 50 },
        { 5, 50, "x", 5 },        // no digits: 0, brought into the range
        { 0, 50, "7a", 7 },       // the filter keeps only digits
    };

    for (auto& r : rows)
    {
        TQStepper stepper (manager, { r.lo, r.hi }, true, 2, "0123456789");
        place (stepper, 60, 24);
        // Starting one above the low end makes each typed result a real change. In the "x" row the
        // value goes from 6 to 5; from 5 it would not move, and the single callback and undo step
        // expected below would have nothing to report.
        stepper.setValue (r.lo + 1, false);
        int calls = 0;
        stepper.onValueChange = [&] (int) { ++calls; };

        stepper.mouseDoubleClick (event (stepper, { 10.0f, 10.0f }, 2));
        auto* editor = stepper.getTextEditor();
        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (editor->isVisible());
        EXPECT_EQ (editor->getText(), juce::String (r.lo + 1));
        tqtest::runMessageLoopFor (20);   // the shown text settles before the user types

        // The typed text has to replace the number on show. Without the selection, the limit of
        // two characters would leave room for only one digit beside the initial "1".
        editor->selectAll();
        // insertTextAtCaret runs the text through the editor's input filter, as typing does, so
        // the length limit and the digits-only rule apply here.
        editor->insertTextAtCaret (r.typed);
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        tqtest::settleUntil ([&] { return ! (editor->isVisible()); });   // the editor posts its return key

        EXPECT_FALSE (editor->isVisible());
        EXPECT_EQ (stepper.getValue(), r.expected) << r.typed;
        EXPECT_EQ (calls, 1);
        EXPECT_EQ (undoDepth(), 1) << r.typed;
        window.removeChildComponent (&stepper);
    }
}

TEST_F (WidgetFixture, EscapeKeepsTheValueAndAPressElsewhereCommits)
{
    TQStepper stepper (manager, { 0, 100 }, true, 2, "0123456789");
    juce::Component other;
    place (stepper, 60, 24);
    window.addAndMakeVisible (other);
    other.setBounds (100, 0, 50, 50);
    stepper.setValue (20, false);

    stepper.mouseDoubleClick (event (stepper, { 10.0f, 10.0f }, 2));
    tqtest::runMessageLoopFor (20);
    // The pointer is fetched once and used again after the second double-click, so this test
    // relies on the stepper hiding its editor and keeping the object between edits.
    auto* editor = stepper.getTextEditor();
    editor->selectAll();
    editor->insertTextAtCaret ("42");
    editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    tqtest::settleUntil ([&] { return ! (editor->isVisible()); });
    EXPECT_FALSE (editor->isVisible());
    EXPECT_EQ (stepper.getValue(), 20);

    // The stepper hears presses on other components as a global mouse listener.
    stepper.mouseDoubleClick (event (stepper, { 10.0f, 10.0f }, 2));
    tqtest::runMessageLoopFor (20);
    editor->selectAll();
    editor->insertTextAtCaret ("42");
    // The event names the other component but goes to the stepper's handler, which is how a global
    // mouse listener receives it. The commit happens inside this call: no message loop runs before
    // the checks, unlike after the return and escape keys.
    stepper.mouseDown (event (other, { 5.0f, 5.0f }));
    EXPECT_FALSE (editor->isVisible());
    EXPECT_EQ (stepper.getValue(), 42);
}

TEST_F (WidgetFixture, SetValueStoresAsGivenAndSetRangeClampsOnce)
{
    TQStepper stepper (manager, { 0, 100 }, false);
    std::vector<int> changes;
    stepper.onValueChange = [&] (int v) { changes.push_back (v); };

    // setValue does not bring the value into the range, so 500 stays although the range ends at
    // 100. Passing false keeps the callback silent.
    stepper.setValue (500, false);
    EXPECT_EQ (stepper.getValue(), 500);
    EXPECT_TRUE (changes.empty());

    // The value goes 60, then 40, then 30, with one callback for each change. The last range, 0 to
    // 90, already contains 30, so it neither moves the value nor reports anything, and the earlier
    // 60 does not come back.
    stepper.setValue (60, true);
    stepper.setRange ({ 0, 40 });
    stepper.setRange ({ 0, 30 });
    stepper.setRange ({ 0, 90 });
    EXPECT_EQ (changes, (std::vector<int> { 60, 40, 30 }));
    EXPECT_EQ (stepper.getValue(), 30);
}

TEST_F (WidgetFixture, StepperTextAndBoxArePaintedFromTheirSettings)
{
    TQStepper stepper (manager, { 0, 100 }, false);
    stepper.backgroundColour = juce::Colour (0xff4e506c);
    stepper.cornerSizePercent = 50.0f;
    place (stepper, 80, 40);

    EXPECT_EQ (pixel (stepper, 40, 3), 0xff4e506cu);   // inside the box, above the text
    EXPECT_EQ (pixel (stepper, 1, 1), 0x00000000u);    // outside the rounded corner

    // A component counts as disabled when its parent is, so the stepper itself is left untouched.
    // Half of 255 is 127.5, painted as 0x80. Only the alpha byte is compared, which keeps rounding
    // in the colour channels out of the check.
    window.setEnabled (false);
    EXPECT_EQ (pixel (stepper, 40, 3) >> 24, 0x80u);   // a disabled parent halves the box's alpha
    window.setEnabled (true);

    stepper.drawBackground = false;
    EXPECT_EQ (pixel (stepper, 40, 3), 0x00000000u);
}

//==============================================================================
TEST_F (WidgetFixture, SimpleStepperArrowsStepWithinTheNoteRange)
{
    TQSimpleStepper stepper;
    place (stepper, 100, 20);
    EXPECT_EQ (stepper.slider.getValue(), 2.0);

    // Without a change function the arrows do nothing.
    stepper.rightArrow.triggerClick();
    tqtest::settleUntil ([&] { return (stepper.slider.getValue()) == (2.0); });
    EXPECT_EQ (stepper.slider.getValue(), 2.0);

    int calls = 0, sliderCalls = 0;
    // Two counters tell the paths apart: an arrow that moves the value reports through
    // onArrowChange, while the slider's own callback must stay quiet.
    stepper.onArrowChange = [&] { ++calls; };
    stepper.slider.onValueChange = [&] { ++sliderCalls; };

    struct Row { double start; bool right; double expected; int calls; };
    // The arrows step by one and stop at 0 and 127. A press that cannot move the value does not
    // call back either.
    const Row rows[] = { { 60, true, 61, 1 }, { 60, false, 59, 1 }, { 127, true, 127, 0 }, { 0, false, 0, 0 } };

    for (auto& r : rows)
    {
        calls = 0;
        stepper.slider.setValue (r.start, juce::dontSendNotification);
        (r.right ? stepper.rightArrow : stepper.leftArrow).triggerClick();
        tqtest::settleUntil ([&] { return (stepper.slider.getValue()) == (r.expected); });
        EXPECT_EQ (stepper.slider.getValue(), r.expected);
        EXPECT_EQ (calls, r.calls);
    }

    // This counter is not reset per row, so it covers every arrow press above. Code that needs to
    // know about arrow steps has to use onArrowChange and not the slider.
    EXPECT_EQ (sliderCalls, 0);
}

TEST_F (WidgetFixture, SimpleStepperShowsNoteNamesAndLaysOutItsParts)
{
    struct Note { int n; const char* text; };
    // The name comes from n % 12 and the octave is n / 12 - 2. For 127 that is 10 - 2 = 8 with
    // remainder 7, hence G8; for 37 it is 3 - 2 = 1 with remainder 1, hence C#1. Numbers outside 0
    // to 127 give an empty text.
    for (auto& note : { Note { 60, "C3" }, Note { 0, "C-2" }, Note { 127, "G8" }, Note { 37, "C#1" }, Note { 128, "" }, Note { -1, "" } })
        EXPECT_EQ (TQSimpleStepper::noteText (note.n), juce::String (note.text)) << note.n;

    TQSimpleStepper stepper;
    EXPECT_EQ (stepper.slider.getTextFromValue (60.0), "C3");
    // This is the way back from name to number: (1 + 2) x 12 = 36.
    EXPECT_EQ (stepper.slider.getValueFromText ("C1"), 36.0);

    stepper.setSize (200, 30);
    EXPECT_EQ (stepper.slider.getBounds(), juce::Rectangle<int> (95, 0, 30, 30));   // (200 - 30) / 2 + 10
    // The arrows mirror each other, as 157 + 43 reaches the full width of 200. The slider is not
    // centred between them: its middle is at 110, ten pixels right of the component's.
    EXPECT_EQ (stepper.rightArrow.getBounds(), juce::Rectangle<int> (157, 0, 43, 30));
    EXPECT_EQ (stepper.leftArrow.getBounds(), juce::Rectangle<int> (0, 0, 43, 30));
    EXPECT_EQ (stepper.rightArrow.imageMarginPercent, 40.0f);
}

//==============================================================================
namespace
{
// Writes each callback down as text, so one comparison covers which callbacks came, in what order
// and with what values. A std::uint8_t is promoted to int on its way into juce::String and so
// appears as a number, not as a character.
struct RangeRecorder : TQRangeBar::Listener
{
    juce::StringArray calls;
    void rangeBarStartChanged (std::uint8_t s) override          { calls.add ("start " + juce::String (s)); }
    void rangeBarEndChanged (std::uint8_t e) override            { calls.add ("end " + juce::String (e)); }
    void rangeBarMoved (std::uint8_t s, std::uint8_t e) override { calls.add ("moved " + juce::String (s) + " " + juce::String (e)); }
};
} // namespace

TEST_F (WidgetFixture, RangeBarDragsFollowTheHandles)
{
    // 320 pixels for 32 cells: cell i spans 10 i to 10 i + 10; the handle zones are 10 wide.
    struct Step { char kind; int x; };   // d down, m drag, u up
    // A null calls entry means that only the final range is compared, which spares the long
    // cell-by-cell row its list of moves. An empty string is a real expectation: no callback at
    // all.
    struct Row { bool zoom; int start, end; std::vector<Step> steps; int expStart, expEnd; const char* calls; };

    // In the first row, 215 lies in cell 21, so the press alone already moves the end and the drag
    // to 235 takes it on to 23. In the cell-by-cell row, eleven moves lead from 10..20 to 21..31
    // at x = 260, and the twelfth changes nothing. In the zoom row, 125 is cell 41, past the end
    // at 40, and the start stays at 30.
    const std::vector<Row> rows = {
        { false, 10, 20, { { 'd', 215 }, { 'm', 235 }, { 'u', 235 } }, 10, 23, "end 21,end 23" },
        { false, 10, 20, { { 'd', 101 }, { 'm', 200 }, { 'm', 255 } }, 20, 20, "start 20" },   // not past the end
        { false, 10, 20, { { 'd', 150 }, { 'm', 300 } }, 10, 31, "moved 10 31" },     // one jump of 15 cells right
        { false, 10, 20, { { 'd', 150 }, { 'm', 0 } }, 0, 10, "moved 0 10" },         // one jump of 15 cells left
        { false, 10, 20, { { 'd', 150 }, { 'm', 160 }, { 'm', 170 }, { 'm', 180 }, { 'm', 190 }, { 'm', 200 },
                           { 'm', 210 }, { 'm', 220 }, { 'm', 230 }, { 'm', 240 }, { 'm', 250 }, { 'm', 260 },
                           { 'm', 270 } }, 21, 31, nullptr },                          // cell by cell stops at 21..31
        { false, 10, 20, { { 'd', 50 } }, 5, 20, "start 5" },                          // a press left of the range
        { true, 30, 40, { { 'd', 91 }, { 'm', 125 } }, 30, 40, "" },                  // zoom keeps two cells apart
    };

    for (size_t k = 0; k < rows.size(); ++k)
    {
        auto& r = rows[k];
        TQRangeBar bar (manager, r.zoom);
        place (bar, r.zoom ? 300 : 320, 20);   // zoom: 100 cells of 3 pixels
        bar.setRange ((std::uint8_t) r.start, (std::uint8_t) r.end, false);
        RangeRecorder rec;
        // The recorder is declared after the bar and is destroyed before it, so it has to be taken
        // off the bar again within the same round.
        bar.addListener (&rec);

        for (auto& s : r.steps)
        {
            const juce::Point<float> p ((float) s.x, 10.0f);
            if (s.kind == 'd') bar.mouseDown (event (bar, p));
            if (s.kind == 'm') bar.mouseDrag (event (bar, p));
            if (s.kind == 'u') bar.mouseUp (event (bar, p));
        }

        EXPECT_EQ ((int) bar.getRangeStart(), r.expStart) << "row " << k;
        EXPECT_EQ ((int) bar.getRangeEnd(), r.expEnd) << "row " << k;

        if (r.calls != nullptr)
            EXPECT_EQ (rec.calls.joinIntoString (","), juce::String (r.calls)) << "row " << k;

        // Every row but the first stops in the middle of a drag. This release ends it before the
        // bar goes away, and it comes after the comparisons so that nothing it might report is
        // counted.
        bar.mouseUp (event (bar, { 0.0f, 10.0f }));
        bar.removeListener (&rec);
        window.removeChildComponent (&bar);
    }
}

TEST_F (WidgetFixture, RangeBarEdgeCasesOfItsSetters)
{
    TQRangeBar seq (manager, false), zoom (manager, true);
    EXPECT_EQ ((int) seq.getRangeEnd(), 31);
    EXPECT_EQ ((int) zoom.getRangeEnd(), 99);

    // A zoom range keeps at least two cells, so asking for 5..5 pulls the start down to 4. The
    // play range below accepts a single cell.
    zoom.setRange (5, 5, false);
    EXPECT_EQ ((int) zoom.getRangeStart(), 4);
    EXPECT_EQ ((int) zoom.getRangeEnd(), 5);

    seq.setRange (5, 5, false);
    EXPECT_EQ ((int) seq.getRangeStart(), 5);
    EXPECT_EQ ((int) seq.getRangeEnd(), 5);

    seq.setRange (0, 31, false);
    // The start cannot go past the end: 40 is cut to 31.
    seq.setRangeStart (40);
    EXPECT_EQ ((int) seq.getRangeStart(), 31);

    // Triplet mode leaves the play range 24 cells, numbered 0 to 23, so the same request for 0..31
    // now ends at 23. The zoom bar keeps its 100 cells whatever the track's mode.
    manager.getTrack (0)->setTripletMode (true);
    EXPECT_EQ (seq.getCellCount(), 24);
    seq.setRange (0, 31, false);
    EXPECT_EQ ((int) seq.getRangeEnd(), 23);
    EXPECT_EQ (zoom.getCellCount(), 100);

    EXPECT_EQ (seq.getFirstStepMarker().getComponentID(), "First Step");
    EXPECT_EQ (seq.getLastStepMarker().getComponentID(), "Last Step");
    EXPECT_FALSE (seq.getFirstStepMarker().isVisible());
}

TEST_F (WidgetFixture, ADoubleClickResetsTheRangeAndReportsOnce)
{
    struct Row { bool zoom; int expectedEnd; };

    for (auto r : { Row { false, 31 }, Row { true, 99 } })
    {
        TQRangeBar bar (manager, r.zoom);
        place (bar, 320, 20);
        // Both ends begin away from their limits, so the reset has to move both and still report a
        // single "moved" in place of a start and an end call.
        bar.setRange (3, 9, false);
        RangeRecorder rec;
        bar.addListener (&rec);

        bar.mouseDoubleClick (event (bar, { 60.0f, 10.0f }, 2));
        EXPECT_EQ ((int) bar.getRangeStart(), 0);
        EXPECT_EQ ((int) bar.getRangeEnd(), r.expectedEnd);
        EXPECT_EQ (rec.calls, juce::StringArray ("moved 0 " + juce::String (r.expectedEnd)));
        bar.removeListener (&rec);
        window.removeChildComponent (&bar);
        // The animator belongs to the desktop and is shared between rounds. Passing true puts
        // whatever is still moving at its final bounds, so no animation runs on into the next
        // round.
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
    }
}

TEST_F (WidgetFixture, OnlyThePlayRangeOpensUndoActions)
{
    for (bool zoom : { false, true })
    {
        TQRangeBar bar (manager, zoom);
        place (bar, 300, 20);
        bar.setRange (0, 5, false);
        // The press lands right of the range and takes the end along. On the zoom bar a cell is 3
        // pixels wide, so the press is in cell 50 and the drag in cell 53.
        bar.mouseDown (event (bar, { 150.0f, 10.0f }));
        bar.mouseDrag (event (bar, { 160.0f, 10.0f }));
        bar.mouseUp (event (bar, { 160.0f, 10.0f }));
        EXPECT_GT ((int) bar.getRangeEnd(), 5);   // the press moved the end, the drag followed
        EXPECT_EQ (manager.getActionManager().canUndo(), ! zoom) << zoom;
        // Called for its effect, not its count: the play range goes first and leaves a step
        // behind, which would make canUndo() true for the zoom bar in the next round.
        undoDepth();
        window.removeChildComponent (&bar);
    }
}

TEST_F (WidgetFixture, ZoomButtonsDarkenUnderTheMouse)
{
    TQZoomRangeBar zoom (manager);
    place (zoom, 400, 30);

    for (auto* b : { &zoom.minusButton, &zoom.plusButton })
    {
        // Samples the middle of the button two pixels below its top edge. Each call renders again,
        // so it shows the state set just before.
        auto shape = [b]
        {
            return b->createComponentSnapshot (b->getLocalBounds(), true).getPixelAt (b->getWidth() / 2, 2).getARGB();
        };

        // The state is set directly because no real mouse pointer hovers over the button in a
        // test.
        b->setState (juce::Button::buttonNormal);
        EXPECT_EQ (shape(), 0xff5a5c7cu);
        b->setState (juce::Button::buttonOver);
        EXPECT_EQ (shape(), 0xff3b3c53u);
        b->setState (juce::Button::buttonNormal);
    }
}

TEST_F (WidgetFixture, ZoomButtonsWidenAndNarrowTheWindow)
{
    TQZoomRangeBar zoom (manager);
    place (zoom, 400, 30);
    auto& bar = zoom.getRangeBar();
    RangeRecorder rec;
    bar.addListener (&rec);

    struct Row { int s, e; bool plus; int expS, expE; int calls; };
    // Each press moves both ends by one cell where it can, so 10..20 widens to 9..21. An end
    // already at its limit stays, so 0..98 becomes 0..99. Narrowing 10..12 from both sides would
    // leave one cell, so only the end moves, and 10..11 cannot shrink further. Presses without
    // effect do not call back.
    const Row rows[] = { { 10, 12, false, 10, 11, 1 }, { 10, 11, false, 10, 11, 0 }, { 0, 98, true, 0, 99, 1 },
                         { 0, 99, true, 0, 99, 0 }, { 10, 20, true, 9, 21, 1 } };

    for (auto& r : rows)
    {
        rec.calls.clear();
        bar.setRange ((std::uint8_t) r.s, (std::uint8_t) r.e, false);
        (r.plus ? zoom.plusButton : zoom.minusButton).triggerClick();
        tqtest::settleUntil ([&] { return ((int) bar.getRangeStart()) == (r.expS); });
        EXPECT_EQ ((int) bar.getRangeStart(), r.expS) << r.s << ".." << r.e;
        EXPECT_EQ ((int) bar.getRangeEnd(), r.expE) << r.s << ".." << r.e;
        EXPECT_EQ (rec.calls.size(), r.calls);
    }

    // The play range opens undo steps, but changing the zoom window with the buttons leaves the
    // ring empty after all the rows.
    EXPECT_FALSE (manager.getActionManager().canUndo());
    EXPECT_EQ (zoom.minusButton.getBounds(), juce::Rectangle<int> (1, 1, 12, 28));
    EXPECT_EQ (zoom.plusButton.getBounds(), juce::Rectangle<int> (387, 1, 12, 28));
    // The three parts fill the width of 400 with gaps of one pixel: 1 + 12 + 1 = 14 for the bar's
    // left edge, and 14 + 372 + 1 = 387 for the plus button.
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (14, 1, 372, 28));
    bar.removeListener (&rec);
}

TEST_F (WidgetFixture, RangeBarPaintsItsBandAndHandles)
{
    TQRangeBar bar (manager, false);
    place (bar, 320, 20);
    bar.setRange (10, 20, false);

    // Cells are 10 pixels wide, so the handles for 10..20 cover 100 to 110 and 200 to 210. The
    // probes hit the space left of the range, the start handle, the band between, the end handle,
    // and a point above the band that stays unpainted.
    struct Probe { int x, y; juce::uint32 colour; };
    for (auto p : { Probe { 50, 10, 0xff252533 }, Probe { 105, 10, 0xffff6e81 }, Probe { 150, 10, 0xff6c495f },
                    Probe { 205, 10, 0xffff6e81 }, Probe { 150, 2, 0x00000000 } })
        EXPECT_EQ (pixel (bar, p.x, p.y), p.colour) << p.x << "," << p.y;
}

//==============================================================================
TEST_F (WidgetFixture, ComboLooksPaintTheirBoxes)
{
    juce::ComboBox box;
    // Item ids start at 1 because juce::ComboBox uses 0 for no selection. The mapping look tells
    // three cases apart: nothing chosen is painted like a real mapping, and only "-" gets the dull
    // colour.
    box.addItem ("-", 1);
    box.addItem ("CC 7", 2);
    place (box, 120, 30);

    TQMidiMappingComboLAF mapping;
    box.setLookAndFeel (&mapping);
    EXPECT_EQ (pixel (box, 60, 3), 0xffff6e81u);          // nothing selected
    box.setSelectedId (1, juce::dontSendNotification);
    EXPECT_EQ (pixel (box, 60, 3), 0xff343548u);          // "-": no mapping
    box.setSelectedId (2, juce::dontSendNotification);
    EXPECT_EQ (pixel (box, 60, 3), 0xffff6e81u);

    TQComboBoxLAF plain;
    box.setLookAndFeel (&plain);
    EXPECT_EQ (pixel (box, 10, 3), 0xff3b3c53u);
    plain.boxColour = juce::Colour (0x00000000);
    box.repaint();
    EXPECT_EQ (pixel (box, 10, 3), 0x00000000u);          // only the arrow is drawn

    TQScaleComboLAF scale;
    box.setLookAndFeel (&scale);
    EXPECT_EQ (pixel (box, 60, 3), 0xff4e506cu);
    EXPECT_EQ (pixel (box, 1, 1), 0x00000000u);           // a pill
    // The looks are declared after the box and are destroyed before it, so the box has to let go
    // of the last one here.
    box.setLookAndFeel (nullptr);

    // The settings answer to both of their names.
    plain.fontPercent = 40;
    EXPECT_EQ (plain.fontSizePercent, 40);
    scale.menuStretchPercent = -10.0f;
    EXPECT_EQ (scale.menuMarginPercent, -10.0f);
}

TEST_F (WidgetFixture, ScaleMenuCellsUseTheirColours)
{
    TQScaleComboLAF look;
    // The look draws straight into this image, without opening a menu. The image has an alpha
    // channel and starts clear, so the margin around a cell can be checked as unpainted.
    juce::Image image (juce::Image::ARGB, 100, 40, true);
    juce::Graphics g (image);

    struct Row { bool highlighted, ticked; juce::Colour expected; };
    const Row rows[] = {
        { false, false, juce::Colour (0xff252533) },
        { false, true, juce::Colour (0xff343548) },
        { true, true, juce::Colour (0xff343548).brighter (0.05f) },
    };

    for (auto& r : rows)
    {
        // Clears the previous row's cell, which would otherwise still be there under the next one
        // and could hide a missing fill.
        image.clear (image.getBounds());
        look.drawPopupMenuItem (g, { 0, 0, 100, 40 }, false, true, r.highlighted, r.ticked, false, {}, {}, nullptr, nullptr);
        EXPECT_EQ (image.getPixelAt (50, 8).getARGB(), r.expected.getARGB());
        EXPECT_EQ (image.getPixelAt (2, 20).getARGB(), 0u);   // outside the cell
    }

    // brighter() divides each channel's distance from 255 by 1.05. For 0x34, which is 52, that
    // gives 255 - 203 / 1.05 = 61.7, cut to 61 or 0x3d. The literal ties down the highlighted row,
    // whose expected colour is computed by the same call.
    EXPECT_EQ (juce::Colour (0xff343548).brighter (0.05f).getARGB(), 0xff3d3e50u);
}

TEST_F (WidgetFixture, DeviceTabsShowIconsOrCaptions)
{
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    TQMidiDevicesTabsLAF look;
    bar.setLookAndFeel (&look);
    // The tabs get a transparent colour of their own, so any colour found in the pixels below
    // comes from the look.
    bar.addTab ("Fixed Notes Outputs", juce::Colours::transparentBlack, -1);
    bar.addTab ("Outputs", juce::Colours::transparentBlack, -1);
    place (bar, 400, 40);
    bar.setCurrentTabIndex (0);

    auto* first = bar.getTabButton (0);
    auto* second = bar.getTabButton (1);
    // The best width depends on how the program runs, so the expected number is chosen at run
    // time.
    EXPECT_EQ (look.getTabButtonBestWidth (*first, 40), isRunningStandalone() ? 126 : 160);
    EXPECT_EQ (pixel (*first, first->getWidth() / 2, 2), 0xff5d4053u);
    EXPECT_EQ (pixel (*first, 1, 1), 0x00000000u);     // the rounded top-left corner
    EXPECT_EQ (pixel (*second, second->getWidth() / 2, 2), 0x00000000u);

    // Selecting the second tab moves the fill to it. The same corner pixel that was clear on the
    // first tab is painted here, because only the first tab has its top-left corner rounded.
    bar.setCurrentTabIndex (1);
    EXPECT_EQ (pixel (*second, 1, 1), 0xff5d4053u);    // later tabs fill their whole area
    // The look is destroyed before the bar, so it is taken off first. The button and slider looks
    // in the next test need the same care.
    bar.setLookAndFeel (nullptr);
}

TEST_F (WidgetFixture, PanelButtonAndSliderLooksPaintTheirColours)
{
    juce::TextButton button ("GO");
    TQExtraPanelButtonLAF look;
    look.offColour = juce::Colour (0xff101020);
    look.onColour = juce::Colour (0xff203040);
    button.setLookAndFeel (&look);
    place (button, 100, 30);

    EXPECT_EQ (pixel (button, 50, 2), 0xff101020u);
    // The look picks its colour from the toggle state, and the state is changed without a
    // notification because only the painting matters here.
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (pixel (button, 50, 2), 0xff203040u);
    EXPECT_EQ (pixel (button, 1, 1), 0x00000000u);
    EXPECT_EQ (look.cornerPercent, 50.0f);
    button.setLookAndFeel (nullptr);

    juce::Slider slider (juce::Slider::LinearBarVertical, juce::Slider::TextBoxBelow);
    TQDiceSliderLAF sliderLook;
    sliderLook.roundedTrack = true;
    slider.setLookAndFeel (&sliderLook);
    place (slider, 80, 30);
    EXPECT_EQ (pixel (slider, 40, 1), 0xff22233cu);
    EXPECT_EQ (pixel (slider, 1, 1), 0x00000000u);
    // Switching the track off changes what is painted at the same pixel: the colour found above
    // gives way to nothing.
    sliderLook.roundedTrack = false;
    slider.repaint();
    EXPECT_EQ (pixel (slider, 40, 1), 0x00000000u);   // no track: the label alone shows the value
    slider.setLookAndFeel (nullptr);
}

//==============================================================================
TEST_F (WidgetFixture, TogglesFlipOnClicksAnywhereAndSwapCaptionColours)
{
    TQMidiToggle midi ("CC", "KEY");
    TQActiveToggle active;
    place (midi, 200, 40);
    window.addAndMakeVisible (active);
    active.setBounds (0, 50, 100, 40);

    // Layout: c = 100 - 12 = 88; the right caption from 100 + 14.
    EXPECT_EQ (midi.getLeftLabel().getBounds(), juce::Rectangle<int> (0, 0, 88, 40));
    EXPECT_EQ (midi.getRightLabel().getBounds(), juce::Rectangle<int> (114, 0, 86, 40));
    // The two captions of this toggle split the width of 100 evenly and leave no gap, unlike the
    // ones above, which leave 26 pixels between them.
    EXPECT_EQ (active.getOnLabel().getBounds(), juce::Rectangle<int> (0, 0, 50, 40));
    EXPECT_EQ (active.getOffLabel().getBounds(), juce::Rectangle<int> (50, 0, 50, 40));

    const juce::uint32 bright = 0xffebebeb, dull = 0xff9398b7;

    struct Item { juce::Button* button; juce::Label* left; juce::Label* right; };
    // Both toggles go through the same checks. The left caption stands for on and the right one
    // for off, whichever of the two classes the button belongs to.
    for (auto item : { Item { &midi, &midi.getLeftLabel(), &midi.getRightLabel() },
                       Item { &active, &active.getOnLabel(), &active.getOffLabel() } })
    {
        auto& b = *item.button;
        // The captions let clicks through to the button.
        EXPECT_EQ (b.getComponentAt (5, 20), &b);
        EXPECT_EQ (b.getComponentAt (b.getWidth() - 5, 20), &b);

        // The toggles start switched off, so the first click must turn them on and the second must
        // turn them off again.
        for (bool on : { true, false })
        {
            b.triggerClick();
            tqtest::settleUntil ([&] { return (b.getToggleState()) == (on); });
            EXPECT_EQ (b.getToggleState(), on);
            // The image itself is not used. Rendering runs the paint code, so caption colours that
            // are set while painting are up to date before they are read.
            b.createComponentSnapshot (b.getLocalBounds());
            EXPECT_EQ (item.left->findColour (juce::Label::textColourId).getARGB(), on ? bright : dull);
            EXPECT_EQ (item.right->findColour (juce::Label::textColourId).getARGB(), on ? dull : bright);
        }
    }
}

TEST_F (WidgetFixture, FadeAndSequencerSlidersLayOutCaptionAndStepper)
{
    // The caption shows the given name in capitals, while the label's component name keeps the
    // original spelling with "Label" added. Only the fade's stepper adds a percent sign to its
    // number.
    TQFadeComponent fade (manager, "Fade In", { 0, 100 });
    TQSequencerSlider swing (manager, "Swing", { 0, 100 });
    place (fade, 200, 40);
    window.addAndMakeVisible (swing);
    swing.setBounds (0, 50, 200, 40);

    EXPECT_EQ (fade.captionLabel.getText(), "FADE IN");
    EXPECT_EQ (fade.captionLabel.getName(), "Fade InLabel");
    EXPECT_EQ (swing.captionLabel.getText(), "SWING");
    fade.stepper.setValue (25, false);
    EXPECT_EQ (fade.stepper.textOf (fade.stepper.getValue()), "25%");
    EXPECT_EQ (swing.stepper.textOf (25), "25");
    // Both widgets switch their stepper to vertical dragging; a plain stepper reacts to sideways
    // drags unless told otherwise.
    EXPECT_FALSE (fade.stepper.horizontalDrag);
    EXPECT_FALSE (swing.stepper.horizontalDrag);
    ASSERT_NE (fade.stepper.getTextEditor(), nullptr);

    // c = 27, d = 146, s = 48
    EXPECT_EQ (fade.stepper.getBounds(), juce::Rectangle<int> (125, 0, 48, 40));
    // The caption ends where the stepper begins, 27 + 98 = 125, and the stepper ends at 125 + 48 =
    // 173, which is c + d.
    EXPECT_EQ (fade.captionLabel.getBounds(), juce::Rectangle<int> (27, 0, 98, 40));
    // c = 20, d = 160, e = 80, f = 8, g = 24
    EXPECT_EQ (swing.captionLabel.getBounds(), juce::Rectangle<int> (20, 8, 80, 24));
    // Here too the stepper begins at the caption's end, 20 + 80 = 100. Both are 24 high with 8
    // pixels above and below, which adds up to the height of 40.
    EXPECT_EQ (swing.stepper.getBounds(), juce::Rectangle<int> (100, 8, 72, 24));

    EXPECT_EQ (pixel (fade, 100, 2), 0xff3b3c53u);
    EXPECT_EQ (pixel (swing, 1, 1), 0xff343548u);
    // The probe is at the stepper's middle, 100 + 72 / 2 = 136, and one row below its top edge at
    // 8. The corner pixel before it shows the slider's own background.
    EXPECT_EQ (pixel (swing, 136, 9), 0xff4e506cu);   // the stepper's pill
}

//==============================================================================
TEST_F (WidgetFixture, MeterLevelsHalveTowardsTheReadingsWhileShowing)
{
    FixedLevels levels;
    TQVolumeMeterView meter (manager, TQVolumeMeterView::masterChannel, false);
    meter.setMasterLevels (&levels);
    place (meter, 50, 100);

    levels.left = 0.8f;
    meter.update();
    meter.update();
    EXPECT_FLOAT_EQ (meter.getLevelB(), 0.6f);   // left channel: 0.4, then 0.6
    // Level A follows the right channel and level B the left, so a silent right side leaves A at
    // zero.
    EXPECT_FLOAT_EQ (meter.getLevelA(), 0.0f);

    // A hard-panned source still shows its side: the right bar (left channel) stands.
    EXPECT_EQ (pixel (meter, 45, 99), 0xffc9ccdbu);
    EXPECT_EQ (pixel (meter, 45, 30), 0x00000000u);  // 60 of 100 pixels tall
    EXPECT_EQ (pixel (meter, 5, 99), 0x00000000u);

    // Hiding does not freeze the levels: the next update() sets both to zero, although the left
    // reading is still 0.8.
    meter.setVisible (false);
    meter.update();
    EXPECT_EQ (meter.getLevelA(), 0.0f);
    EXPECT_EQ (meter.getLevelB(), 0.0f);

    meter.setVisible (true);
    levels.right = 0.5f;
    // After being shown again, the bars climb from zero. The left reading is still 0.8, so B
    // becomes 0.4; had the old 0.6 survived, it would be 0.7.
    meter.update();
    EXPECT_FLOAT_EQ (meter.getLevelA(), 0.25f);
    EXPECT_FLOAT_EQ (meter.getLevelB(), 0.4f);
}

TEST_F (WidgetFixture, MeterTicksRepaintOnlyWhenTheBarsChange)
{
    FixedLevels levels;
    TQVolumeMeterView meter (manager, TQVolumeMeterView::masterChannel, false);
    meter.setMasterLevels (&levels);
    place (meter, 50, 100);

    // Counts the repaints asked for during the given number of ticks. Taking the difference leaves
    // out the ones from setting up and from earlier phases. The test calls update() itself and
    // does not run the message loop, so no timer adds ticks of its own.
    const auto repaintsAfterTicks = [&] (int ticks)
    {
        const int before = meter.getNumRepaintsAsked();

        for (int i = 0; i < ticks; ++i)
            meter.update();

        return meter.getNumRepaintsAsked() - before;
    };

    // Silence: nothing to show, tick after tick.
    EXPECT_EQ (repaintsAfterTicks (50), 0);

    // A level shows and rises tick by tick, then stands.
    levels.left = 0.8f;
    EXPECT_EQ (repaintsAfterTicks (1), 1);
    EXPECT_EQ (repaintsAfterTicks (1), 1);

    // Silence again: the bars fall below the floor, then stand still.
    levels.left = 0.0f;
    // Twenty halvings take 0.6 down to about 0.0000006, far below the floor, so this one call
    // covers the whole fall and the next fifty ticks have nothing left to change.
    EXPECT_GT (repaintsAfterTicks (20), 0);
    EXPECT_LT (meter.getLevelB(), TQVolumeMeterView::floorLevel);
    EXPECT_EQ (repaintsAfterTicks (50), 0);
}

TEST_F (WidgetFixture, MeterBarsStandOnTheBottomAndClampAtFullHeight)
{
    FixedLevels levels;

    struct Row { float level; bool narrow; int probeX, probeY; juce::uint32 expected; };
    // The probes sit on both sides of an edge: 16 and 18 around the wide bar's width of 17, and 4
    // and 6 around the narrow bar's width of 5. The probe at y = 0 shows that a level of 1.4 still
    // reaches the top row.
    const Row rows[] = {
        { 0.005f, false, 5, 99, 0x00000000 },   // below the floor: no bar
        { 1.4f, false, 5, 0, 0xffc9ccdb },      // above 1: full height
        { 1.4f, false, 16, 50, 0xffc9ccdb },    // 34% of 50 = 17 wide
        { 1.4f, false, 18, 50, 0x00000000 },
        { 1.4f, true, 4, 50, 0xffc9ccdb },      // narrow: 5 wide
        { 1.4f, true, 6, 50, 0x00000000 },
    };

    for (auto& r : rows)
    {
        TQVolumeMeterView meter (manager, TQVolumeMeterView::masterChannel, r.narrow);
        meter.setMasterLevels (&levels);
        place (meter, 50, 100);
        levels.left = levels.right = r.level;

        // Each tick halves the distance to the reading, so after thirty of them about a billionth
        // is left and the bar has settled.
        for (int i = 0; i < 30; ++i)
            meter.update();

        EXPECT_EQ (pixel (meter, r.probeX, r.probeY), r.expected) << r.level << " " << r.probeX;
        window.removeChildComponent (&meter);
    }
}

TEST_F (WidgetFixture, TrackMetersUseTheTrackColourAndEditorMetersFindTheMaster)
{
    auto& track = *manager.getTrack (2);
    TQVolumeMeterView meter (manager, 2, false);
    place (meter, 50, 100);
    meter.update();
    EXPECT_EQ (meter.getLevelA(), 0.0f);   // a silent track
    EXPECT_EQ (pixel (meter, 5, 99), 0x00000000u);

    // The track plays a loud tone on every step for a few blocks.
    tqtest::TempFolder folder;
    const auto tone = folder.file ("tone.wav");
    ASSERT_TRUE (tqtest::writeAudioFile (tone, tqtest::makeSine (44100, 440.0, 44100.0, 0.9f), 44100.0));
    track.getSample().loadFile (tqk::File (tone), false);
    // Loading finishes while the message loop runs, so the test waits here before it plays the
    // sample.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return track.getSample().isLoaded(); }));
    track.setColourIndex (5);

    for (int i = 0; i < TQTrackBase::numSteps; ++i)
        track.setStepActive ((std::uint8_t) i, true);

    // Without this the playhead would take its transport from a host, and there is none in the
    // test.
    processor.getPlayhead().setSyncToHost (false);
    processor.prepareToPlay (44100.0, 512);
    processor.getPlayhead().setPlaying (true, true);
    juce::AudioBuffer<float> block (processor.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;

    // Sixteen blocks of 512 samples are 8192 samples, about 0.19 seconds at 44100 Hz. They run on
    // the test's own thread, so the peaks stand still once the loop is over.
    for (int i = 0; i < 16; ++i)
    {
        midi.clear();
        processor.processBlock (block, midi);
    }

    ASSERT_GT (track.getPeakLeft(), 0.1f);
    ASSERT_GT (track.getPeakRight(), 0.1f);

    // No block runs during these ticks, so the readings are constant. Twenty halvings bring the
    // levels within about a millionth of them, well inside the tolerance below.
    for (int i = 0; i < 20; ++i)
        meter.update();

    EXPECT_NEAR (meter.getLevelA(), track.getPeakRight(), 1.0e-4f);
    EXPECT_NEAR (meter.getLevelB(), track.getPeakLeft(), 1.0e-4f);

    // Both bars stand in the track's bright colour, not the master's.
    const auto colour = TQPalette::bright (5).getARGB();
    // If the track's colour were the master's, the two pixel checks below could not tell which of
    // them was used.
    ASSERT_NE (colour, 0xffc9ccdbu);
    EXPECT_EQ (pixel (meter, 5, 99), colour);
    EXPECT_EQ (pixel (meter, 45, 99), colour);

    // Inside an editor the master meter reads the processor's levels.
    ASSERT_GT (processor.getMasterPeakLeft(), 0.01f);
    ASSERT_GT (processor.getMasterPeakRight(), 0.01f);
    // createEditor hands ownership to the caller, so the test holds the editor. The meter inside
    // it is given no levels with setMasterLevels and has to find them through the editor it sits
    // in.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    TQVolumeMeterView master (manager, TQVolumeMeterView::masterChannel, true);
    editor->addAndMakeVisible (master);
    tqtest::DesktopWindow::ignoreXErrors();
    // A hidden meter clears its levels on update(), so the editor is put on the desktop and shown
    // before the tick.
    editor->addToDesktop (0);
    editor->setVisible (true);
    master.setBounds (0, 0, 20, 50);
    master.update();
    // One tick from zero covers half the way, so each level is exactly half of its reading.
    EXPECT_FLOAT_EQ (master.getLevelA(), 0.5f * processor.getMasterPeakRight());
    EXPECT_FLOAT_EQ (master.getLevelB(), 0.5f * processor.getMasterPeakLeft());
    editor->removeChildComponent (&master);

    processor.getPlayhead().setPlaying (false, false);
    processor.releaseResources();
}

TEST_F (WidgetFixture, MetersTimerSleepsInSilenceAndTheRenderWakesIt)
{
    // This test does not call update(). The meter's own timer has to do it, and that can tick only
    // while the message loop runs.
    auto& track = *manager.getTrack (2);
    TQVolumeMeterView meter (manager, 2, false);
    place (meter, 50, 100);

    // Nothing sounds: after a quiet tick the meters' timer stops.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return ! meter.isClockRunning(); }));

    tqtest::TempFolder folder;
    const auto tone = folder.file ("tone.wav");
    ASSERT_TRUE (tqtest::writeAudioFile (tone, tqtest::makeSine (44100, 440.0, 44100.0, 0.9f), 44100.0));
    track.getSample().loadFile (tqk::File (tone), false);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return track.getSample().isLoaded(); }));

    for (int i = 0; i < TQTrackBase::numSteps; ++i)
        track.setStepActive ((std::uint8_t) i, true);

    processor.getPlayhead().setSyncToHost (false);
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> block (processor.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;

    // Renders on a separate thread, as a host does, and joins it before returning. Two renders
    // therefore never share block and midi at the same time, and the track's peaks keep their last
    // values while the message loop runs afterwards.
    const auto render = [&] (int blocks)
    {
        tqtest::JoiningThread audio ([&]
        {
            for (int i = 0; i < blocks; ++i)
            {
                midi.clear();
                processor.processBlock (block, midi);
            }
        });
        audio.join();
    };

    // The audio thread's first loud block wakes it, and the meter follows the track.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return ! meter.isClockRunning(); }));
    // The timer was seen stopped just before this, so if it runs after the render, the render must
    // have started it.
    processor.getPlayhead().setPlaying (true, true);
    render (16);
    ASSERT_GT (track.getPeakLeft(), 0.1f);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return meter.getLevelB() > 0.1f; }));
    EXPECT_TRUE (meter.isClockRunning());

    // Hidden while its track sounds, the meter keeps the timer going (a tick clears its
    // bars), so that it follows again as soon as it is shown.
    meter.setVisible (false);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return meter.getLevelB() == 0.0f; }));
    EXPECT_TRUE (meter.isClockRunning());
    meter.setVisible (true);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return meter.getLevelB() > 0.1f; }));

    // Stopped and rung out: the bars fall and the timer stops again.
    processor.getPlayhead().setPlaying (false, false);

    // Renders block by block until both peaks are exactly zero. The limit of 200 blocks, about 2.3
    // seconds of sound, keeps a track that never falls silent from hanging the test; the assertion
    // after the loop would then fail.
    for (int i = 0; i < 200 && (track.getPeakLeft() > 0.0f || track.getPeakRight() > 0.0f); ++i)
        render (1);

    ASSERT_EQ (track.getPeakLeft(), 0.0f);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return ! meter.isClockRunning(); }));
    EXPECT_LT (meter.getLevelB(), TQVolumeMeterView::floorLevel);
    EXPECT_EQ (pixel (meter, 45, 99), 0x00000000u);

    processor.releaseResources();
}

TEST_F (WidgetFixture, OnlySmallRangesRollBetweenNumbersWhileDragged)
{
    // Both rows drag to a point halfway between two values: 4 x 25 / 200 = 0.5 for 1..5 and 100 x
    // 25 / 200 = 12.5 for 0..100. Only the small range may show that in its painting.
    struct Row { int lo, hi; bool rolls; };

    for (auto r : { Row { 1, 5, true }, Row { 0, 100, false } })
    {
        TQStepper stepper (manager, { r.lo, r.hi }, false);
        place (stepper, 100, 40);
        const juce::Point<float> down (50.0f, 20.0f), to (75.0f, 20.0f);   // 25 pixels: half a value of 1..5

        stepper.mouseDown (event (stepper, down));
        stepper.mouseDrag (event (stepper, to, down));
        ASSERT_TRUE (stepper.isDragging());
        // This snapshot is taken during the drag and the next one after the release at the same
        // spot, so a difference between them comes from how the number is drawn while dragging.
        const auto dragged = stepper.createComponentSnapshot (stepper.getLocalBounds());
        stepper.mouseUp (event (stepper, to, down));
        const auto still = stepper.createComponentSnapshot (stepper.getLocalBounds());

        bool differs = false;
        // Both loop conditions test the flag, so the search ends at the first differing pixel;
        // equal images are compared in full.
        for (int y = 0; y < 40 && ! differs; ++y)
            for (int x = 0; x < 100 && ! differs; ++x)
                differs = dragged.getPixelAt (x, y) != still.getPixelAt (x, y);

        EXPECT_EQ (differs, r.rolls) << r.lo << ".." << r.hi;
        window.removeChildComponent (&stepper);
        // Empties the undo ring, so that the drag of this round leaves nothing for the next one.
        undoDepth();
    }
}
