/*
 * Supplies the wording of the tooltips as compile-time character arrays. Being inline constexpr,
 * each array is one object shared by all sources that include the header, and needs no
 * construction at startup. The texts are plain ASCII, which juce::String expects when built from a
 * char pointer; an accented letter or typographic quote would need an explicit UTF-8 conversion.
 * Limits, directions and control names are written out as prose, so nothing here keeps them in
 * step with the behaviour they describe.
 */
#pragma once

/** The tooltip texts of the main controls (plain C strings: wrap them in juce::String where
    a String is needed). */
namespace TQTooltips
{
// The limit of three genres is part of the text and has to be edited by hand if the limit changes.
// The product name is likewise spelled out here and in several texts below.
inline constexpr char aiToggleTooltip[] = "Enable or Disable the A.I.Randomization.While disabled Tactera will generate patterns randomly and when enabled Tactera will generate Patterns based on your selected genres(up to 3)";
inline constexpr char mainDiceTooltip[] = "Randomize all steps";
// This and the next two texts explain the same main randomization button under different modes, so
// a change to what that button is called touches all three.
inline constexpr char remixModeTooltip[] = "Remix mode. This will create a new variation of the currently loaded pattern each time you click on the main randomization button";
inline constexpr char smartModeTooltip[] = "SMART mode. This will create a new pattern based on your other presets that you have marked as SMART each time you click on the main randomization button";
inline constexpr char randomModeTooltip[] = "Full Random mode. This will generate a completely new pattern each time you click on the main randomization button";
inline constexpr char undoTooltip[] = "Undo";
inline constexpr char randomizeSamplesTooltip[] = "This will randomize all the loaded samples.";
inline constexpr char instantTooltip[] = "This will create a new pattern for as long as the button is pressed, then return to the previous state.This can be combined with the Full Random mode or the Remix mode.";
// Names the action alone, like the clear, copy, swap, mute and solo texts; locking single steps
// has its own text, lockStepsTooltip.
inline constexpr char lockTrackTooltip[] = "Lock Track";
inline constexpr char infinityTooltip[] = "Activating the infinity mode will cause a new pattern variation to be created each time the sequencer completes a loop.You can set the number of passes before a new variation is generated.";
inline constexpr char clearTrackTooltip[] = "Clear Track";
inline constexpr char copyTrackTooltip[] = "Copy Track";
inline constexpr char swapTrackTooltip[] = "Swap Track";
inline constexpr char muteTrackTooltip[] = "Mute Track";
inline constexpr char soloTrackTooltip[] = "Solo Track";
inline constexpr char genrePanelTooltip[] = "Show genre panel";
inline constexpr char generationSelectionTooltip[] = "With these controls you can choose what Tactera will generate for you next . A new pattern, a new set of sounds, or a pattern + sounds.This can be combined with our A.I.mode.";
// Refers to the main complexity slider as the default amount, so it depends on the behaviour
// described in complexityTooltip.
inline constexpr char laneDiceTooltip[] = "This randomizes all setting for the selected tab. The amount of randomization by default is determied by the main complexity slider, or can be set to custom value(s) from the controls inside the tab";
// Left and right are fixed in the wording: reversing or turning the slider would make the text
// wrong.
inline constexpr char complexityTooltip[] = "This slider allows you to adjust the complexity of the pattern Tactera will generate next. Moving it to the left will result in a simpler pattern with fewer notes, while shifting it to the right will create a busier, more complex pattern.";
inline constexpr char lockStepsTooltip[] = "Engaging the lock icon will allow you to select the steps that will be locked when a new pattern is generated.Reset will clear all locked steps.";
// Covers the selected tab; resetAllTooltip is the counterpart for all tabs, and mixing up the two
// would understate what a click discards.
inline constexpr char laneResetTooltip[] = "This resets to default all setting for the selected tab";
inline constexpr char resetAllTooltip[] = "This resets to default all setting for all tabs.";
inline constexpr char flamTooltip[] = "This activates the flam controls, allowing you to set a flam amount for each step.";
inline constexpr char copyModeTooltip[] = "This enables copy/paste mode, allowing you to copy any section to another within the pattern once activated.";
// The options 1 to 4 are listed literally and must follow the choices the control cycles through.
inline constexpr char joinTooltip[] = "Activating this feature allows you to merge notes within a specific section. You can tap repeatedly to cycle through options for 1, 2, 3, or 4 notes.";
inline constexpr char sampleEditorTooltip[] = "This will open the audio editor for the selected sequencer";
// Points the user to a named section of the on-screen keyboard, so renaming or moving that section
// affects this text.
inline constexpr char triggerModeTooltip[] = "These controls let you choose whether Tactera will start and stop automatically along with your DAW or triggered manually from MIDI or your MIDI keyboard(Sequencers section on the bottom keyboard). You can trigger the whole engine or each sequencer individually.";
// Steps are counted from 1 for the user, whatever index the code uses.
inline constexpr char retriggerTooltip[] = "Retrigger mode ensures that all play heads restart from step 1 whenever a new key is pressed, making it particularly useful for patterns with sequences of varying step lengths.";
inline constexpr char midiImportMappingTooltip[] = "Here you can configure the MIDI mapping for importing MIDI files into the Tactera sequencer. Assign each note from your MIDI file to its corresponding track in Tactera. This mapping will be applied to all imported MIDI files until you modify this configuraiton.";
} // namespace TQTooltips
