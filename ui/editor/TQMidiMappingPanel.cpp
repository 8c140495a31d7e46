/*
 * Covers the editor with a dark veil and lays one clickable box over each control that MIDI can be
 * mapped to. The constructor ties every box to an action and looks up its target once;
 * rebuildBoxes then decides which boxes show, and resized puts them over their targets. Clicking a
 * box selects its slot in the learn manager, whose callbacks bring the resulting mapping back to
 * the box. Clicking the veil clears the selection. One index links everything: box k, action k and
 * mapping slot k belong together, so their order must agree.
 */
#include "TQMidiMappingPanel.h"

TQMidiMappingPanel::TQMidiMappingPanel (TQManager& m, TQEditorState& s, Targets& targets)
    : juce::Button ("midiMappingPanel"), manager (m), state (s), learnManager (&m.getMidiLearnManager())
{
    setClickingTogglesState (true);
    setRadioGroupId (TQMidiMappingBox::radioGroup);
    setWantsKeyboardFocus (false);

    // The targets are looked up here and not again, so the controls must already exist and carry
    // their component IDs. The lambdas capture k by value, because the loop variable is gone when
    // they run.
    for (int k = 0; k < numBoxes; ++k)
    {
        auto box = std::make_unique<TQMidiMappingBox> (findTarget (targets, k));
        box->onClick = [this, k] { boxClicked (k); };
        box->getRemoveButton().onClick = [this, k] { learnManager->removeMapping ((std::uint8_t) k); };
        addAndMakeVisible (*box);
        boxes[(size_t) k] = std::move (box);
    }

    onClick = [this] { veilClicked(); };
    learnManager->addListener (this);
}

TQMidiMappingPanel::~TQMidiMappingPanel()
{
    // The learn manager is reached by a plain pointer and keeps this panel as a listener, so the
    // panel must leave its list before it is destroyed.
    learnManager->removeListener (this);
}

// Searches direct children only, so the root must be the control's immediate parent. The empty-ID
// test matters because components have an empty ID by default, and an empty search would return
// the first of those.
juce::Component* TQMidiMappingPanel::findByID (juce::Component* root, const juce::String& id)
{
    if (root == nullptr || id.isEmpty())
        return nullptr;

    for (auto* child : root->getChildren())
        if (child->getComponentID() == id)
            return child;

    return nullptr;
}

