/*
 * Fills a tree with one row per audio file of the browser's folder and turns presses on a row into
 * auditions, list edits, drags and loads. Rows are made in refresh, which replaces the whole tree
 * when the sample manager announces a change that the shown folder depends on. A click on a row
 * can therefore end in that row's own deletion, so the handlers that edit the manager's lists do
 * so as their last step. All rows share pressedCount and isScrolling through the list, which ties
 * a press, a drag and a second finger into one gesture.
 */
#include "TQSampleList.h"

#include "TQActionManager.h"
#include "TQButton.h"
#include "TQFilePatterns.h"
#include "TQManager.h"
#include "TQPalette.h"
#include "TQPaths.h"
#include "TQLibraryListParts.h"
#include "TQResources.h"
#include "TQUnicodeText.h"

namespace
{
using FolderId = TQSampleManager::FolderId;

using tqlibrary::makeIconButton;
} // namespace

//==============================================================================
TQSampleList::TQSampleList (TQManager& m)
    : manager (m), sampleManager (m.getSampleManager())
{
    tqlibrary::setUpList (*this, false, dragScroller);

    sampleManager.addListener (this);
}

TQSampleList::~TQSampleList()
{
    // Unregistered first, so that no notification can start a refresh while the rows are being
    // taken down.
    sampleManager.removeListener (this);
    tqlibrary::deleteRows (*this);
    dragScroller.reset();
}

juce::Array<juce::File> TQSampleList::listAudioFiles (const juce::File& folder, bool recursive) const
{
    juce::Array<juce::File> files;

    // A folder that does not exist gives an empty list, and the caller then adds no rows for it.
    if (! folder.isDirectory())
        return files;

    // The iterator hands over every file and the patterns are tested here. Symbolic links are not
    // followed, which keeps a recursive search from circling through a link to a parent folder.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, recursive, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::no))
        if (matchesAnyCase (entry.getFile(), sampleManager.getAudioWildcard()))
            files.add (entry.getFile());

    // Sorting needs a comparator that is not const, and this method is const, so a copy is used.
    // Natural order puts kick2 before kick10.
    auto comparator = fileComparator;
    files.sort (comparator, true);
    return files;
}

void TQSampleList::refresh (bool keepSelection)
{
    juce::String rememberedPath;

    // The path is kept instead of the row, because the old rows are deleted below. It stays empty
    // when nothing is selected.
    if (keepSelection)
        if (auto* row = dynamic_cast<SampleItem*> (getSelectedItem (0)))
            rememberedPath = row->file.fullPath;

    const auto scrollY = getViewport() != nullptr ? getViewport()->getViewPositionY() : 0;

    // The tree does not own its root item. The new root is set before the old one is deleted, so
    // the tree never points at freed rows.
    auto* root = new RootItem();
    std::unique_ptr<juce::TreeViewItem> old (getRootItem());
    setRootItem (root);
    old.reset();

    const auto folder = sampleManager.getBrowserFolderId();

    auto add = [this, root, &rememberedPath, folder] (const tqk::File& f)
    {
        // A listed file that is no longer on the disk gets no row.
        if (f.isEmpty() || ! f.getFile().existsAsFile())
            return;

        // The extension is left out of the search, so typing wav does not match every .wav file.
        if (filterWildcard.isNotEmpty() && ! TQUnicodeText::containsFolded (f.getFile().getFileNameWithoutExtension(), filterWildcard))
            return;

        auto* row = new SampleItem (*this, f, folder == FolderId::Favorites);
        root->addSubItem (row);

        if (f.fullPath == rememberedPath && rememberedPath.isNotEmpty())
            row->setSelected (true, false);
    };

    auto addFolder = [this, &add] (const juce::File& dir, bool recursive)
    {
        for (auto& f : listAudioFiles (dir, recursive))
            add (tqk::File (f));
    };

    switch (folder)
    {
        // Each source keeps its own order; the rows are not sorted across the four of them.
        case FolderId::All:
            addFolder (TQPaths::instance().getFactorySamplesFolder(), true);

            for (auto& f : sampleManager.getUserSamples())
                add (f);

            addFolder (TQPaths::instance().getImportedSamplesFolder(), true);
            addFolder (TQPaths::instance().getExportedLoopsFolder(), true);
            break;

        case FolderId::UserSamples:
            for (auto& f : sampleManager.getUserSamples())
                add (f);

            if (! sampleManager.getBrowserFolder().isEmpty())
                addFolder (sampleManager.getBrowserFolder().getFile(), true);

            break;

        case FolderId::Favorites:
            for (auto& f : sampleManager.getFavorites())
                add (f);

            break;

        case FolderId::FactorySamples:
        case FolderId::ImportedSamples:
        case FolderId::ExportedLoops:
        case FolderId::UserDirectory:
        default:
            // A user directory shows only the files directly in it, while the other folders
            // handled here are searched with their sub-folders. With no folder set the list stays
            // empty.
            if (! sampleManager.getBrowserFolder().isEmpty())
                addFolder (sampleManager.getBrowserFolder().getFile(), folder != FolderId::UserDirectory);

            break;
    }

    if (auto* vp = getViewport())
        vp->setViewPosition (0, scrollY);
}

