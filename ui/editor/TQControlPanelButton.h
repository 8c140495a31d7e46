#pragma once

#include "TQButton.h"

/** The pill-shaped image button of the control panel, with or without its background. */
class TQControlPanelButton : public TQDrawableButton
{
public:
    explicit TQControlPanelButton (bool drawBackground);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQControlPanelButton)
};
