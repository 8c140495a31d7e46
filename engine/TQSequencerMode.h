#pragma once

#include <cstdint>

/** The lane being edited or randomised. */
enum class TQSequencerMode : std::uint8_t
{
    steps, density, pitch, volume, pan
};
