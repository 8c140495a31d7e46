#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The controls and looks that the settings page's rows are built from, in the form the page
// uses them. The editor's shared widgets take their place where they exist: these names are
// the one spot that says which class a row uses.

/** A switch with a caption on each side: "toggleON" while on, "toggleOFF" (or the red
    variant) while off; the caption of the current side bright, the other dim. */
class TQSettingsToggle : public juce::Button
{
public:
    TQSettingsToggle (const juce::String& leftCaption, const juce::String& rightCaption);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::String left, right;
    bool redWhenOff = false;
    float fontPercent = 27.4f;
};

/** A note value between two arrow buttons: the arrows step by one within the slider's range,
    set the value without the slider's notification and then call onStep. */
class TQSettingsStepper : public juce::Component
{
public:
    TQSettingsStepper();

    void resized() override;

    /** One step up (+1) or down (-1); nothing at the range's end. */
    void step (int direction);

    std::function<void()> onStep;
    juce::Slider slider { juce::Slider::LinearBarVertical, juce::Slider::TextBoxAbove };
    juce::DrawableButton leftArrow { "left", juce::DrawableButton::ImageFitted },
                         rightArrow { "right", juce::DrawableButton::ImageFitted };
};

/** The page's combo look: a rounded box in boxColour (none when transparent), text centred
    between the insets, the popup on menuColour. */
class TQSettingsComboLook : public juce::LookAndFeel_V4
{
public:
    juce::Colour boxColour { 0xff3b3c53 }, menuColour { 0xff3b3c53 };
    bool drawBox = true, drawArrow = true;
    float textLeftInset = 35.0f, textRightInset = 75.0f, fontPercent = 33.0f, menuItemHeightPercent = 115.0f;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;

protected:
    int lastBoxHeight = 20;
};

/** The rows' combo look: a pill, red while something is chosen and dark for "-". */
class TQSettingsMappingComboLook : public TQSettingsComboLook
{
public:
    TQSettingsMappingComboLook();
    float labelFontPercent = 37.0f, menuWidthPercent = 175.0f, menuStretchPercent = 54.0f;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
};

/** The tab bars of the device and group tabs: a plug icon for device tabs, a keyboard icon for
    the fixed-note tabs, the current tab in 0xff5d4053. */
class TQSettingsTabsLook : public juce::LookAndFeel_V4
{
public:
    int getTabButtonBestWidth (juce::TabBarButton& button, int tabDepth) override;
    void drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int, int) override {}
    void drawTabbedButtonBarBackground (juce::TabbedButtonBar&, juce::Graphics&) override {}
};

/** A rounded text button: the on colours while pressed or toggled on. */
class TQSettingsButtonLook : public juce::LookAndFeel_V4
{
public:
    float cornerPercent = 50.0f, fontPercent = 30.0f;
    juce::Colour backgroundColour { 0xff4d4f6a }, backgroundOnColour { 0xff4d4f6a },
                 textColour { 0xffebebeb }, textOnColour { 0xffff6e81 };

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
};
