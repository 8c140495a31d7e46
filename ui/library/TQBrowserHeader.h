#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** One of the two view switches, "Presets + Packs" or "Samples"; its toggle marks the shown view. */
class TQBrowserHeader : public juce::Button
{
public:
    explicit TQBrowserHeader (bool showsSamples);
    ~TQBrowserHeader() override = default;

    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    std::function<void()> onDoubleClick;
    const bool showsSamples;
};
