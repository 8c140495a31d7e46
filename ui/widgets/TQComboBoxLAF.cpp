/*
 * Draws a combo box and its popup menu in proportions of the box's height, so that the box, its
 * label and the menu rows scale together. The menu methods find the box through the target
 * component of the menu's options and use the row's own height or a standard size when there is
 * none. Row sizes are settled before any row is drawn, and the row then takes its font from the
 * box rather than from its own height.
 */
#include "TQComboBoxLAF.h"

#include "TQPalette.h"
#include "TQResources.h"

void TQComboBoxLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                  juce::ComboBox& box)
{
    const auto h = (float) height;

    if (drawBox && ! boxColour.isTransparent())
    {
        const auto open = box.isPopupActive();
        const auto corner = h * 0.16f;
        juce::Path p;
        // The four flags round the top left, top right, bottom left and bottom right corners. With
        // the popup open the bottom corners are square, so the box meets the menu in a straight
        // edge.
        p.addRoundedRectangle (0.0f, 0.0f, (float) width, h, corner, corner, true, true, ! open, ! open);
        g.setColour (boxColour);
        g.fillPath (p);
    }

    if (drawArrow)
    {
        // A box of 200 by 40 gives e = 44 and inset = 16.8, so the arrow's area starts at x =
        // 172.8 and is 10.4 wide. In a box narrower than two insets the width is held at 0 instead
        // of going negative.
        const auto e = juce::jmin ((float) width, h * 1.1f);
        const auto inset = h * 0.42f;
        const auto area = juce::Rectangle<float> ((float) width - e + inset, 0.0f,
                                                  juce::jmax (0.0f, e - 2.0f * inset), h);

        if (auto* icon = TQResources::getIcon (box.isPopupActive() ? "pointer_down_on" : "pointer_down_off"))
            icon->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
    }
}

void TQComboBoxLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto h = box.getHeight();
    // A box of 200 by 40 at 35 and 75 percent gives left = 14 and right = 30, which leaves the
    // label 156 wide. Each inset is capped by the width still free, so a narrow box yields an
    // empty label, not a negative width.
    const auto left = juce::jmin (box.getWidth(), h * textLeftPercent / 100);
    const auto rest = box.getWidth() - left;
    const auto right = juce::jmin (rest, h * textRightPercent / 100);
    label.setBounds (left, 0, rest - right, h);
    label.setFont (TQResources::getWavehausBoldFont ((float) h * (float) fontSizePercent / 100.0f, 0.1f));
    label.setJustificationType (juce::Justification::centred);
}

void TQComboBoxLAF::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (menuBackgroundColour);
}

juce::Font TQComboBoxLAF::getPopupMenuFont()
{
    return TQResources::getWavehausBoldFont (20.0f, 0.1f);
}

int TQComboBoxLAF::comboHeight (const juce::PopupMenu::Options& options, int fallback)
{
    if (auto* target = options.getTargetComponent())
        return target->getHeight();

    return fallback;
}

void TQComboBoxLAF::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
                                                  const juce::PopupMenu::Item& item,
                                                  const juce::PopupMenu::Options& options)
{
    // Leaves one pixel free on each side, so highlights of neighbouring rows do not touch.
    auto cell = juce::Rectangle<int> (area.getX() + 1, area.getY() + 1,
                                      juce::jmax (0, area.getWidth() - 2), juce::jmax (0, area.getHeight() - 2));

    if (isHighlighted && item.isEnabled)
    {
        g.setColour (TQPalette::textBox);
        g.fillRect (cell);
    }

    // 5 percent of the width, at most 5 pixels: 3 for a cell of 60, 5 for one of 200.
    const auto inset = juce::jmin ((int) ((float) cell.getWidth() * 0.05f), 5);
    const auto textArea = cell.reduced (inset, 0);
    // Based on the box, so the menu text has the size of the label although the row may be taller.
    const auto h = (float) comboHeight (options, area.getHeight());

    g.setFont (TQResources::getWavehausBoldFont (h * (float) fontSizePercent / 100.0f, 0.1f));
    g.setColour (item.isTicked ? TQPalette::accentRed : TQPalette::text);
    g.drawText (item.text, textArea, juce::Justification::centred, true);
}

void TQComboBoxLAF::getIdealPopupMenuItemSizeWithOptions (const juce::String&, bool, int standardMenuItemHeight,
                                                          int& idealWidth, int& idealHeight,
                                                          const juce::PopupMenu::Options& options)
{
    if (auto* target = options.getTargetComponent())
    {
        // A row is as wide as the box whatever its text, and a longer text is shortened when
        // drawn. At 115 percent a box 40 high gives rows of 46.
        idealWidth = target->getWidth();
        idealHeight = target->getHeight() * itemHeightPercent / 100;
        return;
    }

    idealWidth = 100;
    // A standard height of zero or less counts as 1, so the row height is not based on an unset
    // value.
    idealHeight = juce::jmax (1, standardMenuItemHeight) * itemHeightPercent / 100;
}

void TQComboBoxLAF::drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                           const juce::String& sectionName,
                                                           const juce::PopupMenu::Options& options)
{
    // Headers use four fifths of the item font: 10.56 against 13.2 for a box 40 high at 33
    // percent.
    const auto h = (float) comboHeight (options, area.getHeight());
    g.setFont (TQResources::getWavehausBoldFont (h * 0.8f * (float) fontSizePercent / 100.0f, 0.1f));
    g.setColour (TQPalette::greyText);
    g.drawText (sectionName, area, juce::Justification::centred, true);
}
