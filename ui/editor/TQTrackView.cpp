/*
 * Lays out one track's step cells in a row and turns mouse gestures on them into edits of the
 * track. The cells take no clicks, so the row finds the cell under the pointer itself. A press
 * opens an action and sets up either painting (steps on or off, or locks) or a value drag; moves
 * continue whichever was set up, and the release ends the action and clears the gesture's state.
 * Edits go to the track, and the listener callbacks bring its changes back to the cells as
 * repaints or a new layout. While custom steps are edited, a release changes a group's joining
 * instead.
 */
#include "TQTrackView.h"

#include "TQFixedStepsComponent.h"
#include "TQManager.h"
#include "TQPalette.h"

#include <algorithm>
#include <cmath>

namespace
{
// The flam view replaces the lane's own limits, so it has to be tested first, as it is in the
// reading, writing and painting of values.
juce::Range<int> laneRange (TQSequencerMode lane, bool flam) noexcept
{
    if (flam)
        return { 0, 120 };

    return TQFixedStepsComponent::laneRange (lane);
}

// Both ends count as inside. juce::Range::contains leaves out the end and would refuse a flam of
// 120.
bool inClosedRange (juce::Range<int> r, int v) noexcept   { return v >= r.getStart() && v <= r.getEnd(); }

bool listHas (const std::vector<std::uint8_t>& list, std::uint8_t s)
{
    return std::find (list.begin(), list.end(), s) != list.end();
}
} // namespace

TQTrackView::TQTrackView (TQManager& m, TQTrack& t) : manager (m), track (t)
{
    const auto loaded = track.getSample().isLoaded();

    for (int i = 0; i < TQTrackBase::numSteps; ++i)
    {
        cells[(size_t) i] = std::make_unique<TQTrackStepView> (track, track.getStep (i), i);
        cells[(size_t) i]->hasSample = loaded;
        addAndMakeVisible (*cells[(size_t) i]);
    }

    // Listening starts once the cells exist, since the callbacks reach into them without a null
    // test.
    track.addListener (this);
    track.getSample().addListener (this);

    updateInRange (track.getRange(), false);
    lockEditMode = track.getSettings().isLockStepsModeActive();

    if (track.getSettings().isTripletMode())
        for (int i = 24; i < TQTrackBase::numSteps; ++i)
            cells[(size_t) i]->setVisible (false);

    // This holds because paint fills the whole area; the parent is not drawn behind an opaque
    // component.
    setOpaque (true);
}

TQTrackView::~TQTrackView()
{
    // The track and its sample are held elsewhere, so both registrations must be withdrawn before
    // this view goes.
    track.getSample().removeListener (this);
    track.removeListener (this);

    for (auto& c : cells)
        c.reset();
}

bool TQTrackView::customStepsEditing() const
{
    // The pitch lane is left out, so there the mouse edits pitches even while custom steps are
    // active.
    return manager.isCustomStepsActive() && lane != TQSequencerMode::pitch;
}

void TQTrackView::setLane (TQSequencerMode newLane)
{
    lane = newLane;

    for (auto& c : cells)
    {
        c->lane = newLane;
        c->repaint();
    }
}

void TQTrackView::setFlamView (bool on)
{
    flamView = on;

    for (auto& c : cells)
    {
        c->flamView = on;
        c->repaint();
    }
}

