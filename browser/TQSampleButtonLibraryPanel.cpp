#include "TQSampleButtonLibraryPanel.h"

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
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff414367).withAlpha ((juce::uint8) 0x33));
    const auto H = (float) height;
    g.setFont (TQResources::getWavehausBoldFont (H * 27.0f / 100.0f, 0.1f));
    g.setColour (juce::Colour (0xffebebeb).withAlpha ((juce::uint8) 0x80));
    const auto x = (int) (1.2f * H);
    const auto w = juce::jmax (0, juce::jmax (0, width - x) - 2 * height);
    const auto shown = name.length() >= 52 ? name.substring (0, 50) + ".." : name;
    g.drawText (shown, x, 0, w, height, juce::Justification::centred, true);
    return image;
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

    // A drag runs only under a pointer that is really held down.
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
        container != nullptr && juce::Desktop::getInstance().getMainMouseSource().isDragging())
    {
        const auto offset = -e.getPosition();
        container->startDragging (getDragDescription(), this,
                                  juce::ScaledImage (makeDragImage (sample.getName(), getWidth(), getHeight()), 1.0),
                                  false, &offset);
    }
}

void TQSampleButtonLibraryPanel::mouseUp (const juce::MouseEvent& e)
{
    if (e.source.getIndex() != 0)
        return;

    dragging = false;
    pressCount = 0;
    repaint();

    if (! e.mouseWasDraggedSinceMouseDown() && onClick)
        onClick();
}
