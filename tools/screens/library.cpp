/*
 * Walks the editor's library overlay through its views: presets, a pack's header, a new pack,
 * saving a preset and the samples. The views follow the preset manager's browser folder, which is
 * remembered at the start and put back at the end. The overlay is toggled once to open and once to
 * close, so it has to be closed on entry. The separate lists are photographed last, with the
 * overlay shut.
 */
#include "TQScreens.h"

namespace tqscreens
{
bool shootLibraryLists (TQEditor& editor, TQProcessor& processor, const juce::File& folder);

bool shootLibrary (TQEditor& editor, TQProcessor& processor, const juce::File& folder)
{
    auto& presets = processor.getManager().getPresetManager();
    auto& library = editor.getLibraryPanel();
    const auto folderBefore = presets.getBrowserFolder();
    const auto packBefore = presets.getBrowserPackIndex();

    editor.toggleOverlay (TQOverlay::library);
    settle();
    auto ok = write (editor, folder, "library-presets");

    // A pack of its own for the header's view, removed again afterwards.
    const juce::String packName ("Dusty Breaks");
    {
        auto pack = std::make_unique<TQPresetManager::Pack>();
        pack->name = packName;
        pack->author = "Screens";
        pack->description = "Warm broken grooves recorded on tape, with a swing that leans back.";
        juce::Image image (juce::Image::ARGB, 200, 200, true);
        juce::Graphics g (image);
        // Image copies share their pixels, so what is drawn through g also shows in the pack's
        // copy.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffff6e81), 0, 0, juce::Colour (0xff5a5c7c), 200, 200, false));
        g.fillAll();
        pack->image = { "dusty.png", image };
        presets.addPack (pack);
        library.packsChanged();
    }

    presets.setBrowserFolder (TQPresetManager::FolderId::Pack, (short) presets.getPackIndex (packName));
    ok = write (editor, folder, "library-pack-header") && ok;

    presets.setBrowserFolder (TQPresetManager::FolderId::Pack, -1);
    ok = write (editor, folder, "library-new-pack") && ok;

    library.showSavePresetPanel (true);
    ok = write (editor, folder, "library-save-preset") && ok;
    library.showSavePresetPanel (false);

    library.showBrowser (true);
    ok = write (editor, folder, "library-samples") && ok;
    library.showBrowser (false);

    // The pack goes before the folder is restored, because packBefore was read when the pack list
    // did not yet hold it.
    presets.removePack (packName, false, false);
    presets.setBrowserFolder (folderBefore, packBefore);
    editor.toggleOverlay (TQOverlay::library);
    settle();
    // Called first in the expression, so that the lists are written even when ok is already false.
    return shootLibraryLists (editor, processor, folder) && ok;
}
} // namespace tqscreens
