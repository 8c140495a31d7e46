/*
 * Checks the scale table at compile time and again at run time. One loop tests the rules that each
 * row must keep, and a second looks up chosen ids and compares their names and degrees with values
 * written out here. Ids just outside the range, 0 and 68, must give a null pointer.
 */
#include "TQScales.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

// Every table is a compile-time constant, so none can be read before it is built.
static_assert (TQScales::scaleTable.size() == 67 && TQScales::scaleTable[31].id == 32);
static_assert (TQScales::defaultScale.id == 1 && TQScales::defaultScale.degrees.size() == 12);
static_assert (TQScales::findScaleById (68) == nullptr);

TEST (TQConstantsTables, ScaleTableRowsAndIds)
{
    ASSERT_EQ (TQScales::scaleTable.size(), 67u);

    for (std::size_t i = 0; i < TQScales::scaleTable.size(); ++i)
    {
        const auto& scale = TQScales::scaleTable[i];
        // Ids count from 1 in row order, so index 31 holds id 32; inserting or moving a row breaks
        // this.
        EXPECT_EQ (scale.id, i + 1);
        // Ends the test on an empty row, as degrees[0] and size() - 1 below need at least one
        // entry.
        ASSERT_FALSE (scale.degrees.empty());
        EXPECT_EQ (scale.degrees[0], 0) << scale.name;

        for (std::size_t d = 1; d < scale.degrees.size(); ++d)
            EXPECT_LT (scale.degrees[d - 1], scale.degrees[d]) << scale.name;

        // The degrees rise strictly, so the last is the largest and this one check keeps the whole
        // row within 0 to 11.
        EXPECT_LE (scale.degrees[scale.degrees.size() - 1], 11) << scale.name;
    }

    struct Row { int id; const char* name; std::vector<int> degrees; };
    const Row rows[] = {
        { 1, "Chromatic", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
        { 2, "Blues", { 0, 3, 5, 6, 7, 10 } },
        { 19, "Spanish - Gypsy", { 0, 1, 4, 5, 7, 8, 10 } },
        { 32, "Hirajoshi", { 0, 2, 3, 7, 8 } },
        { 34, "H.Gypsy - Persian", { 0, 1, 4, 5, 7, 8, 11 } },
        { 39, "Six-Tone Symetrical", { 0, 1, 4, 5, 8, 9 } },
        { 42, "Major triad", { 0, 4, 7 } },
        { 50, "Major 6th", { 0, 4, 7, 8 } },
        { 51, "Minor 6th", { 0, 3, 7, 8 } },
        { 64, "Raga Chitthakarshini", { 0, 1, 3, 5, 8 } },
        { 67, "Epacrian", { 0, 3, 5, 7, 8, 9, 10 } },
    };

    for (const auto& row : rows)
    {
        const auto* scale = TQScales::findScaleById (row.id);
        ASSERT_NE (scale, nullptr) << row.id;
        EXPECT_STREQ (scale->name, row.name);
        EXPECT_EQ (std::vector<int> (scale->degrees.begin(), scale->degrees.end()), row.degrees) << row.name;
    }

    EXPECT_EQ (TQScales::findScaleById (0), nullptr);
    EXPECT_EQ (TQScales::findScaleById (68), nullptr);
    EXPECT_STREQ (TQScales::defaultScale.name, "Chromatic");
    EXPECT_EQ (TQScales::defaultScale.id, 1);
    EXPECT_EQ (TQScales::defaultScale.degrees.size(), 12u);
    EXPECT_TRUE (TQScales::defaultScale.degrees == TQScales::scaleTable[0].degrees);
}