//==============================================================================
void TQTrackView::resized()
{
    const int last = lastShownStep();
    const int size = groupSize();

    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.alignItems = juce::FlexBox::AlignItems::stretch;

    for (int i = 0; i <= last; ++i)
    {
        juce::FlexItem item (*cells[(size_t) i]);
        item.flexGrow = 1.0f;
        item.flexShrink = 1.0f;
        // The left margin separates the cells: none before the first, 2 pixels where a new group
        // starts and 1 elsewhere. With groups of 4, steps 4, 8 and 12 get the 2 pixels.
        item.margin = juce::FlexItem::Margin (0.0f, 0.0f, 0.0f, i == 0 ? 0.0f : (i % size == 0 ? 2.0f : 1.0f));
        box.items.add (item);
    }

    box.performLayout (getLocalBounds());

    // Cells hidden by an earlier join are shown again here, before the joins are applied afresh;
    // without this an undone join would leave gaps.
    for (int i = 0; i < TQTrackBase::numSteps; ++i)
        cells[(size_t) i]->setVisible (i <= last);

    // A joined step draws its whole span; joins that do not point forward inside the shown
    // steps (from a damaged document) are drawn as single steps.
    const auto& steps = track.getSteps();

    for (int j = 0; j <= last;)
    {
        const int e = steps[(size_t) j].joinEnd;

        if (e <= j || e > last)
        {
            ++j;
            continue;
        }

        auto& cell = *cells[(size_t) j];
        // The last cell's edge comes from the flex layout above, so joins can only be applied
        // after it. With joinEnd 6 on step 4, cell 4 stretches to the right edge of cell 6, cells
        // 5 and 6 are hidden, and the loop goes on at 7.
        const auto right = cells[(size_t) e]->getRight();
        const auto left = juce::jmin (cell.getX(), right);
        cell.setBounds (left, cell.getY(), juce::jmax (0, right - left), cell.getHeight());

        for (int k = j + 1; k <= e; ++k)
            cells[(size_t) k]->setVisible (false);

        j = e + 1;
    }
}

void TQTrackView::paint (juce::Graphics& g)
{
    g.fillAll (TQPalette::background);
}

void TQTrackView::paintOverChildren (juce::Graphics& g)
{
    if (dropHighlight)
    {
        // The inset is 0.4 percent of the width, so a row 500 wide leaves a 2 pixel rim free of
        // the highlight.
        const auto d = (float) getWidth() * 0.4f / 100.0f;
        g.setColour (TQPalette::shadow);
        g.fillRect (getLocalBounds().toFloat().reduced (d));
    }

    if (hoveredGroup >= 0)
    {
        const int size = groupSize();
        // The group number becomes a span of steps: group 2 of size 4 covers steps 8 to 11. The
        // test below keeps a group beyond the last step from indexing past the cells.
        const int first = hoveredGroup * size, lastStep = first + size - 1;

        if (first < TQTrackBase::numSteps && lastStep < TQTrackBase::numSteps)
        {
            const auto& a = *cells[(size_t) first];
            const auto& b = *cells[(size_t) lastStep];
            // The first cell may be stretched over a join while the last is hidden but keeps its
            // laid-out bounds, so the further of the two right edges closes the frame.
            const auto right = juce::jmax (a.getRight(), b.getRight());
            g.setColour (TQPalette::nearWhite);
            g.drawRect (juce::Rectangle<float> ((float) a.getX(), (float) a.getY(), (float) (right - a.getX()), (float) a.getHeight()),
                        (float) getHeight() * 3.0f / 100.0f);
        }
    }
}

// Returns the visible step cell at a point of this row, or null in a gap or outside. Hidden cells
// are passed over, so a point anywhere on a joined span finds the step that starts the join, and
// edits go to that one.
TQTrackStepView* TQTrackView::stepViewAt (juce::Point<int> p) const
{
    for (int i = getNumChildComponents(); --i >= 0;)
    {
        auto* c = getChildComponent (i);

        if (c->isVisible() && c->getComponentID().startsWith ("sw") && c->getBounds().contains (p))
            return dynamic_cast<TQTrackStepView*> (c);
    }

    return nullptr;
}

juce::Image TQTrackView::createDragImage (bool swap) const
{
    const auto* parent = getParentComponent();
    // The image is as wide as the parent, while the caption stays within this row's width. The
    // minimum of 1 keeps the size valid before any layout.
    const int w = juce::jmax (1, parent != nullptr ? parent->getWidth() : getWidth());
    const int h = juce::jmax (1, getHeight());

    juce::Image image (juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        // Track indices count from 0 and the shown numbers from 1.
        g.drawFittedText ((swap ? "Swap with track " : "Copy track ") + juce::String ((int) track.getIndex() + 1),
                          juce::Rectangle<int> (0, 0, juce::jmin (w, getWidth()), h), juce::Justification::centred, 1);
    }

    image.multiplyAllAlphas (0.5f);
    return image;
}

//==============================================================================
int TQTrackView::laneValue (const TQTrackBase::Step& s, TQSequencerMode valueLane, bool flam) const noexcept
{
    if (flam)
        return s.flam;

    switch (valueLane)
    {
        case TQSequencerMode::density: return s.density;
        case TQSequencerMode::pitch:   return s.pitch;
        case TQSequencerMode::volume:  return s.volume;
        case TQSequencerMode::pan:     return s.pan;
        case TQSequencerMode::steps:   break;
    }

    return s.active ? 1 : 0;
}

