/*
 * Builds the settings page and keeps it in step with the managers behind it. User input goes from
 * a widget straight to the manager, settings or device manager that owns the value, and listener
 * callbacks bring outside changes back into the widgets, without notification where a value would
 * otherwise be written back. Construction runs from looks and list models to lists, then tabs, and
 * registers the listeners last; the destructor detaches in an order that keeps borrowed pointers
 * valid. Widgets that exist in just one of the two run modes, plugin or standalone, stay null in
 * the other and are tested before use.
 */
#include "TQSettingsPanel.h"
#include "TQPalette.h"
#include "TQTooltips.h"
#include "TQMidiLearnAction.h"

#include "TQDefaultLAF.h"
#include "TQMidiLearnManager.h"
#include "TQPaths.h"
#include "TQResources.h"
#include "TQRunMode.h"
#include "TQSampleManager.h"
#include "TQSettings.h"

namespace
{
// Item ids of the audio device box come in blocks of this size, one block for each device type.
// Type 0 has the ids 1 to 48 and type 1 has 49 to 96, so an id alone tells the type; 0 is left out
// because JUCE uses it for "nothing selected".
constexpr int idsPerDeviceType = 48;

/** The run of decimal digits at the end of a text, or -1 without one. */
int trailingNumber (const juce::String& text)
{
    // Walks back from the end while it meets digits: "CC12" stops at 2 and gives 12, while "CC"
    // never moves and gives -1.
    int start = text.length();

    while (start > 0 && juce::CharacterFunctions::isDigit (text[start - 1]))
        --start;

    return start < text.length() ? text.substring (start).getIntValue() : -1;
}

// The list box borrows its model and does not own it, which is why the destructor takes the models
// away from the lists.
std::unique_ptr<juce::ListBox> makeList (const juce::String& name, juce::ListBoxModel* model)
{
    auto list = std::make_unique<juce::ListBox> (name, model);
    list->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, TQPalette::secondaryText);
    return list;
}

// The look is borrowed as well and has to be detached before it is destroyed.
void makeTabsPlain (TQTabComponent& tabs, juce::LookAndFeel& look)
{
    tabs.setOutline (0);
    tabs.setColour (juce::TabbedComponent::outlineColourId, juce::Colours::transparentBlack);
    tabs.setColour (juce::TabbedComponent::backgroundColourId, juce::Colours::transparentBlack);
    tabs.getTabbedButtonBar().setColour (juce::TabbedButtonBar::tabOutlineColourId, juce::Colours::transparentBlack);
    tabs.setLookAndFeel (&look);

    // Narrow pages squeeze the tabs rather than hide some of them behind a menu.
    tabs.getTabbedButtonBar().setMinimumTabScaleFactor (0.5);
}
} // namespace

TQSettings& TQSettingsPanel::settings()
{
    return TQSettings::instance();
}

// Rounds to the nearest note number, then names it with octave -2 at the bottom: 0 is "C-2", 60 is
// "C3" (60 / 12 - 2) and 127 is "G8". A number outside 0 to 127 gives an empty text.
juce::String TQSettingsPanel::noteText (double value)
{
    const auto n = juce::roundToInt (value);

    if (n < 0 || n > 127)
        return {};

    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return juce::String (names[n % 12]) + juce::String (n / 12 - 2);
}

TQSettingsPanel::TQSettingsPanel (TQManager& m, const juce::ColourGradient& g)
    : manager (m),
      midiManager (m.getMidiManager()),
      midiLearnManager (m.getMidiLearnManager()),
      gradient (g),
      inPlugin (isRunningAsPlugin())
{
    // The sections in the order in which they stack on the page.
    setBufferedToImage (true);
    setUpLooks();
    // The models come before the lists that point to them, and makeDeviceLists() has to run before
    // makeDeviceTabs(), which puts those lists into its tabs.
    makeListModels();
    // Children added first are painted first, so the frames lie behind the widgets that are added
    // after them.
    makeFrames();
    makeMidiLearnChannel();
    makeDeviceLists();
    makeOptions();
    makeAudioDevice();
    makeDeviceTabs();
    makePluginMidiOutput();
    makeMappings();
    makeGroups();
    makeLibraryLocation();
    // Comes last, because the callbacks use widgets without a null test and would fail on a page
    // that is half built.
    listenToModel();
}

