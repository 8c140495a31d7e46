#pragma once

#include "TQScaleComboLAF.h"

/** The look of the sequencer's note-length combo: "RATE" beside a pill with the length, and
    a menu in the strip's colours. */
class TQRateComboLAF : public TQScaleComboLAF
{
public:
    TQRateComboLAF();

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
};
