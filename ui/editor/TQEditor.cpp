/*
 * Builds the editor's panels, lays them out and decides which overlay covers them. Clicks on the
 * watched buttons arrive in buttonClicked, which stops the preview player and finishes slides
 * before it hands over to toggleOverlay, openLibrary or the scale popup. Those two overlay methods
 * call hideOverlays, which closes what openOverlay names but leaves the field itself for the
 * caller to update. The rectangles computed in resized are the overlays' open places, and slides
 * run between them and spots outside the window. Construction and teardown depend on order,
 * because some panels point into others.
 */
#include "TQEditor.h"

#include "TQFactoryContents.h"
#include "TQManager.h"
#include "TQRunMode.h"

namespace
{
// Truncates instead of rounding: 27.4 percent of 750 is 205.5 and gives 205.
int percentOf (int value, double percent) noexcept   { return (int) ((double) value * percent / 100.0); }

auto& desktopAnimator()   { return juce::Desktop::getInstance().getAnimator(); }
} // namespace

TQEditor::TQEditor (juce::AudioProcessor& p, TQManager& m, TQEditorState& s)
    : juce::AudioProcessorEditor (p), processor (p), manager (m), state (s), inPlugin (isRunningAsPlugin())
{
    // The true extends the listener to nested children. The panels cover almost the whole editor,
    // so without it mouse movement over them would go unnoticed.
    addMouseListener (&tooltipHost, true);

    // The default look is shared by the components of the whole module, and a plugin can have
    // several editors open, so there the look is set on this editor alone. The destructor undoes
    // both cases.
    if (inPlugin)
        setLookAndFeel (&look);
    else
        juce::LookAndFeel::setDefaultLookAndFeel (&look);

    auto hidden = [this] (juce::Component& c) { addChildComponent (c); };

    controlPanel = std::make_unique<TQControlPanel> (manager, state, animator, gradient);
    controlPanel->setWantsKeyboardFocus (false);
    controlPanel->exportButton->addListener (this);
    addAndMakeVisible (*controlPanel);

    sampleEditor = std::make_unique<TQSampleEditorPanel> (manager, state);
    hidden (*sampleEditor);

    sequencerPanel = std::make_unique<TQSequencerPanel> (manager, state);
    sequencerPanel->setWantsKeyboardFocus (false);

    for (auto& b : sequencerPanel->strip->trackSampleButtons)
        b->addListener (this);

    sequencerPanel->strip->allSampleButton->addListener (this);
    setScaleButton (sequencerPanel->strip->pitchScaleComponent->scaleButton.get());
    addAndMakeVisible (*sequencerPanel);

    // The track icon popup shows over the track rows; a track row's icon selector opens it.
    auto iconPopup = std::make_unique<TQTrackIconPopup> (manager, [this]
    {
        if (trackIconPopup != nullptr)
            trackIconPopup->setVisible (false);
    });
    // Taken before the move below, which leaves iconPopup null. The sequencer panel receives
    // ownership; the editor keeps just this pointer for the two callbacks.
    trackIconPopup = iconPopup.get();
    sequencerPanel->setTrackIconPopup (std::move (iconPopup), [this] (int track)
    {
        if (trackIconPopup != nullptr)
            trackIconPopup->setTrack (track);
    });

    mixer = std::make_unique<TQVolumeMixerPanel> (manager);
    hidden (*mixer);

    keyboardPanel = std::make_unique<TQKeyboardPanel> (manager, animator);
    addAndMakeVisible (*keyboardPanel);

    infoPanel = std::make_unique<TQInfoPanel> (gradient);
    infoPanel->setWantsKeyboardFocus (false);
    infoPanel->addListener (this);
    addAndMakeVisible (*infoPanel);

    settingsPage = std::make_unique<TQSettingsPanel> (manager, gradient);
    addAndMakeVisible (*settingsPage);

    exportPanel = std::make_unique<TQExportPanel> (manager);
    exportPanel->closeTrigger->addListener (this);
    hidden (*exportPanel);

    // Built before the library, which is given a pointer to it, and for the same reason deleted
    // after the library in the destructor.
    tagSelector = std::make_unique<TQTagSelectorPanel>();
    hidden (*tagSelector);

    libraryPanel = std::make_unique<TQLibraryPanel> (manager, gradient, tagSelector.get());
    libraryPanel->closeButton.addListener (this);
    addAndMakeVisible (*libraryPanel);

    stylePicker = std::make_unique<TQGenrePanel> (manager, gradient);
    addAndMakeVisible (*stylePicker);

    // After every panel whose controls it covers.
    midiMappingPanel = std::make_unique<TQMidiMappingPanel> (manager, state, static_cast<TQMidiMappingPanel::Targets&> (*this));
    hidden (*midiMappingPanel);

    // The header's arrows step through the library's preset list in the order it shows.
    header = std::make_unique<TQHeaderPanel> (manager, [this] (int delta) { libraryPanel->presetList->loadAdjacentPreset ((std::int8_t) juce::jlimit (-1, 1, delta)); },
                                              animator, gradient, inPlugin);
    header->setWantsKeyboardFocus (false);
    for (auto* b : { (juce::Button*) header->infoButton.get(), (juce::Button*) header->settingsButton.get(),
                     (juce::Button*) header->midiLearnButton.get(),
                     (juce::Button*) &header->presetController->getPresetButton(),
                     (juce::Button*) &header->presetController->getSaveButton(),
                     (juce::Button*) header->getGenreComponent().styleMenuButton.get() })
        b->addListener (this);
    addAndMakeVisible (*header);

    scalePopup = std::make_unique<TQScalePopup> (manager, [this] { scalePopupFinished(); });
    hidden (*scalePopup);

    // The factory content is complete when its folder holds exactly the files of the set.
    auto& presets = manager.getPresetManager();
    if (presets.getFactoryFolder().getNumberOfChildFiles (juce::File::findFiles, "*") != TQFactory::factoryFolderFileCount)
    {
        // Created only when the file count differs, so other code has to test factoryPanel for
        // null.
        factoryPanel = std::make_unique<TQFactoryPanel> (presets, [this] (bool samplesView)
        {
            libraryPanel->refresh (samplesView);
        }, gradient);
        addChildComponent (*factoryPanel);
        factoryPanel->setAlwaysOnTop (true);
        factoryPanel->setVisible (presets.isFactoryContentOffered());

        // The library's "Download Factory Soundset" row offers it again.
        libraryPanel->onDownloadFactorySoundset = [this]
        {
            if (factoryPanel != nullptr)
                factoryPanel->reopen();
        };
    }

    // The controller is borrowed from the editor state. It becomes a child here without changing
    // owner, so the destructor has to take it out again.
    popupController = &state.getPopupController();
    addChildComponent (*popupController);
    popupController->layoutPopups();

    // Raised after the factory panel, which is also kept on top, so popups come out in front of
    // it.
    popupController->setAlwaysOnTop (true);

    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio (4.0 / 3.0);

    // The limits must be known before the stored size is applied. The editor is not showing yet,
    // so they come from the primary display. A maximum of zero means that no display gave a
    // height, and the stored size is then used uncut.
    updateSizeLimits();
    const int storedWidth = manager.getEditorWidth(), storedHeight = manager.getEditorHeight();
    setSize (maximumWidth > 0 ? juce::jmin (storedWidth, maximumWidth) : storedWidth,
             maximumHeight > 0 ? juce::jmin (storedHeight, maximumHeight) : storedHeight);

    startTimer (1000);

    // Added after setSize, so a stored size that was cut down to fit this display is not written
    // back as the remembered one.
    addComponentListener (this);
    state.addListener (this);
    manager.getMidiLearnManager().addListener (this);

    // Learned "Next Preset" and "Previous Preset" step as the header's arrows do, while this
    // window is open.
    manager.getMidiLearnActions().setAdjacentPresetLoader ([safe = juce::Component::SafePointer<TQEditor> (this)] (int delta)
    {
        if (safe == nullptr)
            return;

        if (delta > 0)
            safe->header->presetController->nextClicked();
        else
            safe->header->presetController->previousClicked();
    });

    // Called directly to bring the panels in line with the current state at once, without waiting
    // for a change.
    currentEditorPanelChanged (state.getCurrentEditorPanel());

    // The control panel holds a reference to this gradient, so colours added after it was built
    // still reach it. The resized call below sets the end points.
    gradient.isRadial = false;
    gradient.addColour (0.0, TQPalette::gradientTop);
    gradient.addColour (1.0, TQPalette::gradientBottom);
    resized();

    // Popups raised while no editor was open show now, the newest in front.
    popupController->layoutPopups();
}