// Sets the shared looks before a widget is given one. They are members of the page, so the widgets
// hold pointers into it.
void TQSettingsPanel::setUpLooks()
{
    comboLook.boxColour = juce::Colours::transparentBlack;
    comboLook.menuColour = TQPalette::sectionBody;
    comboLook.drawArrow = false;
    mappingComboLook.labelFontPercent = 45.0f;
    mappingComboLook.menuWidthPercent = 100.0f;
    mappingComboLook.menuStretchPercent = 25.0f;
    lockButtonLook.cornerPercent = 15.5f;
    lockButtonLook.backgroundColour = TQPalette::textBox;
    lockButtonLook.backgroundOnColour = TQPalette::lockOnFill;
    lockButtonLook.textColour = TQPalette::text;
    lockButtonLook.textOnColour = TQPalette::accentRed;
    lockButtonLook.fontPercent = 36.0f;
}

void TQSettingsPanel::makeListModels()
{
    // The eight rows match the limit of 8 that comboBoxChanged() puts on the track numbers in the
    // output rows.
    constexpr int tracks = 8, performanceRows = 4;
    const auto mappings = (int) TQMidiLearn::midiLearnActions.size();
    midiOutputsModel = std::make_unique<ItemListModel<MidiOutputsListItem>> (*this, tracks);
    fixedNotesOutputModel = std::make_unique<ItemListModel<FixedNotesOutputListItem>> (*this, tracks);
    // A plugin has no MIDI inputs model, so the list and the tab built on it are left out there
    // too.
    if (! inPlugin)
        midiInputsModel = std::make_unique<MidiInputsListModel> (*this);
    // One row for each learnable action, so a row's number is also its index in midiLearnActions.
    midiMappingsModel = std::make_unique<ItemListModel<MidiMappingsListItem>> (*this, mappings);
    linearGroupModel = std::make_unique<ItemListModel<LinearGroupListItem>> (*this, tracks);
    chokeGroupModel = std::make_unique<ItemListModel<ChokeGroupListItem>> (*this, tracks);
    performanceModel = std::make_unique<ItemListModel<PerformanceListItem>> (*this, performanceRows);
    midiImportModel = std::make_unique<ItemListModel<MidiImportListItem>> (*this, tracks);
}

void TQSettingsPanel::makeFrames()
{
    outputFrame = std::make_unique<SectionFrame> (inPlugin ? "Plugin MIDI Output" : "Audio Device", false);
    ccChannelFrame = std::make_unique<SectionFrame> ("MIDI CC Channel", false);
    deviceFrame = std::make_unique<SectionFrame> ("", true);
    // An empty label leaves the button without words; of the four frames here, it is the mappings
    // frame whose button gets an action, in makeMappings().
    deviceFrame->resetButton.setButtonText ({});
    mappingsFrame = std::make_unique<SectionFrame> ("MIDI CC Mappings", true);

    for (auto* f : { outputFrame.get(), ccChannelFrame.get(), deviceFrame.get(), mappingsFrame.get() })
        addAndMakeVisible (*f);
}

// The item's index is the stored value: 0 is OMNI and 1 to 16 are the channels. Ids are one higher
// because JUCE does not allow an id of 0, so channel 10 has index 10 and id 11.
void TQSettingsPanel::makeMidiLearnChannel()
{
    ccChannelCombo = std::make_unique<juce::ComboBox> ("ccChannel");
    ccChannelCombo->setJustificationType (juce::Justification::centred);
    ccChannelCombo->setLookAndFeel (&comboLook);
    ccChannelCombo->addListener (this);
    ccChannelCombo->addItem ("OMNI", 1);
    for (int c = 1; c <= 16; ++c)
        ccChannelCombo->addItem (juce::String (c), c + 1);
    // Selected silently, since a notification would run comboBoxChanged() for a value that was
    // just read.
    ccChannelCombo->setSelectedItemIndex (midiManager.getLearnChannel(), juce::dontSendNotification);
    addAndMakeVisible (*ccChannelCombo);
}

