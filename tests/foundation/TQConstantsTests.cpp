/*
 * Pins the contents of constant tables and texts: scales, complexity ranges, step and note names,
 * MIDI-learn actions, genres, icons and colours. Some checks run in the compiler through
 * static_assert, the others at run time. Many tables are read by position while scales and actions
 * are also looked up by id, so the tests fix both the order of the rows and the link between row
 * and id. Inserting, sorting or rewording an entry can therefore fail a test even if the data
 * still looks sensible.
 */
#include "TQComplexity.h"
#include "TQGenres.h"
#include "TQMidiLearnAction.h"
#include "TQPalette.h"
#include "TQScales.h"
#include "TQStepNames.h"
#include "TQTooltips.h"
#include "TQTrackDefaults.h"

#include <gtest/gtest.h>

#include <set>

// Every table is a compile-time constant, so none can be read before it is built.
static_assert (TQScales::scaleTable.size() == 67 && TQScales::scaleTable[31].id == 32);
static_assert (TQScales::defaultScale.id == 1 && TQScales::defaultScale.degrees.size() == 12);
// A slot is a position in the table and an id is a separate number: slot 116 holds id 11. The name
// check compares pointers, so the row has to use the shared constant and not a second literal with
// the same text.
static_assert ((int) TQMidiLearn::midiLearnActions[116].id == 11 && TQMidiLearn::midiLearnActions[98].name == TQMidiLearn::volumeMasterActionName);
static_assert (TQMidiLearn::laneActionNames[1].bypass == TQMidiLearn::densityBypassActionName);
// Both lookups must work in constant expressions. 68 is one past the last scale id, and id 209
// sits in slot 118, the last one.
static_assert (TQScales::findScaleById (68) == nullptr && TQMidiLearn::findMidiLearnSlot (209) == 118);

namespace
{
// Wrapping the text makes EXPECT_EQ compare characters; on two plain char pointers it would
// compare addresses.
juce::String str (const char* text) { return juce::String (text); }
}

// The wording is matched letter for letter, spelling and spacing included, so any edit to a
// checked passage fails here. The longer tooltips are tested only by their start, end or a
// fragment.
TEST (TQConstantsTexts, TooltipsKeepTheirExactWording)
{
    EXPECT_EQ (str (TQTooltips::mainDiceTooltip), "Randomize all steps");
    EXPECT_EQ (str (TQTooltips::undoTooltip), "Undo");
    EXPECT_EQ (str (TQTooltips::lockTrackTooltip), "Lock Track");
    EXPECT_TRUE (str (TQTooltips::aiToggleTooltip).startsWith ("Enable or Disable the A.I.Randomization.While disabled"));
    EXPECT_TRUE (str (TQTooltips::aiToggleTooltip).endsWith ("selected genres(up to 3)"));
    EXPECT_TRUE (str (TQTooltips::laneDiceTooltip).contains ("determied by the main complexity slider"));
    EXPECT_TRUE (str (TQTooltips::midiImportMappingTooltip).endsWith ("until you modify this configuraiton."));
    EXPECT_TRUE (str (TQTooltips::generationSelectionTooltip).contains ("for you next . A new pattern"));
    EXPECT_EQ (str (TQTooltips::laneResetTooltip), "This resets to default all setting for the selected tab");
    EXPECT_EQ (str (TQTooltips::sampleEditorTooltip), "This will open the audio editor for the selected sequencer");
    EXPECT_TRUE (str (TQTooltips::triggerModeTooltip).contains ("MIDI keyboard(Sequencers section on the bottom keyboard)"));
}

TEST (TQConstantsTexts, ActionNamesAndPrefixesKeepTheirBlanks)
{
    EXPECT_EQ (str (TQMidiLearn::volumeMasterActionName), "Volume Master ");
    // States outright that the trailing blank is part of the name, because a text trimmed
    // somewhere on the way would no longer match it.
    EXPECT_NE (str (TQMidiLearn::volumeMasterActionName), "Volume Master");
    EXPECT_EQ (str (TQMidiLearn::lockTrackActionPrefix), "Lock Track ");
    // The tooltip and the action prefix differ only in the final blank, so one cannot stand in for
    // the other.
    EXPECT_NE (str (TQMidiLearn::lockTrackActionPrefix), str (TQTooltips::lockTrackTooltip));
    EXPECT_EQ (str (TQMidiLearn::changePerformanceModeActionName), "Change performance mode");
    EXPECT_EQ (str (TQMidiLearn::infinityOnOffActionName), "Infinity On / Off");
    EXPECT_EQ (TQMidiLearn::trackActionName (TQMidiLearn::trackMuteActionPrefix, 3), "Track Mute 3");

    // The mapping list's containment test with the blank matches only per-track lock actions.
    int matches = 0;
    for (const auto& action : TQMidiLearn::midiLearnActions)
        if (str (action.name).contains (TQMidiLearn::lockTrackActionPrefix))
            ++matches;
    // One match for each of the 8 tracks: "Lock Track 8" contains the prefix with its blank, while
    // "Reset Lock" does not.
    EXPECT_EQ (matches, 8);
    EXPECT_FALSE (str (TQTooltips::lockTrackTooltip).contains (TQMidiLearn::lockTrackActionPrefix));
}

