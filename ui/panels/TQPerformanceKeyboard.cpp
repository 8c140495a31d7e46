/*
 * Draws the performance keys and turns mouse actions on them into notes or snapshot commands. Keys
 * below firstSnapshotKey cue or solo tracks and go to the base class as notes; the keys from there
 * on stand for snapshot slots, and the current snapshot action decides what a press or drag does.
 * Painting reads cached slot flags, queued presses and row octaves, which the listener callbacks
 * and the timer refresh. A change to the data behind a key therefore needs both a cache refresh
 * and a repaint.
 */
#include "TQPerformanceKeyboard.h"

#include "TQPalette.h"
#include "TQResources.h"

const juce::Colour TQPerformanceKeyboard::baseColour { TQPalette::gradientBottom };
const juce::Colour TQPerformanceKeyboard::blackSnapshotColour { TQPalette::buttonFill };
const juce::Colour TQPerformanceKeyboard::mouseOverColour { 0xff616482 };
const juce::Colour TQPerformanceKeyboard::captionColour { TQPalette::gradientBottom };
const juce::Colour TQPerformanceKeyboard::rimColour { TQPalette::background };
const juce::Colour TQPerformanceKeyboard::savedSnapshotColour { 0xff898972 };
const juce::Colour TQPerformanceKeyboard::generatedSnapshotColour { 0xff8c5a73 };
const juce::Colour TQPerformanceKeyboard::savedBarColour { 0xffaec867 };
const juce::Colour TQPerformanceKeyboard::generatedBarColour { TQPalette::accentRed };
const juce::Colour TQPerformanceKeyboard::blinkColour { TQPalette::greyText };
const juce::Colour TQPerformanceKeyboard::textColour { TQPalette::text };

namespace
{
constexpr float kerning = 0.1f;

// Gives a percentage of a length, so the layout scales with the component: pc (200, 3) is 6.
float pc (float length, float percent) noexcept   { return length * percent / 100.0f; }

bool isBlack (int key) noexcept   { return juce::MidiMessage::isMidiNoteBlack (key); }

juce::Colour trackTable (const std::array<std::uint32_t, 10>& table, int colourIndex) noexcept
{
    // A colour index outside 0 to 9 falls back to the first entry instead of reading past the
    // table.
    return juce::Colour (table[(size_t) (juce::isPositiveAndBelow (colourIndex, 10) ? colourIndex : 0)]);
}

/** A rectangle rounded at its two bottom corners only. */
juce::Path bottomRounded (juce::Rectangle<float> r, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), corner, corner, false, false, true, true);
    return p;
}

const char* const sharpNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
} // namespace

TQPerformanceKeyboard::TQPerformanceKeyboard (TQManager& m, tqk::Animator& a)
    : juce::MidiKeyboardComponent (m.getPerformanceManager().getKeyboardState(), horizontalKeyboard),
      manager (m),
      playhead (m.getPlayhead()),
      flags (m.getPerformanceManager().getFlags()),
      actionManager (m.getActionManager()),
      performanceManager (m.getPerformanceManager()),
      midiManager (m.getMidiManager()),
      animator (a)
{
    setAvailableRange (0, TQPerformanceManager::numKeys - 1);
    setVelocity (1.0f, false);
    setScrollButtonsVisible (false);
    setWantsKeyboardFocus (false);
    // Removes the base class's computer key mappings, so typing plays no notes.
    clearKeyMappings();

    // The key drawing below is done by the overrides, so the base class's own fills, shadow and
    // separators are made invisible.
    setColour (whiteNoteColourId, TQPalette::transparent);
    setColour (mouseOverKeyOverlayColourId, mouseOverColour);
    setColour (shadowColourId, TQPalette::transparent);
    setColour (keySeparatorLineColourId, TQPalette::transparent);

    // Zero alpha marks a slot that is not blinking; both the drawing and the fade test for it.
    for (auto& c : blinkColours)
        c = TQPalette::transparent;

    // The caches are filled here because the callbacks only report later changes; without this the
    // first paint would show default values.
    refreshAllSlots();
    queuedPresses = performanceManager.getQueuedPresses();
    refreshRowOctaves();

    for (auto& track : manager.getTracks())
        track->addListener (this);

    playhead.addListener (this);

    // The flags may be null, so each use of them is guarded, here and in the destructor.
    if (flags != nullptr)
        flags->addFlagListener (this);

    manager.addListener (this);
    actionManager.addListener (this);
    performanceManager.addListener (this);
}

