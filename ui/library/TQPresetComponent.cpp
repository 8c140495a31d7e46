/*
 * Shows one preset row of the library list and turns its clicks, key presses and drags into calls
 * to the preset manager. The state lives in the row object, which is shared with the list; this
 * component reads it when built and updates it from the manager's callbacks. Many actions can make
 * the list rebuild its rows and delete this component, so callbacks that run later hold copies of
 * the key and safe pointers to the list, not this. A press selects, a hold or a longer mouse
 * movement starts a drag of the selected presets, and the release ends it.
 */
#include "TQPresetComponent.h"

#include "TQPresetTree.h"
#include "TQPalette.h"
#include "TQGenres.h"

#include "TQButton.h"
#include "TQDefaultLAF.h"
#include "TQFileNameFilter.h"
#include "TQManager.h"
#include "TQPopups.h"
#include "TQLibraryListParts.h"
#include "TQResources.h"
#include "TQTagSelectorPanel.h"

namespace
{
/** True when the component or one of its parents is a drop target of the library that takes
    presets itself: a pack row ("pack") or a sample lane or one of its parts ("sL..."). */
bool isPresetDropTarget (juce::Component* c)
{
    // Walks from the component under the pointer up to its window, since the pointer usually rests
    // on a child of the target. For null the loop does not run and the answer is false.
    for (; c != nullptr; c = c->getParentComponent())
        for (auto& id : { c->getName(), c->getComponentID() })
            if (id == "pack" || id.startsWith ("sL"))
                return true;

    return false;
}

using tqlibrary::makeIconButton;
} // namespace

