#pragma once

#include "TQButton.h"
#include "TQComplexitySlider.h"
#include "TQControlPanelButton.h"
#include "TQDiceButtonLAF.h"
#include "TQEditorState.h"
#include "TQInfinityComponent.h"
#include "TQManager.h"
#include "TQModeSwitch.h"
#include "TQPlayhead.h"
#include "TQShadow.h"
#include "TQTrack.h"
#include "tqkAnimator.h"

#include <memory>

/** The band between the header and the sequencer: the dice, their modes, INSTANT, the
    generation selection, playback or performance mode, MIXER and EXPORT, the step locks,
    infinity, complexity and the lane tabs. It keeps no model state: clicks go to the model's
    setters and managers, and the buttons follow the model's notifications. */
class TQControlPanel : public juce::Component,
                       public TQManager::Listener,
                       public juce::Button::Listener,
                       public TQTrack::Listener,
                       public TQPlayhead::Listener
{
public:
    TQControlPanel (TQManager& manager, TQEditorState& editorState, tqk::Animator& animator,
                    juce::ColourGradient& gradient);
    ~TQControlPanel() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void remixClicked();
    void randomClicked();
    void smartClicked();
    void allClicked();
    void patternClicked();
    void soundsClicked();
    void performanceModeClicked();
    void playbackModeClicked();
    void lockClicked();
    void resetLocksClicked();
    void modeSwitchUsed();

    // Model notifications
    void generationSelectionChanged (TQGenerationSelection selection) override;
    void selectedTrackChanged (std::uint8_t track) override;
    void diceModeChanged (TQDiceMode mode) override;
    void globalComplexityChanged (std::uint8_t percent) override;
    void lockStepsChanged (std::uint8_t track, bool active) override;
    void temporarilyRandomChanged (std::uint8_t trackNumber, bool on) override;
    void performanceModeChanged (bool on) override;

    // The children, in the order they are built.
    TQDiceButtonLAF diceLook;
    std::unique_ptr<TQShadow> mainDiceShadow;
    std::unique_ptr<TQDrawableButton> mainDice;
    std::unique_ptr<TQControlPanelButton> remixButton, randomButton, smartButton, instantButton;
    std::unique_ptr<TQDrawableButton> resetDice;
    std::unique_ptr<TQControlPanelButton> patternButton, soundsButton, allButton;
    std::unique_ptr<TQDrawableButton> lockToggle;
    std::unique_ptr<TQTextButton> resetLocksButton;
    std::unique_ptr<TQInfinityComponent> infinity;
    std::unique_ptr<TQModeSwitch> modeSwitch;
    std::unique_ptr<TQControlPanelButton> mixerButton, exportButton;
    std::unique_ptr<TQComplexitySlider> complexitySlider;
    std::unique_ptr<TQDrawableButton> performanceButton, playbackButton;

    juce::Rectangle<int> getTopArea() const noexcept      { return topArea; }
    juce::Rectangle<int> getMiddleArea() const noexcept   { return middleArea; }
    juce::Rectangle<int> getBottomArea() const noexcept   { return bottomArea; }

    /** The track whose temporary pattern INSTANT plays while it is held, or -1. */
    int getHeldInstantTrack() const noexcept   { return heldInstantTrack; }

private:
    void setPerformanceMode (bool on);
    void showInstantState();
    void releaseInstant();

    TQManager& manager;
    TQEditorState& editorState;
    TQControlsManager& controlsManager;
    tqk::Animator& animator;
    juce::ColourGradient& gradient;

    juce::Rectangle<int> topArea, middleArea, bottomArea;
    int heldInstantTrack = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQControlPanel)
};
