/*
 * Draws and lays out a set of settings controls: a toggle with a caption on each side, a stepper
 * with arrows around a slider, and the looks of combo boxes, tabs and buttons. Fonts, gaps and
 * corners are worked out from a component's current height, so the controls scale with their
 * bounds. Icons are looked up by name through two helpers that accept a missing icon. The combo
 * look carries one piece of state between calls: the box height, stored when a box is painted or
 * its menu options are built, and read later for the menu's font.
 */
#include "TQSettingsWidgets.h"

#include "TQResources.h"
#include "TQRunMode.h"

namespace
{
void drawNamedIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area)
{
    // A name without an icon draws nothing, so callers need no check of their own.
    if (auto* icon = TQResources::getIcon (name))
        icon->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
}

// The caller owns the copy, and the shared icon stays with TQResources. The result is empty when
// the name has no icon.
std::unique_ptr<juce::Drawable> iconCopy (const juce::String& name)
{
    if (auto* icon = TQResources::getIcon (name))
        return icon->createCopy();

    return {};
}
} // namespace

//==============================================================================
TQSettingsToggle::TQSettingsToggle (const juce::String& leftCaption, const juce::String& rightCaption)
    : juce::Button (leftCaption), left (leftCaption), right (rightCaption)
{
    setClickingTogglesState (true);
}

// The image sits in the centre and the captions grow outwards from it. In a 200 by 40 button the
// image is 28 by 14 and spans x 86 to 114; with a gap of 6, the left caption ends at 80 and the
// right one starts at 120.
void TQSettingsToggle::paintButton (juce::Graphics& g, bool, bool)
{
    const auto b = getLocalBounds().toFloat();
    const auto h = b.getHeight();
    const auto on = getToggleState();
    const auto imageH = h * 0.35f;
    const auto imageW = imageH * 2.0f;
    const auto image = juce::Rectangle<float> (imageW, imageH).withCentre (b.getCentre());

    drawNamedIcon (g, on ? "toggleON" : (redWhenOff ? "toggleOFFRed" : "toggleOFF"), image);

    g.setFont (TQResources::getNexaBoldFont (h * fontPercent / 100.0f, 0.1f));
    const auto gap = h * 0.15f;
    // The bright caption names the current state: left when on, right when off. The two colour
    // choices must stay opposite.
    g.setColour (juce::Colour (on ? 0xffebebebu : 0xff9398b7u));
    g.drawFittedText (left, b.withRight (image.getX() - gap).toNearestInt(), juce::Justification::centredRight, 1);
    g.setColour (juce::Colour (on ? 0xff9398b7u : 0xffebebebu));
    g.drawFittedText (right, b.withLeft (image.getRight() + gap).toNearestInt(), juce::Justification::centredLeft, 1);
}

//==============================================================================
TQSettingsStepper::TQSettingsStepper()
{
    slider.setRange (0.0, 127.0, 1.0);
    slider.setSliderStyle (juce::Slider::LinearBarVertical);
    // The text box starts with no size because the slider has no bounds yet; resized() gives it
    // its real one.
    slider.setTextBoxStyle (juce::Slider::TextBoxAbove, false, 0, 0);
    slider.setColour (juce::Slider::trackColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff22233c));
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffebebeb));
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setSliderSnapsToMousePosition (false);
    slider.setVelocityBasedMode (true);
    addAndMakeVisible (slider);

    // DrawableButton copies the drawables it is given, so these temporaries may go at the end of
    // the statement. The null argument is the mouse-over image, for which the button falls back to
    // the normal one.
    leftArrow.setImages (iconCopy ("arrowdullleft").get(), nullptr, iconCopy ("arrowwhiteleft").get());
    rightArrow.setImages (iconCopy ("arrowdullright").get(), nullptr, iconCopy ("arrowwhiteright").get());
    leftArrow.onClick = [this] { step (-1); };
    rightArrow.onClick = [this] { step (1); };
    addAndMakeVisible (leftArrow);
    addAndMakeVisible (rightArrow);
}

// Moves the value by one and reports it through onStep. At the end of the range in the given
// direction it returns early, so a click on the right arrow at 127 changes nothing and calls
// nothing.
void TQSettingsStepper::step (int direction)
{
    const auto value = slider.getValue();

    if (direction > 0 ? value >= slider.getMaximum() : value <= slider.getMinimum())
        return;

    // The slider's own listeners are not told, which leaves onStep as the one report of an arrow
    // click.
    slider.setValue (value + (direction > 0 ? 1.0 : -1.0), juce::dontSendNotification);

    if (onStep)
        onStep();
}