TQPresetComponent::TQPresetComponent (TQPresetRow& owner)
    : item (owner), presetManager (owner.presetManager), popups (owner.popups)
{
    const bool editable = ! item.isFactory;
    setWantsKeyboardFocus (true);

    playButton = makeIconButton ("playinactive", {}, "playactive");
    playButton->imageMarginPercent = 25.0f;
    playButton->setToggleState (item.isPending, juce::dontSendNotification);
    // This button does not toggle itself: its state follows pendingPresetChanged, so it shows what
    // the manager reports and not what was clicked.
    playButton->onClick = [this] { playClicked(); };
    addChildComponent (*playButton);
    // The preset that is loaded has no play button.
    playButton->setVisible (! item.isCurrent);

    nameEditor = std::make_unique<juce::TextEditor>();
    nameEditor->setColour (juce::TextEditor::backgroundColourId, TQPalette::renameBox);
    nameEditor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    nameEditor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    nameEditor->setColour (juce::TextEditor::textColourId, TQPalette::text);
    nameEditor->setColour (juce::TextEditor::highlightColourId, TQPalette::secondaryText);
    nameEditor->setColour (juce::CaretComponent::caretColourId, TQPalette::text);
    nameEditor->setJustification (juce::Justification (33));
    nameEditor->setInputFilter (new TQFileNameFilter(), true);
    nameEditor->onReturnKey = [this] { commitRename(); };
    // commitRename and cancelRename hide the editor first, so the loss of focus they cause fails
    // this test and does not rename again.
    nameEditor->onFocusLost = [this] { if (nameEditor->isVisible()) commitRename(); };
    nameEditor->onEscapeKey = [this] { cancelRename(); };
    addChildComponent (*nameEditor);

    editButton = makeIconButton ("editinactive", "editactive", {});
    editButton->onClick = [this] { editClicked(); };
    addChildComponent (*editButton);
    editButton->setVisible (editable);

    // The Delete key reaches the erase button through the row's own key handling, so only
    // the row that has the keyboard focus erases its preset.
    eraseButton = makeIconButton ("eraseinactive", "eraseactive", {});
    eraseButton->onClick = [this] { eraseClicked(); };
    addChildComponent (*eraseButton);
    eraseButton->setVisible (editable);

    loveButton = tqlibrary::makeLoveButton (item.isFavorite);
    loveButton->onClick = [this] { loveClicked(); };
    addAndMakeVisible (*loveButton);

    smartButton = makeIconButton ("smartpresetinactive", {}, "smartpresetactive");
    // The button flips before onClick runs, so smartClicked reads the new state from it. The arrow
    // button works the same way.
    smartButton->setClickingTogglesState (true);
    smartButton->setToggleState (item.isSmart, juce::dontSendNotification);
    smartButton->onClick = [this] { smartClicked(); };
    addAndMakeVisible (*smartButton);

    arrowButton = makeIconButton ("arrowdulldown", {}, "arrowdullup");
    arrowButton->setClickingTogglesState (true);
    arrowButton->imageMarginPercent = 40.0f;
    arrowButton->setToggleState (item.isOpen(), juce::dontSendNotification);
    arrowButton->onClick = [this] { arrowClicked(); };
    addAndMakeVisible (*arrowButton);

    for (size_t i = 0; i < tagButtons.size(); ++i)
    {
        // A placeholder caption; presetPreloaded puts in the real tags.
        auto b = std::make_unique<juce::TextButton> (TQGenres::genreNames[0]);
        // The look belongs to the list and not to the button, so the destructor has to detach it
        // again.
        b->setLookAndFeel (&item.list.tagButtonLook);
        b->setColour (juce::ComboBox::textColourId, TQPalette::secondaryText);
        b->setWantsKeyboardFocus (false);
        b->setEnabled (editable);
        b->onClick = [this, i] { tagClicked ((int) i); };
        addAndMakeVisible (*b);
        tagButtons[i] = std::move (b);
    }

    auto makeLoadButton = [this] (const char* caption, LoadingMode mode)
    {
        auto b = std::make_unique<juce::TextButton> (caption);
        b->setLookAndFeel (&item.list.loadButtonLook);
        b->setWantsKeyboardFocus (false);
        // The key is read at the time of the click, so a renamed row loads under its new key.
        b->onClick = [this, mode] { item.list.manager.loadPreset (item.key, mode); };
        addAndMakeVisible (*b);
        return b;
    };

    loadSoundsButton = makeLoadButton ("LOAD SOUNDS", LoadingMode::samplePartOnly);
    loadPatternButton = makeLoadButton ("LOAD PATTERN", LoadingMode::allButSample);

    for (auto& b : sampleButtons)
    {
        b = std::make_unique<SampleButton> (item.list.manager.getPreviewPlayer());
        addAndMakeVisible (*b);
    }

    // A row that is built already open, as after a refresh, may have missed the preload callback.
    // Its own key passes the test in presetPreloaded, so the manager's preloaded data is taken as
    // it stands and must be this preset's by now.
    if (item.isOpen())
        presetPreloaded (item.key);

    // Registered once the buttons and editors exist, because the callbacks use them without
    // testing for null.
    presetManager.addListener (this);

    // Called with the new open state on opening as well as closing. The row can outlive its
    // component, hence the weak reference here and the reset in the destructor.
    item.onClosed = [safe = juce::WeakReference<TQPresetComponent> (this)] (bool open)
    {
        if (auto* c = safe.get())
            c->arrowButton->setToggleState (open, juce::dontSendNotification);
    };
}

TQPresetComponent::~TQPresetComponent()
{
    presetManager.removeListener (this);
    item.onClosed = nullptr;

    for (auto& b : tagButtons)
        b->setLookAndFeel (nullptr);

    loadSoundsButton->setLookAndFeel (nullptr);
    loadPatternButton->setLookAndFeel (nullptr);
}

juce::String TQPresetComponent::tagText (std::uint8_t tag)
{
    // Preset files mark an unused slot with 255; anything outside the table shows as none.
    return tag < TQGenres::genreNames.size() ? juce::String (TQGenres::genreNames[tag]) : juce::String (TQGenres::genreNames[0]);
}

