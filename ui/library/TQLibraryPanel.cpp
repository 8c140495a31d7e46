/*
 * Runs the library panel: two folder trees at the left, the list of presets or samples in the
 * middle and the sample lanes at the right. A selected tree row sets a manager's browser folder;
 * the manager's callback then returns here to mark the row and fit the layout. Which view is on is
 * not stored apart: a visible preset list means presets, a hidden one samples. The save panel and
 * the pack header take their height from the lists, so a change of their visibility must be
 * followed by resized(). File dialogs share one chooser and one pending handler.
 */
#include "TQLibraryPanel.h"

#include "TQBrowsePackButton.h"
#include "TQBrowserHeader.h"
#include "TQBrowserPresetItem.h"
#include "TQBrowserSampleItem.h"
#include "TQFactoryContents.h"
#include "TQFilePatterns.h"
#include "TQPackHeader.h"
#include "TQPalette.h"
#include "TQPaths.h"
#include "TQResources.h"
#include "TQTrack.h"

#include "TQInfoSettings.h"

namespace
{
// Truncates, so small shares lose their fraction: 0.35 % of 1000 is 3.
int pc (int v, float percent) noexcept   { return (int) ((float) v * percent / 100.0f); }

// A special folder that does not exist becomes an empty File, so no dialog is given a missing
// folder to start in.
juce::File folderOrEmpty (juce::File::SpecialLocationType type)
{
    const auto f = juce::File::getSpecialLocation (type);
    return f.isDirectory() ? f : juce::File();
}

const juce::Drawable* icon (const char* name)
{
    return TQResources::getIcon (name);
}

using PresetItem = TQBrowserPresetItem;
using SampleItem = TQBrowserSampleItem;

/** Selects the row alone without running its handler (the others' deselection runs theirs,
    which ignore it). */
void selectQuietly (juce::TreeViewItem* item)
{
    if (item != nullptr && item->canBeSelected())
        item->setSelected (true, true, juce::dontSendNotification);
}
} // namespace

