#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TQManager;
class TQPresetManager;
class TQTagSelectorPanel;

/** The "Genre/Style" box: opens the tag selector for the preset filter's three tags. */
class TQFilterBox : public juce::Button
{
public:
    TQFilterBox (TQManager& manager, TQTagSelectorPanel* tagSelector);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    using juce::Button::clicked;
    void clicked() override;

private:
    TQManager& manager;
    TQPresetManager& presetManager;
    TQTagSelectorPanel* tagSelector;

    JUCE_DECLARE_NON_COPYABLE (TQFilterBox)
};