TQEditor::~TQEditor()
{
    stopTimer();
    removeMouseListener (&tooltipHost);
    tooltipWindow.reset();

    // Every slide ends where it was going; none may outlive the panels.
    finishSlides();
    desktopAnimator().cancelAnimation (&header->getHintLabel(), false);

    // A preview that runs while the window closes ends with it, restoring the state before it.
    endPreview();

    // Learning ends with the window, and the bindings are written.
    if (midiLearnActive)
        setMidiLearn (false);

    manager.getMidiLearnActions().setAdjacentPresetLoader ({});
    manager.getMidiLearnManager().removeListener (this);

    if (auto* top = getTopLevelComponent(); top != nullptr && top != this)
        top->setLookAndFeel (nullptr);

    // look is a member and ends with the editor, so components must let go of it first. The
    // default is reset only if it is still this one, which leaves a look set by someone else in
    // place.
    setLookAndFeel (nullptr);

    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &look)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    removeComponentListener (this);
    state.removeListener (this);

    // The controller is not deleted with the window. It is detached and left hidden and no longer
    // on top, so it can be added to another editor later.
    removeChildComponent (popupController);
    popupController->setVisible (false);
    popupController->setAlwaysOnTop (false);

    // Reset by hand, because the order matters. The scale button's listener is removed while the
    // sequencer panel that holds the button still exists, the library goes before its tag
    // selector, and the mapping panel goes before the panels that getPlace hands out to it.
    factoryPanel.reset();
    setScaleButton (nullptr);
    scalePopup.reset();
    libraryPanel.reset();
    midiMappingPanel.reset();
    exportPanel.reset();
    infoPanel.reset();
    settingsPage.reset();
    tagSelector.reset();
    stylePicker.reset();
    mixer.reset();
    sampleEditor.reset();
    keyboardPanel.reset();
    sequencerPanel.reset();
    controlPanel.reset();
    header.reset();
}

