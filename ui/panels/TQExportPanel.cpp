/*
 * Lays out the export page and runs its two save dialogs. The drag buttons work on their own once
 * created; the panel places them and repaints a track's pair when that track's colour changes. A
 * save goes through openDialog(), then the completion for its format, then exportToChosenFile(),
 * which has the target confirmed before anything is written. The dialog and the confirmation
 * answer through callbacks, so each of these holds the panel by weak reference.
 */
#include "TQExportPanel.h"

#include "TQExportTarget.h"
#include "TQPalette.h"
#include "TQPaths.h"
#include "TQResources.h"
#include "TQTrack.h"

namespace
{
// Cuts the fraction off: 7 percent of 333 is 23.31 and gives 23.
int pct (int length, double percent) noexcept   { return (int) ((double) length * percent / 100.0); }
} // namespace

//==============================================================================
TQExportPanel::TQExportPanel (TQManager& m)
    : manager (m)
{
    buttonLAF.textColour = TQPalette::text;

    for (std::uint8_t t = 0; t < 8; ++t)
    {
        // The buttons count tracks from 1, since 0 means the mix, while the arrays count from 0.
        trackAudioButtons[t] = std::make_unique<TQAudioExportButton> (manager, (std::uint8_t) (t + 1));
        trackMidiButtons[t] = std::make_unique<TQMidiExportButton> (manager, (std::uint8_t) (t + 1));
        addAndMakeVisible (*trackAudioButtons[t]);
        addAndMakeVisible (*trackMidiButtons[t]);
    }

    keepTailsToggle = std::make_unique<TQDrawableButton> (TQPalette::transparent);
    keepTailsToggle->setIcons ("taboff", {}, "tabon");
    keepTailsToggle->setCaption ("Keep tails when exporting");
    keepTailsToggle->captionColour = TQPalette::captionText;
    keepTailsToggle->captionOnColour = TQPalette::captionText;
    keepTailsToggle->captionMarginPercent = 5.0f;
    keepTailsToggle->setClickingTogglesState (true);
    // Takes over the manager's setting without a notification, as this is no click by the user.
    keepTailsToggle->setToggleState (manager.getKeepTails(), juce::dontSendNotification);
    keepTailsToggle->setWantsKeyboardFocus (false);
    keepTailsToggle->onClick = [this] { manager.setKeepTails (keepTailsToggle->getToggleState()); };
    addAndMakeVisible (*keepTailsToggle);

    allTracksAudioButton = std::make_unique<TQAudioExportButton> (manager, (std::uint8_t) 0);
    allTracksMidiButton = std::make_unique<TQMidiExportButton> (manager, (std::uint8_t) 0);
    addAndMakeVisible (*allTracksAudioButton);
    addAndMakeVisible (*allTracksMidiButton);

    exportAudioFileButton = std::make_unique<juce::TextButton> ("Export as Audio file..");
    exportMidiFileButton = std::make_unique<juce::TextButton> ("Export as MIDI file..");

    for (auto* b : { exportAudioFileButton.get(), exportMidiFileButton.get() })
    {
        b->setLookAndFeel (&buttonLAF);
        b->setWantsKeyboardFocus (false);
        addAndMakeVisible (*b);
    }

    exportAudioFileButton->onClick = [this] { chooseAudioFile(); };
    exportMidiFileButton->onClick = [this] { chooseMidiFile(); };

    // Not added as a child, so it is never seen or hit by the mouse; mouseDoubleClick() clicks it
    // from code.
    closeTrigger = std::make_unique<TQDrawableButton> (TQPalette::transparent);

    setOpaque (true);

    for (auto& track : manager.getTracks())
        track->addListener (this);
}

TQExportPanel::~TQExportPanel()
{
    // Mirrors the constructor. A track that kept the pointer would call a deleted panel at its
    // next colour change.
    for (auto& track : manager.getTracks())
        track->removeListener (this);

    // The buttons use buttonLAF without owning it, so they let go of it before the members are
    // destroyed, whatever their order.
    exportAudioFileButton->setLookAndFeel (nullptr);
    exportMidiFileButton->setLookAndFeel (nullptr);
}

