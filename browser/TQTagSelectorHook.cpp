#include "TQTagSelectorHook.h"

#include "TQTagSelectorPanel.h"

namespace TQTagSelectorHook
{
TQTagSelectorPanel* fromComponent (juce::Component* component)
{
    return dynamic_cast<TQTagSelectorPanel*> (component);
}

void showForTags (TQTagSelectorPanel* selector, const Tags& tags, std::function<void (Tags)> onChange,
                  const juce::String& presetName)
{
    if (selector != nullptr)
        selector->showForTags (tags, std::move (onChange), presetName);
}

void showForSlot (TQTagSelectorPanel* selector, const Tags& tags, std::uint8_t slot,
                  std::function<void (std::uint8_t)> onPick)
{
    if (selector != nullptr)
        selector->showForSlot (tags, (int) slot, std::move (onPick));
}
} // namespace TQTagSelectorHook
