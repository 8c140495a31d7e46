/*
 * Shows the genres of the preset manager as a scrolling grid of toggling tiles, narrowed by a
 * search text. A click on a tile goes to the preset manager, and its callbacks set the tiles'
 * states silently, so the manager holds the choice and the tiles only display it. Changes of the
 * genre list or of the search text lead to refreshStyles, which destroys the tiles, builds the
 * matching ones and lays everything out again. The background gradient is computed in paint and
 * used again by paintOverChildren, which fades the ends of the list into it.
 */
#include "TQGenrePanel.h"

#include "TQGenres.h"
#include "TQManager.h"
#include "TQPalette.h"
#include "TQResources.h"
#include "TQUnicodeText.h"

#include <cmath>

namespace
{
const juce::Colour tileOnFill { TQPalette::buttonFill };
const juce::Colour fadeColour { TQPalette::gradientBottom };
const juce::Colour helpColour { 0xffacb1d2 };
const juce::Colour searchFill { TQPalette::buttonFill };

// Truncates towards zero, so small sizes can give 0: one percent of 50 is 0. Callers that need a
// visible line or bar guard against that.
int percent (float value, float pc) noexcept   { return (int) (value * pc / 100.0f); }

juce::Font nexa (float height)   { return TQResources::getNexaBoldFont (height, 0.1f); }

juce::Colour secondColour (const juce::ColourGradient& g)
{
    return g.getNumColours() >= 2 ? g.getColour (1) : TQPalette::transparent;
}
} // namespace

//==============================================================================
void TQViewPort::visibleAreaChanged (const juce::Rectangle<int>& area)
{
    const auto* content = getViewedComponent();
    const auto contentHeight = content != nullptr ? content->getHeight() : 0;
    // Content that fits entirely counts as top and not as bottom, since its area starts at 0. The
    // two flags are thus never set together.
    const auto top = area.getY() == 0;
    const auto bottom = area.getY() != 0 && area.getBottom() == contentHeight;

    // Only reaching or leaving an end changes how the owner must paint, so scrolling in between
    // asks for no extra repaint.
    if (top != isAtTop || bottom != isAtBottom)
    {
        isAtTop = top;
        isAtBottom = bottom;

        // The fades over the ends are painted by the owner.
        if (auto* parent = getParentComponent())
            parent->repaint();
    }
}

//==============================================================================
TQGenrePanel::GenreButton::GenreButton (std::uint8_t t, const juce::String& name)
    : tag (t), genreName (name)
{
    // Every genre name of the table has a picture; one without draws the tile empty.
    try
    {
        image = TQResources::getImage (genreName);
    }
    catch (const std::out_of_range&)
    {
        image = nullptr;
    }

    // findTile looks tiles up by this decimal text, so both must build it the same way.
    setComponentID (juce::String ((int) tag));
    setWantsKeyboardFocus (false);
}

void TQGenrePanel::GenreButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    if (getToggleState())
    {
        g.setColour (tileOnFill);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), h * 0.07f);
    }

    // The inset leaves the selected fill visible as a frame around the picture. A tile of 100 by
    // 90 gives an inset of 7, an area of 86 by 76 and so a centred square of 76.
    const auto inset = w * 0.07f;
    const auto area = getLocalBounds().toFloat().reduced (inset);
    const auto s = juce::jmax (0.0f, juce::jmin (area.getWidth(), area.getHeight()));
    const auto square = area.withSizeKeepingCentre (s, s);

    juce::Path path;
    path.addRoundedRectangle (square, s * 0.07f);

    const auto r = (int) (w * 4.0f / 100.0f);
    // Drawn before the clip below is set, which would cut off the part of the shadow that lies
    // outside the square.
    juce::DropShadow (TQPalette::softShadow, r, { 0, r }).drawForPath (g, path);

    if (image != nullptr)
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (path);
        image->drawWithin (g, square, juce::RectanglePlacement::centred, 1.0f);
    }
}

void TQGenrePanel::GenreButton::mouseUp (const juce::MouseEvent& e)
{
    // The viewport scrolls on drags that start on a tile, so a release may end a scroll. On a tile
    // 85 high, a release up to 8 pixels from the press still counts as a click. Only the base
    // class's mouseUp toggles the tile and runs onClick.
    if (e.getDistanceFromDragStart() <= (int) ((float) getHeight() * 10.0f / 100.0f))
    {
        juce::TextButton::mouseUp (e);
        return;
    }

    // The press became a scroll: no toggle, and the tile is not left drawn down.
    setState (juce::Button::buttonNormal);
}