void TQEditor::paint (juce::Graphics& g)
{
    g.fillAll (TQPalette::background);
}

// Lets the mapping panel find the component behind a place. The track counts only for trackStrip,
// where a value outside 0 to 7 gives null. The pointers are valid as long as the panels are, so
// they should not be kept beyond them.
juce::Component* TQEditor::getPlace (TQMidiMappingPanel::Place place, int track)
{
    using Place = TQMidiMappingPanel::Place;

    switch (place)
    {
        case Place::none:          return nullptr;
        case Place::controlPanel:  return controlPanel.get();
        case Place::laneSwitch:    return controlPanel->modeSwitch.get();
        case Place::infinity:      return controlPanel->infinity.get();
        case Place::sequencer:     return sequencerPanel.get();
        case Place::shiftButtons:  return sequencerPanel->strip->shiftComponent.get();
        case Place::rangeBar:      return sequencerPanel->strip->rangeBar.get();
        case Place::trackStrip:    return track >= 0 && track < 8 ? &mixer->getStrip (track) : nullptr;
        case Place::masterStrip:   return &mixer->getMasterStrip();
        case Place::mixer:         return mixer.get();
        case Place::sampleEditor:  return sampleEditor.get();
        case Place::keyboard:      return keyboardPanel.get();
    }

    return nullptr;
}

// Answers from the rectangles stored by resized, not from the panels' current bounds, so a panel
// in the middle of a slide still reports its open place. The mapping panel does not slide, so its
// own bounds serve.
juce::Rectangle<int> TQEditor::getShownBounds (TQOverlay overlay) const
{
    switch (overlay)
    {
        case TQOverlay::info:          return infoRect;
        case TQOverlay::library:       return libraryRect;
        case TQOverlay::settings:      return settingsRect;
        case TQOverlay::stylePicker:   return styleRect;
        case TQOverlay::exportPanel:   return exportRect;
        case TQOverlay::midiMapping:   return midiMappingPanel != nullptr ? midiMappingPanel->getBounds() : juce::Rectangle<int>();
        case TQOverlay::none:          break;
    }

    return {};
}

