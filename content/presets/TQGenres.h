#pragma once

#include <array>

/** The genres that presets are tagged with. */
namespace TQGenres
{
/** Genre names; a preset's genre tag is an index into it and 0 ("-") means none.
    The order is stored in presets and must not change. */
inline constexpr std::array<const char*, 68> genreNames {{
    "-", "Afro", "Ambient", "Americana", "Balkan Music", "Bass",
    "Bit Music", "Bluegrass", "Blues", "Bossa Nova", "Breakbeat", "Breaks",
    "Broken Beat", "Caribbean", "Chill Out", "Classical", "Country", "Dance",
    "Dubstep", "Disco", "Downtempo", "Drone", "Drum & Bass", "Dub",
    "EDM", "Electro", "Electronica", "Experimental", "Flamenco", "Folk",
    "Funk", "Future", "Garage", "Glitch", "Gospel", "Grime",
    "Hardcore", "Hip Hop", "House", "IDM", "Indie", "Industrial",
    "Jazz", "Jungle", "Latin", "Lo-Fi", "Metal", "Minimal",
    "Neuro", "New Age", "Pop", "Progressive", "Psytrance", "Punk",
    "R&B", "Reggae", "Rock", "Ska", "Soul", "Soundtrack",
    "Techno", "Trance", "Trap", "Tribal", "Trip Hop", "Tropical",
    "Urban", "World",
}};
} // namespace TQGenres
