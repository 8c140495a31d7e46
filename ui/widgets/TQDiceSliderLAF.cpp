/*
 * Shows a slider as text over an optional track, with no thumb or other mark for its position.
 * JUCE calls createSliderTextBox for the value label, and that label makes a text editor when the
 * user starts typing. The label's colours are set once at creation, while its font is worked out
 * on request from the current text and size.
 */
#include "TQDiceSliderLAF.h"

#include "TQFittedFont.h"

#include "TQPalette.h"
#include "TQResources.h"

juce::TextEditor* TQDiceSliderLAF::DiceSliderTextBox::createEditorComponent()
{
    // The base method sets the editor up from the label, so the changes here must follow it.
    auto* ed = juce::Label::createEditorComponent();
    ed->setJustification (juce::Justification::centred);
    // No top indent, which would push the vertically centred text off the middle.
    ed->setIndents (ed->getLeftIndent(), 0);
    ed->setColour (juce::CaretComponent::caretColourId, caretColour);
    return ed;
}

void TQDiceSliderLAF::DiceSliderTextBox::resized()
{
    // An editor exists only while a value is being typed.
    if (auto* ed = getCurrentTextEditor())
    {
        // A height of 100 gives e = 3, so the editor spans -3 to 103; below 34 pixels e rounds
        // down to 0 and the editor just fills the label.
        const auto e = (int) ((float) getHeight() * 0.03f);
        ed->setBounds (0, -e, getWidth(), getHeight() + 2 * e);
    }
}

void TQDiceSliderLAF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float, float, float,
                                        juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat();

    // The rounded track wins if both flags are set; with neither, nothing is drawn.
    if (roundedTrack)
    {
        g.setColour (trackColour);
        g.fillRoundedRectangle (bounds, (float) slider.getHeight() * 0.5f);
    }
    else if (squircleTrack)
    {
        TQResources::drawIcon (g, TQResources::getIcon ("squircle"), bounds, trackColour,
                               juce::RectanglePlacement::centred);
    }
}

juce::Label* TQDiceSliderLAF::createSliderTextBox (juce::Slider& slider)
{
    // The slider that asked for the label takes ownership of it.
    auto* box = new DiceSliderTextBox (TQPalette::text);
    const auto clear = TQPalette::transparent;

    box->setJustificationType (juce::Justification::centred);
    box->setKeyboardType (juce::TextInputTarget::decimalKeyboard);
    box->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    box->setColour (juce::Label::backgroundColourId, clear);
    box->setColour (juce::Label::outlineColourId, clear);
    box->setColour (juce::Label::backgroundWhenEditingColourId, clear);
    box->setColour (juce::Label::outlineWhenEditingColourId, clear);
    box->setColour (juce::Label::textWhenEditingColourId, textColour);
    // JUCE's label hands its explicitly set colours on to its editor, which is how these
    // TextEditor ids take effect.
    box->setColour (juce::TextEditor::backgroundColourId, clear);
    box->setColour (juce::TextEditor::shadowColourId, clear);
    box->setColour (juce::TextEditor::outlineColourId, clear);
    box->setColour (juce::TextEditor::focusedOutlineColourId, clear);
    box->setColour (juce::TextEditor::textColourId, textColour);
    box->setColour (juce::TextEditor::highlightedTextColourId, textColour);
    // Lets the text be squeezed almost without limit instead of being cut short.
    box->setMinimumHorizontalScale (0.01f);
    return box;
}

juce::Font TQDiceSliderLAF::getLabelFont (juce::Label& label)
{
    // Smaller where the value would not fit the box (a long note name, a larger font size).
    const auto text = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    // At 36 percent a label 50 high starts from a font of 18. The width to fit excludes the
    // border, so a label 60 wide offers 56, but the height is the full one.
    return TQFittedFont::fit (TQResources::getNexaBoldFont ((float) label.getHeight() * labelFontSizePercent / 100.0f, 0.1f),
                              label.getText(), (float) text.getWidth(), (float) label.getHeight());
}

juce::BorderSize<int> TQDiceSliderLAF::getLabelBorderSize (juce::Label&)
{
    // Top, left, bottom, right.
    return { 1, 2, 1, 2 };
}
