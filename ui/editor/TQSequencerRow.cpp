/*
 * Builds the controls beside one sequencer row as children of the panel and keeps them in step
 * with the track at a fixed index. A click goes out through a button's onClick to that track, or
 * to the manager for selecting and clearing; solo, mute and lock changes are wrapped in
 * startAction and endAction. State comes back through the show methods, which set toggles without
 * notification so that a refresh does not count as a click. showIcon and showColour both depend on
 * the colour the icon is currently drawn in, so their order matters.
 */
#include "TQSequencerRow.h"

#include "TQDefaultLAF.h"
#include "TQManager.h"
#include "TQResources.h"
#include "TQTrackView.h"

namespace
{
const juce::Colour selectorNormal = TQPalette::gradientTop, selectorDown = TQPalette::textBox;

/** A copy of a track icon drawn in one colour. The icons of the registry are one-colour
    shapes, black or the light interface grey; both become the colour. */
std::unique_ptr<juce::Drawable> tintedTrackIcon (const juce::String& name, int trackIndex, juce::Colour colour)
{
    const auto* icon = TQResources::getTrackIcon (name, trackIndex);

    // With no icon the result is empty, and both callers then leave the track button's images as
    // they are.
    if (icon == nullptr)
        return {};

    auto copy = icon->createCopy();
    copy->replaceColour (juce::Colours::black, colour);
    copy->replaceColour (TQPalette::text, colour);
    return copy;
}
} // namespace

TQSequencerRow::TQSequencerRow (juce::Component& panel, TQManager& m, int j, TQTrackView& view,
                                std::function<void()> openIconPicker)
    : index (j), manager (m)
{
    const auto selected = manager.getSelectedTrack();
    const auto number = juce::String (j + 1);
    const auto& set = track().getSettings();
    const auto clear = juce::Colours::transparentBlack;

    soloButton = std::make_unique<juce::TextButton> ("S");
    soloButton->setTooltip ("Solo Track");
    soloButton->setLookAndFeel (&soloLook);
    soloButton->setClickingTogglesState (true);
    soloButton->setToggleState (set.isSolo(), juce::dontSendNotification);
    soloButton->setComponentID ("Track Solo " + number);
    soloButton->onClick = [this]
    {
        auto& actions = manager.getActionManager();
        actions.startAction();
        track().setSolo (soloButton->getToggleState());
        actions.endAction();
    };
    panel.addAndMakeVisible (*soloButton);

    muteButton = std::make_unique<juce::TextButton> ("M");
    muteButton->setTooltip ("Mute Track");
    muteButton->setLookAndFeel (&muteLook);
    muteButton->setClickingTogglesState (true);
    muteButton->setToggleState (set.isMuted(), juce::dontSendNotification);
    muteButton->setComponentID ("Track Mute " + number);
    muteButton->onClick = [this] { setMute (muteButton->getToggleState()); };
    panel.addAndMakeVisible (*muteButton);

    clearButton = std::make_unique<TQDrawableButton> (clear);
    clearButton->imageMarginPercent = 20.0f;
    clearButton->setIcons ("clear_off", "clear_on");
    clearButton->backgroundColour = TQPalette::buttonFill;
    clearButton->setTooltip ("Clear Track");
    clearButton->setComponentID ("Erase Track " + number);
    clearButton->onClick = [this] { manager.getControlsManager().eraseTrack ((std::uint8_t) index); };
    panel.addAndMakeVisible (*clearButton);

    swapHandle = std::make_unique<TQDragSwapButton> (view, (std::uint8_t) j, true);
    swapHandle->setTooltip ("Swap Track");
    panel.addAndMakeVisible (*swapHandle);

    copyHandle = std::make_unique<TQDragSwapButton> (view, (std::uint8_t) j, false);
    copyHandle->setTooltip ("Copy Track");
    panel.addAndMakeVisible (*copyHandle);

    lockButton = std::make_unique<TQDrawableButton> (clear);
    lockButton->imageMarginPercent = 25.0f;
    lockButton->setTooltip ("Lock Track");
    lockButton->setClickingTogglesState (true);
    lockButton->setToggleState (set.isTrackLocked(), juce::dontSendNotification);
    lockButton->setIcons ("lockinactive", {}, "locktrackactive");
    lockButton->backgroundColour = TQPalette::buttonFill;
    lockButton->backgroundDownColour = TQPalette::lockedFill;
    lockButton->backgroundOnColour = TQPalette::lockedFill;
    lockButton->setComponentID ("Lock Track " + number);
    lockButton->onClick = [this] { setLock (lockButton->getToggleState()); };
    panel.addAndMakeVisible (*lockButton);

    trackButton = std::make_unique<TQDrawableButton> (clear);
    trackButton->setClickingTogglesState (true);
    // JUCE treats group 0 as no group. While one track is selected, the shared group keeps the lit
    // button on when it is clicked again and turns it off when another is clicked; with all tracks
    // selected, no track button is lit.
    trackButton->setRadioGroupId (selected != 0 ? radioGroup : 0, juce::dontSendNotification);
    trackButton->setToggleState (selected == j + 1, juce::dontSendNotification);
    trackButton->backgroundColour = TQPalette::buttonFill;
    trackButton->imageMarginPercent = 27.0f;
    // The click fires on the press, so holding an unselected track first selects it, and the
    // picker follows after the 500 ms delay.
    trackButton->setTriggeredOnMouseDown (true);
    trackButton->longPressDelayMs = 500;
    trackButton->enableLongPress();
    // This has to be a copy made before the same callback is moved into the selector below.
    trackButton->onLongPress = openIconPicker;
    trackButton->setComponentID ("Select Track " + number);
    trackButton->onClick = [this]
    {
        if (manager.getSelectedTrack() != index + 1)
            manager.setSelectedTrack ((std::uint8_t) (index + 1));
    };

    if (auto copy = tintedTrackIcon (set.getIconName(), j, TQPalette::bright (set.getColourIndex())))
        trackButton->setImages (copy.get());

    trackButton->backgroundOnColour = TQPalette::midDark (set.getColourIndex());
    panel.addAndMakeVisible (*trackButton);

    iconSelector = std::make_unique<juce::ShapeButton> ("icon_selector_" + juce::String (j), selectorNormal,
                                                        selectorNormal, selectorDown);
    iconSelector->setAlwaysOnTop (true);
    iconSelector->onClick = std::move (openIconPicker);
    panel.addAndMakeVisible (*iconSelector);

    meter = std::make_unique<TQVolumeMeterView> (manager, (std::uint8_t) j, false);
    panel.addAndMakeVisible (*meter);
}

