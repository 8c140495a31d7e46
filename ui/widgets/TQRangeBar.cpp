/*
 * Turns mouse gestures on a row of cells into a start and an end cell, and draws the range between
 * them. mouseDown() uses regionAt() to choose a drag mode, mouseDrag() feeds cells to the setters
 * for as long as that mode lasts, and mouseUp() ends the gesture. The setters store the new edge,
 * repaint and move the markers before they call the listeners, so a listener reads the new values.
 * Converting pixels to cells rests on cellWidth, which resized() sets.
 */
#include "TQRangeBar.h"

#include "TQManager.h"
#include "TQPalette.h"
#include "TQTrack.h"

#include <cmath>

TQRangeBar::TQRangeBar (TQManager& m, bool zoom)
    : manager (m), zoomMode (zoom), minimumSpan (zoom ? 2 : 0)
{
    // Replaces the header's default of 31, which fits only 32 steps: the last cell is 99 in zoom
    // mode and 23 for a triplet track.
    end = (std::uint8_t) getLastCell();

    firstStepMarker.setComponentID ("First Step");
    lastStepMarker.setComponentID ("Last Step");
    // addChildComponent() does not make a child visible, so the markers have bounds and an ID but
    // are not drawn.
    addChildComponent (firstStepMarker);
    addChildComponent (lastStepMarker);
    firstStepMarker.setVisible (false);
    lastStepMarker.setVisible (false);
}

TQRangeBar::~TQRangeBar() = default;

int TQRangeBar::getCellCount() const
{
    if (zoomMode)
        return 100;

    // The selection counts from 1 and getTrack() from 0, so selection 3 reads track 2. Selection 0
    // falls back to the first track, and a null track gives 32 cells.
    const auto selected = manager.getSelectedTrack();
    const auto* track = manager.getTrack (selected == 0 ? 0 : selected - 1);
    return track != nullptr && track->getSettings().isTripletMode() ? 24 : 32;
}

void TQRangeBar::startAction()
{
    if (! zoomMode)
        manager.getActionManager().startAction();
}

void TQRangeBar::setRangeStart (std::uint8_t cell)
{
    cell = (std::uint8_t) juce::jmin ((int) cell, getLastCell());

    // Setting the same cell again stops here, before an undo action is opened or a listener
    // called.
    if (cell == start)
        return;

    start = cell;
    repaint();
    updateMarkers();
    // Comes before the listeners, so that the edits they make fall inside the open action.
    startAction();
    listeners.call ([this] (Listener& l) { l.rangeBarStartChanged (start); });
}

void TQRangeBar::setRangeEnd (std::uint8_t cell)
{
    cell = (std::uint8_t) juce::jmin ((int) cell, getLastCell());

    if (cell == end)
        return;

    end = cell;
    repaint();
    updateMarkers();
    startAction();
    listeners.call ([this] (Listener& l) { l.rangeBarEndChanged (end); });
}

// Clamps each edge on its own and does not sort them, so paint() must cope with a start beyond the
// end. Equal edges are a valid one-cell range in step mode, while zoom mode turns (40, 40) into
// (39, 40).
void TQRangeBar::setRange (std::uint8_t newStart, std::uint8_t newEnd, bool notify)
{
    if (zoomMode)
    {
        newStart = (std::uint8_t) juce::jmin ((int) newStart, 99);
        newEnd = (std::uint8_t) juce::jmin ((int) newEnd, 99);

        // Keep the window at least one cell wide; (0, 0) cannot move its start below 0.
        if (newStart == newEnd && newEnd > 0)
            newStart = (std::uint8_t) (newEnd - 1);
    }
    else
    {
        const auto last = getLastCell();
        newStart = (std::uint8_t) juce::jmin ((int) newStart, last);
        newEnd = (std::uint8_t) juce::jmin ((int) newEnd, last);
    }

    if (newStart == start && newEnd == end)
        return;

    start = newStart;
    end = newEnd;
    repaint();
    updateMarkers();

    if (! notify)
        return;

    startAction();
    listeners.call ([this] (Listener& l) { l.rangeBarMoved (start, end); });
}

int TQRangeBar::cellAt (float x) const
{
    return cellWidth > 0.0f ? (int) std::floor (x / cellWidth) : 0;
}

// A handle is the outer 1/32 of the bar's width, but only within the first or last cell of the
// range. At 320 px the zone is 10 px: the whole cell with 32 steps, but only part of a 13.3 px
// triplet cell. The start is tested first and wins where both zones meet in one cell. Before the
// first layout cellWidth is 0 and the result is nothing.
TQRangeBar::Region TQRangeBar::regionAt (float x) const
{
    const auto w = (float) getWidth();

    if (x < 0.0f || x >= w || cellWidth <= 0.0f)
        return Region::nothing;

    const auto i = cellAt (x);
    const auto zone = w / 32.0f;

    if (i == start && x < (float) i * cellWidth + zone)
        return Region::startHandle;

    if (i == end && x > (float) (i + 1) * cellWidth - zone)
        return Region::endHandle;

    if (i < start || i > end)
        return Region::outside;

    return Region::inside;
}

void TQRangeBar::mouseMove (const juce::MouseEvent& e)
{
    switch (regionAt (e.position.x))
    {
        case Region::startHandle: setMouseCursor (juce::MouseCursor::LeftEdgeResizeCursor); break;
        case Region::endHandle:   setMouseCursor (juce::MouseCursor::RightEdgeResizeCursor); break;
        case Region::inside:      setMouseCursor (juce::MouseCursor::DraggingHandCursor); break;
        case Region::outside:
        case Region::nothing:     setMouseCursor (juce::MouseCursor::NormalCursor); break;
    }
}

