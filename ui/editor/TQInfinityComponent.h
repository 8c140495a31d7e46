#pragma once

#include "TQButton.h"
#include "TQManager.h"
#include "TQPalette.h"
#include "TQPlayhead.h"
#include "TQStepper.h"
#include "TQTrack.h"

/** Infinity mode of the selected track (all tracks while all are selected) and its number of
    passes; while the transport plays, the passes left before the next variation. */
class TQInfinityComponent : public juce::Component,
                            public TQTrack::Listener,
                            public TQManager::Listener,
                            public TQPlayhead::Listener
{
public:
    explicit TQInfinityComponent (TQManager& manager);
    ~TQInfinityComponent() override;

    TQStepper stepper;
    TQDrawableButton rightArrow { TQPalette::transparent };
    TQDrawableButton leftArrow { TQPalette::transparent };
    juce::DrawableButton infinityButton { "infinityButton", juce::DrawableButton::ImageOnButtonBackground };

    /** The passes left that the component shows while playing: never below 0. */
    int getPassesLeft() const;

    void resized() override;
    void paint (juce::Graphics& g) override;

    void infinityChanged (std::uint8_t track, bool on) override;
    void infinityTimesChanged (std::uint8_t track, std::uint8_t times) override;
    void loopRestarted (std::uint8_t track, std::uint8_t passes) override;
    void selectedTrackChanged (std::uint8_t track) override;
    void playingChanged (bool playing) override;

private:
    TQTrack* shownTrack() const;
    bool isShown (std::uint8_t trackIndex) const;
    void passesChanged (int value);
    void infinityClicked();
    void showTrack();

    TQManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQInfinityComponent)
};