// The lists are not added to the page here; the tabs show them later as their contents.
void TQSettingsPanel::makeDeviceLists()
{
    midiOutputsList = makeList ("midiOutputs", midiOutputsModel.get());
    if (! inPlugin)
        midiInputsList = makeList ("midiInputs", midiInputsModel.get());
    fixedNotesOutputList = makeList ("fixedNotesOutput", fixedNotesOutputModel.get());
    performanceList = makeList ("performance", performanceModel.get());
    midiImportList = makeList ("midiImport", midiImportModel.get());
}

void TQSettingsPanel::makeOptions()
{
    autosaveButton = std::make_unique<TQDrawableButton> (juce::Colours::transparentBlack);
    autosaveButton->setIcons ("taboff", {}, "tabon");
    autosaveButton->setCaption ("Autosave remix edits");
    autosaveButton->captionColour = TQPalette::text;
    autosaveButton->captionOnColour = TQPalette::text;
    autosaveButton->imageColumnPercent = 10.0f;
    autosaveButton->imagePlacement = 1;
    autosaveButton->captionJustification = juce::Justification::centredLeft;
    // The button flips its state before onClick runs, so the callback below reads the new value.
    autosaveButton->setClickingTogglesState (true);
    autosaveButton->setToggleState (settings().autosaveRemix.load(), juce::dontSendNotification);
    autosaveButton->onClick = [this]
    {
        // The setting is changed first and then saved, so the choice is stored with the click
        // itself.
        settings().autosaveRemix = autosaveButton->getToggleState();
        settings().save();
    };
    addAndMakeVisible (*autosaveButton);

    fontSizeSelector = std::make_unique<TQFontSizeSelector>();
    addAndMakeVisible (*fontSizeSelector);
}

// A plugin gets its audio from the host, so the box stays null there. It starts empty and is
// filled by refreshAudioDeviceList().
void TQSettingsPanel::makeAudioDevice()
{
    if (inPlugin)
        return;

    audioDeviceCombo = std::make_unique<juce::ComboBox> ("audioDevice");
    audioDeviceCombo->setJustificationType (juce::Justification::centred);
    audioDeviceCombo->setLookAndFeel (&comboLook);
    audioDeviceCombo->setTextWhenNoChoicesAvailable ({});   // an empty list says nothing
    audioDeviceCombo->addListener (this);
    addAndMakeVisible (*audioDeviceCombo);
}

// The tabs show lists that the page owns; the last argument of addTab() is false so that the tabs
// do not delete them. Without the MIDI Inputs tab the later ones move down by one: "Fixed Notes
// Outputs" has index 3 in the standalone program and 2 in a plugin.
void TQSettingsPanel::makeDeviceTabs()
{
    deviceTabs = std::make_unique<TQTabComponent>();
    const auto transparent = juce::Colours::transparentBlack;
    if (! inPlugin)
        deviceTabs->addTab ("MIDI Inputs", transparent, midiInputsList.get(), false);
    deviceTabs->addTab ("Fixed Notes Inputs", transparent, performanceList.get(), false);
    deviceTabs->addTab ("MIDI Outputs", transparent, midiOutputsList.get(), false);
    deviceTabs->addTab ("Fixed Notes Outputs", transparent, fixedNotesOutputList.get(), false);
    deviceTabs->addTab ("MIDI Import", transparent, midiImportList.get(), false);
    // The import tab is found as the last one, because its index differs between plugin and
    // standalone.
    if (auto* importTab = deviceTabs->getTabbedButtonBar().getTabButton (deviceTabs->getNumTabs() - 1))
        importTab->setTooltip (TQTooltips::midiImportMappingTooltip);
    makeTabsPlain (*deviceTabs, tabsLook);
    addAndMakeVisible (*deviceTabs);

    // The MIDI-output note lock, shown on the output tabs.
    lockMidiOutputsButton = std::make_unique<juce::TextButton> ("Lock MIDI Outputs");
    lockMidiOutputsButton->setClickingTogglesState (true);
    lockMidiOutputsButton->setLookAndFeel (&lockButtonLook);
    lockMidiOutputsButton->setToggleState (manager.getLockMidiOutputNotes(), juce::dontSendNotification);
    lockMidiOutputsButton->onClick = [this]
    {
        const auto on = lockMidiOutputsButton->getToggleState();

        // Passes on real changes and leaves the manager alone when it already has this state.
        if (on != manager.getLockMidiOutputNotes())
            manager.setLockMidiOutputNotes (on);
    };
    // Added hidden; deviceTabChanged() and pageOpened() decide when it shows.
    addChildComponent (*lockMidiOutputsButton);

    // Connected after the lock button exists, because deviceTabChanged() uses that button without
    // a test.
    deviceTabs->onTabChanged = [this] (int index) { deviceTabChanged (index); };
}