void TQPresetComponent::selectOnly()
{
    // The second argument deselects the other rows first.
    item.setSelected (true, true);
}

void TQPresetComponent::playClicked()
{
    selectOnly();
    // Clicking a preset that is already pending sends an empty key in place of its own. The flag
    // is not changed here; that is left to pendingPresetChanged.
    item.list.manager.previewPreset (item.isPending ? juce::String() : item.key);
}

void TQPresetComponent::editClicked()
{
    selectOnly();
    // Filled anew at each start, so no text from an earlier edit remains. It must be visible
    // before it can take the focus.
    nameEditor->setText (item.displayName, juce::sendNotification);
    nameEditor->setVisible (true);
    nameEditor->toFront (true);
    nameEditor->grabKeyboardFocus();
    nameEditor->selectAll();
}

void TQPresetComponent::eraseClicked()
{
    const auto key = item.key;
    auto& pm = presetManager;

    // The answer may come after this component is gone, so the callback captures the key by value,
    // the list by safe pointer and nothing of the row.
    popups.addPopupMessage (TQPopupType::confirmPresetDelete, item.displayName,
                            [&pm, key, list = juce::Component::SafePointer<TQPresetTree> (&item.list)] (int result)
                            {
                                if (result != TQPopups::resultYes)
                                    return;

                                pm.deletePreset (key, false, true);

                                if (list != nullptr)
                                    list->refresh (false);
                            });
}

void TQPresetComponent::loveClicked()
{
    selectOnly();
    // The row's flag is set before the manager is told, so it already agrees if the list is
    // redrawn from within that call.
    item.isFavorite = loveButton->getToggleState();
    presetManager.setFavorite (item.key, item.isFavorite);   // may rebuild the list: nothing after it
}

void TQPresetComponent::smartClicked()
{
    selectOnly();
    item.isSmart = smartButton->getToggleState();
    presetManager.setSmart (item.key, item.isSmart);   // may rebuild the list: nothing after it
}

void TQPresetComponent::arrowClicked()
{
    selectOnly();
    // Opening or closing changes the row's height, which leads to resized, where the arrow is set
    // from the row's real state.
    item.setOpen (arrowButton->getToggleState());
}

void TQPresetComponent::tagClicked (int slot)
{
    auto& list = item.list;

    if (! juce::isPositiveAndBelow (slot, 3))
        return;

    // The edit names this row's preset: another row may have been preloaded since it opened
    // (a rename preloads the renamed preset), so the tags come from this preset's own file.
    auto& pm = presetManager;
    const auto key = item.key;
    TQPresetManager::Tags shown { 0, 0, 0 };
    std::uint8_t level = 0;

    // A preset whose header cannot be read gets no selector, as there would be no tags to show or
    // to keep.
    if (! pm.readPresetHeader (key, shown, level))
        return;

    auto onChosen = [&pm, key, slot, safeList = juce::Component::SafePointer<TQPresetTree> (&list)] (std::uint8_t chosen)
                            {
                                TQPresetManager::Tags tags { 0, 0, 0 };
                                std::uint8_t storedLevel = 0;

                                // Read again when the choice is made, since the tags may have
                                // changed while the selector was open. Choosing the tag already
                                // there writes nothing.
                                if (! pm.readPresetHeader (key, tags, storedLevel) || chosen == tags[(size_t) slot])
                                    return;

                                // Replaces one slot and keeps the other two: with tags 4, 9 and
                                // 255, choosing 12 for slot 1 stores 4, 12 and 255.
                                tags[(size_t) slot] = chosen;

                                if (! pm.setPresetTags (key, tags))
                                    return;

                                // The open row shows what is preloaded: its own preset again.
                                pm.preloadPreset (key);

                                if (safeList != nullptr)
                                    safeList->refresh (true);
                            };

    // The list's own handler, if set, takes the place of the selector panel. With neither present
    // the click does nothing.
    if (list.onOpenTagSelector)
        list.onOpenTagSelector (slot, shown, std::move (onChosen));
    else if (list.tagSelector != nullptr)
        list.tagSelector->showForSlot (shown, slot, std::move (onChosen), &list);
}

