#pragma once

#include "TQButton.h"

/** A small lane button: the squircle in its own colours, then the image button over it. */
class TQModeSwitchButton : public TQDrawableButton
{
public:
    TQModeSwitchButton();

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQModeSwitchButton)
};
