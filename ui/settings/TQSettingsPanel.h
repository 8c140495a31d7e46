#pragma once

// ui/settings/: the settings page, the info panel and the first-run factory panel. Includes
// ui/widgets/ and the layers below, not the library, the panels or the editor.

#include "TQButton.h"
#include "TQDice.h"
#include "TQFontSizeSelector.h"
#include "TQManager.h"
#include "TQMidiManager.h"
#include "TQActiveToggle.h"
#include "TQComboBoxLAF.h"
#include "TQExtraPanelButtonLAF.h"
#include "TQMidiDevicesTabsLAF.h"
#include "TQMidiMappingComboLAF.h"
#include "TQMidiToggle.h"
#include "TQSimpleStepper.h"
#include "TQStandaloneHost.h"
#include "TQTabComponent.h"
#include "TQTrack.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class TQMidiLearnManager;
class TQSettings;

/** The settings page: audio device (standalone) or plug-in MIDI output, MIDI-learn channel,
    MIDI devices and notes in tabs, MIDI mappings, linear and choke groups, the sample library
    location, autosave of remix edits and the font size. Every value lives in the model; the
    page shows it and changes it through the model's setters, on the message thread. */
class TQSettingsPanel : public juce::Component,
                        public juce::ComboBox::Listener,
                        public TQMidiManager::Listener,
                        public TQDice::Listener,
                        public TQTrack::Listener,
                        public TQManager::Listener
{
public:
    //==============================================================================
    /** A titled block of the page: a dark rounded body under a title bar, measured against the
        height of the page so that every frame's title bar is the same. */
    class SectionFrame : public juce::Component
    {
    public:
        /** The look of the frames' reset buttons (and of the page's group "Reset" and "Panic"). */
        class ResetButtonLAF : public juce::LookAndFeel_V4
        {
        public:
            /** A captioned button has the standard body in the standard colours under its
                caption; a blank one (a frame whose owner cleared the caption) draws nothing. */
            ResetButtonLAF();
            void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                       bool highlighted, bool down) override;
            juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
            void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

            /** The caption's font: getTextButtonFont, smaller where the caption would not
                fit the button. */
            juce::Font getCaptionFont (juce::TextButton& button);
        };

        SectionFrame (const juce::String& title, bool withReset);
        ~SectionFrame() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** Where the title is drawn, and its font: smaller where the title would not fit. */
        juce::Rectangle<float> titleArea() const;
        juce::Font titleFont() const;

        const juce::String title;
        const bool withReset;
        juce::TextButton resetButton { "Reset" };

    private:
        float parentHeight() const;
        ResetButtonLAF resetLook;
    };

    //==============================================================================
    // Row components of the lists: the list named X has its rows in XListItem (the MIDI inputs
    // list paints its rows itself). Each is made for the page and for the row it first shows.

    /** What a list asks of its row components. */
    class ListItem : public juce::Component
    {
    public:
        /** Brings the component up to date with that row of the model. */
        virtual void showRow (int row) = 0;

        /** False for a component made for one row when the list moves it to another. */
        virtual bool canShowRow (int) const   { return true; }
    };

    class MidiOutputsListItem : public ListItem
    {
    public:
        MidiOutputsListItem (TQSettingsPanel& page, int row);
        ~MidiOutputsListItem() override;
        void resized() override;
        void showRow (int row) override;

        TQSettingsPanel& page;
        juce::Label label;
        juce::ComboBox deviceCombo, channelCombo;
    };

    class FixedNotesOutputListItem : public ListItem
    {
    public:
        FixedNotesOutputListItem (TQSettingsPanel& page, int track);
        void resized() override;
        void showRow (int row) override;
        bool canShowRow (int row) const override   { return row == track; }
        void setActiveLook (bool on);
        void applyFixedNote();

        TQSettingsPanel& page;
        const std::uint8_t track;
        juce::Label trackLabel, captionLabel { {}, "Fixed Note Output" };
        TQActiveToggle toggle;
        TQSimpleStepper stepper;
        bool activeLook = false;
    };

    class MidiImportListItem : public ListItem
    {
    public:
        MidiImportListItem (TQSettingsPanel& page, int track);
        void resized() override;
        void showRow (int row) override;
        bool canShowRow (int row) const override   { return row == track; }
        void applyImportNote();

        TQSettingsPanel& page;
        const std::uint8_t track;
        juce::Label trackLabel, mapLabel { "mapmidilabel", "Map MIDI to" };
        TQSimpleStepper stepper;
    };

    class PerformanceListItem : public ListItem
    {
    public:
        PerformanceListItem (TQSettingsPanel& page, int row);
        ~PerformanceListItem() override;
        void paint (juce::Graphics& g) override;
        void resized() override;
        void showRow (int row) override;
        bool canShowRow (int r) const override   { return r == row; }

        TQSettingsPanel& page;
        const std::uint8_t row;
        TQComboBoxLAF look;
        juce::ComboBox channelCombo, rootCombo;
    };

    class MidiMappingsListItem : public ListItem
    {
    public:
        MidiMappingsListItem (TQSettingsPanel& page, int row);
        ~MidiMappingsListItem() override;
        void resized() override;
        void showRow (int row) override;
        void setIsController (bool controller);
        int labelTextWidth() const;

        TQSettingsPanel& page;
        bool isController = true;
        juce::Label label;
        juce::ComboBox controllerCombo, noteCombo;
        TQMidiToggle kindSwitch { "CC", "KEY" }, modeSwitch { "TOGGLE", "BUTTON" };
    };

    class LinearGroupListItem : public ListItem
    {
    public:
        LinearGroupListItem (TQSettingsPanel& page, int row);
        void resized() override;
        void showRow (int row) override;

        TQSettingsPanel& page;
        juce::Label label;
        TQActiveToggle toggle;
    };

    class ChokeGroupListItem : public ListItem
    {
    public:
        ChokeGroupListItem (TQSettingsPanel& page, int row);
        ~ChokeGroupListItem() override;
        void resized() override;
        void showRow (int row) override;

        TQSettingsPanel& page;
        juce::Label label;
        juce::ComboBox combo;
    };

    //==============================================================================
    // List models: each keeps the page and reaches the model through it.

    struct Model : public juce::ListBoxModel
    {
        explicit Model (TQSettingsPanel& p) : page (p) {}
        void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
        TQSettingsPanel& page;
    };

    struct MidiInputsListModel : Model
    {
        using Model::Model;
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    };

    /** The model of a list of a fixed number of rows, each a component of one type: a row
        outside the list has none, a row whose component is missing, of another type or
        made for another row gets a new one, and every row shown is brought up to date. */
    template <typename Item>
    struct ItemListModel : Model
    {
        ItemListModel (TQSettingsPanel& p, int numRows) : Model (p), rows (numRows) {}

        int getNumRows() override   { return rows; }

        juce::Component* refreshComponentForRow (int row, bool, juce::Component* existing) override
        {
            if (! juce::isPositiveAndBelow (row, rows))
            {
                delete existing;
                return nullptr;
            }

            auto* item = dynamic_cast<Item*> (existing);

            if (item == nullptr || ! item->canShowRow (row))
            {
                delete existing;
                item = new Item (page, row);
            }

            item->showRow (row);
            return item;
        }

        const int rows;
    };

    //==============================================================================
    TQSettingsPanel (TQManager& manager, const juce::ColourGradient& gradient);
    ~TQSettingsPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;

    void midiInputsChanged() override;
    void midiOutputsChanged() override;
    void midiStateLoaded() override;
    void fixedValueActiveChanged (std::uint8_t track, TQSequencerMode lane, bool active, bool fromOutputNoteSettings) override;
    void fixedValueChanged (std::uint8_t track, TQSequencerMode lane, std::int32_t value, bool fromOutputNoteSettings) override;
    void lockMidiOutputNotesChanged (bool locked) override;

    /** Rebuilds the audio device list from the device manager's types (standalone only). */
    void refreshAudioDeviceList();

    /** What the editor does each time it shows the page. */
    void pageOpened();

    void chooseLibraryLocation();
    void libraryLocationChosen (const juce::FileChooser& chooser);

    /** Uses the folder as chosen in the dialog: checked, then handed to the sample library. */
    void useLibraryFolder (const juce::URL& result);

    /** The index of the "Fixed Notes Outputs" tab: 3 in the standalone program, 2 in the plug-ins. */
    int getFixedNotesOutputsTabIndex() const noexcept   { return inPlugin ? 2 : 3; }

    /** Refreshes a list after the handler that asked for it has returned (rows are never
        rebuilt inside their own handlers). */
    void refreshListLater (juce::ListBox& list);

    /** The shared settings ("settings.tqx"). */
    static TQSettings& settings();

    /** The note names of the steppers: C-2 for 0 up to G8 for 127, "" outside. */
    static juce::String noteText (double value);

    //==============================================================================
    // Looks (by value).
    TQComboBoxLAF comboLook;
    TQMidiMappingComboLAF mappingComboLook;
    TQMidiDevicesTabsLAF tabsLook;
    TQExtraPanelButtonLAF lockButtonLook;

    // List models.
    std::unique_ptr<ItemListModel<MidiOutputsListItem>> midiOutputsModel;
    std::unique_ptr<ItemListModel<FixedNotesOutputListItem>> fixedNotesOutputModel;
    std::unique_ptr<MidiInputsListModel> midiInputsModel;
    std::unique_ptr<ItemListModel<MidiMappingsListItem>> midiMappingsModel;
    std::unique_ptr<ItemListModel<LinearGroupListItem>> linearGroupModel;
    std::unique_ptr<ItemListModel<ChokeGroupListItem>> chokeGroupModel;
    std::unique_ptr<ItemListModel<PerformanceListItem>> performanceModel;
    std::unique_ptr<ItemListModel<MidiImportListItem>> midiImportModel;

    SectionFrame::ResetButtonLAF resetLook;

    TQManager& manager;
    TQStandaloneHost* holder = nullptr;
    TQMidiManager& midiManager;
    TQMidiLearnManager& midiLearnManager;
    juce::AudioDeviceManager* deviceManager = nullptr;

    std::unique_ptr<juce::ComboBox> audioDeviceCombo, pluginMidiOutputCombo, ccChannelCombo;
    std::unique_ptr<TQTabComponent> deviceTabs, groupTabs;
    std::unique_ptr<juce::TextButton> groupResetButton;
    std::unique_ptr<juce::ListBox> midiInputsList, performanceList, midiImportList, midiOutputsList, fixedNotesOutputList;
    std::unique_ptr<juce::TextButton> panicButton;
    std::unique_ptr<SectionFrame> deviceFrame, outputFrame, ccChannelFrame, libraryFrame, mappingsFrame, groupFrame;
    std::unique_ptr<juce::ListBox> midiMappingsList, linearGroupList, chokeGroupList;
    std::unique_ptr<juce::TextButton> lockMidiOutputsButton;
    juce::StringArray deviceTypeNames;
    std::unique_ptr<TQDrawableButton> autosaveButton;
    std::unique_ptr<TQFontSizeSelector> fontSizeSelector;
    std::unique_ptr<juce::TextEditor> libraryPathEditor;
    std::unique_ptr<TQTextButton> libraryLocationButton;
    std::unique_ptr<juce::FileChooser> libraryChooser;
    const juce::ColourGradient& gradient;

    /** Where "FONT SIZE" is drawn, and its font: smaller where the caption would not fit. */
    juce::Rectangle<int> fontSizeCaptionArea() const;
    juce::Font fontSizeCaptionFont() const;

private:
    // The constructor's sections, in the order in which they stack on the page.
    void setUpLooks();
    void makeListModels();
    void makeFrames();
    void makeMidiLearnChannel();
    void makeDeviceLists();
    void makeOptions();
    void makeAudioDevice();
    void makeDeviceTabs();
    void makePluginMidiOutput();
    void makeMappings();
    void makeGroups();
    void makeLibraryLocation();
    void listenToModel();

    void deviceTabChanged (int index);
    void resetMappings();
    void resetGroups();
    void showLibraryRoot();


    const bool inPlugin;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TQSettingsPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQSettingsPanel)
};
