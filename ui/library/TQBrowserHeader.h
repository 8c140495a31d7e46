#pragma once

#include "TQLibraryPanel.h"

/** One of the two view switches, "Presets + Packs" or "Samples"; its toggle marks the shown view. */
class TQLibraryPanel::BrowserHeader : public juce::Button
{
public:
    explicit BrowserHeader (bool showsSamples);
    ~BrowserHeader() override = default;

    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    std::function<void()> onDoubleClick;
    const bool showsSamples;
};

/** "Browse More Packs": opens the maker's pack page in the web browser. */
class TQLibraryPanel::BrowsePackButton : public juce::Button
{
public:
    explicit BrowsePackButton (TQLibraryPanel& owner);

    using juce::Button::clicked;
    void clicked() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    /** Where the bag icon is fitted: a square at the left of the face, inset on every side. */
    juce::Rectangle<float> getIconArea() const;

private:
    TQLibraryPanel& owner;
};
