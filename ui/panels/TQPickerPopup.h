#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The scroll bar of the picker popups: a rounded track that lightens under the mouse, and
    the standard thumb. */
class ViewPortLAF : public juce::LookAndFeel_V4
{
public:
    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;
};

/** What the scale and the track icon popups are alike: a rounded body with a shadow, a grid
    of toggles in a window that scrolls by dragging, and under it SELECT and CLOSE in the
    popup's own look. A popup gives the few proportions and colours in which it differs, and
    its grid through showGrid(). */
class TQPickerPopup : public juce::Component,
                      public juce::LookAndFeel_V4
{
public:
    /** What differs from one picker to the other. */
    struct Style
    {
        juce::Colour borderColour;         // a line of one pixel round the body; transparent for none
        juce::Colour thumbColour;          // the scroll bar's thumb
        juce::Colour buttonDownFill;       // SELECT and CLOSE while pressed
        float scrollBarWidth;              // as a fraction of the window's width
        float buttonsTop, buttonsHeight;   // as fractions of the strip under the window
    };

    ~TQPickerPopup() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

    juce::Viewport& getViewport() noexcept         { return viewport; }
    juce::TextButton& getSelectButton() noexcept   { return selectButton; }
    juce::TextButton& getCloseButton() noexcept    { return closeButton; }

protected:
    explicit TQPickerPopup (const Style& style);

    /** Shows the grid in the window, then the two buttons (which never take the keyboard
        focus) and the shadow. Once, from the popup's constructor. */
    void showGrid (juce::Component& grid);

    /** How tall the grid is in a window of that height. */
    virtual float gridHeight (float windowHeight) const = 0;

    juce::Viewport viewport;
    juce::TextButton selectButton { "SELECT" }, closeButton { "CLOSE" };

private:
    const Style style;
    juce::Component* grid = nullptr;
    juce::DropShadowEffect dropShadow;
    ViewPortLAF viewportLook;

    JUCE_DECLARE_NON_COPYABLE (TQPickerPopup)
};