//==============================================================================
TQGenrePanel::ViewportComponent::ViewportComponent (TQPresetManager& p) : presets (p)
{
    // The tiles are kept as a cached picture, so scrolling need not draw every shadow and image
    // again.
    setBufferedToImage (true);
    presets.addListener (this);
}

TQGenrePanel::ViewportComponent::~ViewportComponent()
{
    // The viewport deletes this component with the panel, so the preset manager must outlive both.
    presets.removeListener (this);
    clearButtons();
}

// Destroys the tiles, so pointers obtained from findTile or getButtons are invalid afterwards.
void TQGenrePanel::ViewportComponent::clearButtons()
{
    for (auto& b : buttons)
        removeChildComponent (b.get());

    buttons.clear();
}

// The tag indexes the name table unchecked; refreshStyles filters out tags beyond its end before
// calling. The vector owns the tile, while the component tree only refers to it.
void TQGenrePanel::ViewportComponent::addButton (std::uint8_t tag, bool on)
{
    auto b = std::make_unique<GenreButton> (tag, juce::String (TQGenres::genreNames[(size_t) tag]));
    b->setClickingTogglesState (true);
    b->setToggleState (on, juce::dontSendNotification);

    auto* tile = b.get();
    // The button has already toggled when onClick runs, so the state passed on is the new one. The
    // raw tile pointer is valid because the tile itself owns this callback.
    b->onClick = [this, tag, tile] { presets.toggleGenreRandomTag (tag, tile->getToggleState()); };

    addAndMakeVisible (*b);
    buttons.push_back (std::move (b));
}

void TQGenrePanel::ViewportComponent::genresChanged()
{
    const auto tags = presets.getGenreTags();

    // States are paired with tiles by position alone, so nothing is applied when the counts
    // differ, for instance while a search hides some genres.
    if (buttons.size() != tags.size())
        return;

    auto it = tags.begin();

    for (auto& b : buttons)
        b->setToggleState ((it++)->second, juce::dontSendNotification);
}

void TQGenrePanel::ViewportComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    // With a width of 1000 the side margins are 50 and the gaps 20, so each of the five columns
    // gets (900 - 4 * 20) / 5 = 164 pixels.
    const auto e = percent ((float) w, 5.0f);

    juce::Grid layout;
    layout.autoColumns = layout.autoRows = juce::Grid::TrackInfo (juce::Grid::Fr (1));
    layout.columnGap = layout.rowGap = juce::Grid::Px (percent ((float) w, 2.0f));

    const auto n = (int) buttons.size();

    // Grid areas count from 1: tile 7 goes to row 2, column 3.
    for (int k = 0; k < n; ++k)
        layout.items.add (juce::GridItem (*buttons[(size_t) k]).withArea (k / 5 + 1, k % 5 + 1));

    // Empty cells fill a partial last row, so that it keeps the five-column widths.
    for (int k = n; k % 5 != 0; ++k)
        layout.items.add (juce::GridItem().withArea (k / 5 + 1, k % 5 + 1));

    if (n > 0)
        layout.performLayout ({ e, 0, juce::jmax (0, w - 2 * e), juce::jmax (0, h) });
}

//==============================================================================
void TQGenrePanel::SearchLAF::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (searchFill);
    g.fillRoundedRectangle (1.0f, 1.0f, (float) juce::jmax (0, width - 2), (float) juce::jmax (0, height - 2),
                            (float) height * 0.5f);
}

// Ignores the button's own text and draws a fixed caption with a line under it. At 70 by 50 the
// line starts at x 21, is 28 wide and lies at y 31, at least one pixel thick.
void TQGenrePanel::ResetLAF::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool down)
{
    const auto w = b.getWidth(), h = b.getHeight();
    const auto colour = down ? TQPalette::white : helpColour;

    g.setColour (colour);
    g.setFont (nexa ((float) h * 0.28f));
    g.drawFittedText ("Reset", b.getLocalBounds(), juce::Justification::centred, 1);

    const auto x = percent ((float) w, 31.0f);
    g.fillRect (x, percent ((float) h, 63.0f), juce::jmax (0, w - 2 * x), juce::jmax (1, percent ((float) h, 1.0f)));
}

