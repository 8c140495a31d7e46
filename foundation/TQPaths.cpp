/*
 * Builds the program's folder paths from system locations and guards the one that can change. The
 * data folder and the shared record are function-local statics, fixed on first use. Only
 * libraryRoot changes later, under a spin lock.
 */
#include "TQPaths.h"

#include <cstring>

namespace
{
    bool isUsableBase (const juce::File& f)
    {
        auto path = f.getFullPathName();
        return path.isNotEmpty() && ! f.isRoot() && f.getParentDirectory() != f;
    }

    juce::File productFolderIn (const juce::File& base)
    {
        return base.getChildFile (makerFolderName).getChildFile (productFolderName);
    }
}

bool isNormalAbsolutePath (const juce::String& path) noexcept
{
    const auto* s = path.toRawUTF8();
    const auto n = std::strlen (s);

    // The length test comes first, so s[n - 1] stays in range; it also refuses "" and "/".
    if (n < 2 || s[0] != '/' || s[n - 1] == '/')
        return false;

    // Starting at 1 keeps s[i - 1] valid. "/a//b" fails at its second slash, "/a/../b" at the
    // slash after the dots, and "/a./b" is refused too.
    for (size_t i = 1; i < n; ++i)
        if (s[i] == '/' && (s[i - 1] == '/' || s[i - 1] == '.'))
            return false;

    return true;
}

juce::File TQPaths::systemFolder (juce::File::SpecialLocationType type)
{
    auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // Without a home folder, "~" based locations would land at the root.
    if (! isUsableBase (home))
        return juce::File::getSpecialLocation (juce::File::tempDirectory);

    auto folder = juce::File::getSpecialLocation (type);
    return isUsableBase (folder) ? folder : home;
}

const juce::File& appDataFolder()
{
    static const juce::File folder = productFolderIn (TQPaths::systemFolder (juce::File::userApplicationDataDirectory));
    return folder;
}

juce::File factorySoundsetDownloadFile()
{
    return appDataFolder().getChildFile (juce::String (factorySoundsetName) + "." + packExtension);
}

// Members are initialised in declaration order, so documentsRoot must stay declared before
// libraryRoot, which copies it.
TQPaths::TQPaths (const juce::File& documentsFolder, const juce::File& dataFolder)
    : documentsRoot (productFolderIn (documentsFolder)),
      presetsFolder (dataFolder.getChildFile (presetsFolderName)),
      libraryRoot (documentsRoot)
{
}

TQPaths& TQPaths::instance()
{
    static TQPaths paths (systemFolder (juce::File::userDocumentsDirectory), appDataFolder());
    return paths;
}

juce::File TQPaths::getLibraryRoot() const
{
    // The copy is made before the lock is released, so a concurrent setLibraryRoot cannot swap the
    // path halfway through it.
    const juce::SpinLock::ScopedLockType sl (libraryRootLock);
    return libraryRoot;
}

void TQPaths::setLibraryRoot (const juce::File& newRoot)
{
    juce::File old;
    {
        const juce::SpinLock::ScopedLockType sl (libraryRootLock);
        old = std::exchange (libraryRoot, newRoot);
    }
    // The old path's text is released outside the lock.
}