void TQPresetComponent::commitRename()
{
    nameEditor->setVisible (false);
    const auto name = nameEditor->getText().trim();

    juce::String prefix = "U";

    if (item.key.startsWithChar ('I'))
        prefix = item.key.upToFirstOccurrenceOf ("/", true, false);

    const auto newKey = prefix + name;

    // An empty name and an unchanged one change nothing; a refused one keeps the row.
    if (name.isEmpty() || newKey == item.key || item.isFactory || ! presetManager.renamePreset (item.key, newKey))
    {
        nameEditor->setText (item.displayName, juce::dontSendNotification);
        return;
    }

    // Taken as locals, so that the steps below do not depend on this component's members once the
    // rows change.
    auto& list = item.list;
    auto* row = &item;
    row->setKey (newKey);
    repaint();

    // Under a filter the new name may no longer match, so the whole list is built again. Without
    // one only the row's place can change, and sorting and scrolling to it is enough.
    if (presetManager.getPresetFilterWildcard().isNotEmpty())
    {
        list.refresh (true);   // this component goes with the old rows
        return;
    }

    list.sortRows();
    list.scrollToKeepItemVisible (row);
}

void TQPresetComponent::cancelRename()
{
    // Hidden first, so that the loss of focus does not commit the text being dropped.
    nameEditor->setVisible (false);
    nameEditor->setText (item.displayName, juce::dontSendNotification);
}

//==============================================================================
void TQPresetComponent::currentPresetChanged (juce::String key)
{
    // The comparison serves both ways: it turns the new preset's row on and the former one's off.
    item.isCurrent = key == item.key;
    playButton->setVisible (! item.isCurrent);
    repaint();
}

void TQPresetComponent::pendingPresetChanged (juce::String key)
{
    item.isPending = key == item.key;
    playButton->setToggleState (item.isPending, juce::dontSendNotification);
}

void TQPresetComponent::presetPreloaded (juce::String key)
{
    // The call names whichever preset was preloaded, and rows with another key must keep what they
    // show.
    if (key != item.key)
        return;

    const auto samples = presetManager.getPreloadedSamples();
    const auto tags = presetManager.getPreloadedTags();

    for (size_t i = 0; i < sampleButtons.size(); ++i)
        sampleButtons[i]->setFile (samples[i]);

    for (size_t i = 0; i < tagButtons.size(); ++i)
    {
        const auto text = tagText (tags[i]);

        if (tagButtons[i]->getButtonText() != text)
        {
            tagButtons[i]->setButtonText (text);
            tagButtons[i]->repaint();
        }
    }
}

//==============================================================================
void TQPresetComponent::mouseDown (const juce::MouseEvent& e)
{
    auto& list = item.list;

    // Only the first pointer counts, so a second finger neither changes the selection nor disturbs
    // a running drag.
    if (e.source.getIndex() != 0 || list.isDraggingPresets)
        return;

    grabKeyboardFocus();
    pressPosition = e.getScreenPosition();
    pressedWithPrimary = true;
    const auto shift = e.mods.isShiftDown(), ctrl = e.mods.isCtrlDown() || e.mods.isCommandDown();

    // Pressing a row that is already selected keeps the whole selection, so that several rows can
    // be dragged together; mouseUp narrows it if no drag came of it.
    if (! item.isSelected())
    {
        if (shift && list.getNumSelectedItems() > 0)
        {
            // Shift selects from the first selected row to this one, in either direction. With row
            // 2 selected, a press on row 5 selects 2 to 5; rows selected elsewhere stay selected.
            const auto from = list.getSelectedItem (0)->getIndexInParent();
            const auto to = item.getIndexInParent();

            for (int i = juce::jmin (from, to); i <= juce::jmax (from, to); ++i)
                if (auto* row = list.getRow (i))
                    row->setSelected (true, false);
        }

        item.setSelected (true, ! (shift || ctrl));
    }

    if (e.source.isTouch() && list.dragScroller != nullptr)
        list.dragScroller->handlePress();

    // Holding the row for 400 ms starts a drag through timerCallback. For touch this is the only
    // way, as mouseDrag ignores fingers.
    startTimer (400);
}

