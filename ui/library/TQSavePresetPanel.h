#pragma once

#include "TQButton.h"
#include "TQPalette.h"
#include "TQPresetManager.h"
#include "TQPresetTagComboLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class TQManager;
class TQPopups;
class TQTagSelectorPanel;

/** "Save New Preset": a name with a random-name button, three genre tags and "SAVE". Saves
    the current state as a user preset. */
class TQSavePresetPanel : public juce::Component
{
public:
    TQSavePresetPanel (TQManager& manager, TQTagSelectorPanel* tagSelector);
    ~TQSavePresetPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Takes the current preset's name and tags; called each time the panel is shown. */
    void prefill();
    /** Saves under the trimmed name, asking before a user preset is overwritten. */
    void save();
    /** The genre names of the three tags on the tag buttons. */
    void updateTagButtons();

    /** Runs after a new preset has been written (the library refreshes its preset list). */
    std::function<void()> onPresetSaved;

    TQPresetManager::Tags tags {};

    juce::TextEditor& getNameEditor() noexcept                  { return nameEditor; }
    juce::TextButton& getTagButton (int i) noexcept             { return tagButtons[(size_t) i]; }
    TQTextButton& getSaveButton() noexcept                      { return saveButton; }
    TQDrawableButton& getCloseButton() noexcept                 { return closeButton; }
    TQDrawableButton& getRandomNameButton() noexcept            { return randomNameButton; }
    juce::Rectangle<int> getNameBox() const noexcept            { return nameBox; }

private:
    void chooseTag (int slot);

    TQPresetManager& presetManager;
    TQPopups& popups;
    TQPresetTagComboLAF tagLook;
    juce::TextEditor nameEditor;
    std::array<juce::TextButton, 3> tagButtons;
    TQTextButton saveButton { TQPalette::transparent };
    TQDrawableButton closeButton { TQPalette::transparent };
    TQDrawableButton randomNameButton { TQPalette::transparent };
    TQTagSelectorPanel* tagSelector;
    juce::Rectangle<int> nameBox;

    JUCE_DECLARE_NON_COPYABLE (TQSavePresetPanel)
};
