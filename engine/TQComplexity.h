#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

// The ranges that the dice draw from at each complexity, constant-initialised.

/** An inclusive range of integers drawn from by the dice. */
struct TQComplexityRange
{
    std::int32_t min = 0;
    std::int32_t max = 0;

    constexpr bool operator== (const TQComplexityRange& o) const noexcept { return min == o.min && max == o.max; }
    constexpr bool operator!= (const TQComplexityRange& o) const noexcept { return ! operator== (o); }
};
namespace TQComplexity
{
/** How many steps a roll switches on. */
inline constexpr std::array<TQComplexityRange, 11> stepCountRanges {{
    { 0, 0 }, { 0, 2 }, { 0, 3 }, { 1, 3 }, { 1, 5 }, { 2, 6 }, { 2, 8 }, { 3, 10 }, { 3, 12 }, { 5, 15 }, { 6, 16 } }};

/** Step density (0 to 5). */
inline constexpr std::array<TQComplexityRange, 8> densityRanges {{
    { 0, 0 }, { 0, 1 }, { 0, 3 }, { 0, 4 }, { 0, 5 }, { 0, 5 }, { 0, 5 }, { 0, 5 } }};

/** Step pitch (MIDI note). */
inline constexpr std::array<TQComplexityRange, 6> pitchRanges {{
    { 60, 60 }, { 48, 72 }, { 36, 84 }, { 24, 84 }, { 12, 96 }, { 0, 127 } }};

/** Step volume (velocity). */
inline constexpr std::array<TQComplexityRange, 9> volumeRanges {{
    { 100, 100 }, { 80, 100 }, { 70, 105 }, { 70, 110 }, { 60, 120 }, { 40, 120 }, { 20, 125 }, { 10, 125 }, { 0, 127 } }};

/** Step pan. */
inline constexpr std::array<TQComplexityRange, 11> panRanges {{
    { 0, 0 }, { -5, 5 }, { -10, 10 }, { -15, 15 }, { -20, 20 }, { -25, 25 },
    { -30, 30 }, { -35, 35 }, { -40, 40 }, { -45, 45 }, { -50, 50 } }};

/** The complexity step ceil (percentage * 10 / 100), 0 to 10.

    Computed in double precision from the float percentage: the product with 10 is
    exact there and the division by 100 is exact whenever the result is a whole
    number, so multiples of ten never drift into the next step (10 gives 1, 10.01
    gives 2, 70 gives 7). Values below 0 or not a number give 0, above 100 give 10. */
inline int complexityStep (float percentage) noexcept
{
    if (! (percentage > 0.0f))
        return 0;

    const auto step = std::ceil (static_cast<double> (percentage) * 10.0 / 100.0);
    return step >= 10.0 ? 10 : static_cast<int> (step);
}

/** The complexity level ceil (percentage * 5 / 100), 0 to 5, that RANDOM rolls match
    against the level stored with each preset. Same exactness and limits as complexityStep. */
inline int complexityLevel (float percentage) noexcept
{
    if (! (percentage > 0.0f))
        return 0;

    const auto level = std::ceil (static_cast<double> (percentage) * 5.0 / 100.0);
    return level >= 5.0 ? 5 : static_cast<int> (level);
}

/** The row of a range table for a complexity step 0 to 10 (clamped):
    index = (rows - 1) * step / 10, truncated. */
template <std::size_t N>
constexpr const TQComplexityRange& rangeForComplexityStep (const std::array<TQComplexityRange, N>& table, int step) noexcept
{
    static_assert (N > 0, "empty range table");
    const auto c = step < 0 ? 0 : (step > 10 ? 10 : step);
    return table[(N - 1) * static_cast<std::size_t> (c) / 10];
}

/** The row of a range table for a global complexity percentage. */
template <std::size_t N>
inline const TQComplexityRange& rangeForComplexity (const std::array<TQComplexityRange, N>& table, float percentage) noexcept
{
    return rangeForComplexityStep (table, complexityStep (percentage));
}
} // namespace TQComplexity