void TQPresetComponent::timerCallback()
{
    // A timer repeats until stopped, and one check per press is wanted.
    stopTimer();
    auto& list = item.list;
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();

    if (list.isDraggingPresets || ! pressedWithPrimary || ! mouse.isDragging())
        return;

    // The pointer must have stayed within a tenth of the list's width of the press: for a list 300
    // wide, less than 30 pixels. A finger that has gone further is scrolling.
    if (mouse.getScreenPosition().roundToInt().getDistanceFrom (pressPosition) < (int) (0.1f * (float) list.getWidth()))
    {
        // The finger that held the row now drags presets, not the list.
        if (list.dragScroller != nullptr)
            list.dragScroller->endDrag();

        startPresetDrag();
    }
}

void TQPresetComponent::mouseDrag (const juce::MouseEvent& e)
{
    auto& list = item.list;

    if (e.source.getIndex() != 0 || e.source.isTouch() || list.isDraggingPresets)
        return;

    // A mouse need not wait for the timer: moving more than a tenth of the list's width starts the
    // drag at once.
    if (juce::roundToInt (e.getDistanceFromDragStart()) > (int) (0.1f * (float) list.getWidth()))
        startPresetDrag();
}

void TQPresetComponent::startPresetDrag()
{
    auto& list = item.list;
    juce::StringArray keys, names;

    // Goes through the rows in list order, so the drag holds the presets as they are listed, not
    // in the order they were selected.
    for (int i = 0; i < list.getNumRows(); ++i)
    {
        if (auto* row = list.getRow (i); row != nullptr && row->isSelected())
        {
            keys.add (row->key);
            names.add (row->displayName);
        }
    }

    if (keys.isEmpty())
        return;

    const auto c = 0.07f * (float) list.referenceHeight;

    if (auto* container = tqlibrary::findHeldDragContainer (*this))
    {
        // The negated pointer position puts the image's top left corner on that of the row:
        // gripped at (50, 10), it is drawn 50 to the left of the pointer and 10 above.
        const auto offset = -getMouseXYRelative();
        container->startDragging (TQPresetTree::makeDragDescription (keys), this,
                                  juce::ScaledImage (TQPresetTree::makeDragImage (names, list.getWidth(), c), 1.0), false, &offset);
    }

    // Keeps mouseDrag and the timer from starting a second drag, and tells mouseUp to finish this
    // one.
    list.isDraggingPresets = true;
    stopTimer();
}

void TQPresetComponent::mouseUp (const juce::MouseEvent& e)
{
    if (e.source.getIndex() != 0)
        return;

    stopTimer();
    pressedWithPrimary = false;
    auto& list = item.list;

    if (list.isDraggingPresets)
    {
        // The component is looked up by screen position, because the release is reported to the
        // row where the press began, wherever the pointer is now.
        presetDragEnded (juce::Desktop::getInstance().findComponentAt (e.getScreenPosition()));
        return;
    }

    const auto shift = e.mods.isShiftDown(), ctrl = e.mods.isCtrlDown() || e.mods.isCommandDown();

    // A plain click on one of several selected rows leaves just that row selected; mouseDown had
    // put this off in case a drag followed.
    if (list.getNumSelectedItems() >= 2 && ! shift && ! ctrl)
        item.setSelected (true, true);
}

