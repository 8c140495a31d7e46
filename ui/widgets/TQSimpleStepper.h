#pragma once

#include "TQButton.h"
#include "TQDiceSliderLAF.h"
#include "TQPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Picks a MIDI note (0 to 127), shown as a note name, with a left and a right arrow. */
class TQSimpleStepper : public juce::Component
{
public:
    TQSimpleStepper();
    ~TQSimpleStepper() override;

    TQDiceSliderLAF look;
    juce::Slider slider;
    TQDrawableButton rightArrow { TQPalette::transparent };
    TQDrawableButton leftArrow { TQPalette::transparent };

    /** Called after an arrow changed the value. Without it the arrows do nothing. */
    std::function<void()> onArrowChange;
    std::function<void()>& onStep = onArrowChange;

    /** The note name of 0 to 127 ("C3" for 60); the empty text outside. */
    static juce::String noteText (int note);

    void resized() override;

private:
    void step (int delta);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQSimpleStepper)
};