int TQSampleList::getNumRows() const
{
    auto* root = getRootItem();
    return root != nullptr ? root->getNumSubItems() : 0;
}

// Null for an index out of range as well as while there is no root.
TQSampleList::SampleItem* TQSampleList::getRow (int index) const
{
    auto* root = getRootItem();
    return root != nullptr ? dynamic_cast<SampleItem*> (root->getSubItem (index)) : nullptr;
}

// With limit 38 and keep 36, a name of 37 characters stays whole and one of 38 becomes 36 plus the
// two dots. Keeping two fewer than the limit means the result never exceeds the limit.
juce::String TQSampleList::shortened (const juce::String& name, int limit, int keep)
{
    return name.length() >= limit ? name.substring (0, keep) + ".." : name;
}

juce::Image TQSampleList::makeDragImage (const juce::String& name, int listWidth, int rowHeight)
{
    return tqlibrary::makeSampleDragImage (shortened (name, 52, 50), listWidth, rowHeight,
                                           juce::Justification::centredLeft, false);
}

void TQSampleList::sampleBrowserFolderChanged()
{
    refresh (false);
}

void TQSampleList::userSamplesChanged()
{
    // The other folders do not read the user samples, so their rows can stay as they are.
    const auto folder = sampleManager.getBrowserFolderId();

    if (folder == FolderId::All || folder == FolderId::UserSamples)
        refresh (true);
}

void TQSampleList::sampleFavoriteChanged()
{
    if (sampleManager.getBrowserFolderId() == FolderId::Favorites)
        refresh (true);
}

//==============================================================================
TQSampleList::SampleItem::SampleItem (TQSampleList& owner, const tqk::File& f, bool madeForFavorites)
    : list (owner), sampleManager (owner.sampleManager), file (f)
{
    // A row made for the favourites needs no lookup; elsewhere the manager's set decides.
    isFavorite = madeForFavorites || sampleManager.getFavorites().count (file) > 0;
}

int TQSampleList::SampleItem::getItemWidth() const
{
    return list.getWidth();
}

int TQSampleList::SampleItem::getItemHeight() const
{
    // Seven percent of the list's height, so about 14 rows fit: a list 600 high has rows of 42.
    return (int) ((double) list.getHeight() * 7.0 / 100.0);
}

std::unique_ptr<juce::Component> TQSampleList::SampleItem::createItemComponent()
{
    // The tree creates this component when the row comes into view and may drop it when it scrolls
    // away. Whatever must last, such as isFavorite, belongs in the item.
    return std::make_unique<SampleComponent> (*this);
}