TQPerformanceKeyboard::~TQPerformanceKeyboard()
{
    // Each registration of the constructor is undone, since the sources would otherwise keep
    // calling a deleted component.
    playhead.removeListener (this);

    if (flags != nullptr)
        flags->removeFlagListener (this);

    manager.removeListener (this);
    actionManager.removeListener (this);
    performanceManager.removeListener (this);

    for (auto& track : manager.getTracks())
        track->removeListener (this);
}

//==============================================================================
void TQPerformanceKeyboard::resized()
{
    // Keys start at the left edge with the width the panel sets; the base layout (scrolling)
    // never runs.
    captionHeight = (int) pc ((float) getHeight(), 27.3f);
}

void TQPerformanceKeyboard::paint (juce::Graphics& g)
{
    // The keys come first, because the caption strip is painted over their upper ends.
    juce::MidiKeyboardComponent::paint (g);

    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto c = juce::jmin (H, (float) captionHeight);

    if (W <= 0.0f || c <= 0.0f)
        return;

    g.setColour (captionColour);
    g.fillRoundedRectangle (0.0f, 0.0f, W, c, pc (H, 3.0f));

    // The zones take a quarter, a quarter and the rest: a width of 800 gives 200, 200 and 400.
    // Each is limited to what is left.
    const auto z1 = juce::jmin (W, pc (W, 25.0f));
    const auto z2 = juce::jmin (W - z1, pc (W, 25.0f));
    const auto z3 = juce::jmax (0.0f, W - z1 - z2);

    g.setColour (rimColour);
    // A hairline half a pixel wide, centred on each zone border and kept 5% of the height away
    // from the strip's top and bottom.
    for (auto x : { z1, z1 + z2 })
        g.fillRect (juce::Rectangle<float> (x - 0.25f, pc (H, 5.0f), 0.5f, juce::jmax (0.0f, c - 2.0f * pc (H, 5.0f))));

    struct Zone { juce::Rectangle<float> content; const char* icon; const char* caption; };
    const Zone zones[] = {
        { { 0.0f, 0.0f, juce::jmax (0.0f, z1 - 0.6f), c }, "soundwave_off", "SOUNDS" },
        { { z1 + 0.6f, 0.0f, juce::jmax (0.0f, z2 - 1.2f), c }, "sequencers_performance", "SEQUENCERS" },
        { { z1 + z2 + 0.6f, 0.0f, juce::jmax (0.0f, z3 - 0.6f), c }, "performance_snapshot", "REMIXES" },
    };

    g.setFont (TQResources::getWavehausBoldFont (pc (c, 35.0f), kerning));

    for (auto& zone : zones)
    {
        auto content = zone.content;
        // The content rectangle is eaten from the left: first a margin, then the icon's box, and
        // the caption gets the remainder. The limits keep a narrow zone from going negative.
        content.removeFromLeft (juce::jmin (content.getWidth(), pc (c, 20.0f)));
        auto iconBox = content.removeFromLeft (juce::jmin (content.getWidth(), pc (c, 120.0f)));

        if (auto* icon = TQResources::getIcon (zone.icon))
            icon->drawWithin (g, iconBox.reduced (0.0f, pc (c, 30.0f)), juce::RectanglePlacement::centred, 1.0f);

        g.setColour (textColour);
        g.drawText (zone.caption, content, juce::Justification::centredLeft, true);
    }
}

