#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class TQPopups;
class TQPresetManager;
class TQPresetTree;

/** One row of the preset list: a preset key and the row's height animation. */
class TQPresetRow : public juce::TreeViewItem,
                    private juce::Timer
{
public:
    TQPresetRow (TQPresetTree& list, const juce::String& key, bool selected, bool open,
                 bool madeForFavorites, bool madeForSmart);

    TQPresetTree& list;
    TQPresetManager& presetManager;
    TQPopups& popups;
    juce::String key;
    juce::String displayName;
    bool isFactory = false;
    bool isCurrent = false;
    bool isPending = false;
    bool isFavorite = false;
    bool isSmart = false;
    std::function<void (bool)> onClosed;

    static constexpr int closedPercent = 7, openPercent = 52, stepPercent = 5;
    int currentPercent = closedPercent;
    int targetPercent = closedPercent;

    /** Takes a new key (after a rename) with its display name. */
    void setKey (const juce::String& newKey);

    bool mightContainSubItems() override        { return true; }
    juce::String getUniqueName() const override { return key; }
    int getItemWidth() const override;
    int getItemHeight() const override;
    std::unique_ptr<juce::Component> createItemComponent() override;
    void itemOpennessChanged (bool isNowOpen) override;

    /** True while the height animates. */
    bool isAnimating() const   { return isTimerRunning(); }

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (TQPresetRow)
};
