/*
 * Shows the pitch scales as a grid of radio buttons and tries each clicked scale on a track before
 * it is kept. A click travels from ScaleButton through the ScaleGrid callback to scaleClicked(),
 * which writes the scale straight to the preview track and remembers the one it replaced. select()
 * then writes the pending scale to the selected track or to all eight, while close() restores the
 * remembered scales; both finish with the owner's callback. updateSelection() starts a round by
 * forgetting earlier previews and rereading the current scale.
 */
#include "TQScalePopup.h"

#include "TQManager.h"
#include "TQPalette.h"
#include "TQResources.h"
#include "TQTrack.h"
#include "TQScales.h"

namespace
{
const juce::Colour buttonFill { TQPalette::textBox };
const juce::Colour scaleOnFill { 0xff45303f };
const juce::Colour scaleOnText { TQPalette::accentRed };
const juce::Colour plainText { TQPalette::text };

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
} // namespace

//==============================================================================
void showWithFade (juce::Component* c)
{
    // A visible component that is only partly opaque passes this test, so its fade starts again
    // from zero.
    if (c == nullptr || (c->isVisible() && c->getAlpha() == 1.0f))
        return;

    // Alpha drops to zero before the component is shown, so it never appears at full opacity
    // first. The animation targets the component's own bounds, so only the alpha changes.
    c->setAlpha (0.0f);
    c->setVisible (true);
    juce::Desktop::getInstance().getAnimator().animateComponent (c, c->getBounds(), 1.0f, fadeMs, false, 1.0, 1.0);
}

//==============================================================================
void ScaleButton::mouseUp (const juce::MouseEvent& e)
{
    // For a button 50 pixels high the limit is 5: a release 5 pixels from the press still clicks,
    // one 6 pixels away does not.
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
    // The grid is its own look and feel, which the buttons inherit as its children.
    setLookAndFeel (this);

    for (int p = 0; p < numScales; ++p)
    {
        auto& b = buttons[(size_t) p];
        const auto id = TQScales::scaleTable[(size_t) p].id;
        b.setButtonText (TQScales::scaleTable[(size_t) p].name);
        b.setClickingTogglesState (true);
        b.setRadioGroupId (radioGroup);
        b.setWantsKeyboardFocus (false);

        // A radio group also sends a click for the button it switches off, so the toggle check
        // lets through just the newly chosen scale.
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
    // The link must go before the LookAndFeel base is destroyed, since the Component base outlives
    // it.
    setLookAndFeel (nullptr);
}

// Swaps places among records 1 to 3 only, so every record still has a cell of its own.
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
        // Grid areas count from 1. Record 1 goes to cell 3, which is row 1, column 4; record 13
        // keeps cell 13, which is row 3, column 2.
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
    : TQPickerPopup ({ TQPalette::transparent, TQPalette::brightText, TQPalette::gradientBottom, 0.005f, 0.38f, 0.44f }),
      manager (m)
{
    jassert (callback != nullptr);
    scaleBeforePreview.fill (-1);

    // The double click ignores its id and keeps pendingScaleId, which the clicks it consists of
    // have already set through scaleClicked().
    grid = std::make_unique<ScaleGrid> (manager,
                                        [this] (unsigned short id) { scaleClicked (id); },
                                        [this, callback] (unsigned short) { select (callback); });

    selectButton.onClick = [this, callback] { select (callback); };
    closeButton.onClick = [this, callback] { close (callback); };
    showGrid (*grid);
}

TQScalePopup::~TQScalePopup() = default;

int TQScalePopup::getPreviewTrack() const noexcept
{
    // The selection counts from 1, with 0 for all tracks, while track indices count from 0:
    // selection 3 gives index 2, and both 0 and 1 give index 0.
    return juce::jmax ((int) manager.getSelectedTrack() - 1, 0);
}

std::uint16_t TQScalePopup::scaleOf (int track) const
{
    auto* t = manager.getTrack (track);
    return t != nullptr ? t->getDice().getPitchScale().id : 0;
}

void TQScalePopup::setScale (int track, std::uint16_t id)
{
    if (auto* t = manager.getTrack (track))
        t->getDice().setPitchScaleId (id);
}

void TQScalePopup::updateSelection()
{
    scaleBeforePreview.fill (-1);
    // With both ids equal, SELECT without a click writes nothing when a single track is selected.
    savedScaleId = pendingScaleId = scaleOf (getPreviewTrack());

    for (int p = 0; p < ScaleGrid::numScales; ++p)
    {
        if (TQScales::scaleTable[(size_t) p].id == savedScaleId)
        {
            // No notification is sent, as it would run scaleClicked() and record a preview nobody
            // made.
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

    // Only the first preview on a track is recorded. If the track had scale 5 and the user clicks
    // 9 and then 12, the slot still holds 5. The read must come before setScale() overwrites it.
    if (scaleBeforePreview[(size_t) track] < 0)
        scaleBeforePreview[(size_t) track] = scaleOf (track);

    setScale (track, id);
}

// Takes the index of a track to leave alone, or -1 to restore all that were previewed. The slots
// are cleared afterwards, so a second call changes nothing.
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

    // With all tracks selected the scale is written even if unchanged, because savedScaleId
    // reflects just the first track and the others may differ.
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
