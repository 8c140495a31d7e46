#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** "Browse More Packs": opens the maker's pack page in the web browser. */
class TQBrowsePackButton : public juce::Button
{
public:
    /** An empty address opens nothing. */
    explicit TQBrowsePackButton (const juce::String& pageUrl);

    using juce::Button::clicked;
    void clicked() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    /** Where the bag icon is fitted: a square at the left of the face, inset on every side. */
    juce::Rectangle<float> getIconArea() const;

    /** The address of the maker's pack page. */
    const juce::String pageUrl;
};
