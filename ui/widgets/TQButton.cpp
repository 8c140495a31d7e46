/*
 * Paints and handles input for two button kinds, one with text and one with an icon and optional
 * caption, over a shared base. Each paintButton first calls paintBackground, which layers the flat
 * background, the shape, the ring and the glow, and then draws its own content on top. Mouse
 * events go through the hook methods before JUCE's own handling, and there the long-press timer
 * starts and stops and the user's callbacks run. Sizes given as percentages mostly scale with the
 * button's height.
 */
#include "TQButton.h"

#include "TQPalette.h"
#include "TQResources.h"

namespace
{
// A button also counts as disabled when a component that contains it is disabled.
bool isDisabledHere (const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (! p->isEnabled())
            return true;

    return false;
}

juce::Path roundedPath (juce::Rectangle<float> r, float corner, const TQButton& b)
{
    juce::Path p;
    p.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), corner, corner,
                           b.roundTopLeft, b.roundTopRight, b.roundBottomLeft, b.roundBottomRight);
    return p;
}

// Shrinks about the centre and stops at zero: a height of 10 with dy 6 gives height 0 at the same
// centre, not a negative size.
juce::Rectangle<float> reducedAtLeastZero (juce::Rectangle<float> r, float dx, float dy)
{
    const auto w = juce::jmax (0.0f, r.getWidth() - 2.0f * dx);
    const auto h = juce::jmax (0.0f, r.getHeight() - 2.0f * dy);
    return { r.getCentreX() - w * 0.5f, r.getCentreY() - h * 0.5f, w, h };
}
} // namespace

void TQLongPressHandler::timerCallback()
{
    // Stopping first makes the timer fire once per press; otherwise it would repeat while the
    // button is held.
    stopTimer();

    if (onLongPress)
        onLongPress();
}

void TQButton::enableLongPress()
{
    longPressEnabled = true;

    // The function and the delay are handed over only when the handler is first created, so set
    // both before the first call; later calls keep the existing handler.
    if (longPressHandler == nullptr)
        longPressHandler = std::make_unique<TQLongPressHandler> (onLongPress, longPressDelayMs);
}

void TQButton::paintBackground (juce::Button& button, juce::Graphics& g, bool down)
{
    const auto on = button.getToggleState();
    // Read from the button itself because the callers alter the down argument to suit their kind.
    const auto pressed = button.getState() == juce::Button::buttonDown;
    const auto H = (float) button.getHeight();

    // The background colour decides whether anything is filled, even when the down or on colour
    // would be the one used.
    if (backgroundColour.isOpaque())
        g.fillAll (down ? backgroundDownColour : (on ? backgroundOnColour : backgroundColour));

    if (! drawShape)
        return;

    auto r = button.getLocalBounds().toFloat();
    // Both insets are shares of the height, so equal percentages give equal gaps on wide buttons.
    // The trims that follow are absolute amounts, set for each side.
    r = reducedAtLeastZero (r, H * insetXPercent / 100.0f, H * insetYPercent / 100.0f);
    r = juce::Rectangle<float> (r.getX() + (float) trimLeft, r.getY() + (float) trimTop,
                                juce::jmax (0.0f, r.getWidth() - (float) (trimLeft + trimRight)),
                                juce::jmax (0.0f, r.getHeight() - (float) (trimTop + trimBottom)));

    if (useSquircle)
    {
        // The icon replaces the whole shape, so corners, outline, ring and glow do not apply in
        // this mode.
        TQResources::drawIcon (g, TQResources::getIcon ("squircle"), r, on || pressed ? fillOnColour : fillColour,
                               juce::RectanglePlacement::centred);
        return;
    }

    if (squareShape)
    {
        const auto side = juce::jmin (r.getWidth(), r.getHeight());
        r = r.withSizeKeepingCentre (side, side);
    }

    auto path = roundedPath (r, r.getHeight() * cornerPercent / 100.0f, *this);

    // The outline is what remains of the full shape around a smaller one laid over it: height 40
    // with 5 percent leaves a rim of 2. The reduced rectangle stays in r, so the ring and glow
    // below follow the inner shape.
    if (outlinePercent > 0.0f && (on || pressed))
    {
        g.setColour (fillColour);
        g.fillPath (path);
        const auto d = H * outlinePercent / 100.0f;
        r = reducedAtLeastZero (r, d, d);
        g.setColour (fillOnColour);
        g.fillRoundedRectangle (r, r.getHeight() * innerCornerPercent / 100.0f);
    }
    else
    {
        juce::Colour c = fillColour;

        // Order matters: disabled beats on, on beats down, and down beats hover. An optional
        // colour that is not opaque counts as unset and falls through to the next case.
        if (isDisabledHere (button) && fillDisabledColour.isOpaque())
            c = fillDisabledColour;
        else if (on)
            c = fillOnColour;
        else if (down && fillDownColour.isOpaque())
            c = fillDownColour;
        else if (button.isOver() && fillOverColour.isOpaque())
            c = fillOverColour;

        g.setColour (c);
        g.fillPath (path);
    }

    if (drawRing)
    {
        // A stroke is centred on its path, so moving in by half its thickness keeps it inside the
        // shape. With height 100 and 4 percent, d is 2 and the stroke, taken from the new height
        // 96, is 3.84.
        const auto d = r.getHeight() * 0.5f * ringPercent / 100.0f;
        r = reducedAtLeastZero (r, d, d);
        g.setColour (ringColour);
        g.drawRoundedRectangle (r, r.getHeight() * cornerPercent / 100.0f, r.getHeight() * ringPercent / 100.0f);
    }

    if (glowWhenOn && (on || pressed))
    {
        // The gradient's radius runs from the centre to the corner of inner. For a square of 100,
        // k is 21.8, inner is 56.4 wide and the radius is about 39.9, so the glow fades out before
        // the ellipse's edge at 50.
        const auto k = r.getHeight() * 0.218f;
        const auto inner = reducedAtLeastZero (r, k, k);
        juce::ColourGradient glow (TQPalette::glowRed.withAlpha ((juce::uint8) 0x40), inner.getCentreX(), inner.getCentreY(),
                                   TQPalette::transparent, inner.getX(), inner.getY(), true);
        g.setGradientFill (glow);
        g.fillEllipse (r);
    }
}