void TQRangeBar::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void TQRangeBar::mouseDown (const juce::MouseEvent& e)
{
    const auto x = e.position.x;
    const auto region = regionAt (x);

    switch (region)
    {
        case Region::startHandle: dragMode = DragMode::startHandle; break;
        case Region::endHandle:   dragMode = DragMode::endHandle; break;
        case Region::inside:      dragMode = DragMode::wholeRange; break;
        case Region::outside:
        case Region::nothing:     dragMode = DragMode::none; break;
    }

    const auto i = cellAt (x);
    // The cell is stored in eight bits, so it is limited before the cast; a negative cell becomes
    // 0.
    lastDragCell = (std::uint8_t) juce::jlimit (0, 255, i);

    // A press outside moves the nearer edge there at once and goes on as a drag of that edge. With
    // range 8 to 15, pressing cell 3 sets the start to 3 and pressing cell 20 sets the end to 20.
    if (region == Region::outside)
    {
        if (i < start)
        {
            setRangeStart ((std::uint8_t) i);
            dragMode = DragMode::startHandle;
        }
        else
        {
            setRangeEnd ((std::uint8_t) i);
            dragMode = DragMode::endHandle;
        }
    }
}

void TQRangeBar::mouseDrag (const juce::MouseEvent& e)
{
    const auto x = e.position.x;

    // Positions beyond the bar are ignored, so the cells cast to eight bits below are not
    // negative.
    if (dragMode == DragMode::none || x < 0.0f || x >= (float) getWidth())
        return;

    const auto i = cellAt (x);

    switch (dragMode)
    {
        case DragMode::startHandle:
            // Keeps the edges from crossing. In zoom mode with the end at 50 the start gets no
            // further than 48; in step mode it may reach the end cell itself.
            if (i != start && end - i >= minimumSpan)
                setRangeStart ((std::uint8_t) i);
            break;

        case DragMode::endHandle:
            if (i != end && i - start >= minimumSpan)
                setRangeEnd ((std::uint8_t) i);
            break;

        case DragMode::wholeRange:
        {
            if (i == lastDragCell)
                break;

            // The distance since the last handled cell, not since the press, which is why
            // lastDragCell is updated after each move.
            const auto d = i - (int) lastDragCell;
            const auto last = getLastCell();
            int s, t;

            // At the left edge the range keeps its length: 3 to 10 moved by -5 becomes 0 to 7.
            if (start + d < 0)          { s = 0; t = end - start; }
            else if (end + d > last)    { s = start; t = last; }
            else                        { s = start + d; t = end + d; }

            setRange ((std::uint8_t) s, (std::uint8_t) t, true);
            lastDragCell = (std::uint8_t) i;
            break;
        }

        case DragMode::none:
            break;
    }
}

void TQRangeBar::mouseUp (const juce::MouseEvent&)
{
    // Each announced change calls startAction(), so a single drag may call it several times before
    // this one endAction().
    if (! zoomMode)
        manager.getActionManager().endAction();

    dragMode = DragMode::none;
}

void TQRangeBar::mouseDoubleClick (const juce::MouseEvent&)
{
    setRange (0, (std::uint8_t) getLastCell(), true);
    // fadeIn() does nothing for a visible component that is fully opaque, so the alpha has to drop
    // first for the bar to flash.
    setAlpha (0.9f);
    juce::Desktop::getInstance().getAnimator().fadeIn (this, 100);
}

void TQRangeBar::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto n = (float) getCellCount();
    const auto s = w / n;
    // The end edge is the right side of its cell, hence the + 1: steps 8 to 15 of 32 on 320 px
    // span 80 to 160.
    const auto xs = (float) juce::roundToInt ((float) start / n * w);
    const auto xe = (float) juce::roundToInt ((float) (end + 1) / n * w);

    if (zoomMode)
    {
        g.setColour (TQPalette::barTrack);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), h * 0.15f);
        g.setColour (TQPalette::gradientTop);
        g.fillRoundedRectangle (xs, 0.0f, juce::jmax (0.0f, xe - xs), h, h * 0.15f);
        return;
    }

    const auto y = h * 0.35f, bandH = h * 0.3f;
    g.setColour (TQPalette::background);
    g.fillRect (0.0f, y, w, bandH);

    // With a start beyond the end, xs lies right of xe; taking the smaller one makes the band's
    // width 0 instead of negative.
    const auto left = juce::jmin (xs, xe);
    g.setColour (TQPalette::accent);
    g.fillRect (left, y, xe - left, bandH);

    g.setColour (TQPalette::accentRed);
    g.fillRect (xs, y, s, bandH);
    g.fillRect (xe - s, y, s, bandH);
}

void TQRangeBar::resized()
{
    // Must be set before updateMarkers(), which derives the marker widths from it.
    cellWidth = (float) getWidth() / (float) getCellCount();
    updateMarkers();
}

void TQRangeBar::updateMarkers()
{
    const auto w = (float) getWidth();
    const auto h = getHeight();
    const auto n = (float) getCellCount();

    const auto xs = juce::roundToInt ((float) start / n * w);
    const auto xe = juce::roundToInt ((float) (end + 1) / n * w);
    const auto y = (int) (0.35f * (float) h);
    const auto mh = h - 2 * y;

    // Widths are differences of whole-pixel edges, so the last marker ends exactly at xe. With 24
    // cells on 320 px and the end at 23, it runs from 306 to 320.
    firstStepMarker.setBounds (xs, y, (int) ((float) xs + cellWidth) - xs, mh);
    const auto lx = (int) ((float) xe - cellWidth);
    lastStepMarker.setBounds (lx, y, xe - lx, mh);
}
