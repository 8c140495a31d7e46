#include "TQTrackIconPopup.h"

#include "TQDefaultLAF.h"
#include "TQPalette.h"
#include "TQPickerPopupParts.h"
#include "TQResources.h"
#include "TQTrack.h"

#include <algorithm>

namespace
{
const juce::Colour grey { TrackIconGrid::greyIcon };
const juce::Colour iconFill { TQPalette::textBox };
const juce::Colour buttonFill { TQPalette::textBox };
const juce::Colour buttonDownFill { TQPalette::gradientTop };
const juce::Colour plainText { TQPalette::text };
const juce::Colour border { TQPalette::borderLine };
const juce::Colour body { TQPalette::background };

int atLeastZero (float v) noexcept   { return juce::jmax (0, juce::roundToInt (v)); }

std::uint8_t colourIndexOf (const TQTrack* t) noexcept
{
    return t != nullptr ? t->getSettings().getColourIndex() : 0;
}
} // namespace

//==============================================================================
void TrackIconButton::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick();
}

//==============================================================================
TrackIconGrid::TrackIconGrid (TQManager& m, std::function<void (juce::String)> clicked,
                              std::function<void (juce::String)> doubleClicked)
    : manager (m), onIconClicked (std::move (clicked)), onIconDoubleClicked (std::move (doubleClicked))
{
    setLookAndFeel (this);

    // The registry is a hash map; the grid shows its icons in name order so that they keep
    // their places from one run to the next.
    const auto& registry = TQResources::getTrackIcons();
    std::vector<const TQResources::DrawableMap::value_type*> entries;
    entries.reserve (registry.size());

    for (auto& entry : registry)
        if (entry.second != nullptr)
            entries.push_back (&entry);

    std::sort (entries.begin(), entries.end(), [] (auto* a, auto* b) { return a->first.compareNatural (b->first) < 0; });

    buttons.reserve (entries.size());

    for (auto* entry : entries)
    {
        auto b = std::make_unique<TrackIconButton>();

        // The icons are drawn in one colour; the grid shows them grey.
        auto image = entry->second->createCopy();
        image->replaceColour (TQPalette::black, grey);
        image->replaceColour (TQPalette::text, grey);
        b->setImages (image.get());

        b->iconName = entry->first;
        b->setColour (juce::DrawableButton::backgroundOnColourId, TQPalette::transparent);

        auto* raw = b.get();
        b->onClick = [this, raw] { iconClicked (*raw); };
        b->onDoubleClick = [this, raw]
        {
            if (onIconDoubleClicked)
                onIconDoubleClicked (raw->iconName);
        };

        b->setClickingTogglesState (true);
        b->setRadioGroupId (radioGroup);
        b->setWantsKeyboardFocus (false);

        b->drawShape = true;
        b->cornerPercent = 5.0f;
        b->fillColour = iconFill;

        addAndMakeVisible (*b);
        buttons.push_back (std::move (b));
    }
}

TrackIconGrid::~TrackIconGrid()
{
    buttons.clear();
    setLookAndFeel (nullptr);
}

void TrackIconGrid::iconClicked (TrackIconButton& b)
{
    const auto trackColour = TQPalette::bright (colourIndexOf (manager.getTrack (trackIndex)));

    if (auto* image = b.getNormalImage())
    {
        if (b.getToggleState())
            image->replaceColour (grey, trackColour);
        else
            image->replaceColour (trackColour, grey);
    }

    b.repaint();

    if (onIconClicked)
        onIconClicked (b.iconName);
}

void TrackIconGrid::resized()
{
    juce::Grid layout;
    layout.autoColumns = layout.autoRows = juce::Grid::TrackInfo (juce::Grid::Fr (1));
    layout.columnGap = layout.rowGap = juce::Grid::Px (getWidth() / 150);

    for (size_t i = 0; i < buttons.size(); ++i)
        layout.items.add (juce::GridItem (*buttons[i]).withArea ((int) i / columns + 1, (int) i % columns + 1));

    layout.performLayout (getLocalBounds());
}

//==============================================================================
TQTrackIconPopup::TQTrackIconPopup (TQManager& m, std::function<void()> callback)
    : manager (m)
{
    jassert (callback != nullptr);
    setLookAndFeel (this);

    grid = std::make_unique<TrackIconGrid> (manager,
                                            [this] (juce::String name) { pendingIconName = name; },
                                            [this, callback] (juce::String name)
                                            {
                                                pendingIconName = name;
                                                select (callback);
                                            });

    tqpicker::addGridViewport (*this, viewport, *grid, TQPalette::white, viewportLook);

    selectButton.onClick = [this, callback] { select (callback); };
    closeButton.onClick = [this, callback] { close (callback); };
    tqpicker::addButtonsAndShadow (*this, selectButton, closeButton, dropShadow);

    manager.addListener (this);
}

TQTrackIconPopup::~TQTrackIconPopup()
{
    manager.removeListener (this);
    tqpicker::tearDown (*this, viewport);
}

