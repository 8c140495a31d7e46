#pragma once

#include "TQSampleFolder.h"
#include "TQSampleLibraryFile.h"
#include "TQSampleLibrarySaver.h"
#include "tqkFile.h"
#include "tqkListenerList.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class TQRenderLock;
class TQContentHost;
struct TQLibraryTransferState;

namespace juce { class AudioFormatManager; }

/** The sample library: the library root with its factory, imported and exported folders, the
    user's own samples, favourites and folders, the folder that the browser shows, and every
    way in which a sample file reaches a track. Kept in "slibrary.tqx".

    Everything runs on the message thread unless it says otherwise. */
class TQSampleManager : private juce::AsyncUpdater
{
public:
    /** What the sample browser shows. */
    enum class FolderId : std::uint8_t
    {
        All = 0,
        FactorySamples = 1,
        UserSamples = 2,
        Favorites = 3,
        ImportedSamples = 4,
        ExportedLoops = 5,
        UserDirectory = 6
    };

    /** Changes of the library; the listeners read what they need. */
    class Listener
    {
    public:
        /** Calls that can wait for the message thread at once (see tqk::ListenerList). */
        static constexpr int queuedCallCapacity = 16;

        virtual ~Listener() = default;
        virtual void sampleBrowserFolderChanged() {}
        virtual void userSamplesChanged() {}
        virtual void sampleFavoriteChanged() {}
        virtual void directoriesChanged() {}
    };

    using FileSet = std::set<tqk::File, TQSampleFolder::Order>;

    /** Reads the stored library (its root included) and makes sure that the imported and
        exported folders exist under the root in use. The callback lock is the one that the
        render runs under. */
    TQSampleManager (TQContentHost& owner, juce::AudioFormatManager& formats, const TQRenderLock& callbackLock,
                     juce::File libraryFile = defaultLibraryFile());
    ~TQSampleManager() override;

    /** The data folder's "slibrary.tqx". */
    static juce::File defaultLibraryFile();

    /** Called after a move has changed the library root (the settings page's display). */
    std::function<void()> onLibraryPathChanged;

    //==============================================================================
    /** Reloads the lists and the root from the stored file; a missing or damaged file keeps
        what is in memory (as far as it could be read). Notifies nobody. */
    void updateContent();

    /** Remembers a file loaded from outside the library root and the user directories. */
    void addToUserSamples (const tqk::File& file);
    /** Forgets a user sample, and its favourite mark with it. */
    void removeFromUserSamples (const tqk::File& file);
    void setFavorite (const tqk::File& file, bool favorite);
    /** Adds a folder and shows it in the browser. */
    void addDirectory (const tqk::File& folder);
    /** Removes a folder; the browser shows everything. */
    void removeDirectory (const tqk::File& folder);
    void setBrowserFolder (FolderId id, tqk::File folder);

    /** Asks whether the library should move to the new root and moves it (with its files)
        when the user agrees. A root inside the current one or around it is refused, and so
        is a move while a pack import or export or the factory download runs (popup 11 with
        libraryBusyMessage). */
    void setLibraryPath (const juce::File& newRoot);

    static constexpr const char* libraryBusyMessage
        = "A pack is being imported, exported or downloaded: move the library when it has finished.";

    //==============================================================================
    const FileSet& getFavorites() const noexcept                { return favorites; }
    const FileSet& getUserSamples() const noexcept              { return userSamples; }
    const std::vector<tqk::File>& getDirectories() const noexcept { return directories; }
    FolderId getBrowserFolderId() const noexcept                { return browserFolderId; }
    const tqk::File& getBrowserFolder() const noexcept          { return browserFolder; }
    const juce::String& getAudioWildcard() const noexcept       { return audioWildcard; }
    const juce::File& getLibraryFile() const noexcept           { return libraryFile; }
    const TQSampleFolder::Order& getFileComparator() const noexcept { return fileComparator; }

    /** The share of the last move that is done, 0 to 1 (shown by its progress popup). */
    double getTransferProgress() const noexcept                 { return transferProgress; }

    void addListener (Listener* l)      { listeners.add (l); }
    void removeListener (Listener* l)   { listeners.remove (l); }

    //==============================================================================
    /** Starts loading an existing file into a track (0 to 7); false, with a missing-sample
        popup when showError is set, for an empty path, a folder or a missing file. Unless
        skipAudioWait, first waits for the block that the audio thread is rendering. */
    bool loadSampleIntoTrack (const tqk::File& file, std::uint8_t track, bool addToUserSamples,
                              bool skipAudioWait, bool showError);

    /** Dropped files into consecutive tracks from firstTrack on, at most one per track; a text
        that is no absolute path keeps its track's sample. */
    void loadSamplesIntoTracks (const juce::StringArray& files, std::uint8_t firstTrack);

    /** Loads a random other audio file of the folder of the track's sample, unless the track's
        sample is locked. Called on another thread (a learned MIDI action on the audio thread)
        it is done on the message thread. */
    void loadRandomSampleFromFolder (std::uint8_t track);

    /** Loads the next (+1) or previous (-1) audio file of the folder of the track's sample, in
        the order the browser shows; wraps around. Other threads as for the random pick. */
    void stepSampleInFolder (std::uint8_t track, std::int16_t direction);

    /** The file a stored sample path names (see TQSamplePath::fileFromLibraryPath). */
    static tqk::File fileFromLibraryPath (const juce::String& storedPath);

private:
    TQSampleLibraryFile::Content snapshot() const;
    void saveContent (std::function<void()> afterWrite = {});
    void createLibraryFolders (const juce::File& root) const;

    /** True (with the popup) while a job works below the root. */
    bool refuseWhileJobsRun();
    void transferConfirmed (const juce::File& newRoot, int result);
    void transferEnded (const std::shared_ptr<TQLibraryTransferState>& state, int result);
    void followMove (const juce::File& oldRoot, const juce::File& newRoot);

    void pickFromFolder (std::uint8_t track, int direction);
    void handleAsyncUpdate() override;

    TQContentHost& manager;
    const TQRenderLock& callbackLock;
    TQSampleFolder::Order fileComparator;
    FileSet favorites, userSamples;
    std::vector<tqk::File> directories;
    juce::File libraryFile;
    FolderId browserFolderId = FolderId::All;
    tqk::File browserFolder;
    juce::String audioWildcard;
    juce::Random random;
    TQSampleLibrarySaver saver;
    std::shared_ptr<TQLibraryTransferState> transfer;   // the running move, if any
    double transferProgress = 0.0;   // read by the progress popup

    /** Picks asked for on other threads, done on the message thread: a bit per track for a
        random pick, a direction per track for a step. */
    std::atomic<std::uint32_t> pendingRandomPicks { 0 };
    std::array<std::atomic<std::int8_t>, 8> pendingSteps {};

    tqk::ListenerList<Listener> listeners;
    juce::WeakReference<TQSampleManager> selfRef;   // made on the message thread, copied by jobs

    JUCE_DECLARE_WEAK_REFERENCEABLE (TQSampleManager)
    JUCE_DECLARE_NON_COPYABLE (TQSampleManager)
};
