/*
 * Shows the "Genre/Style" box and, on a click, passes the preset filter's tags to the tag
 * selector. The selector's answer comes back through a callback that stores the tags in the preset
 * manager and redraws the box.
 */
#include "TQFilterBox.h"

#include "TQManager.h"
#include "TQPalette.h"
#include "TQResources.h"
#include "TQTagSelectorPanel.h"

TQFilterBox::TQFilterBox (TQManager& m, TQTagSelectorPanel* selector)
    : juce::Button ({}), manager (m), presetManager (m.getPresetManager()), tagSelector (selector)
{
    setOpaque (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void TQFilterBox::paintButton (juce::Graphics& g, bool, bool)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    g.fillAll (TQPalette::textBox);
    g.setFont (TQResources::getWavehausBoldFont (H * 0.6f, 0.1f));
    g.setColour (TQPalette::greyText);
    g.drawText ("Genre/Style", juce::Rectangle<float> (W * 0.1f, 0.0f, W - W * 0.1f, H), juce::Justification::centredLeft, true);

    if (auto* arrow = TQResources::getIcon ("arrowdulldown"))
        arrow->drawWithin (g, { W * 0.8f + H * 0.23f, H * 0.23f, H * 0.54f, H * 0.54f }, juce::RectanglePlacement::centred, 1.0f);
}

void TQFilterBox::clicked()
{
    // The answer may arrive after the box is deleted, so the callback holds a safe pointer, not
    // this.
    juce::Component::SafePointer<TQFilterBox> safe (this);

    if (tagSelector == nullptr)
        return;

    tagSelector->showForTags (presetManager.getPresetFilterTags(), [safe] (TQPresetManager::Tags tags)
    {
        if (safe == nullptr)
            return;

        // An unchanged choice is not set again, which spares the manager a needless filter change.
        if (tags != safe->presetManager.getPresetFilterTags())
            safe->presetManager.setPresetFilterTags (tags);

        safe->resized();
        safe->repaint();
    }, {}, this);
}
