#pragma once

#include "TQShiftButtonLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TQManager;

/** Two arrows that shift the pattern of the affected tracks one step left or right, or, in
    the pitch lane, transpose every step by a semitone. */
class TQShiftComponent : public juce::Component
{
public:
    explicit TQShiftComponent (TQManager& manager);
    ~TQShiftComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    TQManager& manager;
    TQShiftButtonLAF leftLook { true }, rightLook { false };
    std::unique_ptr<juce::TextButton> leftButton, rightButton;
    bool transposeMode = false;

private:
    void shift (bool left);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQShiftComponent)
};
