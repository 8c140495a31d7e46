/*
 * Draws the selected track's sample inside a zoom window and lets the mouse move its start and end
 * markers. Model callbacks copy values into shown, and updateGeometry turns them into pixel
 * positions, on which the hit tests and fractionAt rely. The view listens to the manager and to
 * each track with its sample and waveform, then filters out what does not concern the selected
 * track. A drag opens one action at its first move and closes it in mouseUp, or in the destructor
 * if no release came.
 */
#include "TQThumbnailView.h"

#include "TQSampleManager.h"

#include <cmath>

namespace
{
/** The closed outline through four corners, in that order. */
juce::Path quadrilateral (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c, juce::Point<float> d)
{
    juce::Path p;
    p.startNewSubPath (a);
    p.lineTo (b);
    p.lineTo (c);
    p.lineTo (d);
    p.closeSubPath();
    return p;
}
} // namespace

TQThumbnailView::TQThumbnailView (TQManager& m)
    : manager (m)
{
    // The drawing is cached in an image, so a change of what is shown appears only after a
    // repaint().
    setBufferedToImage (true);
    manager.addListener (this);

    for (int i = 0; i < TQSession::numTracks; ++i)
    {
        if (auto* t = manager.getTrack (i))
        {
            t->addListener (this);
            t->getSample().addListener (this);
            t->getSample().getWaveform().addListener (this);
        }
    }

    // Fills selectedTrack, waveform and shown for the first paint instead of waiting for a change
    // of selection.
    selectedTrackChanged (manager.getSelectedTrack());
}

TQThumbnailView::~TQThumbnailView()
{
    stopTimer();

    // A view deleted in mid-drag gets no mouseUp; closing the action here keeps startAction and
    // endAction paired.
    if (dragActionOpen)
        manager.getActionManager().endAction();

    for (int i = 0; i < TQSession::numTracks; ++i)
    {
        if (auto* t = manager.getTrack (i))
        {
            t->getSample().getWaveform().removeListener (this);
            t->getSample().removeListener (this);
            t->removeListener (this);
        }
    }

    manager.removeListener (this);
}

TQTrack* TQThumbnailView::selected() const noexcept
{
    // The selection counts from 1 and getTrack from 0, so selection 3 gives getTrack (2).
    // Selection 0, or a number past the last track, gives null.
    return selectedTrack >= 1 && selectedTrack <= TQSession::numTracks ? manager.getTrack (selectedTrack - 1) : nullptr;
}

void TQThumbnailView::refresh()
{
    refreshSample();
    refreshZoom();
}

void TQThumbnailView::refreshSample()
{
    // Carries the zoom pair over the reset, since only refreshZoom reads it from the waveform.
    // Without this, each marker or fade change would show the zoom as 0 to 100.
    const auto zoomLeft = shown.zoomLeft, zoomRight = shown.zoomRight;
    shown = {};
    shown.zoomLeft = zoomLeft;
    shown.zoomRight = zoomRight;

    if (auto* t = selected())
    {
        auto& s = t->getSample();
        shown.loaded = s.isLoaded();
        shown.reversed = s.isReversed();
        shown.locked = s.getLockParams();
        shown.start = s.getStartPosition();
        shown.end = s.getEndPosition();
        shown.fadeIn = s.getFadeIn();
        shown.fadeOut = s.getFadeOut();
    }

    updateGeometry();
    repaint();
}

void TQThumbnailView::refreshZoom()
{
    shown.zoomLeft = 0;
    shown.zoomRight = 100;

    if (auto* t = selected())
    {
        shown.zoomLeft = t->getSample().getWaveform().getZoomLeft();
        shown.zoomRight = t->getSample().getWaveform().getZoomRight();
    }

    updateGeometry();
    repaint();
}

