#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

// Shared texts and tables of Tactera 4.
//
// Everything here is constant-initialised (constexpr character arrays, PODs and
// std::arrays of them), so no table can be read before it is built, whatever the
// order in which translation units run their static initialisers. Texts are plain
// C strings: wrap them in juce::String where a String is needed. Concatenate a
// prefix with a track number through trackActionName(), never with "prefix + n"
// (that would be pointer arithmetic).

//==============================================================================
// Tooltip texts of the main controls.
inline constexpr char aiToggleTooltip[] = "Enable or Disable the A.I.Randomization.While disabled Tactera will generate patterns randomly and when enabled Tactera will generate Patterns based on your selected genres(up to 3)";
inline constexpr char mainDiceTooltip[] = "Randomize all steps";
inline constexpr char remixModeTooltip[] = "Remix mode. This will create a new variation of the currently loaded pattern each time you click on the main randomization button";
inline constexpr char smartModeTooltip[] = "SMART mode. This will create a new pattern based on your other presets that you have marked as SMART each time you click on the main randomization button";
inline constexpr char randomModeTooltip[] = "Full Random mode. This will generate a completely new pattern each time you click on the main randomization button";
inline constexpr char undoTooltip[] = "Undo";
inline constexpr char randomizeSamplesTooltip[] = "This will randomize all the loaded samples.";
inline constexpr char instantTooltip[] = "This will create a new pattern for as long as the button is pressed, then return to the previous state.This can be combined with the Full Random mode or the Remix mode.";
inline constexpr char lockTrackTooltip[] = "Lock Track";
inline constexpr char infinityTooltip[] = "Activating the infinity mode will cause a new pattern variation to be created each time the sequencer completes a loop.You can set the number of passes before a new variation is generated.";
inline constexpr char clearTrackTooltip[] = "Clear Track";
inline constexpr char copyTrackTooltip[] = "Copy Track";
inline constexpr char swapTrackTooltip[] = "Swap Track";
inline constexpr char muteTrackTooltip[] = "Mute Track";
inline constexpr char soloTrackTooltip[] = "Solo Track";
inline constexpr char genrePanelTooltip[] = "Show genre panel";
inline constexpr char generationSelectionTooltip[] = "With these controls you can choose what Tactera will generate for you next . A new pattern, a new set of sounds, or a pattern + sounds.This can be combined with our A.I.mode.";
inline constexpr char laneDiceTooltip[] = "This randomizes all setting for the selected tab. The amount of randomization by default is determied by the main complexity slider, or can be set to custom value(s) from the controls inside the tab";
inline constexpr char complexityTooltip[] = "This slider allows you to adjust the complexity of the pattern Tactera will generate next. Moving it to the left will result in a simpler pattern with fewer notes, while shifting it to the right will create a busier, more complex pattern.";
inline constexpr char lockStepsTooltip[] = "Engaging the lock icon will allow you to select the steps that will be locked when a new pattern is generated.Reset will clear all locked steps.";
inline constexpr char laneResetTooltip[] = "This resets to default all setting for the selected tab";
inline constexpr char resetAllTooltip[] = "This resets to default all setting for all tabs.";
inline constexpr char flamTooltip[] = "This activates the flam controls, allowing you to set a flam amount for each step.";
inline constexpr char copyModeTooltip[] = "This enables copy/paste mode, allowing you to copy any section to another within the pattern once activated.";
inline constexpr char joinTooltip[] = "Activating this feature allows you to merge notes within a specific section. You can tap repeatedly to cycle through options for 1, 2, 3, or 4 notes.";
inline constexpr char sampleEditorTooltip[] = "This will open the audio editor for the selected sequencer";
inline constexpr char triggerModeTooltip[] = "These controls let you choose whether Tactera will start and stop automatically along with your DAW or triggered manually from MIDI or your MIDI keyboard(Sequencers section on the bottom keyboard). You can trigger the whole engine or each sequencer individually.";
inline constexpr char retriggerTooltip[] = "Retrigger mode ensures that all play heads restart from step 1 whenever a new key is pressed, making it particularly useful for patterns with sequences of varying step lengths.";
inline constexpr char midiImportMappingTooltip[] = "Here you can configure the MIDI mapping for importing MIDI files into the Tactera sequencer. Assign each note from your MIDI file to its corresponding track in Tactera. This mapping will be applied to all imported MIDI files until you modify this configuraiton.";

