#pragma once

#include "TQScaleComboLAF.h"

/** The MIDI mapping combos of the settings page: a pill that shows whether a mapping is set. */
class TQMidiMappingComboLAF : public TQScaleComboLAF
{
public:
    TQMidiMappingComboLAF() = default;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;

    JUCE_DECLARE_NON_COPYABLE (TQMidiMappingComboLAF)
};
