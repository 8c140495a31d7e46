/*
 * Shows the holder's editor as the window's content. The holder is built first because its editor
 * gives the window the size that is then centred; on destruction the content is detached before
 * the holder deletes the editor.
 */
#include "TQStandaloneWindow.h"

#include "TQEditor.h"
#include "TQStandaloneHolder.h"

TQStandaloneWindow::TQStandaloneWindow (const juce::String& title)
    : juce::DocumentWindow (title, juce::Colour (backgroundArgb),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true)
{
    holder = std::make_unique<TQStandaloneHolder>();
    setUsingNativeTitleBar (false);

    if (auto* editor = holder->getEditor())
        setContentNonOwned (editor, true);

    centreWithSize (getWidth(), getHeight());
}

TQStandaloneWindow::~TQStandaloneWindow()
{
    clearContentComponent();   // the editor belongs to the holder
    holder.reset();
}

void TQStandaloneWindow::closeButtonPressed()
{
    juce::JUCEApplicationBase::quit();
}
