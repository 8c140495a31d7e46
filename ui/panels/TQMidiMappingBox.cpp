/*
 * Draws one mapping box and lays out its label and remove button. The state comes from three
 * setters: the box kind, the learned number and whether a binding exists. The label's height also
 * sets the lowest height of the bar painted behind it, so the layout in resized and the painting
 * both go through getLabelHeight.
 */
#include "TQMidiMappingBox.h"

#include "TQPalette.h"
#include "TQResources.h"

TQMidiMappingBox::TQMidiMappingBox (juce::Component* t)
    : juce::Button ("midiMappingBox"), target (t)
{
    setClickingTogglesState (true);
    setRadioGroupId (radioGroup);
    setWantsKeyboardFocus (false);

    if (t != nullptr)
        setTooltip (t->getComponentID());

    label.setColour (juce::Label::textColourId, TQPalette::learnRed);
    label.setJustificationType (juce::Justification::centredBottom);
    // Clicks on the label must reach the box underneath, or the part it covers would not toggle.
    label.setInterceptsMouseClicks (false, false);
    label.setVisible (false);
    addChildComponent (label);

    auto copy = [] (const char* name) { return TQResources::getIcon (name)->createCopy(); };
    auto normal = copy ("close");
    auto down = copy ("closedown");
    // The button makes its own copies of the drawables, so the local ones may go at the end of the
    // constructor.
    removeButton.setImages (normal.get(), nullptr, down.get());
    removeButton.setColour (juce::DrawableButton::backgroundColourId, TQPalette::transparent);
    removeButton.setColour (juce::DrawableButton::backgroundOnColourId, TQPalette::transparent);
    removeButton.setWantsKeyboardFocus (false);
    removeButton.setVisible (false);
    addChildComponent (removeButton);
}

juce::String TQMidiMappingBox::noteName (int number)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    if (! juce::isPositiveAndBelow (number, 128))
        return {};

    // Integer division gives the octave: 61 is index 1 and 5 - 2, so "C#3"; 0 gives "C-2" and 127
    // gives "G8".
    return juce::String (names[number % 12]) + juce::String (number / 12 - 2);
}

void TQMidiMappingBox::setMapping (std::uint8_t number)
{
    mappedNumber = number;
    // The text is built from the box kind at this moment, and setController does not rebuild it,
    // so the kind has to be set before the number.
    label.setText (isController ? juce::String ((int) number) : noteName (number), juce::dontSendNotification);
    repaint();
}

void TQMidiMappingBox::setHasMapping (bool has)
{
    hasMapping = has;
    label.setVisible (has);
    removeButton.setVisible (has);
    repaint();
}

void TQMidiMappingBox::resized()
{
    const auto W = getWidth(), H = getHeight();
    label.setBounds (getLocalBounds());
    label.setFont (TQResources::getNexaBoldFont (getLabelHeight(), 0.1f));
    label.setMinimumHorizontalScale (0.5f);
    label.setBorderSize ({});

    const int s = (int) closeButtonSize;
    const int i = (int) (0.1f * closeButtonSize);
    // With the default size of 15 the inset is 1. A box 40 wide and at least 15 high puts a 13 by
    // 13 button at x 26, y 1; a smaller box shrinks it, down to zero.
    const int side = juce::jmin (W, s);
    removeButton.setBounds (W - side + i, i, juce::jmax (0, side - 2 * i), juce::jmax (0, juce::jmin (H, s) - 2 * i));
}

float TQMidiMappingBox::getLabelHeight() const
{
    // The size rule gives about 6 px on a performance key; the number stays readable
    // while the box has the room, squeezed sideways where the key is narrow.
    const auto W = (float) getWidth(), H = (float) getHeight();
    return juce::jmin (H, juce::jmax (minimumLabelHeight, juce::jmin (H * 0.35f, W * 0.3f)));
}

void TQMidiMappingBox::paintButton (juce::Graphics& g, bool, bool)
{
    const auto W = getWidth(), H = getHeight();
    const auto panelHeight = getParentComponent() != nullptr ? getParentComponent()->getHeight() : H;

    g.setColour ((isController ? controllerColour : noteColour).withAlpha ((std::uint8_t) 0x33));
    g.fillRect (getLocalBounds());

    if (hasMapping)
    {
        // The bar takes the smaller of 35% of the width and 40% of the height: for 100 by 40 that
        // is 16, which already covers the label's 14.
        const int rule = 0.35f * (float) W > 0.4f * (float) H ? (int) (0.4f * (float) H) : (int) (0.35f * (float) W);
        const int b = juce::jmin (H, juce::jmax (rule, (int) std::ceil (getLabelHeight())));   // the label sits on it
        const auto extent = label.getBounds();
        g.setColour (barColour.withAlpha ((std::uint8_t) 0xcc));
        g.fillRect (extent.getX(), H - b, extent.getWidth(), b);
    }

    // The outline scales with the parent, not the box, so boxes of different sizes get equal
    // outlines. It is cut to whole pixels: a parent 600 high gives 1.
    const auto thickness = (float) (int) ((float) panelHeight * 0.2f / 100.0f);
    g.setColour (getToggleState() ? onOutlineColour : offOutlineColour.withAlpha ((std::uint8_t) 0xb2));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) W, (float) H), thickness);
}
