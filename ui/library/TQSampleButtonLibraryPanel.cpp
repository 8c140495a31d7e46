/*
 * Replaces the button's mouse handling so that one press ends either as a click or as a drag of
 * the sample. The press count and the inherited dragging flag hold the state between the handlers,
 * and the release of the primary pointer resets both. The base class handlers are not called, so
 * onClick has to be run by hand on release.
 */
#include "TQSampleButtonLibraryPanel.h"

#include "TQLibraryListParts.h"
#include "TQResources.h"

TQSampleButtonLibraryPanel::TQSampleButtonLibraryPanel (TQManager& m, std::uint8_t trackIndex)
    : TQSampleButton (m, trackIndex, false, false)
{
}

juce::String TQSampleButtonLibraryPanel::getDragDescription() const
{
    return "sf" + sample.getFile().fullPath;
}

juce::Image TQSampleButtonLibraryPanel::makeDragImage (const juce::String& name, int width, int height)
{
    // A name of 51 characters stays whole; one of 60 becomes its first 50 and "..", 52 in all.
    const auto shown = name.length() >= 52 ? name.substring (0, 50) + ".." : name;
    return tqlibrary::makeSampleDragImage (shown, width, height, juce::Justification::centred, true);
}

void TQSampleButtonLibraryPanel::mouseDown (const juce::MouseEvent&)
{
    if (dragging)
        return;

    ++pressCount;

    // A second pointer pressed while one is down blocks any drag until the release.
    if (pressCount > 1)
        dragging = true;
}

void TQSampleButtonLibraryPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (e.source.getIndex() != 0 || pressCount != 1 || dragging)
        return;

    const auto file = sample.getFile();

    // A lane without a sample has nothing to drag.
    if (file.isEmpty())
        return;

    dragging = true;
    repaint();

    if (auto* container = tqlibrary::findHeldDragContainer (*this))
    {
        // The image's corner is placed relative to the pointer: with the pointer at (30, 8) the
        // offset is (-30, -8), so the picture starts out exactly over the button.
        const auto offset = -e.getPosition();
        container->startDragging (getDragDescription(), this,
                                  juce::ScaledImage (makeDragImage (sample.getName(), getWidth(), getHeight()), 1.0),
                                  false, &offset);
    }
}

void TQSampleButtonLibraryPanel::mouseUp (const juce::MouseEvent& e)
{
    // The release of another pointer leaves the count alone, so a drag stays blocked until the
    // primary one is up.
    if (e.source.getIndex() != 0)
        return;

    dragging = false;
    pressCount = 0;
    repaint();

    if (! e.mouseWasDraggedSinceMouseDown() && onClick)
        onClick();
}
