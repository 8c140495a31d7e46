#pragma once

#include <array>
#include <cstdint>

/** What every track starts with. */
namespace TQTrackDefaults
{
/** The default icon (a track-icon key) of each of the eight tracks. */
inline constexpr std::array<const char*, 8> defaultTrackIcons {{
    "nounbassdrum1201764", "nounsnare1917617", "nounhihatcymbal393108", "nounhihatcymbal393108",
    "noundrum886859", "nountambourine2600570", "nounmusicsoundwaveline1309232", "nounspark667684" }};

/** The eight track indexes, for code that acts on all tracks. */
inline constexpr std::array<std::uint8_t, 8> trackIndices {{ 0, 1, 2, 3, 4, 5, 6, 7 }};
} // namespace TQTrackDefaults