//==============================================================================
int TQPerformanceKeyboard::trackNumberOfKey (int key) const noexcept
{
    // Keys 0 to 7 are the cue keys of tracks 1 to 8, and keys 12 to 20 are the solo keys 0 to 8,
    // where 0 means all tracks. So key 3 gives 4, key 15 gives 3, and key 9 belongs to no track
    // and gives -1.
    if (key >= 0 && key < 8)
        return key + 1;

    if (key >= 12 && key <= 20)
        return key - 12;

    return -1;
}

bool TQPerformanceKeyboard::isTrackKeyActive (int key) const noexcept
{
    // Expects a key for which trackNumberOfKey is not negative, as getKeyColour ensures; other
    // keys would turn into wrong flag indices.
    if (flags == nullptr)
        return false;

    if (key < 8)
        return flags->getPerformanceCue (key);

    // Solo flags are indexed from 0 for all tracks, so key 15 reads flag 3.
    if (key != TQPerformanceManager::allSequencersKey)
        return flags->getPerformanceSolo (key - 12);

    // The key for all sequencers is lit by its own solo flag or, failing that, by implication:
    // while playing outside performance mode with no cue and no solo set.
    if (flags->getPerformanceSolo (0))
        return true;

    if (playhead.isInPerformanceMode() || ! playhead.isPlaying())
        return false;

    for (int i = 0; i < 8; ++i)
        if (flags->getPerformanceCue (i))
            return false;

    for (int i = 0; i <= 8; ++i)
        if (flags->getPerformanceSolo (i))
            return false;

    return true;
}

juce::Colour TQPerformanceKeyboard::snapshotColour (int slot) const noexcept
{
    return getSlotView (slot).saved ? savedSnapshotColour : generatedSnapshotColour;
}

juce::Colour TQPerformanceKeyboard::getKeyColour (int key, bool isOver) const
{
    const auto base = key > firstSnapshotKey && isBlack (key) ? blackSnapshotColour : baseColour;

    if (key >= firstSnapshotKey && key < firstSnapshotKey + numSlots)
    {
        const int s = key - firstSnapshotKey;
        const auto action = performanceManager.getSnapshotAction();

        // The tests run in order of priority: a pending snapshot is drawn half transparent even if
        // it is also pressed or active.
        if (s == performanceManager.getPendingSnapshot())
            return snapshotColour (s).withAlpha ((std::uint8_t) 0x80);

        // Full colour goes to the slot held down with no action chosen, the active snapshot and,
        // only during playback, the current one.
        if ((action == TQSnapshotAction::none && s == (int) pressedSnapshotSlot)
            || s == performanceManager.getActiveSnapshot()
            || (playhead.isPlaying() && s == (int) currentSnapshot))
            return snapshotColour (s);

        // While a slot is held, the hover tint stays with that slot and ignores where the mouse
        // is.
        const bool under = pressedSnapshotSlot != noSlot ? s == (int) pressedSnapshotSlot : isOver;
        return under ? base.overlaidWith (mouseOverColour) : base;
    }

    const int n = trackNumberOfKey (key);

    if (n < 0)
        return base;

    // Red is for the key of all tracks, and for a track that can't be found; otherwise the track's
    // own colour replaces it.
    juce::Colour lit (TQPalette::accentRed);

    if (n > 0)
        if (auto* track = manager.getTrack (n - 1))
            lit = trackTable (TQPalette::trackColoursKeyboard, track->getSettings().getColourIndex());

    if (isTrackKeyActive (key))
        return lit;

    // Bit number key of the mask marks a queued press, shown at half opacity. The shift binds
    // tighter than the mask, and an active key has already returned its full colour.
    if ((queuedPresses >> key & 1u) != 0)
        return lit.withAlpha ((std::uint8_t) 0x80);

    return isOver ? base.overlaidWith (mouseOverColour) : base;
}

juce::String TQPerformanceKeyboard::getWhiteNoteText (int key)
{
    return getNoteName (key);
}

