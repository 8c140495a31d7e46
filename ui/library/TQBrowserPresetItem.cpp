#include "TQBrowserPresetItem.h"

#include "TQBrowserRowButton.h"
#include "TQExportTarget.h"
#include "TQPackHeader.h"
#include "TQFilePatterns.h"
#include "TQPalette.h"
#include "TQPaths.h"
#include "TQResources.h"

namespace
{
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

    const auto was = item.isSelected();
    item.setSelected (true, true, juce::dontSendNotification);

    if (! was)
    {
        item.repaintItem();
        item.itemSelectionChanged (true);
    }
}

void showImageButtons (TQLibraryPanel& owner)
{
    if (owner.packHeader != nullptr)
        owner.packHeader->updateImageButtons();
}
} // namespace

//==============================================================================
TQLibraryPanel::BrowserPresetItem::BrowserPresetItem (TQLibraryPanel& o, const juce::String& n, bool sub,
                                                      const juce::Drawable* i, std::int16_t k)
    : owner (o), kind (k), name (n), icon (i), hasSubItems (sub)
{
}

int TQLibraryPanel::BrowserPresetItem::getItemHeight() const
{
    return pc (owner.getHeight(), 5.0f);
}

bool TQLibraryPanel::BrowserPresetItem::canBeSelected() const
{
    return ! hasSubItems && kind != importRow && kind != factoryDownload;
}

std::unique_ptr<juce::Component> TQLibraryPanel::BrowserPresetItem::createItemComponent()
{
    switch (kind)
    {
        case pack:             return std::make_unique<PackComponent> (*this);
        case importRow:
        {
            auto button = std::make_unique<TQBrowserRowButton> ("Import Pack +", owner);
            button->onClick = [&o = owner] { o.importPack(); };
            return button;
        }
        case factoryDownload:
        {
            auto button = std::make_unique<TQBrowserRowButton> ("Download Factory Soundset", owner);
            button->textColour = TQPalette::greyText;
            button->highlightedTextColour = TQPalette::white;
            button->onClick = [&o = owner]
            {
                if (o.onDownloadFactorySoundset)
                    o.onDownloadFactorySoundset();
            };
            return button;
        }
        default:
            return nullptr;
    }
}

juce::String TQLibraryPanel::BrowserPresetItem::shownName (const juce::String& n)
{
    return n.length() >= 28 ? n.substring (0, 26) + ".." : n;
}

void TQLibraryPanel::BrowserPresetItem::paintItem (juce::Graphics& g, int, int h)
{
    const auto P = owner.getWidth(), T = treeWidth (*this);

    if (dragOver)
        g.fillAll (TQPalette::listBackground);

    const auto d = pc (P, 4.0f);
    g.setColour (juce::Colour (dragOver ? 0xfff55464 : (isSelected() || hasSubItems) ? 0xffebebeb : 0xff9398b7));
    g.setFont (TQResources::getWavehausBoldFont ((float) h * 0.3f, 0.1f));
    g.drawText (shownName (name), d, 0, juce::jmax (0, T - 2 * d), juce::jmax (0, h), juce::Justification::centredLeft, true);

    if (icon != nullptr)
    {
        const auto m = pc (h, 37.0f);
        icon->drawWithin (g, juce::Rectangle<int> (d + pc (T, 20.0f), m, juce::jmax (0, h), juce::jmax (0, h - 2 * m)).toFloat(),
                          juce::RectanglePlacement::centred, 1.0f);
    }
}

int TQLibraryPanel::BrowserPresetItem::getPositionInParent() const
{
    if (auto* parent = getParentItem())
        for (int i = 0; i < parent->getNumSubItems(); ++i)
            if (parent->getSubItem (i) == this)
                return i;

    return -1;
}

void TQLibraryPanel::BrowserPresetItem::itemSelectionChanged (bool isNowSelected)
{
    if (! isNowSelected || kind == importRow)
        return;

    if (getParentItem() != nullptr)
    {
        if (kind == newPack)
        {
            owner.presetManager.setBrowserFolder (TQPresetManager::FolderId::Pack, -1);
        }
        else if (kind == pack)
        {
            const auto i = getPositionInParent();
            const auto count = owner.presetManager.getNumPacks();
            owner.presetManager.setBrowserFolder (TQPresetManager::FolderId::Pack, (short) (i >= 0 && i < count ? i : -1));
        }
        else if (kind >= all && kind <= smart)
        {
            owner.presetManager.setBrowserFolder ((TQPresetManager::FolderId) kind, -1);
        }
    }

    showImageButtons (owner);
}

//==============================================================================
TQLibraryPanel::BrowserPresetItem::PackComponent::PackComponent (BrowserPresetItem& i)
    : item (&i), owner (i.owner), presetManager (i.owner.presetManager)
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

void TQLibraryPanel::BrowserPresetItem::PackComponent::resized()
{
    if (item == nullptr)
        return;

    const auto h = getHeight(), T = treeWidth (*item);
    const auto x0 = juce::jmax (0, juce::jmax (0, T) - pc (h, 50.0f));
    const auto s = juce::jmin (x0, h);
    eraseButton.setBounds (x0 - s, 0, s, h);
    const auto s2 = juce::jmin (h, x0 - s);
    exportButton.setBounds (x0 - s - s2, 0, s2, h);
}

