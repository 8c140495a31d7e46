// Opens the editor of a processor that holds a rolled groove and writes one PNG per view.
//
//   tq_screenshots <output folder>

#include "screens/TQScreens.h"

#include <iostream>

namespace tqscreens
{
// Blocks the caller for ms milliseconds while the message loop runs. Timers, posted clicks and
// asynchronous slider updates advance only in that time, so a change made in code may need this
// wait before it shows.
void settle (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

bool write (juce::Component& c, const juce::File& folder, const juce::String& name)
{
    // Lets pending updates reach the component first, so callers need no wait of their own between
    // a change and its picture.
    settle();
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    const auto file = folder.getChildFile (name + ".png");
    // A FileOutputStream opens an existing file at its end. Without the delete, a second run would
    // append its PNG to the old one and the old picture would still be shown.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;

    // The stream is tested first, so nothing is encoded when the file could not be opened, for
    // instance in a folder that does not exist.
    if (! out.openedOk() || ! png.writeImageToStream (image, out))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }

    std::cout << file.getFullPathName() << "\n";
    return true;
}
} // namespace tqscreens

using tqscreens::settle;
using tqscreens::write;

int main (int argc, char** argv)
{
    // Exit codes: 2 for a missing argument, 1 when at least one picture failed, 0 when all were
    // written.
    if (argc < 2)
    {
        std::cerr << "usage: tq_screenshots <output folder>\n";
        return 2;
    }

    // Must be created before any component and outlive them all, as it starts and shuts down the
    // message system that settle runs.
    const juce::ScopedJuceInitialiser_GUI juce;
    // A relative argument is taken from the working directory; getChildFile returns an absolute
    // path as it is.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));
    folder.createDirectory();

    auto processor = std::make_unique<TQProcessor> (false);
    processor->prepareToPlay (44100.0, 512);
    auto& manager = processor->getManager();
    manager.getPresetManager().updateContent();
    settle (1500);
    manager.rollTracks (0, false, TQDiceMode::random, TQGenerationSelection::all);
    settle (1500);

    // The views show the program as it is used after the first run; the factory offer has its own view.
    manager.getPresetManager().setFactoryContentOffered (false);
    // createEditor hands over ownership, so the editor is held here and has to go before its
    // processor.
    std::unique_ptr<TQEditor> editor (dynamic_cast<TQEditor*> (processor->createEditor()));
    editor->setSize (1024, 768);
    editor->setVisible (true);

    auto ok = write (*editor, folder, "main");

    const std::pair<TQOverlay, const char*> overlays[] = {
        { TQOverlay::info, "overlay-info" }, { TQOverlay::library, "overlay-library" },
        { TQOverlay::settings, "overlay-settings" }, { TQOverlay::midiMapping, "overlay-midi-mapping" },
        { TQOverlay::exportPanel, "overlay-export" }, { TQOverlay::stylePicker, "overlay-style-picker" } };

    for (auto& [overlay, name] : overlays)
    {
        editor->toggleOverlay (overlay);
        // write stands left of && so that it runs even after an earlier failure. Swapped round,
        // the first failure would skip all later pictures.
        ok = write (*editor, folder, name) && ok;
        // The second toggle closes the overlay again, so that the next one opens over the plain
        // editor.
        editor->toggleOverlay (overlay);
        settle();
    }

    ok = write (editor->getHeader(), folder, "header") && ok;

    if (auto* factory = editor->getFactoryPanel())
    {
        factory->reopen();
        factory->getSkipButton().setButtonText ("SKIP");
        ok = write (*editor, folder, "factory-panel") && ok;
        factory->setVisible (false);
    }

    auto& popups = processor->getEditorState().getPopupController();
    popups.addPopupMessage (TQPopupType::confirmPresetOverwrite, "My Groove");
    ok = write (*editor, folder, "popup-confirm") && ok;
    popups.removePopupMessage (TQPopupType::confirmPresetOverwrite, 0);
    popups.addPopupMessage (TQPopupType::missingSamples, "/home/user/Samples/kick.wav");
    popups.addPopupMessage (TQPopupType::missingSamples, "/home/user/Samples/snare.wav");
    ok = write (*editor, folder, "popup-missing-samples") && ok;
    popups.removePopupMessage (TQPopupType::missingSamples, 0);
    settle();

    ok = tqscreens::shootSequencer (*editor, *processor, folder) && ok;
    ok = tqscreens::shootControlPanel (*editor, *processor, folder) && ok;
    ok = tqscreens::shootLibrary (*editor, *processor, folder) && ok;
    ok = tqscreens::shootFeaturePanels (*editor, *processor, folder) && ok;
    ok = tqscreens::shootPerformanceAndExport (*editor, *processor, folder) && ok;
    ok = tqscreens::shootPickers (*editor, *processor, folder) && ok;
    ok = tqscreens::shootSettings (*editor, *processor, folder) && ok;

    // The editor refers to its processor, so it is destroyed first, and both go while JUCE is
    // still initialised.
    editor.reset();
    processor.reset();
    return ok ? 0 : 1;
}