TQLibraryPanel::TQLibraryPanel (TQManager& m, juce::ColourGradient& g, TQTagSelectorPanel* selector)
    : manager (m), gradient (g), presetManager (m.getPresetManager()), sampleManager (m.getSampleManager()), tagSelector (selector),
      savePanel (m, selector), filterBox (m, selector), genreFilterTags (m.getPresetManager())
{
    setOpaque (true);
    setComponentID ("libraryPanel");
    lastImageFolder = folderOrEmpty (juce::File::userPicturesDirectory);
    lastPackFolder = folderOrEmpty (juce::File::userDocumentsDirectory);
    lastSampleFolder = folderOrEmpty (juce::File::userMusicDirectory);

    closeButton.setIcons ("close", "closedown");
    closeButton.setComponentID ("libraryClose");
    addAndMakeVisible (closeButton);

    presetList = std::make_unique<TQPresetList> (manager, tagSelector);
    // Loading an item goes through the close button, so whatever is attached to its click runs
    // here as well.
    presetList->onItemLoaded = [this] { closeButton.triggerClick(); };
    // Added hidden. showBrowser reads that as the samples view, so the first call for the presets
    // view is carried out and not dropped as no change.
    addChildComponent (*presetList);

    packHeader = std::make_unique<TQPackHeader> (*this);
    addChildComponent (*packHeader);

    sampleList = std::make_unique<TQSampleList> (manager);
    sampleList->onItemLoaded = [this] { closeButton.triggerClick(); };
    addChildComponent (*sampleList);

    for (auto* tree : { &presetTree, &sampleTree })
    {
        tree->setRootItemVisible (false);
        tree->setColour (juce::TreeView::backgroundColourId, TQPalette::background);
        tree->setColour (juce::TreeView::selectedItemBackgroundColourId, TQPalette::listBackground);
        tree->getViewport()->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, TQPalette::secondaryText);
    }

    presetTree.setOpenCloseButtonsVisible (true);
    presetTree.setDefaultOpenness (true);
    presetTree.setIndentSize (0);
    presetRoot = std::make_unique<PresetItem> (*this, juce::String(), true, nullptr, PresetItem::root);
    // The order matters: a row's index here equals its kind, 0 for "All" up to 5 for "Packs".
    // refresh, presetBrowserFolderChanged and smartChanged fetch rows by that number, so a row
    // inserted between them would shift the selection.
    presetRoot->addSubItem (new PresetItem (*this, "All", false, nullptr, PresetItem::all));
    presetRoot->addSubItem (new PresetItem (*this, "Factory Presets", false, nullptr, PresetItem::factory));
    presetRoot->addSubItem (new PresetItem (*this, "User Presets", false, nullptr, PresetItem::user));
    presetRoot->addSubItem (new PresetItem (*this, "Favorites", false, icon ("loveinactive"), PresetItem::favorites));
    presetRoot->addSubItem (new PresetItem (*this, "Smart", false,
                                            icon (presetManager.hasSmartPresets() ? "smartpresetactive" : "smartpresetinactive"),
                                            PresetItem::smart));
    // The root owns this item; packsItem is a plain pointer into the tree, kept because
    // packsChanged rebuilds the rows below it.
    packsItem = new PresetItem (*this, "Packs", true, icon ("pack"), PresetItem::packs);
    presetRoot->addSubItem (packsItem);
    presetTree.setRootItem (presetRoot.get());
    addAndMakeVisible (presetTree);

    browsePackButton = std::make_unique<TQBrowsePackButton> (TQ_PACK_PAGE_URL);
    addAndMakeVisible (*browsePackButton);

    sampleTree.setOpenCloseButtonsVisible (false);
    sampleTree.setIndentSize (5);
    // The root starts without rows; directoriesChanged fills it.
    sampleRoot = std::make_unique<SampleItem> (*this, SampleItem::root, (std::int16_t) 255, tqk::File(), "Samples", nullptr);
    sampleTree.setRootItem (sampleRoot.get());
    addChildComponent (sampleTree);

    presetsHeader = std::make_unique<TQBrowserHeader> (false);
    presetsHeader->onClick = [this] { showBrowser (false); };
    // A double click on the header of the view in front switches to the other view.
    presetsHeader->onDoubleClick = [this] { if (presetList->isVisible()) showBrowser (true); };
    addAndMakeVisible (*presetsHeader);

    samplesHeader = std::make_unique<TQBrowserHeader> (true);
    samplesHeader->onClick = [this] { showBrowser (true); };
    samplesHeader->onDoubleClick = [this] { if (! presetList->isVisible()) showBrowser (false); };
    addAndMakeVisible (*samplesHeader);

    sampleLanes = std::make_unique<TQSampleLanes> (manager, *this, *this);

    progressBar.setPercentageDisplay (false);
    progressBar.setColour (juce::ProgressBar::foregroundColourId, TQPalette::accentRed);
    progressBar.setColour (juce::ProgressBar::backgroundColourId, TQPalette::background);
    addChildComponent (progressBar);

    searchBox.onSearchTextChanged = [this] (juce::String text) { searchTextChanged (text); };
    addAndMakeVisible (searchBox);

    addAndMakeVisible (genreFilterTags);

    randomizeAllButton.setIcons ("dicegrey", "dicebright");
    randomizeAllButton.drawShape = true;
    randomizeAllButton.cornerPercent = 5.0f;
    randomizeAllButton.fillColour = TQPalette::buttonFill;
    randomizeAllButton.fillDownColour = TQPalette::pressedFill;
    randomizeAllButton.imageMarginPercent = 33.0f;
    randomizeAllButton.setComponentID ("Randomize All");
    randomizeAllButton.onClick = [this] { sampleLanes->randomizeAll(); };
    addAndMakeVisible (randomizeAllButton);

    filterBox.setExplicitFocusOrder (1);
    addAndMakeVisible (filterBox);

    savePanel.onPresetSaved = [this] { refreshPresetList (true); };
    savePanel.getCloseButton().onClick = [this]
    {
        manager.previewPreset ({});
        savePanel.setVisible (false);
        // Gives the height of the hidden save panel back to the lists.
        resized();
    };
    addAndMakeVisible (savePanel);

    // The presets view comes with a click of its header, delivered once the panel is built. Not
    // through the button's own triggerClick: that holds the button down until it is painted,
    // which a panel out of sight never is, and its release timer would tick for good.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<TQLibraryPanel> (this)]
    {
        if (safe != nullptr && safe->presetsHeader->onClick)
            safe->presetsHeader->onClick();
    });

    // Registered last, since the callbacks use the trees, lists and headers built above.
    presetManager.addListener (this);
    sampleManager.addListener (this);
    manager.addListener (this);

    updatePolling();
}

