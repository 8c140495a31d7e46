#pragma once

// ui/editor/: the editor window and what only it shows: header, control panel, sequencer
// panel and its rows, the MIDI mapping overlay. Includes every other part of ui/ and the
// layers below.

#include "TQControlPanel.h"
#include "TQDefaultLAF.h"
#include "TQEditorState.h"
#include "TQFactoryPanel.h"
#include "TQGenrePanel.h"
#include "TQHeaderPanel.h"
#include "TQExportPanel.h"
#include "TQInfoPanel.h"
#include "TQKeyboardPanel.h"
#include "TQLibraryPanel.h"
#include "TQMidiMappingPanel.h"
#include "TQSampleEditorPanel.h"
#include "TQScalePopup.h"
#include "TQSequencerPanel.h"
#include "TQSettingsPanel.h"
#include "TQTagSelectorPanel.h"
#include "TQTrackIconPopup.h"
#include "TQVolumeMixerPanel.h"
#include "tqkAnimator.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class TQManager;

/** The overlays that open over the main panels, one at a time. */
enum class TQOverlay : std::uint8_t
{
    none = 0,
    info = 1,
    library = 2,
    settings = 3,
    midiMapping = 4,
    exportPanel = 5,
    stylePicker = 6
};

/** The editor window of the program and the plug-ins: 4:3 within limits from the display,
    header, control panel, sequencer and keyboard always in view, and the overlays. */