TEST (TQConstantsTables, ScaleTableRowsAndIds)
{
    ASSERT_EQ (TQScales::scaleTable.size(), 67u);

    for (std::size_t i = 0; i < TQScales::scaleTable.size(); ++i)
    {
        const auto& scale = TQScales::scaleTable[i];
        // Ids count from 1 and rows from 0, so row 31 holds id 32. The ids have no gaps, and a new
        // scale can only go at the end without renumbering others.
        EXPECT_EQ (scale.id, i + 1);
        // This has to stop the test on failure, because the next line reads the first degree.
        ASSERT_FALSE (scale.degrees.empty());
        EXPECT_EQ (scale.degrees[0], 0) << scale.name;

        // Strictly rising degrees rule out duplicates. Together with a first degree of 0 and a
        // last one of at most 11, every scale stays within a single octave above its root.
        for (std::size_t d = 1; d < scale.degrees.size(); ++d)
            EXPECT_LT (scale.degrees[d - 1], scale.degrees[d]) << scale.name;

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
        // Goes through the id lookup and not the row position, so the sample rows test the search
        // along with the data.
        const auto* scale = TQScales::findScaleById (row.id);
        // A null result must end the test here, since the pointer is dereferenced right below.
        ASSERT_NE (scale, nullptr) << row.id;
        EXPECT_STREQ (scale->name, row.name);
        EXPECT_EQ (std::vector<int> (scale->degrees.begin(), scale->degrees.end()), row.degrees) << row.name;
    }

    // 0 and 68 are the nearest values outside the valid ids 1..67, and both give null, so callers
    // have to check the result.
    EXPECT_EQ (TQScales::findScaleById (0), nullptr);
    EXPECT_EQ (TQScales::findScaleById (68), nullptr);
    EXPECT_STREQ (TQScales::defaultScale.name, "Chromatic");
    EXPECT_EQ (TQScales::defaultScale.id, 1);
    EXPECT_EQ (TQScales::defaultScale.degrees.size(), 12u);
    EXPECT_TRUE (TQScales::defaultScale.degrees == TQScales::scaleTable[0].degrees);
}

TEST (TQConstantsTables, ComplexityStepIsAnExactCeiling)
{
    // The step is the complexity divided by 10 and rounded up, held to 0..10. So 10 gives 1, but
    // 10.01 gives 1.001 and rounds up to 2.
    EXPECT_EQ (TQComplexity::complexityStep (0.0f), 0);
    EXPECT_EQ (TQComplexity::complexityStep (0.5f), 1);
    EXPECT_EQ (TQComplexity::complexityStep (10.0f), 1);
    EXPECT_EQ (TQComplexity::complexityStep (10.01f), 2);
    EXPECT_EQ (TQComplexity::complexityStep (40.0f), 4);
    EXPECT_EQ (TQComplexity::complexityStep (40.5f), 5);
    EXPECT_EQ (TQComplexity::complexityStep (70.0f), 7);
    EXPECT_EQ (TQComplexity::complexityStep (100.0f), 10);
    // Values outside 0..100 are held to the end steps, so the result can always index a table of
    // 11 rows.
    EXPECT_EQ (TQComplexity::complexityStep (-3.0f), 0);
    EXPECT_EQ (TQComplexity::complexityStep (250.0f), 10);
    // A NaN fails every ordinary comparison and could slip through a plain clamp, so its result of
    // 0 is pinned separately.
    EXPECT_EQ (TQComplexity::complexityStep (std::nanf ("")), 0);

    // Tests the exact boundaries: a multiple of ten stays on its step, and the very next float
    // above it belongs to the next step. An approximate rounding, such as one with a small
    // tolerance, would fail here.
    for (int k = 0; k <= 10; ++k)
    {
        EXPECT_EQ (TQComplexity::complexityStep (static_cast<float> (k * 10)), k) << k;

        // Above 100 there is no further step, so the check of the next float stops at k = 9.
        if (k < 10)
        {
            EXPECT_EQ (TQComplexity::complexityStep (std::nextafter (static_cast<float> (k * 10), 200.0f)), k + 1) << k;
        }
    }

    // The level is the same kind of ceiling with a width of 20, giving 0..5: 20 / 20 = 1 exactly,
    // while 20.5 / 20 = 1.025 rounds up to 2.
    EXPECT_EQ (TQComplexity::complexityLevel (0.0f), 0);
    EXPECT_EQ (TQComplexity::complexityLevel (20.0f), 1);
    EXPECT_EQ (TQComplexity::complexityLevel (20.5f), 2);
    EXPECT_EQ (TQComplexity::complexityLevel (40.0f), 2);
    EXPECT_EQ (TQComplexity::complexityLevel (60.0f), 3);
    EXPECT_EQ (TQComplexity::complexityLevel (100.0f), 5);
}

