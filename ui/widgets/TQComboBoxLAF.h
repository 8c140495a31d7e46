#pragma once

#include "TQPalette.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** A general combo box with a plain popup menu (the settings page's combos). */
class TQComboBoxLAF : public juce::LookAndFeel_V4
{
public:
    TQComboBoxLAF() = default;

    juce::Colour boxColour { TQPalette::buttonFill };
    juce::Colour menuBackgroundColour { TQPalette::buttonFill };
    bool drawBox = true;
    int textLeftPercent = 35;     // label inset from the left, percent of the box height
    int textRightPercent = 75;    // space kept free at the right, percent of the box height
    int fontSizePercent = 33;     // label and menu text, percent of the box height
    int itemHeightPercent = 115;  // menu item height, percent of the box height
    bool drawArrow = true;

    // The same settings under the names the panels use.
    juce::Colour& menuColour = menuBackgroundColour;
    int& textLeftInset = textLeftPercent;
    int& textRightInset = textRightPercent;
    int& fontPercent = fontSizePercent;
    int& menuItemHeightPercent = itemHeightPercent;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item& item,
                                       const juce::PopupMenu::Options& options) override;
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight,
                                               const juce::PopupMenu::Options& options) override;
    void drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                const juce::String& sectionName,
                                                const juce::PopupMenu::Options& options) override;

private:
    /** The height of the combo box that opened the menu, or the fallback when there is none. */
    static int comboHeight (const juce::PopupMenu::Options& options, int fallback);

    JUCE_DECLARE_NON_COPYABLE (TQComboBoxLAF)
};