void TQLibraryPanel::BrowserPresetItem::PackComponent::mouseDown (const juce::MouseEvent&)
{
    if (item != nullptr)
        selectLikeAClick (*item);
}

bool TQLibraryPanel::BrowserPresetItem::PackComponent::isInterestedInDragSource (const SourceDetails& details)
{
    if (item == nullptr)
        return false;

    if (presetManager.getBrowserFolder() == TQPresetManager::FolderId::Pack
        && presetManager.getBrowserPackIndex() == item->getPositionInParent())
        return false;

    const auto* array = details.description.getArray();
    return array != nullptr && ! array->isEmpty() && array->getFirst().toString().startsWith ("p");
}

void TQLibraryPanel::BrowserPresetItem::PackComponent::itemDragEnter (const SourceDetails&)
{
    setDragOver (true);
    repaint();
}

void TQLibraryPanel::BrowserPresetItem::PackComponent::itemDragExit (const SourceDetails&)
{
    setDragOver (false);
    repaint();
}

void TQLibraryPanel::BrowserPresetItem::PackComponent::itemDropped (const SourceDetails& details)
{
    // A rebuild of the rows during the drop deletes this component with its row: what follows
    // the model's calls uses only what outlives it.
    juce::Component::SafePointer<PackComponent> safe (this);
    auto& panel = owner;
    auto& manager = presetManager;

    if (const auto* array = details.description.getArray(); array != nullptr && item != nullptr)
    {
        const auto index = item->getPositionInParent();

        for (auto& element : *array)
        {
            const auto key = element.toString().substring (1);

            if (index >= 0 && TQPresetManager::isValidKey (key))
                manager.assignPresetToPack (key, (short) index);
        }

        manager.saveLibrary();

        if (manager.getBrowserFolder() == TQPresetManager::FolderId::Pack)
            panel.refreshPresetList (false);
    }

    if (safe != nullptr)
        setDragOver (false);
}

void TQLibraryPanel::BrowserPresetItem::PackComponent::setDragOver (bool on)
{
    if (item != nullptr)
    {
        item->dragOver = on;
        item->repaintItem();
    }

    repaint();
}

void TQLibraryPanel::BrowserPresetItem::PackComponent::exportPack()
{
    if (item == nullptr)
        return;

    const auto packName = item->name;
    auto chooser = std::make_unique<juce::FileChooser> ("Export pack " + packName + "..",
                                                        owner.lastPackFolder.getChildFile (packName),
                                                        anyCaseFilePatterns (juce::String ("*.") + packExtension), true, false, nullptr);

    owner.launchChooser (std::move (chooser),
                         juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                             | juce::FileBrowserComponent::warnAboutOverwriting,
                         [safe = juce::Component::SafePointer<PackComponent> (this)] (const juce::Array<juce::URL>& results)
                         {
                             if (safe != nullptr)
                                 safe->exportFileChosen (results.isEmpty() ? juce::File() : results.getFirst().getLocalFile());
                         });
}

void TQLibraryPanel::BrowserPresetItem::PackComponent::exportFileChosen (const juce::File& chosen)
{
    const auto path = chosen.getFullPathName();

    if (path.isEmpty() || item == nullptr)
        return;

    auto& popups = owner.manager.getPopups();

    // A folder is never an export target: it would be replaced by the archive.
    if (chosen.isDirectory())
    {
        popups.addPopupMessage (TQPopupType::packExportFailed, {});
        return;
    }

    owner.lastPackFolder = chosen.getParentDirectory();

    // The pack is found by its name when the answers come; a pack gone by then is not exported.
    // The archive gets the extension that the import looks for.
    const auto packName = item->name;
    juce::Component::SafePointer<TQLibraryPanel> safeOwner (&owner);

    TQExportTarget::confirm (chosen, packExtension, &owner, [safeOwner, packName] (const juce::File& target)
    {
        if (safeOwner == nullptr)
            return;

        auto& targetPopups = safeOwner->manager.getPopups();

        if (target.isDirectory())
        {
            targetPopups.addPopupMessage (TQPopupType::packExportFailed, {});
            return;
        }

        targetPopups.addPopupMessage (TQPopupType::confirmFlacConversion, {}, [safeOwner, packName, target] (int result)
        {
            if (safeOwner == nullptr || safeOwner->presetManager.getPackIndex (packName) < 0)
                return;

            safeOwner->presetManager.exportPack (packName, target, {}, result == TQPopups::resultYes);
        });
    });
}

void TQLibraryPanel::BrowserPresetItem::PackComponent::erasePack()
{
    if (item == nullptr)
        return;

    const auto packName = item->name;
    juce::Component::SafePointer<TQLibraryPanel> safeOwner (&owner);

    owner.manager.getPopups().addPopupMessage (TQPopupType::confirmPackRemove, packName, [safeOwner, packName] (int result)
    {
        if (safeOwner == nullptr || result < 0 || safeOwner->presetManager.getPackIndex (packName) < 0)
            return;

        const bool all = result == 0;
        safeOwner->presetManager.removePack (packName, all, all);
    });
}
