/*
 * Pins the wording of tooltips and MIDI-learn action names, so that a change to a text shows up as
 * a failing test. Short texts are compared whole, long ones by their start, end or a telling
 * fragment, with unusual spelling and spacing counted as part of the text. The second test also
 * guards the trailing blanks that tell action prefixes from similar tooltips.
 */
#include "TQMidiLearnAction.h"
#include "TQTooltips.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
// Wrapping both sides makes the checks compare characters; two bare char pointers would be
// compared by address.
juce::String str (const char* text) { return juce::String (text); }
}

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
    // The comparison doesn't trim, so losing the final blank would fail here.
    EXPECT_NE (str (TQMidiLearn::volumeMasterActionName), "Volume Master");
    EXPECT_EQ (str (TQMidiLearn::lockTrackActionPrefix), "Lock Track ");
    EXPECT_NE (str (TQMidiLearn::lockTrackActionPrefix), str (TQTooltips::lockTrackTooltip));
    EXPECT_EQ (str (TQMidiLearn::changePerformanceModeActionName), "Change performance mode");
    EXPECT_EQ (str (TQMidiLearn::infinityOnOffActionName), "Infinity On / Off");
    EXPECT_EQ (TQMidiLearn::trackActionName (TQMidiLearn::trackMuteActionPrefix, 3), "Track Mute 3");

    // The mapping list's containment test with the blank matches only per-track lock actions.
    int matches = 0;
    for (const auto& action : TQMidiLearn::midiLearnActions)
        if (str (action.name).contains (TQMidiLearn::lockTrackActionPrefix))
            ++matches;
    // A ninth name containing the prefix, or a missing per-track action, breaks this count.
    EXPECT_EQ (matches, 8);
    // The tooltip has ten characters and the prefix eleven, so the final blank alone prevents the
    // match.
    EXPECT_FALSE (str (TQTooltips::lockTrackTooltip).contains (TQMidiLearn::lockTrackActionPrefix));
}
