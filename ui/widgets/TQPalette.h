/*
 * Keeps the editor's colours in one place, as 0xAARRGGBB values. The track tables run in parallel:
 * one index picks the same track's colour in several strengths, and the small functions further
 * down look it up through trackColour(), which guards the range. The named colours are plain
 * constants.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

/** The program's colours: the track tables, indexed by a track's colour index, and the named
    colours that every part of the editor paints with. */
namespace TQPalette
{
/** The track colour tables, indexed by a track's colour index 0 to 9 (tracks use 2 to 9). */
inline constexpr std::array<std::uint32_t, 10> trackColours {{
    0xff000000, 0xffff6e81, 0xffdb5288, 0xffffa374, 0xfff8f47c, 0xff74ffac, 0xff5cffe8, 0xff8bc5ff, 0xff9f92ff, 0xffd86ce4 }};
// Entries 0 and 1 are the same in all six tables, so those two indexes look alike whichever table
// is used.
inline constexpr std::array<std::uint32_t, 10> trackColoursMedium {{
    0xff000000, 0xffff6e81, 0xff974168, 0xff926454, 0xff8f8d58, 0xff4d9270, 0xff41928e, 0xff587599, 0xff625c99, 0xff7f498c }};
inline constexpr std::array<std::uint32_t, 10> trackColoursDark {{
    0xff000000, 0xffff6e81, 0xff533048, 0xff5c4543, 0xff5a5945, 0xff395c51, 0xff335c60, 0xff3f4d66, 0xff444066, 0xff52375f }};
inline constexpr std::array<std::uint32_t, 10> trackColoursMidDark {{
    0xff000000, 0xffff6e81, 0xff5b405e, 0xff62515a, 0xff61615b, 0xff466365, 0xff426371, 0xff4b5775, 0xff4f4d75, 0xff5a4670 }};
// No short function below covers this table: pass it to trackColour() directly.
inline constexpr std::array<std::uint32_t, 10> trackColoursKeyboard {{
    0xff000000, 0xffff6e81, 0xff7f5176, 0xff8c6d6f, 0xff898972, 0xff5b8d82, 0xff538d97, 0xff63799f, 0xff6a679f, 0xff7e5a96 }};
// Entries 4 to 6 repeat those of trackColoursDark, which gives dark text on the light track
// colours; 2, 3 and 7 to 9 are white.
inline constexpr std::array<std::uint32_t, 10> trackTextColours {{
    0xff000000, 0xffff6e81, 0xffffffff, 0xffffffff, 0xff5a5945, 0xff395c51, 0xff335c60, 0xffffffff, 0xffffffff, 0xffffffff }};

// inline makes each of these a single object shared by the source files that include the header.
inline const juce::Colour accent           { 0xff6c495f };
// The same red as entry 1 of the track tables.
inline const juce::Colour accentRed        { 0xffff6e81 };
inline const juce::Colour disabledText     { 0xff585c72 };
inline const juce::Colour secondaryText    { 0xff9398b7 };
inline const juce::Colour glowRed          { 0xfff55464 };
inline const juce::Colour gradientTop      { 0xff5a5c7c };
inline const juce::Colour gradientBottom   { 0xff4e506c };
inline const juce::Colour buttonFill       { 0xff3b3c53 };
inline const juce::Colour textBox          { 0xff343548 };
inline const juce::Colour greyText         { 0xff858aab };
// The one named colour here that is not opaque: alpha 0x80 is about half.
inline const juce::Colour shadow           { 0x80000000 };
inline const juce::Colour background       { 0xff252533 };
inline const juce::Colour text             { 0xffebebeb };
inline const juce::Colour tooltipBox       { 0xff2b2b3b };
inline const juce::Colour tooltipText      { 0xffc2c5d4 };
inline const juce::Colour buttonOnFill     { 0xff474963 };
inline const juce::Colour allTracksOnFill  { 0xff62465c };
inline const juce::Colour lockedFill       { 0xff57344d };
inline const juce::Colour meterBackground  { 0xff333447 };

/** A track table entry; an index outside 0 to 9 gives entry 0. */
inline juce::Colour trackColour (const std::array<std::uint32_t, 10>& table, int index) noexcept
{
    // An index of -1 or 12 gives entry 0, black, instead of reading outside the table.
    return juce::Colour (table[(size_t) (juce::isPositiveAndBelow (index, 10) ? index : 0)]);
}

inline juce::Colour bright (int index) noexcept    { return trackColour (trackColours, index); }
inline juce::Colour medium (int index) noexcept    { return trackColour (trackColoursMedium, index); }
inline juce::Colour dark (int index) noexcept      { return trackColour (trackColoursDark, index); }
inline juce::Colour midDark (int index) noexcept   { return trackColour (trackColoursMidDark, index); }
inline juce::Colour textOn (int index) noexcept    { return trackColour (trackTextColours, index); }

/** The shared background gradient without its end points (the editor places them). */
inline juce::ColourGradient makeBackgroundGradient()
{
    juce::ColourGradient g;
    g.isRadial = false;
    // Position 0 lies at the gradient's first point and 1 at its second, so the order of the
    // points decides which end is the lighter one.
    g.addColour (0.0, gradientTop);
    g.addColour (1.0, gradientBottom);
    return g;
}
} // namespace TQPalette