//==============================================================================
TQSampleList::SampleItem::SampleComponent::SampleComponent (SampleItem& owner)
    : juce::Button ({}), item (owner), sampleManager (owner.sampleManager),
      name (owner.file.getFile().getFileNameWithoutExtension())
{
    setTooltip (item.file.fullPath);
    setWantsKeyboardFocus (true);

    playButton = makeIconButton ("playinactive", "playactive", {});
    playButton->imageMarginPercent = 25.0f;
    // Press and release are used instead of a click, so the sound lasts just as long as the button
    // is held.
    playButton->onMouseDown = [this] (const juce::MouseEvent&) { playPressed(); };
    playButton->onMouseUp = [this] (const juce::MouseEvent&) { playReleased(); };
    addAndMakeVisible (*playButton);

    loveButton = tqlibrary::makeLoveButton (item.isFavorite);
    loveButton->onClick = [this] { loveClicked(); };
    addAndMakeVisible (*loveButton);

    locateButton = makeIconButton ("locateinactive", "locateactive", {});
    locateButton->onClick = [this] { locateClicked(); };
    addAndMakeVisible (*locateButton);

    // The Delete key reaches it through the row's own key handling: only the row that has
    // the keyboard focus removes its sample.
    eraseButton = makeIconButton ("eraseinactive", "eraseactive", {});
    eraseButton->onClick = [this] { eraseClicked(); };
    addChildComponent (*eraseButton);
    // Decided once per component, which is enough because a change of browser folder rebuilds the
    // rows. resized and the layout of the other buttons depend on this visibility.
    eraseButton->setVisible (sampleManager.getBrowserFolderId() == FolderId::UserSamples);
}

// Defined here because the header only forward-declares TQDrawableButton, and its unique_ptr
// members need the full type to delete it.
TQSampleList::SampleItem::SampleComponent::~SampleComponent() = default;

void TQSampleList::SampleItem::SampleComponent::playPressed()
{
    selectOnly();
    item.list.manager.getPreviewPlayer().play (item.file, {});
}

void TQSampleList::SampleItem::SampleComponent::playReleased()
{
    item.list.manager.getPreviewPlayer().stop();
}

void TQSampleList::SampleItem::SampleComponent::loveClicked()
{
    selectOnly();
    // Stored before the manager is told: in the favourites folder the notification leads to
    // refresh, which deletes this item.
    item.isFavorite = loveButton->getToggleState();
    sampleManager.setFavorite (item.file, item.isFavorite);   // may rebuild the list: nothing after it
}

void TQSampleList::SampleItem::SampleComponent::locateClicked()
{
    selectOnly();
    item.file.getFile().revealToUser();
}

void TQSampleList::SampleItem::SampleComponent::eraseClicked()
{
    // The user samples folder also lists files found in the browser folder. Those are not in the
    // manager's set, so erasing them does nothing.
    if (sampleManager.getUserSamples().count (item.file) > 0)
        sampleManager.removeFromUserSamples (item.file);   // rebuilds the list: nothing after it
}

void TQSampleList::SampleItem::SampleComponent::mouseDown (const juce::MouseEvent& e)
{
    auto& list = item.list;

    // Once a drag or a scroll has begun, further presses are neither counted nor allowed to change
    // the selection.
    if (list.isScrolling)
        return;

    if (e.source.getIndex() == 0)
    {
        grabKeyboardFocus();
        item.setSelected (true, true);
    }

    ++list.pressedCount;

    // A second finger turns the gesture into a scroll; the flag then keeps mouseDrag from starting
    // a file drag.
    if (list.pressedCount > 1)
    {
        if (list.dragScroller != nullptr)
            list.dragScroller->handlePress();

        list.isScrolling = true;
    }
}

void TQSampleList::SampleItem::SampleComponent::mouseDrag (const juce::MouseEvent& e)
{
    auto& list = item.list;

    // Only the first pointer, pressed alone, can start a drag, and only once per press.
    if (e.source.getIndex() != 0 || list.pressedCount != 1 || list.isScrolling)
        return;

    if (auto* container = tqlibrary::findHeldDragContainer (*this))
    {
        // The picture's corner is placed relative to the pointer: pressed at (30, 10) in the row,
        // the offset is (-30, -10), so the picture starts out exactly over the row.
        const auto offset = -getMouseXYRelative();
        container->startDragging ("sf" + item.file.fullPath, this,
                                  juce::ScaledImage (makeDragImage (name, list.getWidth(), getHeight()), 1.0), false, &offset);
    }

    // Set even when no drag container was found, so the search is not repeated for every movement.
    list.isScrolling = true;
}

