/*
 * Holds one integer and lets the user change it by dragging or, when an editor exists, by typing.
 * A drag is computed from the value at the press plus an offset scaled to the range, while typed
 * text is parsed and clamped in commitText. Both routes open an action on the manager before
 * storing the value and calling onValueChange. paint reads the same drag state, so on short ranges
 * the numbers slide under the mouse between whole values.
 */
#include "TQStepper.h"

#include "TQManager.h"
#include "TQPalette.h"
#include "TQResources.h"

#include <cmath>

TQStepper::TQStepper (TQManager& m, const juce::Range<int>& r, bool editable, int maxLength,
                      juce::String allowedCharacters)
    : manager (m), range (r), value (r.getStart())
{
    // Without an editor the pointer stays null, which the other methods test, and no global
    // listener is registered.
    if (! editable)
        return;

    editor = std::make_unique<juce::TextEditor>();
    editor->setJustification (juce::Justification::centred);
    editor->setColour (juce::TextEditor::backgroundColourId, TQPalette::transparent);
    editor->setColour (juce::TextEditor::outlineColourId, TQPalette::transparent);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, TQPalette::transparent);
    // The true hands the filter over to the editor, which deletes it.
    editor->setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (maxLength, allowedCharacters), true);
    // Return keeps the typed text; Escape and loss of focus drop it by hiding the editor without
    // parsing.
    editor->onReturnKey = [this] { commitText(); };
    editor->onEscapeKey = [this] { hideEditor(); };
    editor->onFocusLost = [this] { hideEditor(); };
    addChildComponent (*editor);

    // Presses on other components have to reach mouseDown to close the editor. The price is that
    // the stepper's own mouse events arrive twice, once directly and once through the desktop, so
    // each handler must tolerate a repeat.
    juce::Desktop::getInstance().addGlobalMouseListener (this);
}