// Each removeFrom call shrinks the rectangle, so the slider takes what the arrows leave. At 100 by
// 40 the arrows are 21 wide (21.8 cut down) and 20 high, and the slider is 58 by 30.
void TQSettingsStepper::resized()
{
    auto b = getLocalBounds();
    const auto arrowW = (int) ((float) getWidth() * 21.8f / 100.0f);
    leftArrow.setBounds (b.removeFromLeft (arrowW).reduced (0, getHeight() / 4));
    rightArrow.setBounds (b.removeFromRight (arrowW).reduced (0, getHeight() / 4));
    slider.setBounds (b.reduced (0, getHeight() / 8));
    // Must follow setBounds, since it reads the slider's new size to let the text box cover the
    // whole slider.
    slider.setTextBoxStyle (juce::Slider::TextBoxAbove, false, slider.getWidth(), slider.getHeight());
}

//==============================================================================
void TQSettingsComboLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                        juce::ComboBox& box)
{
    lastBoxHeight = height;
    const auto b = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height);

    if (drawBox && ! boxColour.isTransparent())
    {
        const auto corner = (float) height * 0.16f;
        juce::Path p;
        // The bottom corners turn square while the menu is open and are rounded otherwise.
        p.addRoundedRectangle (b.getX(), b.getY(), b.getWidth(), b.getHeight(), corner, corner,
                               true, true, ! box.isPopupActive(), ! box.isPopupActive());
        g.setColour (boxColour);
        g.fillPath (p);
    }

    if (drawArrow)
    {
        const auto s = (float) height * 0.3f;
        // The arrow's centre lies half a box height from the right edge. For a 120 by 40 box it is
        // 12 square, at x 94 and y 14.
        drawNamedIcon (g, box.isPopupActive() ? "pointer_down_on" : "pointer_down_off",
                       { (float) width - (float) height * 0.5f - s * 0.5f, ((float) height - s) * 0.5f, s, s });
    }
}

juce::Font TQSettingsComboLook::getComboBoxFont (juce::ComboBox& box)
{
    return TQResources::getWavehausBoldFont ((float) box.getHeight() * fontPercent / 100.0f, 0.1f);
}

void TQSettingsComboLook::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto h = (float) box.getHeight();
    const auto l = (int) (h * textLeftInset / 100.0f), r = (int) (h * textRightInset / 100.0f);
    // Without an arrow the left inset is used on both sides, which keeps the text area
    // symmetrical. The lower limit of zero stops a narrow box from giving a negative width.
    label.setBounds (l, 0, juce::jmax (0, box.getWidth() - l - (drawArrow ? r : l)), box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (box.getJustificationType());
    label.setColour (juce::Label::textColourId, juce::Colour (0xffebebeb));
}

juce::PopupMenu::Options TQSettingsComboLook::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // Stored here as well as in painting, so that the menu about to open gets its font size from
    // this box and not from another one sharing the look.
    lastBoxHeight = box.getHeight();
    // The base options are kept and only the row height is replaced. It is at least 1, because
    // JUCE takes zero to mean that no standard height is set.
    return juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label)
        .withStandardItemHeight (juce::jmax (1, (int) ((float) box.getHeight() * menuItemHeightPercent / 100.0f)));
}

void TQSettingsComboLook::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (menuColour);
}

void TQSettingsComboLook::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                             bool, bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                             const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    // A separator's row stays blank, showing just the menu background.
    if (isSeparator)
        return;

    if (isHighlighted)
    {
        g.setColour (juce::Colour (0xff343548));
        g.fillRect (area);
    }

    // A ticked item is marked by its text colour alone; no tick is drawn.
    g.setColour (juce::Colour (isTicked ? 0xffff6e81u : 0xffebebebu));
    g.setFont (getPopupMenuFont());
    g.drawFittedText (text, area.reduced (area.getHeight() / 3, 0), juce::Justification::centredLeft, 1);
}

