/*
 * Builds, paints and drives the rows of the sample folder tree. A row reads its sub-folders from
 * disk when it opens, and selecting it hands its kind and folder to the sample manager. The top
 * rows of user folders are covered by a DirectoryComponent, which takes the mouse in place of the
 * tree view and so repeats the row's opening and selecting itself. Deeper rows have no such
 * component and are served by itemClicked and the tree's own selection.
 */
#include "TQBrowserSampleItem.h"

#include "TQBrowserRowButton.h"
#include "TQPalette.h"
#include "TQPopups.h"
#include "TQResources.h"
#include "TQSampleManager.h"

namespace
{
// Truncates toward zero: 37 % of a 29 pixel row is 10, not 11.
int pc (int v, float percent) noexcept   { return (int) ((float) v * percent / 100.0f); }

// Gives 0 for a row that is in no tree, so the callers clamp what they subtract from it.
int treeWidth (const juce::TreeViewItem& item)
{
    auto* tree = item.getOwnerView();
    return tree != nullptr ? tree->getWidth() : 0;
}

// Compares the first entry with the end iterator, so the search stops at the first sub-folder
// instead of listing them all.
bool holdsSubFolder (const juce::File& folder)
{
    return folder.isDirectory()
        && juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories) != juce::RangedDirectoryIterator();
}
} // namespace

// hasSubFolders must read the member folder, as f has been moved from by then. It is found once: a
// sub-folder created later gives this row no arrow until the row is built again.
TQBrowserSampleItem::TQBrowserSampleItem (TQLibraryBrowser& o, std::int16_t k, std::int16_t d, tqk::File f,
                                          const juce::String& n, const juce::Drawable* i)
    : owner (o), kind (k), depth (d), folder (std::move (f)), name (n), icon (i),
      hasSubFolders ((k == imported || k == directory) && ! folder.isEmpty() && holdsSubFolder (folder.getFile()))
{
}

int TQBrowserSampleItem::getItemHeight() const
{
    return pc (owner.getHeight(), 5.0f);
}

std::unique_ptr<juce::Component> TQBrowserSampleItem::createItemComponent()
{
    // Sub-folder rows have the same kind with a depth of 1 or more; they get no erase button,
    // since only a folder from the list can be removed.
    if (kind == directory && depth == 0)
        return std::make_unique<DirectoryComponent> (*this);

    if (kind == addFolder)
    {
        auto button = std::make_unique<TQBrowserRowButton> ("Add Folder +", owner);
        button->highlightColour = juce::Colour (0xff2a2b44);
        // Captures the panel rather than the row, so the click needs nothing from this item.
        button->onClick = [&o = owner] { o.addDirectory(); };
        return button;
    }

    return nullptr;
}

juce::String TQBrowserSampleItem::shownName (const juce::String& n)
{
    // A 36 character name shrinks to 12 + 2 + 18 = 32 characters, while one of 35 stays whole.
    return n.length() >= 36 ? n.substring (0, 12) + ".." + n.substring (n.length() - 18) : n;
}

void TQBrowserSampleItem::paintItem (juce::Graphics& g, int, int h)
{
    const auto P = owner.getWidth(), T = treeWidth (*this);
    // Each level indents by 1 % of the panel's width: on a 1000 pixel panel, depth 0 starts at 10
    // and depth 2 at 30. The space left for the text also keeps 2 % free at the right.
    auto x = pc (P, (float) (depth + 1));
    auto a = juce::jmax (0, juce::jmax (0, T - x) - pc (P, 2.0f));

    const auto u = juce::jmin (a, pc (P, 3.0f));

    if (hasSubFolders)
    {
        const auto v = pc (h, 16.0f);

        if (auto* mark = TQResources::getIcon (isOpen() ? "combobutton" : "rightinactive"))
            mark->drawWithin (g, juce::Rectangle<int> (x + (u - v) / 2, (h - v) / 2, v, v).toFloat(),
                              juce::RectanglePlacement::stretchToFit, 1.0f);
    }

    // The arrow's slot is used up even when no arrow is drawn, which keeps the names of one depth
    // aligned.
    x += u;
    a -= u;

    if (kind == factory || kind == imported || kind == exported || kind == directory)
    {
        const auto o = juce::jmin (a, pc (P, 1.18f));

        if (auto* folderIcon = TQResources::getIcon ("Folder"))
            folderIcon->drawWithin (g, juce::Rectangle<int> (x, 0, o, h).toFloat(), juce::RectanglePlacement::centred, 1.0f);

        x += o;
        a -= o;
        const auto gap = juce::jmin (a, pc (P, 0.9f));
        x += gap;
        a -= gap;
    }

    if (icon != nullptr)
    {
        const auto m = pc (h, 37.0f);
        icon->drawWithin (g, juce::Rectangle<int> (x + pc (T, 20.0f), m, juce::jmax (0, h), juce::jmax (0, h - 2 * m)).toFloat(),
                          juce::RectanglePlacement::centred, 1.0f);
    }

    // The "Add Folder +" text is drawn by the row's button.
    if (kind != addFolder)
    {
        g.setColour ((isSelected() ? TQPalette::text : TQPalette::secondaryText));
        g.setFont (TQResources::getWavehausBoldFont ((float) h * 0.3f, 0.1f));
        g.drawText (shownName (name), x, 0, a, h, juce::Justification::centredLeft, true);
    }
}

