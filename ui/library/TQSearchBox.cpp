/*
 * Draws a rounded outline with a hint text and lays a transparent one-line editor and a clear
 * button over it. Typing and clearing both end in the editor's change handler, which repaints the
 * box and passes the new text to onSearchTextChanged.
 */
#include "TQSearchBox.h"

#include "TQFileNameFilter.h"
#include "TQPalette.h"
#include "TQResources.h"

TQSearchBox::TQSearchBox()
{
    editor.setPasswordCharacter (0);
    editor.setJustification (juce::Justification::centredLeft);
    editor.setBorder ({ 0, 0, 0, 0 });
    editor.setColour (juce::TextEditor::backgroundColourId, TQPalette::transparent);
    editor.setColour (juce::TextEditor::outlineColourId, TQPalette::transparent);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, TQPalette::transparent);
    editor.setColour (juce::TextEditor::textColourId, TQPalette::text);
    editor.setColour (juce::TextEditor::highlightColourId, TQPalette::greyText);
    editor.setColour (juce::CaretComponent::caretColourId, TQPalette::text);
    editor.setInputFilter (new TQFileNameFilter(), true);
    // The repaint is needed because the hint belongs to this component and not to the editor, and
    // it has to vanish or return with the text.
    editor.onTextChange = [this]
    {
        repaint();

        if (onSearchTextChanged)
            onSearchTextChanged (editor.getText());
    };
    addAndMakeVisible (editor);

    clearButton.setIcons ("close", "closedown");
    clearButton.imageMarginPercent = 35.0f;
    // Sent with a notification, so the owner hears of the cleared search as it does of typing.
    clearButton.onClick = [this] { editor.setText ({}, true); };
    addAndMakeVisible (clearButton);
}

void TQSearchBox::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    g.setColour (TQPalette::greyText);
    g.drawRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, W, H).reduced (H * 0.05f), H * 0.46f, H * 0.05f);

    if (editor.isEmpty())
    {
        g.setFont (TQResources::getWavehausSemiBoldFont (H * 0.45f, 0.1f));
        g.drawText ("Search..", juce::Rectangle<float> (H * 0.5f, 0.0f, W - H * 0.5f, H),
                    juce::Justification::centredLeft, true);
    }
}

void TQSearchBox::resized()
{
    // For a box 200 by 30 the clear button takes the last 30, the editor starts at 13 and is 157
    // wide.
    const auto W = getWidth(), H = getHeight();
    const auto s = juce::jmin (W, H);
    clearButton.setBounds (W - s, 0, s, H);
    const auto x = (int) ((float) H * 0.45f);
    editor.setBounds (x, 0, juce::jmax (0, W - s - x), H);
    editor.applyFontToAllText (TQResources::getWavehausSemiBoldFont ((float) H * 0.5f, 0.1f));
}
