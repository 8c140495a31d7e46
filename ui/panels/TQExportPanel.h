#pragma once

// ui/panels/: the feature panels below the sequencer: sample editor, mixer, performance
// keyboard, export, style picker and their popups. Includes ui/widgets/ and the layers
// below, not the library, the settings page or the editor.

#include "TQAudioExportButton.h"
#include "TQButton.h"
#include "TQExtraPanelButtonLAF.h"
#include "TQManager.h"
#include "TQMidiExportButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

/** The overlay that takes the pattern out of the program: per track and for all tracks an
    audio button (hold to render, then drag the WAV out) and a MIDI button (drag out), two
    buttons that export all tracks to a chosen file, and the keep-tails toggle. A double
    click on its background clicks the hidden closeTrigger, on which the editor closes every
    overlay. */
class TQExportPanel : public juce::Component,
                      public TQTrack::Listener
{
public:
    explicit TQExportPanel (TQManager& manager);
    ~TQExportPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void colourIndexChanged (std::uint8_t track, std::uint8_t, std::uint8_t) override;

    /** The file buttons' handlers and their dialogs' completions: the chosen name gets the
        format's extension, and an existing file of that name is replaced only once the user
        has agreed (TQExportTarget). */
    void chooseAudioFile();
    void chooseMidiFile();
    void audioFileChosen (const juce::FileChooser& chooser);
    void midiFileChosen (const juce::FileChooser& chooser);

    TQAudioExportButton& getTrackAudioButton (int track) noexcept   { return *trackAudioButtons[(size_t) juce::jlimit (0, 7, track)]; }
    TQMidiExportButton& getTrackMidiButton (int track) noexcept     { return *trackMidiButtons[(size_t) juce::jlimit (0, 7, track)]; }
    TQAudioExportButton& getAllTracksAudioButton() noexcept         { return *allTracksAudioButton; }
    TQMidiExportButton& getAllTracksMidiButton() noexcept           { return *allTracksMidiButton; }
    TQDrawableButton& getKeepTailsToggle() noexcept                 { return *keepTailsToggle; }
    juce::TextButton& getExportAudioFileButton() noexcept           { return *exportAudioFileButton; }
    juce::TextButton& getExportMidiFileButton() noexcept            { return *exportMidiFileButton; }
    juce::FileChooser* getFileChooser() noexcept                    { return fileChooser.get(); }
    const juce::File& getLastExportFolder() const noexcept          { return lastExportFolder; }

    /** The folder the next dialog opens in. */
    juce::File getDialogFolder() const;

    /** Patterns of a dialog for an extension, in either letter case. */
    static juce::String patternsFor (const juce::String& extension);

    std::unique_ptr<TQDrawableButton> closeTrigger;

private:
    void openDialog (const juce::String& title, const juce::String& prefix, const juce::String& extension,
                     void (TQExportPanel::*completion) (const juce::FileChooser&));

    /** Writes the chosen file, with its extension, once it may be replaced. */
    void exportToChosenFile (const juce::FileChooser& chooser, const juce::String& extension,
                             std::function<void (TQExportPanel&, const juce::File&)> write);

    TQManager& manager;
    TQExtraPanelButtonLAF buttonLAF;
    std::array<std::unique_ptr<TQAudioExportButton>, 8> trackAudioButtons;
    std::array<std::unique_ptr<TQMidiExportButton>, 8> trackMidiButtons;
    std::unique_ptr<TQAudioExportButton> allTracksAudioButton;
    std::unique_ptr<TQMidiExportButton> allTracksMidiButton;
    std::unique_ptr<TQDrawableButton> keepTailsToggle;
    std::unique_ptr<juce::TextButton> exportAudioFileButton, exportMidiFileButton;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::File lastExportFolder;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TQExportPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQExportPanel)
};