void TQBrowserSampleItem::toggleOpen()
{
    setOpen (! isOpen());

    if (auto* tree = getOwnerView())
        tree->repaint();
}

void TQBrowserSampleItem::itemClicked (const juce::MouseEvent& e)
{
    // The limit is the indent of depth + 1 percent plus the arrow's slot of 3, so it has to follow
    // paintItem.
    if (e.x < pc (owner.getWidth(), (float) (depth + 4)))
        toggleOpen();
}

void TQBrowserSampleItem::itemOpennessChanged (bool isNowOpen)
{
    if (! isNowOpen || folder.isEmpty() || ! folder.getFile().isDirectory())
        return;

    // The rows of an earlier opening are still there; without this they would appear twice.
    clearSubItems();

    juce::Array<juce::File> subFolders;

    for (const auto& entry : juce::RangedDirectoryIterator (folder.getFile(), false, "*", juce::File::findDirectories))
        subFolders.add (entry.getFile());

    if (subFolders.size() >= 2)
    {
        auto comparator = owner.getSampleManager().getFileComparator();
        subFolders.sort (comparator);
    }

    for (auto& f : subFolders)
        addSubItem (new TQBrowserSampleItem (owner, directory, (std::int16_t) (depth + 1), tqk::File (f), f.getFileName(), nullptr));
}

void TQBrowserSampleItem::itemSelectionChanged (bool isNowSelected)
{
    // Deselection is ignored, and so are the root and "Add Folder +", which stand for no folder.
    // The kinds that pass are used as the manager's folder ids, so both enums must keep the same
    // values.
    if (! isNowSelected || kind == addFolder || kind < all || kind > directory)
        return;

    auto& samples = owner.getSampleManager();
    const auto id = (TQSampleManager::FolderId) kind;

    // The path counts too, because a user folder and its sub-folders share one id.
    if (samples.getBrowserFolderId() == id && samples.getBrowserFolder().fullPath == folder.fullPath)
        return;

    samples.setBrowserFolder (id, folder);
}

//==============================================================================
TQBrowserSampleItem::DirectoryComponent::DirectoryComponent (TQBrowserSampleItem& i)
    : item (&i), owner (i.owner)
{
    eraseButton.drawShape = false;
    eraseButton.setIcons ("eraseinactive", "eraseactive");
    eraseButton.imageMarginPercent = 32.0f;
    eraseButton.onClick = [this] { eraseFolder(); };
    addAndMakeVisible (eraseButton);
}

void TQBrowserSampleItem::DirectoryComponent::resized()
{
    if (item == nullptr)
        return;

    const auto h = getHeight();
    // A tree 300 wide with rows 40 high puts the square button from 240 to 280, half a row short
    // of the edge.
    const auto x0 = juce::jmax (0, juce::jmax (0, treeWidth (*item)) - pc (h, 50.0f));
    const auto s = juce::jmin (x0, h);
    eraseButton.setBounds (x0 - s, 0, s, h);
}

void TQBrowserSampleItem::DirectoryComponent::mouseDown (const juce::MouseEvent& e)
{
    if (item == nullptr)
        return;

    if ((float) e.x < (float) treeWidth (*item) * 0.2f)
        item->toggleOpen();

    // Checked again, as toggling the row runs tree callbacks.
    if (item != nullptr && item->canBeSelected())
    {
        const auto was = item->isSelected();
        item->setSelected (true, true, juce::dontSendNotification);

        // The selection was set silently, so the handler is called here, once, and not for a row
        // that was already selected.
        if (! was)
        {
            item->repaintItem();
            item->itemSelectionChanged (true);
        }
    }
}

void TQBrowserSampleItem::DirectoryComponent::eraseFolder()
{
    if (item == nullptr)
        return;

    // Copied, because the row may be gone by the time the popup is answered.
    const auto folder = item->folder;
    juce::Component::SafePointer<TQLibraryBrowser> safeOwner (&owner);

    owner.getPopups().addPopupMessage (TQPopupType::confirmFolderRemove, item->name, [safeOwner, folder] (int result)
    {
        if (safeOwner != nullptr && result != TQPopups::resultNo)
            safeOwner->getSampleManager().removeDirectory (folder);
    });
}
