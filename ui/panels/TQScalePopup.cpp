#include "TQScalePopup.h"

#include "TQManager.h"
#include "TQPickerPopupParts.h"
#include "TQResources.h"
#include "TQTrack.h"
#include "TQScales.h"

namespace
{
const juce::Colour popupBody { 0xff252533 };
const juce::Colour buttonFill { 0xff343548 };
const juce::Colour buttonDownFill { 0xff4e506c };
const juce::Colour scaleOnFill { 0xff45303f };
const juce::Colour scaleOnText { 0xffff6e81 };
const juce::Colour plainText { 0xffebebeb };

constexpr int fadeMs = 150;

/** A toggling button counts as on by its toggle state, any other while it is drawn down. */
bool drawnOn (const juce::Button& b, bool down) noexcept
{
    return b.getClickingTogglesState() ? b.getToggleState() : down;
}

void drawCaption (juce::Graphics& g, juce::TextButton& b, float fontPercent, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (TQResources::getNexaBoldFont ((float) b.getHeight() * fontPercent / 100.0f, 0.1f));
    g.drawFittedText (b.getButtonText(), b.getLocalBounds(), juce::Justification::centred, 1, 1.0f);
}

int atLeastZero (float v) noexcept   { return juce::jmax (0, juce::roundToInt (v)); }
} // namespace

//==============================================================================
void showWithFade (juce::Component* c)
{
    if (c == nullptr || (c->isVisible() && c->getAlpha() == 1.0f))
        return;

    c->setAlpha (0.0f);
    c->setVisible (true);
    juce::Desktop::getInstance().getAnimator().animateComponent (c, c->getBounds(), 1.0f, fadeMs, false, 1.0, 1.0);
}

//==============================================================================
void ViewPortLAF::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                                 bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                 bool isMouseOver, bool isMouseDown)
{
    auto track = scrollbar.findColour (juce::ScrollBar::trackColourId);

    if (isMouseOver)
    {
        auto lighten = [] (juce::uint8 c) { return (juce::uint8) (255 - (int) ((float) (255 - c) * 0.8f)); };
        track = juce::Colour (lighten (track.getRed()), lighten (track.getGreen()), lighten (track.getBlue()), track.getAlpha());
    }

    g.setColour (track);
    g.fillRoundedRectangle ((float) (x + 1), (float) (y + 1), (float) juce::jmax (0, width - 2),
                            (float) juce::jmax (0, height - 2), 4.0f);

    juce::LookAndFeel_V4::drawScrollbar (g, scrollbar, x, y, width, height, isScrollbarVertical,
                                         thumbStartPosition, thumbSize, isMouseOver, isMouseDown);
}

//==============================================================================
void ScaleButton::mouseUp (const juce::MouseEvent& e)
{
    if (e.getDistanceFromDragStart() <= (int) ((float) getHeight() * 10.0f / 100.0f))
    {
        juce::TextButton::mouseUp (e);
        return;
    }

    // The press became a scroll: no click, and the button is not left drawn down.
    setState (juce::Button::buttonNormal);
}

void ScaleButton::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick();
}

//==============================================================================
ScaleGrid::ScaleGrid (TQManager& m, std::function<void (unsigned short)> clicked,
                      std::function<void (unsigned short)> doubleClicked)
    : manager (m), onScaleClicked (std::move (clicked)), onScaleDoubleClicked (std::move (doubleClicked))
{
    juce::ignoreUnused (manager);
    setLookAndFeel (this);

    for (int p = 0; p < numScales; ++p)
    {
        auto& b = buttons[(size_t) p];
        const auto id = TQScales::scaleTable[(size_t) p].id;
        b.setButtonText (TQScales::scaleTable[(size_t) p].name);
        b.setClickingTogglesState (true);
        b.setRadioGroupId (radioGroup);
        b.setWantsKeyboardFocus (false);

        b.onClick = [this, &b, id]
        {
            if (b.getToggleState() && onScaleClicked)
                onScaleClicked (id);
        };

        b.onDoubleClick = [this, id]
        {
            if (onScaleDoubleClicked)
                onScaleDoubleClicked (id);
        };

        addAndMakeVisible (b);
    }
}

ScaleGrid::~ScaleGrid()
{
    setLookAndFeel (nullptr);
}

int ScaleGrid::cellOfRecord (int p) noexcept
{
    switch (p)
    {
        case 1:  return 3;
        case 2:  return 1;
        case 3:  return 2;
        default: return p;
    }
}

int ScaleGrid::getMarkedRecord() const noexcept
{
    for (int p = 0; p < numScales; ++p)
        if (buttons[(size_t) p].getToggleState())
            return p;

    return -1;
}

void ScaleGrid::resized()
{
    juce::Grid layout;
    layout.autoColumns = layout.autoRows = juce::Grid::TrackInfo (juce::Grid::Fr (1));
    layout.columnGap = layout.rowGap = juce::Grid::Px (getWidth() / 100);

    for (int p = 0; p < numScales; ++p)
    {
        const auto k = cellOfRecord (p);
        layout.items.add (juce::GridItem (buttons[(size_t) p]).withArea (k / 6 + 1, k % 6 + 1));
    }

    layout.performLayout (getLocalBounds());
}

void ScaleGrid::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool, bool down)
{
    g.setColour (drawnOn (b, down) ? scaleOnFill : buttonFill);
    g.fillRoundedRectangle (b.getLocalBounds().toFloat(), (float) b.getHeight() * 0.07f);
}

