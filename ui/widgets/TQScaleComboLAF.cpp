/*
 * Draws a combo box as a plain pill with centred text, and its popup menu as a rounded panel of
 * coloured cells. Sizes follow the box: getOptionsForComboBoxPopupMenu() passes on its height as
 * the standard item height, from which getIdealPopupMenuItemSize() works out the rows. It also
 * sets the parent component whose height gives the menu background its corner radius.
 */
#include "TQScaleComboLAF.h"

#include "TQPalette.h"
#include "TQResources.h"

TQScaleComboLAF::TQScaleComboLAF()
{
    // JUCE makes the menu window opaque if this colour is opaque; the area outside the rounded
    // corners must let the content behind show through.
    setColour (juce::PopupMenu::backgroundColourId, TQPalette::transparent);
}

void TQScaleComboLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                    juce::ComboBox&)
{
    g.setColour (boxColour);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, (float) height * 0.5f);
}

void TQScaleComboLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Lets clicks pass through the label, which covers the whole box, so that the box receives
    // them and opens the menu.
    label.setInterceptsMouseClicks (false, false);
    label.setColour (juce::Label::textColourId, box.findColour (juce::ComboBox::textColourId));
    label.setFont (TQResources::getNexaBoldFont ((float) box.getHeight() * (float) fontSizePercent / 100.0f, 0.1f));
    label.setBounds (box.getLocalBounds());
    label.setJustificationType (juce::Justification::centred);
    // A scale of 1 forbids squeezing the text horizontally to make it fit.
    label.setMinimumHorizontalScale (1.0f);
}

juce::PopupMenu::Options TQScaleComboLAF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    auto options = juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label);

    const auto screen = box.getScreenBounds();
    // The target area is centred on the box and grows by the margin above and below. For a box of
    // 100 by 20 with 150 and 10 percent, it is 150 wide and 24 high, starting 2 px above the box.
    const auto w = (int) ((float) screen.getWidth() * menuWidthPercent / 100.0f);
    const auto margin = (int) ((float) screen.getHeight() * menuMarginPercent / 100.0f);
    const auto area = juce::Rectangle<int> (screen.getCentreX() - w / 2, screen.getY() - margin,
                                            w, juce::jmax (0, screen.getHeight() + 2 * margin));

    return options.withTargetScreenArea (area)
                  .withParentComponent (box.getTopLevelComponent())
                  .withStandardItemHeight (box.getHeight())
                  .withMinimumWidth (w);
}

// Builds the outline clockwise from the left end of the top edge; a corner that is not rounded
// becomes a plain point. The control points lie 0.45 r from the corner, close to the 0.448 r that
// imitates a quarter circle. closeSubPath() adds the left side.
juce::Path TQScaleComboLAF::cubicCornerRectangle (juce::Rectangle<float> a, float r,
                                                  bool topLeft, bool topRight, bool bottomLeft, bool bottomRight)
{
    const auto x0 = a.getX(), y0 = a.getY(), x1 = a.getRight(), y1 = a.getBottom();
    const auto k = 0.45f * r;
    juce::Path p;

    if (topLeft)   p.startNewSubPath (x0, y0 + r);
    else           p.startNewSubPath (x0, y0);

    if (topLeft)   p.cubicTo (x0, y0 + k, x0 + k, y0, x0 + r, y0);

    if (topRight)  { p.lineTo (x1 - r, y0); p.cubicTo (x1 - k, y0, x1, y0 + k, x1, y0 + r); }
    else           p.lineTo (x1, y0);

    if (bottomRight) { p.lineTo (x1, y1 - r); p.cubicTo (x1, y1 - k, x1 - k, y1, x1 - r, y1); }
    else             p.lineTo (x1, y1);

    if (bottomLeft)  { p.lineTo (x0 + r, y1); p.cubicTo (x0 + k, y1, x0, y1 - k, x0, y1 - r); }
    else             p.lineTo (x0, y1);

    p.closeSubPath();
    return p;
}

void TQScaleComboLAF::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                          const juce::PopupMenu::Options& options)
{
    const auto* parent = options.getParentComponent();
    // Half a percent of the parent's height, so 4 px for 800, and square corners without a parent.
    // The limit below stops opposite corners from overlapping in a tiny menu.
    auto r = parent != nullptr ? (float) parent->getHeight() * 0.005f : 0.0f;
    r = juce::jmin (r, (float) height * 0.5f, (float) width * 0.5f);

    const auto bounds = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height);
    const auto outline = cubicCornerRectangle (bounds, r);

    // The order matters: the shadow lies beneath, the border colour fills the whole outline, and
    // the menu colour covers all but a 1 px rim.
    menuShadow.drawForPath (g, outline);
    g.setColour (menuBorderColour);
    g.fillPath (outline);
    g.setColour (menuColour);
    g.fillRoundedRectangle (bounds.reduced (1.0f), r);
}

void TQScaleComboLAF::preparePopupMenuWindow (juce::Component& window)
{
    shadower.setOwner (&window);
}

juce::Font TQScaleComboLAF::getPopupMenuFont()
{
    return TQResources::getWavehausExtraBoldFont (12.0f, 0.1f);
}

void TQScaleComboLAF::getIdealPopupMenuItemSize (const juce::String& text, bool, int standardMenuItemHeight,
                                                 int& idealWidth, int& idealHeight)
{
    auto font = getPopupMenuFont();
    const auto s = (float) standardMenuItemHeight;

    if (standardMenuItemHeight < 1)
    {
        idealHeight = juce::roundToInt (1.3f * font.getHeight());
    }
    else
    {
        // Shrinks the measuring font to leave room in the row: an item height of 20 allows about
        // 15.4 and gives a row of 24.
        if (font.getHeight() > s / 1.3f)
            font.setHeight (s / 1.3f);

        idealHeight = juce::roundToInt (1.2f * s);
    }

    // One row height is added as padding, half of it on either side of the centred text.
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + idealHeight;
}

void TQScaleComboLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool,
                                         bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                         const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    const auto ah = (float) area.getHeight();
    // The inset of a tenth of the row height separates neighbouring rows: rows of 20 leave cells
    // 16 high with 4 px between them.
    const auto cell = area.toFloat().reduced (ah * 0.1f);
    const auto fill = cell.reduced (cell.getWidth() * 0.045f, 0.0f);

    // Unticked items take the menu's own colour, so their cell shows only when highlighted.
    auto colour = isTicked ? tickedItemColour : menuColour;

    if (isHighlighted)
        colour = colour.brighter (0.05f);

    g.setColour (colour);
    g.fillRoundedRectangle (fill, cell.getHeight() * 0.13f);

    const auto inset = juce::jmin (cell.getWidth() * 0.05f, 5.0f);
    g.setFont (TQResources::getNexaBoldFont (cell.getHeight() * (float) fontSizePercent / 100.0f, 0.1f));
    g.setColour (isTicked ? tickedItemTextColour : itemTextColour);
    // The font here is sized from the cell, not taken from getPopupMenuFont(), so text that does
    // not fit ends in an ellipsis.
    g.drawText (text, cell.reduced (inset, 0.0f), juce::Justification::centred, true);
}
