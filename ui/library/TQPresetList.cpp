/*
 * Fills the tree with a row for each preset key that passes the filter, and rebuilds it when the
 * preset manager reports a change. refresh takes the sorted keys from collectKeys, builds a fresh
 * root and swaps it in, carrying over at most one selected row. Everything that takes an index
 * reads the children of that root, so an index is a position on screen and is valid only until the
 * next refresh or sortRows.
 */
#include "TQPresetList.h"

#include "TQDefaultLAF.h"
#include "TQLibraryListParts.h"
#include "TQManager.h"
#include "TQPresetComponent.h"
#include "TQPresetRow.h"
#include "TQResources.h"
#include "TQUnicodeText.h"

#include <algorithm>

namespace
{
using FolderId = TQPresetManager::FolderId;

bool naturalLess (const juce::String& a, const juce::String& b)
{
    return TQUnicodeText::compareNaturalFolded (a, b) < 0;
}

/** Which group of the All listing a key belongs to: factory, user, or its pack. */
juce::String groupOf (const juce::String& key)
{
    // A pack key is cut after its first slash, so "Ipack/a" and "Ipack/b" both give "Ipack/".
    // Without a slash the whole key is its own group.
    if (key.startsWithChar ('I'))
        return key.upToFirstOccurrenceOf ("/", true, false);

    return key.substring (0, 1);
}
} // namespace

//==============================================================================
TQPresetList::TQPresetList (TQManager& m, TQTagSelectorPanel* selector)
    : TQPresetTree (m, selector)
{
    loadButtonLook.backgroundOnColour = TQPalette::textBox;
    loadButtonLook.backgroundOffColour = TQPalette::textBox;
    loadButtonLook.fontHeightPercent = 42;
    loadButtonLook.cornerPercent = 15;

    tqlibrary::setUpList (*this, true, dragScroller);

    presetManager.addListener (this);
}

TQPresetList::~TQPresetList()
{
    // Unregistered before the rows go, so that no manager callback can start a refresh during
    // teardown.
    presetManager.removeListener (this);
    tqlibrary::deleteRows (*this);
    dragScroller.reset();
}

juce::StringArray TQPresetList::collectKeys() const
{
    const auto candidates = presetManager.getBrowserCandidates();
    juce::StringArray keys;

    // Each set is listed in the natural order of its keys; the All folder keeps its groups
    // (factory, user, then each pack's imported presets in pack order).
    size_t start = 0;

    // Cuts the candidates into runs and sorts each run separately. In the All folder "F10", "F2",
    // "U1" gives the runs 0 to 2 and 2 to 3, hence F2, F10, U1. Only neighbouring keys join a run,
    // so the order of the groups is the order in which the candidates arrive. In other folders one
    // run covers everything.
    while (start < candidates.size())
    {
        auto end = start + 1;
        const auto group = groupOf (candidates[start]);

        if (presetManager.getBrowserFolder() == FolderId::All)
            while (end < candidates.size() && groupOf (candidates[end]) == group)
                ++end;
        else
            end = candidates.size();

        std::vector<juce::String> run (candidates.begin() + (std::ptrdiff_t) start, candidates.begin() + (std::ptrdiff_t) end);
        // Stable, so keys that compare equal after folding keep their candidate order.
        std::stable_sort (run.begin(), run.end(), naturalLess);

        for (auto& k : run)
            keys.add (k);

        start = end;
    }

    return keys;
}

// Only the first selected row is remembered, so a multiple selection shrinks to one row. If its
// key is filtered out or gone, nothing ends up selected.
void TQPresetList::refresh (bool keepSelection)
{
    juce::String rememberedKey;
    bool rememberedOpen = false;

    if (keepSelection)
    {
        if (auto* row = dynamic_cast<TQPresetRow*> (getSelectedItem (0)))
        {
            rememberedKey = row->key;
            rememberedOpen = row->isOpen();
        }
    }

    // Read before the root is replaced, because the new content may move the view.
    const auto scrollY = getViewport() != nullptr ? getViewport()->getViewPositionY() : 0;
    const auto folder = presetManager.getBrowserFolder();
    auto root = std::make_unique<RootItem>();
    TQPresetRow* reopened = nullptr;

    for (auto& key : collectKeys())
    {
        if (! presetManager.matchesPresetFilter (key))
            continue;

        const bool selected = key == rememberedKey && rememberedKey.isNotEmpty();
        auto* row = new TQPresetRow (*this, key, selected, selected && rememberedOpen,
                                    folder == FolderId::Favorites, folder == FolderId::Smart);
        root->addSubItem (row);

        if (selected && rememberedOpen)
            reopened = row;
    }

    // TreeView doesn't own its root. The old one is held here and deleted only after the tree has
    // switched to the new one, so the tree never points at freed rows.
    std::unique_ptr<juce::TreeViewItem> old (getRootItem());
    setRootItem (root.release());
    old.reset();

    // The row that stays open opens at full height at once: current already equals target.
    if (reopened != nullptr)
        reopened->setOpen (true);

    if (auto* vp = getViewport())
        vp->setViewPosition (0, scrollY);
}

