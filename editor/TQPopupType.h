#pragma once

#include <cstdint>

/** The kinds of popup message. */
enum class TQPopupType : std::uint8_t
{
    newerVersion = 10,
    missingSamples = 12
};