// The listeners go first, so no manager can call into a panel that is being taken apart.
TQLibraryPanel::~TQLibraryPanel()
{
    stopTimer();
    presetManager.removeListener (this);
    sampleManager.removeListener (this);
    manager.removeListener (this);

    // The dialog goes before its handler, and neither can deliver a result any more.
    fileChooser.reset();
    chooserResult = nullptr;

    // A TreeView does not own its root, so both trees let go of the rows before the members that
    // hold them are destroyed.
    presetTree.setRootItem (nullptr);
    sampleTree.setRootItem (nullptr);
    packsItem = nullptr;
}

//==============================================================================
bool TQLibraryPanel::isSavePresetPanelVisible() const noexcept   { return savePanel.isVisible(); }
bool TQLibraryPanel::isShowingSamples() const noexcept           { return ! presetList->isVisible(); }

void TQLibraryPanel::refreshPresetList (bool keepSelection)
{
    // Passes the height of the whole middle column, as resized() stored it, not what is left of it
    // under the save panel or the pack header.
    presetList->referenceHeight = listReferenceHeight;
    presetList->refresh (keepSelection);
}

void TQLibraryPanel::showCurrentPresetInList()
{
    presetList->showCurrentPreset (presetManager.getCurrentPresetKey());
}

void TQLibraryPanel::refreshSampleList (bool keepSelection)
{
    sampleList->refresh (keepSelection);
}

//==============================================================================
void TQLibraryPanel::refresh (bool samplesView)
{
    // Each manager is updated before its rows are built, because packsChanged and
    // directoriesChanged read the names and folders from it.
    presetManager.updateContent();
    packsChanged();
    sampleManager.updateContent();
    directoriesChanged();

    // Read after packsChanged, which selects a row with notification and may thereby move the
    // browser folder.
    const auto f = presetManager.getBrowserFolder();
    showBrowser (samplesView);

    if (! samplesView)
        packHeader->presetBrowserFolderChanged();

    if (f == TQPresetManager::FolderId::Pack)
    {
        const auto index = (int) presetManager.getBrowserPackIndex();

        // Packs are the first rows under "Packs", in the manager's order, so a pack's index is its
        // row's index. An index below 0 stands for the new-pack form.
        if (index >= 0)
        {
            // Silent, because the manager already has this folder.
            if (packsItem != nullptr && index < packsItem->getNumSubItems())
                packsItem->getSubItem (index)->setSelected (true, false, juce::dontSendNotification);
        }
        else if (! samplesView && packsItem != nullptr && packsItem->getNumSubItems() > 0
                 && packsItem->getSubItem (0)->isSelected())
        {
            // With no packs, row 0 is "Create New Pack +". If that is selected, the view falls
            // back to "All", this time with notification so that the row's handler runs.
            presetRoot->getSubItem (0)->setSelected (true, false, juce::sendNotification);
        }
    }
    else if ((int) f < presetRoot->getNumSubItems())
    {
        presetRoot->getSubItem ((int) f)->setSelected (true, false, juce::dontSendNotification);
    }

    const auto sf = (int) sampleManager.getBrowserFolderId();

    // The user's folders share one id, which therefore cannot be an index: the row after the six
    // fixed folders is "Add Folder +". These folders are matched by path in
    // sampleBrowserFolderChanged.
    if (sf != (int) TQSampleManager::FolderId::UserDirectory && sf < sampleRoot->getNumSubItems())
        sampleRoot->getSubItem (sf)->setSelected (true, false, juce::dontSendNotification);

    // showBrowser returns early when the view is already on, so the list is refreshed here in
    // either case.
    if (samplesView)
    {
        refreshSampleList (false);
    }
    else
    {
        refreshPresetList (false);
        showCurrentPresetInList();
    }
}

