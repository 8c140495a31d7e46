#pragma once

#include "TQPalette.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** A pill-shaped combo whose popup is a shadowed, rounded menu of rounded cells. */
class TQScaleComboLAF : public juce::LookAndFeel_V4
{
public:
    TQScaleComboLAF();

    juce::DropShadow menuShadow { TQPalette::popupShadow, 3, { 3, 3 } };
    juce::DropShadower shadower { menuShadow };

    juce::Colour boxColour { TQPalette::gradientBottom };
    juce::Colour menuColour { TQPalette::background };          // menu body and unticked cells
    juce::Colour menuBorderColour { TQPalette::ringDark };
    juce::Colour tickedItemColour { TQPalette::textBox };
    juce::Colour itemTextColour { TQPalette::captionText };
    juce::Colour tickedItemTextColour { TQPalette::text };
    int fontSizePercent = 37;
    float menuWidthPercent = 175.0f;
    float menuMarginPercent = 54.0f;

    // The same settings under the names the panels use.
    int& labelFontPercent = fontSizePercent;
    float& menuStretchPercent = menuMarginPercent;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;

    void drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                             const juce::PopupMenu::Options& options) override;
    void preparePopupMenuWindow (juce::Component& window) override;

    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    /** A rectangle whose corners are cubic curves r from each corner, control points at
        0.45 r from it (the menu outline; also the settings tabs' corner). */
    static juce::Path cubicCornerRectangle (juce::Rectangle<float> area, float r,
                                            bool topLeft = true, bool topRight = true,
                                            bool bottomLeft = true, bool bottomRight = true);

    JUCE_DECLARE_NON_COPYABLE (TQScaleComboLAF)
};
