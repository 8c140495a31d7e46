#pragma once

#include "TQButton.h"
#include "TQPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The library's one-line search field with its clear button. */
class TQSearchBox : public juce::Component
{
public:
    TQSearchBox();

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Gets the field's text after every change. */
    std::function<void (juce::String)> onSearchTextChanged;

    juce::TextEditor& getEditor() noexcept           { return editor; }
    TQDrawableButton& getClearButton() noexcept      { return clearButton; }

private:
    juce::TextEditor editor;
    TQDrawableButton clearButton { TQPalette::transparent };

    JUCE_DECLARE_NON_COPYABLE (TQSearchBox)
};