void ScaleGrid::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool down)
{
    drawCaption (g, b, 33.0f, drawnOn (b, down) ? scaleOnText : plainText);
}

//==============================================================================
TQScalePopup::TQScalePopup (TQManager& m, std::function<void()> callback)
    : manager (m)
{
    jassert (callback != nullptr);
    scaleBeforePreview.fill (-1);

    setLookAndFeel (this);

    grid = std::make_unique<ScaleGrid> (manager,
                                        [this] (unsigned short id) { scaleClicked (id); },
                                        [this, callback] (unsigned short) { select (callback); });

    tqpicker::addGridViewport (*this, viewport, *grid, juce::Colour (0xffc9ccdb), viewportLook);

    selectButton.onClick = [this, callback] { select (callback); };
    closeButton.onClick = [this, callback] { close (callback); };
    tqpicker::addButtonsAndShadow (*this, selectButton, closeButton, dropShadow);
}

TQScalePopup::~TQScalePopup()
{
    tqpicker::tearDown (*this, viewport);
}

int TQScalePopup::getPreviewTrack() const noexcept
{
    return juce::jmax ((int) manager.getSelectedTrack() - 1, 0);
}

std::uint16_t TQScalePopup::scaleOf (int track) const
{
    auto* t = manager.getTrack (track);
    return t != nullptr ? t->dice.pitchScale.id : 0;
}

void TQScalePopup::setScale (int track, std::uint16_t id)
{
    if (auto* t = manager.getTrack (track))
        t->dice.setPitchScaleId (id);
}

void TQScalePopup::updateSelection()
{
    scaleBeforePreview.fill (-1);
    savedScaleId = pendingScaleId = scaleOf (getPreviewTrack());

    for (int p = 0; p < ScaleGrid::numScales; ++p)
    {
        if (TQScales::scaleTable[(size_t) p].id == savedScaleId)
        {
            grid->getButton (p).setToggleState (true, juce::dontSendNotification);
            break;
        }
    }

    const auto marked = grid->getMarkedRecord();
    viewport.setViewPosition (0, marked >= 0 ? grid->getButton (marked).getY() : 0);
}

void TQScalePopup::scaleClicked (std::uint16_t id)
{
    pendingScaleId = id;
    const auto track = getPreviewTrack();

    if (scaleBeforePreview[(size_t) track] < 0)
        scaleBeforePreview[(size_t) track] = scaleOf (track);

    setScale (track, id);
}

void TQScalePopup::restorePreviewedTracks (int except)
{
    for (int i = 0; i < (int) scaleBeforePreview.size(); ++i)
    {
        const auto before = scaleBeforePreview[(size_t) i];

        if (before >= 0 && i != except && scaleOf (i) != (std::uint16_t) before)
            setScale (i, (std::uint16_t) before);
    }

    scaleBeforePreview.fill (-1);
}

void TQScalePopup::select (const std::function<void()>& callback)
{
    const auto selected = (int) manager.getSelectedTrack();

    if (pendingScaleId != savedScaleId || selected == 0)
        for (int i = 0; i < 8; ++i)
            if (selected == 0 || selected == i + 1)
                setScale (i, pendingScaleId);

    // A preview made on a track that the selection has since left is put back there.
    if (selected != 0)
        restorePreviewedTracks (selected - 1);
    else
        scaleBeforePreview.fill (-1);

    callback();
}

void TQScalePopup::close (const std::function<void()>& callback)
{
    // Puts back the tracks the previews changed, each to its own earlier scale, whichever
    // track is selected now.
    restorePreviewedTracks (-1);
    callback();
}

void TQScalePopup::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const juce::Rectangle<float> body (0.02f * W, 0.0f, 0.96f * W, 0.98f * H);
    g.setColour (popupBody);
    g.fillRoundedRectangle (body, body.getHeight() * 0.01f);
}

void TQScalePopup::resized()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto A = juce::jmax (0.0f, 0.98f * H - 0.04f * W);
    const auto B = 0.15f * A;
    const auto T = 0.02f * W + 0.85f * A;

    viewport.setBounds (atLeastZero (0.04f * W), atLeastZero (0.02f * W), atLeastZero (0.92f * W), atLeastZero (0.85f * A));

    const auto thickness = juce::roundToInt (0.005f * (float) viewport.getWidth());
    viewport.setScrollBarThickness (thickness > 0 ? thickness : getLookAndFeel().getDefaultScrollbarWidth());

    grid->setBounds (0, 0, atLeastZero (0.98f * (float) viewport.getWidth()), atLeastZero (1.2f * (float) viewport.getHeight()));

    const juce::Rectangle<int> row (atLeastZero (0.04f * W), atLeastZero (T + 0.38f * B), grid->getWidth(), atLeastZero (0.44f * B));

    juce::Grid layout;
    layout.autoColumns = layout.autoRows = juce::Grid::TrackInfo (juce::Grid::Fr (1));
    layout.columnGap = layout.rowGap = juce::Grid::Px (grid->getWidth() / 100);
    layout.items.add (juce::GridItem (selectButton).withArea (1, 5));
    layout.items.add (juce::GridItem (closeButton).withArea (1, 6));
    layout.performLayout (row);
}

void TQScalePopup::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool, bool down)
{
    g.setColour (drawnOn (b, down) ? buttonDownFill : buttonFill);
    g.fillRoundedRectangle (b.getLocalBounds().toFloat(), (float) b.getHeight() * 0.07f);
}

void TQScalePopup::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool)
{
    drawCaption (g, b, 30.0f, plainText);
}