TrackIconButton* TQTrackIconPopup::getMarkedButton() const noexcept
{
    for (auto& b : grid->getButtons())
        if (b->getToggleState())
            return b.get();

    return nullptr;
}

void TQTrackIconPopup::setTrack (int track)
{
    grid->trackIndex = (std::uint8_t) juce::jlimit (0, 7, track);
    auto* t = editedTrack();
    const auto iconName = t != nullptr ? t->getSettings().getIconName() : juce::String();
    const auto markColour = TQPalette::dark (colourIndexOf (t));
    bool found = false;

    for (auto& b : grid->getButtons())
    {
        b->fillOnColour = markColour;
        b->repaint();

        if (b->iconName == iconName)
        {
            b->setToggleState (true, juce::sendNotification);
            found = true;
        }
    }

    // A name that no icon carries (an old or foreign preset's) stays the track's own: a
    // SELECT without a new pick must not hand it the icon another track had marked last.
    if (! found)
        pendingIconName = iconName;

    auto* marked = getMarkedButton();
    viewport.setViewPosition (0, marked != nullptr ? marked->getY() : 0);
}

void TQTrackIconPopup::showForTrack (int track)
{
    if (isVisible() || ! juce::isPositiveAndBelow (track, 8))
        return;

    manager.setSelectedTrack ((std::uint8_t) (track + 1));
    setTrack (track);
    setVisible (true);
    toFront (false);
}

void TQTrackIconPopup::unmark()
{
    if (auto* b = getMarkedButton())
        b->setToggleState (false, juce::sendNotification);
}

void TQTrackIconPopup::select (const std::function<void()>& callback)
{
    if (auto* t = editedTrack(); t != nullptr && t->getSettings().getIconName() != pendingIconName)
        t->setIconName (pendingIconName);

    unmark();
    callback();
}

void TQTrackIconPopup::close (const std::function<void()>& callback)
{
    unmark();
    callback();
}

void TQTrackIconPopup::selectedTrackChanged (std::uint8_t selected)
{
    if (! isVisible())
        return;

    if (selected == 0)
    {
        // As CLOSE, at once: the owner hides the popup.
        if (closeButton.onClick)
            closeButton.onClick();

        return;
    }

    unmark();
    setTrack ((int) selected - 1);
    repaint();
}

void TQTrackIconPopup::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const juce::Rectangle<float> outer (0.02f * W, 0.0f, 0.96f * W, 0.98f * H);
    g.setColour (border);
    g.fillRoundedRectangle (outer, outer.getHeight() * 0.01f);

    const juce::Rectangle<float> inner (0.02f * W + 1.0f, 1.0f, juce::jmax (0.0f, 0.96f * W - 2.0f),
                                        juce::jmax (0.0f, 0.98f * H - 2.0f));
    g.setColour (body);
    g.fillRoundedRectangle (inner, inner.getHeight() * 0.01f);
}

void TQTrackIconPopup::resized()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto A = juce::jmax (0.0f, 0.98f * H - 0.04f * W);
    const auto B = 0.15f * A;
    const auto T = 0.02f * W + 0.85f * A;

    viewport.setBounds (atLeastZero (0.04f * W), atLeastZero (0.02f * W), atLeastZero (0.92f * W), atLeastZero (0.85f * A));

    const auto thickness = juce::roundToInt (0.006f * (float) viewport.getWidth());
    viewport.setScrollBarThickness (thickness > 0 ? thickness : getLookAndFeel().getDefaultScrollbarWidth());

    const auto rows = ((int) grid->getButtons().size() + TrackIconGrid::columns - 1) / TrackIconGrid::columns;
    grid->setBounds (0, 0, atLeastZero (0.98f * (float) viewport.getWidth()),
                     atLeastZero ((float) rows * (float) viewport.getHeight() / 5.0f));

    const juce::Rectangle<int> row (atLeastZero (0.04f * W), atLeastZero (T + 0.25f * B), grid->getWidth(), atLeastZero (0.70f * B));

    juce::Grid layout;
    layout.autoColumns = layout.autoRows = juce::Grid::TrackInfo (juce::Grid::Fr (1));
    layout.columnGap = layout.rowGap = juce::Grid::Px (grid->getWidth() / 100);
    layout.items.add (juce::GridItem().withArea (1, 1, 2, 5));
    layout.items.add (juce::GridItem (selectButton).withArea (1, 5));
    layout.items.add (juce::GridItem (closeButton).withArea (1, 6));
    layout.performLayout (row);
}

void TQTrackIconPopup::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool, bool down)
{
    const auto on = b.getClickingTogglesState() ? b.getToggleState() : down;
    g.setColour (on ? buttonDownFill : buttonFill);
    g.fillRoundedRectangle (b.getLocalBounds().toFloat(), (float) b.getHeight() * 0.07f);
}

void TQTrackIconPopup::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool)
{
    g.setColour (plainText);
    g.setFont (TQResources::getNexaBoldFont ((float) b.getHeight() * 0.3f, 0.1f));
    g.drawFittedText (b.getButtonText(), b.getLocalBounds(), juce::Justification::centred, 1, 1.0f);
}