void TQGenrePanel::ViewPortLAF::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width,
                                               int height, bool isScrollbarVertical, int thumbStartPosition,
                                               int thumbSize, bool isMouseOver, bool isMouseDown)
{
    // Takes one pixel off each side, and gives 0 for sizes below 3 rather than a negative size.
    auto less2 = [] (int size) { return (float) (size < 3 ? 0 : size - 2); };
    const auto corner = (float) (isScrollbarVertical ? width : height) * 0.5f;

    g.setColour (scrollbar.findColour (juce::ScrollBar::trackColourId));
    g.fillRoundedRectangle ((float) (x + 1), (float) (y + 1), less2 (width), less2 (height), corner);

    juce::LookAndFeel_V4::drawScrollbar (g, scrollbar, x, y, width, height, isScrollbarVertical,
                                         thumbStartPosition, thumbSize, isMouseOver, isMouseDown);

    // The thumb comes last, so that it lies over both the track and what the base class has drawn.
    g.setColour (scrollbar.findColour (juce::ScrollBar::thumbColourId));

    if (isScrollbarVertical)
        g.fillRoundedRectangle ((float) (x + 1), (float) (thumbStartPosition + 1), less2 (width), less2 (thumbSize), corner);
    else
        g.fillRoundedRectangle ((float) (thumbStartPosition + 1), (float) (y + 1), less2 (thumbSize), less2 (height), corner);
}

//==============================================================================
TQGenrePanel::TQGenrePanel (TQManager& m, const juce::ColourGradient& gradient)
    : manager (m), sharedGradient (gradient)
{
    // The constructor adds no tiles and leaves hasStyles false; the grid is filled by the first
    // refreshStyles. The shared gradient is held by reference and must outlive the panel.
    searchLAF = std::make_unique<SearchLAF>();
    resetLAF = std::make_unique<ResetLAF>();

    searchBox.setMultiLine (false);
    searchBox.setLookAndFeel (searchLAF.get());
    searchBox.setColour (juce::TextEditor::textColourId, helpColour);
    searchBox.setColour (juce::CaretComponent::caretColourId, TQPalette::text);
    searchBox.setTextToShowWhenEmpty ("Search", helpColour);
    searchBox.setJustification (juce::Justification::centredLeft);
    searchBox.addListener (this);
    addAndMakeVisible (searchBox);

    resetButton.setLookAndFeel (resetLAF.get());
    resetButton.setWantsKeyboardFocus (false);
    resetButton.onClick = [this] { resetClicked(); };
    addAndMakeVisible (resetButton);

    auto ownedContent = std::make_unique<ViewportComponent> (manager.getPresetManager());
    content = ownedContent.get();
    // Ownership passes to the viewport, which deletes the content; the raw pointer kept in content
    // only refers to it.
    viewport.setViewedComponent (ownedContent.release(), true);
    auto& bar = viewport.getVerticalScrollBar();
    bar.setColour (juce::ScrollBar::thumbColourId, TQPalette::white);
    bar.setColour (juce::ScrollBar::trackColourId, TQPalette::buttonFill);
    bar.setColour (juce::ScrollBar::backgroundColourId, TQPalette::buttonFill);
    viewport.setLookAndFeel (&viewPortLAF);
    // Lets the mouse scroll by dragging as well, which is why GenreButton::mouseUp tells a drag
    // from a click.
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    addAndMakeVisible (viewport);

    // Registered last, because the callbacks use content and the child components.
    manager.getPresetManager().addListener (this);
    manager.getPlayhead().addListener (this);
}

TQGenrePanel::~TQGenrePanel()
{
    // The looks must be detached while they still exist. viewPortLAF, for one, is declared after
    // viewport and is therefore destroyed before it.
    searchBox.setLookAndFeel (nullptr);
    resetButton.setLookAndFeel (nullptr);
    viewport.setLookAndFeel (nullptr);

    manager.getPresetManager().removeListener (this);
    manager.getPlayhead().removeListener (this);
}

TQGenrePanel::GenreButton* TQGenrePanel::findTile (std::uint8_t tag) const
{
    const juce::String id ((int) tag);

    for (auto& b : content->getButtons())
        if (b->getComponentID() == id)
            return b.get();

    return nullptr;
}