void TQEditor::resized()
{
    if (header == nullptr)
        return;

    // A slide that is still running would move its panel after this layout.
    finishSlides();

    const auto W = getWidth(), Hh = getHeight();
    auto* top = getTopLevelComponent();
    // The inset is 0.1 percent of the top-level window's width: 1200 pixels give 1, and anything
    // below 1000 gives 0.
    const auto inset = percentOf (top != nullptr ? top->getWidth() : W, 0.1);
    const juce::Rectangle<int> content (inset, inset, juce::jmax (0, W - 2 * inset), juce::jmax (0, Hh - 2 * inset));

    popupController->setBounds (content);

    if (factoryPanel != nullptr)
        factoryPanel->setBounds (content);

    tagSelector->setBounds (0, percentOf (Hh, 7.4), W, juce::jmax (0, Hh - percentOf (Hh, 7.4)));

    // Bands are cut from rest in turn, with percentages of the full height, and the sequencer
    // takes what remains. At 1000 by 750 with an inset of 1, content is 748 high: 39 for the
    // header, 205 for the control panel, 100 for the keyboard strip and 404 for the sequencer.
    // Each jmin keeps a band from taking more than is left.
    auto rest = content;
    header->setBounds (rest.removeFromTop (juce::jmin (rest.getHeight(), percentOf (Hh, 5.2))));
    controlPanel->setBounds (rest.removeFromTop (juce::jmin (rest.getHeight(), percentOf (Hh, 27.4))));
    auto strip = rest.removeFromBottom (juce::jmin (rest.getHeight(), percentOf (Hh, 13.43)));
    keyboardPanel->setBounds (strip.withHeight (juce::jmax (0, strip.getHeight() - 1)));
    sequencerPanel->setBounds (rest);

    const auto headerBottom = header->getBottom();

    settingsRect = { content.getX(), headerBottom, content.getWidth(), juce::jmax (0, content.getBottom() - headerBottom) };
    // A closed sliding overlay is parked outside the window instead of being hidden: settings to
    // the right, the style picker, info and library above the top edge. A height of 700 gives y =
    // -701, so its bottom edge lies at -1.
    settingsPage->setBounds (openOverlay == TQOverlay::settings ? settingsRect : settingsRect.withX (W + 1));

    styleRect = { content.getX(), header->getHeight(), content.getWidth(), juce::jmax (0, content.getBottom() - header->getHeight()) };
    stylePicker->setBounds (openOverlay == TQOverlay::stylePicker ? styleRect : styleRect.withY (-styleRect.getHeight() - 1));

    // The control panel's bands: top 58.6%, a gap, middle 22.5%, a gap, then the bottom band.
    const auto controlH = controlPanel->getHeight();
    // With the control panel at y 40 and 205 high, the middle band starts at 40 + 120 + 1 = 161
    // and the bottom one at 161 + 46 + 1 = 208. The export panel reaches down from the first, the
    // mixer from the second.
    const auto middleTop = controlPanel->getY() + percentOf (controlH, 58.6) + 1;
    const auto bottomTop = middleTop + percentOf (controlH, 22.5) + 1;

    exportRect = { content.getX(), middleTop, content.getWidth(), juce::jmax (0, content.getBottom() - middleTop) };
    exportPanel->setBounds (exportRect);

    infoRect = settingsRect;
    infoPanel->setBounds (openOverlay == TQOverlay::info ? infoRect : infoRect.withY (-infoRect.getHeight() - 1));

    mixer->setBounds (keyboardPanel->getX(), bottomTop, keyboardPanel->getWidth(),
                      juce::jmax (0, keyboardPanel->getBottom() - bottomTop));

    // The rows area is relative to the sequencer panel, so the panel's position is added to get
    // editor coordinates. The sequencer must therefore have its bounds before this line.
    sampleEditor->setBounds (sequencerPanel->getRowsArea() + sequencerPanel->getPosition());

    midiMappingPanel->setBounds (settingsRect);

    const auto libraryTop = inset + percentOf (Hh, 4.5);
    libraryRect = { content.getX(), libraryTop, content.getWidth(), juce::jmax (0, content.getBottom() - libraryTop) };
    libraryPanel->setBounds (openOverlay == TQOverlay::library ? libraryRect : libraryRect.withY (-libraryRect.getHeight() - 1));

    // The popup is wider than the window and overhangs both sides. At a width of 1000 with an
    // inset of 1 it is 1020 wide and starts at x = 1 + (998 - 1020) / 2 = -10.
    const auto popupW = percentOf (W, 102.0), popupH = percentOf (Hh, 61.0);
    scalePopup->setBounds (content.getX() + (content.getWidth() - popupW) / 2,
                           (content.getHeight() - popupH) / 2 + inset + percentOf (Hh, 17.4), popupW, popupH);

    // Both points share the same x, so the ramp is vertical: one gradient across the header and
    // the control panel, in editor coordinates.
    gradient.point1 = header->getPosition().toFloat();
    gradient.point2 = controlPanel->getBounds().getBottomLeft().toFloat();
}