void TQLibraryPanel::showBrowser (bool samples)
{
    // Equal values mean a real change: with the preset list visible, true asks for the samples and
    // goes on, while false asks for what is already there and returns.
    if (presetList->isVisible() != samples)
        return;

    if (! samples)
    {
        presetsHeader->setToggleState (true, juce::dontSendNotification);
        samplesHeader->setToggleState (false, juce::dontSendNotification);
        presetTree.setVisible (true);
        sampleTree.setVisible (false);
        browsePackButton->setVisible (true);
        // The list is filled before it is shown.
        refreshPresetList (false);
        showCurrentPresetInList();
        presetList->setVisible (true);
        sampleList->setVisible (false);
        // The header belongs to a pack, so coming back to the presets view shows it just for a
        // pack folder.
        packHeader->setVisible (presetManager.getBrowserFolder() == TQPresetManager::FolderId::Pack);
        filterBox.setVisible (true);
    }
    else
    {
        presetsHeader->setToggleState (false, juce::dontSendNotification);
        samplesHeader->setToggleState (true, juce::dontSendNotification);
        sampleTree.setVisible (true);
        presetTree.setVisible (false);
        browsePackButton->setVisible (false);
        refreshSampleList (false);
        presetList->setVisible (false);
        packHeader->setVisible (false);
        sampleList->setVisible (true);
        filterBox.setVisible (false);
        manager.previewPreset ({});
        // Presets are saved from the presets view alone, so the form does not stay over the
        // samples.
        savePanel.setVisible (false);
    }

    resized();
}

void TQLibraryPanel::showSavePresetPanel (bool show)
{
    manager.previewPreset ({});

    if (show)
    {
        // The order is needed: refresh brings up the presets view, and a change of browser folder
        // makes presetBrowserFolderChanged hide the save panel. Shown any earlier, the form could
        // vanish at once.
        refresh (false);
        presetManager.setBrowserFolder (TQPresetManager::FolderId::User, -1);
        savePanel.setVisible (true);
        savePanel.prefill();
    }
    else
    {
        savePanel.setVisible (false);
    }

    resized();
}

//==============================================================================
void TQLibraryPanel::launchChooser (std::unique_ptr<juce::FileChooser> chooser, int launchFlags,
                                    std::function<void (const juce::Array<juce::URL>&)> onResult)
{
    // Replacing the chooser drops a dialog that is still open, and its handler is replaced with
    // it, so a late answer cannot reach the wrong command.
    fileChooser = std::move (chooser);
    chooserResult = std::move (onResult);

    // With dialogs switched off, the chooser and handler are still stored, and the handler waits
    // for answerChooser.
    if (! dialogsShown)
        return;

    juce::Component::SafePointer<TQLibraryPanel> safe (this);
    auto* launched = fileChooser.get();

    fileChooser->launchAsync (launchFlags, [safe, launched] (const juce::FileChooser& fc)
    {
        // Only the dialog that is still the panel's own answers.
        if (safe != nullptr && safe->fileChooser.get() == launched)
            safe->answerChooser (fc.getURLResults());
    });
}

void TQLibraryPanel::answerChooser (const juce::Array<juce::URL>& results)
{
    // The handler is taken out before it runs. It answers once, and it may launch a further dialog
    // whose new handler is not wiped afterwards.
    if (auto handler = std::exchange (chooserResult, nullptr))
        handler (results);
}

void TQLibraryPanel::downloadFactorySoundset()
{
    if (onDownloadFactorySoundset)
        onDownloadFactorySoundset();
}

void TQLibraryPanel::updatePackImageButtons()
{
    // Still null while the pack header's constructor runs, which is already given this panel.
    if (packHeader != nullptr)
        packHeader->updateImageButtons();
}

void TQLibraryPanel::importPack()
{
    // The handler may capture this, because launchChooser checks that the panel still exists
    // before it passes on an answer.
    launchChooser (std::make_unique<juce::FileChooser> ("Import pack..", lastPackFolder,
                                                        anyCaseFilePatterns (juce::String ("*.") + packExtension), true, false, this),
                   juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::canSelectMultipleItems,
                   [this] (const juce::Array<juce::URL>& results) { packFileChosen (results); });
}

void TQLibraryPanel::packFileChosen (const juce::Array<juce::URL>& results)
{
    // Every local file is imported; what is not one is named in a single popup.
    juce::StringArray refused;

    for (auto& url : results)
    {
        // A URL that is no local file becomes an empty File and so ends among the refused, named
        // by its URL without parameters.
        const auto file = url.isLocalFile() ? url.getLocalFile() : juce::File();

        if (file.getFullPathName().isEmpty() || file.isDirectory())
        {
            refused.add (url.isLocalFile() ? url.getLocalFile().getFullPathName() : url.toString (false));
            continue;
        }

        // Each accepted file moves the start folder, so the last one decides where the next dialog
        // opens.
        lastPackFolder = file.getParentDirectory();
        presetManager.importPack (url, {}, {});
    }

    if (! refused.isEmpty())
        manager.getPopups().addPopupMessage (TQPopupType::packImportFailed, refused.joinIntoString ("\r\n"));
}