TEST (TQConstantsTables, RangeRowsForEveryComplexityStep)
{
    // The tables differ in length, and only those with 11 rows have one for each step. For the
    // others several steps share a row, so a step must not be used as a direct index into them.
    EXPECT_EQ (TQComplexity::stepCountRanges.size(), 11u);
    EXPECT_EQ (TQComplexity::densityRanges.size(), 8u);
    EXPECT_EQ (TQComplexity::pitchRanges.size(), 6u);
    EXPECT_EQ (TQComplexity::volumeRanges.size(), 9u);
    EXPECT_EQ (TQComplexity::panRanges.size(), 11u);

    struct Expected { TQComplexityRange steps, density, pitch, volume, pan; };
    // The row number is the complexity step, and each pair is a lowest and a highest value. At
    // steps 0 and 1 pitch and volume have equal ends, which leaves a single value. The six pitch
    // rows cover the steps mostly in pairs: 2 and 3 both give 48..72, 4 and 5 both give 36..84.
    const Expected rows[11] = {
        { { 0, 0 },  { 0, 0 }, { 60, 60 }, { 100, 100 }, { 0, 0 } },
        { { 0, 2 },  { 0, 0 }, { 60, 60 }, { 100, 100 }, { -5, 5 } },
        { { 0, 3 },  { 0, 1 }, { 48, 72 }, { 80, 100 },  { -10, 10 } },
        { { 1, 3 },  { 0, 3 }, { 48, 72 }, { 70, 105 },  { -15, 15 } },
        { { 1, 5 },  { 0, 3 }, { 36, 84 }, { 70, 110 },  { -20, 20 } },
        { { 2, 6 },  { 0, 4 }, { 36, 84 }, { 60, 120 },  { -25, 25 } },
        { { 2, 8 },  { 0, 5 }, { 24, 84 }, { 60, 120 },  { -30, 30 } },
        { { 3, 10 }, { 0, 5 }, { 24, 84 }, { 40, 120 },  { -35, 35 } },
        { { 3, 12 }, { 0, 5 }, { 12, 96 }, { 20, 125 },  { -40, 40 } },
        { { 5, 15 }, { 0, 5 }, { 12, 96 }, { 10, 125 },  { -45, 45 } },
        { { 6, 16 }, { 0, 5 }, { 0, 127 }, { 0, 127 },   { -50, 50 } },
    };

    for (int c = 0; c <= 10; ++c)
    {
        const auto& e = rows[c];
        // This lookup takes a finished step from 0 to 10, whereas rangeForComplexity further down
        // takes the raw complexity and works out the step first.
        EXPECT_EQ (TQComplexity::rangeForComplexityStep (TQComplexity::stepCountRanges, c), e.steps) << c;
        EXPECT_EQ (TQComplexity::rangeForComplexityStep (TQComplexity::densityRanges, c), e.density) << c;
        EXPECT_EQ (TQComplexity::rangeForComplexityStep (TQComplexity::pitchRanges, c), e.pitch) << c;
        EXPECT_EQ (TQComplexity::rangeForComplexityStep (TQComplexity::volumeRanges, c), e.volume) << c;
        EXPECT_EQ (TQComplexity::rangeForComplexityStep (TQComplexity::panRanges, c), e.pan) << c;
    }

    // The density table's inner rows that no step reaches.
    EXPECT_EQ (TQComplexity::densityRanges[3], (TQComplexityRange { 0, 4 }));
    // 10.0 is still step 1 and gives 0..2, while 10.01 is already step 2 and gives 0..3.
    EXPECT_EQ (TQComplexity::rangeForComplexity (TQComplexity::stepCountRanges, 10.0f), (TQComplexityRange { 0, 2 }));
    EXPECT_EQ (TQComplexity::rangeForComplexity (TQComplexity::stepCountRanges, 10.01f), (TQComplexityRange { 0, 3 }));
    EXPECT_EQ (TQComplexity::rangeForComplexity (TQComplexity::panRanges, 100.0f), TQComplexity::panRanges.back());
}

