#pragma once

#include "TQButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** The three-way font size switch: DEFAULT, +10% and +20%. A choice is stored, saved and applied
    to the whole open window at once. */
class TQFontSizeSelector : public juce::Component
{
public:
    TQFontSizeSelector();
    ~TQFontSizeSelector() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    TQTextButton& getButton (int index)   { return *buttons[(size_t) juce::jlimit (0, 2, index)]; }

private:
    void choose (int index);
    std::array<std::unique_ptr<TQTextButton>, 3> buttons;
};