void TQLibraryPanel::addDirectory()
{
    launchChooser (std::make_unique<juce::FileChooser> ("Add folder to the list..", lastSampleFolder, juce::String(), true, false, this),
                   juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                   [this] (const juce::Array<juce::URL>& results)
                   {
                       // A cancelled dialog gives no results and changes nothing.
                       if (! results.isEmpty())
                           directoryChosen (results.getFirst());
                   });
}

void TQLibraryPanel::directoryChosen (const juce::URL& result)
{
    if (result.isEmpty())
        return;

    if (result.isLocalFile() && result.getLocalFile().isDirectory())
    {
        const auto folder = result.getLocalFile();
        // The parent is kept, so the next dialog opens beside the added folder, not inside it.
        lastSampleFolder = folder.getParentDirectory();
        sampleManager.addDirectory (tqk::File (result, folder.getFullPathName()));
        return;
    }

    manager.getPopups().addPopupMessage (TQPopupType::customFolderRefused, {});
}

//==============================================================================
void TQLibraryPanel::paint (juce::Graphics& g)
{
    const auto W = getWidth(), H = getHeight();
    // The gradient's points are in the window's coordinates. A copy is moved into the panel's own,
    // so the background lines up with the window wherever the panel stands.
    auto local = gradient;

    if (auto* top = getTopLevelComponent(); top != nullptr && top != this)
    {
        local.point1 = getLocalPoint (top, gradient.point1);
        local.point2 = getLocalPoint (top, gradient.point2);
    }

    // Below the gradient's end its second colour goes on flat. The two areas overlap by one row to
    // leave no seam: with the end at 300 and a height of 800, the flat part covers rows 299 to 799
    // and the gradient rows 0 to 299.
    const auto p2y = (int) local.point2.y;
    g.setColour (local.getNumColours() >= 2 ? local.getColour (1) : TQPalette::transparent);
    g.fillRect (0, p2y - 1, W, juce::jmax (0, H - (p2y - 1)));

    if (local.getNumColours() >= 2)
    {
        g.setGradientFill (local);
        g.fillRect (0, 0, W, juce::jmax (0, p2y));
    }

    g.setColour (TQPalette::textBox);
    g.fillRoundedRectangle (contentBounds.toFloat(), cornerPercent * (float) H / 100.0f);

    const auto D = randomizeAllButton.getBounds();
    // The backing starts at a fixed share of the width and runs to the button's right edge, 0.2 %
    // wider on each side; the caption fills the part left of the button.
    const auto a = (float) W * 0.74115f, i = (float) W * 0.002f;
    g.setColour (TQPalette::listBackground);
    g.fillRoundedRectangle (a - i, (float) D.getY() - i, (float) juce::jmax (0, D.getRight() - (int) a) + 2.0f * i,
                            (float) D.getHeight() + 2.0f * i, cornerPercent * (float) H / 100.0f);

    g.setColour (TQPalette::secondaryText);
    g.setFont (TQResources::getWavehausBoldFont ((float) H * 0.015f, 0.1f));
    const auto textX = pc (W, 74.115f);
    g.drawFittedText ("Randomize All", juce::jmin (D.getX(), textX), D.getY(), juce::jmax (0, D.getX() - textX), D.getHeight(),
                      juce::Justification::centred, 1);
}

