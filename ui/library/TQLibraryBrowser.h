#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class TQPopups;
class TQPresetManager;
class TQSampleManager;

/** The library panel as its folder rows and its pack header see it: the component they are
    laid out against and the calls they make on it. The panel implements it. */
class TQLibraryBrowser : public juce::Component
{
public:
    ~TQLibraryBrowser() override = default;

    virtual TQPresetManager& getPresetManager() noexcept = 0;
    virtual TQSampleManager& getSampleManager() noexcept = 0;
    virtual TQPopups& getPopups() noexcept = 0;

    /** Replaces the running dialog by this one and launches it; onResult gets the chosen
        entries (none when cancelled), never after the panel is gone. */
    virtual void launchChooser (std::unique_ptr<juce::FileChooser> chooser, int flags,
                                std::function<void (const juce::Array<juce::URL>&)> onResult) = 0;

    /** Where the image and the pack dialogs start; a choice moves them. */
    virtual juce::File& getLastImageFolder() = 0;
    virtual juce::File& getLastPackFolder() = 0;

    /** The commands of the tree rows "Import Pack +", "Add Folder +" and "Download Factory
        Soundset". */
    virtual void importPack() = 0;
    virtual void addDirectory() = 0;
    virtual void downloadFactorySoundset() = 0;

    /** The pack rows are built again. */
    virtual void packsChanged() = 0;
    virtual void refreshPresetList (bool keepSelection) = 0;

    /** The pack header shows the image button that fits its pack. */
    virtual void updatePackImageButtons() = 0;
};
