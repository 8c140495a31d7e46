/*
 * Builds a table of musical scales at compile time and looks its rows up by id. Each row pairs a
 * name and an id with a fixed-size list of semitone offsets, which tqScaleDegrees packs from plain
 * integers, so nothing here allocates or needs set-up at run time. A lookup searches the rows by
 * id and hands out a pointer into the table itself, which stays valid for the whole program.
 * defaultScale, by contrast, is a copy of the first row, so compare it with a looked-up scale by
 * id and not by address.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The scales that the pitch lane rolls in, constant-initialised.

/** The ordered set of semitone offsets (0 to 11) of a scale. */
struct TQScaleDegrees
{
    // Only the first count entries are degrees. The rest stay 0, which is also a real degree (the
    // root), so the array alone can't show where a scale ends: a major triad is 0, 4, 7 followed
    // by nine zeros, with count 3.
    std::array<std::int8_t, 12> values {};
    std::uint8_t count = 0;

    constexpr std::size_t size() const noexcept               { return count; }
    constexpr bool empty() const noexcept                     { return count == 0; }
    constexpr const std::int8_t* begin() const noexcept       { return values.data(); }
    // Stops after count entries, not after all 12, so a range-based for loop visits only real
    // degrees.
    constexpr const std::int8_t* end() const noexcept         { return values.data() + count; }
    // The index isn't checked against count: from count to 11 it reads a padding 0 that looks like
    // the root, and from 12 on it is outside the array.
    constexpr std::int8_t operator[] (std::size_t i) const    { return values[i]; }

    // Compares the degree as given, without folding octaves: with 0, 4, 7 the value 7 is found,
    // but 19 (7 an octave up) and negative values are not. The caller reduces a note to 0 to 11
    // first. An empty set contains nothing.
    constexpr bool contains (int degree) const noexcept
    {
        for (std::size_t i = 0; i < count; ++i)
            if (values[i] == degree)
                return true;

        return false;
    }

    // Equal means the same degrees in the same order; names and ids play no part. Different rows
    // can therefore compare equal, as "Pentatonic Neutral" and "Egyptian" do (both 0, 2, 5, 7,
    // 10), so identify a scale by its id.
    constexpr bool operator== (const TQScaleDegrees& other) const noexcept
    {
        // With equal counts, the loop below can use one bound for both sides and never compares
        // padding.
        if (count != other.count)
            return false;

        for (std::size_t i = 0; i < count; ++i)
            if (values[i] != other.values[i])
                return false;

        return true;
    }

    constexpr bool operator!= (const TQScaleDegrees& other) const noexcept { return ! operator== (other); }
};

// Packs the arguments in the order given and takes count from how many there are. Neither their
// range nor their order is checked, so each caller passes ascending offsets from 0 to 11.
template <typename... Degree>
constexpr TQScaleDegrees tqScaleDegrees (Degree... degrees) noexcept
{
    // More than 12 would not fit the array. Refusing zero arguments leaves default construction as
    // the way to get an empty set.
    static_assert (sizeof... (Degree) >= 1 && sizeof... (Degree) <= 12, "a scale has 1 to 12 degrees");
    // The casts are needed because braces reject narrowing from int parameters. The nested braces
    // open the struct, its std::array and the array inside that.
    return TQScaleDegrees { { { static_cast<std::int8_t> (degrees)... } },
                            static_cast<std::uint8_t> (sizeof... (Degree)) };
}

/** One scale: the name shown in the scale picker, its degrees and the id that a
    track's dice stores. */
