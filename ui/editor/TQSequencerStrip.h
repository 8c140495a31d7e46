#pragma once

#include "EmptyComponent.h"
#include "TQButton.h"
#include "TQEditorState.h"
#include "TQFixedPitchRangeComponent.h"
#include "TQFixedStepsComponent.h"
#include "TQPitchScaleComponent.h"
#include "TQRangeBar.h"
#include "TQRateComboLAF.h"
#include "TQSampleButtonMainPanel.h"
#include "TQSequencerSlider.h"
#include "TQShiftComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class TQManager;
class TQTrack;

/** The strip of settings above the sequencer's rows, for the shown track (the selected one,
    or track 1 while all are selected; its edits go to every unlocked track then): the
    track-all button, sample dice, the sample buttons, the sample editor button, shift, the
    step merging, note length, swing, delay, fixed steps, flam and copy mode, the pitch lane's
    scale and range in place of five of them, and the range bar under them. Its widgets are
    children of the panel, laid out in its coordinates (MIDI learn finds them there by id). */
class TQSequencerStrip : public TQRangeBar::Listener
{
public:
    static constexpr int numTracks = 8;

    /** Builds the strip's widgets into the panel. onCopyMode runs with the copy button's new
        state when it is clicked. */
    TQSequencerStrip (juce::Component& panel, TQManager& manager, TQEditorState& editorState,
                      std::function<void (bool)> onCopyMode);
    ~TQSequencerStrip() override;

    /** The sample button of one track, shown in the sample buttons' place while that track is
        selected; built by the panel in the order of the rows. */
    void addTrackSampleButton (int track);

    /** Swaps two tracks' sample buttons along with their tracks. */
    void swapTrackSampleButtons (int a, int b)   { std::swap (trackSampleButtons[(size_t) a], trackSampleButtons[(size_t) b]); }

    /** The pitch lane shows its scale and range in place of five of the other widgets. */
    void applyLaneRule (TQSequencerMode lane);

    /** A locked shown track leaves its range, note length, swing, delay and shift as they are. */
    void setEditable (bool editable);

    /** The strip after a change of selection (0 = all tracks). */
    void showSelection (std::uint8_t selected);

    /** The strip's widgets in their grid within the area, the range bar from stepsLeft to
        stepsRight under them. */
    void layOut (juce::Rectangle<int> area, int stepsLeft, int stepsRight);

    // The shown track's settings, as the model reports them.
    void showRange (const TQTrackRange& range);
    void showQuantization (TQNoteLength length);
    void showShuffle (double amount);
    void showDelay (double delay);
    void showTripletMode();
    void showScale (const juce::String& name, std::uint8_t root);
    void showScaleRoot (std::uint8_t root);
    void showFlamView (bool on);
    void sampleFileChanged (TQSample& sample);

    // The range bar
    void rangeBarStartChanged (std::uint8_t start) override;
    void rangeBarEndChanged (std::uint8_t end) override;
    void rangeBarMoved (std::uint8_t start, std::uint8_t end) override;

    /** The delay (0 to 250) of a slider percentage and back, rounded both ways so that every
        percentage can be set and shown. */
    static int delayFromPercent (int percent) noexcept;
    static int percentFromDelay (double delay) noexcept;

    //==============================================================================
    TQRateComboLAF rateComboLook;

    std::unique_ptr<TQDrawableButton> diceButton, sampleEditButton, customStepsButton;
    std::unique_ptr<TQShiftComponent> shiftComponent;
    std::unique_ptr<TQSequencerSlider> delaySlider, swingSlider;
    std::unique_ptr<juce::ComboBox> quantizationCombo;
    std::unique_ptr<TQDrawableButton> copyButton;
    std::unique_ptr<TQFixedStepsComponent> fixedStepsComponent;
    std::unique_ptr<TQTextButton> allButton, flamButton;
    std::unique_ptr<TQPitchScaleComponent> pitchScaleComponent;
    std::unique_ptr<TQFixedPitchRangeComponent> pitchRangeComponent;
    std::unique_ptr<TQSampleButtonMainPanel> allSampleButton;
    std::array<std::unique_ptr<TQSampleButtonMainPanel>, numTracks> trackSampleButtons;
    std::unique_ptr<TQRangeBar> rangeBar;
    std::unique_ptr<EmptyComponent> spacer;

    /** The radio group of the track-all button while it is on. */
    static constexpr int allRadioGroup = 478;

private:
    TQTrack& trackAt (int index) const;
    int shownTrackIndex() const noexcept;
    template <typename Fn> void forAffectedTracks (Fn&& fn);

    void setNoteLength (int q);
    void setSwing (int v);
    void setDelay (int v);

    /** The strip's grid; returns its lower row, where the range bar goes. */
    juce::Rectangle<int> layOutGrid (juce::Rectangle<int> area);
    void placePitchWidgets();

    juce::Component& panel;
    TQManager& manager;
    TQEditorState& editorState;

    JUCE_DECLARE_NON_COPYABLE (TQSequencerStrip)
};