juce::String TQPerformanceKeyboard::getNoteName (int key) const
{
    // The letter comes from the key but the octave from its row of twelve. Key 14 lies in row 1
    // and is a "D"; if that row's octave is 5, the text is "D3". The double modulo keeps a
    // negative key inside the name table.
    const auto row = (size_t) juce::jlimit (0, 3, key / 12);
    return juce::String (sharpNames[((key % 12) + 12) % 12]) + juce::String ((int) rowOctaves[row] - 2);
}

void TQPerformanceKeyboard::refreshRowOctaves()
{
    std::array<std::uint8_t, 4> octaves {};

    for (std::uint8_t row = 0; row < 4; ++row)
        octaves[row] = midiManager.getPerformanceRow (row).octave;

    // This runs on every timer tick, so it repaints only when an octave really differs.
    if (octaves != rowOctaves)
    {
        rowOctaves = octaves;
        repaint();
    }
}

void TQPerformanceKeyboard::timerCallback()
{
    // The base class uses the same timer for its own key updates, so its handler has to be called
    // as well. The row octaves are polled here.
    juce::MidiKeyboardComponent::timerCallback();
    refreshRowOctaves();
}

void TQPerformanceKeyboard::drawWhiteNote (int key, juce::Graphics& g, juce::Rectangle<float> a, bool, bool isOver,
                                           juce::Colour, juce::Colour)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto corner = pc (H, 3.0f);
    // The face starts below the caption strip, so the key's upper end stays hidden under the
    // captions.
    const auto top = a.getY() + (float) captionHeight + 1.2f;
    juce::Rectangle<float> face (a.getX() + 0.6f, top, juce::jmax (0.0f, a.getWidth() - 1.2f),
                                 juce::jmax (0.0f, a.getBottom() - top));
    const bool black = isBlack (key);
    const bool snapshotKey = key >= firstSnapshotKey && key < firstSnapshotKey + numSlots;
    const int slot = key - firstSnapshotKey;

    auto colour = getKeyColour (key, isOver);

    // The blink lies over whatever colour the key has, and its falling alpha lets that colour come
    // back.
    if (snapshotKey && ! blinkColours[(size_t) slot].isTransparent())
        colour = colour.overlaidWith (blinkColours[(size_t) slot]);

    g.setColour (colour);

    if (black)
        g.fillPath (bottomRounded (face, corner));
    else
        g.fillRoundedRectangle (face, corner);

    // The bar along the bottom: the track's colour, or the snapshot's kind.
    const auto bar = face.removeFromBottom (juce::jmin (face.getHeight(), pc (H, 3.6f)));
    // The face has lost the bar's height by now, so the lock icon and the text below stay clear of
    // the bar.
    const int n = trackNumberOfKey (key);
    juce::Colour barColour (TQPalette::transparent);

    // Tracks 1 to 8 have a bar on both their cue and solo keys; the key for all sequencers has
    // none. A snapshot key has one only while its slot is valid.
    if (n > 0 && key != TQPerformanceManager::allSequencersKey)
    {
        if (auto* track = manager.getTrack (n - 1))
            barColour = trackTable (TQPalette::trackColours, track->getSettings().getColourIndex());
    }
    else if (snapshotKey && getSlotView (slot).valid)
    {
        barColour = getSlotView (slot).saved ? savedBarColour : generatedBarColour;
    }

    if (! barColour.isTransparent())
    {
        g.setColour (barColour);
        g.fillPath (bottomRounded (bar, corner));
    }

    if (snapshotKey && getSlotView (slot).locked)
    {
        // For a height of 100 this takes the lowest 25 of the face and trims 7 at both ends,
        // leaving the icon 11 high.
        auto box = face.withTop (face.getBottom() - juce::jmin (face.getHeight(), pc (H, 25.0f)));
        box = box.reduced (0.0f, pc (H, 7.0f));

        // In white: the keys' faces run from dark to the light olive of a saved snapshot.
        TQResources::drawIcon (g, TQResources::getIcon ("lockinactive"), box, juce::Colours::white,
                               juce::RectanglePlacement::xMid | juce::RectanglePlacement::yTop);

        // The lock takes the place of the text, so a locked C key shows no note name.
        return;
    }

    // The text below sits under the ends of the black keys, where a black key has no face;
    // drawBlackNote places its own number.
    if (black)
        return;

    const auto L = H * getBlackNoteLengthProportion();
    // The inner maximum keeps the area from turning upside down on a very low keyboard.
    auto textArea = juce::Rectangle<float>::leftTopRightBottom (face.getX(), L + pc (H, 1.0f), face.getRight(),
                                                               juce::jmax (L + pc (H, 1.0f), face.getBottom() - pc (H, 1.0f)));
    g.setColour (textColour);

    // Only the C keys carry a note name. On a track row it takes the upper half of the text area,
    // and removing that half moves the track number under it; on the snapshot rows the name has
    // the whole area.
    if (key % 12 == 0)
    {
        g.setFont (TQResources::getNexaBoldFont (pc (H, 8.0f), kerning));

        if (key < firstSnapshotKey)
        {
            const auto nameArea = textArea.removeFromTop (juce::jmin (textArea.getHeight(), textArea.getHeight() * 0.5f));
            g.drawText (getWhiteNoteText (key), nameArea, juce::Justification::centred, true);
        }
        else
        {
            g.drawText (getWhiteNoteText (key), textArea, juce::Justification::centred, true);
        }
    }

    if (n >= 0 && key < firstSnapshotKey)
    {
        g.setFont (TQResources::getWavehausBoldFont (pc (H, 9.0f), kerning));
        g.drawText (n == 0 ? juce::String ("ALL") : juce::String (n), textArea, juce::Justification::centred, true);
    }

    juce::ignoreUnused (W);
}

