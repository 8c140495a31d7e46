#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <cstdint>

/** The actions that MIDI learn can bind, each by the number it has always had: the hundreds
    say where its control sits, and the numbers never change. */
enum class TQMidiLearnActionId : std::uint16_t
{
    globalDice = 0,
    infinityOnOff = 1,
    infinityStep = 2,
    resetAll = 3,
    diceRemixMode = 4,
    diceRandomMode = 5,
    mixer = 6,
    temporarilyRandom = 7,
    changePerformanceMode = 8,
    lock = 9,

    resetLock = 10,
    complexity = 11,

    stepsEditor = 20,
    densityEditor = 21,
    pitchEditor = 22,
    flamEditor = 23,
    volumeEditor = 24,
    panEditor = 25,

    stepsDice = 30,
    stepsActive = 31,
    stepsReset = 32,

    densityDice = 40,
    densityActive = 41,
    densityReset = 42,

    pitchDice = 50,
    pitchActive = 51,
    pitchReset = 52,

    volumeDice = 60,
    volumeActive = 61,
    volumeReset = 62,

    panDice = 70,
    panActive = 71,
    panReset = 72,

    selectAllTracks = 200,
    randomSample = 201,
    sampleEditor = 202,
    quantization = 203,
    shiftLeft = 204,
    shiftRight = 205,
    trackDelay = 206,
    shuffle = 207,
    transposePitchDown = 208,
    transposePitchUp = 209,
    firstStep = 290,
    lastStep = 291,

    selectTrack1 = 300,
    selectTrack2 = 301,
    selectTrack3 = 302,
    selectTrack4 = 303,
    selectTrack5 = 304,
    selectTrack6 = 305,
    selectTrack7 = 306,
    selectTrack8 = 307,
    trackSolo1 = 310,
    trackSolo2 = 311,
    trackSolo3 = 312,
    trackSolo4 = 313,
    trackSolo5 = 314,
    trackSolo6 = 315,
    trackSolo7 = 316,
    trackSolo8 = 317,
    trackMute1 = 320,
    trackMute2 = 321,
    trackMute3 = 322,
    trackMute4 = 323,
    trackMute5 = 324,
    trackMute6 = 325,
    trackMute7 = 326,
    trackMute8 = 327,
    lockTrack1 = 330,
    lockTrack2 = 331,
    lockTrack3 = 332,
    lockTrack4 = 333,
    lockTrack5 = 334,
    lockTrack6 = 335,
    lockTrack7 = 336,
    lockTrack8 = 337,
    eraseTrack1 = 340,
    eraseTrack2 = 341,
    eraseTrack3 = 342,
    eraseTrack4 = 343,
    eraseTrack5 = 344,
    eraseTrack6 = 345,
    eraseTrack7 = 346,
    eraseTrack8 = 347,

    panTrack1 = 600,
    panTrack2 = 601,
    panTrack3 = 602,
    panTrack4 = 603,
    panTrack5 = 604,
    panTrack6 = 605,
    panTrack7 = 606,
    panTrack8 = 607,
    volumeTrack1 = 610,
    volumeTrack2 = 611,
    volumeTrack3 = 612,
    volumeTrack4 = 613,
    volumeTrack5 = 614,
    volumeTrack6 = 615,
    volumeTrack7 = 616,
    volumeTrack8 = 617,
    volumeMaster = 620,
    resetMixer = 630,

    startSample = 700,
    endSample = 701,
    filterActive = 702,
    filterFrequency = 703,
    filterResonance = 704,
    filterTypeLp = 705,
    filterTypeBp = 706,
    filterTypeHp = 707,

    cueHold = 800,
    soloHold = 801,
    snapshotGenerate = 802,
    snapshotClearAll = 803,
    snapshotHold = 804,
    performanceQuantization = 805,

    nextPreset = 900,
    previousPreset = 901
};

/** The names of the learnable actions, their mapping slots and where each one runs.

    Each name is also the component ID of the control that performs the action. Prefixes end
    in one blank and are followed by the track number 1 to 8; concatenate them through
    trackActionName(), never with "prefix + n" (that would be pointer arithmetic). Everything
    here is constant-initialised, so no table can be read before it is built. */
