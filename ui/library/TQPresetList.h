#pragma once

#include "TQPlainButtonLAF.h"
#include "TQPresetManager.h"
#include "TQPresetTagComboLAF.h"
#include "tqkFile.h"
#include "tqkViewportDragScroller.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class TQButton;
class TQDrawableButton;
class TQManager;
class TQPopups;
class TQTagSelectorPanel;

namespace tqk { class SamplePlayer; }

/** The preset pane of the library browser: one row per preset of the folder that the preset
    manager's browser shows (All, Factory, User, Favorites, Smart or one pack), restricted by
    the search text and the genre filter. A row opens, animated, to show its tags, its load
    buttons and its eight samples; at most one row is open. */
class TQPresetList : public juce::TreeView,
                     public TQPresetManager::Listener
{
public:
    class RootItem;
    class PresetItem;

    /** The tag selector is not owned; it may be null (the rows' tag buttons then do nothing
        unless onOpenTagSelector is set). */
    TQPresetList (TQManager& manager, TQTagSelectorPanel* tagSelector);
    ~TQPresetList() override;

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

    /** An element that names no item: restoring it only lays the rows out again. */
    juce::XmlElement relayoutState { "X" };

    /** How a row asks for a genre tag of slot 0 to 2: the three tags it shows now and the
        function that takes the chosen tag. While it is empty the rows open the tag selector
        in single-choice mode for that slot. */
    std::function<void (int slot, const TQPresetManager::Tags& current, std::function<void (std::uint8_t)> onChosen)> onOpenTagSelector;

    //==============================================================================
    /** Rebuilds the rows for the browser's folder and filter; with keepSelection the row of
        the first selected key stays selected, open when it was open. */
    void refresh (bool keepSelection);

    /** Selects the row of the key (only it) and scrolls to it; nothing for an empty key. */
    void showCurrentPreset (const juce::String& key);

    /** Loads the whole preset delta rows away from the current one, wrapping; the first row
        when the current preset is not listed; nothing without rows. */
    void loadAdjacentPreset (std::int8_t delta);

    int getNumRows() const;
    PresetItem* getRow (int index) const;

    /** The keys of the selected rows in list order. */
    juce::StringArray getSelectedKeys() const;

    /** Puts the rows in the natural order of their keys and lays them out again. */
    void sortRows();

    /** Lays the rows out again, so that changed heights show. */
    void relayout();

    //==============================================================================
    /** What a preset drag carries: one "p" + key text per key. */
    static juce::var makeDragDescription (const juce::StringArray& keys);

    /** The picture of a preset drag: one band per name, c pixels high, in a list width wide. */
    static juce::Image makeDragImage (const juce::StringArray& displayNames, int listWidth, float c);

    /** A name cut for a row: with limit or more characters, its first keep and "..". */
    static juce::String shortened (const juce::String& name, int limit, int keep);

    //==============================================================================
    void presetBrowserFolderChanged() override;
    void presetFavoriteChanged() override;
    void smartChanged() override;
    void presetFilterChanged() override;

private:
    juce::StringArray collectKeys() const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TQPresetList)
    JUCE_DECLARE_NON_COPYABLE (TQPresetList)
};

//==============================================================================
/** The hidden root whose children are the rows. */
class TQPresetList::RootItem : public juce::TreeViewItem
{
public:
    bool mightContainSubItems() override   { return true; }

    /** Closes every open row other than keep. */
    void closeOthers (juce::TreeViewItem* keep);
};

//==============================================================================
/** One row: a preset key and the row's height animation. */
class TQPresetList::PresetItem : public juce::TreeViewItem,
                                 private juce::Timer
{
public:
    class PresetComponent;

    PresetItem (TQPresetList& list, const juce::String& key, bool selected, bool open,
                bool madeForFavorites, bool madeForSmart);

    TQPresetList& list;
    TQPresetManager& presetManager;
    TQPopups& popups;
    juce::String key;
    juce::String displayName;
    bool isFactory = false;
    bool isCurrent = false;
    bool isPending = false;
    bool isFavorite = false;
    bool isSmart = false;
    std::function<void (bool)> onClosed;

    static constexpr int closedPercent = 7, openPercent = 52, stepPercent = 5;
    int currentPercent = closedPercent;
    int targetPercent = closedPercent;

    /** Takes a new key (after a rename) with its display name. */
    void setKey (const juce::String& newKey);

    bool mightContainSubItems() override        { return true; }
    juce::String getUniqueName() const override { return key; }
    int getItemWidth() const override;
    int getItemHeight() const override;
    std::unique_ptr<juce::Component> createItemComponent() override;
    void itemOpennessChanged (bool isNowOpen) override;

    /** True while the height animates. */
    bool isAnimating() const   { return isTimerRunning(); }

private:
    void timerCallback() override;
};
