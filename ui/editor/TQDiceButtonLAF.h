#pragma once

#include "TQDefaultLAF.h"

/** The look of the control panel's large main dice: a glossy disc, a flat pink one while held. */
class TQDiceButtonLAF : public TQDefaultLAF
{
public:
    TQDiceButtonLAF() = default;

    void drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool isMouseOver, bool isButtonDown) override;

    /** The dice in the rectangle; a colour that is not opaque gives the pressed look. */
    static void drawDice (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour);

    JUCE_DECLARE_NON_COPYABLE (TQDiceButtonLAF)
};