void TQSettingsPanel::makePluginMidiOutput()
{
    // Shown, not changeable.
    if (! inPlugin)
        return;

    pluginMidiOutputCombo = std::make_unique<juce::ComboBox> ("pluginMidiOutput");
    pluginMidiOutputCombo->setJustificationType (juce::Justification::centred);
    for (int t = 1; t <= 8; ++t)
        pluginMidiOutputCombo->addItem ("Track " + juce::String (t), t);
    // The items have the indexes 0 to 7 for the tracks and 8 for "All", which is how the manager's
    // value is shown below.
    pluginMidiOutputCombo->addItem ("All", 9);
    pluginMidiOutputCombo->setLookAndFeel (&comboLook);
    pluginMidiOutputCombo->addListener (this);
    pluginMidiOutputCombo->setEnabled (false);
    pluginMidiOutputCombo->setAlpha (0.5f);
    pluginMidiOutputCombo->setSelectedItemIndex (midiManager.getPluginMidiOutputTrack(), juce::dontSendNotification);
    addAndMakeVisible (*pluginMidiOutputCombo);
}

void TQSettingsPanel::makeMappings()
{
    midiMappingsList = makeList ("midiMappings", midiMappingsModel.get());
    addAndMakeVisible (*midiMappingsList);
    // The button belongs to the frame, while the action belongs to the page, which also has the
    // list to refresh.
    mappingsFrame->resetButton.onClick = [this] { resetMappings(); };
}

void TQSettingsPanel::makeGroups()
{
    groupFrame = std::make_unique<SectionFrame> ("", true);
    groupFrame->resetButton.setButtonText ({});
    addAndMakeVisible (*groupFrame);
    linearGroupList = makeList ("linearGroup", linearGroupModel.get());
    chokeGroupList = makeList ("chokeGroup", chokeGroupModel.get());

    // Both group lists stay owned by the page, as with the device tabs, so the tabs have to go
    // before the lists.
    groupTabs = std::make_unique<TQTabComponent>();
    const auto transparent = juce::Colours::transparentBlack;
    groupTabs->addTab ("Linear Group", transparent, linearGroupList.get(), false);
    groupTabs->addTab ("Choke Groups", transparent, chokeGroupList.get(), false);
    makeTabsPlain (*groupTabs, tabsLook);
    addAndMakeVisible (*groupTabs);

    groupResetButton = std::make_unique<juce::TextButton> ("Reset");
    groupResetButton->setLookAndFeel (&resetLook);
    // One button serves both tabs; resetGroups() looks at the tab in front when it is clicked.
    groupResetButton->onClick = [this] { resetGroups(); };
    addAndMakeVisible (*groupResetButton);

    panicButton = std::make_unique<juce::TextButton> ("Panic");
    panicButton->setLookAndFeel (&resetLook);
    panicButton->onClick = [this] { midiManager.requestAllNotesOff(); };
    addAndMakeVisible (*panicButton);
}

