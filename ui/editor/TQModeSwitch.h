#pragma once

#include "TQDice.h"
#include "TQManager.h"
#include "TQModeSwitchButton.h"
#include "tqkAnimator.h"

#include <array>
#include <functional>
#include <memory>

/** The five lane tabs along the bottom of the control panel, each with its lane dice, reset
    dice and lane lock. The highlight follows the manager's sequencer mode with a short fade. */
class TQModeSwitch : public juce::Component,
                     public TQManager::Listener,
                     public TQDice::Listener
{
public:
    static constexpr int numLanes = 5;

    TQModeSwitch (TQManager& manager, tqk::Animator& animator);
    ~TQModeSwitch() override;

    /** Called first in every press on the switch (the control panel closes the export overlay). */
    std::function<void()> onMouseDown;

    std::array<std::unique_ptr<juce::Component>, numLanes> placeholder;
    std::array<std::unique_ptr<TQModeSwitchButton>, numLanes> laneDice, resetDice, lockToggles;

    static const char* const captions[numLanes];

    std::uint8_t getCurrentLane() const noexcept    { return currentLane; }
    std::uint8_t getPreviousLane() const noexcept   { return previousLane; }
    float getProgress() const noexcept              { return progress; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

    void sequencerModeChanged (TQSequencerMode mode) override;
    void selectedTrackChanged (std::uint8_t track) override;
    void lockChanged (std::uint8_t trackIndex, TQSequencerMode lane, bool locked) override;

    void diceClicked (int lane);
    void resetClicked (int lane);
    void lockClicked (int lane);

private:
    /** The selected track's dice, or track 1's while all are selected. */
    TQDice* shownDice() const;

    TQManager& manager;
    tqk::Animator& animator;
    std::uint8_t currentLane = 0, previousLane = 0;
    float progress = 1.0f;
    float tabWidth = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQModeSwitch)
};
