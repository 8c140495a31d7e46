#pragma once

#include "TQButton.h"
#include "TQDiceSliderLAF.h"
#include "TQManager.h"
#include "TQSliderGesture.h"
#include "TQTrack.h"
#include "TQVolumeMeterView.h"
#include "TQVolumeSliderLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A pan as the mixer's pan box shows it: "L12", "C", "R7". */
juce::String panToText (int pan);

/** A typed pan: "C" (either case) is the centre; otherwise the amount is the trailing
    number, to the left after an "L" (either case) or a "-", to the right after an "R" or
    with no mark; no number is the centre. Kept within -50 to 50. */
int textToPan (const juce::String& text);

/** One column of the mixer: the volume fader with its meter and, for a track, the solo and
    mute buttons, the pan box, the track number and icon; the master strip (index 9) has the
    fader, the meter and "MASTER". Every edit is one undo step; the strip follows changes
    made elsewhere through the track and manager notifications. */
class TQVolumeChannelView : public juce::Component,
                            public juce::Slider::Listener,
                            public TQTrack::Listener,
                            public TQManager::Listener
{
public:
    static constexpr std::uint8_t masterIndex = 9;
    static constexpr float defaultVolume = 0.9f;
    static constexpr juce::uint32 masterThumbColour = 0xffc9ccdb;
    static constexpr juce::uint32 captionColour = 0xff858aab;

    TQVolumeChannelView (TQManager& manager, std::uint8_t index);
    ~TQVolumeChannelView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    // juce::Slider::Listener (the volume fader)
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    // TQTrack::Listener
    void volumeChanged (std::uint8_t track, double volume) override;
    void panChanged (std::uint8_t track, double pan) override;
    void soloChanged (std::uint8_t track, bool on) override;
    void muteChanged (std::uint8_t track, bool on) override;
    void colourIndexChanged (std::uint8_t track, std::uint8_t, std::uint8_t) override;
    void iconNameChanged (std::uint8_t track, juce::String) override;

    // TQManager::Listener
    void masterVolumeChanged (float volume) override;
    void tracksSwapped (std::uint8_t a, std::uint8_t b) override;

    bool isMasterStrip() const noexcept   { return isMaster; }
    std::uint8_t getIndex() const noexcept { return index; }

    juce::Slider& getVolumeSlider() noexcept        { return *volumeSlider; }
    juce::Slider* getPanSlider() noexcept           { return panSlider.get(); }
    TQTextButton* getSoloButton() noexcept          { return soloButton.get(); }
    TQTextButton* getMuteButton() noexcept          { return muteButton.get(); }
    TQVolumeMeterView& getMeter() noexcept          { return *meter; }
    juce::Rectangle<int> getLabelArea() const noexcept   { return labelArea; }
    juce::Rectangle<int> getIconArea() const noexcept    { return iconArea; }

private:
    TQTrack* track() const noexcept   { return isMaster ? nullptr : manager.getTrack (index); }
    int hostVolumeId() const noexcept { return isMaster ? TQControlsManager::masterVolumeId : TQControlsManager::volumeId + index; }
    void applyThumbColour();
    /** Every shown value read again from the track at this position (after a swap). */
    void readTrack();
    void setVolume (float volume);
    void onPanChanged();
    void onSoloClicked();
    void onMuteClicked();

    TQManager& manager;
    const std::uint8_t index;
    TQSliderGesture volumeGesture, panGesture;
    TQVolumeSliderLAF sliderLAF;
    TQDiceSliderLAF panLAF;
    std::unique_ptr<TQVolumeMeterView> meter;
    std::unique_ptr<juce::Slider> volumeSlider;
    std::unique_ptr<TQTextButton> soloButton, muteButton;
    std::unique_ptr<juce::Slider> panSlider;
    juce::Rectangle<int> labelArea, iconArea;
    const bool isMaster;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQVolumeChannelView)
};
