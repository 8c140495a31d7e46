#pragma once

#include "TQManager.h"
#include "TQMidiMappingBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class TQEditor;

/** The overlay of MIDI learn: a veil over the editor with one box over every control that a
    learnable action drives. The controls are found by their component IDs (the action names),
    once, when the overlay is made: the panels it searches are made before it. A click on a
    box picks the action that the next controller or key is learned for; its close button
    removes the binding; a click on the veil picks none. The learning itself is the MIDI-learn
    manager's. */
class TQMidiMappingPanel : public juce::Button,
                           public TQMidiLearnManager::Listener
{
public:
    static constexpr int numBoxes = TQMidiLearnManager::numSlots;

    TQMidiMappingPanel (TQManager& manager, TQEditor& editor);
    ~TQMidiMappingPanel() override;

    void midiLearnActiveChanged (bool active) override;
    void mappingAssigned (std::uint8_t number, std::uint8_t slot) override;
    void mappingRemoved (std::uint8_t slot) override;

    /** Shows the boxes that belong to what the editor shows, and lays them out. */
    void rebuildBoxes();

    void resized() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    TQMidiMappingBox& getBox (int slot) noexcept   { return *boxes[(size_t) juce::jlimit (0, numBoxes - 1, slot)]; }

    /** The first direct child of the root, in child order, whose ID is the text; null for none. */
    static juce::Component* findByID (juce::Component* root, const juce::String& id);

private:
    juce::Component* findTarget (int slot) const;
    void boxClicked (int slot);
    void veilClicked();
    void refreshBox (int slot);

    TQManager& manager;
    TQEditor& editor;
    TQMidiLearnManager* learnManager;
    std::array<std::unique_ptr<TQMidiMappingBox>, numBoxes> boxes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQMidiMappingPanel)
};
