#pragma once

// content/packs/: the pack parts of the catalogue: the pack list, the archive format, import
// (with the earlier XML packs) and export. Includes the rest of content/, the engine and the
// foundation.

#include "TQPackHost.h"
#include "TQPresetCatalogue.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>
#include <utility>

class TQBrowserState;
class TQPackImport;
class TQPopupRelay;
class TQPresetFolders;
class TQSessionServices;

/** The operations on the catalogue's packs: finding, adding, renaming and removing packs,
    their images and the presets assigned to them. Message thread; the image job scales and
    writes on the pool and hands its result back to the message thread.

    A renamed pack takes its preset folder and its imported keys with it; its sample folder
    keeps the name it was installed under (stored with the pack), so removing the pack later
    deletes its own folders only.
*/
class TQPackCatalogue
{
public:
    using Pack = TQPresetCatalogue::Pack;

    /** Works on the packs of that catalogue and their folders; the browser's pack row
        follows a pack that moves, and a name that an import of the imports reserves is
        refused. */
    TQPackCatalogue (TQSessionServices& session, const TQPresetFolders& folders, TQPresetCatalogue& catalogue,
                     TQBrowserState& browser, const TQPackImport& imports, TQPackHost& host);
    ~TQPackCatalogue();

    /** The index of the pack of that name ignoring case, or -1. */
    int getPackIndex (const juce::String& name) const;

    bool addPack (std::unique_ptr<Pack>& pack);
    bool setCurrentPackName (const juce::String& name);
    void removePack (const juce::String& packName, bool deleteUserPresets, bool deleteSamples);
    /** What a pack not yet created receives of its image, on the message thread. The caller's
        function must itself make sure that what it writes to still exists. */
    using ImageReceiver = std::function<void (std::pair<juce::String, juce::Image>)>;

    void setPackImage (short packIndex, const juce::File& chosenFile, const juce::Image& image,
                       ImageReceiver forNewPack);
    void assignPresetToPack (juce::String key, short packIndex);

    /** Takes the key out of the pack of that name (as it is named now; none, nothing); the
        preset itself stays. True when the pack listed it. */
    bool removePresetFromPack (const juce::String& packName, const juce::String& key);

private:
    class CreateImageJob;
    struct Alive { TQPackCatalogue* owner = nullptr; };

    /** The longest edge of a pack image as it is stored. */
    static constexpr float imageEdge = 200.0f;

    void imageWritten (short packIndex, const juce::String& packName, const ImageReceiver& forNewPack,
                       const juce::String& imageName, const juce::Image& image);

    TQSessionServices& session;
    const TQPresetFolders& folders;
    TQPresetCatalogue& catalogue;
    TQBrowserState& browser;
    const TQPackImport& imports;
    TQPackHost& host;
    std::shared_ptr<Alive> alive;
    const std::shared_ptr<TQPopupRelay> popups;   // the image jobs' way to the popups

    JUCE_DECLARE_NON_COPYABLE (TQPackCatalogue)
};