void TQButton::hookDown (const juce::MouseEvent& e)
{
    if (longPressEnabled && longPressHandler != nullptr)
        longPressHandler->start();

    if (onMouseDown)
        onMouseDown (e);
}

void TQButton::hookDrag (const juce::MouseEvent& e)
{
    if (onMouseDrag)
        onMouseDrag (e);
}

void TQButton::hookUp (const juce::MouseEvent& e)
{
    // Releasing before the delay has passed cancels the long press. Dragging does not cancel it.
    if (longPressEnabled && longPressHandler != nullptr)
        longPressHandler->stopTimer();

    if (onMouseUp)
        onMouseUp (e);
}

void TQButton::hookDoubleClick (const juce::MouseEvent& e)
{
    if (longPressEnabled && longPressHandler != nullptr)
        longPressHandler->stopTimer();

    if (onDoubleClick)
        onDoubleClick (e);
}

//==============================================================================
TQTextButton::TQTextButton (juce::Colour background) : TQButton (background)
{
    // JUCE does not paint what lies behind an opaque component, so the flag is set only for a
    // background that hides it.
    setOpaque (background.isOpaque());
    setTriggeredOnMouseDown (true);
}

juce::Font TQTextButton::getCaptionFont (const juce::String& captionText) const
{
    const auto H = (float) getHeight();
    // The minimum applies to small buttons but never exceeds the height: at height 20, 40 percent
    // gives 8, which a minimum of 12 raises to 12; at height 10 the result is 10.
    const auto height = juce::jmax (H * fontPercent / 100.0f, juce::jmin (minimumFontHeight, H));
    const auto kerning = captionText.length() > 1 ? 0.1f : 0.0f;
    return plainFace ? TQResources::getNexaBoldFont (height, kerning) : TQResources::getWavehausBoldFont (height, kerning);
}