// Writes a value through the track's setter for the view. The casts narrow without a test, so
// callers must pass a value already within the lane's range. The steps lane has no branch here and
// changes nothing, as its steps are set in mouseDown and mouseDrag.
void TQTrackView::setLaneValue (std::uint8_t step, TQSequencerMode valueLane, bool flam, int v)
{
    if (flam)
        track.setStepFlam (step, (std::uint8_t) v);
    else if (valueLane == TQSequencerMode::density)
        track.setStepDensity (step, (std::uint8_t) v);
    else if (valueLane == TQSequencerMode::pitch)
        track.setStepPitch (step, (std::uint8_t) v);
    else if (valueLane == TQSequencerMode::volume)
        track.setStepVolume (step, (std::uint8_t) v);
    else if (valueLane == TQSequencerMode::pan)
        track.setStepPan (step, (std::int8_t) v);
}

void TQTrackView::mouseDown (const juce::MouseEvent& e)
{
    const auto pos = e.getPosition();
    auto* c = stepViewAt (pos);

    if (c == nullptr)
        return;

    const auto s = c->index;
    const auto& S = track.getStep (s);
    const bool trackLocked = track.getSettings().isTrackLocked();

    // The part of the cell where a double click resets the value: the middle quarter around the
    // note name in the pitch lane (15 to 25 in a cell 40 high), the value bar in the other value
    // views. In the steps lane it stays empty, which rules out a double click there.
    juce::Rectangle<float> hit;

    if (lane == TQSequencerMode::pitch && ! flamView)
    {
        const auto h = (float) c->getHeight();
        hit = { 0.0f, h * 0.375f, (float) c->getWidth(), h * 0.25f };
    }
    else if (lane != TQSequencerMode::steps || flamView)
    {
        hit = c->barArea;
    }

    // Both rectangles are in cell coordinates, while the mouse position is in the row's.
    hit = hit.translated ((float) c->getX(), (float) c->getY());
    const bool doubleClickInHit = e.getNumberOfClicks() == 2 && ! hit.isEmpty() && hit.contains (pos.toFloat());

    // The action stays open over the whole drag until mouseUp ends it, so the edits of one gesture
    // belong together.
    manager.getActionManager().startAction();

    if (customStepsEditing())
        return;

    // Lock editing comes before the test for a locked step below; in the other order a locked step
    // could not be unlocked by clicking it.
    if (lockEditMode)
    {
        // 255 means that no step is anchored. The first press toggles this step's lock and fixes
        // the value that a drag then paints onto others.
        if (anchorStep == 255)
        {
            const bool newLock = ! S.lock;
            track.setStepLock (s, newLock);
            painting = true;
            paintValue = newLock;
            paintedLocks.push_back (s);
            anchorStep = s;
        }
        else
        {
            // A press while an anchor is still set clears the locks between the two steps, ends
            // included, in either direction: anchor 10 and a press on 4 cover 4 to 10. It also
            // stops the painting.
            for (int i = juce::jmin ((int) anchorStep, (int) s); i <= juce::jmax ((int) anchorStep, (int) s); ++i)
                if (track.getStep (i).lock)
                    track.setStepLock ((std::uint8_t) i, false);

            painting = false;
            paintedLocks.clear();
        }

        return;
    }

    if (S.lock)
        return;

    const int centre = c->getY() + c->getHeight() / 2;
    // The upper half of the cell raises the value by one and the lower half lowers it.
    const int d = pos.y < centre ? 1 : -1;

    // Changes the value by one and prepares a drag from there. A result outside the range is
    // dropped: a flam of 120 pressed in the upper half stays 120. The drag is prepared even if
    // nothing changed, and its start value is read back from the track after the edit.
    auto nudge = [&] (TQSequencerMode valueLane, bool flam)
    {
        const auto range = laneRange (valueLane, flam);
        const int current = laneValue (S, valueLane, flam);
        const int v = current + d;
        const bool always = valueLane == TQSequencerMode::pitch && ! flam;

        if (inClosedRange (range, v) && (always || v != current) && ! trackLocked)
            setLaneValue (s, valueLane, flam, v);

        valueDragActive = true;
        dragStep = s;
        dragStartValue = laneValue (track.getStep (s), valueLane, flam);
    };

    // Runs after nudge, so on a double click the fixed value replaces the small changes that the
    // two presses made.
    auto resetOnDoubleClick = [&] (TQSequencerMode valueLane, bool flam, int value)
    {
        if (doubleClickInHit && ! trackLocked && laneValue (track.getStep (s), valueLane, flam) != value)
            setLaneValue (s, valueLane, flam, value);
    };

    if (flamView)
    {
        nudge (lane, true);
        resetOnDoubleClick (lane, true, 0);
        return;
    }

    switch (lane)
    {
        case TQSequencerMode::steps:
            if (anchorStep == 255)
            {
                if (! trackLocked)
                    track.setStepActive (s, ! S.active);

                painting = true;
                // The state is read back after the toggle, so a drag repeats what the first step
                // became: switching it on paints others on. On a locked track it is the unchanged
                // state, and the drag writes nothing.
                paintValue = track.getStep (s).active;
                paintedSteps.push_back (s);
                anchorStep = s;
            }
            else
            {
                // As with the locks, a second press before the release covers all steps from the
                // anchor to this one, here resetting them.
                if (! trackLocked)
                    for (int i = juce::jmin ((int) anchorStep, (int) s); i <= juce::jmax ((int) anchorStep, (int) s); ++i)
                        track.resetStep ((std::uint8_t) i);

                painting = false;
                paintedSteps.clear();
            }
            break;

        case TQSequencerMode::density:
            nudge (lane, false);
            resetOnDoubleClick (lane, false, 0);
            break;

        case TQSequencerMode::pitch:
            nudge (lane, false);

            if (doubleClickInHit && ! trackLocked)
                track.setStepPitch (s, 60);
            break;

        case TQSequencerMode::volume:
            nudge (lane, false);
            resetOnDoubleClick (lane, false, 100);
            break;

        case TQSequencerMode::pan:
            nudge (lane, false);
            resetOnDoubleClick (lane, false, 0);
            break;
    }
}

