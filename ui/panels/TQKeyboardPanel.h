#pragma once

#include "TQManager.h"
#include "TQPerfKeyboardButtonLAF.h"
#include "TQPerformanceKeyboard.h"
#include "tqkAnimator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** The strip along the bottom of the editor: the performance keyboard and, over its caption
    strip, the ten buttons of the performance options. The buttons mirror the performance
    manager; it keeps no option of its own. */
class TQKeyboardPanel : public juce::Component,
                        public TQPerformanceManager::Listener
{
public:
    /** The buttons in the order they are made. */
    enum ButtonIndex
    {
        cueHold = 0, soloHold, generate, move, lock, clear, clearAll, snapshotHold, quantise, retrigger,
        numButtons
    };

    TQKeyboardPanel (TQManager& manager, tqk::Animator& animator);
    ~TQKeyboardPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void snapshotActionChanged (TQSnapshotAction action) override;
    void holdCueChanged (bool on) override;
    void holdSoloChanged (bool on) override;
    void holdSnapshotChanged (bool on) override;
    void quantModeChanged (bool on) override;
    void retriggerModeChanged (bool on) override;

    TQPerformanceKeyboard& getKeyboard() noexcept        { return *keyboard; }
    juce::TextButton& getButton (ButtonIndex i) noexcept { return *buttons[(size_t) i]; }

    static constexpr const char* retriggerTooltip = "Retrigger mode ensures that all play heads restart from step 1 "
        "whenever a new key is pressed, making it particularly useful for patterns with sequences of varying step lengths.";

private:
    void generateSnapshots();
    void clearAllSnapshots();

    TQManager& manager;
    TQPerformanceManager& performanceManager;
    TQPerfKeyboardButtonLAF buttonLAF;
    std::unique_ptr<TQPerformanceKeyboard> keyboard;
    std::array<std::unique_ptr<juce::TextButton>, numButtons> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQKeyboardPanel)
};
