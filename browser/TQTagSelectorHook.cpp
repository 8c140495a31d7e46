#include "TQTagSelectorHook.h"

#if __has_include("TQTagSelectorPanel.h")
 #include "TQTagSelectorPanel.h"
 #define TQ_TAG_SELECTOR_BUILT 1
#else
 #define TQ_TAG_SELECTOR_BUILT 0
#endif

namespace TQTagSelectorHook
{
TQTagSelectorPanel* fromComponent (juce::Component* component)
{
   #if TQ_TAG_SELECTOR_BUILT
    return dynamic_cast<TQTagSelectorPanel*> (component);
   #else
    juce::ignoreUnused (component);
    return nullptr;
   #endif
}

void showForTags (TQTagSelectorPanel* selector, const Tags& tags, std::function<void (Tags)> onChange,
                  const juce::String& presetName)
{
   #if TQ_TAG_SELECTOR_BUILT
    if (selector != nullptr)
        selector->showForTags (tags, std::move (onChange), presetName);
   #else
    juce::ignoreUnused (selector, tags, onChange, presetName);
   #endif
}

void showForSlot (TQTagSelectorPanel* selector, const Tags& tags, std::uint8_t slot,
                  std::function<void (std::uint8_t)> onPick)
{
   #if TQ_TAG_SELECTOR_BUILT
    if (selector == nullptr)
        return;

    selector->singleSelect = true;
    selector->onTagPicked = std::move (onPick);
    selector->tagButtons[0]->setVisible (true);
    selector->slotIndex = slot;
    selector->setSelection (tags);
   #else
    juce::ignoreUnused (selector, tags, slot, onPick);
   #endif
}
} // namespace TQTagSelectorHook
