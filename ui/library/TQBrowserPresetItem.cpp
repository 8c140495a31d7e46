/*
 * Implements the rows of the library tree: folders, packs and the button rows for import and
 * download. Selecting a row turns its kind, and for a pack its position among its siblings, into
 * the preset manager's browser folder; pack rows must therefore stand in the manager's pack order.
 * A pack row also carries a PackComponent, which takes dropped presets and offers export and
 * erase. Those two run through asynchronous dialogs, during which rows may be rebuilt, so the
 * later steps hold safe pointers and look the pack up again by name.
 */
#include "TQBrowserPresetItem.h"

#include "TQBrowserRowButton.h"
#include "TQExportTarget.h"
#include "TQFilePatterns.h"
#include "TQPalette.h"
#include "TQPaths.h"
#include "TQPopups.h"
#include "TQPresetManager.h"
#include "TQResources.h"

namespace
{
// The result is cut, not rounded: 50 percent of 33 is 16.
int pc (int v, float percent) noexcept   { return (int) ((float) v * percent / 100.0f); }

int treeWidth (const juce::TreeViewItem& item)
{
    auto* tree = item.getOwnerView();
    return tree != nullptr ? tree->getWidth() : 0;
}

/** Selects the row as a click would: the others off, then this one with its handler. */
void selectLikeAClick (juce::TreeViewItem& item)
{
    if (! item.canBeSelected())
        return;

    // The selection is made silently and the handler called by hand, so it runs once and only if
    // the row was not selected before.
    const auto was = item.isSelected();
    item.setSelected (true, true, juce::dontSendNotification);

    if (! was)
    {
        item.repaintItem();
        item.itemSelectionChanged (true);
    }
}
} // namespace

//==============================================================================
TQBrowserPresetItem::TQBrowserPresetItem (TQLibraryBrowser& o, const juce::String& n, bool sub,
                                          const juce::Drawable* i, std::int16_t k)
    : owner (o), kind (k), name (n), icon (i), hasSubItems (sub)
{
}

int TQBrowserPresetItem::getItemHeight() const
{
    return pc (owner.getHeight(), 5.0f);
}

bool TQBrowserPresetItem::canBeSelected() const
{
    // Rows with children and the two button rows cannot be selected; selectLikeAClick() relies on
    // this test too.
    return ! hasSubItems && kind != importRow && kind != factoryDownload;
}

std::unique_ptr<juce::Component> TQBrowserPresetItem::createItemComponent()
{
    switch (kind)
    {
        case pack:             return std::make_unique<PackComponent> (*this);
        case importRow:
        {
            auto button = std::make_unique<TQBrowserRowButton> ("Import Pack +", owner);
            // The handler captures the owner instead of the row, so it does not depend on the row
            // surviving the import.
            button->onClick = [&o = owner] { o.importPack(); };
            return button;
        }
        case factoryDownload:
        {
            auto button = std::make_unique<TQBrowserRowButton> ("Download Factory Soundset", owner);
            button->textColour = TQPalette::greyText;
            button->highlightedTextColour = TQPalette::white;
            button->onClick = [&o = owner] { o.downloadFactorySoundset(); };
            return button;
        }
        default:
            return nullptr;
    }
}

juce::String TQBrowserPresetItem::shownName (const juce::String& n)
{
    // A name of 27 characters is shown whole; one of 28 or more becomes its first 26 and two dots,
    // so the result never exceeds 28.
    return n.length() >= 28 ? n.substring (0, 26) + ".." : n;
}

void TQBrowserPresetItem::paintItem (juce::Graphics& g, int, int h)
{
    const auto P = owner.getWidth(), T = treeWidth (*this);

    if (dragOver)
        g.fillAll (TQPalette::listBackground);

    const auto d = pc (P, 4.0f);
    // The drag colour wins over the selected one, and rows with children always use the bright
    // colour since they cannot be selected.
    g.setColour (juce::Colour (dragOver ? 0xfff55464 : (isSelected() || hasSubItems) ? 0xffebebeb : 0xff9398b7));
    g.setFont (TQResources::getWavehausBoldFont ((float) h * 0.3f, 0.1f));
    g.drawText (shownName (name), d, 0, juce::jmax (0, T - 2 * d), juce::jmax (0, h), juce::Justification::centredLeft, true);

    if (icon != nullptr)
    {
        // The margin is taken off above and below: a row 30 high gives 11 each, leaving the icon a
        // band 30 wide and 8 high. The left inset comes from the browser's width, the icon's
        // further offset from the tree's.
        const auto m = pc (h, 37.0f);
        icon->drawWithin (g, juce::Rectangle<int> (d + pc (T, 20.0f), m, juce::jmax (0, h), juce::jmax (0, h - 2 * m)).toFloat(),
                          juce::RectanglePlacement::centred, 1.0f);
    }
}

