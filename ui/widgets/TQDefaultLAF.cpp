/*
 * Gives JUCE's stock components the program's colours, fonts and shapes. The constructor sets the
 * colours by id, and the drawing methods take the rest from the palette and the font resources at
 * paint time. Font and corner sizes follow the height of the component being drawn, while tooltips
 * use a fixed font and are measured and painted through one shared layout method.
 */
#include "TQDefaultLAF.h"

#include "TQPalette.h"
#include "TQResources.h"

TQDefaultLAF::TQDefaultLAF()
{
    // Changes the scheme entry only; colours that the base constructor has already taken from the
    // scheme stay as they are, so the ids below are set one by one.
    getCurrentColourScheme().setUIColour (juce::LookAndFeel_V4::ColourScheme::widgetBackground, TQPalette::background);

    setColour (juce::DrawableButton::backgroundOnColourId, TQPalette::transparent);
    setColour (juce::ScrollBar::backgroundColourId, TQPalette::transparent);
    setColour (juce::ScrollBar::thumbColourId, TQPalette::muteYellow);
    setColour (juce::TextEditor::backgroundColourId, TQPalette::textBox);
    setColour (juce::TextEditor::outlineColourId, TQPalette::transparent);
    setColour (juce::TextEditor::focusedOutlineColourId, TQPalette::transparent);
    setColour (juce::TextEditor::textColourId, TQPalette::text);
    setColour (juce::TextEditor::highlightColourId, TQPalette::accent);
    setColour (juce::CaretComponent::caretColourId, TQPalette::greyText);
}

juce::Font TQDefaultLAF::getTextButtonFont (juce::TextButton& button, int)
{
    return TQResources::getWavehausBoldFont ((float) button.getHeight() * 0.35f, 0.1f);
}

void TQDefaultLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (button.getToggleState() || down ? TQPalette::text : TQPalette::greyText);
    // One line only, squeezed to no less than 80 percent of its width before it is shortened.
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1, 0.8f);
}

void TQDefaultLAF::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, (float) height * 0.16f);
}

void TQDefaultLAF::drawCornerResizer (juce::Graphics& g, int w, int h, bool, bool)
{
    const auto t = (float) juce::jmin (w, h) * 0.075f;
    const auto fw = (float) w, fh = (float) h;

    // Runs for 0.35, 0.55, 0.75 and 0.95: four diagonals from the bottom edge to the right edge,
    // shorter towards the corner. The second line of each pair is shifted by the thickness t and
    // lies right beside the first. At 20 by 20, t is 1.5 and the first line goes from (7, 21) to
    // (21, 7).
    for (float i = 0.35f; i < 1.0f; i += 0.2f)
    {
        g.setColour (TQPalette::greyText);
        g.drawLine (fw * i, fh + 1.0f, fw + 1.0f, fh * i, t);
        g.setColour (TQPalette::textBox);
        g.drawLine (fw * i + t, fh + 1.0f, fw + 1.0f, fh * i + t, t);
    }
}

void TQDefaultLAF::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                               int titleSpaceX, int titleSpaceW, const juce::Image*,
                                               bool drawTitleTextOnLeft)
{
    if (w * h == 0)
        return;

    g.fillAll (TQPalette::background);

    auto font = TQResources::getWavehausBoldFont ((float) h * 0.6f, 0.1f);
    g.setFont (font);

    const auto name = window.getName();
    // The width is capped at the title space, so a longer name ends in an ellipsis.
    auto textW = juce::jmin (titleSpaceW, (int) std::ceil (font.getStringWidthFloat (name)));
    // Centred in the whole window, not in the title space, then moved left if it would pass the
    // end of that space. With w = 400, a space from 10 to 310 and a text of 240, x starts at 80,
    // the end at 320 is too far, and x becomes 70.
    auto x = drawTitleTextOnLeft ? titleSpaceX : juce::jmax (titleSpaceX, (w - textW) / 2);

    if (x + textW > titleSpaceX + titleSpaceW)
        x = titleSpaceX + titleSpaceW - textW;

    g.setColour (TQPalette::greyText);
    g.drawText (name, x, 0, textW, h, juce::Justification::centredLeft, true);
}

juce::TextLayout TQDefaultLAF::layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.append (text, TQResources::getNexaBoldFont (12.0f, 0.1f), colour);

    juce::TextLayout layout;
    // Wraps at 800 pixels and evens out the line lengths; the height is in effect unlimited.
    layout.createLayoutWithBalancedLineLengths (s, 800.0f, 10000000.0f);
    return layout;
}

juce::Rectangle<int> TQDefaultLAF::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                     juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltipText (tipText, TQPalette::tooltipText);
    // The extra 20 pixels become a margin of about 10 on each side, since the text is drawn
    // centred.
    const auto w = (int) (layout.getWidth() + 20.0f);
    const auto h = (int) (layout.getHeight() + 20.0f);

    // Opens towards the roomier half of the parent. In a parent from 0 to 1000, a tip 200 wide
    // starts at 688 for a pointer at 900 and at 124 for one at 100.
    const auto x = screenPos.x > parentArea.getX() + parentArea.getWidth() / 2 ? screenPos.x - w - 12 : screenPos.x + 24;
    const auto y = screenPos.y > parentArea.getY() + parentArea.getHeight() / 2 ? screenPos.y - h - 6 : screenPos.y + 6;

    // Moves the tip back inside the parent, and shrinks it if it is larger than the parent.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void TQDefaultLAF::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (TQPalette::tooltipBox);
    g.fillRoundedRectangle (area, (float) height * 0.2f);

    layoutTooltipText (text, TQPalette::tooltipText).draw (g, area);
}