void TQPerformanceKeyboard::drawBlackNote (int key, juce::Graphics& g, juce::Rectangle<float> a, bool isDown, bool isOver,
                                           juce::Colour)
{
    const auto W = (float) getWidth(), H = (float) getHeight();

    // The whole key is filled with the rim colour first. The face drawn on top is 0.6 narrower at
    // each side and 1.2 shorter, which leaves the rim showing as an edge.
    g.setColour (rimColour);
    g.fillRoundedRectangle (a, pc (H, 3.0f));

    // The white key routine is reused for its colour, blink, bar and lock; it tests for black
    // itself and leaves out the text.
    drawWhiteNote (key, g, juce::Rectangle<float> (a.getX() + 0.6f, a.getY(), juce::jmax (0.0f, a.getWidth() - 1.2f),
                                                   juce::jmax (0.0f, a.getHeight() - 1.2f)),
                   isDown, isOver, {}, {});

    const int n = trackNumberOfKey (key);

    if (n >= 1 && key < firstSnapshotKey)
    {
        const auto L = H * getBlackNoteLengthProportion();
        // The number is raised from the black key's lower end by a share of the width, not the
        // height. With a height of 100, a width of 800 and L at 60, its centre is at 60 + 1 - 16 =
        // 45.
        const auto centreY = L + pc (H, 1.0f) - pc (W, 2.0f);
        const auto font = TQResources::getWavehausBoldFont (pc (H, 9.0f), kerning);
        const auto faceArea = a.reduced (1.2f, 0.0f);
        g.setFont (font);
        g.setColour (textColour);
        g.drawText (juce::String (n), juce::Rectangle<float> (faceArea.getX(), centreY - font.getHeight() * 0.5f,
                                                              faceArea.getWidth(), font.getHeight()),
                    juce::Justification::centred, false);
    }
}

//==============================================================================
juce::Rectangle<int> TQPerformanceKeyboard::getKeyArea (int key) const
{
    // A key outside the range gives an empty area, which the repaint callers skip.
    if (key < getRangeStart() || key > getRangeEnd())
        return {};

    return getRectangleForKey (key).getSmallestIntegerContainer().getIntersection (getLocalBounds());
}

