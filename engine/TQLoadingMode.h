#pragma once

#include <cstdint>

/** How much of a saved track a load applies. */
enum class LoadingMode : std::uint8_t
{
    everything = 0,   // the whole state; a preset loaded this way becomes current
    soundsOnly = 1,   // each track's sample and sample parameters
    patternsOnly = 2, // everything but the samples
    preview = 3       // applied like everything, for a preset preview
};