void TQThumbnailView::updateGeometry()
{
    // Runs on each refresh and resize, so that mouse hits match the new values even before the
    // next paint. With nothing loaded the old positions stay, which is why the mouse methods ask
    // canEdit first.
    if (waveform != nullptr && shown.loaded && waveform->isFullyLoaded())
        computeGeometry (waveform->getTotalLength());
}

void TQThumbnailView::selectedTrackChanged (std::uint8_t track)
{
    // The order matters: selected() reads selectedTrack, and refresh() needs the new waveform
    // pointer for the geometry. The preview flag and the timer belonged to the former selection,
    // so both are dropped.
    selectedTrack = track;
    auto* t = selected();
    waveform = t != nullptr ? &t->getSample().getWaveform() : nullptr;
    previewing = false;
    stopTimer();
    refresh();
}

// The sample and the waveform announce their changes while holding their own locks: each
// callback reads only from the object that called it, so that the two locks are never
// taken one inside the other.
void TQThumbnailView::sampleChanged (TQSample& s)
{
    // The callback carries no track number, so the sample is recognised by its address.
    if (auto* t = selected(); t != nullptr && &t->getSample() == &s)
        refreshSample();
}

void TQThumbnailView::waveformChanged (std::uint8_t track)
{
    // The callback's track counts from 0 and the selection from 1: with selection 3 only track 2
    // gets through.
    if (selectedTrack >= 1 && track == selectedTrack - 1)
        refreshZoom();
}

void TQThumbnailView::previewedChanged (std::uint8_t track, bool on)
{
    if (selectedTrack < 1 || track != selectedTrack - 1)
        return;

    previewing = on;

    if (on)
    {
        // Each tick repaints, about 60 times a second, so that paint reads the playhead's position
        // anew.
        startTimer (timerMs);
        return;
    }

    // No further tick will come, so one last repaint wipes the playhead.
    stopTimer();
    repaint();
}

//==============================================================================
bool TQThumbnailView::computeGeometry (double L)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    waveformArea = { W * 0.01f, H * 0.092f, W * 0.98f, H * 0.75f };

    // A right edge of 100 (the whole file) reaches a little past the end of the sample.
    visibleStart = (double) shown.zoomLeft / 99.0 * L;
    visibleEnd = (double) shown.zoomRight / 99.0 * L;
    const auto span = visibleEnd - visibleStart;

    // Written as "not greater than" so that a NaN is refused along with zero and negative values.
    // A refusal leaves startX and endX as they were.
    if (! (span > 0.0) || ! (L > 0.0) || waveformArea.getWidth() <= 0.0f)
        return false;

    // The markers are fractions of the file. With W = 1000 the area starts at 10 and is 980 wide;
    // at zoom 0 to 99 a start of 0.25 lands on 10 + 245 = 255. At zoom 0 to 100 an end of 1.0
    // lands on 980.2, a little before the area's right edge at 990.
    const auto scale = (double) waveformArea.getWidth() / span;
    startX = (float) ((double) waveformArea.getX() + (shown.start * L - visibleStart) * scale);
    endX = (float) ((double) waveformArea.getX() + (shown.end * L - visibleStart) * scale);
    return true;
}

