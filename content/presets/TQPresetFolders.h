#pragma once

#include <juce_core/juce_core.h>

/** The preset library's folders and the mapping of preset keys to their files.

    A preset key is "F" + name (Factory folder), "U" + name (User folder) or
    "I" + pack + "/" + name (the pack's folder under Imported). The folders are fixed at
    construction, so any thread may map keys without a lock.
*/
class TQPresetFolders
{
public:
    explicit TQPresetFolders (const juce::File& presetsRoot);

    /** Creates the folders that are missing; false when one of them could not be created. */
    bool createAll() const;

    /** The key's file: the one that is there, whatever the letter case of its extension (the
        scan takes them all), else the name with ".tqp". */
    juce::File getPresetFile (const juce::String& key) const;
    static juce::String getPresetDisplayName (const juce::String& key);

    /** A name that may become a file or folder name inside one of the library's folders:
        not empty, not "." or "..", no separators, control characters, absolute forms or a
        leading "~". */
    static bool isValidItemName (const juce::String& name);

    /** The last path component of a name from outside (an archive, an index, the user), or ""
        when that component is not a valid name (see isValidItemName). */
    static juce::String itemNameFrom (const juce::String& text);

    /** True when the key's name parts are valid names (see isValidItemName). */
    static bool isValidKey (const juce::String& key);

    /** The file with the preset extension in the letter case found on disk, or as given. */
    static juce::File withStoredExtension (const juce::File& file);

    const juce::File factoryFolder, userFolder, importedFolder, imageCacheFolder;
    const juce::File libraryFile;

    JUCE_DECLARE_NON_COPYABLE (TQPresetFolders)
};
