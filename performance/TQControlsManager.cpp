#include "TQControlsManager.h"

TQControlsManager::TQControlsManager (TQManager& owner)
    : manager (owner)
{
}

void TQControlsManager::setValueNotifyingHost (TQExposedParameterId, float)
{
    juce::ignoreUnused (manager);
}
