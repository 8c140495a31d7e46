#pragma once

#include "TQPalette.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** Sliders whose value is shown, and typed, in a centred label over an optional track. */
class TQDiceSliderLAF : public juce::LookAndFeel_V4
{
public:
    /** The slider's value label; its editor reaches a little above and below it. */
    class DiceSliderTextBox : public juce::Label
    {
    public:
        explicit DiceSliderTextBox (juce::Colour caret) : caretColour (caret) {}

        juce::TextEditor* createEditorComponent() override;
        void resized() override;

    private:
        juce::Colour caretColour;
    };

    TQDiceSliderLAF() = default;

    float labelFontSizePercent = 36.0f;
    bool roundedTrack = false;
    bool squircleTrack = false;
    juce::Colour textColour { TQPalette::text };
    juce::Colour trackColour { TQPalette::darkOutline };

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;
    juce::Font getLabelFont (juce::Label& label) override;
    juce::BorderSize<int> getLabelBorderSize (juce::Label& label) override;

    JUCE_DECLARE_NON_COPYABLE (TQDiceSliderLAF)
};