void TQPresetList::showCurrentPreset (const juce::String& key)
{
    if (key.isEmpty())
        return;

    for (int i = 0; i < getNumRows(); ++i)
    {
        if (auto* row = getRow (i); row != nullptr && row->key == key)
        {
            // The second argument deselects the other rows first. A key that has no row leaves the
            // selection as it was.
            row->setSelected (true, true);
            scrollToKeepItemVisible (row);
            return;
        }
    }
}

void TQPresetList::loadAdjacentPreset (std::int8_t delta)
{
    const auto count = getNumRows();

    if (count == 0)
        return;

    const auto current = presetManager.getCurrentPresetKey();
    int target = 0;

    for (int i = 0; i < count; ++i)
    {
        if (getRow (i)->key == current)
        {
            // The remainder keeps the sign of its left operand, hence the correction below. With 5
            // rows, row 0 and delta -1 give -1, then 4; row 4 and delta 1 give 0.
            target = (i + delta) % count;

            if (target < 0)
                target += count;

            break;
        }
    }

    manager.loadPreset (getRow (target)->key, LoadingMode::everything);
}

int TQPresetList::getNumRows() const
{
    auto* root = getRootItem();
    return root != nullptr ? root->getNumSubItems() : 0;
}

// Null without a root and for an index out of range, since getSubItem returns null there.
TQPresetRow* TQPresetList::getRow (int index) const
{
    auto* root = getRootItem();
    return root != nullptr ? dynamic_cast<TQPresetRow*> (root->getSubItem (index)) : nullptr;
}

// Keys come in row order, not in the order of selection.
juce::StringArray TQPresetList::getSelectedKeys() const
{
    juce::StringArray keys;

    for (int i = 0; i < getNumRows(); ++i)
        if (auto* row = getRow (i); row != nullptr && row->isSelected())
            keys.add (row->key);

    return keys;
}

// Reorders the existing rows in place, so they keep their selection and open state, unlike in a
// refresh. Whole keys are compared across the list, without the runs of collectKeys.
void TQPresetList::sortRows()
{
    struct Order
    {
        static int compareElements (juce::TreeViewItem* a, juce::TreeViewItem* b)
        {
            auto* x = dynamic_cast<TQPresetRow*> (a);
            auto* y = dynamic_cast<TQPresetRow*> (b);
            return x != nullptr && y != nullptr ? TQUnicodeText::compareNaturalFolded (x->key, y->key) : 0;
        }
    };

    if (auto* root = getRootItem())
    {
        Order order;
        root->sortSubItems (order);
    }

    relayout();
}

// Runs on every animation step of a row, so that the tree asks for the row heights again. Passing
// false leaves the selection alone.
void TQPresetList::relayout()
{
    restoreOpennessState (relayoutState, false);
}

std::unique_ptr<juce::Component> TQPresetList::createRowComponent (TQPresetRow& row)
{
    return std::make_unique<TQPresetComponent> (row);
}

//==============================================================================
void TQPresetList::presetBrowserFolderChanged()
{
    // The old selection is dropped because the folder's contents differ; the current preset is
    // selected instead if it has a row.
    refresh (false);
    showCurrentPreset (presetManager.getCurrentPresetKey());
}

void TQPresetList::presetFavoriteChanged()
{
    // Favourite marks decide which rows exist only in this folder, so other folders need no
    // rebuild.
    if (presetManager.getBrowserFolder() == FolderId::Favorites)
        refresh (true);
}

void TQPresetList::smartChanged()
{
    if (presetManager.getBrowserFolder() == FolderId::Smart)
        refresh (true);
}

void TQPresetList::presetFilterChanged()
{
    if (isVisible())
        refresh (true);
}