void TQPerformanceKeyboard::repaintKey (int key)
{
    const auto area = getKeyArea (key);

    if (! area.isEmpty())
        repaint (area);
}

// Returning true lets the base class play the key as a note; false means the press was handled
// here or leads to nothing.
bool TQPerformanceKeyboard::mouseDownOnKey (int key, const juce::MouseEvent& e)
{
    if (key < firstSnapshotKey)
        return true;

    const auto s = (std::uint8_t) (key - firstSnapshotKey);

    // Keys past the last slot do nothing.
    if (s >= numSlots)
        return false;

    pressedSnapshotSlot = s;
    const auto action = performanceManager.getSnapshotAction();
    const bool empty = ! getSlotView (s).valid;

    // An empty slot is saved to, unless the action is lock. The right button, Ctrl or Shift saves
    // to the slot whatever the action is, even when it is filled.
    if ((action != TQSnapshotAction::lock && empty) || e.mods.isRightButtonDown() || e.mods.isCtrlDown()
        || e.mods.isShiftDown())
    {
        // Forgetting the slot before saving ends the gesture: a later drag over other snapshot
        // keys finds no pressed slot and does nothing.
        pressedSnapshotSlot = noSlot;
        actionManager.saveSnapshot (s);
        repaintKey (key);
        return false;
    }

    switch (action)
    {
        case TQSnapshotAction::none:
            return true;

        case TQSnapshotAction::move:
            startSnapshotDrag (key);
            return false;

        case TQSnapshotAction::lock:
            actionManager.setSnapshotLocked (s, ! getSlotView (s).locked);
            // The cached flags are read again at once, because the repaint and a drag on to the
            // next slot both use the new lock state.
            refreshSlot (s);
            repaintKey (key);
            return false;

        case TQSnapshotAction::clear:
            performanceManager.clearSnapshot (s);
            return false;
    }

    return false;
}

// Carries a press on to another key. pressedSnapshotSlot holds the slot reached last, so each step
// works from the previous slot and not from the first.
bool TQPerformanceKeyboard::mouseDraggedToKey (int key, const juce::MouseEvent&)
{
    const auto p = pressedSnapshotSlot;

    // Track keys play under a drag only if it did not begin on a snapshot slot; otherwise sliding
    // down from the snapshots would set off cues and solos.
    if (key < firstSnapshotKey)
        return p == noSlot;

    // Staying on the same key is ignored, or a lock or clear would repeat with each mouse
    // movement.
    if (p == noSlot || key == p + firstSnapshotKey || key >= firstSnapshotKey + numSlots)
        return false;

    const auto d = (std::uint8_t) (key - firstSnapshotKey);
    const auto action = performanceManager.getSnapshotAction();

    switch (action)
    {
        case TQSnapshotAction::none:
            // Empty slots are passed over when playing, and the slot held before stays the pressed
            // one.
            if (! getSlotView (d).valid)
                return false;
            break;

        case TQSnapshotAction::lock:
            // The new slot takes over the lock state of the previous one instead of toggling.
            // Pressing unlocked slot 2 locks it, and dragging across 3 and 4 locks them too, even
            // if one was locked already.
            actionManager.setSnapshotLocked (d, getSlotView (p).locked);
            refreshSlot (d);
            break;

        case TQSnapshotAction::clear:
            performanceManager.clearSnapshot (d);
            break;

        case TQSnapshotAction::move:
            break;
    }

    pressedSnapshotSlot = d;
    // Both keys are repainted, since the pressed look leaves one and moves to the other.
    repaintKey (p + firstSnapshotKey);
    repaintKey (key);
    return action == TQSnapshotAction::none;
}

void TQPerformanceKeyboard::mouseUp (const juce::MouseEvent& e)
{
    // The base class ends the held note; the slot's pressed look is cleared here after it.
    juce::MidiKeyboardComponent::mouseUp (e);

    if (pressedSnapshotSlot != noSlot)
    {
        const auto old = pressedSnapshotSlot;
        pressedSnapshotSlot = noSlot;
        repaintKey (old + firstSnapshotKey);
    }
}