TQSequencerRow::~TQSequencerRow()
{
    // The looks are members of the row, so the buttons let go of them first; JUCE asserts if a
    // look-and-feel dies while a component still uses it.
    soloButton->setLookAndFeel (nullptr);
    muteButton->setLookAndFeel (nullptr);
}

// Looks the track up on each call, so after a swap the row acts on the track now at its index. The
// index must name an existing track, as the pointer is dereferenced directly.
TQTrack& TQSequencerRow::track() const
{
    return *manager.getTrack (index);
}

void TQSequencerRow::setMute (bool on)
{
    auto& t = track();
    auto& actions = manager.getActionManager();
    actions.startAction();

    // A state the track already has is not written again, but the action is still opened and
    // closed as a pair.
    if (on != t.getSettings().isMuted())
        t.setMute (on);

    actions.endAction();
}

void TQSequencerRow::setLock (bool on)
{
    auto& t = track();
    auto& actions = manager.getActionManager();
    actions.startAction();

    if (on != t.getSettings().isTrackLocked())
        t.setLockTrack (on);

    actions.endAction();
}

void TQSequencerRow::showTrackFlags()
{
    const auto& set = track().getSettings();
    soloButton->setToggleState (set.isSolo(), juce::dontSendNotification);
    muteButton->setToggleState (set.isMuted(), juce::dontSendNotification);
    lockButton->setToggleState (set.isTrackLocked(), juce::dontSendNotification);
}

void TQSequencerRow::setView (TQTrackView& view)
{
    swapHandle->setRow (view);
    copyHandle->setRow (view);
}