TEST (TQConstantsTables, NoteQuantisationAndLaneNames)
{
    ASSERT_EQ (TQStepNames::quantizationNames.size(), 12u);
    EXPECT_STREQ (TQStepNames::quantizationNames[0], "1/1");
    EXPECT_STREQ (TQStepNames::quantizationNames[2], "1/2T");
    EXPECT_STREQ (TQStepNames::quantizationNames[7], "1/16");
    EXPECT_STREQ (TQStepNames::quantizationNames[11], "1/64");

    ASSERT_EQ (TQStepNames::noteNames.size(), 23u);
    EXPECT_STREQ (TQStepNames::noteNames[0], "C");
    EXPECT_STREQ (TQStepNames::noteNames[11], "B");
    EXPECT_STREQ (TQStepNames::noteNames[12], "");
    // Bb is at index 22 = 12 + 10, so this second spelling lies twelve places after pitch class
    // 10.
    EXPECT_STREQ (TQStepNames::noteNames[22], "Bb");
    EXPECT_EQ (TQStepNames::pitchClassFromNoteName ("Db"), 1);
    EXPECT_EQ (TQStepNames::pitchClassFromNoteName ("Bb"), 10);
    // Sharp and flat spellings of one key must give the same pitch class, here 6.
    EXPECT_EQ (TQStepNames::pitchClassFromNoteName ("F#"), 6);
    EXPECT_EQ (TQStepNames::pitchClassFromNoteName ("Gb"), 6);
    EXPECT_EQ (TQStepNames::pitchClassFromNoteName (""), -1);
    // A name that is not a note gives -1, which is no valid pitch class, so callers must test for
    // it before using the result as an index.
    EXPECT_EQ (TQStepNames::pitchClassFromNoteName ("H"), -1);

    EXPECT_STREQ (TQStepNames::laneNames[0], "STEPS");
    EXPECT_STREQ (TQStepNames::laneNames[4], "PAN");

    // The rows follow the same lane order as laneNames: 0 is steps, 1 density, 2 pitch, 3 volume
    // and 4 pan. Both tables can thus be read with one lane index.
    EXPECT_STREQ (TQMidiLearn::laneActionNames[0].dice, "Steps Dice");
    EXPECT_STREQ (TQMidiLearn::laneActionNames[0].bypass, "");
    EXPECT_STREQ (TQMidiLearn::laneActionNames[1].bypass, "Density Bypass");
    EXPECT_STREQ (TQMidiLearn::laneActionNames[2].active, "Pitch Active");
    EXPECT_STREQ (TQMidiLearn::laneActionNames[3].reset, "Volume Reset");
    EXPECT_STREQ (TQMidiLearn::laneActionNames[4].editor, "Pan Editor");
    EXPECT_STREQ (TQMidiLearn::laneActionNames[4].bypass, "Pan Bypass");
}