//==============================================================================
juce::Image TQPerformanceKeyboard::createDragImage (int key) const
{
    const auto H = (float) getHeight();
    // At least one pixel, since an image needs a size even when the keyboard has no height yet. A
    // height of 100 gives 30 by 30.
    const int d = juce::jmax (1, (int) pc (H, 30.0f));
    juce::Image image (juce::Image::ARGB, d, d, true);
    juce::Graphics g (image);

    g.setColour (TQPalette::black);
    g.fillRoundedRectangle (0.0f, 0.0f, pc (H, 30.0f), pc (H, 30.0f), pc (H, 7.0f));
    g.setColour (textColour);
    g.setFont (TQResources::getWavehausExtraBoldFont (pc (H, 8.0f), kerning));
    g.drawText (getNoteName (key), juce::Rectangle<int> (0, 0, d, d), juce::Justification::centred, true);
    return image;
}

void TQPerformanceKeyboard::startSnapshotDrag (int key)
{
    const auto H = (float) getHeight();
    // Places the image relative to the mouse. At a height of 100 the 30 pixel image runs from 15
    // left to 15 right of the pointer and from 25 above to 5 below it.
    const juce::Point<int> offset ((int) pc (H, -15.0f), (int) pc (H, -25.0f));
    // The description carries the source slot as text: slot 5 travels as "sk5". The two drop
    // methods rely on that prefix, and itemDropped reads the number back from its end.
    startDragging ("sk" + juce::String (key - firstSnapshotKey), this, juce::ScaledImage (createDragImage (key), 1.0),
                   false, &offset);
}

bool TQPerformanceKeyboard::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString().startsWith ("sk");
}

void TQPerformanceKeyboard::itemDropped (const SourceDetails& details)
{
    const auto text = details.description.toString();

    if (! text.startsWith ("sk"))
        return;

    const int source = text.getTrailingIntValue();
    const auto pos = details.localPosition.toFloat();

    if (! getLocalBounds().toFloat().contains (pos))
        return;

    const int key = getNoteAtPosition (pos);
    const int target = key - firstSnapshotKey;

    // The key is negative where the position hits none. Drops on track keys, on keys past the
    // slots and back on the source slot are ignored.
    if (key < 0 || ! juce::isPositiveAndBelow (target, numSlots) || ! juce::isPositiveAndBelow (source, numSlots)
        || source == target)
        return;

    actionManager.moveSnapshot ((std::uint8_t) source, (std::uint8_t) target);
}

//==============================================================================
void TQPerformanceKeyboard::refreshSlot (int slot)
{
    // Callers pass slot numbers straight from callbacks, so a number out of range is dropped here
    // before it can index the cache.
    if (! juce::isPositiveAndBelow (slot, numSlots))
        return;

    const auto f = actionManager.getSlotFlags ((std::uint8_t) slot);
    slots[(size_t) slot] = { f.valid, f.saved, f.locked };
}

void TQPerformanceKeyboard::refreshAllSlots()
{
    for (int s = 0; s < numSlots; ++s)
        refreshSlot (s);

    currentSnapshot = actionManager.getCurrentSnapshot();
}

void TQPerformanceKeyboard::refreshQueuedPressesLater()
{
    // The action manager's callbacks come with its lock held; the queued presses are read under
    // the performance manager's lock, which comes before it, so once the call has returned.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<TQPerformanceKeyboard> (this)]
    {
        // The safe pointer is null if the keyboard was deleted before the message arrived.
        if (safe != nullptr)
        {
            safe->queuedPresses = safe->performanceManager.getQueuedPresses();
            safe->repaint();
        }
    });
}