void TQSampleList::SampleItem::SampleComponent::mouseUp (const juce::MouseEvent& e)
{
    if (e.source.getIndex() != 0)
        return;

    // Lifting the first pointer ends the whole gesture; other fingers lifted before it change
    // nothing.
    item.list.isScrolling = false;
    item.list.pressedCount = 0;
}

void TQSampleList::SampleItem::SampleComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    auto& manager = item.list.manager;
    const auto selected = manager.getSelectedTrack();

    // Tracks are numbered from 1 here and 0 means none, while the loader takes an index from 0:
    // track 3 is loaded as 2.
    if (selected == 0 || selected > TQSession::numTracks)
        return;

    // The callback below goes through this guarded pointer and not through the row, so it is
    // skipped if the list has been deleted during the load.
    auto list = juce::Component::SafePointer<TQSampleList> (&item.list);
    auto& actions = manager.getActionManager();
    actions.startAction();
    sampleManager.loadSampleIntoTrack (item.file, (std::uint8_t) (selected - 1), false, false, true);
    actions.endAction();

    if (list != nullptr && list->onItemLoaded)
        list->onItemLoaded();
}

bool TQSampleList::SampleItem::SampleComponent::keyPressed (const juce::KeyPress& key)
{
    return tqlibrary::eraseOnDeleteKey (key, *eraseButton, [this] { eraseClicked(); });
}

void TQSampleList::SampleItem::SampleComponent::paintButton (juce::Graphics& g, bool, bool)
{
    const auto H = getHeight();
    const auto L = item.list.getWidth();

    if (item.isSelected())
        g.fillAll (TQPalette::listBackground);

    g.setColour (TQPalette::text);
    g.setFont (TQResources::getWavehausBoldFont ((float) H * 27.0f / 100.0f, 0.1f));
    // The text starts where the play button ends and leaves two row heights for the buttons on the
    // right. With a row height of 42 in a list 400 wide, x is 50 and w is 266, so the text ends at
    // 316.
    const auto x = (int) ((float) H * 1.2f);
    const auto w = juce::jmax (0, juce::jmax (0, L - x) - 2 * H);
    g.drawFittedText (shortened (name, 38, 36), x, 0, w, H, juce::Justification::centredLeft, 1);
}

void TQSampleList::SampleItem::SampleComponent::resized()
{
    const auto W = getWidth(), H = getHeight();
    // The scroll bar's width follows the row's: 10 for a row 400 wide, and at least 4. The same
    // value is kept free at the right edge below.
    const auto thickness = juce::jmax (4, (int) ((float) W * 2.5f / 100.0f));

    if (auto* vp = item.list.getViewport())
        vp->setScrollBarThickness (thickness);

    const auto playWidth = juce::jmax (0, juce::jmin (W - thickness, (int) ((float) H * 1.2f)));
    playButton->setBounds (0, 0, playWidth, H);

    // For a row 400 by 42, y is 10 and each button is 22 square. Placed from the right edge at
    // 390, they start at 368, 346 and 324, clear of the text that ends at 316.
    const auto y = (int) ((float) H * 0.25275f);
    const auto b = juce::jmax (0, H - 2 * y);
    auto right = playWidth + juce::jmax (0, W - thickness - playWidth);

    for (auto* button : { loveButton.get(), locateButton.get(), eraseButton.get() })
    {
        // The erase button comes last in the list, so leaving the loop here skips nothing else and
        // a hidden one leaves no gap.
        if (button == eraseButton.get() && ! eraseButton->isVisible())
            break;

        right -= b;
        button->setBounds (right, y, b, b);
    }
}
