/*
 * Reports tab changes to a function and narrows the tab bar after layout.
 */
#include "TQTabComponent.h"

TQTabComponent::TQTabComponent()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
}

void TQTabComponent::currentTabChanged (int newCurrentTabIndex, const juce::String&)
{
    if (onTabChanged)
        onTabChanged (newCurrentTabIndex);
}

void TQTabComponent::resized()
{
    // This lays the bar out at full width again, so repeated resizes do not add up the cut.
    juce::TabbedComponent::resized();

    auto& bar = getTabbedButtonBar();
    const auto w = bar.getWidth();
    const auto cut = (int) (tabBarCutPercent * (float) w / 100.0f);
    bar.setBounds (bar.getX(), bar.getY(), juce::jmax (0, w - cut), bar.getHeight());
}