int TQBrowserPresetItem::getPositionInParent() const
{
    if (auto* parent = getParentItem())
        for (int i = 0; i < parent->getNumSubItems(); ++i)
            if (parent->getSubItem (i) == this)
                return i;

    // A row without a parent has no position; callers must handle -1.
    return -1;
}

void TQBrowserPresetItem::itemSelectionChanged (bool isNowSelected)
{
    // Losing the selection changes nothing, so moving from one row to another sets the folder only
    // once.
    if (! isNowSelected || kind == importRow)
        return;

    if (getParentItem() != nullptr)
    {
        if (kind == newPack)
        {
            owner.getPresetManager().setBrowserFolder (TQPresetManager::FolderId::Pack, -1);
        }
        else if (kind == pack)
        {
            const auto i = getPositionInParent();
            const auto count = owner.getPresetManager().getNumPacks();
            // A position past the manager's packs is passed as -1: with three packs, rows 0 to 2
            // keep their index and row 3 does not.
            owner.getPresetManager().setBrowserFolder (TQPresetManager::FolderId::Pack, (short) (i >= 0 && i < count ? i : -1));
        }
        else if (kind >= all && kind <= smart)
        {
            // The kind is cast directly, so the values from all to smart must stay equal to those
            // of the matching FolderId entries.
            owner.getPresetManager().setBrowserFolder ((TQPresetManager::FolderId) kind, -1);
        }
    }

    owner.updatePackImageButtons();
}

//==============================================================================
TQBrowserPresetItem::PackComponent::PackComponent (TQBrowserPresetItem& i)
    : item (&i), owner (i.owner), presetManager (i.owner.getPresetManager())
{
    setComponentID ("pack");

    exportButton.drawShape = false;
    exportButton.setIcons ("exportinactive", "exportactive");
    exportButton.imageMarginPercent = 32.0f;
    exportButton.onClick = [this] { exportPack(); };
    addAndMakeVisible (exportButton);

    eraseButton.drawShape = false;
    eraseButton.setIcons ("eraseinactive", "eraseactive");
    eraseButton.imageMarginPercent = 32.0f;
    eraseButton.onClick = [this] { erasePack(); };
    addAndMakeVisible (eraseButton);
}

void TQBrowserPresetItem::PackComponent::resized()
{
    if (item == nullptr)
        return;

    const auto h = getHeight(), T = treeWidth (*item);
    // The buttons are laid out from the right, half a row height in from the tree's width. With a
    // tree 400 wide and a row 30 high, erase starts at 355 and export at 325. When space runs out
    // export shrinks first, down to zero.
    const auto x0 = juce::jmax (0, juce::jmax (0, T) - pc (h, 50.0f));
    const auto s = juce::jmin (x0, h);
    eraseButton.setBounds (x0 - s, 0, s, h);
    const auto s2 = juce::jmin (h, x0 - s);
    exportButton.setBounds (x0 - s - s2, 0, s2, h);
}

void TQBrowserPresetItem::PackComponent::mouseDown (const juce::MouseEvent&)
{
    // The press lands on this component instead of the tree row, so the row is selected by hand.
    if (item != nullptr)
        selectLikeAClick (*item);
}

bool TQBrowserPresetItem::PackComponent::isInterestedInDragSource (const SourceDetails& details)
{
    if (item == nullptr)
        return false;

    // The pack whose presets are on show refuses the drop, as it would only assign them to the
    // pack they are in.
    if (presetManager.getBrowserFolder() == TQPresetManager::FolderId::Pack
        && presetManager.getBrowserPackIndex() == item->getPositionInParent())
        return false;

    // Only the first element is tested for the "p" mark; itemDropped() checks each key on its own.
    const auto* array = details.description.getArray();
    return array != nullptr && ! array->isEmpty() && array->getFirst().toString().startsWith ("p");
}

void TQBrowserPresetItem::PackComponent::itemDragEnter (const SourceDetails&)
{
    setDragOver (true);
    repaint();
}

void TQBrowserPresetItem::PackComponent::itemDragExit (const SourceDetails&)
{
    setDragOver (false);
    repaint();
}

