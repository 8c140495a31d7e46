#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <cstdint>

/** The names of the actions that MIDI learn can bind and their mapping slots.

    Each name is also the component ID of the control that performs the action. Prefixes end
    in one blank and are followed by the track number 1 to 8; concatenate them through
    trackActionName(), never with "prefix + n" (that would be pointer arithmetic). Everything
    here is constant-initialised, so no table can be read before it is built. */
namespace TQMidiLearn
{
inline constexpr char globalDiceActionName[] = "Global Dice";
inline constexpr char infinityOnOffActionName[] = "Infinity On / Off";
inline constexpr char infinityStepActionName[] = "Infinity Step";
inline constexpr char resetAllActionName[] = "Reset All";
inline constexpr char diceRemixModeActionName[] = "Dice Remix Mode";
inline constexpr char diceRandomModeActionName[] = "Dice Random Mode";
inline constexpr char mixerActionName[] = "Mixer";
inline constexpr char temporarilyRandomActionName[] = "Temporarily Random";
inline constexpr char changePerformanceModeActionName[] = "Change performance mode";
inline constexpr char lockActionName[] = "Lock";
inline constexpr char resetLockActionName[] = "Reset Lock";
inline constexpr char complexityActionName[] = "Complexity";
inline constexpr char stepsEditorActionName[] = "Steps Editor";
inline constexpr char densityEditorActionName[] = "Density Editor";
inline constexpr char pitchEditorActionName[] = "Pitch Editor";
inline constexpr char volumeEditorActionName[] = "Volume Editor";
inline constexpr char panEditorActionName[] = "Pan Editor";
inline constexpr char flamEditorActionName[] = "Flam Editor";
inline constexpr char stepsDiceActionName[] = "Steps Dice";
inline constexpr char densityDiceActionName[] = "Density Dice";
inline constexpr char pitchDiceActionName[] = "Pitch Dice";
inline constexpr char volumeDiceActionName[] = "Volume Dice";
inline constexpr char panDiceActionName[] = "Pan Dice";
inline constexpr char stepsActiveActionName[] = "Steps Active";
inline constexpr char densityActiveActionName[] = "Density Active";
inline constexpr char pitchActiveActionName[] = "Pitch Active";
inline constexpr char volumeActiveActionName[] = "Volume Active";
inline constexpr char panActiveActionName[] = "Pan Active";
inline constexpr char stepsResetActionName[] = "Steps Reset";
inline constexpr char densityResetActionName[] = "Density Reset";
inline constexpr char pitchResetActionName[] = "Pitch Reset";
inline constexpr char volumeResetActionName[] = "Volume Reset";
inline constexpr char panResetActionName[] = "Pan Reset";
inline constexpr char densityBypassActionName[] = "Density Bypass";
inline constexpr char panBypassActionName[] = "Pan Bypass";
inline constexpr char selectAllTracksActionName[] = "Select All Tracks";
inline constexpr char randomSampleActionName[] = "Random Sample";
inline constexpr char sampleEditorActionName[] = "Sample Editor";
inline constexpr char quantizationActionName[] = "Quantization";
inline constexpr char shiftLeftActionName[] = "Shift Left";
inline constexpr char shiftRightActionName[] = "Shift Right";
inline constexpr char trackDelayActionName[] = "Track Delay";
inline constexpr char shuffleActionName[] = "Shuffle";
inline constexpr char transposePitchDownActionName[] = "Transpose Pitch Down";
inline constexpr char transposePitchUpActionName[] = "Transpose Pitch Up";
inline constexpr char firstStepActionName[] = "First Step";
inline constexpr char lastStepActionName[] = "Last Step";
inline constexpr char volumeMasterActionName[] = "Volume Master ";
inline constexpr char resetMixerActionName[] = "Reset Mixer";
inline constexpr char startSampleActionName[] = "Start Sample";
inline constexpr char endSampleActionName[] = "End Sample";
inline constexpr char filterActiveActionName[] = "Filter Active";
inline constexpr char filterFrequencyActionName[] = "Filter Frequency";
inline constexpr char filterResonanceActionName[] = "Filter Resonance";
inline constexpr char filterTypeLpActionName[] = "Filter Type LP";
inline constexpr char filterTypeBpActionName[] = "Filter Type BP";
inline constexpr char filterTypeHpActionName[] = "Filter Type HP";
inline constexpr char cueHoldActionName[] = "Cue Hold";
inline constexpr char soloHoldActionName[] = "Solo Hold";
inline constexpr char snapshotGenerateActionName[] = "Snapshot Generate";
inline constexpr char snapshotClearAllActionName[] = "Snapshot Clear All";
inline constexpr char snapshotHoldActionName[] = "Snapshot Hold";
inline constexpr char performanceQuantizationActionName[] = "Performance Quantization";
inline constexpr char performanceRetriggerActionName[] = "Performance Retrigger";
inline constexpr char nextPresetActionName[] = "Next Preset";
inline constexpr char previousPresetActionName[] = "Previous Preset";
inline constexpr char toggleCopyColumnsActionName[] = "Toggle Copy Columns";
inline constexpr char selectTrackActionPrefix[] = "Select Track ";
inline constexpr char trackSoloActionPrefix[] = "Track Solo ";
inline constexpr char trackMuteActionPrefix[] = "Track Mute ";
inline constexpr char lockTrackActionPrefix[] = "Lock Track ";
inline constexpr char eraseTrackActionPrefix[] = "Erase Track ";
inline constexpr char panTrackActionPrefix[] = "Pan Track ";
inline constexpr char volumeTrackActionPrefix[] = "Volume Track ";

/** The per-track action name: a prefix constant (ending in a blank) followed by the
    decimal track number 1 to 8, e.g. "Track Mute 3". */
inline juce::String trackActionName (const char* prefix, int trackNumber)
{
    return juce::String (prefix) + juce::String (trackNumber);
}

/** The action names of one lane. */
struct TQLaneActionNames
{
    const char* dice = "";
    const char* reset = "";
    const char* active = "";
    const char* editor = "";
    const char* bypass = "";
};

/** One row per lane, in TQSequencerMode order. */
inline constexpr std::array<TQLaneActionNames, 5> laneActionNames {{
    { stepsDiceActionName,   stepsResetActionName,   stepsActiveActionName,   stepsEditorActionName,   "" },
    { densityDiceActionName, densityResetActionName, densityActiveActionName, densityEditorActionName, densityBypassActionName },
    { pitchDiceActionName,   pitchResetActionName,   pitchActiveActionName,   pitchEditorActionName,   "" },
    { volumeDiceActionName,  volumeResetActionName,  volumeActiveActionName,  volumeEditorActionName,  "" },
    { panDiceActionName,     panResetActionName,     panActiveActionName,     panEditorActionName,     panBypassActionName } }};

/** One MIDI-learnable action. */
struct TQMidiLearnAction
{
    std::uint16_t id = 0;
    const char* name = "";
};

/** The 119 MIDI-learnable actions; entry i is mapping slot i. Ids do not grow with the
    slots at the end (slot 116 has id 11). */
inline constexpr std::array<TQMidiLearnAction, 119> midiLearnActions {{
    TQMidiLearnAction { 0, globalDiceActionName }, // slot 0
    TQMidiLearnAction { 1, infinityOnOffActionName }, // slot 1
    TQMidiLearnAction { 2, infinityStepActionName }, // slot 2
    TQMidiLearnAction { 3, resetAllActionName }, // slot 3
    TQMidiLearnAction { 4, diceRemixModeActionName }, // slot 4
    TQMidiLearnAction { 5, diceRandomModeActionName }, // slot 5
    TQMidiLearnAction { 6, mixerActionName }, // slot 6
    TQMidiLearnAction { 7, temporarilyRandomActionName }, // slot 7
    TQMidiLearnAction { 8, changePerformanceModeActionName }, // slot 8
    TQMidiLearnAction { 9, lockActionName }, // slot 9
    TQMidiLearnAction { 10, resetLockActionName }, // slot 10
    TQMidiLearnAction { 20, stepsEditorActionName }, // slot 11
    TQMidiLearnAction { 21, densityEditorActionName }, // slot 12
    TQMidiLearnAction { 22, pitchEditorActionName }, // slot 13
    TQMidiLearnAction { 23, flamEditorActionName }, // slot 14
    TQMidiLearnAction { 24, volumeEditorActionName }, // slot 15
    TQMidiLearnAction { 25, panEditorActionName }, // slot 16
    TQMidiLearnAction { 30, stepsDiceActionName }, // slot 17
    TQMidiLearnAction { 31, stepsActiveActionName }, // slot 18
    TQMidiLearnAction { 32, stepsResetActionName }, // slot 19
    TQMidiLearnAction { 40, densityDiceActionName }, // slot 20
    TQMidiLearnAction { 41, densityActiveActionName }, // slot 21
    TQMidiLearnAction { 42, densityResetActionName }, // slot 22
    TQMidiLearnAction { 50, pitchDiceActionName }, // slot 23
    TQMidiLearnAction { 51, pitchActiveActionName }, // slot 24
    TQMidiLearnAction { 52, pitchResetActionName }, // slot 25
    TQMidiLearnAction { 60, volumeDiceActionName }, // slot 26
    TQMidiLearnAction { 61, volumeActiveActionName }, // slot 27
    TQMidiLearnAction { 62, volumeResetActionName }, // slot 28
    TQMidiLearnAction { 70, panDiceActionName }, // slot 29
    TQMidiLearnAction { 71, panActiveActionName }, // slot 30
    TQMidiLearnAction { 72, panResetActionName }, // slot 31
    TQMidiLearnAction { 200, selectAllTracksActionName }, // slot 32
    TQMidiLearnAction { 201, randomSampleActionName }, // slot 33
    TQMidiLearnAction { 202, sampleEditorActionName }, // slot 34
    TQMidiLearnAction { 203, quantizationActionName }, // slot 35
    TQMidiLearnAction { 204, shiftLeftActionName }, // slot 36
    TQMidiLearnAction { 205, shiftRightActionName }, // slot 37
    TQMidiLearnAction { 206, trackDelayActionName }, // slot 38
    TQMidiLearnAction { 207, shuffleActionName }, // slot 39
    TQMidiLearnAction { 290, firstStepActionName }, // slot 40
    TQMidiLearnAction { 291, lastStepActionName }, // slot 41
    TQMidiLearnAction { 300, "Select Track 1" }, // slot 42
    TQMidiLearnAction { 301, "Select Track 2" }, // slot 43
    TQMidiLearnAction { 302, "Select Track 3" }, // slot 44
    TQMidiLearnAction { 303, "Select Track 4" }, // slot 45
    TQMidiLearnAction { 304, "Select Track 5" }, // slot 46
    TQMidiLearnAction { 305, "Select Track 6" }, // slot 47
    TQMidiLearnAction { 306, "Select Track 7" }, // slot 48
    TQMidiLearnAction { 307, "Select Track 8" }, // slot 49
    TQMidiLearnAction { 310, "Track Solo 1" }, // slot 50
    TQMidiLearnAction { 311, "Track Solo 2" }, // slot 51
    TQMidiLearnAction { 312, "Track Solo 3" }, // slot 52
    TQMidiLearnAction { 313, "Track Solo 4" }, // slot 53
    TQMidiLearnAction { 314, "Track Solo 5" }, // slot 54
    TQMidiLearnAction { 315, "Track Solo 6" }, // slot 55
    TQMidiLearnAction { 316, "Track Solo 7" }, // slot 56
    TQMidiLearnAction { 317, "Track Solo 8" }, // slot 57
    TQMidiLearnAction { 320, "Track Mute 1" }, // slot 58
    TQMidiLearnAction { 321, "Track Mute 2" }, // slot 59
    TQMidiLearnAction { 322, "Track Mute 3" }, // slot 60
    TQMidiLearnAction { 323, "Track Mute 4" }, // slot 61
    TQMidiLearnAction { 324, "Track Mute 5" }, // slot 62
    TQMidiLearnAction { 325, "Track Mute 6" }, // slot 63
    TQMidiLearnAction { 326, "Track Mute 7" }, // slot 64
    TQMidiLearnAction { 327, "Track Mute 8" }, // slot 65
    TQMidiLearnAction { 330, "Lock Track 1" }, // slot 66
    TQMidiLearnAction { 331, "Lock Track 2" }, // slot 67
    TQMidiLearnAction { 332, "Lock Track 3" }, // slot 68
    TQMidiLearnAction { 333, "Lock Track 4" }, // slot 69
    TQMidiLearnAction { 334, "Lock Track 5" }, // slot 70
    TQMidiLearnAction { 335, "Lock Track 6" }, // slot 71
    TQMidiLearnAction { 336, "Lock Track 7" }, // slot 72
    TQMidiLearnAction { 337, "Lock Track 8" }, // slot 73
    TQMidiLearnAction { 340, "Erase Track 1" }, // slot 74
    TQMidiLearnAction { 341, "Erase Track 2" }, // slot 75
    TQMidiLearnAction { 342, "Erase Track 3" }, // slot 76
    TQMidiLearnAction { 343, "Erase Track 4" }, // slot 77
    TQMidiLearnAction { 344, "Erase Track 5" }, // slot 78
    TQMidiLearnAction { 345, "Erase Track 6" }, // slot 79
    TQMidiLearnAction { 346, "Erase Track 7" }, // slot 80
    TQMidiLearnAction { 347, "Erase Track 8" }, // slot 81
    TQMidiLearnAction { 600, "Pan Track 1" }, // slot 82
    TQMidiLearnAction { 601, "Pan Track 2" }, // slot 83
    TQMidiLearnAction { 602, "Pan Track 3" }, // slot 84
    TQMidiLearnAction { 603, "Pan Track 4" }, // slot 85
    TQMidiLearnAction { 604, "Pan Track 5" }, // slot 86
    TQMidiLearnAction { 605, "Pan Track 6" }, // slot 87
    TQMidiLearnAction { 606, "Pan Track 7" }, // slot 88
    TQMidiLearnAction { 607, "Pan Track 8" }, // slot 89
    TQMidiLearnAction { 610, "Volume Track 1" }, // slot 90
    TQMidiLearnAction { 611, "Volume Track 2" }, // slot 91
    TQMidiLearnAction { 612, "Volume Track 3" }, // slot 92
    TQMidiLearnAction { 613, "Volume Track 4" }, // slot 93
    TQMidiLearnAction { 614, "Volume Track 5" }, // slot 94
    TQMidiLearnAction { 615, "Volume Track 6" }, // slot 95
    TQMidiLearnAction { 616, "Volume Track 7" }, // slot 96
    TQMidiLearnAction { 617, "Volume Track 8" }, // slot 97
    TQMidiLearnAction { 620, volumeMasterActionName }, // slot 98
    TQMidiLearnAction { 630, resetMixerActionName }, // slot 99
    TQMidiLearnAction { 700, startSampleActionName }, // slot 100
    TQMidiLearnAction { 701, endSampleActionName }, // slot 101
    TQMidiLearnAction { 702, filterActiveActionName }, // slot 102
    TQMidiLearnAction { 703, filterFrequencyActionName }, // slot 103
    TQMidiLearnAction { 704, filterResonanceActionName }, // slot 104
    TQMidiLearnAction { 705, filterTypeLpActionName }, // slot 105
    TQMidiLearnAction { 706, filterTypeBpActionName }, // slot 106
    TQMidiLearnAction { 707, filterTypeHpActionName }, // slot 107
    TQMidiLearnAction { 800, cueHoldActionName }, // slot 108
    TQMidiLearnAction { 801, soloHoldActionName }, // slot 109
    TQMidiLearnAction { 802, snapshotGenerateActionName }, // slot 110
    TQMidiLearnAction { 803, snapshotClearAllActionName }, // slot 111
    TQMidiLearnAction { 804, snapshotHoldActionName }, // slot 112
    TQMidiLearnAction { 805, performanceQuantizationActionName }, // slot 113
    TQMidiLearnAction { 900, nextPresetActionName }, // slot 114
    TQMidiLearnAction { 901, previousPresetActionName }, // slot 115
    TQMidiLearnAction { 11, complexityActionName }, // slot 116
    TQMidiLearnAction { 208, transposePitchDownActionName }, // slot 117
    TQMidiLearnAction { 209, transposePitchUpActionName }, // slot 118
}};

/** The slot of the action with the given id, or -1. */
constexpr int findMidiLearnSlot (int id) noexcept
{
    for (std::size_t i = 0; i < midiLearnActions.size(); ++i)
        if (midiLearnActions[i].id == id)
            return static_cast<int> (i);

    return -1;
}
} // namespace TQMidiLearn