void TQEditor::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    if (&c == this && wasResized)
        manager.rememberEditorSize (getWidth(), getHeight());
}

// Limits the size to between 30 and 95 percent of the display height and of the 4:3 width that
// belongs to it. A height of 900 gives a width basis of 1200, hence at most 1140 by 855 and at
// least 360 by 270. Returns false and leaves the constrainer alone when the maximum has not
// changed.
bool TQEditor::applySizeLimits (int displayHeight)
{
    const auto w43 = (float) ((double) displayHeight * 4.0 / 3.0);
    const auto maxW = (int) (w43 * 95.0f / 100.0f);
    const auto maxH = (int) ((float) displayHeight * 95.0f / 100.0f);

    if (maxW == maximumWidth && maxH == maximumHeight)
        return false;

    maximumWidth = maxW;
    maximumHeight = maxH;

    const auto minW = juce::jmax (0, (int) (w43 * 30.0f / 100.0f));
    const auto minH = juce::jmax (0, (int) ((float) displayHeight * 30.0f / 100.0f));
    getConstrainer()->setSizeLimits (minW, minH, juce::jmax (minW, maxW), juce::jmax (minH, maxH));
    return true;
}

void TQEditor::showTooltips (bool shouldShow)
{
    // The window's existence is the on/off state: it is created to enable tooltips and deleted to
    // disable them, so a repeated request does nothing.
    if (shouldShow == (tooltipWindow != nullptr))
        return;

    if (shouldShow)
    {
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 1000);
        tooltipWindow->setOpaque (false);
    }
    else
    {
        tooltipWindow.reset();
    }
}

void TQEditor::TooltipHost::mouseExit (const juce::MouseEvent& e)
{
    // Going from one child to the next leaves one inside the editor; only a position outside
    // it has left the editor.
    if (! editor.getLocalBounds().contains (e.getEventRelativeTo (&editor).getPosition()))
        editor.showTooltips (false);
}

void TQEditor::updateSizeLimits()
{
    auto& displays = juce::Desktop::getInstance().getDisplays();
    // An editor that is not showing has no useful screen position, so the primary display stands
    // in. If no display is found, or its height is zero, the earlier limits stay.
    const auto* display = isShowing() ? displays.getDisplayForRect (getScreenBounds()) : displays.getPrimaryDisplay();

    if (display == nullptr)
        display = displays.getPrimaryDisplay();

    if (display != nullptr && display->userArea.getHeight() > 0)
        applySizeLimits (display->userArea.getHeight());
}

void TQEditor::currentEditorPanelChanged (TQEditorPanel panel)
{
    // Sends four panels to the bottom of the stack, one behind the other. From front to back that
    // gives mixer, sample editor, sequencer, keyboard, with the remaining children in front of
    // them. The mixer and sample editor can thus cover the sequencer, which stays visible
    // underneath.
    mixer->toBack();
    sampleEditor->toBehind (mixer.get());
    sequencerPanel->toBehind (sampleEditor.get());
    keyboardPanel->toBehind (sequencerPanel.get());

    mixer->setVisible (panel == TQEditorPanel::volumeMixer);
    controlPanel->mixerButton->setToggleState (panel == TQEditorPanel::volumeMixer, juce::dontSendNotification);
    sampleEditor->setVisible (panel == TQEditorPanel::sampleEditor);
    sequencerPanel->strip->sampleEditButton->setToggleState (panel == TQEditorPanel::sampleEditor, juce::dontSendNotification);
}

void TQEditor::slide (juce::Component& c, juce::Rectangle<int> target)
{
    // The true lets a snapshot move in place of the panel, which need not repaint itself on the
    // way. The zero speeds make the slide start and end gently.
    desktopAnimator().animateComponent (&c, target, 1.0f, slideMs, true, 0.0, 0.0);
}

// The animator is the desktop's, so this ends everything that runs on it, not just the overlays'
// slides.
void TQEditor::finishSlides()
{
    // An interrupted slide ends at its final place, never half-way.
    desktopAnimator().cancelAllAnimations (true);
}

