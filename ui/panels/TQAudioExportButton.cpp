/*
 * Renders audio while a button is held and hands the finished file to the operating system as a
 * drag. A press starts the render through the manager, a timer then follows the playhead and
 * repaints the progress, and renderFinished() turns the result into a drag if the press is still
 * on. The flags isRendering, held and isDragging carry the state from one callback to the next. A
 * release or the destructor cancels a render that is still running. The free functions hold the
 * drag start, colours and geometry and need no button object.
 */
#include "TQAudioExportButton.h"

#include "TQPalette.h"
#include "TQPaths.h"
#include "TQPlayhead.h"
#include "TQResources.h"
#include "TQTrack.h"

juce::String tqFileDragText (const juce::File& file)
{
    return juce::URL (file).toString (false);
}

bool tqStartFileDrag (const juce::File& file, juce::Component* source, std::function<void()> onEnd)
{
    // An external drag needs a native window behind the source and a file on disk. On this early
    // return onEnd is not run, so the caller has to undo its own drag state when it gets false.
    if (source == nullptr || source->getPeer() == nullptr || ! file.existsAsFile())
        return false;

    return juce::DragAndDropContainer::performExternalDragDropOfFiles ({ tqFileDragText (file) }, false, source,
                                                                      std::move (onEnd));
}

juce::Colour tqExportTextColour (TQManager& manager, std::uint8_t trackIndex)
{
    if (trackIndex == 0)
        return TQPalette::brightText;

    // Track 0 stands for the mix here, while the manager counts its tracks from 0: button 3 asks
    // for getTrack (2).
    if (auto* track = manager.getTrack (trackIndex - 1))
    {
        const auto c = track->getSettings().getColourIndex();
        // A colour index of 10 or more takes the first colour.
        return juce::Colour (TQPalette::trackColours[(size_t) (c < 10 ? c : 0)]);
    }

    return TQPalette::brightText;
}

juce::Rectangle<float> tqExportInnerArea (float w, float h) noexcept
{
    return { w * 0.054f, h * 0.067f, juce::jmax (0.0f, w - w * 0.108f), juce::jmax (0.0f, h - h * 0.134f) };
}

juce::Path tqPaintExportPill (juce::Graphics& g, juce::Rectangle<float> inner)
{
    g.fillAll (TQPalette::textBox);

    juce::Path pill;
    // A corner radius of half the height makes both ends full half circles.
    pill.addRoundedRectangle (inner, inner.getHeight() * 0.5f);
    g.setColour (TQPalette::sliderTrack);
    g.fillPath (pill);
    return pill;
}

void tqPaintExportBadge (juce::Graphics& g, float w, float h, juce::Colour colour)
{
    const auto s = (float) juce::jmax (0, (int) (h * 0.32f));
    g.setColour (TQPalette::textBox);
    g.fillEllipse ((float) (int) (w * 0.89f), (float) (int) (h * 0.10f) + h * 0.01f, s, juce::jmax (0.0f, s - h * 0.02f));
    TQResources::drawIcon (g, TQResources::getIcon ("redoOn"),
                           { (float) (int) (w * 0.89f) + s * 0.5f, h * 0.03f, s, s }, colour,
                           juce::RectanglePlacement::centred);
}

juce::Rectangle<int> tqExportNumberArea (juce::Rectangle<float> inner, float h) noexcept
{
    // A square at the left end of the pill. For a 200 by 100 button the inner area starts at 10.8,
    // 6.7 and is 86.6 high, so the square starts at 25.5, 21.4 with sides of 57.2. The shift below
    // and the rounding then give 27, 23, 57, 57.
    juce::Rectangle<float> area (inner.getX() + h * 0.147f, inner.getY() + h * 0.147f,
                                 juce::jmax (0.0f, juce::jmin (inner.getWidth(), inner.getHeight()) - h * 0.294f),
                                 juce::jmax (0.0f, inner.getHeight() - h * 0.294f));
    return area.translated (area.getWidth() * 0.03f, area.getHeight() * 0.036f).toNearestInt();
}

TQAudioExportButton::TQAudioExportButton (TQManager& m, std::uint8_t track)
    : juce::Button ({}), trackIndex (track), offlineProcessor (m.getOfflineProcessor()), manager (m),
      playhead (m.getPlayhead())
{
    // Holds because tqPaintExportPill() first fills the whole component; a paint that left gaps
    // would show stale pixels there.
    setOpaque (true);
    setWantsKeyboardFocus (false);
}

// The offline processor is shared with the other export buttons, so the cancel also depends on
// this button's own flag. Without it, deleting an idle button would stop another one's render.
TQAudioExportButton::~TQAudioExportButton()
{
    stopTimer();

    // A render of this button still running goes with it.
    if (isRendering && offlineProcessor.isRendering())
        offlineProcessor.cancelRender();
}

juce::String TQAudioExportButton::fileNameFor (juce::Time time)
{
    return time.formatted ("loop_%Y-%m-%d_%H-%M-%S.wav");
}

float TQAudioExportButton::progressOf (std::int64_t position, std::int64_t length) noexcept
{
    if (length <= 0 || position <= 0)
        return 0.0f;

    // Divided as doubles and limited, so a position past the length still gives 1. Position 300 of
    // 1200 gives 0.25.
    return (float) juce::jlimit (0.0, 1.0, (double) position / (double) length);
}

