#include "TQEditor.h"

#include "TQProcessor.h"

TQEditor::TQEditor (TQProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    auto& manager = processor.getManager();
    addAndMakeVisible (manager.getPopupController());
    setSize (manager.editorWidth, manager.editorHeight);
}

TQEditor::~TQEditor()
{
    removeChildComponent (&processor.getManager().getPopupController());
}

void TQEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff23242f));
}

void TQEditor::resized()
{
    auto& manager = processor.getManager();
    manager.editorWidth = getWidth();
    manager.editorHeight = getHeight();
    manager.getPopupController().setBounds (getLocalBounds());
}
