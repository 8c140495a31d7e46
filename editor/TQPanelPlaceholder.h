#pragma once

#include "TQButton.h"
#include "TQDefaultLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Holds the place of a panel that is not built yet: the right size, the program's background
    and the panel's name, faint. */
class TQPanelPlaceholder : public juce::Component
{
public:
    TQPanelPlaceholder (const juce::String& name, juce::ColourGradient* gradient = nullptr);

    void paint (juce::Graphics& g) override;

private:
    juce::ColourGradient* gradient;
};

/** The library overlay's place: its close button and the save-preset panel's visibility. */
class TQLibraryPlaceholder : public TQPanelPlaceholder
{
public:
    explicit TQLibraryPlaceholder (juce::ColourGradient& gradient);

    void refresh (bool samplesView)              { showsSamples = samplesView; repaint(); }
    void showSavePresetPanel (bool show)         { savePanelVisible = show; repaint(); }
    bool isSavePresetPanelVisible() const noexcept { return savePanelVisible; }
    bool isShowingSamples() const noexcept       { return showsSamples; }

    void resized() override;

    TQDrawableButton closeButton { juce::Colour (0x00000000) };

private:
    bool savePanelVisible = false;
    bool showsSamples = false;
};

/** The info overlay's place: the whole panel is a button that closes it. */
class TQInfoPlaceholder : public juce::Button
{
public:
    explicit TQInfoPlaceholder (juce::ColourGradient& gradient);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::ColourGradient& gradient;
};