void TQSettingsPanel::makeLibraryLocation()
{
    libraryFrame = std::make_unique<SectionFrame> ("Library Path", true);
    libraryFrame->resetButton.setButtonText ({});
    addAndMakeVisible (*libraryFrame);

    libraryPathEditor = std::make_unique<juce::TextEditor> ("libraryPath");
    // The path cannot be typed. It changes through the folder button or when the library is moved
    // elsewhere in the program.
    libraryPathEditor->setReadOnly (true);
    libraryPathEditor->setMultiLine (true, true);
    libraryPathEditor->setJustification (juce::Justification::centredLeft);
    libraryPathEditor->setColour (juce::TextEditor::backgroundColourId, TQPalette::sectionBody);
    libraryPathEditor->setColour (juce::TextEditor::textColourId, TQPalette::text);
    libraryPathEditor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    libraryPathEditor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    // The second argument is false so that setting the first text sends no change message.
    libraryPathEditor->setText (TQPaths::instance().getLibraryRoot().getFullPathName(), false);
    addAndMakeVisible (*libraryPathEditor);

    // The folder button.
    libraryLocationButton = std::make_unique<TQTextButton> (juce::Colours::transparentBlack);
    // The label has bytes beyond ASCII, so it has to be marked as UTF-8 for juce::String to read
    // it properly.
    libraryLocationButton->setButtonText (juce::String (juce::CharPointer_UTF8 ("\xc2\xb7\xc2\xb7\xc2\xb7")));
    libraryLocationButton->drawShape = true;
    libraryLocationButton->insetXPercent = 15.0f;
    libraryLocationButton->insetYPercent = 15.0f;
    libraryLocationButton->cornerPercent = 50.0f;
    libraryLocationButton->fillColour = TQPalette::textBox;
    libraryLocationButton->textColour = TQPalette::text;
    libraryLocationButton->fontPercent = 43.0f;
    libraryLocationButton->onClick = [this] { chooseLibraryLocation(); };
    addAndMakeVisible (*libraryLocationButton);

    // A move of the library shows its new root. The callback lives in the sample manager,
    // which outlives the page: it is cleared again in the destructor.
    manager.getSampleManager().onLibraryPathChanged = [safe = juce::Component::SafePointer<TQSettingsPanel> (this)]
    {
        if (safe != nullptr)
            safe->showLibraryRoot();
    };
}

// The page listens to the manager, the MIDI manager, and each track together with its dice. A
// registration added here needs its counterpart in the destructor, or the source would later call
// a page that is gone.
void TQSettingsPanel::listenToModel()
{
    manager.addListener (this);
    midiManager.addListener (this);

    for (auto& track : manager.getTracks())
    {
        track->getDice().addListener (this);
        track->addListener (this);
    }
}

// Cuts the incoming calls first: the library callback, then the model listeners, then the combo
// boxes. Only after that are looks, tabs and lists taken apart, so no callback meets a widget that
// has already been reset.
TQSettingsPanel::~TQSettingsPanel()
{
    manager.getSampleManager().onLibraryPathChanged = nullptr;

    for (auto& track : manager.getTracks())
    {
        track->getDice().removeListener (this);
        track->removeListener (this);
    }

    midiManager.removeListener (this);
    manager.removeListener (this);

    // Which boxes exist depends on the run mode: the audio device box is missing in a plugin and
    // the plugin output box in the standalone program.
    for (auto* box : { audioDeviceCombo.get(), pluginMidiOutputCombo.get(), ccChannelCombo.get() })
        if (box != nullptr)
        {
            box->removeListener (this);
            box->setLookAndFeel (nullptr);
        }

    // JUCE expects that no component still uses a look when the look is destroyed, so the page's
    // own looks are detached while everything is alive.
    for (auto* tabs : { deviceTabs.get(), groupTabs.get() })
        tabs->setLookAndFeel (nullptr);

    for (auto* b : { groupResetButton.get(), panicButton.get(), lockMidiOutputsButton.get() })
        b->setLookAndFeel (nullptr);

    // Ends a folder dialog that is still open before the page is taken apart.
    libraryChooser.reset();

    // The lists' rows go before the models that made them, the tabs before the lists they show.
    libraryLocationButton.reset();
    libraryPathEditor.reset();
    fontSizeSelector.reset();
    autosaveButton.reset();
    lockMidiOutputsButton.reset();
    groupTabs.reset();
    deviceTabs.reset();
    // The inputs list is null in a plugin, hence the test in the loop.
    for (auto* list : { chokeGroupList.get(), linearGroupList.get(), midiMappingsList.get(), fixedNotesOutputList.get(),
                        midiOutputsList.get(), midiImportList.get(), performanceList.get(), midiInputsList.get() })
        if (list != nullptr)
            list->setModel (nullptr);
}

