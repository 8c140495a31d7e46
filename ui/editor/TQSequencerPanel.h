#pragma once

#include "TQCopyColumns.h"
#include "TQEditorState.h"
#include "TQManager.h"
#include "TQSequencerDropTarget.h"
#include "TQSequencerRow.h"
#include "TQSequencerStrip.h"
#include "TQTrackView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

/** The main area under the control panel: the strip of settings of the shown track (the
    selected track, or track 1 while all are selected) above the eight track rows, each with
    its track button, solo and mute, step row, clear and lock, swap and copy handles and
    meter; copy mode's columns over the rows. It takes track drags between rows and audio or
    MIDI files from the system (TQSequencerDropTarget), mirrors the model into the strip and
    the rows, lights the playing steps and holds the track icon picker. */
class TQSequencerPanel : public juce::Component,
                         public juce::DragAndDropContainer,
                         public TQSequencerDropTarget,
                         public TQManager::Listener,
                         public TQTrack::Listener,
                         public TQDice::Listener,
                         public TQSample::Listener,
                         public juce::Timer,
                         public TQPlayhead::Listener
{
public:
    static constexpr int numTracks = 8;
    static constexpr std::uint8_t none = 255;

    /** How often the playing steps are looked at while the transport plays. */
    static constexpr int tickMilliseconds = 20;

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

    /** The step rows, in row order; a view moves with its track when two tracks swap. */
    std::array<std::unique_ptr<TQTrackView>, numTracks> trackViews;

    std::unique_ptr<TQSequencerStrip> strip;
    std::array<std::unique_ptr<TQSequencerRow>, numTracks> rows;
    std::unique_ptr<TQCopyColumns> copyColumns;
    std::unique_ptr<juce::Component> trackIconPopup;

private:
    TQTrack& trackAt (int index) const   { return *manager.getTrack (juce::jlimit (0, numTracks - 1, index)); }
    bool isShownTrack (std::uint8_t track) const noexcept   { return (int) track == shownTrackIndex(); }

    // The layout, step by step.
    void splitStripAndRows (juce::Rectangle<int>& stripArea, juce::Rectangle<int>& rowsCell) const;
    void layOutRows (juce::Rectangle<int> rowsCell);
    void placeIconPopup();
    void measureRowsArea();

    juce::Rectangle<int> rowsArea;
    std::function<void (int)> setIconPopupTrack;
    int iconPopupTrack = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQSequencerPanel)
};