// Names of the actions that MIDI learn can map; each is also the component ID of
// the control that performs the action. Prefixes end in one blank and are
// followed by the track number 1 to 8.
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

//==============================================================================
// Scales

/** The ordered set of semitone offsets (0 to 11) of a scale. */
struct TQScaleDegrees
{
    std::array<std::int8_t, 12> values {};
    std::uint8_t count = 0;

    constexpr std::size_t size() const noexcept               { return count; }
    constexpr bool empty() const noexcept                     { return count == 0; }
    constexpr const std::int8_t* begin() const noexcept       { return values.data(); }
    constexpr const std::int8_t* end() const noexcept         { return values.data() + count; }
    constexpr std::int8_t operator[] (std::size_t i) const    { return values[i]; }

    constexpr bool contains (int degree) const noexcept
    {
        for (std::size_t i = 0; i < count; ++i)
            if (values[i] == degree)
                return true;

        return false;
    }

    constexpr bool operator== (const TQScaleDegrees& other) const noexcept
    {
        if (count != other.count)
            return false;

        for (std::size_t i = 0; i < count; ++i)
            if (values[i] != other.values[i])
                return false;

        return true;
    }

    constexpr bool operator!= (const TQScaleDegrees& other) const noexcept { return ! operator== (other); }
};

template <typename... Degree>
constexpr TQScaleDegrees tqScaleDegrees (Degree... degrees) noexcept
{
    static_assert (sizeof... (Degree) >= 1 && sizeof... (Degree) <= 12, "a scale has 1 to 12 degrees");
    return TQScaleDegrees { { { static_cast<std::int8_t> (degrees)... } },
                            static_cast<std::uint8_t> (sizeof... (Degree)) };
}

/** One scale: the name shown in the scale picker, its degrees and the id that a
    track's dice stores. */
struct TQScale
{
    const char* name = "";
    TQScaleDegrees degrees;
    std::uint16_t id = 0;
};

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
    for (const auto& scale : scaleTable)
        if (scale.id == id)
            return &scale;

    return nullptr;
}

//==============================================================================
// Complexity range tables

/** An inclusive range of integers drawn from by the dice. */
struct TQComplexityRange
{
    std::int32_t min = 0;
    std::int32_t max = 0;

    constexpr bool operator== (const TQComplexityRange& o) const noexcept { return min == o.min && max == o.max; }
    constexpr bool operator!= (const TQComplexityRange& o) const noexcept { return ! operator== (o); }
};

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

//==============================================================================
// Names

/** Captions of the note lengths, indexed by TQNoteLength 0 to 11 (7 is a sixteenth). */
inline constexpr std::array<const char*, 12> quantizationNames {{
    "1/1", "1/2", "1/2T", "1/4", "1/4T", "1/8", "1/8T", "1/16", "1/16T", "1/32", "1/32T", "1/64" }};

/** Sharp names of the pitch classes 0 to 11, then the flat names at 12 + pitch class
    where one exists (empty elsewhere); index % 12 is always the pitch class. */
inline constexpr std::array<const char*, 23> noteNames {{
    "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B",
    "", "Db", "", "Eb", "", "", "Gb", "", "Ab", "", "Bb" }};

/** The pitch class 0 to 11 of a note name (first match in noteNames), or -1 when the
    name is not a note name. An empty name is not a note name. */
inline int pitchClassFromNoteName (const juce::String& name) noexcept
{
    if (name.isEmpty())
        return -1;

    for (std::size_t i = 0; i < noteNames.size(); ++i)
        if (name == noteNames[i])
            return static_cast<int> (i % 12);

    return -1;
}