void TQBrowserPresetItem::PackComponent::itemDropped (const SourceDetails& details)
{
    // A rebuild of the rows during the drop deletes this component with its row: what follows
    // the model's calls uses only what outlives it.
    juce::Component::SafePointer<PackComponent> safe (this);
    auto& panel = owner;
    auto& manager = presetManager;

    if (const auto* array = details.description.getArray(); array != nullptr && item != nullptr)
    {
        // The index is read once, before the first assignment, because assigning may rebuild the
        // rows and delete this item.
        const auto index = item->getPositionInParent();

        for (auto& element : *array)
        {
            // The first character is the mark tested in isInterestedInDragSource(); the rest is
            // the key. Invalid keys are skipped without stopping the others.
            const auto key = element.toString().substring (1);

            if (index >= 0 && TQPresetManager::isValidKey (key))
                manager.assignPresetToPack (key, (short) index);
        }

        manager.saveLibrary();

        // A list showing another pack may just have lost presets to this one.
        if (manager.getBrowserFolder() == TQPresetManager::FolderId::Pack)
            panel.refreshPresetList (false);
    }

    if (safe != nullptr)
        setDragOver (false);
}

void TQBrowserPresetItem::PackComponent::setDragOver (bool on)
{
    if (item != nullptr)
    {
        item->dragOver = on;
        item->repaintItem();
    }

    repaint();
}

void TQBrowserPresetItem::PackComponent::exportPack()
{
    if (item == nullptr)
        return;

    const auto packName = item->name;
    auto chooser = std::make_unique<juce::FileChooser> ("Export pack " + packName + "..",
                                                        owner.getLastPackFolder().getChildFile (packName),
                                                        anyCaseFilePatterns (juce::String ("*.") + packExtension), true, false, nullptr);

    owner.launchChooser (std::move (chooser),
                         juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                             | juce::FileBrowserComponent::warnAboutOverwriting,
                         [safe = juce::Component::SafePointer<PackComponent> (this)] (const juce::Array<juce::URL>& results)
                         {
                             // An empty result list becomes an empty file, which
                             // exportFileChosen() takes as a cancel.
                             if (safe != nullptr)
                                 safe->exportFileChosen (results.isEmpty() ? juce::File() : results.getFirst().getLocalFile());
                         });
}

void TQBrowserPresetItem::PackComponent::exportFileChosen (const juce::File& chosen)
{
    const auto path = chosen.getFullPathName();

    if (path.isEmpty() || item == nullptr)
        return;

    auto& popups = owner.getPopups();

    // A folder is never an export target: it would be replaced by the archive.
    if (chosen.isDirectory())
    {
        popups.addPopupMessage (TQPopupType::packExportFailed, {});
        return;
    }

    // Stored before the questions that follow, so the next chooser opens here even if this export
    // is not completed.
    owner.getLastPackFolder() = chosen.getParentDirectory();

    // The pack is found by its name when the answers come; a pack gone by then is not exported.
    // The archive gets the extension that the import looks for.
    const auto packName = item->name;
    juce::Component::SafePointer<TQLibraryBrowser> safeOwner (&owner);

    // The callback captures the browser and the pack's name, not this component, which may be gone
    // by the time of the answer.
    TQExportTarget::confirm (chosen, packExtension, &owner, [safeOwner, packName] (const juce::File& target)
    {
        if (safeOwner == nullptr)
            return;

        auto& targetPopups = safeOwner->getPopups();

        // Tested again because the target may differ from the chosen path once the extension is
        // added.
        if (target.isDirectory())
        {
            targetPopups.addPopupMessage (TQPopupType::packExportFailed, {});
            return;
        }

        targetPopups.addPopupMessage (TQPopupType::confirmFlacConversion, {}, [safeOwner, packName, target] (int result)
        {
            if (safeOwner == nullptr || safeOwner->getPresetManager().getPackIndex (packName) < 0)
                return;

            // The answer decides only the last argument; a reply other than yes still exports the
            // pack.
            safeOwner->getPresetManager().exportPack (packName, target, {}, result == TQPopups::resultYes);
        });
    });
}

void TQBrowserPresetItem::PackComponent::erasePack()
{
    if (item == nullptr)
        return;

    const auto packName = item->name;
    juce::Component::SafePointer<TQLibraryBrowser> safeOwner (&owner);

    owner.getPopups().addPopupMessage (TQPopupType::confirmPackRemove, packName, [safeOwner, packName] (int result)
    {
        // A negative result leaves the pack alone, as does a pack that has disappeared while the
        // question was open.
        if (safeOwner == nullptr || result < 0 || safeOwner->getPresetManager().getPackIndex (packName) < 0)
            return;

        // Result 0 sets both flags of removePack(); a positive result removes the pack with both
        // off.
        const bool all = result == 0;
        safeOwner->getPresetManager().removePack (packName, all, all);
    });
}
