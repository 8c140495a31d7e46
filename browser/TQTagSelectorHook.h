#pragma once

#include "TQPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TQTagSelectorPanel;

/** How the library's pieces open the genre tag selector that the editor owns. */
namespace TQTagSelectorHook
{
using Tags = TQPresetManager::Tags;

/** The selector behind the editor's component, or null when the component is none. */
TQTagSelectorPanel* fromComponent (juce::Component* component);

/** Opens it for up to three tags; onChange gets the three after every change. */
void showForTags (TQTagSelectorPanel* selector, const Tags& tags, std::function<void (Tags)> onChange,
                  const juce::String& presetName);

/** Opens it for one slot of the three; onPick gets the tag chosen (0 for none). */
void showForSlot (TQTagSelectorPanel* selector, const Tags& tags, std::uint8_t slot,
                  std::function<void (std::uint8_t)> onPick);
} // namespace TQTagSelectorHook
