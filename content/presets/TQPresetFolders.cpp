#include "TQPresetFolders.h"

#include "TQPaths.h"

#include <cstring>

TQPresetFolders::TQPresetFolders (const juce::File& presetsRoot)
    : factoryFolder (presetsRoot.getChildFile (factoryPresetsFolderName)),
      userFolder (presetsRoot.getChildFile (userPresetsFolderName)),
      importedFolder (presetsRoot.getChildFile (importedPresetsFolderName)),
      imageCacheFolder (presetsRoot.getChildFile (imageCacheFolderName)),
      libraryFile (presetsRoot.getChildFile (presetLibraryIndexFileName))
{
}

bool TQPresetFolders::createAll() const
{
    for (auto* folder : { &factoryFolder, &userFolder, &imageCacheFolder, &importedFolder })
        if (! folder->createDirectory().wasOk())
            return false;

    return true;
}

bool TQPresetFolders::isValidItemName (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.startsWithChar ('~'))
        return false;

    if (name.containsAnyOf ("/\\") || juce::File::isAbsolutePath (name))
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return false;

    // A drive or stream separator on Windows; refused everywhere so that a name is valid on
    // every system the library may travel to.
    if (name.containsChar (':'))
        return false;

    return true;
}

juce::String TQPresetFolders::itemNameFrom (const juce::String& text)
{
    const auto last = text.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
    return isValidItemName (last) ? last : juce::String();
}

bool TQPresetFolders::isValidKey (const juce::String& key)
{
    if (key.isEmpty())
        return false;

    const auto rest = key.substring (1);

    if (key[0] == 'I')
    {
        const int slash = rest.indexOfChar ('/');

        if (slash < 0)
            return false;

        return isValidItemName (rest.substring (0, slash)) && isValidItemName (rest.substring (slash + 1));
    }

    return isValidItemName (rest);
}

juce::File TQPresetFolders::getPresetFile (const juce::String& key) const
{
    if (! isValidKey (key))
        return {};

    const auto rest = key.substring (1);
    juce::File folder, file;

    if (key[0] == 'F')
    {
        folder = factoryFolder;
    }
    else if (key[0] == 'I')
    {
        const int slash = rest.indexOfChar ('/');
        folder = importedFolder.getChildFile (rest.substring (0, slash));
        file = folder.getChildFile (rest.substring (slash + 1) + presetExtension);

        if (! folder.isAChildOf (importedFolder))
            return {};

        return file.isAChildOf (folder) ? withStoredExtension (file) : juce::File();
    }
    else
    {
        folder = userFolder;
    }

    // A valid name holds no separator and is neither "." nor "..": below a folder whose path
    // needs no normalising it is the folder's child as it is joined.
    if (isNormalAbsolutePath (folder.getFullPathName()))
        return withStoredExtension (juce::File::createFileWithoutCheckingPath (folder.getFullPathName() + "/" + rest + presetExtension));

    file = folder.getChildFile (rest + presetExtension);
    return file.isAChildOf (folder) ? withStoredExtension (file) : juce::File();
}

juce::File TQPresetFolders::withStoredExtension (const juce::File& file)
{
    // The scan takes the extension in any letter case: a key found as "Beat.TQP" names that
    // file. The usual spelling first; a new file gets it.
    if (file.existsAsFile())
        return file;

    const auto path = file.getFullPathName();
    const auto stem = path.dropLastCharacters ((int) std::strlen (presetExtension));
    const auto extension = juce::String (presetExtension);

    // Every other spelling of the extension, one letter case per bit; the dot stays.
    const int letters = extension.length() - 1;

    for (int spelling = 1; spelling < (1 << letters); ++spelling)
    {
        juce::String other (".");

        for (int i = 0; i < letters; ++i)
        {
            const auto c = extension[i + 1];
            other += juce::String::charToString ((spelling >> i) & 1 ? juce::CharacterFunctions::toUpperCase (c) : c);
        }

        const auto candidate = juce::File::createFileWithoutCheckingPath (stem + other);

        if (candidate.existsAsFile())
            return candidate;
    }

    return file;
}

juce::String TQPresetFolders::getPresetDisplayName (const juce::String& key)
{
    if (key.startsWithChar ('I'))
        return key.fromLastOccurrenceOf ("/", false, false);

    return key.substring (1);
}