// Tells for each action which part of the editor holds its control and when its box may show. A
// third value replaces the action's own name as the component ID to look for; an action without
// one is found by its name.
TQMidiMappingPanel::Spot TQMidiMappingPanel::spotOf (TQMidiLearnActionId action) noexcept
{
    using Id = TQMidiLearnActionId;

    switch (action)
    {
        case Id::infinityOnOff: case Id::infinityStep:
            return { Place::infinity, Shown::always };

        case Id::globalDice: case Id::resetAll:
        case Id::diceRemixMode: case Id::diceRandomMode: case Id::mixer: case Id::temporarilyRandom:
        case Id::changePerformanceMode: case Id::lock: case Id::resetLock: case Id::complexity:
            return { Place::controlPanel, Shown::always };

        case Id::stepsEditor: case Id::densityEditor: case Id::pitchEditor: case Id::volumeEditor: case Id::panEditor:
        case Id::stepsDice: case Id::stepsActive: case Id::stepsReset:
        case Id::densityDice: case Id::densityActive: case Id::densityReset:
        case Id::pitchDice: case Id::pitchActive: case Id::pitchReset:
        case Id::volumeDice: case Id::volumeActive: case Id::volumeReset:
        case Id::panDice: case Id::panActive: case Id::panReset:
            return { Place::laneSwitch, Shown::always };

        case Id::flamEditor:
            return { Place::sequencer, Shown::always };

        // The transpose actions of the pitch lane share the shift arrows.
        case Id::shiftLeft:          return { Place::shiftButtons, Shown::mixerHiddenStepLanes, TQMidiLearn::shiftLeftActionName };
        case Id::shiftRight:         return { Place::shiftButtons, Shown::mixerHiddenStepLanes, TQMidiLearn::shiftRightActionName };
        // Uses the same control ID as shiftLeft, so both boxes lie on one arrow. Their Shown
        // values are opposites on the pitch lane, which keeps at most one of the pair visible
        // after rebuildBoxes.
        case Id::transposePitchDown: return { Place::shiftButtons, Shown::mixerHiddenPitchLane, TQMidiLearn::shiftLeftActionName };
        case Id::transposePitchUp:   return { Place::shiftButtons, Shown::mixerHiddenPitchLane, TQMidiLearn::shiftRightActionName };

        case Id::firstStep: case Id::lastStep:
            return { Place::rangeBar, Shown::mixerHidden };

        case Id::selectAllTracks: case Id::randomSample: case Id::sampleEditor: case Id::quantization:
        case Id::trackDelay: case Id::shuffle:
        case Id::selectTrack1: case Id::selectTrack2: case Id::selectTrack3: case Id::selectTrack4:
        case Id::selectTrack5: case Id::selectTrack6: case Id::selectTrack7: case Id::selectTrack8:
        case Id::trackSolo1: case Id::trackSolo2: case Id::trackSolo3: case Id::trackSolo4:
        case Id::trackSolo5: case Id::trackSolo6: case Id::trackSolo7: case Id::trackSolo8:
        case Id::trackMute1: case Id::trackMute2: case Id::trackMute3: case Id::trackMute4:
        case Id::trackMute5: case Id::trackMute6: case Id::trackMute7: case Id::trackMute8:
        case Id::lockTrack1: case Id::lockTrack2: case Id::lockTrack3: case Id::lockTrack4:
        case Id::lockTrack5: case Id::lockTrack6: case Id::lockTrack7: case Id::lockTrack8:
        case Id::eraseTrack1: case Id::eraseTrack2: case Id::eraseTrack3: case Id::eraseTrack4:
        case Id::eraseTrack5: case Id::eraseTrack6: case Id::eraseTrack7: case Id::eraseTrack8:
            return { Place::sequencer, Shown::mixerHidden };

        case Id::panTrack1: case Id::panTrack2: case Id::panTrack3: case Id::panTrack4:
        case Id::panTrack5: case Id::panTrack6: case Id::panTrack7: case Id::panTrack8:
        case Id::volumeTrack1: case Id::volumeTrack2: case Id::volumeTrack3: case Id::volumeTrack4:
        case Id::volumeTrack5: case Id::volumeTrack6: case Id::volumeTrack7: case Id::volumeTrack8:
            return { Place::trackStrip, Shown::mixerShown };

        case Id::volumeMaster:
            return { Place::masterStrip, Shown::mixerShown };

        case Id::resetMixer:
            return { Place::mixer, Shown::mixerShown };

        case Id::startSample: case Id::endSample: case Id::filterActive: case Id::filterFrequency:
        case Id::filterResonance: case Id::filterTypeLp: case Id::filterTypeBp: case Id::filterTypeHp:
            return { Place::sampleEditor, Shown::sampleEditorShown };

        case Id::cueHold: case Id::soloHold: case Id::snapshotGenerate: case Id::snapshotClearAll:
        case Id::snapshotHold: case Id::performanceQuantization:
            return { Place::keyboard, Shown::mixerHidden };

        case Id::nextPreset: case Id::previousPreset:
            return { Place::none, Shown::always };
    }

    return {};
}

// Returns null when no control is found; the box still exists, so slot numbers stay aligned, but
// resized leaves it unplaced.
juce::Component* TQMidiMappingPanel::findTarget (Targets& targets, int slot)
{
    const auto& action = TQMidiLearn::midiLearnActions[(size_t) slot];
    const auto spot = spotOf (action.id);
    const juce::String name (action.name);
    int track = -1;

    if (spot.place == Place::trackStrip)
    {
        // The track number is read from the end of the action's name: a name ending in 3 gives
        // index 2. A name without a number gives 0 and so -1, which the range test rejects. Other
        // places keep track at -1.
        track = name.getTrailingIntValue() - 1;

        if (track < 0 || track > 7)
            return nullptr;
    }

    return findByID (targets.getPlace (spot.place, track), spot.controlID != nullptr ? juce::String (spot.controlID) : name);
}

//==============================================================================
void TQMidiMappingPanel::rebuildBoxes()
{
    // The mixer and the sample editor are values of one panel state, so they exclude each other.
    // With the sample editor open, mixerShown is false, and the mixerHidden boxes stay visible
    // beside the sample editor's own.
    const auto panel = state.getCurrentEditorPanel();
    const bool mixerShown = panel == TQEditorPanel::volumeMixer;
    const bool pitchLane = manager.getSequencerMode() == TQSequencerMode::pitch;

    for (int k = 0; k < numBoxes; ++k)
    {
        auto& box = *boxes[(size_t) k];

        switch (spotOf (TQMidiLearn::midiLearnActions[(size_t) k].id).shown)
        {
            // Visibility is not touched here, so such a box keeps what it had.
            case Shown::always:                break;
            case Shown::mixerHidden:           box.setVisible (! mixerShown); break;
            case Shown::mixerHiddenStepLanes:  box.setVisible (! mixerShown && ! pitchLane); break;
            case Shown::mixerHiddenPitchLane:  box.setVisible (! mixerShown && pitchLane); break;
            case Shown::mixerShown:            box.setVisible (mixerShown); break;
            case Shown::sampleEditorShown:     box.setVisible (panel == TQEditorPanel::sampleEditor); break;
        }
    }

    // Called directly, because a change of panel or lane need not change this component's size,
    // and JUCE would then not lay the boxes out again.
    resized();
}

