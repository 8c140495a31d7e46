#pragma once

#include "TQButton.h"
#include "TQManager.h"
#include "TQPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The preset strip of the header: previous and next around the current preset's name, the
    love and smart marks, the menu and the save button. */
class TQPresetController : public juce::Component,
                           public TQManager::Listener,
                           public TQPresetManager::Listener
{
public:
    /** The current preset's name; a click toggles it (the editor opens the library from it). */
    class PresetButton : public juce::TextButton,
                         public TQPresetManager::Listener
    {
    public:
        explicit PresetButton (TQPresetManager* presets);
        ~PresetButton() override;

        void setPresetName (const juce::String& key);
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
        void currentPresetChanged (juce::String key) override;
        void pendingPresetChanged (juce::String key) override;

        /** The shown form of a display name: 21 characters whole, longer ones cut to 20 and "..". */
        static juce::String shortenedName (const juce::String& displayName);

    private:
        TQPresetManager* presetManager;
    };

    /** stepPreset loads the preset delta rows away in the library's list: the arrows step
        through the presets as the list shows them. */
    TQPresetController (TQManager& manager, std::function<void (int)> stepPreset);
    ~TQPresetController() override;

    void previousClicked();
    void nextClicked();
    void loveClicked();
    void smartClicked();
    void refreshToggles();

    /** True when the current key names a preset file that exists. */
    bool hasCurrentPreset() const;

    void currentPresetChanged (juce::String key) override;
    void pendingPresetChanged (juce::String key) override;
    void presetFavoriteChanged() override;
    void smartChanged() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    PresetButton& getPresetButton() noexcept       { return *nameButton; }
    TQDrawableButton& getPreviousButton() noexcept { return *previousButton; }
    TQDrawableButton& getNextButton() noexcept     { return *nextButton; }
    TQDrawableButton& getLoveButton() noexcept     { return *loveButton; }
    TQDrawableButton& getSmartButton() noexcept    { return *smartButton; }
    TQDrawableButton& getMenuButton() noexcept     { return *menuButton; }
    TQDrawableButton& getSaveButton() noexcept     { return *saveButton; }

private:
    void step (int delta);

    TQManager& manager;
    TQPresetManager* presetManager;
    std::function<void (int)> stepPreset;
    std::unique_ptr<PresetButton> nameButton;
    std::unique_ptr<TQDrawableButton> previousButton, nextButton, loveButton, smartButton, menuButton, saveButton;

    JUCE_DECLARE_NON_COPYABLE (TQPresetController)
};