void TQPerformanceKeyboard::blink (std::uint8_t slot)
{
    // A hidden keyboard starts no blink, so the colour does not linger until it is shown again.
    if (! isShowing() || slot >= numSlots)
        return;

    blinkColours[slot] = blinkColour;
    repaintKey (slot + firstSnapshotKey);

    // One animation serves all slots. A slot that starts blinking while it runs is picked up by
    // the loop on its next step.
    if (animator.isAnimating (this))
        return;

    animator.addAnimation (this, [this]
    {
        bool running = false;

        for (int s = 0; s < numSlots; ++s)
        {
            auto& c = blinkColours[(size_t) s];
            const auto a = c.getAlpha();

            if (a == 0)
                continue;

            // Each step takes a tenth of full opacity, about 25 of 255, so a full blink lasts
            // about ten steps. An alpha of 20 goes straight to 0.
            const auto next = juce::jlimit (0, 255, juce::roundToInt (255.0f * juce::jmax (0.0f, (float) a / 255.0f - 0.1f)));
            c = c.withAlpha ((std::uint8_t) next);
            repaintKey (s + firstSnapshotKey);
            running = running || next > 0;
        }

        // True as long as at least one slot still has some alpha left.
        return running;
    });
}

void TQPerformanceKeyboard::playingChanged (bool)
{
    auto area = getKeyArea (TQPerformanceManager::allSequencersKey);

    // Both the key for all sequencers and the current snapshot are coloured by the play state. One
    // rectangle is stretched from the first to the right edge of the second, which also repaints
    // the keys between them.
    if (currentSnapshot < numSlots)
    {
        const auto snapshot = getKeyArea (currentSnapshot + firstSnapshotKey);
        area = area.withRight (juce::jmax (area.getRight(), snapshot.getRight()));
    }

    if (! area.isEmpty())
        repaint (area);
}

void TQPerformanceKeyboard::performanceCueChanged (std::uint8_t track, bool)
{
    auto area = getKeyArea (track);

    // Outside performance mode a cue can switch off the implied light of the key for all
    // sequencers, so that key is repainted too.
    if (! playhead.isInPerformanceMode())
        area = area.getUnion (getKeyArea (TQPerformanceManager::allSequencersKey));

    if (! area.isEmpty())
        repaint (area);
}

void TQPerformanceKeyboard::performanceSoloChanged (std::uint8_t index, bool)
{
    auto area = getKeyArea (index + 12);

    // As with a cue, a solo affects the implied light. Index 0 is the key for all sequencers
    // itself, already in the area.
    if (! playhead.isInPerformanceMode() && index != 0)
        area = area.getUnion (getKeyArea (TQPerformanceManager::allSequencersKey));

    if (! area.isEmpty())
        repaint (area);
}

void TQPerformanceKeyboard::tracksSwapped (std::uint8_t, std::uint8_t)           { repaint(); }
void TQPerformanceKeyboard::colourIndexChanged (std::uint8_t, std::uint8_t, std::uint8_t)   { repaint(); }

void TQPerformanceKeyboard::snapshotCleared()
{
    // The callback names no slot, so every cached slot is read again.
    refreshAllSlots();
    refreshQueuedPressesLater();
    repaint();
}

void TQPerformanceKeyboard::performanceStateChanged()
{
    // The queue is read directly here, without the deferred call that the action manager's
    // callbacks need.
    queuedPresses = performanceManager.getQueuedPresses();
    repaint();
}

void TQPerformanceKeyboard::snapshotChanged (std::uint8_t slot)
{
    // The flags are refreshed before the blink, whose repaint would otherwise draw the old ones. A
    // hidden keyboard still gets the refresh, though no blink.
    refreshSlot (slot);
    blink (slot);
}

void TQPerformanceKeyboard::currentSnapshotChanged()
{
    refreshAllSlots();
    refreshQueuedPressesLater();

    // Only the right half is repainted at once, which is where paint puts the snapshot zone; the
    // deferred call repaints the whole keyboard later.
    const auto x = (int) pc ((float) getWidth(), 50.0f);
    repaint (x, 0, juce::jmax (0, getWidth() - x), getHeight());
}