void TQPresetComponent::presetDragEnded (juce::Component* under)
{
    auto& list = item.list;
    // Cleared before the early returns, or the list would refuse further presses and drags.
    list.isDraggingPresets = false;

    // Dropped back on the list, the presets stay where they are. Dropped on a pack or sample lane,
    // they are that target's business. Anywhere else, including outside the windows where under is
    // null, they leave the pack being browsed.
    if (under != nullptr && (under == &list || list.isParentOf (under)))
        return;

    if (isPresetDropTarget (under))
        return;

    const auto packName = presetManager.getBrowserPackName();

    if (packName.isEmpty())
        return;

    const auto keys = list.getSelectedKeys();
    auto& pm = presetManager;
    auto safeList = juce::Component::SafePointer<TQPresetTree> (&list);

    for (auto& key : keys)
    {
        if (key.startsWithChar ('I'))
        {
            // Deleted only once its own question has been answered YES.
            popups.addPopupMessage (TQPopupType::confirmPresetDelete, TQPresetManager::getPresetDisplayName (key),
                                    [&pm, key, safeList] (int result)
                                    {
                                        if (result != TQPopups::resultYes)
                                            return;

                                        pm.deletePreset (key, false, false);
                                        // Saved here again, because the answer can come after the
                                        // save that follows the loop.
                                        pm.saveLibrary();

                                        if (safeList != nullptr)
                                            safeList->refresh (false);
                                    });
            continue;
        }

        pm.removePresetFromPack (packName, key);
    }

    pm.saveLibrary();
    list.refresh (false);   // this component goes with the old rows
}

void TQPresetComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    // Loading may have side effects on the list, so it is held by safe pointer and tested before
    // its callback is used.
    auto list = juce::Component::SafePointer<TQPresetTree> (&item.list);
    item.list.manager.loadPreset (item.key, LoadingMode::everything);

    if (list != nullptr && list->onItemLoaded)
        list->onItemLoaded();
}

bool TQPresetComponent::keyPressed (const juce::KeyPress& key)
{
    return tqlibrary::eraseOnDeleteKey (key, *eraseButton, [this] { eraseClicked(); });
}

void TQPresetComponent::paint (juce::Graphics& g)
{
    // Measured from the list's reference height, not from this component, whose height grows when
    // the row opens; the name thus keeps its size and place in the top strip.
    const auto c = 0.07f * (float) item.list.referenceHeight;
    const auto L = item.list.getWidth();

    if (item.isSelected())
        g.fillAll (TQPalette::sectionBody);

    // Being loaded outranks being selected in the choice of colour.
    g.setColour (item.isCurrent ? TQPalette::glowRed
                                : (item.isSelected() ? TQPalette::text : TQPalette::secondaryText));
    g.setFont (TQResources::getWavehausBoldFont (c * 27.0f / 100.0f, 0.1f));
    const auto x = (int) (c * 1.2f);
    // With a reference height of 600, c is 42 and the name starts at 50. In a list 400 wide that
    // leaves 350, less 84 kept for the buttons on the right, so 266.
    const auto w = juce::jmax (0, juce::jmax (0, L - x) - 2 * (int) c);
    g.drawFittedText (TQPresetTree::shortened (item.displayName, 32, 29), x, 0, w, (int) c, juce::Justification::centredLeft, 1);
}

