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

    JUCE_DECLARE_NON_COPYABLE (TQMidiDevicesTabsLAF)
};
