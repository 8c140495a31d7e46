/*
 * Holds the state of one preset row and animates its height between closed and open. Opening or
 * closing sets a target percentage, and a timer steps towards it, asking the list for a new layout
 * each time. The tree then reads the height back through getItemHeight.
 */
#include "TQPresetRow.h"

#include "TQPresetTree.h"

TQPresetRow::TQPresetRow (TQPresetTree& owner, const juce::String& k, bool startSelected, bool startOpen,
                          bool madeForFavorites, bool madeForSmart)
    : list (owner), presetManager (owner.presetManager), popups (owner.popups)
{
    // Comes first, since the flags below are worked out from key.
    setKey (k);
    isCurrent = key == presetManager.getCurrentPresetKey();
    isPending = key == presetManager.getPendingPresetKey();
    isFavorite = madeForFavorites || presetManager.isFavorite (key);
    isSmart = madeForSmart || presetManager.isSmart (key);

    if (startSelected)
    {
        setSelected (true, false);

        // Opened by the list once the row is in the tree; at full height from the start.
        if (startOpen)
            currentPercent = targetPercent = openPercent;
    }
}

void TQPresetRow::setKey (const juce::String& newKey)
{
    key = newKey;
    displayName = TQPresetManager::getPresetDisplayName (key);
    isFactory = key.startsWithChar ('F');
}

int TQPresetRow::getItemWidth() const
{
    return list.getWidth();
}

// A share of the list's reference height, rounded down: at 710, closed is 49 pixels and open is
// 369.
int TQPresetRow::getItemHeight() const
{
    return (int) ((double) currentPercent * 0.01 * (double) list.referenceHeight);
}

std::unique_ptr<juce::Component> TQPresetRow::createItemComponent()
{
    return list.createRowComponent (*this);
}

void TQPresetRow::itemOpennessChanged (bool isNowOpen)
{
    if (isNowOpen)
    {
        presetManager.preloadPreset (key);

        // At most one row is open: the others close.
        if (auto* parent = getParentItem())
            for (int i = 0; i < parent->getNumSubItems(); ++i)
                if (auto* other = parent->getSubItem (i); other != this && other->isOpen())
                    other->setOpen (false);   // tells the tree, and the row hears itemOpennessChanged (false)
    }
    else if (onClosed)
    {
        onClosed (false);
    }

    targetPercent = isNowOpen ? openPercent : closedPercent;

    // A row built at full height already matches its target, so it opens without animating.
    if (targetPercent != currentPercent)
        startTimer (20);
}

void TQPresetRow::timerCallback()
{
    // The timer stops only on exact equality, so the distance must be a multiple of stepPercent.
    // From 7 to 52 takes 9 steps, about 180 ms.
    currentPercent += targetPercent > currentPercent ? stepPercent : -stepPercent;
    list.relayout();

    if (currentPercent == targetPercent)
        stopTimer();
}
