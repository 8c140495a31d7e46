#pragma once

#include "TQGenreIndex.h"

#include <juce_core/juce_core.h>

#include <cstdint>

/** What the pack parts ask of the library that holds them beyond the catalogue and the
    folders: the edits that reach the genre index, the preset files and the browser's keys,
    and the notifications, which the library alone sends to its listeners. Message thread.
*/
class TQPackHost
{
public:
    virtual ~TQPackHost() = default;

    /** Queues the save of the catalogue file. */
    virtual void saveLibrary() = 0;

    /** Files the preset in the genre index, as an edit of the catalogue. */
    virtual void indexPreset (const juce::String& key, std::uint8_t level, const TQGenreIndex::Tags& tags) = 0;

    /** Deletes the preset file with its marks and filing (skipPacks: the packs keep the key;
        save: the catalogue is saved when it changed). */
    virtual void deletePreset (const juce::String& key, bool skipPacks, bool save) = 0;

    /** Carries a moved preset's favourite and smart marks, its filing and its current, pending
        and preloaded roles over to its new key. */
    virtual void followPresetKey (const juce::String& oldKey, const juce::String& newKey) = 0;

    virtual void showPopup (int type, const juce::String& text) = 0;

    /** Makes the pack at that row the browser's folder, with the listeners told. */
    virtual void showPackInBrowser (short packIndex) = 0;

    /** The browser's folder changed under the listeners (a pack renamed or moved). */
    virtual void notifyBrowserFolderChanged() = 0;
    virtual void notifyPacksChanged() = 0;

    /** A pack went: each listener hears of the browser's folder, then of the packs. */
    virtual void notifyPackRemoved() = 0;
    virtual void notifyPackImageChanged (short packIndex) = 0;

    /** An import has begun its work, or has ended (also after a failure). */
    virtual void importProgressed() = 0;
    virtual void importFinished() = 0;
};