/** Captions of the lane tabs, indexed by TQSequencerMode. */
inline constexpr std::array<const char*, 5> laneNames {{ "STEPS", "DENSITY", "PITCH", "VOLUME", "PAN" }};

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

/** The factory sound set: for every genre a kit and twelve grooves, and for eighteen of them
    one more. The Factory folder holds these and the preset "Empty"; the first-run check offers
    the download until it does. */
inline constexpr int factoryPresetCount = 889;
inline constexpr int factoryFolderFileCount = factoryPresetCount + 1;

/** The default icon (a track-icon key) of each of the eight tracks. */
inline constexpr std::array<const char*, 8> defaultTrackIcons {{
    "nounbassdrum1201764", "nounsnare1917617", "nounhihatcymbal393108", "nounhihatcymbal393108",
    "noundrum886859", "nountambourine2600570", "nounmusicsoundwaveline1309232", "nounspark667684" }};

/** The eight track indexes, for code that acts on all tracks. */
inline constexpr std::array<std::uint8_t, 8> trackIndices {{ 0, 1, 2, 3, 4, 5, 6, 7 }};

//==============================================================================
// Colours (32-bit ARGB; wrap in juce::Colour to paint)

/** The track colour tables, indexed by a track's colour index 0 to 9 (tracks use 2 to 9). */
inline constexpr std::array<std::uint32_t, 10> trackColours {{
    0xff000000, 0xffff6e81, 0xffdb5288, 0xffffa374, 0xfff8f47c, 0xff74ffac, 0xff5cffe8, 0xff8bc5ff, 0xff9f92ff, 0xffd86ce4 }};
inline constexpr std::array<std::uint32_t, 10> trackColoursMedium {{
    0xff000000, 0xffff6e81, 0xff974168, 0xff926454, 0xff8f8d58, 0xff4d9270, 0xff41928e, 0xff587599, 0xff625c99, 0xff7f498c }};
inline constexpr std::array<std::uint32_t, 10> trackColoursDark {{
    0xff000000, 0xffff6e81, 0xff533048, 0xff5c4543, 0xff5a5945, 0xff395c51, 0xff335c60, 0xff3f4d66, 0xff444066, 0xff52375f }};
inline constexpr std::array<std::uint32_t, 10> trackColoursMidDark {{
    0xff000000, 0xffff6e81, 0xff5b405e, 0xff62515a, 0xff61615b, 0xff466365, 0xff426371, 0xff4b5775, 0xff4f4d75, 0xff5a4670 }};
inline constexpr std::array<std::uint32_t, 10> trackColoursKeyboard {{
    0xff000000, 0xffff6e81, 0xff7f5176, 0xff8c6d6f, 0xff898972, 0xff5b8d82, 0xff538d97, 0xff63799f, 0xff6a679f, 0xff7e5a96 }};
inline constexpr std::array<std::uint32_t, 10> trackTextColours {{
    0xff000000, 0xffff6e81, 0xffffffff, 0xffffffff, 0xff5a5945, 0xff395c51, 0xff335c60, 0xffffffff, 0xffffffff, 0xffffffff }};

inline constexpr std::uint32_t accentColour         = 0xff6c495f;
inline constexpr std::uint32_t highlightColour      = 0xffff6e81;
inline constexpr std::uint32_t mutedTextColour      = 0xff585c72;
inline constexpr std::uint32_t secondaryTextColour  = 0xff9398b7;
inline constexpr std::uint32_t alertColour          = 0xfff55464;
inline constexpr std::uint32_t iconButtonColour     = 0xff5a5c7c;
inline constexpr std::uint32_t keyboardButtonColour = 0xff3b3c53;
inline constexpr std::uint32_t keyboardTextColour   = 0xff858aab;
inline constexpr std::uint32_t trackOverlayColour   = 0x80000000;