void TQGenrePanel::refreshStyles()
{
    // Tiles are always rebuilt from scratch, and their toggle states come from the manager, so a
    // selected genre hidden by a search returns selected.
    content->clearButtons();

    const auto search = searchBox.getText();

    for (const auto& [tag, selected] : manager.getPresetManager().getGenreTags())
    {
        // Tag 0 gets no tile, and the upper bound protects the index into the name table.
        if (tag == 0 || tag >= TQGenres::genreNames.size())
            continue;

        if (search.isNotEmpty() && ! TQUnicodeText::containsFolded (TQGenres::genreNames[(size_t) tag], search))
            continue;

        content->addButton (tag, selected);
    }

    // A search without matches still counts as having styles. Otherwise the search box would
    // disappear and the user could not change the text.
    hasStyles = ! content->getButtons().empty() || search.isNotEmpty();
    viewport.setVisible (hasStyles);
    searchBox.setVisible (hasStyles);
    resetButton.setVisible (hasStyles);

    // Setting bounds in the panel's resized() lays out the content only if its size changes. With
    // an unchanged number of rows it would not, and the new tiles would stay without bounds, hence
    // this direct call.
    content->resized();
    resized();
    repaint();
}

void TQGenrePanel::genreRandomTagToggled (std::uint8_t tag, bool on)
{
    if (auto* tile = findTile (tag))
    {
        // Silent, because a notification would run onClick and send the change back to the
        // manager.
        tile->setToggleState (on, juce::dontSendNotification);
        tile->repaint();
    }
}

void TQGenrePanel::resetClicked()
{
    // The second argument announces the change, so that textEditorTextChanged rebuilds the grid
    // without the filter.
    searchBox.setText ({}, true);

    // Clears the choice, switches A.I. off when it is on and tells every listener.
    manager.getPresetManager().resetGenreRandomTags();
}

void TQGenrePanel::resized()
{
    searchBox.setBoundsRelative (0.31f, 0.16f, 0.37f, 0.04f);
    resetButton.setBoundsRelative (0.84f, 0.155f, 0.07f, 0.05f);
    viewport.setBoundsRelative (0.03f, 0.25f, 0.94f, 0.7f);

    const auto boxH = (float) searchBox.getHeight();
    // setFont affects text entered from now on; applyFontToAllText also resizes what is already in
    // the box.
    searchBox.setFont (nexa (boxH * 0.35f));
    searchBox.applyFontToAllText (nexa (boxH * 0.35f));
    // Moves the text clear of the box's round left end, whose radius is half the height.
    searchBox.setIndents ((int) (boxH * 0.8f), 0);

    // The bar is half a percent of the panel's width (the view's own would be a pixel less).
    const auto thickness = percent ((float) getWidth(), 0.5f);
    // Below a width of 200 pixels the percentage truncates to 0, and the look's default width is
    // used instead.
    viewport.setScrollBarThickness (thickness > 0 ? thickness : getLookAndFeel().getDefaultScrollbarWidth());

    const auto n = (int) content->getButtons().size();
    // Rounds up to whole rows: 12 tiles give 16 / 5 = 3.
    const auto rows = (n + 4) / 5;
    const auto vw = viewport.getWidth(), vh = viewport.getHeight();
    // The width leaves 3 percent free beside the scroll bar. In a view of 1000 by 500, three rows
    // need two gaps of 20 and three tiles of 150, together 490. Without tiles the gap term is
    // negative, so the height is clamped to 0.
    content->setBounds (0, 0, juce::jmax (0, vw - percent ((float) vw, 3.0f)),
                        juce::jmax (0, (int) (2.0f * (float) (rows - 1) * (float) vw / 100.0f) + rows * percent ((float) vh, 30.0f)));
}

