/*
 * Opens the editor at the size held by the manager and keeps the state's popup controller as a
 * child over its whole area.
 */
#include "TQEditor.h"

#include "TQEditorState.h"
#include "TQManager.h"

TQEditor::TQEditor (juce::AudioProcessor& p, TQManager& m, TQEditorState& s)
    : juce::AudioProcessorEditor (p), manager (m), state (s)
{
    addAndMakeVisible (state.getPopupController());
    setSize (manager.editorWidth, manager.editorHeight);
}

TQEditor::~TQEditor()
{
    removeChildComponent (&state.getPopupController());
}

void TQEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff23242f));
}

void TQEditor::resized()
{
    // Stored in the manager so that the next editor's constructor opens at this size.
    manager.editorWidth = getWidth();
    manager.editorHeight = getHeight();
    state.getPopupController().setBounds (getLocalBounds());
}
