/*
 * Draws a tag button in two passes, background and then text, with all sizes taken from the
 * button's height so that it scales.
 */
#include "TQPresetTagComboLAF.h"

#include "TQPalette.h"
#include "TQResources.h"

void TQPresetTagComboLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    const auto W = (float) button.getWidth(), H = (float) button.getHeight();

    if (drawOutline)
    {
        g.setColour (TQPalette::textBox);
        // Half the stroke thickness, which keeps the whole line inside the button: at height 50
        // the inset is 1.95 and the stroke 3.9.
        const auto inset = H * 0.039f;
        g.drawRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, W, H).reduced (inset), H * 0.49f, H * 0.078f);
    }

    if (drawArrow)
    {
        // The arrow is centred in a square at the right end. For 200 by 50 it starts at x 167 and
        // is 16 wide and 8 high.
        const auto s = juce::jmin (W, H);

        if (auto* arrow = TQResources::getIcon ("combobutton"))
            arrow->drawWithin (g, { W - s + H * 0.34f, H * 0.42f, s - H * 0.68f, H * 0.16f },
                               juce::RectanglePlacement::stretchToFit, 1.0f);
    }
}

void TQPresetTagComboLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto W = button.getWidth(), H = button.getHeight();
    g.setFont (TQResources::getWavehausSemiBoldFont (textHeightPercent * (float) H / 100.0f, 0.1f));
    g.setColour (TQPalette::greyText);
    // Keeps half the height free on the right, so the text is centred left of the middle when
    // there is an arrow.
    const auto a = drawArrow ? (int) ((float) H * 0.5f) : 0;
    g.drawText (button.getButtonText(), 0, 0, juce::jmax (0, W - a), H, juce::Justification::centred, true);
}
