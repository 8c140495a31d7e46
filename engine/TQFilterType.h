#pragma once

#include <cstdint>

/** The response of a track's filter. */
enum class TQFilterType : std::uint8_t
{
    lowPass, bandPass, highPass
};
