#include "TQMidiMappingPanel.h"

#include "TQMidiLearnAction.h"
#include "TQEditor.h"

TQMidiMappingPanel::TQMidiMappingPanel (TQManager& m, TQEditor& e)
    : juce::Button ("midiMappingPanel"), manager (m), editor (e), learnManager (&m.getMidiLearnManager())
{
    setClickingTogglesState (true);
    setRadioGroupId (TQMidiMappingBox::radioGroup);
    setWantsKeyboardFocus (false);

    for (int k = 0; k < numBoxes; ++k)
    {
        auto box = std::make_unique<TQMidiMappingBox> (findTarget (k));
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
    learnManager->removeListener (this);
}

juce::Component* TQMidiMappingPanel::findByID (juce::Component* root, const juce::String& id)
{
    if (root == nullptr || id.isEmpty())
        return nullptr;

    for (auto* child : root->getChildren())
        if (child->getComponentID() == id)
            return child;

    return nullptr;
}

juce::Component* TQMidiMappingPanel::findTarget (int slot) const
{
    using Id = TQMidiLearnActionId;
    const auto& action = TQMidiLearn::midiLearnActions[(size_t) slot];
    const auto a = action.id;
    const juce::String name (action.name);
    auto& ed = const_cast<TQEditor&> (editor);
    auto& sequencer = ed.getSequencerPanel();

    // The ids come in groups by where their control sits: the control panel below 20, the
    // lane tabs below 100, the sequencer from 200, the mixer from 600, the sample editor from
    // 700, the keyboard panel from 800 and the presets from 900.
    if (a < Id::stepsEditor)   return findByID (&ed.getControlPanel(), name);
    if (a == Id::flamEditor)   return findByID (&sequencer, name);
    if (a < Id::selectAllTracks)
        return findByID (ed.getControlPanel().modeSwitch.get(), name);
    if (a == Id::shiftLeft || a == Id::transposePitchDown)
        return findByID (sequencer.strip->shiftComponent.get(), TQMidiLearn::shiftLeftActionName);
    if (a == Id::shiftRight || a == Id::transposePitchUp)
        return findByID (sequencer.strip->shiftComponent.get(), TQMidiLearn::shiftRightActionName);
    if (a == Id::firstStep || a == Id::lastStep)
        return findByID (sequencer.strip->rangeBar.get(), name);
    if (a < Id::panTrack1)     return findByID (&sequencer, name);

    if (a < Id::volumeMaster)
    {
        // The strip of the track numbered at the end of the name.
        const auto track = name.getTrailingIntValue();

        if (track < 1 || track > 8)
            return nullptr;

        return findByID (&ed.getMixer().getStrip (track - 1), name);
    }

    if (a == Id::volumeMaster)  return findByID (&ed.getMixer().getMasterStrip(), name);
    if (a < Id::startSample)    return findByID (&ed.getMixer(), name);
    if (a < Id::cueHold)        return findByID (&ed.getSampleEditor(), name);
    if (a < Id::nextPreset)     return findByID (&ed.getKeyboardPanel(), name);

    return nullptr;   // the preset actions have no control of their own
}

//==============================================================================
void TQMidiMappingPanel::rebuildBoxes()
{
    using Id = TQMidiLearnActionId;
    const auto panel = editor.getEditorState().getCurrentEditorPanel();
    const bool mixerShown = panel == TQEditorPanel::volumeMixer;
    const bool pitchLane = manager.getSequencerMode() == TQSequencerMode::pitch;

    for (int k = 0; k < numBoxes; ++k)
    {
        auto& box = *boxes[(size_t) k];
        const auto a = TQMidiLearn::midiLearnActions[(size_t) k].id;

        if (a >= Id::selectAllTracks && a < Id::panTrack1)
        {
            bool visible = ! mixerShown;

            if (a == Id::shiftLeft || a == Id::shiftRight)
                visible = visible && ! pitchLane;
            else if (a == Id::transposePitchDown || a == Id::transposePitchUp)
                visible = visible && pitchLane;

            box.setVisible (visible);
        }
        else if (a >= Id::panTrack1 && a < Id::startSample)
        {
            box.setVisible (mixerShown);
        }
        else if (a >= Id::startSample && a < Id::cueHold)
        {
            box.setVisible (panel == TQEditorPanel::sampleEditor);
        }
        else if (a >= Id::cueHold && a < Id::nextPreset)
        {
            box.setVisible (! mixerShown);
        }
    }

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

        if (id.startsWith ("Volume T") || id.startsWith ("Volume M"))
        {
            const int y = (int) ((double) H * 9.2 / 100.0);
            area = { 0, y, target->getWidth(), juce::jmax (0, target->getHeight() - y) };
        }
        else if (id.contains ("Solo") || id.contains ("Mute"))
        {
            area = { 0, (int) ((double) H * 0.6 / 100.0), target->getWidth(),
                     juce::jmax (0, target->getHeight() - (int) ((double) H * 1.0 / 100.0)) };
        }
        else
        {
            area = target->getLocalBounds();
        }

        box->setBounds (getLocalArea (target, area));
    }
}

void TQMidiMappingPanel::paintButton (juce::Graphics& g, bool, bool)
{
    g.fillAll (juce::Colour (0x4c000000));
}

//==============================================================================
void TQMidiMappingPanel::refreshBox (int k)
{
    const auto mapping = learnManager->getMapping (k);
    const auto number = (std::uint8_t) juce::jmin (255, mapping.isController ? (int) mapping.controller : (int) mapping.note);
    auto& box = *boxes[(size_t) k];
    box.setController (mapping.isController);
    box.setHasMapping (number != TQMidiMappingBox::none);
    box.setMapping (number);
}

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
    if (slot >= numBoxes)
        return;

    auto& box = *boxes[slot];
    box.setHasMapping (true);
    box.setMapping (number);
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

    if (! box.getToggleState())
        return;

    learnManager->setSelectedSlot ((std::uint8_t) k);
    learnManager->setShowAssingState (box.isControllerBox() ? MidiLearnAssignedState::waitingForController
                                                            : MidiLearnAssignedState::waitingForKey);
}

void TQMidiMappingPanel::veilClicked()
{
    learnManager->setSelectedSlot (TQMidiLearnManager::noSlot);
    learnManager->setShowAssingState (MidiLearnAssignedState::nothingSelected);

    for (auto& box : boxes)
        box->setToggleState (false, juce::dontSendNotification);
}