void TQEditor::endPreview()
{
    auto& presets = manager.getPresetManager();

    // A preset that is still pending counts as a preview too; otherwise it could start after the
    // preview was meant to end.
    if (presets.isPreviewing() || presets.getPendingPresetKey().isNotEmpty())
        manager.previewPreset ({});
}

void TQEditor::setMidiLearn (bool on)
{
    // The destructor reads this flag to end learning that is still on when the window closes.
    midiLearnActive = on;
    manager.getMidiLearnManager().setActive (on);   // the selection cleared; the end writes the file
    header->assignStateChanged (on, 0);
}

void TQEditor::assignStateChanged (MidiLearnAssignedState assignState)
{
    header->assignStateChanged (manager.getMidiLearnManager().isActive(), (int) assignState);
}

// Closes whatever openOverlay names but does not reset it. Callers compare it afterwards with the
// overlay they were asked for, to tell a second click from a switch, and must then set it
// themselves.
void TQEditor::hideOverlays()
{
    switch (openOverlay)
    {
        case TQOverlay::none:
            break;

        case TQOverlay::info:
            // Set without notification, here and in the other cases: the editor listens to these
            // buttons, and a notification would come back as a click.
            header->infoButton->setToggleState (false, juce::dontSendNotification);
            slide (*infoPanel, infoRect.withY (-infoRect.getHeight() - 1));
            break;

        case TQOverlay::library:
            endPreview();
            header->presetController->getPresetButton().setToggleState (false, juce::dontSendNotification);
            slide (*libraryPanel, libraryRect.withY (-libraryRect.getHeight() - 1));
            break;

        case TQOverlay::settings:
            header->settingsButton->setToggleState (false, juce::dontSendNotification);
            slide (*settingsPage, settingsRect.withX (getWidth() + 1));
            break;

        case TQOverlay::midiMapping:
            setMidiLearn (false);
            header->midiLearnButton->setToggleState (false, juce::dontSendNotification);
            midiMappingPanel->setVisible (false);
            break;

        case TQOverlay::exportPanel:
            controlPanel->exportButton->setToggleState (false, juce::dontSendNotification);
            exportPanel->setVisible (false);
            break;

        case TQOverlay::stylePicker:
            header->getGenreComponent().styleMenuButton->setToggleState (false, juce::dontSendNotification);

            for (auto* b : { (juce::Component*) &header->getUndoButton(), (juce::Component*) &header->getRedoButton(),
                             (juce::Component*) header->infoButton.get(), (juce::Component*) header->settingsButton.get(),
                             (juce::Component*) header->midiLearnButton.get() })
                showWithFade (b);

            slide (*stylePicker, styleRect.withY (-styleRect.getHeight() - 1));
            break;
    }
}

void TQEditor::openLibrary (bool samplesView)
{
    hideOverlays();

    // The library was already open, so the call above has closed it and this counts as a toggle.
    // That holds for either view: asking for samples while presets are shown closes the library as
    // well.
    if (openOverlay == TQOverlay::library)
    {
        openOverlay = TQOverlay::none;
        return;
    }

    openOverlay = TQOverlay::library;
    libraryPanel->refresh (samplesView);
    header->presetController->getPresetButton().setToggleState (true, juce::dontSendNotification);
    // The library appears in place at once; only closing it uses a slide.
    libraryPanel->setBounds (libraryRect);
    endPreview();
    libraryPanel->showSavePresetPanel (false);
    // The parked panel normally has this size already, and setBounds calls resized only on a
    // change of size, so the layout after the save panel's change is requested explicitly.
    libraryPanel->resized();
}

void TQEditor::toggleOverlay (TQOverlay overlay)
{
    // A slide left running would go on moving its panel after the setBounds calls below.
    finishSlides();

    if (overlay == TQOverlay::library)
    {
        openLibrary (false);
        return;
    }

    hideOverlays();

    // A second click on the open overlay's button ends here, since hideOverlays has already closed
    // it.
    if (openOverlay == overlay || overlay == TQOverlay::none)
    {
        openOverlay = TQOverlay::none;
        return;
    }

    openOverlay = overlay;

    switch (overlay)
    {
        case TQOverlay::info:
            infoPanel->setBounds (infoRect);
            header->infoButton->setToggleState (true, juce::dontSendNotification);
            break;

        case TQOverlay::settings:
            header->settingsButton->setToggleState (true, juce::dontSendNotification);
            settingsPage->setBounds (settingsRect);
            settingsPage->pageOpened();
            break;

        case TQOverlay::midiMapping:
            setMidiLearn (true);
            midiMappingPanel->setVisible (true);
            header->midiLearnButton->setToggleState (true, juce::dontSendNotification);
            break;

        case TQOverlay::exportPanel:
            controlPanel->exportButton->setToggleState (true, juce::dontSendNotification);
            exportPanel->setVisible (true);
            break;

        case TQOverlay::stylePicker:
            // The false suppresses the text-change message, so the style list is refreshed
            // explicitly before it slides in.
            stylePicker->getSearchBox().setText ({}, false);
            stylePicker->refreshStyles();
            slide (*stylePicker, styleRect);
            header->getGenreComponent().styleMenuButton->setToggleState (true, juce::dontSendNotification);
            break;

        case TQOverlay::library:
        case TQOverlay::none:
            break;
    }
}

