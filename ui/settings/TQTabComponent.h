#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A tabbed component with its tabs along the top that reports tab changes through a
    function and can give up the right end of its tab bar to a button beside it. */
class TQTabComponent : public juce::TabbedComponent
{
public:
    TQTabComponent();

    /** Called with the new index on every change of the current tab. */
    std::function<void (int)> onTabChanged = [] (int) {};

    /** The share (percent) of the tab bar's width that its right end gives up after the layout. */
    float tabBarCutPercent = 0.0f;

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void resized() override;
};
