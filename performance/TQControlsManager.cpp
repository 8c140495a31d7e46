#include "TQControlsManager.h"

#include "TQManager.h"
#include "TQTrackRoll.h"

TQControlsManager::TQControlsManager (TQManager& owner)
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
    TQTrackRoll::rollTracks (manager, track, useAi, mode.value_or (manager.getDiceMode()),
                             selection.value_or (manager.getGenerationSelection()));
}
