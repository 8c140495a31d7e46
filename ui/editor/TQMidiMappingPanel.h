#pragma once

#include "TQEditorState.h"
#include "TQManager.h"
#include "TQMidiLearnAction.h"
#include "TQMidiMappingBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** The overlay of MIDI learn: a veil over the editor with one box over every control that a
    learnable action drives. Where each action's control sits is stated once, by spotOf(); the
    controls are found by their component IDs (the action names) among the direct children of
    the parts that the targets give for those places, once, when the overlay is made: the panels
    it searches are made before it. A click on a box picks the action that the next controller
    or key is learned for; its close button removes the binding; a click on the veil picks none.
    The learning itself is the MIDI-learn manager's. */
class TQMidiMappingPanel : public juce::Button,
                           public TQMidiLearnManager::Listener
{
public:
    static constexpr int numBoxes = TQMidiLearnManager::numSlots;

    /** The parts of the editor whose direct children are the learnable controls. */
    enum class Place : std::uint8_t
    {
        none,           // the action has no control of its own
        controlPanel,
        laneSwitch,     // the control panel's switch of the sequencer lanes
        infinity,       // the control panel's infinity switch and its passes
        sequencer,
        shiftButtons,   // the sequencer strip's shift (or transpose) arrows
        rangeBar,       // the sequencer strip's bar of the first and last step
        trackStrip,     // the mixer strip of the track numbered at the end of the action's name
        masterStrip,
        mixer,
        sampleEditor,
        keyboard
    };

    /** The views in which a box shows. */
    enum class Shown : std::uint8_t
    {
        always,                 // in every view: its control stays in view
        mixerHidden,
        mixerHiddenStepLanes,   // and the sequencer shows a lane other than pitch
        mixerHiddenPitchLane,
        mixerShown,
        sampleEditorShown
    };

    /** Where an action's control sits and when its box shows. */
    struct Spot
    {
        Place place = Place::none;
        Shown shown = Shown::always;
        const char* controlID = nullptr;   // the component ID of the control; null: the action's name
    };

    static Spot spotOf (TQMidiLearnActionId action) noexcept;

    /** What holds the controls: each part of the editor by its place. */
    struct Targets
    {
        virtual ~Targets() = default;
        /** The component at the place, null for none; track (0 to 7) picks a track strip. */
        virtual juce::Component* getPlace (Place place, int track) = 0;
    };

    /** The targets are asked for the controls here, once; they need not outlive the panel. */
    TQMidiMappingPanel (TQManager& manager, TQEditorState& state, Targets& targets);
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
    static juce::Component* findTarget (Targets& targets, int slot);
    void boxClicked (int slot);
    void veilClicked();
    void refreshBox (int slot);

    TQManager& manager;
    TQEditorState& state;
    TQMidiLearnManager* learnManager;
    std::array<std::unique_ptr<TQMidiMappingBox>, numBoxes> boxes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQMidiMappingPanel)
};
