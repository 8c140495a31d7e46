/*
 * Pins the lookup tables for genres, track defaults and colours to literal values, so that a
 * dropped, reordered or retyped entry among the sampled ones fails here.
 */
#include "TQGenres.h"
#include "TQPalette.h"
#include "TQTrackDefaults.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

TEST (TQConstantsTables, GenresIconsIndicesAndColours)
{
    // The size is asserted first, because reading entry 67 of a shorter table would run past its
    // end. The same holds for the icons below.
    ASSERT_EQ (TQGenres::genreNames.size(), 68u);
    EXPECT_STREQ (TQGenres::genreNames[0], "-");
    EXPECT_STREQ (TQGenres::genreNames[1], "Afro");
    EXPECT_STREQ (TQGenres::genreNames[18], "Dubstep");
    EXPECT_STREQ (TQGenres::genreNames[19], "Disco");
    EXPECT_STREQ (TQGenres::genreNames[22], "Drum & Bass");
    EXPECT_STREQ (TQGenres::genreNames[37], "Hip Hop");
    EXPECT_STREQ (TQGenres::genreNames[54], "R&B");
    EXPECT_STREQ (TQGenres::genreNames[66], "Urban");
    EXPECT_STREQ (TQGenres::genreNames[67], "World");

    ASSERT_EQ (TQTrackDefaults::defaultTrackIcons.size(), 8u);
    EXPECT_STREQ (TQTrackDefaults::defaultTrackIcons[0], "nounbassdrum1201764");
    EXPECT_STREQ (TQTrackDefaults::defaultTrackIcons[2], "nounhihatcymbal393108");
    EXPECT_STREQ (TQTrackDefaults::defaultTrackIcons[3], "nounhihatcymbal393108");
    EXPECT_STREQ (TQTrackDefaults::defaultTrackIcons[7], "nounspark667684");

    // Entry i must hold i itself. The bound comes from the table, so a longer one is still checked
    // in full.
    for (std::size_t i = 0; i < TQTrackDefaults::trackIndices.size(); ++i)
        EXPECT_EQ (TQTrackDefaults::trackIndices[i], i);

    EXPECT_EQ (TQPalette::trackColours[0], 0xff000000u);
    EXPECT_EQ (TQPalette::trackColours[2], 0xffdb5288u);
    EXPECT_EQ (TQPalette::trackColours[9], 0xffd86ce4u);
    EXPECT_EQ (TQPalette::trackColoursMedium[5], 0xff4d9270u);
    EXPECT_EQ (TQPalette::trackColoursDark[9], 0xff52375fu);
    EXPECT_EQ (TQPalette::trackColoursMidDark[4], 0xff61615bu);
    EXPECT_EQ (TQPalette::trackColoursKeyboard[7], 0xff63799fu);
    EXPECT_EQ (TQPalette::trackTextColours[3], 0xffffffffu);
    EXPECT_EQ (TQPalette::trackTextColours[4], 0xff5a5945u);
    EXPECT_EQ (TQPalette::trackTextColours[6], 0xff335c60u);
    EXPECT_EQ (TQPalette::trackTextColours[7], 0xffffffffu);

    // Entry 1 is the same red in all six tables, and accentRed below holds it too. The braced list
    // of pointers compiles only while the tables share one type.
    for (const auto* table : { &TQPalette::trackColours, &TQPalette::trackColoursMedium, &TQPalette::trackColoursDark, &TQPalette::trackColoursMidDark, &TQPalette::trackColoursKeyboard, &TQPalette::trackTextColours })
        EXPECT_EQ ((*table)[1], 0xffff6e81u);

    EXPECT_EQ (TQPalette::accentRed.getARGB(), 0xffff6e81u);
    EXPECT_EQ (TQPalette::shadow.getARGB(), 0x80000000u);
}
