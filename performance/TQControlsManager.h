#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TQManager;

/** Index 0 to 83 of a host parameter. */
using TQExposedParameterId = int;

/** The host parameters and the single entry point of the dice. */
class TQControlsManager
{
public:
    explicit TQControlsManager (TQManager& owner);

    /** Hands a value to the host parameter of that index; does nothing without host parameters. */
    void setValueNotifyingHost (TQExposedParameterId index, float value);

private:
    TQManager& manager;

    JUCE_DECLARE_NON_COPYABLE (TQControlsManager)
};