//==============================================================================
void TQExportPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const int bw = pct (W, 20.0);
    const int half = pct (W, 50.0);
    // Centres each column in its half, then moves both 6 percent towards the middle. At a width of
    // 1000 the buttons are 200 wide, audio starts at 150 + 60 = 210 and MIDI at 650 - 60 = 590.
    const int audioX = (juce::jmin (W, half) - bw) / 2 + pct (W, 6.0);
    const int midiX = half + (W - half - bw) / 2 - pct (W, 6.0);

    int remaining = pct (H, 80.0);
    int y = (H - remaining) / 2;

    for (size_t t = 0; t < 8; ++t)
    {
        // Eight rows of 7 percent use 56 of the 80 percent, so the limit is only a guard. At a
        // height of 1000 the first row starts at 108 and the last ends at 668, above the mix row
        // at 750.
        const int rowHeight = juce::jmin (remaining, pct (H, 7.0));
        const int by = y + pct (H, 0.88);
        trackAudioButtons[t]->setBounds (audioX, by, bw, rowHeight);
        trackMidiButtons[t]->setBounds (midiX, by, bw, rowHeight);
        y += rowHeight;
        remaining -= rowHeight;
    }

    // The first row gives the lower buttons their column and size; only the vertical position
    // changes.
    const auto audio1 = trackAudioButtons[0]->getBounds();
    const auto midi1 = trackMidiButtons[0]->getBounds();

    allTracksAudioButton->setBounds (audio1.withY (pct (H, 75.0)));
    allTracksMidiButton->setBounds (midi1.withY (pct (H, 75.0)));

    auto shrink = [] (juce::Rectangle<int> r, int dx, int dy)
    {
        return juce::Rectangle<int> (r.getX() + dx, r.getY() + dy, juce::jmax (0, r.getWidth() - 2 * dx),
                                     juce::jmax (0, r.getHeight() - 2 * dy));
    };

    exportAudioFileButton->setBounds (shrink (audio1.withY (pct (H, 82.5)), pct (W, 1.0), pct (H, 0.8)));
    exportMidiFileButton->setBounds (shrink (midi1.withY (pct (H, 82.5)), pct (W, 1.0), pct (H, 0.8)));
    // Shifted left and then shrunk: at 1000 by 1000 the x is 210 - 24 + 10 = 196, the width 180,
    // the y 915 and the height 40.
    keepTailsToggle->setBounds (shrink (audio1.withX (audio1.getX() - pct (W, 2.45)).withY (pct (H, 90.0)),
                                        pct (W, 1.0), pct (H, 1.5)));
}

void TQExportPanel::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();

    g.fillAll (TQPalette::background);
    g.setColour (TQPalette::textBox);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), W * 0.004f);

    const auto dw = W * 0.0011f, dh = H * 0.8f;
    g.setColour (TQPalette::borderLine);
    g.fillRoundedRectangle ((W - dw) * 0.5f, (H - dh) * 0.5f, dw, dh, W * 0.0001f);

    g.setColour (TQPalette::text);
    g.setFont (TQResources::getNexaBoldFont (H * 0.02f, 0.1f));
    // Each caption uses its button's bounds moved up. At a height of 1000 the first button starts
    // at 108 and its caption area ends at 88, which leaves a gap of 20.
    const int up = pct (getHeight(), 9.0);

    const std::pair<juce::Component*, const char*> captions[] = {
        { trackAudioButtons[0].get(), "Stems" }, { trackMidiButtons[0].get(), "Pitch" },
        { allTracksAudioButton.get(), "All Stems" }, { allTracksMidiButton.get(), "All Tracks" } };

    for (auto& [button, text] : captions)
        g.drawText (text, button->getBounds().translated (0, -up), juce::Justification::centredBottom, true);
}

void TQExportPanel::mouseDoubleClick (const juce::MouseEvent&)
{
    closeTrigger->triggerClick();
}

