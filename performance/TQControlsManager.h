#pragma once

#include "TQDiceMode.h"
#include "TQGenerationSelection.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <optional>

class TQSession;

/** Index 0 to 83 of a host parameter. */
using TQExposedParameterId = int;

/** The host parameters and the single entry point of the dice. */
class TQControlsManager
{
public:
    explicit TQControlsManager (TQSession& owner);

    /** Hands a value to the host parameter of that index; does nothing without host parameters. */
    void setValueNotifyingHost (TQExposedParameterId index, float value);

    /** The single dice entry point: track 0 rolls all tracks, 1 to 8 one; absent options take
        the manager's current settings. */
    void randomize (std::uint8_t track, bool useAi, std::optional<TQDiceMode> mode = {},
                    std::optional<TQGenerationSelection> selection = {});

private:
    TQSession& manager;

    JUCE_DECLARE_NON_COPYABLE (TQControlsManager)
};
