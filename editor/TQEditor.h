#pragma once

#include "TQDefaultLAF.h"
#include "TQEditorState.h"
#include "TQGenrePanel.h"
#include "TQHeaderPanel.h"
#include "TQLibraryPanel.h"
#include "TQPanelPlaceholder.h"
#include "TQScalePopup.h"
#include "TQTagSelectorPanel.h"
#include "TQTrackIconPopup.h"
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
    juce::Component& getControlPanel() noexcept          { return *controlPanel; }
    juce::Component& getSequencerPanel() noexcept        { return *sequencerPanel; }
    juce::Component& getKeyboardPanel() noexcept         { return *keyboardPanel; }
    juce::Component& getSampleEditor() noexcept          { return *sampleEditor; }
    juce::Component& getMixer() noexcept                 { return *mixer; }
    TQGenrePanel& getStylePicker() noexcept              { return *stylePicker; }
    TQTagSelectorPanel& getTagSelector() noexcept        { return *tagSelector; }
    juce::Component& getSettingsPage() noexcept          { return *settingsPage; }
    TQInfoPlaceholder& getInfoPanel() noexcept           { return *infoPanel; }
    juce::Component& getExportPanel() noexcept           { return *exportPanel; }
    juce::Component& getMidiMappingPanel() noexcept      { return *midiMappingPanel; }
    TQLibraryPanel& getLibraryPanel() noexcept           { return *libraryPanel; }
    TQScalePopup& getScalePopup() noexcept               { return *scalePopup; }
    TQTrackIconPopup& getTrackIconPopup() noexcept       { return *trackIconPopup; }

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

private:
    void timerCallback() override   { updateSizeLimits(); }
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
    std::unique_ptr<TQPanelPlaceholder> controlPanel, sequencerPanel, keyboardPanel, sampleEditor, mixer,
                                        settingsPage;
    std::unique_ptr<TQGenrePanel> stylePicker;
    std::unique_ptr<TQTagSelectorPanel> tagSelector;
    std::unique_ptr<TQTrackIconPopup> trackIconPopup;
    std::unique_ptr<TQInfoPlaceholder> infoPanel;
    std::unique_ptr<TQPanelPlaceholder> exportPanel, midiMappingPanel;
    TQPopupController* popupController;
    std::unique_ptr<TQLibraryPanel> libraryPanel;
    std::unique_ptr<TQScalePopup> scalePopup;
    juce::Component::SafePointer<juce::Button> scaleButton;

    int maximumWidth = 0, maximumHeight = 0;
    TQOverlay openOverlay = TQOverlay::none;
    juce::Rectangle<int> settingsRect, styleRect, infoRect, libraryRect, exportRect;
    juce::ColourGradient gradient;
    juce::TooltipWindow tooltipWindow { this, 1000 };
    bool midiLearnActive = false;
    const bool inPlugin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQEditor)
};
