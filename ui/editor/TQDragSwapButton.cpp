/*
 * Draws a handle and starts the drag of its row; what the drag means is carried by the component
 * ID, which is also the drag's description.
 */
#include "TQDragSwapButton.h"

#include "TQPalette.h"
#include "TQResources.h"
#include "TQTrackView.h"

TQDragSwapButton::TQDragSwapButton (TQTrackView& r, std::uint8_t trackIndex, bool isSwap)
    : swap (isSwap), row (&r)
{
    // Index 3 gives "ts3" for a swap handle and "td3" for a copy handle.
    setComponentID ((swap ? "ts" : "td") + juce::String ((int) trackIndex));
}

void TQDragSwapButton::paint (juce::Graphics& g)
{
    g.fillAll (TQPalette::textBox);

    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto inset = 0.2f * w;

    if (auto* icon = TQResources::getIcon (swap ? "swap_on" : "drag"))
        icon->drawWithin (g, { inset, inset, juce::jmax (0.0f, w - 2.0f * inset), juce::jmax (0.0f, h - 2.0f * inset) },
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
}

void TQDragSwapButton::mouseDown (const juce::MouseEvent& e)
{
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

    if (container == nullptr)
        return;

    const auto image = row->createDragImage (swap);
    // The row's top-left corner relative to the mouse: the image starts exactly over the row
    // instead of jumping to centre on the cursor.
    const auto offset = row->getScreenPosition() - e.getScreenPosition();
    container->startDragging (juce::var (getComponentID()), this, juce::ScaledImage (image, 1.0), false, &offset);
}
