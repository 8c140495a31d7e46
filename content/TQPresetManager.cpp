#include "TQPresetManager.h"

TQPresetManager::TQPresetManager (TQManager& owner)
    : manager (owner),
      currentPresetKey ("FEmpty")
{
    juce::ignoreUnused (manager);
}

juce::String TQPresetManager::getCurrentPresetKey() const
{
    const juce::ScopedLock sl (keyLock);
    return currentPresetKey;
}