void TQMidiMappingPanel::resized()
{
    const auto H = getHeight();

    for (auto& box : boxes)
    {
        auto* target = box->getTarget();

        if (target == nullptr)
            continue;

        const auto id = target->getComponentID();
        juce::Rectangle<int> area;

        // These controls get a box that starts lower, by 9.2 percent of this panel's height rather
        // than the target's. With a panel of 800 and a target 300 high, y = 73 and the box is 227
        // high.
        if (id.startsWith ("Volume T") || id.startsWith ("Volume M"))
        {
            const int y = (int) ((double) H * 9.2 / 100.0);
            area = { 0, y, target->getWidth(), juce::jmax (0, target->getHeight() - y) };
        }
        else if (id.contains ("Solo") || id.contains ("Mute"))
        {
            // A panel height of 800 moves the box down 4 pixels and takes 8 off its height, so a
            // target 30 high gets a box from 4 to 26.
            area = { 0, (int) ((double) H * 0.6 / 100.0), target->getWidth(),
                     juce::jmax (0, target->getHeight() - (int) ((double) H * 1.0 / 100.0)) };
        }
        else
        {
            area = target->getLocalBounds();
        }

        // The area is in the target's coordinates. getLocalArea converts it to this panel's, which
        // works although the target sits in another branch of the component tree.
        box->setBounds (getLocalArea (target, area));
    }
}

void TQMidiMappingPanel::paintButton (juce::Graphics& g, bool, bool)
{
    // The colour is black with an alpha of 0x4c, 76 of 255, so the controls beneath stay visible
    // at about 70 percent.
    g.fillAll (juce::Colour (0x4c000000));
}

//==============================================================================
void TQMidiMappingPanel::refreshBox (int k)
{
    const auto mapping = learnManager->getMapping (k);
    // Takes the controller or the note number, depending on the mapping's kind. The cap comes
    // before the cast, since 256 would otherwise wrap to 0 and look like a real number. A result
    // equal to TQMidiMappingBox::none marks the box as unmapped.
    const auto number = (std::uint8_t) juce::jmin (255, mapping.isController ? (int) mapping.controller : (int) mapping.note);
    auto& box = *boxes[(size_t) k];
    box.setController (mapping.isController);
    box.setHasMapping (number != TQMidiMappingBox::none);
    box.setMapping (number);
}

// Runs the same way for on and off: visibility and positions are brought up to date, no box stays
// selected, and each one reloads its mapping, so changes made in the meantime appear.
void TQMidiMappingPanel::midiLearnActiveChanged (bool)
{
    rebuildBoxes();

    for (int k = 0; k < numBoxes; ++k)
    {
        boxes[(size_t) k]->setToggleState (false, juce::dontSendNotification);
        refreshBox (k);
    }
}

void TQMidiMappingPanel::mappingAssigned (std::uint8_t number, std::uint8_t slot)
{
    // The slot indexes the box array directly, so a number past the end is ignored.
    if (slot >= numBoxes)
        return;

    auto& box = *boxes[slot];
    box.setHasMapping (true);
    box.setMapping (number);
    // The box keeps its toggle, so it stays selected and the state goes on waiting for the same
    // kind of message. The kind comes from the box, as refreshBox last set it.
    learnManager->setShowAssingState (box.isControllerBox() ? MidiLearnAssignedState::waitingForController
                                                            : MidiLearnAssignedState::waitingForKey);
}

void TQMidiMappingPanel::mappingRemoved (std::uint8_t slot)
{
    if (slot >= numBoxes)
        return;

    // A slot cleared of the other kind's number (its kind changed on the settings page)
    // still shows the binding it has.
    refreshBox (slot);
    learnManager->setShowAssingState (MidiLearnAssignedState::nothingSelected);
}

void TQMidiMappingPanel::boxClicked (int k)
{
    auto& box = *boxes[(size_t) k];

    // The click handler can also run for a box that has just been switched off; only a box that is
    // now on may claim the slot.
    if (! box.getToggleState())
        return;

    learnManager->setSelectedSlot ((std::uint8_t) k);
    learnManager->setShowAssingState (box.isControllerBox() ? MidiLearnAssignedState::waitingForController
                                                            : MidiLearnAssignedState::waitingForKey);
}

// Undoes a selection in both places that hold it: the learn manager's slot and the boxes' toggles.
// Clearing only the toggles would leave the manager with a selected slot that no box shows.
void TQMidiMappingPanel::veilClicked()
{
    learnManager->setSelectedSlot (TQMidiLearnManager::noSlot);
    learnManager->setShowAssingState (MidiLearnAssignedState::nothingSelected);

    for (auto& box : boxes)
        box->setToggleState (false, juce::dontSendNotification);
}