void TQThumbnailView::paint (juce::Graphics& g)
{
    auto* t = selected();

    if (t == nullptr || waveform == nullptr || ! shown.loaded || ! waveform->isFullyLoaded() || waveform->getNumChannels() < 1)
        return;

    const auto L = waveform->getTotalLength();

    // Leaving here also protects the playhead code below, which divides by the width of the
    // visible window.
    if (! computeGeometry (L))
        return;

    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto area = waveformArea;
    const auto drawArea = area.toNearestInt();
    const auto reversed = shown.reversed;
    // A reversed sample shows the mirrored part of the file: with L = 10 and 2 to 4 s visible,
    // seconds 6 to 8 are fetched and drawWave flips them.
    const auto from = reversed ? L - visibleEnd : visibleStart;
    const auto to = reversed ? L - visibleStart : visibleEnd;

    auto drawWave = [&] (juce::Colour colour)
    {
        juce::Graphics::ScopedSaveState saved (g);

        // The flip sends x to W - x. The area has the same margin of W / 100 on both sides, so it
        // lands on its own place. A clip set before this call is not flipped, so the fade shapes
        // stay at their markers.
        if (reversed)
            g.addTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (W, 0.0f));

        g.setColour (colour);
        waveform->drawChannels (g, drawArea, from, to, 1.0f);
    };

    drawWave (juce::Colour (dimColour));

    const auto sx = startX, ex = endX;

    // Skips the bright pass when the markers are less than a pixel apart, where the fade shapes
    // would have no width.
    if (ex - sx >= 1.0f)
    {
        const auto top = area.getY(), bottom = area.getBottom();
        const auto span = ex - sx;

        // The fade-in's slope runs from (a, bottom) to (d, top). With sx = 100.4, ex = 300.4 and a
        // fade of 0.25, a is 101 and d is 150. With no fade d is 100, and the jmin makes the edge
        // upright instead of leaning backwards.
        const auto a = std::trunc (sx) + 1.0f;
        const auto d = std::trunc (sx + (float) shown.fadeIn * span);
        const auto fadeInShape = quadrilateral ({ juce::jmin (a, d), bottom }, { d, top }, { ex, top }, { ex, bottom });

        // The same for the fade-out, from the right: with ex = 300.4, a span of 200 and a fade of
        // 0.5 the slope falls from 200 at the top to 299 at the bottom.
        const auto b = std::trunc (ex) - 1.0f;
        const auto fo = std::trunc (ex - (float) shown.fadeOut * span);
        const auto fadeOutShape = quadrilateral ({ juce::jmin (b, fo), top }, { b, bottom }, { sx, bottom }, { sx, top });

        juce::Graphics::ScopedSaveState saved (g);
        // Successive clips intersect, so the bright wave stays between the markers and under both
        // slopes; where the fades overlap, the lower slope wins.
        g.reduceClipRegion (juce::Rectangle<float> (juce::jmin (sx, ex), 0.0f, span, H).toNearestInt());
        g.reduceClipRegion (fadeInShape);
        g.reduceClipRegion (fadeOutShape);

        if (! g.isClipEmpty())
            drawWave (juce::Colour (brightColour));
    }

    g.setColour (juce::Colour (markerColour));

    for (auto x : { sx, ex })
    {
        if (x < area.getX() || x > area.getRight())
            continue;

        juce::Path triangle;
        triangle.addTriangle (x - W * 0.007f, H * 0.9f, x, H * 0.87f, x + W * 0.007f, H * 0.9f);
        g.fillPath (triangle);
        g.drawLine (x, H * 0.88f, x, area.getY(), W * 0.0018f);
    }

    auto& s = t->getSample();
    const auto total = s.getLengthInSamples();

    if (previewing && s.getSampleRate() > 0.0 && total > 0)
    {
        auto p = (double) s.getShownReadPosition() / (double) total;

        // Matches the flipped waveform: a read fraction of 0.2 is drawn at 0.8.
        if (reversed)
            p = 1.0 - p;

        if (p >= 0.0 && p < 1.0)
        {
            const auto x = (float) ((double) area.getX() + (p * L - visibleStart) * (double) area.getWidth() / (visibleEnd - visibleStart));
            g.setColour (juce::Colour (playheadColour));
            g.drawLine (x, area.getY(), x, area.getBottom(), W * 0.002f);
        }
    }
}

//==============================================================================
bool TQThumbnailView::canEdit() const
{
    // Asks the model itself rather than the copy in shown. A true result also means that
    // selected() and waveform are not null, on which mouseDrag relies.
    auto* t = selected();
    return t != nullptr && waveform != nullptr && ! t->getSample().getLockParams() && t->getSample().isLoaded()
            && waveform->isFullyLoaded();
}

