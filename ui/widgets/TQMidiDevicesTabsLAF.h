#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The tab bars of the settings page's MIDI device tabs. */
class TQMidiDevicesTabsLAF : public juce::LookAndFeel_V4
{
public:
    TQMidiDevicesTabsLAF() = default;

    int getTabButtonBestWidth (juce::TabBarButton& button, int tabDepth) override;
    juce::Font getTabButtonFont (juce::TabBarButton& button, float height) override;
    void drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown) override;

    /** The font of a tab's caption: a third of the tab's height, smaller where the caption
        would not fit the tab with a margin at either end. */
    static juce::Font getCaptionFont (const juce::String& caption, juce::Rectangle<float> tab);

    JUCE_DECLARE_NON_COPYABLE (TQMidiDevicesTabsLAF)
};