void TQLibraryPanel::resized()
{
    const auto W = getWidth(), H = getHeight();

    // At 1000 by 800 the margin is 3 and the top strip 20, which leaves a content area of 994 by
    // 774 at 3, 23. The sizes below follow this example.
    const auto m = pc (W, 0.35f), y0 = pc (H, 2.5f);
    contentBounds = { m, m + y0, juce::jmax (0, W - 2 * m), juce::jmax (0, juce::jmax (0, H - y0) - 2 * m) };
    const auto R = contentBounds;

    // The header band takes 101 of the 774 pixels, and the trees, lists and lanes share the other
    // 673.
    const auto hh = juce::jmin (R.getHeight(), pc (R.getHeight(), 13.15f));
    const auto rh = R.getHeight() - hh;

    const auto sw = pc (R.getWidth(), 20.0f), sh = pc (rh, 4.0f);
    searchBox.setBounds (R.getX() + (R.getWidth() - sw) / 2, R.getY() + (hh - sh) / 2, sw, sh);
    const auto search = searchBox.getBounds();

    filterBox.setBounds (search.getX() + pc (W, 21.0f), search.getY() + pc (H, 0.5f), juce::jmax (0, pc (W, 10.0f)),
                         juce::jmax (0, search.getHeight() - 2 * pc (H, 0.5f)));

    // The bar lies in the lowest 16 pixels of the header band; with 6 taken off above and below,
    // it is 4 high.
    const auto ph = juce::jmin (hh, pc (H, 2.0f)), e = pc (H, 0.825f), gp = pc (W, 1.0f);
    progressBar.setBounds (R.getX() + gp, R.getY() + hh - ph + e, juce::jmax (0, juce::jmin (R.getWidth(), pc (W, 31.0f)) - 2 * gp),
                           juce::jmax (0, ph - 2 * e));

    const auto gw = juce::jmax (0, pc (W, 32.0f));
    genreFilterTags.setBounds (search.getX() - pc (W, 1.0f) - gw, search.getY(), gw, search.getHeight());

    const auto s = pc (H, 5.0f);
    closeButton.setBounds (W - pc (H, 6.0f), pc (H, 3.5f), s, s);

    const auto lw = juce::jmin (R.getWidth(), pc (W, 31.0f));
    const auto hr = juce::jmin (rh, pc (H, 7.0f));
    // The samples header gets the remainder, so an odd width leaves no gap at the right.
    const auto half = juce::jmin (lw, pc (lw, 50.0f));
    presetsHeader->setBounds (R.getX(), R.getY() + hh, half, hr);
    samplesHeader->setBounds (R.getX() + half, R.getY() + hh, lw - half, hr);
    sampleTree.setBounds (R.getX(), R.getY() + hh + hr, lw, rh - hr);
    // The preset tree ends above the browse button, while the sample tree, shown without that
    // button, runs to the bottom.
    const auto bp = juce::jmin (rh - hr, pc (H, 7.85f));
    browsePackButton->setBounds (R.getX(), R.getY() + hh + rh - bp, lw, bp);
    presetTree.setBounds (R.getX(), R.getY() + hh + hr, lw, rh - hr - bp);

    // The tree column and the lanes take 310 each, so 374 of the 994 remain for the lists, less 2
    // on each side.
    const auto rw = R.getWidth() - lw;
    const auto laneW = juce::jmin (rw, pc (W, 31.0f));
    const auto laneX = R.getX() + lw + rw - laneW;
    auto y = R.getY() + hh;
    auto rest = rh;

    for (auto& lane : sampleLanes->lanes)
    {
        // Each lane advances by 72 and is 70 high. When the height runs out, the step shrinks to
        // what is left, so the lanes stay inside the content area.
        const auto step = juce::jmin (rest, pc (H, 9.0f));
        lane->setBounds (laneX, y, laneW, juce::jmax (0, step - pc (H, 0.3f)));
        y += step;
        rest -= step;
    }

    {
        // "Randomize All" stands above lane 0's dice, of its size.
        auto& first = *sampleLanes->lanes[0];
        // setBounds runs a lane's own layout only when its size changes, so it is called here to
        // have the dice button's place up to date before it is read.
        first.resized();
        const auto dice = getLocalArea (&first, first.diceButton->getBounds());
        randomizeAllButton.setBounds (dice.getX(), pc (H, 10.2f), dice.getWidth(), dice.getHeight());
    }

    const auto i = pc (W, 0.2f);
    const auto x = R.getX() + lw + i;
    const auto w = juce::jmax (0, rw - laneW - 2 * i);
    auto top = R.getY() + hh;
    auto avail = juce::jmax (0, rh);
    // Stored before the strips below are cut off, so the reference stays the same whether or not
    // they show.
    listReferenceHeight = avail;
    presetList->referenceHeight = avail;

    // The column is filled from the top. The save panel takes 168 of the 673 pixels and leaves
    // 505; a pack header under it takes another 168 and leaves the preset list 337.
    if (savePanel.isVisible())
    {
        const auto sh2 = juce::jmin (avail, pc (H, 21.0f));
        savePanel.setBounds (x, top, w, sh2);
        top += sh2;
        avail -= sh2;
    }

    // Placed before the pack header takes its share, as that header shows with presets alone.
    sampleList->setBounds (x, top, w, avail);

    if (packHeader->isVisible())
    {
        const auto ph2 = juce::jmin (avail, pc (H, 21.0f));
        packHeader->setBounds (x, top, w, ph2);
        top += ph2;
        avail -= ph2;
    }

    presetList->setBounds (x, top, w, avail);
}

