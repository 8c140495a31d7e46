#include "TQPresetTagComboLAF.h"

#include "TQResources.h"

void TQPresetTagComboLAF::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool, bool)
{
    const auto W = (float) b.getWidth(), H = (float) b.getHeight();

    if (drawOutline)
    {
        const auto inset = H * 0.039f;
        const auto w = juce::jmax (0.0f, W - 2.0f * inset), h = juce::jmax (0.0f, H - 2.0f * inset);
        g.setColour (juce::Colour (0xff343548));
        g.drawRoundedRectangle (inset, inset, w, h, H * 0.49f, H * 0.078f);
    }

    if (drawArrow)
    {
        const auto s = juce::jmin (W, H);
        const juce::Rectangle<float> area (W - s + H * 0.34f, H * 0.42f, juce::jmax (0.0f, s - H * 0.68f), H * 0.16f);

        if (auto* icon = TQResources::getIcon ("combobutton"))
            icon->drawWithin (g, area, juce::RectanglePlacement::stretchToFit, 1.0f);
    }
}

void TQPresetTagComboLAF::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool)
{
    const auto H = b.getHeight();
    const auto a = drawArrow ? (int) ((float) H * 0.5f) : 0;
    g.setFont (TQResources::getWavehausSemiBoldFont (textHeightPercent * (float) H / 100.0f, 0.0f));
    g.setColour (juce::Colour (0xff858aab));
    g.drawText (b.getButtonText(), juce::Rectangle<int> (0, 0, juce::jmax (0, b.getWidth() - a), H),
                juce::Justification::centred, true);
}
