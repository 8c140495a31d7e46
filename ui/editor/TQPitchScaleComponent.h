#pragma once

#include "TQButton.h"
#include "TQScaleComboLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TQManager;

/** The pitch lane's scale: the scale button (the editor opens the scale picker from it), the
    root and "SNAP TO SCALE". It follows no model itself; the sequencer panel refreshes it. */
class TQPitchScaleComponent : public juce::Component
{
public:
    explicit TQPitchScaleComponent (TQManager& manager);
    ~TQPitchScaleComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Shows a scale name and a root (0 to 11) without notification. */
    void showScale (const juce::String& name, int root);

    TQManager& manager;
    TQScaleComboLAF comboLook;
    std::unique_ptr<TQTextButton> scaleButton;
    std::unique_ptr<juce::Label> scaleLabel;
    std::unique_ptr<juce::ComboBox> rootCombo;
    std::unique_ptr<juce::Label> rootLabel;
    std::unique_ptr<TQTextButton> snapButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQPitchScaleComponent)
};
