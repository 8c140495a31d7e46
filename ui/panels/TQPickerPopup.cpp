/*
 * Draws a picker popup and sizes its parts from the popup's own width and height. The popup is its
 * own look, so its buttons come back to the draw methods here, while the viewport gets a second
 * look for its scroll bar. A subclass first hands over its grid through showGrid(); until then
 * resized() does nothing. The grid stays the caller's, and the destructor detaches it along with
 * both looks and the shadow.
 */
#include "TQPickerPopup.h"

#include "TQPalette.h"
#include "TQResources.h"

namespace
{
// Rounds to the nearest pixel and turns a negative size into 0: 402.9 gives 403, -3.2 gives 0.
int atLeastZero (float v) noexcept   { return juce::jmax (0, juce::roundToInt (v)); }
} // namespace

//==============================================================================
void ViewPortLAF::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                                 bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                 bool isMouseOver, bool isMouseDown)
{
    auto track = scrollbar.findColour (juce::ScrollBar::trackColourId);

    if (isMouseOver)
    {
        // Moves a channel a fifth of the way to white: 55 lies 200 below 255, keeps 160 of that
        // and becomes 95; 255 stays.
        auto lighten = [] (juce::uint8 c) { return (juce::uint8) (255 - (int) ((float) (255 - c) * 0.8f)); };
        track = juce::Colour (lighten (track.getRed()), lighten (track.getGreen()), lighten (track.getBlue()), track.getAlpha());
    }

    g.setColour (track);
    g.fillRoundedRectangle ((float) (x + 1), (float) (y + 1), (float) juce::jmax (0, width - 2),
                            (float) juce::jmax (0, height - 2), 4.0f);

    // The base look draws the thumb, so it has to come after the track or it would be covered.
    juce::LookAndFeel_V4::drawScrollbar (g, scrollbar, x, y, width, height, isScrollbarVertical,
                                         thumbStartPosition, thumbSize, isMouseOver, isMouseDown);
}

//==============================================================================
TQPickerPopup::TQPickerPopup (const Style& s)
    : style (s)
{
    setLookAndFeel (this);
}

TQPickerPopup::~TQPickerPopup()
{
    // The effect and the viewport's look are members declared after the viewport, so they are
    // destroyed before it and must be detached first.
    setComponentEffect (nullptr);
    viewport.setLookAndFeel (nullptr);
    viewport.setViewedComponent (nullptr, false);
    setLookAndFeel (nullptr);
}

void TQPickerPopup::showGrid (juce::Component& g)
{
    grid = &g;
    viewport.setViewedComponent (&g, false);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, style.thumbColour);
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, TQPalette::textBox);
    viewport.setLookAndFeel (&viewportLook);
    addAndMakeVisible (viewport);

    for (auto* b : { &selectButton, &closeButton })
    {
        b->setWantsKeyboardFocus (false);
        addAndMakeVisible (*b);
    }

    dropShadow.setShadowProperties (juce::DropShadow (TQPalette::popupShadow, 5, { 3, 3 }));
    setComponentEffect (&dropShadow);
}

void TQPickerPopup::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    juce::Rectangle<float> body (0.02f * W, 0.0f, 0.96f * W, 0.98f * H);

    if (! style.borderColour.isTransparent())
    {
        g.setColour (style.borderColour);
        g.fillRoundedRectangle (body, body.getHeight() * 0.01f);
        // The whole body was filled in the border colour; the smaller body painted over it leaves
        // a rim one pixel wide.
        body = { body.getX() + 1.0f, 1.0f, juce::jmax (0.0f, body.getWidth() - 2.0f), juce::jmax (0.0f, body.getHeight() - 2.0f) };
    }

    g.setColour (TQPalette::background);
    g.fillRoundedRectangle (body, body.getHeight() * 0.01f);
}

void TQPickerPopup::resized()
{
    if (grid == nullptr)
        return;

    const auto W = (float) getWidth(), H = (float) getHeight();
    // The height shared by the window (85 %) and the button strip (15 %). A popup of 400 by 500
    // gives 490 - 16 = 474, so the window is 403 pixels high and the strip starts near 411.
    const auto A = juce::jmax (0.0f, 0.98f * H - 0.04f * W);
    const auto B = 0.15f * A;
    const auto T = 0.02f * W + 0.85f * A;

    viewport.setBounds (atLeastZero (0.04f * W), atLeastZero (0.02f * W), atLeastZero (0.92f * W), atLeastZero (0.85f * A));

    // A fraction that rounds to 0 falls back to the look's default width, so the bar can't vanish.
    const auto thickness = juce::roundToInt (style.scrollBarWidth * (float) viewport.getWidth());
    viewport.setScrollBarThickness (thickness > 0 ? thickness : getLookAndFeel().getDefaultScrollbarWidth());

    // Needs the viewport's new bounds from above; a grid taller than the window scrolls.
    grid->setBounds (0, 0, atLeastZero (0.98f * (float) viewport.getWidth()), atLeastZero (gridHeight ((float) viewport.getHeight())));

    const juce::Rectangle<int> row (atLeastZero (0.04f * W), atLeastZero (T + style.buttonsTop * B), grid->getWidth(),
                                    atLeastZero (style.buttonsHeight * B));

    // SELECT and CLOSE take the last two of six columns.
    juce::Grid layout;
    layout.autoColumns = layout.autoRows = juce::Grid::TrackInfo (juce::Grid::Fr (1));
    layout.columnGap = layout.rowGap = juce::Grid::Px (grid->getWidth() / 100);
    layout.items.add (juce::GridItem (selectButton).withArea (1, 5));
    layout.items.add (juce::GridItem (closeButton).withArea (1, 6));
    layout.performLayout (row);
}

void TQPickerPopup::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool, bool down)
{
    // A toggling button keeps the pressed fill while it is on, other buttons only while they are
    // held.
    const auto on = b.getClickingTogglesState() ? b.getToggleState() : down;
    g.setColour (on ? style.buttonDownFill : TQPalette::textBox);
    g.fillRoundedRectangle (b.getLocalBounds().toFloat(), (float) b.getHeight() * 0.07f);
}

void TQPickerPopup::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool)
{
    g.setColour (TQPalette::text);
    g.setFont (TQResources::getNexaBoldFont ((float) b.getHeight() * 0.3f, 0.1f));
    g.drawFittedText (b.getButtonText(), b.getLocalBounds(), juce::Justification::centred, 1, 1.0f);
}
