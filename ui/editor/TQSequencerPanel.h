#pragma once

#include "EmptyComponent.h"
#include "TQButton.h"
#include "TQColumnComponent.h"
#include "TQDragSwapButton.h"
#include "TQEditorState.h"
#include "TQFixedPitchRangeComponent.h"
#include "TQFixedStepsComponent.h"
#include "TQManager.h"
#include "TQPitchScaleComponent.h"
#include "TQRangeBar.h"
#include "TQRateComboLAF.h"
#include "TQSampleButtonMainPanel.h"
#include "TQSequencerSlider.h"
#include "TQShiftComponent.h"
#include "TQSoloMuteButtonLAF.h"
#include "TQTrackView.h"
#include "TQVolumeMeterView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

/** The main area under the control panel: a strip of settings of the shown track (the
    selected track, or track 1 while all are selected) above the eight track rows, each with
    its track button, solo and mute, step row, clear and lock, swap and copy handles and
    meter. It takes track drags between rows and audio or MIDI files from the system. */
class TQSequencerPanel : public juce::Component,
                         public juce::DragAndDropContainer,
                         public juce::DragAndDropTarget,
                         public juce::FileDragAndDropTarget,
                         public TQManager::Listener,
                         public TQTrack::Listener,
                         public TQDice::Listener,
                         public TQRangeBar::Listener,
                         public TQSample::Listener,
                         public juce::Timer,
                         public juce::Button::Listener,
                         public TQPlayhead::Listener
{
public:
    static constexpr int numTracks = 8;
    static constexpr std::uint8_t none = 255;

    TQSequencerPanel (TQManager& manager, TQEditorState& editorState);
    ~TQSequencerPanel() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // The model
    void sequencerModeChanged (TQSequencerMode lane) override;
    void flamViewActiveChanged (bool on) override;
    void selectedTrackChanged (std::uint8_t selected) override;
    void tracksSwapped (std::uint8_t a, std::uint8_t b) override;
    void rangeChanged (std::uint8_t track, const TQTrackRange& range) override;
    void quantizationChanged (std::uint8_t track, TQNoteLength) override;
    void shuffleChanged (std::uint8_t track, double amount) override;
    void soloChanged (std::uint8_t track, bool on) override;
    void muteChanged (std::uint8_t track, bool on) override;
    void lockTrackChanged (std::uint8_t track, bool on) override;
    void delayChanged (std::uint8_t track, double delay) override;
    void colourIndexChanged (std::uint8_t track, std::uint8_t newIndex, std::uint8_t previous) override;
    void iconNameChanged (std::uint8_t track, juce::String name) override;
    void tripletModeChanged (std::uint8_t track, bool on) override;
    void pitchScaleChanged (std::uint8_t track, TQScale scale) override;
    void scaleRootChanged (std::uint8_t track, std::uint8_t root) override;
    void fileChanged (TQSample& sample) override;
    void playingChanged (bool playing) override;

    // The range bar
    void rangeBarStartChanged (std::uint8_t start) override;
    void rangeBarEndChanged (std::uint8_t end) override;
    void rangeBarMoved (std::uint8_t start, std::uint8_t end) override;

    // Track drags between rows
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    // Files from the system
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void buttonClicked (juce::Button*) override {}

    /** Copy mode: picks, drops or pastes the source column (one undo step per paste). */
    void copyColumn (std::uint8_t column);
    void setColumnsVisible (bool visible);

    /** The track icon picker, built by its own panel and handed over here: the panel owns it,
        places it over the rows, shows it from a row's icon selector or long press, and tells
        it the track through setTrack. Its close function hides it. */
    void setTrackIconPopup (std::unique_ptr<juce::Component> popup, std::function<void (int)> setTrack);
    juce::Component* getTrackIconPopup() const noexcept   { return trackIconPopup.get(); }
    void hideTrackIconPopup();

    /** Opens the icon picker for a row (0 to 7), as its icon selector does. */
    void openIconPicker (int row);

    /** Clears every step cell's playing light. */
    void clearPlayingSteps();

    /** The index of the shown track: the selected one, or 0 while all are selected. */
    int shownTrackIndex() const noexcept;

    /** The area of the eight rows, in this panel's coordinates. */
    juce::Rectangle<int> getRowsArea() const noexcept   { return rowsArea; }

    //==============================================================================
    TQManager& manager;
    TQEditorState& editorState;

    TQSoloMuteButtonLAF soloLook { true }, muteLook { false };
    TQRateComboLAF rateComboLook;

    std::array<std::unique_ptr<TQTrackView>, numTracks> trackViews;
    std::array<std::unique_ptr<juce::TextButton>, numTracks> soloButtons, muteButtons;
    std::array<std::unique_ptr<TQDrawableButton>, numTracks> clearButtons, lockButtons;
    std::array<std::unique_ptr<TQDragSwapButton>, numTracks> swapHandles, copyHandles;
    std::array<std::unique_ptr<TQDrawableButton>, numTracks> rowButtons;
    std::array<std::unique_ptr<juce::ShapeButton>, numTracks> iconSelectors;
    std::array<std::unique_ptr<TQVolumeMeterView>, numTracks> meters;
    std::array<std::unique_ptr<TQSampleButtonMainPanel>, numTracks> trackSampleButtons;
    std::unique_ptr<TQSampleButtonMainPanel> allSampleButton;
    std::unique_ptr<TQTextButton> allButton;
    std::unique_ptr<TQDrawableButton> diceButton, sampleEditButton, customStepsButton, copyButton;
    std::unique_ptr<TQTextButton> flamButton;
    std::unique_ptr<TQShiftComponent> shiftComponent;
    std::unique_ptr<TQSequencerSlider> delaySlider, swingSlider;
    std::unique_ptr<juce::ComboBox> quantizationCombo;
    std::unique_ptr<TQFixedStepsComponent> fixedStepsComponent;
    std::unique_ptr<TQPitchScaleComponent> pitchScaleComponent;
    std::unique_ptr<TQFixedPitchRangeComponent> pitchRangeComponent;
    std::unique_ptr<TQRangeBar> rangeBar;
    std::array<std::unique_ptr<TQColumnComponent>, numTracks> columns;
    std::unique_ptr<juce::Component> trackIconPopup;
    std::unique_ptr<EmptyComponent> spacer;

    juce::Rectangle<int> rowsArea;
    bool copyMode = false;
    std::uint8_t copySourceColumn = none;
    std::uint8_t dragSourceRow = none, dragTargetRow = none;
    int fileDragCount = 0;
    std::uint8_t fileDragTargetRow = none;
    bool audioFileDrag = false, midiFileDrag = false;

    /** The delay (0 to 250) of a slider percentage and back, rounded both ways so that every
        percentage can be set and shown. */
    static int delayFromPercent (int percent) noexcept;
    static int percentFromDelay (double delay) noexcept;

private:
    TQTrack& trackAt (int index) const   { return *manager.getTrack (juce::jlimit (0, numTracks - 1, index)); }
    bool isShownTrack (std::uint8_t track) const noexcept   { return (int) track == shownTrackIndex(); }
    template <typename Fn> void forAffectedTracks (Fn&& fn);

    void buildStrip();
    void buildRow (int j);
    void applyLaneRule (TQSequencerMode lane);
    void setStripEditable (bool editable);
    void setRowIcon (int row);
    void setIconSelectorColours (int row, bool selected);
    void reloadRowButtons (int row);
    void setNoteLength (int q);
    void setSwing (int v);
    void setDelay (int v);
    void setRowMute (int row, bool on);
    int rowAt (juce::Point<int> p) const;
    void highlightRows (int first, int count);

    std::function<void (int)> setIconPopupTrack;
    int iconPopupTrack = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQSequencerPanel)
};
