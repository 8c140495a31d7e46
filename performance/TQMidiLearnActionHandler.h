#pragma once

#include <cstdint>

/** Carries out the learnable actions; the manager implements it for the MIDI-learn manager. */
class TQMidiLearnActionHandler
{
public:
    virtual ~TQMidiLearnActionHandler() = default;

    /** The action with that id for the value v (0 to 127) of its binding: a controller's
        value, or for a key 127 on a press and 0 on a release. toggle is the binding's flag. */
    virtual void performLearnedAction (std::uint16_t actionId, std::uint8_t value, bool fromController, bool toggle) = 0;
};