struct TQScale
{
    // Not owned: the rows point at string literals, which live as long as the program.
    const char* name = "";
    TQScaleDegrees degrees;
    // Ids in the table start at 1, so the default 0 matches no row. Because dice store this
    // number, renumbering a row would make a stored id select another scale.
    std::uint16_t id = 0;
};
namespace TQScales
{
/** The 67 scales, in id order (row n - 1 has id n). */
inline constexpr std::array<TQScale, 67> scaleTable {{
    TQScale { "Chromatic", tqScaleDegrees (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11), 1 },
    TQScale { "Blues", tqScaleDegrees (0, 3, 5, 6, 7, 10), 2 },
    TQScale { "Major", tqScaleDegrees (0, 2, 4, 5, 7, 9, 11), 3 },
    TQScale { "Minor", tqScaleDegrees (0, 2, 3, 5, 7, 8, 10), 4 },
    TQScale { "Dorian", tqScaleDegrees (0, 2, 3, 5, 7, 9, 10), 5 },
    TQScale { "Mixolydian", tqScaleDegrees (0, 2, 4, 5, 7, 9, 10), 6 },
    TQScale { "Phrygian", tqScaleDegrees (0, 1, 3, 5, 7, 8, 10), 7 },
    TQScale { "Lydian", tqScaleDegrees (0, 2, 4, 6, 7, 9, 11), 8 },
    TQScale { "Locrian", tqScaleDegrees (0, 1, 3, 5, 6, 8, 10), 9 },
    TQScale { "Harmonic Minor", tqScaleDegrees (0, 2, 3, 5, 7, 8, 11), 10 },
    TQScale { "Melodic Minor", tqScaleDegrees (0, 2, 3, 5, 7, 9, 11), 11 },
    TQScale { "Pentatonic Neutral", tqScaleDegrees (0, 2, 5, 7, 10), 12 },
    TQScale { "Pentatonic Minor", tqScaleDegrees (0, 3, 5, 7, 10), 13 },
    TQScale { "Pentatonic Major", tqScaleDegrees (0, 2, 4, 7, 9), 14 },
    TQScale { "Dim Half", tqScaleDegrees (0, 1, 3, 4, 6, 7, 10), 15 },
    TQScale { "Dim Whole", tqScaleDegrees (0, 2, 3, 5, 6, 8, 9, 11), 16 },
    TQScale { "Augmented", tqScaleDegrees (0, 3, 4, 6, 8, 11), 17 },
    TQScale { "Roumanian Minor", tqScaleDegrees (0, 2, 3, 6, 7, 9, 10), 18 },
    TQScale { "Spanish - Gypsy", tqScaleDegrees (0, 1, 4, 5, 7, 8, 10), 19 },
    TQScale { "Diatonic", tqScaleDegrees (0, 2, 4, 5, 7, 9), 20 },
    TQScale { "Double Harmonic", tqScaleDegrees (0, 1, 4, 5, 7, 8, 10), 21 },
    TQScale { "Eight-Tone Spanish", tqScaleDegrees (0, 1, 3, 4, 5, 6, 8, 10), 22 },
    TQScale { "Enigmatic", tqScaleDegrees (0, 1, 4, 6, 8, 10, 11), 23 },
    TQScale { "Algerian", tqScaleDegrees (0, 2, 3, 5, 6, 7, 8, 11), 24 },
    TQScale { "Arabian A", tqScaleDegrees (0, 2, 3, 5, 6, 8, 9, 11), 25 },
    TQScale { "Arabian B", tqScaleDegrees (0, 2, 4, 5, 6, 8, 10), 26 },
    TQScale { "Balinese", tqScaleDegrees (0, 1, 3, 7, 8), 27 },
    TQScale { "Byzantine", tqScaleDegrees (0, 1, 4, 5, 7, 8, 11), 28 },
    TQScale { "Chinese", tqScaleDegrees (0, 4, 6, 7, 11), 29 },
    TQScale { "Egyptian", tqScaleDegrees (0, 2, 5, 7, 10), 30 },
    TQScale { "Hindu", tqScaleDegrees (0, 2, 4, 5, 7, 8, 10), 31 },
    TQScale { "Hirajoshi", tqScaleDegrees (0, 2, 3, 7, 8), 32 },
    TQScale { "Hungarian Gypsy", tqScaleDegrees (0, 2, 3, 6, 7, 8, 11), 33 },
    TQScale { "H.Gypsy - Persian", tqScaleDegrees (0, 1, 4, 5, 7, 8, 11), 34 },
    TQScale { "Japanese A", tqScaleDegrees (0, 1, 5, 7, 8), 35 },
    TQScale { "Japanese B", tqScaleDegrees (0, 2, 5, 7, 8), 36 },
    TQScale { "Persian", tqScaleDegrees (0, 1, 4, 5, 6, 8, 11), 37 },
    TQScale { "Prometheus", tqScaleDegrees (0, 2, 4, 6, 9, 10), 38 },
    TQScale { "Six-Tone Symetrical", tqScaleDegrees (0, 1, 4, 5, 8, 9), 39 },
    TQScale { "Super Locrian", tqScaleDegrees (0, 1, 3, 4, 6, 8, 10), 40 },
    TQScale { "Wholetone", tqScaleDegrees (0, 2, 4, 6, 8, 10), 41 },
    TQScale { "Major triad", tqScaleDegrees (0, 4, 7), 42 },
    TQScale { "Minor triad", tqScaleDegrees (0, 3, 7), 43 },
    TQScale { "Major 7th", tqScaleDegrees (0, 4, 7, 11), 44 },
    TQScale { "Minor 7th", tqScaleDegrees (0, 3, 7, 10), 45 },
    TQScale { "Major Dominant", tqScaleDegrees (0, 4, 7, 10), 46 },
    TQScale { "Minor Major 7th", tqScaleDegrees (0, 3, 7, 11), 47 },
    TQScale { "Diminished", tqScaleDegrees (0, 3, 6, 9), 48 },
    TQScale { "Half Diminished", tqScaleDegrees (0, 3, 6, 10), 49 },
    TQScale { "Major 6th", tqScaleDegrees (0, 4, 7, 8), 50 },
    TQScale { "Minor 6th", tqScaleDegrees (0, 3, 7, 8), 51 },
    TQScale { "Major 9th", tqScaleDegrees (0, 2, 4, 7, 11), 52 },
    TQScale { "Minor 9th", tqScaleDegrees (0, 2, 3, 7, 10), 53 },
    TQScale { "Major Add 9", tqScaleDegrees (0, 2, 4, 7), 54 },
    TQScale { "Minor Add 9", tqScaleDegrees (0, 2, 3, 7), 55 },
    TQScale { "Major Augmented", tqScaleDegrees (0, 4, 8, 11), 56 },
    TQScale { "Minor Augmented", tqScaleDegrees (0, 3, 8, 10), 57 },
    TQScale { "Phrygian Dominant", tqScaleDegrees (0, 1, 4, 5, 7, 8), 58 },
    TQScale { "Hexatonic", tqScaleDegrees (0, 2, 4, 6, 8, 10), 59 },
    TQScale { "Tritone", tqScaleDegrees (0, 1, 4, 6, 7, 10), 60 },
    TQScale { "Two-Semitone Tritone", tqScaleDegrees (0, 1, 2, 6, 7, 8), 61 },
    TQScale { "Ultraphrygian", tqScaleDegrees (0, 1, 3, 4, 7, 8, 9), 62 },
    TQScale { "Kung", tqScaleDegrees (0, 2, 4, 6, 9), 63 },
    TQScale { "Raga Chitthakarshini", tqScaleDegrees (0, 1, 3, 5, 8), 64 },
    TQScale { "Mixolimic", tqScaleDegrees (0, 3, 5, 8, 11), 65 },
    TQScale { "Phradimic", tqScaleDegrees (0, 2, 3, 5, 8, 10), 66 },
    TQScale { "Epacrian", tqScaleDegrees (0, 3, 5, 7, 8, 9, 10), 67 },
}};

/** The scale a new dice starts with: the first row, "Chromatic". */
inline constexpr TQScale defaultScale = scaleTable[0];

/** The row of scaleTable with the given id, or nullptr when no row has it. */
constexpr const TQScale* findScaleById (int id) noexcept
{
    // Compares the id fields instead of indexing with id - 1, so any int is accepted: 3 gives
    // "Major", while 0, -1 and 68 match nothing. The comparison is made as int, so a large value
    // can't wrap round to a valid id.
    for (const auto& scale : scaleTable)
        if (scale.id == id)
            return &scale;

    // Callers must test for this before using the result, for instance when the id comes from
    // stored data.
    return nullptr;
}
} // namespace TQScales
