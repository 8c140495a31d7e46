#include "TQControlsManager.h"

#include "TQSession.h"

TQControlsManager::TQControlsManager (TQSession& owner)
    : manager (owner)
{
}

void TQControlsManager::setValueNotifyingHost (TQExposedParameterId, float)
{
    juce::ignoreUnused (manager);
}

void TQControlsManager::randomize (std::uint8_t track, bool useAi, std::optional<TQDiceMode> mode,
                                   std::optional<TQGenerationSelection> selection)
{
    manager.rollTracks (track, useAi, mode.value_or (manager.getDiceMode()),
                             selection.value_or (manager.getGenerationSelection()));
}
