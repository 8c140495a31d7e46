#pragma once

// ui/library/: the library overlay: folder trees, pack header, save panel, search, tags,
// preset and sample lists and lanes. Includes ui/widgets/ and the layers below, not the
// panels, the settings page or the editor.

#include "TQButton.h"
#include "TQFilterBox.h"
#include "TQGenreFilterTags.h"
#include "TQLibraryBrowser.h"
#include "TQManager.h"
#include "TQPalette.h"
#include "TQPresetManager.h"
#include "TQPresetList.h"
#include "TQSampleLanes.h"
#include "TQSampleList.h"
#include "TQSampleManager.h"
#include "TQSavePresetPanel.h"
#include "TQSearchBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class TQBrowsePackButton;
class TQBrowserHeader;
class TQBrowserPresetItem;
class TQBrowserSampleItem;
class TQPackHeader;
class TQTagSelectorPanel;

/** The library browser overlay: the presets and samples views with their folder trees, the
    preset or sample list, the save-preset panel and pack header, the eight sample lanes with
    "Randomize All", the import progress, the genre filter, the search box and the close button.
    Everything runs on the message thread. */
class TQLibraryPanel : public TQLibraryBrowser,
                       public juce::DragAndDropContainer,
                       public TQPresetManager::Listener,
                       public TQSampleManager::Listener,
                       private juce::Timer,
                       public TQManager::Listener,
                       public TQSampleLane::Dialogs
{
public:
    TQLibraryPanel (TQManager& manager, juce::ColourGradient& gradient, TQTagSelectorPanel* tagSelector);
    ~TQLibraryPanel() override;

    /** Rescans both catalogues and shows the requested view. */
    void refresh (bool samplesView);
    /** Switches between the presets view (false) and the samples view (true). */
    void showBrowser (bool samples);
    void showSavePresetPanel (bool show);
    bool isSavePresetPanelVisible() const noexcept;
    bool isShowingSamples() const noexcept;

    /** Asks for pack files and imports them. */
    void importPack() override;
    /** Asks for a folder and adds it to the sample library. */
    void addDirectory() override;
    /** The import chooser's results: every local file up to the first entry that is not one. */
    void packFileChosen (const juce::Array<juce::URL>& results);
    /** The folder chooser's result. */
    void directoryChosen (const juce::URL& result);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void moved() override                    { updatePolling(); }
    void visibilityChanged() override        { updatePolling(); }
    void parentHierarchyChanged() override   { updatePolling(); }
    void parentSizeChanged() override        { updatePolling(); }

    /** Whether the lane lights and the import progress are being looked at: only while the
        panel shows inside its parent (the editor slides it off the top when closed). */
    bool isPolling() const noexcept   { return isTimerRunning(); }

    void presetBrowserFolderChanged() override;
    void smartChanged() override;
    void packsChanged() override;
    void packImportProgressed() override;
    void packImportFinished() override;
    void sampleBrowserFolderChanged() override;
    void directoriesChanged() override;
    void selectedTrackChanged (std::uint8_t track) override;

    /** Set by the factory download panel; run by the "Download Factory Soundset" row. */
    std::function<void()> onDownloadFactorySoundset;
    void downloadFactorySoundset() override;

    /** Replaces the running file dialog, if any, and launches the new one; onResult gets the
        chosen entries (none when cancelled) unless the panel is gone by then. */
    void launchChooser (std::unique_ptr<juce::FileChooser> chooser, int launchFlags,
                        std::function<void (const juce::Array<juce::URL>&)> onResult) override;

    // What the folder rows and the pack header ask of the panel.
    TQPresetManager& getPresetManager() noexcept override   { return presetManager; }
    TQSampleManager& getSampleManager() noexcept override   { return sampleManager; }
    TQPopups& getPopups() noexcept override                 { return manager.getPopups(); }
    juce::File& getLastImageFolder() override               { return lastImageFolder; }
    juce::File& getLastPackFolder() override                { return lastPackFolder; }
    void updatePackImageButtons() override;

    /** The lanes' dialogs start in the folder that the panel's folder dialog starts in. */
    juce::File& getLastSampleFolder() override        { return lastSampleFolder; }

    /** Answers the open dialog as if the user had chosen these entries (none: cancelled). */
    void answerChooser (const juce::Array<juce::URL>& results);

    /** Off in tests, which answer the dialogs themselves through answerChooser. */
    inline static bool dialogsShown = true;

    void refreshPresetList (bool keepSelection) override;

    //==============================================================================
    TQManager& manager;
    juce::ColourGradient& gradient;
    TQPresetManager& presetManager;
    TQSampleManager& sampleManager;
    TQTagSelectorPanel* tagSelector;

    std::unique_ptr<TQBrowserHeader> presetsHeader, samplesHeader;
    std::unique_ptr<TQBrowserPresetItem> presetRoot;
    std::unique_ptr<TQBrowserSampleItem> sampleRoot;
    std::unique_ptr<TQBrowsePackButton> browsePackButton;
    TQDrawableButton closeButton { TQPalette::transparent };
    juce::TreeView presetTree, sampleTree;
    std::unique_ptr<TQPresetList> presetList;
    std::unique_ptr<TQPackHeader> packHeader;
    std::unique_ptr<TQSampleList> sampleList;
    TQSavePresetPanel savePanel;
    TQDrawableButton randomizeAllButton { TQPalette::transparent };
    std::unique_ptr<TQSampleLanes> sampleLanes;
    double progressValue = 0.0;
    juce::ProgressBar progressBar { progressValue };
    TQSearchBox searchBox;
    TQFilterBox filterBox;
    TQGenreFilterTags genreFilterTags;

    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::File lastImageFolder, lastPackFolder, lastSampleFolder;
    TQBrowserPresetItem* packsItem = nullptr;
    float cornerPercent = 0.3f;
    juce::Rectangle<int> contentBounds;

    /** The height the preset list's rows are measured against (set by the layout). */
    int listReferenceHeight = 0;

private:
    void timerCallback() override;
    void updatePolling();
    void showCurrentPresetInList();
    void refreshSampleList (bool keepSelection);
    void searchTextChanged (const juce::String& text);
    void selectPresetRow (juce::TreeViewItem* item, bool deselectOthers, bool runHandler);

    /** Shows or hides the import's progress bar once the call that asks it has returned. */
    void showImportProgressLater (bool visible);

    std::function<void (const juce::Array<juce::URL>&)> chooserResult;

    JUCE_DECLARE_NON_COPYABLE (TQLibraryPanel)
};