TEST (TQConstantsTables, MidiLearnActionsInSlotOrder)
{
    ASSERT_EQ (TQMidiLearn::midiLearnActions.size(), 119u);

    // Keeps position and id apart, as they agree only at the start of the table: slot 10 has id
    // 10, but slot 11 has id 20.
    struct Slot { int slot; int id; const char* name; };
    const Slot slots[] = {
        { 0, 0, "Global Dice" },       { 10, 10, "Reset Lock" },      { 11, 20, "Steps Editor" },
        { 14, 23, "Flam Editor" },     { 16, 25, "Pan Editor" },      { 17, 30, "Steps Dice" },
        { 31, 72, "Pan Reset" },       { 32, 200, "Select All Tracks" }, { 39, 207, "Shuffle" },
        { 40, 290, "First Step" },     { 41, 291, "Last Step" },      { 42, 300, "Select Track 1" },
        { 60, 322, "Track Mute 3" },   { 73, 337, "Lock Track 8" },   { 97, 617, "Volume Track 8" },
        { 98, 620, "Volume Master " }, { 99, 630, "Reset Mixer" },    { 107, 707, "Filter Type HP" },
        { 113, 805, "Performance Quantization" }, { 115, 901, "Previous Preset" },
        { 116, 11, "Complexity" },     { 117, 208, "Transpose Pitch Down" }, { 118, 209, "Transpose Pitch Up" },
    };

    // The samples rise by id up to slot 115 (id 901), then slots 116 to 118 fall back to 11, 208
    // and 209. The table is therefore not sorted by id, and a binary search over it would miss
    // entries.
    for (const auto& s : slots)
    {
        EXPECT_EQ ((int) TQMidiLearn::midiLearnActions[(size_t) s.slot].id, s.id) << s.slot;
        EXPECT_STREQ (TQMidiLearn::midiLearnActions[(size_t) s.slot].name, s.name) << s.slot;
    }

    // A set drops duplicates, so 119 distinct ids for 119 slots prove that no two actions share
    // one and that a lookup has a single answer.
    std::set<int> ids;
    for (const auto& action : TQMidiLearn::midiLearnActions)
        ids.insert ((int) action.id);
    EXPECT_EQ (ids.size(), 119u);

    // Id 11 is found in slot 116 and not beside id 10, so the lookup has to search by id and
    // cannot derive the slot by arithmetic.
    EXPECT_EQ (TQMidiLearn::findMidiLearnSlot (11), 116);
    EXPECT_EQ (TQMidiLearn::findMidiLearnSlot (322), 60);
    // An id that no action uses gives -1, even when it lies between used ones.
    EXPECT_EQ (TQMidiLearn::findMidiLearnSlot (12), -1);

    // Every numbered name is its prefix, one blank and the track number.
    const std::pair<int, const char*> blocks[] = {
        { 42, TQMidiLearn::selectTrackActionPrefix }, { 50, TQMidiLearn::trackSoloActionPrefix }, { 58, TQMidiLearn::trackMuteActionPrefix },
        { 66, TQMidiLearn::lockTrackActionPrefix },   { 74, TQMidiLearn::eraseTrackActionPrefix }, { 82, TQMidiLearn::panTrackActionPrefix },
        { 90, TQMidiLearn::volumeTrackActionPrefix },
    };

    // Each block has eight consecutive slots, so the next starts 8 later and the last ends at slot
    // 97. Slots count from 0 and tracks from 1: in the block at 58, t = 2 is slot 60 with the name
    // "Track Mute 3".
    for (const auto& [first, prefix] : blocks)
        for (int t = 0; t < 8; ++t)
            EXPECT_EQ (str (TQMidiLearn::midiLearnActions[(size_t) (first + t)].name), TQMidiLearn::trackActionName (prefix, t + 1));
}

TEST (TQConstantsTables, GenresIconsIndicesAndColours)
{
    // Entry 0 is a dash and not a genre, which leaves 67 real names from index 1 on. The order is
    // pinned as it stands, with Dubstep at 18 ahead of Disco at 19, so sorting the list would
    // shift indices.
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
    // Tracks 2 and 3, counted from 0, share one icon on purpose of the table's data, so an icon
    // name does not identify a track.
    EXPECT_STREQ (TQTrackDefaults::defaultTrackIcons[2], "nounhihatcymbal393108");
    EXPECT_STREQ (TQTrackDefaults::defaultTrackIcons[3], "nounhihatcymbal393108");
    EXPECT_STREQ (TQTrackDefaults::defaultTrackIcons[7], "nounspark667684");

    // Each entry equals its own position, so the indices run from 0 without gaps.
    for (std::size_t i = 0; i < TQTrackDefaults::trackIndices.size(); ++i)
        EXPECT_EQ (TQTrackDefaults::trackIndices[i], i);

    // The values are packed as alpha, red, green and blue, one byte each. The leading ff makes a
    // colour opaque, and leaving it out would make it fully transparent.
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

    // Index 1 is the same red in all six tables, unlike the other sampled entries, and it equals
    // accentRed below. Changing that red means changing all of these places together.
    for (const auto* table : { &TQPalette::trackColours, &TQPalette::trackColoursMedium, &TQPalette::trackColoursDark, &TQPalette::trackColoursMidDark, &TQPalette::trackColoursKeyboard, &TQPalette::trackTextColours })
        EXPECT_EQ ((*table)[1], 0xffff6e81u);

    EXPECT_EQ (TQPalette::accentRed.getARGB(), 0xffff6e81u);
    // The alpha of 0x80 is 128 of 255, so the shadow is black at about half opacity.
    EXPECT_EQ (TQPalette::shadow.getARGB(), 0x80000000u);
}
