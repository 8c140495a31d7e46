#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The file that an export writes after its save dialog, for every export (audio, MIDI,
    packs). The dialog leaves the extension to the user: the format's own is added unless the
    name already ends in it. The dialog asked before replacing the file of the name as typed,
    not the one of the added extension: that one is asked about here, with the dialog's own
    question. */
class TQExportTarget
{
public:
    /** The chosen file with "." and the extension (given without its dot) added, unless the
        name already ends in them in any letter case. An empty file stays empty. */
    static juce::File withExtension (const juce::File& chosen, const juce::String& extension);

    /** Hands the file to write to onConfirmed: at once when it is the chosen file itself (the
        dialog asked) or no file of its name exists; otherwise only once the user has agreed
        to replace the existing file, never after Cancel. The question is asynchronous, shown
        over the associated component: onConfirmed must check that what it writes for still
        lives. Nothing happens for an empty file. */
    static void confirm (const juce::File& chosen, const juce::String& extension, juce::Component* associated,
                         std::function<void (const juce::File&)> onConfirmed);
};