void TQEditor::setScaleButton (juce::Button* button)
{
    // scaleButton is a safe pointer: if the old button has been deleted it reads as null, and
    // there is nothing to detach from. Passing null only detaches.
    if (scaleButton != nullptr)
        scaleButton->removeListener (this);

    scaleButton = button;

    if (button != nullptr)
        button->addListener (this);
}

void TQEditor::showScalePopup (bool show)
{
    if (show)
        scalePopup->updateSelection();

    scalePopup->setVisible (show);

    // The popup can also be closed from inside, so the button's toggle is brought into line here,
    // not where it is clicked.
    if (scaleButton != nullptr)
        scaleButton->setToggleState (show, juce::dontSendNotification);
}

void TQEditor::scalePopupFinished()
{
    // SELECT and CLOSE run inside the popup's own button handlers: it is hidden afterwards.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<TQEditor> (this)]
    {
        // The message arrives later, and the editor may have been deleted by then.
        if (safe != nullptr)
            safe->showScalePopup (false);
    });
}

void TQEditor::buttonClicked (juce::Button* button)
{
    // Every click ends the preview and the slides, the scale button's too.
    manager.getPreviewPlayer().stop();
    finishSlides();

    if (button != nullptr && button == scaleButton.getComponent())
    {
        // The scale popup is not one of the overlays. It follows its button's toggle state and
        // leaves openOverlay as it is.
        showScalePopup (button->getToggleState());
        return;
    }

    auto& presetButton = header->presetController->getPresetButton();
    auto& saveButton = header->presetController->getSaveButton();

    // The order of the tests matters. The sample test accepts a button whose component ID merely
    // starts with "s", so the info, settings and preset buttons are compared first, and the save
    // button is excluded there by its address.
    if (button == header->infoButton.get())
        toggleOverlay (TQOverlay::info);
    else if (button == header->settingsButton.get())
        toggleOverlay (TQOverlay::settings);
    else if (button == &presetButton)
        openLibrary (false);
    else if (button == sequencerPanel->strip->allSampleButton.get()
             || (button->getComponentID().startsWith ("s") && button != &saveButton))
        openLibrary (true);
    else if (button == &saveButton)
    {
        // With the library open, the button just toggles the save panel. Otherwise the library is
        // brought up with that panel showing. openLibrary would not do for either: it closes an
        // open library and hides the save panel.
        if (openOverlay == TQOverlay::library)
        {
            libraryPanel->showSavePresetPanel (! libraryPanel->isSavePresetPanelVisible());
        }
        else
        {
            hideOverlays();
            openOverlay = TQOverlay::library;
            presetButton.setToggleState (true, juce::dontSendNotification);
            libraryPanel->setBounds (libraryRect);
            libraryPanel->showSavePresetPanel (true);
        }
    }
    else if (button == header->midiLearnButton.get())
        toggleOverlay (TQOverlay::midiMapping);
    else if (button == header->getGenreComponent().styleMenuButton.get())
        toggleOverlay (TQOverlay::stylePicker);
    else if (button == controlPanel->exportButton.get())
        toggleOverlay (TQOverlay::exportPanel);

    // These three close whatever is open and never toggle. The info panel is itself a button, so
    // clicking it dismisses it. openOverlay is reset here because hideOverlays leaves it set.
    if (button == infoPanel.get() || button == &libraryPanel->closeButton || button == exportPanel->closeTrigger.get())
    {
        sequencerPanel->clearPlayingSteps();
        hideOverlays();
        openOverlay = TQOverlay::none;
    }
}
