#pragma once

#include "TQButton.h"
#include "TQPalette.h"
#include "TQResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The pieces the library's lists and lanes share: their icon buttons, their flat scrolling
    look, the picture of a dragged sample and the start of a drag. */
namespace tqlibrary
{
/** A flat icon button that never takes the keyboard focus from its row. */
inline std::unique_ptr<TQDrawableButton> makeIconButton (const juce::String& normal, const juce::String& down,
                                                         const juce::String& on)
{
    auto b = std::make_unique<TQDrawableButton> (juce::Colours::transparentBlack);
    b->setIcons (normal, down, on);
    b->setWantsKeyboardFocus (false);
    return b;
}

/** A row's favourite toggle, showing whether its item is a favourite. */
inline std::unique_ptr<TQDrawableButton> makeLoveButton (bool isFavorite)
{
    auto b = makeIconButton ("loveinactive", {}, "loveactive");
    b->setClickingTogglesState (true);
    b->setToggleState (isFavorite, juce::dontSendNotification);
    return b;
}

/** The Delete key erases a row's item, as its erase button does, while that button shows;
    true when the key was used. */
template <typename Erase>
bool eraseOnDeleteKey (const juce::KeyPress& key, const juce::Component& eraseButton, Erase&& erase)
{
    if (key.getKeyCode() != juce::KeyPress::deleteKey || ! eraseButton.isVisible())
        return false;

    erase();
    return true;
}

/** A list of the library: opaque, flat and unindented, with a vertical scroll bar only, and
    scrolled by dragging its rows as well. */
template <typename Scroller>
void setUpList (juce::TreeView& list, bool multiSelect, std::unique_ptr<Scroller>& dragScroller)
{
    list.setOpaque (true);
    list.setRootItemVisible (false);
    list.setOpenCloseButtonsVisible (false);
    list.setMultiSelectEnabled (multiSelect);
    list.setIndentSize (0);
    list.setColour (juce::TreeView::backgroundColourId, TQPalette::background);

    if (auto* vp = list.getViewport())
    {
        vp->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, TQPalette::secondaryText);
        vp->setScrollBarsShown (true, false, false, false);
        dragScroller = std::make_unique<Scroller> (*vp);
    }
}

/** Takes the list's rows away and deletes them (the list does not own its root). */
inline void deleteRows (juce::TreeView& list)
{
    std::unique_ptr<juce::TreeViewItem> root (list.getRootItem());
    list.setRootItem (nullptr);
    root.reset();
}

/** The picture of a dragged sample: its name, already shortened, on a faint band of that size;
    squeezed, a name too long for the band is drawn narrower rather than cut. */
inline juce::Image makeSampleDragImage (const juce::String& shownName, int width, int height,
                                        juce::Justification justification, bool squeezed)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Graphics g (image);
    g.fillAll (TQPalette::borderLine.withAlpha ((juce::uint8) 0x33));
    const auto H = (float) height;
    g.setFont (TQResources::getWavehausBoldFont (H * 27.0f / 100.0f, 0.1f));
    g.setColour (TQPalette::text.withAlpha ((juce::uint8) 0x80));
    const auto x = (int) (1.2f * H);
    const auto w = juce::jmax (0, juce::jmax (0, width - x) - 2 * height);
    if (squeezed)
        g.drawFittedText (shownName, x, 0, w, height, justification, 1);
    else
        g.drawText (shownName, x, 0, w, height, justification, false);

    return image;
}

/** The container a drag from the component starts in, or null when there is none or when no
    pointer is really held down (a drag runs only under one). */
inline juce::DragAndDropContainer* findHeldDragContainer (juce::Component& source)
{
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (&source);

    if (container != nullptr && juce::Desktop::getInstance().getMainMouseSource().isDragging())
        return container;

    return nullptr;
}
} // namespace tqlibrary