void TQPresetComponent::resized()
{
    const auto W = getWidth(), H = getHeight();
    const auto ref = (float) item.list.referenceHeight;
    // The measures come from the reference height: at 600 the strip c is 42, a small button s is
    // 23, and the margins k and j are 12 and 6.
    const auto c = (int) (0.07f * ref);
    const auto e = (int) (0.45f * ref);
    const auto s = (int) (0.55f * (float) c);
    const auto k = (int) (0.3f * (float) c);
    const auto j = (int) (0.15f * (float) c);

    const auto thickness = juce::jmax (4, (int) ((float) W * 2.5f / 100.0f));

    if (auto* vp = item.list.getViewport())
        vp->setScrollBarThickness (thickness);

    // The row's height changes as it opens or closes, however that was asked for.
    arrowButton->setToggleState (item.isOpen(), juce::dontSendNotification);

    // The scroll bar's width is left free on the right. At a width of 400 that is 10, so the strip
    // is 390 wide.
    juce::Rectangle<int> strip (0, 0, juce::jmax (0, W - thickness), juce::jmin (H, c));
    const auto h = strip.getHeight();

    playButton->setBounds (strip.removeFromLeft ((int) (1.2f * (float) c)));
    arrowButton->setBounds (strip.removeFromRight ((int) (0.5f * (float) c)));

    // Factory presets have no erase and edit buttons, so their group is two buttons wide and the
    // name gets the space. The order in which pieces are cut from the strip sets their places.
    const int n = item.isFactory ? 2 : 4;
    auto group = strip.removeFromRight (n * s).withY ((h - s) / 2).withHeight (s);

    if (! item.isFactory)
    {
        eraseButton->setBounds (group.removeFromLeft (s));
        editButton->setBounds (group.removeFromLeft (s));
    }

    loveButton->setBounds (group.removeFromLeft (s));
    smartButton->setBounds (group.removeFromLeft (s));

    const auto part = strip.getWidth();
    // What is left between the play button and the group, less a tenth and a fiftieth of the
    // width: 227 - 40 - 8 gives 179 in the example.
    const auto nameWidth = juce::jmax (0, part - juce::jmin (part, W / 10) - (int) ((float) W * 2.0f / 100.0f));
    nameEditor->setBounds (playButton->getRight(), k, nameWidth, juce::jmax (0, h - 2 * k));
    nameEditor->applyFontToAllText (TQResources::getWavehausBoldFont (0.27f * (float) c, 0.1f));

    // Below the strip, seen while the row is open.
    const auto t = juce::jmin (e, (int) (0.7f * (float) c));
    const juce::Rectangle<int> tagRow (k, h + j, juce::jmax (0, W - 2 * k), juce::jmax (0, t - 2 * j));
    // Three tags of 32 percent each, at the left, middle and right. In a tag row 376 wide starting
    // at 12 they are 120 wide and start at 12, 140 and 268.
    const auto tw = (int) (0.32f * (float) tagRow.getWidth());
    tagButtons[0]->setBounds (tagRow.withWidth (tw));
    tagButtons[2]->setBounds (tagRow.withX (tagRow.getRight() - tw).withWidth (tw));
    tagButtons[1]->setBounds (tagRow.withX (tagRow.getX() + (tagRow.getWidth() - tw) / 2).withWidth (tw));

    // In a row only as high as the strip this is 0, so the sample buttons get no height, and the
    // tag and load buttons lie below the bottom edge where they are not seen.
    auto rest = juce::jmax (0, H - h - t);
    const auto loadH = juce::jmin (rest, (int) (0.8f * (float) c));
    const auto loadY = c + t + j;
    const auto gap = W / 100;
    const auto centre = tagButtons[1]->getBounds().getCentreX();
    const auto tagH = tagRow.getHeight();
    // The two load buttons meet at the middle tag's centre with a gap on both sides: around 200
    // with a gap of 4, they span 12 to 196 and 204 to 388.
    loadPatternButton->setBounds (tagButtons[0]->getX(), loadY, juce::jmax (0, centre - gap - tagButtons[0]->getX()), tagH);
    loadSoundsButton->setBounds (centre + gap, loadY, juce::jmax (0, tagButtons[2]->getRight() - centre - gap), tagH);

    const auto r = juce::jmax (0, rest - loadH);
    // Slightly less than an eighth of the space: 208 gives 26 less 1.04, cut to 24.
    const auto each = (int) ((float) r * 0.125f - (float) r * 0.5f / 100.0f);
    auto y = h + t + loadH;
    auto left = r;
    // Starts left of the row, because paintButton leaves one and a half button heights empty
    // before its icon. At a width of 400 this is -28; with buttons 24 high the icon's square then
    // starts at 8.
    const auto x = (int) ((float) W * -7.13f / 100.0f);

    for (auto& b : sampleButtons)
    {
        const auto bh = juce::jmax (0, juce::jmin (each, left));
        // Limited to what is left, so the last buttons shrink to 0 and do not run past the bottom.
        b->setBounds (x, y, W, bh);
        y += bh;
        left -= bh;
    }
}

