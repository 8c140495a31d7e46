#pragma once

#include "TQPalette.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class TQManager;

/** A value box showing one integer: dragged across to change it, typed after a double-click.
    A drag opens an undo action on its first change and closes it on mouse-up; a typed value
    is an undo step of its own. */
class TQStepper : public juce::Component
{
public:
    TQStepper (TQManager& manager, const juce::Range<int>& range, bool editable = false, int maxLength = 0,
               juce::String allowedCharacters = {});
    ~TQStepper() override;

    /** Stores the value as given (no clamping) and repaints; notify calls onValueChange. */
    void setValue (int newValue, bool notify);
    int getValue() const noexcept                 { return value; }

    /** Stores the range; a value outside it is clamped into it and announced. */
    void setRange (juce::Range<int> newRange);
    juce::Range<int> getRange() const noexcept    { return range; }

    /** The inline editor, or null for a stepper that cannot be typed into. */
    juce::TextEditor* getTextEditor() const noexcept   { return editor.get(); }
    bool isDragging() const noexcept              { return dragging; }

    std::function<void (int)> onValueChange;
    std::function<juce::String (int)> textFromValueFunction;
    std::function<int (juce::String)> valueFromTextFunction;

    bool drawBackground = true;
    juce::Colour backgroundColour { TQPalette::buttonFill };
    juce::Colour textColour { TQPalette::text };
    juce::Colour disabledTextColour { TQPalette::greyText };
    float fontSizePercent = 39.0f;
    float cornerSizePercent = 16.0f;
    bool horizontalDrag = true;

    /** The text of a value: the hook's, or the decimal number. */
    juce::String textOf (int v) const;

    /** Leading blanks, an optional sign, then the digits up to the first other character;
        0 when there are none. Saturates instead of overflowing. */
    static int parseDecimal (const juce::String& text);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    void commitText();
    void hideEditor();
    bool qualifies (const juce::MouseEvent& e) const;
    bool isDisabledHere() const;

    TQManager& manager;
    juce::Range<int> range;
    int value = 0;
    std::unique_ptr<juce::TextEditor> editor;
    bool dragging = false;
    int dragStartValue = 0;
    float dragOffset = 0.0f;
    float dragLength = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQStepper)
};