//==============================================================================
void TQSettingsPanel::refreshListLater (juce::ListBox& list)
{
    // Waits for the next turn of the message loop, because the change usually comes from a combo
    // box inside a row of this very list. An immediate updateContent() could replace that row
    // while its callback is still running. The safe pointer covers a list that is deleted before
    // the message arrives.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::ListBox> (&list)]
    {
        if (safe != nullptr)
            safe->updateContent();
    });
}

// Reads the root again from TQPaths, the same source as at construction, so the text shows what is
// in effect rather than what was asked for.
void TQSettingsPanel::showLibraryRoot()
{
    libraryPathEditor->setText (TQPaths::instance().getLibraryRoot().getFullPathName(), true);
}

// Shows the lock button with the fixed notes outputs tab and hides it with the others, then lays
// the page out again for the new state.
void TQSettingsPanel::deviceTabChanged (int index)
{
    lockMidiOutputsButton->setVisible (index == getFixedNotesOutputsTabIndex());
    resized();
}

// The mappings are removed before the file is written, or the file would keep the old set. The
// list is refreshed last so that its rows read the emptied mappings.
void TQSettingsPanel::resetMappings()
{
    midiLearnManager.removeAllMappings();
    midiLearnManager.writeStateToFile();
    midiMappingsList->updateContent();
}

void TQSettingsPanel::resetGroups()
{
    // Tab 0 is the linear group; any other index counts as the choke groups.
    const bool choke = groupTabs->getCurrentTabIndex() != 0;

    for (auto& track : manager.getTracks())
    {
        // Just the setting of the tab in front is cleared, on all tracks: choke group 0 or linear
        // group off. The other tab's setting stays as it is.
        if (choke)
            track->setChokeGroup (0);
        else
            track->setLinearGroupActive (false);
    }

    (choke ? chokeGroupList : linearGroupList)->updateContent();
}

// Brings the page up to date with what may have changed while it was closed. The scan for audio
// devices happens here and not in the constructor, so building the page does not wait for it.
void TQSettingsPanel::pageOpened()
{
    if (! inPlugin)
        refreshAudioDeviceList();

    for (auto* list : { linearGroupList.get(), midiMappingsList.get(), chokeGroupList.get(), midiOutputsList.get(),
                        fixedNotesOutputList.get() })
        list->updateContent();

    ccChannelCombo->setSelectedItemIndex (midiManager.getLearnChannel(), juce::dontSendNotification);

    if (pluginMidiOutputCombo != nullptr)
        pluginMidiOutputCombo->setSelectedItemIndex (midiManager.getPluginMidiOutputTrack(), juce::dontSendNotification);

    // The tab may have been chosen earlier, so the button's visibility is worked out again from
    // the current index.
    lockMidiOutputsButton->setVisible (deviceTabs->getCurrentTabIndex() == getFixedNotesOutputsTabIndex());
    resized();
}

