/*
 * Places a range bar between a minus and a plus button that narrow and widen its range. The
 * buttons keep no range of their own: each click reads both ends from rangeBar and writes both
 * back, with true as the last argument. The signs are drawn as rectangles rather than text.
 */
#include "TQZoomRangeBar.h"

#include "TQPalette.h"

TQZoomRangeBar::TQZoomRangeBar (TQManager& manager) : rangeBar (manager, true)
{
    addAndMakeVisible (rangeBar);

    minusButton.setButtonText ("-");
    plusButton.setButtonText ("+");

    for (auto* b : { &minusButton, &plusButton })
    {
        b->drawShape = true;
        b->cornerPercent = 15.0f;
        b->fillColour = TQPalette::gradientTop;
        b->fillOverColour = TQPalette::buttonFill;
        b->textColour = TQPalette::text;
        b->textOnColour = TQPalette::text;
        b->fontPercent = 100.0f;
        addAndMakeVisible (*b);
    }

    plusButton.onClick = [this]
    {
        const auto s = rangeBar.getRangeStart(), e = rangeBar.getRangeEnd();
        // Moves both ends outwards: 4 to 10 becomes 3 to 11. The start is held at 0, since -1
        // would wrap to 255 in the cast.
        rangeBar.setRange ((std::uint8_t) juce::jmax (s - 1, 0), (std::uint8_t) (e + 1), true);
    };

    minusButton.onClick = [this]
    {
        const int s = rangeBar.getRangeStart(), e = rangeBar.getRangeEnd();
        // Moves both ends inwards: 4 to 10 becomes 5 to 9, while 4 to 5 stays as it is.
        rangeBar.setRange ((std::uint8_t) juce::jmin (e - 1, s + 1), (std::uint8_t) juce::jmax (e - 1, s + 1), true);
    };
}

juce::Rectangle<float> TQZoomRangeBar::SignButton::getSignArea() const
{
    // On whole pixels, so that the strokes stay sharp at the few pixels the button has.
    auto side = juce::jmin (getWidth(), getHeight()) - 2;

    // Side and thickness must differ by an even number for a whole-pixel inset. A 20 by 20 button
    // has thickness 3, so side drops from 18 to 17 and the inset is 7.
    if ((side - (int) getBarThickness()) % 2 != 0)
        --side;

    side = juce::jmax (0, side);
    return juce::Rectangle<int> ((getWidth() - side) / 2, (getHeight() - side) / 2, side, side).toFloat();
}

float TQZoomRangeBar::SignButton::getBarThickness() const
{
    return juce::jmax (2.0f, std::round ((float) juce::jmin (getWidth(), getHeight()) * 0.16f));
}

void TQZoomRangeBar::SignButton::paintButton (juce::Graphics& g, bool, bool down)
{
    paintBackground (*this, g, down);

    const auto a = getSignArea();
    const auto t = juce::jmin (getBarThickness(), a.getHeight());
    const auto inset = (a.getHeight() - t) * 0.5f;
    g.setColour (down ? textOnColour : textColour);
    g.fillRect (a.withTrimmedTop (inset).withHeight (t));

    // The area is square, so the same inset centres the upright stroke.
    if (plus)
        g.fillRect (a.withTrimmedLeft (inset).withWidth (t));
}

void TQZoomRangeBar::paint (juce::Graphics& g)
{
    g.setColour (TQPalette::barTrack);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) getHeight() * 0.2f);
}

void TQZoomRangeBar::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto c = w < 3 ? 0 : w - 2;
    const auto ih = h < 3 ? 0 : h - 2;
    // At 300 by 20, c is 298 and each button 9 wide: minus covers 1 to 10, the bar 11 to 289, plus
    // 290 to 299, leaving one-pixel gaps.
    const auto a = juce::jmin (c, (int) ((float) w * 0.03233f));
    const auto d = juce::jmin (c - a, (int) ((float) w * 0.03233f));

    minusButton.setBounds (1, 1, a, ih);
    plusButton.setBounds (c - d + 1, 1, d, ih);
    rangeBar.setBounds (a + 2, 1, juce::jmax (0, c - a - d - 2), ih);
}
