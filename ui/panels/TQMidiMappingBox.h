#pragma once

#include "TQPalette.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

/** The translucent box that the MIDI mapping overlay lays over one learnable control: green
    for a controller binding, red for a key, with the learned number or note name along its
    bottom and a small button that removes the binding. At most one box of the overlay is on
    (radio group): the one whose action learns next. */
class TQMidiMappingBox : public juce::Button
{
public:
    static constexpr int radioGroup = 479;
    static constexpr std::uint8_t none = 255;

    /** target: the control it covers, or null (the box then never shows). */
    explicit TQMidiMappingBox (juce::Component* target);

    /** Shows the number: decimal for a controller box, a note name ("C3" for 60) for a key
        box, nothing for a key number of 128 or more. */
    void setMapping (std::uint8_t number);

    /** Controller or key box, and whether it holds a binding (the label and the close
        button show exactly while it does). */
    void setController (bool isControllerBox)   { isController = isControllerBox; repaint(); }
    void setHasMapping (bool has);

    bool isControllerBox() const noexcept       { return isController; }
    bool getHasMapping() const noexcept         { return hasMapping; }
    std::uint8_t getMappedNumber() const noexcept   { return mappedNumber; }
    juce::Component* getTarget() const noexcept { return target.getComponent(); }
    juce::Label& getLabel() noexcept            { return label; }
    juce::DrawableButton& getRemoveButton() noexcept   { return removeButton; }

    /** The note name of a key number: "C" to "B" and the octave number / 12 - 2. */
    static juce::String noteName (int number);

    void resized() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Colour controllerColour { 0xff00ff94 };
    juce::Colour noteColour { TQPalette::glowRed };
    juce::Colour barColour { TQPalette::background };
    juce::Colour onOutlineColour { TQPalette::learnRed };
    juce::Colour offOutlineColour { TQPalette::darkOutline };
    float closeButtonSize = 15.0f;

    /** The lowest height the learned number or note name is drawn at, room allowing. */
    static constexpr float minimumLabelHeight = 10.0f;
    /** The label's font height: the size rule, raised to the minimum within the box. */
    float getLabelHeight() const;

private:
    juce::Component::SafePointer<juce::Component> target;
    std::uint8_t mappedNumber = none;
    bool isController = true;
    bool hasMapping = false;
    juce::Label label;
    juce::DrawableButton removeButton { "midiBoxRemoveButton", juce::DrawableButton::ImageOnButtonBackground };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQMidiMappingBox)
};
