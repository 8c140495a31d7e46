#pragma once

#include <cstdint>

/** What the main dice does. */
enum class TQDiceMode : std::uint8_t
{
    random, remix, smart
};
