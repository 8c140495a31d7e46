#pragma once

#include <cstdint>

/** How much of a stored state a load applies. */
enum class LoadingMode : std::uint8_t
{
    everything = 0,       // every element
    samplePartOnly = 1,   // of each track its sample, sample parameters, filter and tune only
    allButSample = 2,     // of each track everything but its sample part and dice
    queued = 3            // as everything; used for a preset that starts with the transport
};