void TQTrackView::mouseDrag (const juce::MouseEvent& e)
{
    if (customStepsEditing())
        return;

    const auto pos = e.getPosition();
    const bool trackLocked = track.getSettings().isTrackLocked();

    // Painting follows the cell under the pointer itself, so it pauses while the pointer is in a
    // gap or outside the row.
    if (painting && (lane == TQSequencerMode::steps || lockEditMode))
    {
        auto* c = stepViewAt (pos);

        if (c == nullptr)
            return;

        const auto s = c->index;

        if (lockEditMode)
        {
            // The list lets each step be handled once per gesture, however often the pointer comes
            // back to it.
            if (! listHas (paintedLocks, s))
            {
                if (track.getStep (s).lock != paintValue)
                    track.setStepLock (s, paintValue);

                paintedLocks.push_back (s);
            }

            return;
        }

        const auto& S = track.getStep (s);

        // Locked steps are passed over and not listed, so painting across them leaves them as they
        // are.
        if (! S.lock && ! listHas (paintedSteps, s))
        {
            if (S.active != paintValue && ! trackLocked)
                track.setStepActive (s, paintValue);

            paintedSteps.push_back (s);
        }

        return;
    }

    if (! valueDragActive)
        return;

    if (lane == TQSequencerMode::pitch && ! flamView)
    {
        const auto dy = (float) juce::roundToInt ((float) e.position.y - (float) e.getMouseDownPosition().y);
        // The pitch is worked out from the start value and the whole distance, so rounding does
        // not build up over a drag. With a start of 60, half of pitchDragLength upwards gives 60 +
        // 63 = 123, and the same distance downwards gives 60 - 64, limited to 0.
        const int v = juce::jlimit (0, 127, dragStartValue - (int) std::ceil (dy / pitchDragLength * 127.0f));

        if (! trackLocked && track.getStep (dragStep).pitch != v)
            track.setStepPitch (dragStep, (std::uint8_t) v);

        return;
    }

    const auto& pressed = getCell (dragStep);
    // Only the horizontal position picks the cell; the height is taken from the middle of the
    // pressed one. The drag can thus sweep values across several steps and goes on when the
    // pointer is above or below the row.
    auto* c = stepViewAt ({ pos.x, pressed.getY() + pressed.getHeight() / 2 });

    if (c == nullptr)
        return;

    const auto top = (float) c->getY(), bottom = (float) c->getBottom();
    // Beyond the cell the value stays at its limit: the maximum above the top, the minimum below
    // the bottom.
    const auto y = juce::jlimit (top, bottom, (float) pos.y);
    const auto range = laneRange (lane, flamView);
    const auto min = (float) range.getStart(), max = (float) range.getEnd();

    // A cell without height would make the division below divide by zero.
    if (top == bottom)
        return;

    // Linear from the minimum at the bottom to the maximum at the top, fractions cut off. For flam
    // in a cell from 0 to 40, y = 10 gives 120 * (-30) / (-40) = 90.
    const int v = (int) ((max - min) * (y - bottom) / (top - bottom) + min);
    const auto& S = track.getStep (c->index);

    if (v != laneValue (S, lane, flamView) && inClosedRange (range, v) && ! trackLocked && ! S.lock)
        setLaneValue (c->index, lane, flamView, v);
}

