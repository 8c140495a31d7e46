#pragma once

#include "TQButton.h"
#include "TQLibraryBrowser.h"
#include "TQPalette.h"
#include "tqkFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

/** One row of the sample folder tree: a fixed folder, "Add Folder +", a folder the user added
    or one of its sub-folders. Selecting a row makes it the sample manager's browser folder. */
class TQBrowserSampleItem : public juce::TreeViewItem
{
public:
    enum Kind : std::int16_t
    {
        all = 0, factory = 1, user = 2, favorites = 3, imported = 4, exported = 5, directory = 6,
        root = 4096, addFolder = 4097
    };

    /** Laid over a user folder's row: its erase button, and the row's own clicks. */
    class DirectoryComponent : public juce::Component
    {
    public:
        explicit DirectoryComponent (TQBrowserSampleItem& item);
        ~DirectoryComponent() override = default;

        void mouseDown (const juce::MouseEvent& e) override;
        void resized() override;

        /** Asks, then removes the folder from the list (the folder on disk stays). */
        void eraseFolder();

        TQDrawableButton eraseButton { TQPalette::transparent };

    private:
        juce::WeakReference<TQBrowserSampleItem> item;
        TQLibraryBrowser& owner;
    };

    TQBrowserSampleItem (TQLibraryBrowser& owner, std::int16_t kind, std::int16_t depth, tqk::File folder,
                         const juce::String& name, const juce::Drawable* icon);
    ~TQBrowserSampleItem() override = default;

    bool mightContainSubItems() override                { return hasSubFolders; }
    juce::String getUniqueName() const override         { return name; }
    void itemOpennessChanged (bool isNowOpen) override;
    int getItemHeight() const override;
    bool canBeSelected() const override                 { return kind != addFolder; }
    std::unique_ptr<juce::Component> createItemComponent() override;
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemClicked (const juce::MouseEvent& e) override;
    void itemSelectionChanged (bool isNowSelected) override;

    /** Opens a closed row and closes an open one. */
    void toggleOpen();
    /** The row's text as painted: a name of 36 characters or more keeps its first 12, ".."
        and its last 18. */
    static juce::String shownName (const juce::String& name);

    TQLibraryBrowser& owner;
    const std::int16_t kind;
    const std::int16_t depth;
    const tqk::File folder;
    const juce::String name;
    const juce::Drawable* icon;
    const bool hasSubFolders;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TQBrowserSampleItem)
};