//==============================================================================
void TQLibraryPanel::updatePolling()
{
    // Slid out of its parent (or hidden), nothing the timer looks at can be seen.
    const auto* parent = getParentComponent();
    // Without a parent there is nothing to slide out of, so visibility alone decides.
    const bool shown = isVisible() && (parent == nullptr || getBounds().intersects (parent->getLocalBounds()));

    if (! shown)
    {
        stopTimer();
    }
    else if (! isTimerRunning())
    {
        // About 30 times a second. A running timer is left alone, so repeated calls do not put off
        // its next tick.
        startTimer (33);
    }
}

void TQLibraryPanel::timerCallback()
{
    // The progress is fetched on each tick; the import callbacks merely show or hide the bar.
    progressValue = presetManager.getImportProgress();
    sampleLanes->updateLights();
}

void TQLibraryPanel::searchTextChanged (const juce::String& text)
{
    // Setting the same text again is skipped, so the manager announces no filter change for it.
    if (text != presetManager.getPresetFilterWildcard())
        presetManager.setPresetFilterWildcard (text);

    // Stored even while the samples are hidden, so the refresh in showBrowser finds the current
    // text.
    sampleList->filterWildcard = text;

    if (sampleList->isVisible())
        refreshSampleList (true);
}

//==============================================================================
void TQLibraryPanel::presetBrowserFolderChanged()
{
    manager.previewPreset ({});
    // A change of folder closes the save form, which is why showSavePresetPanel shows it after
    // setting the folder.
    savePanel.setVisible (false);
    resized();

    // The row of the new folder alone is selected; the new-pack form keeps the selection.
    const auto f = presetManager.getBrowserFolder();

    if (f == TQPresetManager::FolderId::Pack)
    {
        // An index below 0 is the new-pack form, for which no row is selected here.
        const auto index = (int) presetManager.getBrowserPackIndex();

        if (index >= 0 && packsItem != nullptr && index < packsItem->getNumSubItems())
            selectQuietly (packsItem->getSubItem (index));
    }
    else if ((int) f < presetRoot->getNumSubItems())
    {
        selectQuietly (presetRoot->getSubItem ((int) f));
    }

    // Set for both views: in the samples view the header stays hidden even if the folder is a
    // pack. The second resized() then lays the lists out for the new state.
    packHeader->setVisible (f == TQPresetManager::FolderId::Pack && presetList->isVisible());
    resized();
}

void TQLibraryPanel::smartChanged()
{
    // The row is reached by its kind, which is also its index; the count is checked first.
    if (presetRoot->getNumSubItems() > PresetItem::smart)
        if (auto* smart = dynamic_cast<PresetItem*> (presetRoot->getSubItem (PresetItem::smart)))
            smart->icon = icon (presetManager.hasSmartPresets() ? "smartpresetactive" : "smartpresetinactive");

    presetTree.repaint();
}

void TQLibraryPanel::packImportProgressed()   { showImportProgressLater (true); }
void TQLibraryPanel::packImportFinished()     { showImportProgressLater (false); }

void TQLibraryPanel::showImportProgressLater (bool visible)
{
    // The bar changes after the import's call has returned.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<TQLibraryPanel> (this), visible]
    {
        if (safe != nullptr)
            safe->progressBar.setVisible (visible);
    });
}