// Selection counts tracks from 1 and the index from 0: the row at index 3 lights up for 4, and no
// row does for 0.
void TQSequencerRow::showSelection (std::uint8_t selected)
{
    const bool isSelected = selected != 0 && index + 1 == selected;
    trackButton->setRadioGroupId (selected != 0 ? radioGroup : 0, juce::dontSendNotification);
    trackButton->setToggleState (isSelected, juce::dontSendNotification);
    setIconSelectorColours (isSelected);
}

void TQSequencerRow::showIcon()
{
    // Drawn in the first track colour, which showColour then turns into the track's own.
    auto& t = track();

    if (auto copy = tintedTrackIcon (t.getSettings().getIconName(), index, TQPalette::bright (0)))
        trackButton->setImages (copy.get());
}

// replaceColour only touches parts in exactly the given colour, so previous must be the index the
// icon is drawn in now: 0 straight after showIcon, otherwise the track's index before the change.
// With another index the icon would keep its old colour.
void TQSequencerRow::showColour (std::uint8_t previous, bool isSelected)
{
    const auto current = track().getSettings().getColourIndex();

    if (auto* image = trackButton->getNormalImage())
        image->replaceColour (TQPalette::bright (previous), TQPalette::bright (current));

    trackButton->backgroundOnColour = TQPalette::dark (current);
    trackButton->repaint();

    // An unselected triangle has fixed colours, so a change of the track's colour does not reach
    // it.
    if (isSelected)
        setIconSelectorColours (true);
}

void TQSequencerRow::setIconSelectorColours (bool selected)
{
    auto& b = *iconSelector;

    if (selected)
    {
        const auto ci = track().getSettings().getColourIndex();
        const auto bright = TQPalette::bright (ci);
        b.setColours (bright, bright, TQPalette::dark (ci).darker (0.4f));
    }
    else
    {
        b.setColours (selectorNormal, selectorNormal, selectorDown);
    }
}

// The panel has to place the track button before this call, because the selector is positioned
// from its bounds. The grids fill row by row, so the order of their items decides which button
// stands over which.
void TQSequencerRow::layOut (juce::Rectangle<int> soloMuteCell, juce::Rectangle<int> sideCell, int margin)
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;

    auto makeGrid = []
    {
        juce::Grid g;
        g.columnGap = juce::Grid::Px (1);
        g.rowGap = juce::Grid::Px (1);
        return g;
    };

    auto soloMute = makeGrid();
    soloMute.templateColumns = { Track (Fr (1)) };
    soloMute.autoRows = Track (Fr (1));
    soloMute.items = { juce::GridItem (*soloButton), juce::GridItem (*muteButton) };
    soloMute.performLayout (soloMuteCell);

    auto side = makeGrid();
    side.templateColumns = { Track (Fr (1)), Track (Fr (1)) };
    side.autoRows = Track (Fr (1));
    side.items = { juce::GridItem (*clearButton), juce::GridItem (*lockButton),
                   juce::GridItem (*swapHandle), juce::GridItem (*copyHandle) };
    side.performLayout (sideCell);

    // The selector: a triangle in the track button's lower right corner, a sixth of its size.
    const auto b = trackButton->getBounds();
    // A 120 by 90 button at the origin with margin 3 gives a 20 by 15 box from (97, 72) to (117,
    // 87). The division is in whole pixels, so a side shorter than 6 gives a size of 0.
    const auto w6 = juce::jmin (b.getWidth(), b.getWidth() / 6), h6 = juce::jmin (b.getHeight(), b.getHeight() / 6);
    const juce::Rectangle<float> box ((float) (b.getRight() - w6 - margin), (float) (b.getBottom() - h6 - margin), (float) w6, (float) h6);

    juce::Path triangle;
    triangle.addTriangle (box.getBottomLeft(), box.getTopRight(), box.getBottomRight());
    iconSelector->setBounds (box.toNearestInt());
    // setShape resizes the button to the path but does not move it, so setBounds above has to
    // supply the position.
    iconSelector->setShape (triangle, true, true, false);
}