void TQSettingsComboLook::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                      const juce::String& sectionName)
{
    g.setColour (juce::Colour (0xff858aab));
    g.setFont (getPopupMenuFont());
    // Uses the same inset as the items, a third of the row height, so rows of equal height line
    // up.
    g.drawFittedText (sectionName, area.reduced (area.getHeight() / 3, 0), juce::Justification::centredLeft, 1);
}

// JUCE passes no box here, hence the stored height.
juce::Font TQSettingsComboLook::getPopupMenuFont()
{
    return TQResources::getWavehausBoldFont ((float) lastBoxHeight * fontPercent / 100.0f, 0.1f);
}

//==============================================================================
TQSettingsMappingComboLook::TQSettingsMappingComboLook()
{
    menuColour = juce::Colour (0xff252533);
    drawArrow = false;
}

void TQSettingsMappingComboLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                               juce::ComboBox& box)
{
    lastBoxHeight = height;
    const auto text = box.getText();
    // The index is -1 when no item is selected. An item whose text is "-" also counts as no
    // choice, so changing that text in a menu would change the box's colour.
    const bool chosen = box.getSelectedItemIndex() >= 0 && text != "-";
    g.setColour (juce::Colour (chosen ? 0xffff6e81u : 0xff343548u));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, (float) height * 0.5f);
}

juce::Font TQSettingsMappingComboLook::getComboBoxFont (juce::ComboBox& box)
{
    return TQResources::getWavehausBoldFont ((float) box.getHeight() * labelFontPercent / 100.0f, 0.1f);
}

void TQSettingsMappingComboLook::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label fills the whole box, without insets, so the text is centred on the rounded shape.
    label.setBounds (box.getLocalBounds());
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, juce::Colour (0xffebebeb));
}

//==============================================================================
int TQSettingsTabsLook::getTabButtonBestWidth (juce::TabBarButton&, int tabDepth)
{
    // The width depends on the tab depth and not on the name: a depth of 40 gives 160 in a plug-in
    // and 126 in the standalone program.
    return (int) ((float) tabDepth * (isRunningAsPlugin() ? 4.0f : 3.15f));
}

void TQSettingsTabsLook::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool, bool)
{
    const auto b = button.getLocalBounds().toFloat();
    const auto front = button.isFrontTab();
    const auto h = b.getHeight();
    const auto name = button.getButtonText();

    if (front)
    {
        juce::Path p;
        p.addRoundedRectangle (b.getX(), b.getY(), b.getWidth(), b.getHeight(), h * 0.2f, h * 0.2f, true, true, false, false);
        g.setColour (juce::Colour (0xff5d4053));
        g.fillPath (p);
    }

    // The icon is chosen by the start of the tab's visible name, so renaming that tab also changes
    // its icon.
    const bool keyboard = name.startsWith ("Fixed Notes");
    const auto iconName = keyboard ? (front ? "keyboardactive" : "keyboard") : (front ? "Plugactive" : "Plug");
    const auto iconArea = juce::Rectangle<float> (h * 0.2f, h * 0.33f, h * 0.34f, h * 0.34f);
    drawNamedIcon (g, iconName, iconArea);

    g.setColour (juce::Colour (front ? 0xffebebebu : 0xff9398b7u));
    g.setFont (TQResources::getNexaBoldFont (h * 0.26f, 0.0f));
    // The text starts at 0.66 of the height, or x 33 in a tab 50 high. A long name may take two
    // lines and be squeezed to 80 percent of its width before it is shortened.
    g.drawFittedText (name, b.withLeft (iconArea.getRight() + h * 0.12f).withTrimmedRight (h * 0.1f).toNearestInt(),
                      juce::Justification::centredLeft, 2, 0.8f);
}

//==============================================================================
void TQSettingsButtonLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool down)
{
    const auto b = button.getLocalBounds().toFloat();
    // A button held down looks the same as one toggled on. drawButtonText tests the same
    // condition, and the two must agree for text and background colours to match.
    g.setColour (down || button.getToggleState() ? backgroundOnColour : backgroundColour);
    // The radius is a percentage of the height, so 50 gives fully rounded ends on a wide button.
    g.fillRoundedRectangle (b, b.getHeight() * cornerPercent / 100.0f);
}

void TQSettingsButtonLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    g.setColour (down || button.getToggleState() ? textOnColour : textColour);
    g.setFont (TQResources::getNexaBoldFont ((float) button.getHeight() * fontPercent / 100.0f, 0.1f));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}
