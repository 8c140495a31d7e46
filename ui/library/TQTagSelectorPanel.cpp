/*
 * Shows the genre tags as a grid in a box over the whole panel, which is itself a button, so a
 * click beside the tags closes it. showForTags edits up to three tags and reports each change;
 * showForSlot picks one tag for one slot, lighting it on the press and reporting and closing on
 * the release. Both go through setSelection, which clears the marks of the last opening before it
 * sets new ones. Tag 0 stands for an empty slot throughout. slotIndex is the edited slot in a
 * single pick and otherwise the slot to be replaced next.
 */
#include "TQTagSelectorPanel.h"

#include "TQResources.h"
#include "TQGenres.h"

namespace
{
const juce::Colour boxFill { 0xff343548 };
const juce::Colour innerFill { 0xff252533 };
const juce::Colour titleColour { 0xffebebeb };
const juce::Colour markedFill { 0xff5c3747 };
} // namespace

TQTagSelectorPanel::TQTagSelectorPanel() : juce::Button ({})
{
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (false);

    for (int i = 0; i < numTags; ++i)
    {
        auto b = std::make_unique<TQTextButton> (juce::Colour (0x00000000));
        b->setButtonText (TQGenres::genreNames[(size_t) i]);
        b->setWantsKeyboardFocus (false);
        b->drawShape = true;
        b->insetXPercent = 4.0f;
        b->insetYPercent = 5.0f;
        b->cornerPercent = 16.0f;
        b->fillColour = juce::Colour (0x00000000);
        b->fillOnColour = markedFill;
        // Same fill as a lit button: a disabled tag is one that another slot already holds.
        b->fillDisabledColour = markedFill;
        b->fontPercent = 29.0f;
        b->textColour = juce::Colour (0xff858aab);
        b->textOnColour = juce::Colour (0xffff6e81);
        b->textDisabledColour = juce::Colour (0xff6c495f);

        b->onMouseDown = [this, i] (const juce::MouseEvent&) { toggleTag (i); };
        b->onMouseUp = [this, i] (const juce::MouseEvent&) { pickReleased (i); };

        addAndMakeVisible (*b);
        tagButtons[(size_t) i] = std::move (b);
    }
}

TQTagSelectorPanel::~TQTagSelectorPanel()
{
    onTagPicked = nullptr;
    onTagsChanged = nullptr;
}

void TQTagSelectorPanel::showForTags (const Tags& tags, std::function<void (Tags)> onChanged,
                                      const juce::String& name, juce::Component* openedBy)
{
    // Set before setSelection, because both the marks and the layout made there depend on the
    // mode.
    singleSelect = false;
    onTagsChanged = std::move (onChanged);
    // An empty slot cannot be chosen in this mode; pressing a lit tag again empties its slot
    // instead.
    tagButtons[0]->setVisible (false);
    presetName = name;
    slotIndex = 0;
    setSelection (tags);
    watchCaller (openedBy);
}

void TQTagSelectorPanel::showForSlot (const Tags& tags, int slot, std::function<void (std::uint8_t)> onPicked,
                                      juce::Component* openedBy)
{
    singleSelect = true;
    onTagPicked = std::move (onPicked);
    tagButtons[0]->setVisible (true);
    // A slot outside the range is moved to the nearest end, so 5 becomes 2.
    slotIndex = (std::uint8_t) juce::jlimit (0, 2, slot);
    setSelection (tags);
    watchCaller (openedBy);
}

void TQTagSelectorPanel::watchCaller (juce::Component* openedBy)
{
    caller = openedBy;
    // Recorded separately, since a null caller alone could not tell an opener that has been
    // deleted from one that was never named.
    hasCaller = openedBy != nullptr;
}

void TQTagSelectorPanel::setSelection (const Tags& given)
{
    // An opener's watch lasts one opening: the openers that name one set it afterwards.
    watchCaller (nullptr);

    Tags tags;

    for (size_t k = 0; k < 3; ++k)
        tags[k] = bounded (given[k]);

    // "-" stands for an empty slot: it is lit only for the edited slot of a single pick.
    button (0).setToggleState (false, juce::dontSendNotification);

    // Two records are needed to undo the last opening: selectedTags follows the presses and names
    // the lit buttons, while previousTags still holds the tags as given, which are the ones that
    // may have been disabled.
    for (size_t k = 0; k < 3; ++k)
    {
        button (selectedTags[k]).setToggleState (false, juce::dontSendNotification);

        auto& previous = button (previousTags[k]);
        previous.setEnabled (true);
        previous.setInterceptsMouseClicks (true, true);
    }

    for (size_t k = 0; k < 3; ++k)
    {
        auto& b = button (tags[k]);

        // With tags 4, 0, 7 and slot 1 in a single pick, 4 and 7 are disabled so that no genre is
        // taken twice, and the button of tag 0 is lit. When several tags are edited, 4 and 7 are
        // lit instead.
        if (singleSelect && k != slotIndex)
        {
            if (tags[k] != 0)
            {
                b.setEnabled (false);
                b.setInterceptsMouseClicks (false, false);
            }
        }
        else if (singleSelect || tags[k] != 0)
        {
            b.setToggleState (true, juce::dontSendNotification);
        }
    }

    previousTags = tags;
    selectedTags = tags;
    // Called by hand because the grid depends on the mode, and showing the panel at an unchanged
    // size would not lay it out again.
    resized();
    setVisible (true);
}