namespace TQMidiLearn
{
using Id = TQMidiLearnActionId;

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

/** The name of an action, or nullptr for a number that names no action. The switch has no
    default, and an action left out of it does not compile. */
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
constexpr const char* nameOf (Id id) noexcept
{
    switch (id)
    {
        case Id::globalDice:                return globalDiceActionName;
        case Id::infinityOnOff:             return infinityOnOffActionName;
        case Id::infinityStep:              return infinityStepActionName;
        case Id::resetAll:                  return resetAllActionName;
        case Id::diceRemixMode:             return diceRemixModeActionName;
        case Id::diceRandomMode:            return diceRandomModeActionName;
        case Id::mixer:                     return mixerActionName;
        case Id::temporarilyRandom:         return temporarilyRandomActionName;
        case Id::changePerformanceMode:     return changePerformanceModeActionName;
        case Id::lock:                      return lockActionName;
        case Id::resetLock:                 return resetLockActionName;
        case Id::complexity:                return complexityActionName;
        case Id::stepsEditor:               return stepsEditorActionName;
        case Id::densityEditor:             return densityEditorActionName;
        case Id::pitchEditor:               return pitchEditorActionName;
        case Id::flamEditor:                return flamEditorActionName;
        case Id::volumeEditor:              return volumeEditorActionName;
        case Id::panEditor:                 return panEditorActionName;
        case Id::stepsDice:                 return stepsDiceActionName;
        case Id::stepsActive:               return stepsActiveActionName;
        case Id::stepsReset:                return stepsResetActionName;
        case Id::densityDice:               return densityDiceActionName;
        case Id::densityActive:             return densityActiveActionName;
        case Id::densityReset:              return densityResetActionName;
        case Id::pitchDice:                 return pitchDiceActionName;
        case Id::pitchActive:               return pitchActiveActionName;
        case Id::pitchReset:                return pitchResetActionName;
        case Id::volumeDice:                return volumeDiceActionName;
        case Id::volumeActive:              return volumeActiveActionName;
        case Id::volumeReset:               return volumeResetActionName;
        case Id::panDice:                   return panDiceActionName;
        case Id::panActive:                 return panActiveActionName;
        case Id::panReset:                  return panResetActionName;
        case Id::selectAllTracks:           return selectAllTracksActionName;
        case Id::randomSample:              return randomSampleActionName;
        case Id::sampleEditor:              return sampleEditorActionName;
        case Id::quantization:              return quantizationActionName;
        case Id::shiftLeft:                 return shiftLeftActionName;
        case Id::shiftRight:                return shiftRightActionName;
        case Id::trackDelay:                return trackDelayActionName;
        case Id::shuffle:                   return shuffleActionName;
        case Id::transposePitchDown:        return transposePitchDownActionName;
        case Id::transposePitchUp:          return transposePitchUpActionName;
        case Id::firstStep:                 return firstStepActionName;
        case Id::lastStep:                  return lastStepActionName;
        case Id::selectTrack1:              return "Select Track 1";
        case Id::selectTrack2:              return "Select Track 2";
        case Id::selectTrack3:              return "Select Track 3";
        case Id::selectTrack4:              return "Select Track 4";
        case Id::selectTrack5:              return "Select Track 5";
        case Id::selectTrack6:              return "Select Track 6";
        case Id::selectTrack7:              return "Select Track 7";
        case Id::selectTrack8:              return "Select Track 8";
        case Id::trackSolo1:                return "Track Solo 1";
        case Id::trackSolo2:                return "Track Solo 2";
        case Id::trackSolo3:                return "Track Solo 3";
        case Id::trackSolo4:                return "Track Solo 4";
        case Id::trackSolo5:                return "Track Solo 5";
        case Id::trackSolo6:                return "Track Solo 6";
        case Id::trackSolo7:                return "Track Solo 7";
        case Id::trackSolo8:                return "Track Solo 8";
        case Id::trackMute1:                return "Track Mute 1";
        case Id::trackMute2:                return "Track Mute 2";
        case Id::trackMute3:                return "Track Mute 3";
        case Id::trackMute4:                return "Track Mute 4";
        case Id::trackMute5:                return "Track Mute 5";
        case Id::trackMute6:                return "Track Mute 6";
        case Id::trackMute7:                return "Track Mute 7";
        case Id::trackMute8:                return "Track Mute 8";
        case Id::lockTrack1:                return "Lock Track 1";
        case Id::lockTrack2:                return "Lock Track 2";
        case Id::lockTrack3:                return "Lock Track 3";
        case Id::lockTrack4:                return "Lock Track 4";
        case Id::lockTrack5:                return "Lock Track 5";
        case Id::lockTrack6:                return "Lock Track 6";
        case Id::lockTrack7:                return "Lock Track 7";
        case Id::lockTrack8:                return "Lock Track 8";
        case Id::eraseTrack1:               return "Erase Track 1";
        case Id::eraseTrack2:               return "Erase Track 2";
        case Id::eraseTrack3:               return "Erase Track 3";
        case Id::eraseTrack4:               return "Erase Track 4";
        case Id::eraseTrack5:               return "Erase Track 5";
        case Id::eraseTrack6:               return "Erase Track 6";
        case Id::eraseTrack7:               return "Erase Track 7";
        case Id::eraseTrack8:               return "Erase Track 8";
        case Id::panTrack1:                 return "Pan Track 1";
        case Id::panTrack2:                 return "Pan Track 2";
        case Id::panTrack3:                 return "Pan Track 3";
        case Id::panTrack4:                 return "Pan Track 4";
        case Id::panTrack5:                 return "Pan Track 5";
        case Id::panTrack6:                 return "Pan Track 6";
        case Id::panTrack7:                 return "Pan Track 7";
        case Id::panTrack8:                 return "Pan Track 8";
        case Id::volumeTrack1:              return "Volume Track 1";
        case Id::volumeTrack2:              return "Volume Track 2";
        case Id::volumeTrack3:              return "Volume Track 3";
        case Id::volumeTrack4:              return "Volume Track 4";
        case Id::volumeTrack5:              return "Volume Track 5";
        case Id::volumeTrack6:              return "Volume Track 6";
        case Id::volumeTrack7:              return "Volume Track 7";
        case Id::volumeTrack8:              return "Volume Track 8";
        case Id::volumeMaster:              return volumeMasterActionName;
        case Id::resetMixer:                return resetMixerActionName;
        case Id::startSample:               return startSampleActionName;
        case Id::endSample:                 return endSampleActionName;
        case Id::filterActive:              return filterActiveActionName;
        case Id::filterFrequency:           return filterFrequencyActionName;
        case Id::filterResonance:           return filterResonanceActionName;
        case Id::filterTypeLp:              return filterTypeLpActionName;
        case Id::filterTypeBp:              return filterTypeBpActionName;
        case Id::filterTypeHp:              return filterTypeHpActionName;
        case Id::cueHold:                   return cueHoldActionName;
        case Id::soloHold:                  return soloHoldActionName;
        case Id::snapshotGenerate:          return snapshotGenerateActionName;
        case Id::snapshotClearAll:          return snapshotClearAllActionName;
        case Id::snapshotHold:              return snapshotHoldActionName;
        case Id::performanceQuantization:   return performanceQuantizationActionName;
        case Id::nextPreset:                return nextPresetActionName;
        case Id::previousPreset:            return previousPresetActionName;
    }

    return nullptr;
}
#pragma GCC diagnostic pop

/** One MIDI-learnable action. */
struct TQMidiLearnAction
{
    Id id {};
    const char* name = "";
};

namespace detail
{
    template <typename... Ids>
    constexpr std::array<TQMidiLearnAction, sizeof... (Ids)> slots (Ids... ids) noexcept
    {
        return {{ TQMidiLearnAction { ids, nameOf (ids) }... }};
    }
}

/** The 119 MIDI-learnable actions; entry i is mapping slot i, which a mapping file stores by
    position, so the order never changes. Ids do not grow with the slots at the end (slot 116
    is the complexity). */
inline constexpr std::array<TQMidiLearnAction, 119> midiLearnActions = detail::slots (
        Id::globalDice,                // slot 0
        Id::infinityOnOff,             // slot 1
        Id::infinityStep,              // slot 2
        Id::resetAll,                  // slot 3
        Id::diceRemixMode,             // slot 4
        Id::diceRandomMode,            // slot 5
        Id::mixer,                     // slot 6
        Id::temporarilyRandom,         // slot 7
        Id::changePerformanceMode,     // slot 8
        Id::lock,                      // slot 9
        Id::resetLock,                 // slot 10
        Id::stepsEditor,               // slot 11
        Id::densityEditor,             // slot 12
        Id::pitchEditor,               // slot 13
        Id::flamEditor,                // slot 14
        Id::volumeEditor,              // slot 15
        Id::panEditor,                 // slot 16
        Id::stepsDice,                 // slot 17
        Id::stepsActive,               // slot 18
        Id::stepsReset,                // slot 19
        Id::densityDice,               // slot 20
        Id::densityActive,             // slot 21
        Id::densityReset,              // slot 22
        Id::pitchDice,                 // slot 23
        Id::pitchActive,               // slot 24
        Id::pitchReset,                // slot 25
        Id::volumeDice,                // slot 26
        Id::volumeActive,              // slot 27
        Id::volumeReset,               // slot 28
        Id::panDice,                   // slot 29
        Id::panActive,                 // slot 30
        Id::panReset,                  // slot 31
        Id::selectAllTracks,           // slot 32
        Id::randomSample,              // slot 33
        Id::sampleEditor,              // slot 34
        Id::quantization,              // slot 35
        Id::shiftLeft,                 // slot 36
        Id::shiftRight,                // slot 37
        Id::trackDelay,                // slot 38
        Id::shuffle,                   // slot 39
        Id::firstStep,                 // slot 40
        Id::lastStep,                  // slot 41
        Id::selectTrack1,              // slot 42
        Id::selectTrack2,              // slot 43
        Id::selectTrack3,              // slot 44
        Id::selectTrack4,              // slot 45
        Id::selectTrack5,              // slot 46
        Id::selectTrack6,              // slot 47
        Id::selectTrack7,              // slot 48
        Id::selectTrack8,              // slot 49
        Id::trackSolo1,                // slot 50
        Id::trackSolo2,                // slot 51
        Id::trackSolo3,                // slot 52
        Id::trackSolo4,                // slot 53
        Id::trackSolo5,                // slot 54
        Id::trackSolo6,                // slot 55
        Id::trackSolo7,                // slot 56
        Id::trackSolo8,                // slot 57
        Id::trackMute1,                // slot 58
        Id::trackMute2,                // slot 59
        Id::trackMute3,                // slot 60
        Id::trackMute4,                // slot 61
        Id::trackMute5,                // slot 62
        Id::trackMute6,                // slot 63
        Id::trackMute7,                // slot 64
        Id::trackMute8,                // slot 65
        Id::lockTrack1,                // slot 66
        Id::lockTrack2,                // slot 67
        Id::lockTrack3,                // slot 68
        Id::lockTrack4,                // slot 69
        Id::lockTrack5,                // slot 70
        Id::lockTrack6,                // slot 71
        Id::lockTrack7,                // slot 72
        Id::lockTrack8,                // slot 73
        Id::eraseTrack1,               // slot 74
        Id::eraseTrack2,               // slot 75
        Id::eraseTrack3,               // slot 76
        Id::eraseTrack4,               // slot 77
        Id::eraseTrack5,               // slot 78
        Id::eraseTrack6,               // slot 79
        Id::eraseTrack7,               // slot 80
        Id::eraseTrack8,               // slot 81
        Id::panTrack1,                 // slot 82
        Id::panTrack2,                 // slot 83
        Id::panTrack3,                 // slot 84
        Id::panTrack4,                 // slot 85
        Id::panTrack5,                 // slot 86
        Id::panTrack6,                 // slot 87
        Id::panTrack7,                 // slot 88
        Id::panTrack8,                 // slot 89
        Id::volumeTrack1,              // slot 90
        Id::volumeTrack2,              // slot 91
        Id::volumeTrack3,              // slot 92
        Id::volumeTrack4,              // slot 93
        Id::volumeTrack5,              // slot 94
        Id::volumeTrack6,              // slot 95
        Id::volumeTrack7,              // slot 96
        Id::volumeTrack8,              // slot 97
        Id::volumeMaster,              // slot 98
        Id::resetMixer,                // slot 99
        Id::startSample,               // slot 100
        Id::endSample,                 // slot 101
        Id::filterActive,              // slot 102
        Id::filterFrequency,           // slot 103
        Id::filterResonance,           // slot 104
        Id::filterTypeLp,              // slot 105
        Id::filterTypeBp,              // slot 106
        Id::filterTypeHp,              // slot 107
        Id::cueHold,                   // slot 108
        Id::soloHold,                  // slot 109
        Id::snapshotGenerate,          // slot 110
        Id::snapshotClearAll,          // slot 111
        Id::snapshotHold,              // slot 112
        Id::performanceQuantization,   // slot 113
        Id::nextPreset,                // slot 114
        Id::previousPreset,            // slot 115
        Id::complexity,                // slot 116
        Id::transposePitchDown,        // slot 117
        Id::transposePitchUp           // slot 118
);

/** The slot of the action with the given id, or -1. */
constexpr int findMidiLearnSlot (Id id) noexcept
{
    for (std::size_t i = 0; i < midiLearnActions.size(); ++i)
        if (midiLearnActions[i].id == id)
            return static_cast<int> (i);

    return -1;
}

/** The slot of the action with the given stored number, or -1. */
constexpr int findMidiLearnSlot (int id) noexcept
{
    return id >= 0 && id < 1000 ? findMidiLearnSlot (static_cast<Id> (id)) : -1;
}

/** The position of an action in its group of eight per-track actions (0 to 7: the track
    index), or -1 when it is not one of the group that starts with first. */
constexpr int trackIndexIn (Id id, Id firstOfGroup) noexcept
{
    const auto offset = static_cast<int> (id) - static_cast<int> (firstOfGroup);
    return offset >= 0 && offset < 8 ? offset : -1;
}

/** Whether an action runs on the message thread rather than where its message arrived: it
    rolls, resets or erases patterns, lists a folder, loads a file or a preset, or takes a
    step at a time. */
constexpr bool runsOnMessageThread (Id id) noexcept
{
    switch (id)
    {
        case Id::resetAll:
        case Id::stepsDice:  case Id::densityDice:  case Id::pitchDice:  case Id::volumeDice:  case Id::panDice:
        case Id::stepsReset: case Id::densityReset: case Id::pitchReset: case Id::volumeReset: case Id::panReset:
        case Id::randomSample:
        case Id::transposePitchDown: case Id::transposePitchUp:
        case Id::eraseTrack1: case Id::eraseTrack2: case Id::eraseTrack3: case Id::eraseTrack4:
        case Id::eraseTrack5: case Id::eraseTrack6: case Id::eraseTrack7: case Id::eraseTrack8:
        case Id::snapshotGenerate: case Id::snapshotClearAll:
        case Id::nextPreset: case Id::previousPreset:
            return true;

        default:
            return false;
    }
}

/** Whether an action that arrives in the render is performed there, within the block: the
    mixer's switches and faders of one track, whose setters store atomics and queue their
    notifications and host values. The render takes that track's lock only if it is free
    (else the action goes to the message thread). Every other action arriving in the render
    goes to the message thread: it takes locks that other threads hold for longer (the
    processor's, the sample's, the filter's, the settings'), or shows a panel, or is one of
    those that runsOnMessageThread lists. */
constexpr bool runsInRender (Id id) noexcept
{
    return trackIndexIn (id, Id::trackSolo1) >= 0 || trackIndexIn (id, Id::trackMute1) >= 0
        || trackIndexIn (id, Id::panTrack1) >= 0 || trackIndexIn (id, Id::volumeTrack1) >= 0;
}
} // namespace TQMidiLearn
