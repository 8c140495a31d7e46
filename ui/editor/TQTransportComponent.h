#pragma once

#include "TQButton.h"
#include "TQPlayhead.h"
#include "TQDiceSliderLAF.h"
#include "TQSequencerModeLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TQManager;
class TQPresetManager;

/** The tempo field: a dragged value snaps to whole numbers, a typed one keeps its decimals. */
class TQTransportSlider : public juce::Slider
{
public:
    double snapValue (double attemptedValue, juce::Slider::DragMode dragMode) override;
};

/** The transport group of the header: play/stop, the tempo field and, in the plug-ins, SYNC. */
class TQTransportComponent : public juce::Component,
                             public TQPlayhead::Listener,
                             public juce::Slider::Listener
{
public:
    /** inPlugin decides whether SYNC exists for the user (visible and clickable). */
    TQTransportComponent (TQManager& manager, bool inPlugin);
    ~TQTransportComponent() override;

    void playClicked();
    void syncClicked();

    void syncToHostChanged (bool synced) override;
    void playingChanged (bool playing) override;
    void tempoChanged (double bpm) override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::TextButton& getSyncButton() noexcept         { return *syncButton; }
    TQDrawableButton& getPlayButton() noexcept         { return *playButton; }
    TQTransportSlider& getTempoSlider() noexcept       { return *tempoSlider; }

private:
    TQManager& manager;
    const bool inPlugin;
    TQSequencerModeLAF syncLook;
    TQDiceSliderLAF tempoLook;
    std::unique_ptr<juce::TextButton> syncButton;
    std::unique_ptr<TQDrawableButton> playButton;
    std::unique_ptr<TQTransportSlider> tempoSlider;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE (TQTransportComponent)
};
