/*
 * Styles a captioned stepper and places its two halves in proportion to the component's size.
 */
#include "TQSequencerSlider.h"

#include "TQPalette.h"
#include "TQResources.h"

TQSequencerSlider::TQSequencerSlider (TQManager& manager, juce::String caption, const juce::Range<int>& range)
    : TQCaptionedStepper (manager, std::move (caption), range, TQPalette::greyText)
{
    stepper.fontSizePercent = 49.0f;
    stepper.drawBackground = true;
    stepper.cornerSizePercent = 50.0f;
    stepper.backgroundColour = TQPalette::gradientBottom;
}

void TQSequencerSlider::paint (juce::Graphics& g)
{
    g.fillAll (TQPalette::textBox);
}

// At 200 by 40 the margins are 20 and 8, the caption gets x 20 and width 80, and the stepper gets
// x 100 and 90 percent of the other half, 72. Both are 24 high.
void TQSequencerSlider::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto c = (int) ((float) w * 0.10f);
    const auto d = juce::jmax (0, w - 2 * c);
    const auto e = juce::jmin (d, (int) ((float) d * 0.5f));
    const auto f = (int) ((float) h * 0.20f);
    const auto g = juce::jmax (0, h - 2 * f);

    captionLabel.setBounds (c, f, e, g);
    stepper.setBounds (c + e, f, juce::jmin (d - e, (int) ((float) (d - e) * 0.9f)), g);
    captionLabel.setFont (TQResources::getWavehausBoldFont ((float) h * 0.25f, 0.0f));
}
