/*
 * Settles which file an export writes to, adding the extension and asking before an existing file
 * is replaced under a name the user did not pick. The callback gets the final file, either at once
 * or after the question, and is not called on cancel.
 */
#include "TQExportTarget.h"

juce::File TQExportTarget::withExtension (const juce::File& chosen, const juce::String& extension)
{
    // An empty file means no choice; it passes through unchanged so that confirm stops on it.
    if (chosen == juce::File())
        return chosen;

    // Only the format's own extension counts: "Beat 1.5" or "take.aiff" gets it added too.
    const auto name = chosen.getFileName();
    const auto ending = "." + extension;

    // The extension comes without its dot, and case is ignored: with "wav", "take.WAV" stays and
    // "take" becomes "take.wav".
    return name.endsWithIgnoreCase (ending) ? chosen : chosen.getSiblingFile (name + ending);
}

void TQExportTarget::confirm (const juce::File& chosen, const juce::String& extension, juce::Component* associated,
                              std::function<void (const juce::File&)> onConfirmed)
{
    const auto target = withExtension (chosen, extension);

    if (target == juce::File() || ! onConfirmed)
        return;

    // Only a name changed by the added extension leads to the question, as when "take" was chosen
    // and "take.wav" exists.
    if (target == chosen || ! target.existsAsFile())
    {
        onConfirmed (target);
        return;
    }

    // The question of JUCE's save dialog, word for word; 1 is "Overwrite".
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, TRANS ("File already exists"),
                                        TRANS ("There's already a file called: FLNM").replace ("FLNM", target.getFullPathName())
                                            + "\n\n" + TRANS ("Are you sure you want to overwrite it?"),
                                        TRANS ("Overwrite"), TRANS ("Cancel"), associated,
                                        juce::ModalCallbackFunction::create ([target, onConfirmed = std::move (onConfirmed)] (int result)
                                        {
                                            // Runs after confirm has returned, hence the captured
                                            // copies of the file and the callback.
                                            if (result == 1)
                                                onConfirmed (target);
                                        }));
}
