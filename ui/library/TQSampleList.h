#pragma once

#include "TQSampleManager.h"
#include "TQViewportDragScroller.h"
#include "tqkFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

class TQDrawableButton;
class TQManager;

/** The sample pane of the library browser: one row per audio file of the sample folder that
    the sample manager's browser shows, restricted to names that contain the search text. A
    row auditions its file while its play button is held, marks it as favourite, shows it in
    the file browser, removes a user sample from that list, loads it into the selected track
    on a double-click and drags it onto tracks and lanes. */
class TQSampleList : public juce::TreeView,
                     public TQSampleManager::Listener
{
public:
    class RootItem;
    class SampleItem;

    explicit TQSampleList (TQManager& manager);
    ~TQSampleList() override;

    /** Called after a double-click has loaded a row's file into the selected track. */
    std::function<void()> onItemLoaded;

    TQManager& manager;
    TQSampleManager& sampleManager;

    /** The search text; empty shows every file. */
    juce::String filterWildcard;

    juce::File::NaturalFileComparator fileComparator { false };
    std::unique_ptr<TQViewportDragScroller> dragScroller;
    std::uint8_t pressedCount = 0;
    bool isScrolling = false;

    /** Rebuilds the rows for the browser's folder and the search text; with keepSelection the
        row of the selected file stays selected. */
    void refresh (bool keepSelection);

    int getNumRows() const;
    SampleItem* getRow (int index) const;

    /** The audio files under the folder (its sub-folders too when recursive), matched against
        the sample manager's patterns without regard to letter case, in natural path order. */
    juce::Array<juce::File> listAudioFiles (const juce::File& folder, bool recursive) const;

    /** A name cut for a row: with limit or more characters, its first keep and "..". */
    static juce::String shortened (const juce::String& name, int limit, int keep);

    /** The picture of a sample drag: a row-high band as wide as the list with the name. */
    static juce::Image makeDragImage (const juce::String& name, int listWidth, int rowHeight);

    void sampleBrowserFolderChanged() override;
    void userSamplesChanged() override;
    void sampleFavoriteChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE (TQSampleList)
};

class TQSampleList::RootItem : public juce::TreeViewItem
{
public:
    bool mightContainSubItems() override   { return true; }
};

class TQSampleList::SampleItem : public juce::TreeViewItem
{
public:
    class SampleComponent;

    SampleItem (TQSampleList& list, const tqk::File& file, bool madeForFavorites);

    TQSampleList& list;
    TQSampleManager& sampleManager;
    tqk::File file;
    bool isFavorite = false;

    bool mightContainSubItems() override        { return false; }
    juce::String getUniqueName() const override { return file.fullPath; }
    int getItemWidth() const override;
    int getItemHeight() const override;
    std::unique_ptr<juce::Component> createItemComponent() override;
};

/** What the tree shows of a sample row. */
class TQSampleList::SampleItem::SampleComponent : public juce::Button
{
public:
    explicit SampleComponent (SampleItem& item);
    ~SampleComponent() override;

    SampleItem& item;
    TQSampleManager& sampleManager;
    juce::String name;   // the file name without extension

    std::unique_ptr<TQDrawableButton> playButton, loveButton, locateButton, eraseButton;

    void playPressed();
    void playReleased();
    void loveClicked();
    void locateClicked();
    void eraseClicked();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void resized() override;

private:
    void selectOnly()   { item.setSelected (true, true); }
};
