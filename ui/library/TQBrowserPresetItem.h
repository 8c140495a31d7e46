#pragma once

#include "TQButton.h"
#include "TQLibraryBrowser.h"
#include "TQPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

class TQPresetManager;

/** One row of the preset folder tree: a fixed folder, "Packs", a pack, "Create New Pack +",
    "Import Pack +" or "Download Factory Soundset". Selecting a row makes it the preset
    manager's browser folder. */
class TQBrowserPresetItem : public juce::TreeViewItem
{
public:
    /** The kinds of row. */
    enum Kind : std::int16_t
    {
        all = 0, factory = 1, user = 2, favorites = 3, smart = 4, pack = 5,
        root = 16, packs = 17, newPack = 18, importRow = 19, factoryDownload = 20
    };

    /** The components laid over a pack's row: export, erase and the drop of presets. */
    class PackComponent : public juce::Component,
                          public juce::DragAndDropTarget
    {
    public:
        PackComponent (TQBrowserPresetItem& item);
        ~PackComponent() override = default;

        void mouseDown (const juce::MouseEvent& e) override;
        void resized() override;

        bool isInterestedInDragSource (const SourceDetails& details) override;
        void itemDragEnter (const SourceDetails& details) override;
        void itemDragExit (const SourceDetails& details) override;
        void itemDropped (const SourceDetails& details) override;

        void exportPack();
        void exportFileChosen (const juce::File& chosen);
        void erasePack();

        TQDrawableButton exportButton { TQPalette::transparent };
        TQDrawableButton eraseButton { TQPalette::transparent };

    private:
        void setDragOver (bool on);

        juce::WeakReference<TQBrowserPresetItem> item;   // the tree may drop the row before this
        TQLibraryBrowser& owner;
        TQPresetManager& presetManager;
    };

    TQBrowserPresetItem (TQLibraryBrowser& owner, const juce::String& name, bool hasSubItems,
                         const juce::Drawable* icon, std::int16_t kind);
    ~TQBrowserPresetItem() override = default;

    bool mightContainSubItems() override           { return hasSubItems; }
    int getItemHeight() const override;
    bool canBeSelected() const override;
    std::unique_ptr<juce::Component> createItemComponent() override;
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemSelectionChanged (bool isNowSelected) override;

    /** The row's position among its parent's rows (for a pack row, its pack's index); -1 without one. */
    int getPositionInParent() const;
    /** The row's text as painted: a name of 28 characters or more is cut to 26 and "..". */
    static juce::String shownName (const juce::String& name);

    TQLibraryBrowser& owner;
    const std::int16_t kind;
    juce::String name;
    const juce::Drawable* icon;
    const bool hasSubItems;
    bool dragOver = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TQBrowserPresetItem)
};