void TQExportPanel::colourIndexChanged (std::uint8_t track, std::uint8_t, std::uint8_t)
{
    // Here the track counts from 0 and fits the arrays directly. A repaint is enough, because the
    // buttons look their colour up while painting.
    if (track < 8)
    {
        trackAudioButtons[track]->repaint();
        trackMidiButtons[track]->repaint();
    }
}

//==============================================================================
juce::File TQExportPanel::getDialogFolder() const
{
    // The remembered folder may have been deleted or unmounted since the last export, so it is
    // checked each time.
    if (lastExportFolder != juce::File() && lastExportFolder.isDirectory())
        return lastExportFolder;

    return TQPaths::instance().getExportedLoopsFolder();
}

juce::String TQExportPanel::patternsFor (const juce::String& extension)
{
    // Both spellings are listed for file systems that tell case apart: "wav" gives "*.wav;*.WAV".
    return "*." + extension.toLowerCase() + ";*." + extension.toUpperCase();
}

void TQExportPanel::openDialog (const juce::String& title, const juce::String& prefix, const juce::String& extension,
                                void (TQExportPanel::*completion) (const juce::FileChooser&))
{
    const auto folder = getDialogFolder();
    folder.createDirectory();
    const auto name = prefix + juce::Time::getCurrentTime().formatted ("(%Y.%m.%d-%H.%M)");

    // Kept as a member because the chooser must outlive this call while its dialog is open.
    // Assigning a new one destroys the one before.
    fileChooser = std::make_unique<juce::FileChooser> (title, folder.getChildFile (name), patternsFor (extension), true);

    juce::WeakReference<TQExportPanel> safe (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting
                                  | juce::FileBrowserComponent::doNotClearFileNameOnRootChange,
                              [safe, completion] (const juce::FileChooser& chooser)
                              {
                                  if (auto* panel = safe.get())
                                      (panel->*completion) (chooser);
                              });
}

void TQExportPanel::chooseAudioFile()
{
    openDialog ("Export loop as audio file..", "Tactera Loop ", "wav", &TQExportPanel::audioFileChosen);
}

void TQExportPanel::chooseMidiFile()
{
    openDialog ("Export sequence as MIDI file..", "Tactera Sequence ", "mid", &TQExportPanel::midiFileChosen);
}

void TQExportPanel::audioFileChosen (const juce::FileChooser& chooser)
{
    exportToChosenFile (chooser, "wav", [] (TQExportPanel& panel, const juce::File& target)
    {
        // Track 0 exports the mix. The empty completion means that no drag follows, unlike a
        // render started by a drag button.
        panel.manager.exportAudio (0, target, {});
    });
}

void TQExportPanel::midiFileChosen (const juce::FileChooser& chooser)
{
    exportToChosenFile (chooser, "mid", [] (TQExportPanel& panel, const juce::File& target)
    {
        // A file that could not be written is said, as a failed audio export is.
        if (! panel.manager.exportMidiFile (target, 0))
            panel.manager.getPopups().addPopupMessage (TQPopupType::audioExportFailed, {});
    });
}

void TQExportPanel::exportToChosenFile (const juce::FileChooser& chooser, const juce::String& extension,
                                        std::function<void (TQExportPanel&, const juce::File&)> write)
{
    const auto chosen = chooser.getResult();
    // A cancelled dialog gives an empty file and so also forgets the folder; the next dialog then
    // opens in the exported loops folder.
    lastExportFolder = chosen == juce::File() ? juce::File() : chosen.getParentDirectory();

    // A result that is not a local file is not written, though its parent folder has been
    // remembered by then.
    if (chosen == juce::File() || ! chooser.getURLResult().isLocalFile())
        return;

    juce::WeakReference<TQExportPanel> safe (this);

    // The callback owns the write function, since this method may have returned before the answer
    // comes. It writes to the target handed back by the confirmation, not to the chosen file
    // directly.
    TQExportTarget::confirm (chosen, extension, this, [safe, write = std::move (write)] (const juce::File& target)
    {
        if (auto* panel = safe.get())
            write (*panel, target);
    });
}
