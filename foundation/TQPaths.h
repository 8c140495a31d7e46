#pragma once

#include <juce_core/juce_core.h>

// Where Tactera 4 keeps its data, and the fixed names inside those folders.
//
// The names are constant-initialised C strings (wrap them in juce::String where
// a String is needed), so they can be used from any static initialiser.

//==============================================================================
inline constexpr char makerFolderName[] = "Ostrovane";
inline constexpr char productFolderName[] = "Tactera 4";

// Files and folders of the per-user data folder.
inline constexpr char settingsFileName[] = "settings.tqx";
inline constexpr char stateFileName[] = "state.tqx";
inline constexpr char midiMappingsFileName[] = "MidiMappings.tqx";
inline constexpr char sampleLibraryIndexFileName[] = "slibrary.tqx";
inline constexpr char presetsFolderName[] = "Presets";

// Inside the presets folder.
inline constexpr char factoryPresetsFolderName[] = "Factory";
inline constexpr char userPresetsFolderName[] = "User";
inline constexpr char importedPresetsFolderName[] = "Imported";
inline constexpr char imageCacheFolderName[] = "ImageCache";
inline constexpr char presetLibraryIndexFileName[] = "library.tqx";

// Inside the sample library root.
inline constexpr char factorySamplesFolderName[] = "Factory Samples";
inline constexpr char importedSamplesFolderName[] = "Imported Samples";
inline constexpr char exportedLoopsFolderName[] = "Exported Loops";

// Pack indexes inside pack archives.
inline constexpr char packIndexFileName[] = "packV4.tqx";
inline constexpr char legacyPackIndexFileName[] = "pack.tqx";

//==============================================================================
inline constexpr char presetExtension[] = ".tqp";
inline constexpr char packExtension[] = "tqpack";
inline constexpr char factorySoundsetName[] = "Tactera 4 - Factory Soundset";
inline constexpr char emptyPresetName[] = "Empty";

// Root element names of the earlier XML formats: a common stem and a suffix.
inline constexpr char legacyTagStem[] = "Ostrovane.Tactera3";
inline constexpr char legacyPresetTag[] = "Ostrovane.Tactera3_Preset";
inline constexpr char legacyPackTag[] = "Ostrovane.Tactera3_Pack";

// The download host of the factory sound set is a setting of the build.
#ifndef TQ_FACTORY_DOWNLOAD_HOST
 #define TQ_FACTORY_DOWNLOAD_HOST "https://downloads.tactera.invalid"
#endif
inline constexpr char factorySoundsetPath[] = "/Tactera_4/Tactera+4+-+Factory+Soundset.tqpack";
inline constexpr char factorySoundsetUrl[] = TQ_FACTORY_DOWNLOAD_HOST "/Tactera_4/Tactera+4+-+Factory+Soundset.tqpack";

// Where this build downloads the factory sound set from (the build setting
// TQ_FACTORY_DOWNLOAD_URL): the release address above, or for a local build
// the archive that the build itself wrote, as a file:// address.
#ifdef TQ_FACTORY_DOWNLOAD_URL
 inline constexpr char factorySoundsetDownloadUrl[] = TQ_FACTORY_DOWNLOAD_URL;
#else
 inline constexpr char factorySoundsetDownloadUrl[] = TQ_FACTORY_DOWNLOAD_HOST "/Tactera_4/Tactera+4+-+Factory+Soundset.tqpack";
#endif

//==============================================================================
/** The per-user data folder: the application-data folder, "Ostrovane",
    "Tactera 4". Built on the first call (thread-safe), then fixed. */
const juce::File& appDataFolder();

/** Where the factory sound set is kept while it is downloaded. */
juce::File factorySoundsetDownloadFile();

/** True for an absolute path that juce::File keeps exactly as it is: a leading "/", more
    than the root, no trailing "/", no "//" and no "./" (so no "." or ".." part). Such a path
    can be joined to a plain relative path by a "/" alone. */
bool isNormalAbsolutePath (const juce::String& path) noexcept;

//==============================================================================
/** The shared folder locations, built once on first use. */
class TQPaths
{
public:
    /** The process-wide record (thread-safe construction). */
    static TQPaths& instance();

    /** Documents, "Ostrovane", "Tactera 4": the default sample library root. */
    const juce::File documentsRoot;

    /** The data folder's "Presets". */
    const juce::File presetsFolder;

    /** The current sample library root; starts as documentsRoot. Readable from
        any thread; a change replaces the path as a whole. */
    juce::File getLibraryRoot() const;

    /** Moves the library root (the sample manager's loads and library moves). */
    void setLibraryRoot (const juce::File& newRoot);

    /** The fixed children of the current library root. */
    juce::File getFactorySamplesFolder() const  { return getLibraryRoot().getChildFile (factorySamplesFolderName); }
    juce::File getImportedSamplesFolder() const { return getLibraryRoot().getChildFile (importedSamplesFolderName); }
    juce::File getExportedLoopsFolder() const   { return getLibraryRoot().getChildFile (exportedLoopsFolderName); }

    /** A folder as the system reports it, falling back to the home folder (or,
        without one, the temporary folder) when it is missing or the file-system
        root. */
    static juce::File systemFolder (juce::File::SpecialLocationType type);

    /** documentsRoot and presetsFolder for the given bases. */
    TQPaths (const juce::File& documentsFolder, const juce::File& dataFolder);

private:
    mutable juce::SpinLock libraryRootLock;
    juce::File libraryRoot;

    JUCE_DECLARE_NON_COPYABLE (TQPaths)
};