double TQThumbnailView::fractionAt (int x) const
{
    // The inverse of computeGeometry: with W = 1000 and zoom 0 to 99, x = 255 gives 245 / 980 =
    // 0.25. The result is not limited to 0 to 1, so the caller has to clamp it.
    const auto L = waveform != nullptr ? waveform->getTotalLength() : 0.0;

    if (! (L > 0.0) || waveformArea.getWidth() <= 0.0f)
        return 0.0;

    const auto t = ((double) x - (double) waveformArea.getX()) * (visibleEnd - visibleStart) / (double) waveformArea.getWidth()
                    + visibleStart;
    return t / L;
}

void TQThumbnailView::mouseDown (const juce::MouseEvent& e)
{
    // Cleared before the check, so that a press on a sample that cannot be edited keeps no earlier
    // grab.
    startGrabbed = endGrabbed = false;

    if (! canEdit())
        return;

    const auto x = juce::roundToInt (e.position.x);
    // The reach is 8 % of the width on each side: with W = 1000 that is 80 px, so markers less
    // than 160 px apart can both be grabbed by one press.
    const auto r = (float) getWidth() * 0.08f;
    pressX = x;
    startGrabbed = startX - r <= (float) x && (float) x < startX + r;
    endGrabbed = endX - r <= (float) x && (float) x < endX + r;
}

void TQThumbnailView::mouseDrag (const juce::MouseEvent& e)
{
    if (! canEdit())
        return;

    // Opens at the first drag event and not at the press, so a plain click opens no action.
    if (! dragActionOpen)
    {
        dragActionOpen = true;
        manager.getActionManager().startAction();
    }

    auto& s = selected()->getSample();
    const auto x = juce::roundToInt (e.position.x);
    const auto distance = x - pressX;
    const auto f = fractionAt (x);

    // With both markers grabbed, the side of the press point decides: pressed at 300, x = 290
    // moves the start, x = 310 the end, and x = 300 neither. Each marker is limited by the other,
    // so they can meet but not cross.
    if (startGrabbed && (! endGrabbed || distance < 0))
        s.setStartPosition (juce::jlimit (0.0, s.getEndPosition(), f), juce::dontSendNotification);
    else if (endGrabbed && (! startGrabbed || distance > 0))
        s.setEndPosition (juce::jlimit (s.getStartPosition(), 1.0, f), juce::dontSendNotification);

    refresh();
}

void TQThumbnailView::mouseUp (const juce::MouseEvent&)
{
    if (dragActionOpen)
    {
        dragActionOpen = false;
        manager.getActionManager().endAction();
    }

    startGrabbed = endGrabbed = false;
}

//==============================================================================
bool TQThumbnailView::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only the first file counts, here and in filesDropped. An empty list is accepted here, but
    // filesDropped ignores it.
    const auto path = files.isEmpty() ? juce::String() : files[0];

    if (path.isEmpty())
        return true;

    // The extension of the first file among the registered formats', in any letter case.
    const auto extension = juce::File (path).getFileExtension();

    if (extension.isEmpty())
        return false;

    // A wildcard such as "*.wav; *.aif" becomes two patterns; a file named take.WAV gives "*.WAV",
    // which equals the first once case is ignored.
    juce::StringArray patterns;
    patterns.addTokens (manager.getSampleManager().getAudioWildcard(), ";,", {});

    for (auto& pattern : patterns)
        if (pattern.trim().equalsIgnoreCase ("*" + extension))
            return true;

    return false;
}

void TQThumbnailView::filesDropped (const juce::StringArray& files, int, int)
{
    if (selected() == nullptr || files.isEmpty())
        return;

    const tqk::File file (files[0]);
    auto& actions = manager.getActionManager();
    actions.startAction();
    // selected() was not null, so selectedTrack is at least 1 and the subtraction cannot wrap.
    manager.getSampleManager().loadSampleIntoTrack (file, (std::uint8_t) (selectedTrack - 1), true, true, true);
    actions.endAction();
    refresh();
}