TQStepper::~TQStepper()
{
    if (editor != nullptr)
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

void TQStepper::setValue (int newValue, bool notify)
{
    value = newValue;
    repaint();

    if (notify && onValueChange)
        onValueChange (value);
}

void TQStepper::setRange (juce::Range<int> newRange)
{
    range = newRange;

    // The end of the range counts as a legal value throughout this class, unlike in
    // juce::Range::contains, which excludes it.
    if (value >= range.getStart() && value <= range.getEnd())
        return;

    value = juce::jlimit (range.getStart(), range.getEnd(), value);
    repaint();

    if (onValueChange)
        onValueChange (value);
}

juce::String TQStepper::textOf (int v) const
{
    return textFromValueFunction ? textFromValueFunction (v) : juce::String (v);
}

int TQStepper::parseDecimal (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (*p == ' ' || *p == '\t')
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
        negative = (*p++ == '-');

    juce::int64 n = 0;

    while (*p >= '0' && *p <= '9')
    {
        // Capping n at each digit keeps the next n * 10 well inside 64 bits, however long the
        // text. "-12dB" gives -12; twenty nines give 2147483647.
        n = juce::jmin ((juce::int64) std::numeric_limits<int>::max(), n * 10 + (int) (*p - '0'));
        ++p;
    }

    return (int) (negative ? -n : n);
}

bool TQStepper::isDisabledHere() const
{
    for (auto* c = static_cast<const juce::Component*> (this); c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return true;

    return false;
}

// Filters what the global listener brings in: events of other components, the inline editor
// included, fail the first test.
bool TQStepper::qualifies (const juce::MouseEvent& e) const
{
    return e.eventComponent == this && isEnabled() && isShowing();
}

void TQStepper::mouseDown (const juce::MouseEvent& e)
{
    if (qualifies (e) && getLocalBounds().contains (e.getPosition()))
    {
        // The drag works from this fixed start, so rounding does not build up from one mouse event
        // to the next. No action is opened yet.
        dragStartValue = value;
        dragging = true;
        dragOffset = 0.0f;
        return;
    }

    // Any other press (elsewhere, or inside the open editor) commits what was typed.
    if (editor != nullptr && editor->isVisible())
        commitText();
}

void TQStepper::mouseDrag (const juce::MouseEvent& e)
{
    if (! qualifies (e) || ! dragging || (editor != nullptr && editor->isVisible()))
        return;

    const auto delta = e.position - e.mouseDownPosition;
    // Right raises the value, or up when horizontalDrag is off; y grows downwards on screen, hence
    // the minus.
    const auto d = horizontalDrag ? juce::roundToInt (delta.x) : -juce::roundToInt (delta.y);

    // A drag of dragLength pixels covers the whole range. With range 0 to 10 and a width of 100,
    // dragLength is 200, so 40 pixels add 2. Before the first layout dragLength is 0 and the test
    // avoids dividing by it.
    dragOffset = dragLength > 0.0f ? (float) (range.getEnd() - range.getStart()) * (float) d / dragLength : 0.0f;
    const auto candidate = juce::jlimit (range.getStart(), range.getEnd(), dragStartValue + juce::roundToInt (dragOffset));

    if (candidate != value)
    {
        manager.getActionManager().startAction();
        value = candidate;

        if (onValueChange)
            onValueChange (value);

        repaint();
    }
    else if (range.getEnd() - range.getStart() < 20)
    {
        // The value stands still, but paint places the sliding numbers by dragOffset, so short
        // ranges need a repaint for each movement.
        repaint();
    }
}

void TQStepper::mouseUp (const juce::MouseEvent& e)
{
    if (! qualifies (e) || (editor != nullptr && editor->isVisible()))
        return;

    // A global listener hears the same release a second time; only the first ends the drag.
    if (! dragging)
        return;

    dragging = false;
    manager.getActionManager().endAction();
    repaint();
}

void TQStepper::mouseDoubleClick (const juce::MouseEvent& e)
{
    // When the event arrives again through the desktop, the editor is already visible and the
    // repeat stops here.
    if (! qualifies (e) || editor == nullptr || editor->isVisible() || ! getLocalBounds().contains (e.getPosition()))
        return;

    dragging = false;
    editor->setColour (juce::TextEditor::textColourId, textColour);
    editor->applyColourToAllText (textColour, true);
    editor->setVisible (true);
    editor->setText (textOf (value), true);
    editor->selectAll();

    if (isShowing())
        editor->grabKeyboardFocus();

    repaint();
}

void TQStepper::commitText()
{
    if (editor == nullptr)
        return;

    const auto text = editor->getText();
    const auto parsed = valueFromTextFunction ? valueFromTextFunction (text) : parseDecimal (text);
    // Out-of-range input is clamped, not refused: 300 in a range of 0 to 127 becomes 127, and
    // empty text, parsed as 0, becomes 1 in a range of 1 to 16.
    const auto v = juce::jlimit (range.getStart(), range.getEnd(), parsed);

    // Retyping the current value opens no action and calls no callback.
    if (v != value)
    {
        auto& actions = manager.getActionManager();
        actions.startAction();
        value = v;
        repaint();

        if (onValueChange)
            onValueChange (value);

        actions.endAction();
    }

    hideEditor();
}

void TQStepper::hideEditor()
{
    // A focus-loss callback that follows the hiding finds the editor invisible and does nothing.
    if (editor != nullptr && editor->isVisible())
    {
        editor->setVisible (false);
        repaint();
    }
}

void TQStepper::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto disabled = isDisabledHere();

    if (drawBackground)
    {
        g.setColour (disabled ? backgroundColour.withAlpha ((juce::uint8) 0x80) : backgroundColour);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), h * cornerSizePercent / 100.0f);
    }

    // The open editor draws the text itself; painting it here too would show it double.
    if (editor != nullptr && editor->isVisible())
        return;

    if (dragging && range.getEnd() - range.getStart() < 20)
    {
        // Cross-fades the two neighbouring numbers. Starting at 3 with an offset of 1.25, e is
        // 4.25: 4 is drawn 0.06 w left of centre and 5 is drawn 0.18 w right of it. The value is
        // 4, so its alpha is 0.75, while 5 gets 0.25 * 0.3 = 0.075.
        const auto e = juce::jlimit ((float) range.getStart(), (float) range.getEnd(), (float) dragStartValue + dragOffset);
        const auto t = (int) e;
        const auto f = e - (float) t;
        const auto c = (int) std::ceil (e);

        auto alphaByte = [] (float a) -> juce::uint8
        {
            if (a <= 0.0f) return 0x00;
            if (a >= 1.0f) return 0xff;
            return (juce::uint8) juce::roundToInt (a * 255.0f);
        };

        g.setFont (TQResources::getWavehausBoldFont (h * 1.05f * fontSizePercent / 100.0f, 0.1f));

        const auto kt = t == value ? 1.0f : 0.3f;
        g.setColour (textColour.withAlpha (alphaByte ((1.0f - f) * kt)));
        g.drawText (textOf (t), getLocalBounds().toFloat().translated (-f * w * 0.24f, 0.0f),
                    juce::Justification::centred, true);

        const auto kc = c == value ? 1.0f : 0.3f;
        g.setColour (textColour.withAlpha (alphaByte (f * kc)));
        g.drawText (textOf (c), getLocalBounds().toFloat().translated ((1.0f - f) * w * 0.24f, 0.0f),
                    juce::Justification::centred, true);
        return;
    }

    g.setFont (TQResources::getWavehausBoldFont (h * fontSizePercent / 100.0f, 0.1f));
    g.setColour (disabled ? disabledTextColour : textColour);
    g.drawText (textOf (value), getLocalBounds(), juce::Justification::centred, true);
}

void TQStepper::resized()
{
    const auto h = getHeight();

    if (editor != nullptr)
    {
        const auto top = (int) ((float) h * 0.05f);
        editor->setBounds (0, top, getWidth(), h - 2 * top);
        editor->setFont (TQResources::getWavehausBoldFont ((float) h * 0.43f, 0.1f));
    }

    // Twice the width spans the full range, for vertical drags as well.
    dragLength = (float) getWidth() * 2.0f;
}
