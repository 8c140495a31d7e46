#pragma once

#include <cstdint>

/** What a roll replaces. */
enum class TQGenerationSelection : std::uint8_t
{
    all, pattern, sounds
};