void TQGenrePanel::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();

    backgroundGradient = sharedGradient;

    if (auto* parent = getParentComponent())
    {
        // The shared points are in the parent's coordinates. Translating them makes the gradient
        // continue across the panel's edge without a step.
        backgroundGradient.point1 = getLocalPoint (parent, sharedGradient.point1);
        backgroundGradient.point2 = getLocalPoint (parent, sharedGradient.point2);
    }

    const auto p2y = backgroundGradient.point2.y;
    g.setColour (secondColour (backgroundGradient));
    // Below the gradient's end its second colour fills the rest, starting one pixel early so that
    // no seam shows. With the end at 300 and a height of 700 it covers 299 to 700, and the
    // gradient then covers 0 to 300.
    g.fillRoundedRectangle (0.0f, p2y - 1.0f, W, juce::jmax (0.0f, H - (p2y - 1.0f)), H * 0.005f);

    if (backgroundGradient.getNumColours() >= 2)
    {
        g.setGradientFill (backgroundGradient);
        g.fillRect (0.0f, juce::jmin (p2y, 0.0f), W, juce::jmax (0.0f, p2y));
    }

    if (hasStyles)
    {
        g.setColour (TQPalette::white);
        g.setFont (nexa (H * 0.021f));
        g.drawFittedText ("Pick a Style", juce::Rectangle<float> (0.0f, H * 0.059f, W, H - H * 0.059f).toNearestInt(),
                          juce::Justification::centredTop, 1, 1.0f);

        g.setColour (helpColour);
        g.setFont (nexa (H * 0.014f));
        g.drawFittedText (helpText, juce::Rectangle<float> (0.0f, H * 0.096f, W, H - H * 0.096f).toNearestInt(),
                          juce::Justification::centredTop, 1, 1.0f);

        return;
    }

    if (auto* warning = TQResources::getIcon ("warning"))
        warning->drawWithin (g, { (W - H * 0.053f) / 2.0f, H * 0.34365f, H * 0.053f, H * 0.0442f },
                             juce::RectanglePlacement::centred, 1.0f);

    g.setColour (TQPalette::text);
    g.setFont (nexa (H * 0.021f));
    g.drawFittedText ("Library Missing",
                      juce::Rectangle<float> ((W - H * 0.15486f) / 2.0f, H * 0.41998f, H * 0.15486f, H * 0.0226f).toNearestInt(),
                      juce::Justification::centred, 1, 0.0f);

    g.setColour (TQPalette::secondaryText);
    g.setFont (nexa (H * 0.014f));
    g.drawFittedText ("No presets found. Please make sure that the Factory Library has been Imported.",
                      juce::Rectangle<float> ((W - H * 0.70259f) / 2.0f, H * 0.46645f, H * 0.70259f, H * 0.03866f).toNearestInt(),
                      juce::Justification::centred, 2, 0.0f);
}

void TQGenrePanel::paintOverChildren (juce::Graphics& g)
{
    // The fades appear only while the list continues in both directions; at either end the tiles
    // there are shown unfaded.
    if (! viewport.isVisible() || viewport.isAtTop || viewport.isAtBottom)
        return;

    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto v = viewport.getBounds().toFloat();
    // At a panel width of 1000 the fades run from 70 to 910, which covers the tiles but stays off
    // the scroll bar at the right edge.
    const auto x = v.getX() + W * 0.04f;
    const auto width = juce::jmax (0.0f, v.getWidth() - W * 0.04f - W * 0.06f);

    // Bottom: the list fades into the panel's lower colour.
    const auto bottomTop = v.getY() + H * 0.65f;
    if (v.getBottom() > bottomTop)
    {
        g.setGradientFill (juce::ColourGradient (fadeColour.withAlpha ((juce::uint8) 0), 0.0f, bottomTop,
                                                 fadeColour, 0.0f, v.getBottom(), false));
        g.fillRect (x, bottomTop, width, v.getBottom() - bottomTop);
    }

    // Top: the list fades into the background gradient where it starts.
    const auto t = juce::jmax (0.0f, v.getHeight() - H * 0.65f);
    if (t <= 0.0f)
        return;

    const auto p1y = backgroundGradient.point1.y, p2y = backgroundGradient.point2.y;
    juce::Colour start = backgroundGradient.getNumColours() > 0 ? backgroundGradient.getColour (0) : fadeColour;

    // Unequal end points are required because their distance is the divisor below. A list that
    // starts above the gradient keeps its first colour.
    if (backgroundGradient.getNumColours() >= 2 && p2y != p1y)
    {
        const auto proportion = (v.getY() - p1y) / (p2y - p1y);
        if (proportion > 0.0f)
            start = backgroundGradient.getColourAtPosition ((double) proportion);
    }

    // M is where the background gradient ends within the fade. With the view at 250, the end at
    // 270 and a fade of 50 it is 0.4, and the second colour is placed there with alpha 0.6 * 255 =
    // 153, so the fade follows the background's bend.
    const auto M = juce::jlimit (0.0f, 1.0f, (p2y - v.getY()) / t);
    juce::ColourGradient fade (start, 0.0f, v.getY(), fadeColour.withAlpha ((juce::uint8) 0), 0.0f, v.getY() + t, false);
    fade.addColour ((double) M, secondColour (backgroundGradient).withAlpha ((juce::uint8) juce::roundToInt ((1.0f - M) * 255.0f)));
    g.setGradientFill (fade);
    g.fillRect (x, v.getY(), width, t);
}