void TQTextButton::paintButton (juce::Graphics& g, bool, bool down)
{
    // A toggling button that is on is passed as down, so its flat background takes the down
    // colour, not the on colour.
    const auto d = down || (getClickingTogglesState() && getToggleState());
    paintBackground (*this, g, d);

    if (! outlineColour.isTransparent())
    {
        // Half a unit inwards keeps the one-unit line within the bounds.
        const auto r = getLocalBounds().toFloat().reduced (0.5f);
        g.setColour (outlineColour);
        g.drawRoundedRectangle (r, juce::jmin (r.getHeight() * cornerPercent / 100.0f, r.getHeight() * 0.5f), 1.0f);
    }

    const auto captionText = onText.isNotEmpty() && getToggleState() ? onText : getButtonText();
    const auto H = (float) getHeight();
    g.setFont (getCaptionFont (captionText));
    // Hover comes before the on state here, unlike in the fill colours of the background.
    if (isDisabledHere (*this))
        g.setColour (textDisabledColour);
    else if (isOver() && ! textOverColour.isTransparent())
        g.setColour (textOverColour);
    else
        g.setColour (getToggleState() || d ? textOnColour : textColour);

    if (! multiLine)
    {
        g.drawText (captionText, getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    juce::StringArray tokens;
    // The text block is taken to have one line per word. drawMultiLineText wants the first
    // baseline, not the top, hence the added line: height 60, 20 percent and three words give (60
    // - 36) / 2 + 12 = 24.
    tokens.addTokens (captionText, " \n\r\t", {});
    const auto lineHeight = H * fontPercent / 100.0f;
    const auto baseline = (int) ((H - (float) tokens.size() * lineHeight) * 0.5f + lineHeight);
    g.drawMultiLineText (captionText, 0, baseline, getWidth(), juce::Justification::centred, 0.0f);
}

// The hook runs first, so onMouseDown is called before the click, which these buttons trigger on
// the press.
void TQTextButton::mouseDown (const juce::MouseEvent& e)        { hookDown (e); juce::TextButton::mouseDown (e); }
void TQTextButton::mouseDrag (const juce::MouseEvent& e)        { hookDrag (e); juce::TextButton::mouseDrag (e); }
void TQTextButton::mouseUp (const juce::MouseEvent& e)          { hookUp (e); juce::TextButton::mouseUp (e); }
void TQTextButton::mouseDoubleClick (const juce::MouseEvent& e) { hookDoubleClick (e); }

//==============================================================================
TQDrawableButton::TQDrawableButton (juce::Colour background)
    : juce::DrawableButton ({}, juce::DrawableButton::ImageFitted), TQButton (background)
{
    setOpaque (background.isOpaque());
    setTriggeredOnMouseDown (true);
}

void TQDrawableButton::setCaption (const juce::String& text)
{
    caption = text;
    repaint();
}

void TQDrawableButton::setIcons (const juce::String& normal, const juce::String& down,
                                 const juce::String& on, const juce::String& disabled)
{
    auto icon = [] (const juce::String& name) -> const juce::Drawable*
    {
        return name.isEmpty() ? nullptr : TQResources::getIcon (name);
    };

    auto* n = icon (normal);
    auto* d = icon (down);
    auto* o = icon (on);
    // The on icon serves both the normal and the pressed on state. JUCE falls back to the other
    // images for the hover states left null.
    setImages (n, nullptr, d, icon (disabled), o, nullptr, o, nullptr);
}

// Gives the square the icon is fitted into. With a caption, the centred placement uses only the
// half opposite the text.
juce::Rectangle<float> TQDrawableButton::getImageBounds() const
{
    const auto W = getWidth(), H = getHeight();
    juce::Rectangle<int> area (0, 0, W, H);

    if (caption.isNotEmpty())
        area = captionOnLeft ? area.withTrimmedLeft (W / 2) : area.withWidth (W / 2);

    const auto g = (float) H * imageMarginPercent / 100.0f;
    const auto side = juce::jmax (0.0f, (float) H - 2.0f * g);
    const auto y = g + (float) H * imageOffsetYPercent / 100.0f;

    // Centres the square in the area: 200 by 40 with no caption, a 10 percent margin and no
    // offsets gives g 4, side 32 and x (200 - 40) / 2 + 4 = 84.
    if (imagePlacement == 36)
        return { (float) (area.getX() + (area.getWidth() - H) / 2) + g + (float) W * imageOffsetXPercent / 100.0f, y, side, side };

    // This placement measures from the button's left edge, without the margin and whichever half
    // the caption takes.
    if (imagePlacement == 1)
        return { (float) W * imageOffsetXPercent / 100.0f, y, side, side };

    return {};
}

void TQDrawableButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // A toggling button shows its toggle state, not the press, in the icon and caption.
    const auto d = getClickingTogglesState() ? false : down;
    paintBackground (*this, g, d);
    juce::DrawableButton::paintButton (g, highlighted, d);

    if (caption.isEmpty())
        return;

    const auto W = (float) getWidth(), H = (float) getHeight();
    g.setFont (TQResources::getWavehausBoldFont (H * captionFontPercent / 100.0f, 0.1f));
    g.setColour (getToggleState() || d ? captionOnColour
                                       : (highlighted && captionOverColour.isOpaque() ? captionOverColour : captionColour));

    // The caption gets what the image column and margin leave: width 200, column 30 percent and
    // margin 5 percent give 130, starting at 10 when on the left and at 60 otherwise.
    const auto m = W * captionMarginPercent / 100.0f;
    const auto c = W * imageColumnPercent / 100.0f;
    const auto width = juce::jmax (0.0f, W - c - m);
    const auto x = captionOnLeft ? m : c;
    g.drawText (caption, juce::Rectangle<float> (x, 0.0f, width, H), juce::Justification (captionJustification), true);
}

void TQDrawableButton::mouseDown (const juce::MouseEvent& e)        { hookDown (e); juce::DrawableButton::mouseDown (e); }
void TQDrawableButton::mouseDrag (const juce::MouseEvent& e)        { hookDrag (e); juce::DrawableButton::mouseDrag (e); }
void TQDrawableButton::mouseUp (const juce::MouseEvent& e)          { hookUp (e); juce::DrawableButton::mouseUp (e); }
void TQDrawableButton::mouseDoubleClick (const juce::MouseEvent& e) { hookDoubleClick (e); }
