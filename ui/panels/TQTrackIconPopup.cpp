/*
 * Builds a grid of icon buttons from a registry and lets the user mark one for a track. A change
 * of mark reaches TrackIconGrid::iconClicked, which recolours the icon and passes its name on to
 * the popup's pendingIconName; select writes that name to the track, while close leaves the track
 * alone. Both clear the mark before they run the owner's callback. The grid's trackIndex is shared
 * state: it decides the marking colours and which track select writes to.
 */
#include "TQTrackIconPopup.h"

#include "TQDefaultLAF.h"
#include "TQPalette.h"
#include "TQResources.h"
#include "TQTrack.h"

#include <algorithm>

namespace
{
const juce::Colour grey { TrackIconGrid::greyIcon };
const juce::Colour iconFill { TQPalette::textBox };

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
    // Sorts pointers to the registry's entries, which avoids copying names and drawables; they are
    // used only inside this constructor.
    std::vector<const TQResources::DrawableMap::value_type*> entries;
    entries.reserve (registry.size());

    for (auto& entry : registry)
        if (entry.second != nullptr)
            entries.push_back (&entry);

    // The natural comparison puts "icon 2" before "icon 10".
    std::sort (entries.begin(), entries.end(), [] (auto* a, auto* b) { return a->first.compareNatural (b->first) < 0; });

    buttons.reserve (entries.size());

    for (auto* entry : entries)
    {
        auto b = std::make_unique<TrackIconButton>();

        // The icons are drawn in one colour; the grid shows them grey.
        auto image = entry->second->createCopy();
        // Works on a copy, so the registry's drawable keeps its colours. Both source colours
        // become the same grey, which leaves iconClicked a single colour to look for.
        image->replaceColour (TQPalette::black, grey);
        image->replaceColour (TQPalette::text, grey);
        b->setImages (image.get());

        b->iconName = entry->first;
        b->setColour (juce::DrawableButton::backgroundOnColourId, TQPalette::transparent);

        // The unique_ptr is moved into buttons below, but the button itself stays where it is, so
        // the lambdas can hold its bare pointer.
        auto* raw = b.get();
        b->onClick = [this, raw] { iconClicked (*raw); };
        b->onDoubleClick = [this, raw]
        {
            if (onIconDoubleClicked)
                onIconDoubleClicked (raw->iconName);
        };

        b->setClickingTogglesState (true);
        // The shared group id makes marking one icon unmark the one marked before.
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
    // The grid is its own look and feel, and the buttons inherit it, so they go first and the link
    // is cut while that base still exists.
    buttons.clear();
    setLookAndFeel (nullptr);
}

void TrackIconGrid::iconClicked (TrackIconButton& b)
{
    // Runs for the icon that loses its mark as well as for the one that gains it, the loser first,
    // so the last name passed on is the marked icon's. The colour swap finds exact matches only:
    // to turn an icon grey again, trackIndex must still be the track it was coloured for.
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

    // Grid lines count from 1: button 15 gets row 15 / 14 + 1 = 2 and column 15 % 14 + 1 = 2.
    for (size_t i = 0; i < buttons.size(); ++i)
        layout.items.add (juce::GridItem (*buttons[i]).withArea ((int) i / columns + 1, (int) i % columns + 1));

    layout.performLayout (getLocalBounds());
}

//==============================================================================
TQTrackIconPopup::TQTrackIconPopup (TQManager& m, std::function<void()> callback)
    : TQPickerPopup ({ TQPalette::borderLine, TQPalette::white, TQPalette::gradientTop, 0.006f, 0.25f, 0.70f }),
      manager (m)
{
    jassert (callback != nullptr);

    grid = std::make_unique<TrackIconGrid> (manager,
                                            [this] (juce::String name) { pendingIconName = name; },
                                            [this, callback] (juce::String name)
                                            {
                                                pendingIconName = name;
                                                select (callback);
                                            });

    selectButton.onClick = [this, callback] { select (callback); };
    closeButton.onClick = [this, callback] { close (callback); };
    showGrid (*grid);

    manager.addListener (this);
}

TQTrackIconPopup::~TQTrackIconPopup()
{
    manager.removeListener (this);
}

float TQTrackIconPopup::gridHeight (float windowHeight) const
{
    // Rounds up to whole rows: 30 icons give (30 + 13) / 14 = 3 rows, each a fifth of the window's
    // height.
    const auto rows = ((int) grid->getButtons().size() + TrackIconGrid::columns - 1) / TrackIconGrid::columns;
    return (float) rows * windowHeight / 5.0f;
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
    // Set before any button is toggled, because iconClicked takes its colour from this track.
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
            // The notification is needed: it makes iconClicked colour the icon and store its name
            // as pending. A button that is already marked sends none, so an old mark has to be
            // cleared before this method runs.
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

    // Selects while the popup is still hidden, so a selectedTrackChanged that arrives during this
    // call returns at once and leaves the marking to setTrack.
    manager.setSelectedTrack ((std::uint8_t) (track + 1));
    setTrack (track);
    setVisible (true);
    toFront (false);
}

void TQTrackIconPopup::unmark()
{
    // Notifies so that iconClicked turns the icon grey again; a silent change would leave it in
    // the track's colour.
    if (auto* b = getMarkedButton())
        b->setToggleState (false, juce::sendNotification);
}

void TQTrackIconPopup::select (const std::function<void()>& callback)
{
    // A name equal to the track's own is not written again, so SELECT without a new pick makes no
    // change.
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

    // Clears the mark while trackIndex still names the old track. After setTrack, iconClicked
    // would search for the new track's colour and could leave the old icon coloured.
    unmark();
    setTrack ((int) selected - 1);
    repaint();
}