void TQTrackView::mouseUp (const juce::MouseEvent& e)
{
    // The joining changes on release and for the group under the pointer then, not the one that
    // was pressed.
    if (customStepsEditing())
        if (auto* c = stepViewAt (e.getPosition()))
            track.cycleStepJoin ((std::uint8_t) (c->index / groupSize()), true);

    manager.getActionManager().endAction();

    painting = false;
    valueDragActive = false;
    paintedSteps.clear();
    paintedLocks.clear();
    // The anchor has to be cleared with the rest, or the next press would be taken for the second
    // one and act on a whole span.
    anchorStep = 255;
}

void TQTrackView::mouseMove (const juce::MouseEvent& e)
{
    if (! customStepsEditing())
        return;

    auto* c = stepViewAt (e.getPosition());

    if (c == nullptr)
    {
        hoveredGroup = -1;
        return;
    }

    const int group = c->index / groupSize();

    // Repainting only on a change of group keeps moves within one group from redrawing the row.
    if (group != hoveredGroup)
    {
        hoveredGroup = group;
        repaint();
    }
}

void TQTrackView::mouseExit (const juce::MouseEvent&)
{
    hoveredGroup = -1;
    repaint();
}

//==============================================================================
void TQTrackView::updateInRange (const TQTrackRange& range, bool repaintChanged)
{
    // Both ends of the range are inside. Only cells whose state differs are touched, and the
    // constructor asks for no repaint as nothing has been shown yet.
    for (auto& c : cells)
    {
        const bool in = c->index >= range.start && c->index <= range.end;

        if (in != c->inRange)
        {
            c->inRange = in;

            if (repaintChanged)
                c->repaint();
        }
    }
}

void TQTrackView::stepChanged (std::uint8_t, std::uint8_t step)
{
    // The cell reads the step through its reference, so a repaint is enough; the test keeps the
    // index within the cells.
    if (step < TQTrackBase::numSteps)
        cells[step]->repaint();
}

void TQTrackView::patternChanged (bool relayout)
{
    // The layout is redone only on request, as for changed joins, which alter the bounds and
    // visibility of cells and not just their colours.
    if (relayout)
        resized();

    repaint();
}

void TQTrackView::rangeChanged (std::uint8_t, const TQTrackRange& range)
{
    updateInRange (range, true);
    repaint();
}

void TQTrackView::lockStepsChanged (std::uint8_t, bool on)
{
    // From here on presses edit step locks instead of the lane's values.
    lockEditMode = on;

    for (auto& c : cells)
        c->repaint();
}

void TQTrackView::tripletModeChanged (std::uint8_t, bool on)
{
    for (int i = 24; i < TQTrackBase::numSteps; ++i)
        cells[(size_t) i]->setVisible (! on);

    // The new layout spreads the cells that are still shown over the full width and applies the
    // joins again, which the loop above does not consider.
    resized();
}

void TQTrackView::fileChanged (TQSample&)
{
    // Cells keep their own copy of this flag, since paint uses it to choose the colour of steps
    // that are off.
    const auto loaded = track.getSample().isLoaded();

    for (auto& c : cells)
    {
        c->hasSample = loaded;
        c->repaint();
    }
}