void TQTagSelectorPanel::toggleTag (int i)
{
    if (! isEnabled() || ! juce::isPositiveAndBelow (i, numTags))
        return;

    const auto tag = (std::uint8_t) i;

    if (singleSelect)
    {
        // Only the light moves here; the choice is reported by pickReleased.
        auto& slot = selectedTags[slotIndex % 3];
        button (slot).setToggleState (false, juce::dontSendNotification);
        slot = tag;
        button (tag).setToggleState (true, juce::dontSendNotification);
        return;
    }

    bool done = false;

    // A tag already held is taken out and its slot left empty without moving the others: pressing
    // 9 turns 4, 9, 7 into 4, 0, 7. The next new tag then fills that gap.
    for (auto& slot : selectedTags)
    {
        if (slot == tag)
        {
            slot = 0;
            button (tag).setToggleState (false, juce::dontSendNotification);
            done = true;
            break;
        }
    }

    if (! done)
    {
        for (auto& slot : selectedTags)
        {
            if (slot == 0)
            {
                slot = tag;
                button (tag).setToggleState (true, juce::dontSendNotification);
                done = true;
                break;
            }
        }
    }

    // With all slots full the tags are replaced in turn: starting at slot 0, pressing 2 turns 4,
    // 9, 7 into 2, 9, 7, and pressing 5 then gives 2, 5, 7.
    if (! done)
    {
        auto& slot = selectedTags[slotIndex % 3];
        button (slot).setToggleState (false, juce::dontSendNotification);
        slot = tag;
        button (tag).setToggleState (true, juce::dontSendNotification);
        slotIndex = (std::uint8_t) ((slotIndex + 1) % 3);
    }

    if (onTagsChanged && ! callerGone())
        onTagsChanged (selectedTags);
}

void TQTagSelectorPanel::pickReleased (int i)
{
    if (! isEnabled() || ! singleSelect || ! juce::isPositiveAndBelow (i, numTags))
        return;

    // Both are read before anything else happens, because a pick function that opens the selector
    // again replaces onTagPicked and the watched opener.
    const auto pick = onTagPicked;
    const auto gone = callerGone();

    // Hidden first, so that a pick function that opens the selector again keeps it open.
    setVisible (false);

    if (pick && ! gone)
        pick ((std::uint8_t) i);
}

void TQTagSelectorPanel::clicked()
{
    // Nothing is reported: a single pick is abandoned, and changes to several tags were passed on
    // as they were made.
    setVisible (false);
}

juce::String TQTagSelectorPanel::getTitle() const
{
    if (singleSelect)
        return "Genre";

    return presetName.isNotEmpty() ? "Select Tags for preset: " + presetName : juce::String ("Select up to 3 genre tags");
}

void TQTagSelectorPanel::resized()
{
    const auto W = getWidth(), H = getHeight();

    // The other measures build on this one. In a panel 1000 by 800 a row is 42 high, and the box
    // is 820 by 483 at (90, 190), one row of it for the title.
    rowHeight = juce::roundToInt ((double) H * 5.3 / 100.0);

    const auto c = juce::roundToInt ((double) rowHeight * 11.5);
    const auto d = (int) ((double) W * 82.0 / 100.0);
    boxBounds = { (W - d) / 2, (H - c) / 2 + (int) ((double) H * 4.0 / 100.0), d, c };

    const auto e = (int) ((double) H * 0.6 / 100.0);
    innerBounds = { boxBounds.getX() + e, boxBounds.getY() + rowHeight, juce::jmax (0, d - 2 * e),
                    juce::jmax (0, c - e - rowHeight) };

    // In that panel a cell is 114 wide, and the grid of 7 by 10 cells is centred in the inner
    // area, starting at (101, 240).
    const auto cw = juce::jmax (0, (int) ((double) d * 14.0 / 100.0));
    const auto x0 = innerBounds.getX() + (innerBounds.getWidth() - 7 * cw) / 2;
    const auto y0 = innerBounds.getY() + (innerBounds.getHeight() - 10 * rowHeight) / 2;

    int position = 0;

    // position counts the shown buttons, so no cell is left blank for the hidden tag 0: the second
    // row starts with tag 8 when several tags are edited and with tag 7 in a single pick.
    for (int i = singleSelect ? 0 : 1; i < numTags; ++i, ++position)
        tagButtons[(size_t) i]->setBounds (x0 + cw * (position % 7), y0 + rowHeight * (position / 7), cw, rowHeight);
}

void TQTagSelectorPanel::paintButton (juce::Graphics& g, bool, bool down)
{
    const auto H = (float) getHeight();
    const auto box = boxBounds.toFloat();
    // Limited to half of the box's sides, so a very small box still gets a valid corner.
    const auto corner = juce::jmin (H * 0.7f / 100.0f, box.getWidth() * 0.5f, box.getHeight() * 0.5f);

    juce::Path path;
    path.addRoundedRectangle (box, corner);
    shadow.drawForPath (g, path);
    g.setColour (boxFill);
    g.fillPath (path);

    g.setColour (titleColour);
    g.setFont (TQResources::getWavehausBoldFont (H * 1.5f / 100.0f, 0.1f));
    g.drawText (getTitle(), boxBounds.withHeight (rowHeight), juce::Justification::centred, true);

    const auto s = juce::jmin (boxBounds.getWidth(), (int) ((double) rowHeight * 120.0 / 100.0));
    const auto u = (int) (H * 2.1f / 100.0f);
    // The close mark is only painted. The whole panel acts on the click, and the mark changes
    // while the panel is held down.
    const juce::Rectangle<int> mark (boxBounds.getRight() - s + u, boxBounds.getY() + u,
                                     juce::jmax (0, s - 2 * u), juce::jmax (0, rowHeight - 2 * u));

    if (auto* icon = TQResources::getIcon (down ? "closedown" : "close"))
        icon->drawWithin (g, mark.toFloat(), juce::RectanglePlacement::centred, 1.0f);

    g.setColour (innerFill);
    g.fillRoundedRectangle (innerBounds.toFloat(), H * 0.6f / 100.0f);
}