//==============================================================================
TQPresetComponent::SampleButton::SampleButton (tqk::SamplePlayer& p)
    : juce::Button ({}), player (p)
{
    setWantsKeyboardFocus (false);
}

void TQPresetComponent::SampleButton::setFile (const tqk::File& f)
{
    // An empty file is accepted: it is drawn as "---" and cannot be dragged.
    file = f;
    setTooltip (file.fullPath);
    repaint();
}

void TQPresetComponent::SampleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto W = getWidth();
    const auto H = (float) getHeight();
    const auto name = TQPresetTree::shortened (file.getFile().getFileNameWithoutExtension(), 30, 28);
    const auto a = (int) (1.5f * H);
    const auto rest = juce::jmax (0, W - a);
    // The icon gets a square as high as the button, inset by a fifth. At a height of 24 the square
    // starts at 36 and the name at 64.8.
    const auto side = juce::jmin (H, (float) rest);

    TQResources::getIcon (isPlaying ? "playactive" : "playinactive")
        ->drawWithin (g, { (float) a + 0.2f * H, 0.2f * H, juce::jmax (0.0f, side - 0.4f * H), 0.6f * H },
                      juce::RectanglePlacement::centred, 1.0f);

    g.setColour (isPlaying && name.isNotEmpty() ? TQPalette::glowRed : TQPalette::secondaryText);
    g.setFont (TQResources::getWavehausBoldFont (H * (name.isNotEmpty() ? 37.0f : 25.0f) / 100.0f, 0.1f));
    const auto x = (float) a + side + 0.2f * H;
    g.drawText (name.isEmpty() ? juce::String ("---") : name,
                juce::Rectangle<float> (x, 0.0f, juce::jmax (0.0f, (float) W - x), H),
                juce::Justification::centredLeft, true);
}

void TQPresetComponent::SampleButton::mouseDown (const juce::MouseEvent& e)
{
    // Only a press left of two and a half heights plays the sample, up to 60 at a height of 24,
    // which is where the icon's square ends. A press further right plays nothing and can become a
    // drag.
    if (e.x >= (int) (2.5f * (float) getHeight()))
        return;

    player.play (file, {});
    isPlaying = true;
    repaint();
}

juce::Image TQPresetComponent::SampleButton::makeDragImage (const juce::String& name, int width, int height)
{
    return tqlibrary::makeSampleDragImage (TQPresetTree::shortened (name, 52, 50), width, height,
                                           juce::Justification::centredLeft, false);
}

void TQPresetComponent::SampleButton::mouseDrag (const juce::MouseEvent&)
{
    // A press that plays never turns into a drag, and dragStarted lets one press start no more
    // than one.
    if (isPlaying || dragStarted || file.isEmpty())
        return;

    dragStarted = true;

    if (auto* container = tqlibrary::findHeldDragContainer (*this))
    {
        const auto offset = -getMouseXYRelative();
        container->startDragging ("sf" + file.fullPath, this,
                                  juce::ScaledImage (makeDragImage (file.getFile().getFileNameWithoutExtension(), getWidth(), getHeight()), 1.0),
                                  false, &offset);
    }
}

void TQPresetComponent::SampleButton::mouseUp (const juce::MouseEvent&)
{
    // Playback lasts as long as the press. The flags are cleared whichever kind of press it was,
    // or the next one could not start a drag.
    player.stop();
    isPlaying = false;
    dragStarted = false;
    repaint();
}