void TQLibraryPanel::packsChanged()
{
    if (packsItem == nullptr)
        return;

    // Deletes the old rows, so pointers to them are invalid from here on.
    packsItem->clearSubItems();

    const auto folder = presetManager.getBrowserFolder();
    const auto index = (int) presetManager.getBrowserPackIndex();
    juce::TreeViewItem* toSelect = nullptr;

    const auto names = presetManager.getPackNames();

    // Row i must stay pack i, and the command rows come after. With three packs, rows 0 to 2 are
    // packs, 3 is "Create New Pack +" and 4 the import row.
    for (int i = 0; i < (int) names.size(); ++i)
    {
        auto* row = new PresetItem (*this, names[(size_t) i], false, nullptr, PresetItem::pack);
        packsItem->addSubItem (row);

        if (folder == TQPresetManager::FolderId::Pack && i == index)
            toSelect = row;
    }

    auto* newPack = new PresetItem (*this, "Create New Pack +", false, nullptr, PresetItem::newPack);
    packsItem->addSubItem (newPack);

    if (folder == TQPresetManager::FolderId::Pack && index < 0)
        toSelect = newPack;

    packsItem->addSubItem (new PresetItem (*this, {}, false, nullptr, PresetItem::importRow));

    // The download row shows unless the folder holds exactly the expected number of files, so
    // missing files and extra ones both bring it up.
    if (presetManager.getFactoryFolder().getNumberOfChildFiles (juce::File::findFiles) != TQFactory::factoryFolderFileCount)
        packsItem->addSubItem (new PresetItem (*this, {}, false, nullptr, PresetItem::factoryDownload));

    // Sent with notification although the folder may be unchanged, because after a rebuild the
    // same index can stand for a different pack.
    if (toSelect != nullptr)
        toSelect->setSelected (true, true, juce::sendNotification);
}

void TQLibraryPanel::sampleBrowserFolderChanged()
{
    const auto id = sampleManager.getBrowserFolderId();

    // A fixed folder's id is its row's index, which directoriesChanged sets up.
    if (id != TQSampleManager::FolderId::UserDirectory)
    {
        if ((int) id < sampleRoot->getNumSubItems())
            selectQuietly (sampleRoot->getSubItem ((int) id));

        return;
    }

    // Only the rows that exist: folders missing on disk have none.
    const auto& path = sampleManager.getBrowserFolder().fullPath;

    // Looks at the top rows alone. The path of a sub-folder matches none of them, so the selection
    // stays on the row that was clicked.
    for (int i = sampleRoot->getNumSubItems(); --i >= 0;)
        if (auto* row = dynamic_cast<SampleItem*> (sampleRoot->getSubItem (i));
            row != nullptr && row->kind == SampleItem::directory && row->folder.fullPath == path)
            selectQuietly (row);
}

void TQLibraryPanel::directoriesChanged()
{
    // Taken before the rows are deleted. The tree recognises its rows by their unique names, here
    // the shown name or, for a user folder, its full path.
    const auto openness = sampleTree.getOpennessState (true);
    sampleRoot->clearSubItems();

    auto& paths = TQPaths::instance();
    auto add = [this] (std::int16_t kind, tqk::File folder, const juce::String& name, const juce::Drawable* i)
    {
        sampleRoot->addSubItem (new SampleItem (*this, kind, 0, std::move (folder), name, i));
    };

    // The first six rows must keep the order of their kinds, 0 to 5, because they are selected by
    // folder id. "Add Folder +" follows at index 6, and the user's folders start at 7.
    add (SampleItem::all, {}, "All", nullptr);
    add (SampleItem::factory, tqk::File (paths.getFactorySamplesFolder()), factorySamplesFolderName, nullptr);
    add (SampleItem::user, {}, "User Samples", nullptr);
    add (SampleItem::favorites, {}, "Favorites", icon ("loveinactive"));
    add (SampleItem::imported, tqk::File (paths.getImportedSamplesFolder()), importedSamplesFolderName, nullptr);
    add (SampleItem::exported, tqk::File (paths.getExportedLoopsFolder()), exportedLoopsFolderName, nullptr);
    add (SampleItem::addFolder, {}, "Add Folder +", nullptr);

    // A folder missing on disk gets no row but is not taken off the manager's list, so it returns
    // once the disk does.
    for (auto& directory : sampleManager.getDirectories())
        if (directory.getFile().isDirectory())
            add (SampleItem::directory, directory, directory.fullPath, nullptr);

    // Reopens the folders that were open, which lists their sub-folders again; the false leaves
    // the stored selection out.
    if (openness != nullptr)
        sampleTree.restoreOpennessState (*openness, false);
}

void TQLibraryPanel::selectedTrackChanged (std::uint8_t)
{
    // paint reads the shared gradient anew each time, and a panel out of sight needs no repaint,
    // as it is painted when it shows.
    if (isShowing())
        repaint();
}

