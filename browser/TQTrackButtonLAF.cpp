#include "TQTrackButtonLAF.h"

#include "TQResources.h"

void TQTrackButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool, bool down)
{
    const auto W = (float) b.getWidth(), H = (float) b.getHeight();

    if (down || b.getToggleState())
    {
        const auto x = W * 0.022f;
        g.setColour (juce::Colour (0xff343548));
        g.fillRoundedRectangle (x, 0.0f, juce::jmax (0.0f, W - x), H, H * 0.03f);
    }

    const juce::Rectangle<float> icon (W * 0.2f, H * 0.4f, juce::jmax (0.0f, juce::jmin (W - W * 0.4f, W * 0.3f)),
                                       juce::jmax (0.0f, H - H * 0.8f));
    TQResources::getIcon ("sampleinactive")->drawWithin (g, icon, juce::RectanglePlacement::stretchToFit, 1.0f);
}

void TQTrackButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool)
{
    const auto W = b.getWidth(), H = b.getHeight();
    const auto x = (int) ((float) W * 0.2f), y = (int) ((float) H * 0.4f);
    g.setFont (TQResources::getWavehausBoldFont ((float) H * 0.18f, 0.1f));
    g.setColour (juce::Colour (0xffebebeb));
    g.drawText (b.getButtonText(), juce::Rectangle<int> (x, y, juce::jmax (0, W - 2 * x), juce::jmax (0, H - 2 * y)),
                juce::Justification::centredRight, false);
}