juce::Colour TQAudioExportButton::getTextColour() const
{
    return tqExportTextColour (manager, trackIndex);
}

void TQAudioExportButton::mouseDown (const juce::MouseEvent& e)
{
    juce::Button::mouseDown (e);
    held = true;

    // One render at a time: a press while another export runs starts nothing here.
    if (offlineProcessor.isRendering())
        return;

    const auto folder = TQPaths::instance().getExportedLoopsFolder();
    folder.createDirectory();
    renderFile = folder.getChildFile (fileNameFor (juce::Time::getCurrentTime()));

    if (trackIndex == 0)
    {
        // Rebuilt on each press, so the progress shows the tracks' present colours. The stops lie
        // at 0, 0.125 and so on up to 0.875, and the eighth colour fills the rest.
        progressGradient.clearColours();

        for (int i = 0; i < 8; ++i)
        {
            const auto* track = manager.getTrack (i);
            const auto c = track != nullptr ? track->getSettings().getColourIndex() : 0;
            progressGradient.addColour (i * 0.125, juce::Colour (TQPalette::trackColoursDark[(size_t) (c < 10 ? c : 0)]));
        }
    }

    // The completion may come after the button has been deleted; the weak reference then turns it
    // into nothing.
    juce::WeakReference<TQAudioExportButton> safe (this);
    isRendering = manager.exportAudio (trackIndex, renderFile, [safe]
    {
        if (auto* b = safe.get())
            b->renderFinished();
    });

    // When the export did not start there is no progress to follow, and the timer stays off.
    if (isRendering)
        startTimer (20);

    repaint();
}

void TQAudioExportButton::timerCallback()
{
    if (isRendering)
    {
        // The playhead tells when the render is over. The repaint that follows takes the progress
        // away, and the timer stops in the same call.
        isRendering = playhead.isOfflineRendering();
        repaint();
    }

    if (! isRendering)
        stopTimer();
}

void TQAudioExportButton::renderFinished()
{
    // The drag belongs to the press that started the render: released meanwhile, the file
    // stays in the folder and nothing is dragged. Still held, it is dragged also when the
    // pointer has left the button on its way to where the file goes.
    if (! held)
        return;

    // Set before the drag starts: if the end callback ran before tqStartFileDrag() returned,
    // setting the flag afterwards would leave the button lit.
    isDragging = true;
    juce::WeakReference<TQAudioExportButton> safe (this);

    if (! tqStartFileDrag (renderFile, this, [safe]
        {
            if (auto* b = safe.get())
            {
                b->isDragging = false;
                b->repaint();
            }
        }))
        isDragging = false;

    repaint();
}

void TQAudioExportButton::mouseUp (const juce::MouseEvent& e)
{
    // Must come before isRendering is cleared, which is how this button knows that the running
    // render is its own.
    if (isRendering && playhead.isOfflineRendering())
        offlineProcessor.cancelRender();

    isRendering = false;
    // A completion that arrives after this point returns at once in renderFinished(), so no drag
    // starts without a press.
    held = false;
    stopTimer();
    juce::Button::mouseUp (e);
}

void TQAudioExportButton::paintButton (juce::Graphics& g, bool, bool down)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto inner = tqExportInnerArea (w, h);
    // Dragging and rendering count as well, so the button stays lit when the pointer has left it.
    const bool highlighted = down || isDragging || isRendering;
    const auto text = getTextColour();
    const auto lit = TQPalette::text;

    const auto pill = tqPaintExportPill (g, inner);

    if (isRendering)
    {
        const auto share = progressOf (offlineProcessor.getRenderPosition(), offlineProcessor.getRenderLength());
        // Limits the clip to the progress fill. Left in place, it would cut off the outer half of
        // the outline stroked further down.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (pill);

        if (trackIndex == 0)
        {
            // The member keeps just the colours; the end points are set on a copy from the present
            // size, so a resize during a render needs no extra step.
            auto gradient = progressGradient;
            gradient.point1 = inner.getTopLeft();
            gradient.point2 = inner.getTopRight();
            gradient.isRadial = false;
            g.setGradientFill (gradient);
        }
        else
        {
            const auto* track = manager.getTrack (trackIndex - 1);
            const auto c = track != nullptr ? track->getSettings().getColourIndex() : 0;
            g.setColour (juce::Colour (TQPalette::trackColoursDark[(size_t) (c < 10 ? c : 0)]));
        }

        // A plain rectangle is enough, as the clip rounds its ends. A share of 0.25 over an inner
        // width of 80 fills 20.
        g.fillRect (inner.withWidth (juce::jmax (0.0f, share * inner.getWidth())));
    }

    if (highlighted)
    {
        g.setColour (lit);
        g.strokePath (pill, juce::PathStrokeType (h * 0.026f));
    }

    const auto iconColour = highlighted ? lit : text;
    TQResources::drawIcon (g, TQResources::getIcon ("dragaudioactive"),
                           inner.withSizeKeepingCentre (w * 0.6f, h * 0.6f), iconColour, juce::RectanglePlacement::centred);
    tqPaintExportBadge (g, w, h, iconColour);

    if (trackIndex > 0)
    {
        const auto area = tqExportNumberArea (inner, h);
        g.setColour (highlighted ? lit : text);
        g.setFont (TQResources::getNexaBoldFont (h * 0.3f, 0.1f));
        g.drawText (juce::String ((int) trackIndex), area, juce::Justification::centred, true);
    }
}
