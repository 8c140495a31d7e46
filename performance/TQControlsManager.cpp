#include "TQControlsManager.h"

TQControlsManager::TQControlsManager (TQManager& owner)
    : manager (owner)
{
}

void TQControlsManager::setValueNotifyingHost (TQExposedParameterId, float)
{
    juce::ignoreUnused (manager);
}

void TQControlsManager::randomize (std::uint8_t, bool, std::optional<TQDiceMode>, std::optional<TQGenerationSelection>)
{
}
