#pragma once

#include "TQPresetManager.h"
#include "TQPresetTree.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class TQManager;
class TQPresetRow;
class TQTagSelectorPanel;

/** The preset pane of the library browser: one row per preset of the folder that the preset
    manager's browser shows (All, Factory, User, Favorites, Smart or one pack), restricted by
    the search text and the genre filter. A row opens, animated, to show its tags, its load
    buttons and its eight samples; at most one row is open. */
class TQPresetList : public TQPresetTree,
                     public TQPresetManager::Listener
{
public:
    class RootItem;

    /** The tag selector is not owned; it may be null (the rows' tag buttons then do nothing
        unless onOpenTagSelector is set). */
    TQPresetList (TQManager& manager, TQTagSelectorPanel* tagSelector);
    ~TQPresetList() override;

    /** An element that names no item: restoring it only lays the rows out again. */
    juce::XmlElement relayoutState { "X" };

    //==============================================================================
    void refresh (bool keepSelection) override;

    /** Selects the row of the key (only it) and scrolls to it; nothing for an empty key. */
    void showCurrentPreset (const juce::String& key);

    /** Loads the whole preset delta rows away from the current one, wrapping; the first row
        when the current preset is not listed; nothing without rows. */
    void loadAdjacentPreset (std::int8_t delta);

    int getNumRows() const override;
    TQPresetRow* getRow (int index) const override;
    juce::StringArray getSelectedKeys() const override;
    void sortRows() override;
    void relayout() override;
    std::unique_ptr<juce::Component> createRowComponent (TQPresetRow& row) override;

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
};
