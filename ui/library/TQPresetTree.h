#pragma once

#include "TQPlainButtonLAF.h"
#include "TQPresetManager.h"
#include "TQPresetTagComboLAF.h"
#include "tqkViewportDragScroller.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

class TQManager;
class TQPopups;
class TQPresetRow;
class TQTagSelectorPanel;

/** The preset pane's tree as its rows and their components see it: what they share (the
    looks of their buttons, the height their sizes are measured against, the drag of presets,
    the tag selector) and the calls they make on the list. The list implements the calls. */
class TQPresetTree : public juce::TreeView
{
public:
    /** The tag selector is not owned; it may be null (the rows' tag buttons then do nothing
        unless onOpenTagSelector is set). */
    TQPresetTree (TQManager& manager, TQTagSelectorPanel* tagSelector);
    ~TQPresetTree() override;

    /** Called by a row after a double-click has loaded its whole preset. */
    std::function<void()> onItemLoaded;

    /** Pixels; every row height is a percentage of it. Set by the owner before laying out. */
    int referenceHeight = 0;

    TQManager& manager;
    TQPresetManager& presetManager;
    TQPopups& popups;
    TQPlainButtonLAF loadButtonLook;
    TQPresetTagComboLAF tagButtonLook;
    TQTagSelectorPanel* tagSelector = nullptr;
    std::unique_ptr<tqk::ViewportDragScroller> dragScroller;

    /** True from the start of a preset drag until the mouse is released. */
    bool isDraggingPresets = false;

    /** How a row asks for a genre tag of slot 0 to 2: the three tags it shows now and the
        function that takes the chosen tag. While it is empty the rows open the tag selector
        in single-choice mode for that slot. */
    std::function<void (int slot, const TQPresetManager::Tags& current, std::function<void (std::uint8_t)> onChosen)> onOpenTagSelector;

    //==============================================================================
    /** Rebuilds the rows for the browser's folder and filter; with keepSelection the row of
        the first selected key stays selected, open when it was open. */
    virtual void refresh (bool keepSelection) = 0;

    virtual int getNumRows() const = 0;
    virtual TQPresetRow* getRow (int index) const = 0;

    /** The keys of the selected rows in list order. */
    virtual juce::StringArray getSelectedKeys() const = 0;

    /** Puts the rows in the natural order of their keys and lays them out again. */
    virtual void sortRows() = 0;

    /** Lays the rows out again, so that changed heights show. */
    virtual void relayout() = 0;

    /** What the tree shows of the row. */
    virtual std::unique_ptr<juce::Component> createRowComponent (TQPresetRow& row) = 0;

    //==============================================================================
    /** What a preset drag carries: one "p" + key text per key. */
    static juce::var makeDragDescription (const juce::StringArray& keys);

    /** The picture of a preset drag: one band per name, c pixels high, in a list width wide. */
    static juce::Image makeDragImage (const juce::StringArray& displayNames, int listWidth, float c);

    /** A name cut for a row: with limit or more characters, its first keep and "..". */
    static juce::String shortened (const juce::String& name, int limit, int keep);

    JUCE_DECLARE_NON_COPYABLE (TQPresetTree)
};