class TQEditor : public juce::AudioProcessorEditor,
                 public juce::Button::Listener,
                 public TQEditorState::Listener,
                 public juce::ComponentListener,
                 public TQMidiLearnManager::Listener,
                 private TQMidiMappingPanel::Targets,
                 private juce::Timer
{
public:
    static constexpr int slideMs = 150;

    TQEditor (juce::AudioProcessor& processor, TQManager& manager, TQEditorState& state);
    ~TQEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void currentEditorPanelChanged (TQEditorPanel panel) override;
    void componentMovedOrResized (juce::Component& c, bool wasMoved, bool wasResized) override;
    /** The header's hint follows what learn mode waits for. */
    void assignStateChanged (MidiLearnAssignedState assignState) override;

    /** Opens the overlay, or closes it when it is the open one (as its button does). */
    void toggleOverlay (TQOverlay overlay);
    /** Closes the open overlay without changing which one counts as open. */
    void hideOverlays();
    TQOverlay getOpenOverlay() const noexcept   { return openOverlay; }

    /** The limits from the height of the user area of the display that shows the editor. */
    void updateSizeLimits();
    /** The limits for a display user area of that height; false when they did not change. */
    bool applySizeLimits (int displayHeight);
    int getMaximumWidth() const noexcept    { return maximumWidth; }
    int getMaximumHeight() const noexcept   { return maximumHeight; }

    TQHeaderPanel& getHeader() noexcept                  { return *header; }
    TQControlPanel& getControlPanel() noexcept           { return *controlPanel; }
    TQSequencerPanel& getSequencerPanel() noexcept       { return *sequencerPanel; }
    TQKeyboardPanel& getKeyboardPanel() noexcept         { return *keyboardPanel; }
    TQSampleEditorPanel& getSampleEditor() noexcept      { return *sampleEditor; }
    TQVolumeMixerPanel& getMixer() noexcept              { return *mixer; }
    TQGenrePanel& getStylePicker() noexcept              { return *stylePicker; }
    TQTagSelectorPanel& getTagSelector() noexcept        { return *tagSelector; }
    TQSettingsPanel& getSettingsPage() noexcept          { return *settingsPage; }
    TQInfoPanel& getInfoPanel() noexcept                 { return *infoPanel; }
    TQExportPanel& getExportPanel() noexcept             { return *exportPanel; }
    TQMidiMappingPanel& getMidiMappingPanel() noexcept   { return *midiMappingPanel; }
    TQEditorState& getEditorState() noexcept             { return state; }
    TQLibraryPanel& getLibraryPanel() noexcept           { return *libraryPanel; }
    TQScalePopup& getScalePopup() noexcept               { return *scalePopup; }
    TQTrackIconPopup& getTrackIconPopup() noexcept       { return *trackIconPopup; }
    /** The first-run factory download panel; null when the factory content is complete. */
    TQFactoryPanel* getFactoryPanel() noexcept           { return factoryPanel.get(); }

    /** The pitch lane's scale button (a toggle): each click shows the scale popup, prepared
        for the selected track, or hides it, by the button's toggle state; SELECT and CLOSE
        turn it off again. Null for none. */
    void setScaleButton (juce::Button* button);
    /** Shows the scale popup prepared for the selected track, or hides it. */
    void showScalePopup (bool show);
    const juce::ColourGradient& getGradient() const noexcept   { return gradient; }
    bool isMidiLearnActive() const noexcept              { return midiLearnActive; }

    /** Where each slide-in overlay shows. */
    juce::Rectangle<int> getShownBounds (TQOverlay overlay) const;

    /** The tooltip window while the mouse is over the editor; null otherwise. */
    juce::TooltipWindow* getTooltipWindow() const noexcept   { return tooltipWindow.get(); }

private:
    void timerCallback() override   { updateSizeLimits(); }
    /** The panel or the part of one that holds the learnable controls of the place. */
    juce::Component* getPlace (TQMidiMappingPanel::Place place, int track) override;
    void slide (juce::Component& c, juce::Rectangle<int> target);
    void finishSlides();
    void openLibrary (bool samplesView);
    void endPreview();
    void setMidiLearn (bool on);
    void scalePopupFinished();

    juce::AudioProcessor& processor;
    TQManager& manager;
    TQEditorState& state;
    tqk::Animator animator;
    TQDefaultLAF look;

    std::unique_ptr<TQHeaderPanel> header;
    std::unique_ptr<TQControlPanel> controlPanel;
    std::unique_ptr<TQSequencerPanel> sequencerPanel;
    std::unique_ptr<TQKeyboardPanel> keyboardPanel;
    std::unique_ptr<TQSampleEditorPanel> sampleEditor;
    std::unique_ptr<TQVolumeMixerPanel> mixer;
    std::unique_ptr<TQGenrePanel> stylePicker;
    std::unique_ptr<TQTagSelectorPanel> tagSelector;
    juce::Component::SafePointer<TQTrackIconPopup> trackIconPopup;   // owned by the sequencer panel
    std::unique_ptr<TQSettingsPanel> settingsPage;
    std::unique_ptr<TQInfoPanel> infoPanel;
    std::unique_ptr<TQExportPanel> exportPanel;
    std::unique_ptr<TQMidiMappingPanel> midiMappingPanel;
    TQPopupController* popupController;
    std::unique_ptr<TQLibraryPanel> libraryPanel;
    std::unique_ptr<TQScalePopup> scalePopup;
    juce::Component::SafePointer<juce::Button> scaleButton;
    std::unique_ptr<TQFactoryPanel> factoryPanel;

    int maximumWidth = 0, maximumHeight = 0;
    TQOverlay openOverlay = TQOverlay::none;
    juce::Rectangle<int> settingsRect, styleRect, infoRect, libraryRect, exportRect;
    juce::ColourGradient gradient;

    /** Makes the tooltip window when the mouse comes over the editor and drops it when the
        mouse leaves: the window looks at the mouse eight times a second and keeps the
        desktop's mouse timer going, which an editor that nobody points at does not need. */
    struct TooltipHost : juce::MouseListener
    {
        explicit TooltipHost (TQEditor& e) : editor (e)   {}
        void mouseEnter (const juce::MouseEvent&) override   { editor.showTooltips (true); }
        void mouseMove (const juce::MouseEvent&) override    { editor.showTooltips (true); }
        void mouseExit (const juce::MouseEvent& e) override;
        TQEditor& editor;
    };

    void showTooltips (bool shouldShow);

    std::unique_ptr<juce::TooltipWindow> tooltipWindow;   // while the mouse is over the editor
    TooltipHost tooltipHost { *this };
    bool midiLearnActive = false;
    const bool inPlugin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQEditor)
};