//==============================================================================
void TQSettingsPanel::comboBoxChanged (juce::ComboBox* box)
{
    // Comes before the comparisons, since a box missing in this run mode is a null pointer and
    // would match a null argument.
    if (box == nullptr)
        return;

    if (box == audioDeviceCombo.get())
    {
        if (deviceManager == nullptr)
            return;

        const auto id = box->getSelectedId();
        // Undoes the numbering of refreshAudioDeviceList(): id 50 gives (50 - 1) / 48 = 1, the
        // second type, where it is the second device because that block starts at 49.
        const auto typeIndex = (id - 1) / idsPerDeviceType;
        const auto typeName = juce::isPositiveAndBelow (typeIndex, deviceTypeNames.size()) ? deviceTypeNames[typeIndex]
                                                                                            : juce::String();
        // The type is switched before the setup is read and applied, because a device name is
        // looked up within the current type.
        deviceManager->setCurrentAudioDeviceType (typeName, true);

        juce::AudioDeviceManager::AudioDeviceSetup setup;
        deviceManager->getAudioDeviceSetup (setup);
        setup.outputDeviceName = box->getText();
        setup.inputDeviceName = {};
        // Zero for the rate and the buffer size lets JUCE pick defaults for the new device,
        // instead of carrying over values it may not support.
        setup.sampleRate = 0.0;
        setup.bufferSize = 0;
        setup.useDefaultInputChannels = true;
        setup.useDefaultOutputChannels = true;
        deviceManager->setAudioDeviceSetup (setup, true);
        return;
    }

    if (box == ccChannelCombo.get())
    {
        const auto i = box->getSelectedItemIndex();

        // No selection has index -1 and is ignored, and a channel that is already set is not set
        // again.
        if (i >= 0 && i != midiManager.getLearnChannel())
            midiManager.setLearnChannel ((std::uint8_t) i);

        return;
    }

    // The boxes inside list rows are told apart by their component id, a prefix for the kind and a
    // number for the row or track: "OD3" is the output device of track index 3. An id without a
    // number is ignored.
    const auto id = box->getComponentID();
    const auto number = trailingNumber (id);

    if (number < 0)
        return;

    if (id.startsWith ("CC") || id.startsWith ("KEY"))
    {
        // The limit is checked before the number is narrowed to eight bits below.
        if (number >= (int) TQMidiLearn::midiLearnActions.size())
            return;

        // "-" stores "none" as the number of the slot's kind; the number of the other kind and
        // every other slot stay as they are.
        const auto index = box->getSelectedItemIndex();
        // The slot is selected first because setMappingComponent() takes no slot number of its
        // own.
        midiLearnManager.setSelectedSlot ((std::uint8_t) number);
        // The first item is "-", so the values are one below the index: item 61 stores 60. No
        // selection, index -1, also stores noNote.
        midiLearnManager.setMappingComponent (index <= 0 ? TQMidiMapping::noNote : (std::uint8_t) (index - 1));

        refreshListLater (*midiMappingsList);
    }
    else if (id.startsWith ("OD") && number < 8)
    {
        // The MIDI manager opens and closes devices outside every lock that the render takes.
        midiManager.setTrackOutputDevice ((std::uint8_t) number, (std::uint8_t) juce::jmax (0, box->getSelectedItemIndex()));

        // A device that did not open shows "-" again rather than looking chosen.
        refreshListLater (*midiOutputsList);
    }
    else if (id.startsWith ("OC") && number < 8)
    {
        // Channels count from 1 and indexes from 0, so index 9 sets channel 10; no selection falls
        // back to channel 1.
        midiManager.setTrackOutputChannel ((std::uint8_t) number, juce::jmax (0, box->getSelectedItemIndex()) + 1);
    }
}

//==============================================================================
void TQSettingsPanel::refreshAudioDeviceList()
{
    // All three have to be there; in a plugin the box never is.
    if (holder == nullptr || deviceManager == nullptr || audioDeviceCombo == nullptr)
        return;

    // Cleared silently, or emptying the list would reach comboBoxChanged() as if the user had
    // picked a device.
    audioDeviceCombo->clear (juce::dontSendNotification);
    deviceTypeNames.clear();

    auto* current = deviceManager->getCurrentAudioDevice();
    int k = 0;

    for (auto* type : deviceManager->getAvailableDeviceTypes())
    {
        // Counts up for each type, with or without devices, so the blocks start at 1, 49, 97 and
        // so on.
        const auto base = 1 + idsPerDeviceType * k++;
        const auto name = type->getTypeName();
        // Added even when the name is empty, which keeps the position in this array equal to the
        // type's block number. comboBoxChanged() relies on that.
        deviceTypeNames.add (name);

        if (name.isNotEmpty())
            audioDeviceCombo->addSectionHeading (name);

        // JUCE requires a scan before the device names of a type may be asked for.
        type->scanForDevices();
        // The argument false asks for the output devices.
        const auto devices = type->getDeviceNames (false);

        // Devices after the 48th are left out, because the next id would already belong to the
        // following type.
        for (int i = 0; i < juce::jmin (devices.size(), idsPerDeviceType); ++i)
            audioDeviceCombo->addItem (devices[i], base + i);

        // A current device that is not in its type's list selects nothing (never an id of
        // the type before).
        if (current != nullptr && current->getTypeName() == name)
        {
            // An unknown name gives -1, which the test below turns down.
            const auto position = devices.indexOf (current->getName());

            if (juce::isPositiveAndBelow (position, idsPerDeviceType))
                audioDeviceCombo->setSelectedId (base + position, juce::dontSendNotification);
        }
    }

}

