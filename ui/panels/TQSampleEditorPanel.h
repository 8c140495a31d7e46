#pragma once

#include "TQButton.h"
#include "TQEditorState.h"
#include "TQFadeComponent.h"
#include "TQFilterSliderLAF.h"
#include "TQManager.h"
#include "TQRangeBar.h"
#include "TQSliderGesture.h"
#include "TQThumbnailView.h"
#include "TQTrack.h"
#include "TQTuneComponent.h"
#include "TQZoomRangeBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The lower panel in which the user edits the selected track's sample and filter: the
    waveform with its markers and zoom bar, PREVIEW, TUNE, REVERSE, the fades, LOCK and
    RESET, and at the top the filter. With all tracks selected only the filter works (on all
    eight, showing track 1); a selection of all tracks or of a track without a sample closes
    the panel. */
class TQSampleEditorPanel : public juce::Component,
                            public juce::Slider::Listener,
                            public TQManager::Listener,
                            public TQSample::Listener,
                            public TQTrack::Listener,
                            public TQMidiLearnManager::Listener,
                            public TQRangeBar::Listener,
                            public TQWaveform::Listener
{
public:
    static constexpr juce::uint32 backgroundColour = 0xff252533;
    static constexpr juce::uint32 panelColour = 0xff343548;
    static constexpr juce::uint32 buttonFill = 0xff3b3c53;
    static constexpr juce::uint32 buttonOnFill = 0xff523d50;
    static constexpr juce::uint32 captionColour = 0xffb3b5c5;
    static constexpr juce::uint32 captionOnColour = 0xffff6e81;
    static constexpr float defaultCutoff = 150.0f;
    static constexpr float defaultResonance = 1.0f;
    static constexpr std::uint8_t previewNote = 60;

    TQSampleEditorPanel (TQManager& manager, TQEditorState& editorState);
    ~TQSampleEditorPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // juce::Slider::Listener: the tune and the two filter sliders
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    // TQManager::Listener
    void selectedTrackChanged (std::uint8_t track) override;
    void tracksSwapped (std::uint8_t, std::uint8_t) override   { selectedTrackChanged (manager.getSelectedTrack()); }

    // TQSample::Listener
    void fileChanged (TQSample& s) override;
    void fadeInChanged (TQSample& s) override;
    void fadeOutChanged (TQSample& s) override;
    void lockParamsChanged (TQSample& s) override;
    void reverseChanged (TQSample& s) override;

    // TQTrack::Listener
    void tuneChanged (std::uint8_t track, int tune) override;
    void filterFrequencyChanged (std::uint8_t track, float hz) override;
    void filterResonanceChanged (std::uint8_t track, float q) override;
    void filterTypeChanged (std::uint8_t track, TQFilterType type) override;
    void filterActiveChanged (std::uint8_t track, bool on) override;

    // TQMidiLearnManager::Listener
    void midiLearnActiveChanged (bool active) override;

    // TQRangeBar::Listener (the zoom bar)
    void rangeBarStartChanged (std::uint8_t start) override;
    void rangeBarEndChanged (std::uint8_t end) override;
    void rangeBarMoved (std::uint8_t start, std::uint8_t end) override;

    // TQWaveform::Listener
    void waveformChanged (std::uint8_t track) override;

    /** The RESET click: the sample's window, fades, tune, filter and zoom back to their
        defaults in one undo step (the parameter lock cleared first; reverse stays). */
    void resetSample();

    TQThumbnailView& getWaveformView() noexcept     { return *waveformView; }
    TQDrawableButton& getPreviewButton() noexcept   { return *previewButton; }
    TQTextButton& getReverseButton() noexcept       { return *reverseButton; }
    TQTextButton& getResetButton() noexcept         { return *resetButton; }
    TQTextButton& getLockButton() noexcept          { return *lockButton; }
    TQFadeComponent& getFadeIn() noexcept           { return *fadeIn; }
    TQFadeComponent& getFadeOut() noexcept          { return *fadeOut; }
    juce::Component& getStartAnchor() noexcept      { return *startAnchor; }
    juce::Component& getEndAnchor() noexcept       { return *endAnchor; }
    TQTuneComponent& getTune() noexcept             { return *tune; }
    TQZoomRangeBar& getZoomBar() noexcept           { return *zoomBar; }
    juce::Slider& getCutoffSlider() noexcept        { return *cutoffSlider; }
    juce::Label& getFilterLabel() noexcept          { return *filterLabel; }
    juce::Slider& getResonanceSlider() noexcept     { return *resonanceSlider; }
    juce::Label& getResonanceLabel() noexcept       { return *resonanceLabel; }
    TQDrawableButton& getFilterButton() noexcept    { return *filterButton; }
    TQDrawableButton& getLowPassButton() noexcept   { return *lowPassButton; }
    TQDrawableButton& getBandPassButton() noexcept  { return *bandPassButton; }
    TQDrawableButton& getHighPassButton() noexcept  { return *highPassButton; }

private:
    TQTrack* selectedTrack() const noexcept;
    /** The track the filter controls show: the selected one, or track 1 with all selected. */
    TQTrack* filterTrack() const noexcept;
    bool isFilterTrack (std::uint8_t trackIndex) const noexcept;
    bool isSelectedSample (const TQSample& s) const noexcept;
    /** Fades, tune and LOCK enabled as the selected sample allows (while showing). */
    void updateEnablement();
    void showFilterOf (TQTrack& track);
    void onPreviewStateChanged();
    void onReverseClicked();
    void onLockClicked();
    void onFadeInChanged (int value);
    void onFadeOutChanged (int value);
    void onFilterActiveClicked();
    void onFilterTypeClicked (TQFilterType type);
    /** Runs the edit for the selected track, or for each of the eight with all selected. */
    template <typename Fn> void forFilterTracks (Fn&& fn);
    void releasePreview();
    /** Opens or closes the host's change gestures of the filter slider's parameters. */
    void hostGestures (juce::Slider* slider, bool begin);

    TQManager& manager;
    TQEditorState& editorState;
    TQFilterSliderLAF filterSliderLAF;

    std::unique_ptr<TQThumbnailView> waveformView;
    std::unique_ptr<TQDrawableButton> previewButton;
    std::unique_ptr<TQTextButton> reverseButton, resetButton, lockButton;
    std::unique_ptr<TQFadeComponent> fadeIn, fadeOut;
    std::unique_ptr<juce::Component> startAnchor, endAnchor;
    std::unique_ptr<TQTuneComponent> tune;
    std::unique_ptr<TQZoomRangeBar> zoomBar;
    std::unique_ptr<juce::Slider> cutoffSlider;
    std::unique_ptr<juce::Label> filterLabel;
    std::unique_ptr<juce::Slider> resonanceSlider;
    std::unique_ptr<juce::Label> resonanceLabel;
    std::unique_ptr<TQDrawableButton> filterButton, lowPassButton, bandPassButton, highPassButton;

    TQSliderGesture tuneGesture, cutoffGesture, resonanceGesture;
    int previewingTrack = -1;   // the track a held PREVIEW plays, until it is let go
    bool mirroringZoom = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQSampleEditorPanel)
};