//==============================================================================
void TQSettingsPanel::chooseLibraryLocation()
{
    // Kept as a member because the dialog runs asynchronously, and the chooser has to live until
    // the callback has been called. A new choice replaces the chooser before it.
    libraryChooser = std::make_unique<juce::FileChooser> ("Set library location..", TQPaths::instance().getLibraryRoot(),
                                                         juce::String(), true);
    libraryChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                 [safe = juce::Component::SafePointer<TQSettingsPanel> (this)] (const juce::FileChooser& chooser)
                                 {
                                     if (safe != nullptr)
                                         safe->libraryLocationChosen (chooser);
                                 });
}

// A cancelled dialog gives an empty result, which useLibraryFolder() ignores.
void TQSettingsPanel::libraryLocationChosen (const juce::FileChooser& chooser)
{
    useLibraryFolder (chooser.getURLResult());
}

void TQSettingsPanel::useLibraryFolder (const juce::URL& result)
{
    // Nothing was chosen, so the library stays where it is and no message appears.
    if (result.isEmpty())
        return;

    // The library needs a folder on a local disk that is there now. Anything else brings up a
    // message and leaves the current path alone.
    if (! result.isLocalFile() || ! result.getLocalFile().exists())
    {
        manager.getPopups().addPopupMessage (TQPopupType::libraryLocationFailed, {});
        return;
    }

    auto folder = result.getLocalFile();

    // The library gets a folder of its own: "/music" becomes "/music/Tactera 4", while choosing
    // "/music/Tactera 4" itself does not nest a second one inside it.
    if (folder.getFileName() != "Tactera 4")
        folder = folder.getChildFile ("Tactera 4");

    // The path shown on the page is not touched here; it follows when the sample manager calls
    // onLibraryPathChanged.
    manager.getSampleManager().setLibraryPath (folder);
}

//==============================================================================
void TQSettingsPanel::midiInputsChanged()
{
    // The list does not exist in a plugin, and midiStateLoaded() calls this method in both modes.
    if (midiInputsList != nullptr)
    {
        midiInputsList->updateContent();
        // Redraws the rows as well when their number has stayed the same.
        midiInputsList->repaint();
    }
}

void TQSettingsPanel::midiOutputsChanged()
{
    midiOutputsList->updateContent();
}

void TQSettingsPanel::midiStateLoaded()
{
    // Every list and combo that shows a value of the MIDI state.
    midiInputsChanged();
    midiOutputsChanged();
    midiImportList->updateContent();
    performanceList->updateContent();
    // Silent, so a state that was just loaded is not sent back to the manager as a user's change.
    ccChannelCombo->setSelectedItemIndex (midiManager.getLearnChannel(), juce::dontSendNotification);

    if (pluginMidiOutputCombo != nullptr)
        pluginMidiOutputCombo->setSelectedItemIndex (midiManager.getPluginMidiOutputTrack(), juce::dontSendNotification);
}

// The flag marks changes that come from the output note settings, and the list is not refreshed in
// answer to those.
void TQSettingsPanel::fixedValueActiveChanged (std::uint8_t, TQSequencerMode, bool, bool fromOutputNoteSettings)
{
    if (! fromOutputNoteSettings)
        fixedNotesOutputList->updateContent();
}

// Shares the refresh rule above. The value passed as "active" has no effect, since that method
// does not read it.
void TQSettingsPanel::fixedValueChanged (std::uint8_t track, TQSequencerMode lane, std::int32_t, bool fromOutputNoteSettings)
{
    fixedValueActiveChanged (track, lane, false, fromOutputNoteSettings);
}

// Set without notification, so onClick does not send the state back to the manager. The button
// then agrees with the manager, and the next click counts as a change.
void TQSettingsPanel::lockMidiOutputNotesChanged (bool locked)
{
    lockMidiOutputsButton->setToggleState (locked, juce::dontSendNotification);
}
