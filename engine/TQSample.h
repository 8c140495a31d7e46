#pragma once

#include "TQSampleBase.h"
#include "TQWaveform.h"
#include "tqkListenerList.h"

#include <juce_events/juce_events.h>

class TQSessionServices;

/** A live track's sample: loads files on the manager's pool, reports the end of a load on the
    message thread, keeps the waveform thumbnail and tells its listeners about every change.
    A sound that the render lets go (after a load, a clear or an unload) is freed on the
    message thread's next visit, woken through tqk::RealtimeQueueDrainer. */
class TQSample : public TQSampleBase,
                 private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        /** Calls that can wait for the message thread at once (see tqk::ListenerList): each of
            its seven announcements a few times over. */
        static constexpr int queuedCallCapacity = 32;

        virtual ~Listener() = default;
        virtual void fileChanged (TQSample&) {}
        virtual void startPositionChanged (TQSample&) {}
        virtual void endPositionChanged (TQSample&) {}
        virtual void fadeInChanged (TQSample&) {}
        virtual void fadeOutChanged (TQSample&) {}
        virtual void lockParamsChanged (TQSample&) {}
        virtual void reverseChanged (TQSample&) {}
    };

    /** What a sample asks of the track that holds it: the track's lock, which it takes
        before its own, and the track's parts of the sound that go back to their defaults
        with the sample's. */
    class Track
    {
    public:
        virtual ~Track() = default;

        /** The lock of the track's pattern and settings. */
        virtual TQRenderLock& getTrackLock() noexcept = 0;

        /** The tune back to 0 with its notification, whatever the sample's parameter lock;
            the caller holds the track lock. */
        virtual void resetTuneForSample() = 0;

        /** The filter back to its defaults; the caller holds the track lock. */
        virtual void resetFilter() = 0;
    };

    TQSample (juce::AudioFormatManager* formatManager, std::uint8_t trackIndex, Track& track, TQSessionServices& manager);
    ~TQSample() override;

    /** Starts loading a file on the manager's pool; a missing file (or anything that is not a
        regular file) gives a popup and changes nothing. From the request on, the file is the
        sample's pending reference (see getFileToSave). */
    void loadFile (const tqk::File& fileToLoad, bool callOnFileLoaded);

    /** True for a regular file or a link to one; false for folders and for FIFOs, sockets and
        devices, whose opening could block a load. */
    static bool isRegularFile (const juce::File& file);

    /** Cancels a pending load and drops the file and the pending reference. */
    void clearFile();

    /** Drops the reader and the file; resets window, fades, tune and filter unless locked. */
    void unloadFile();

    /** Window, fades and the track's tune and filter back to their defaults, unless locked. */
    void resetParameters();

    void setStartPosition (double position, juce::NotificationType notification);
    void setEndPosition (double position, juce::NotificationType notification);
    /** Start and end together, as a record holds them: the start brought into 0 to 1, then
        the end into start to 1. */
    void setWindow (double start, double end);

    /** Both fades together: the fade-out as given, the fade-in shortened so that the two
        add up to at most 1. Nothing while the parameters are locked. */
    void setFades (double fadeInLength, double fadeOutLength);

    /** The two ends of the window that fade. */
    enum class Fade { in, out };

    /** One fade, brought into 0 to 1; the other one is shortened so that the two add up to at
        most 1. Nothing while the parameters are locked. */
    void setFade (Fade side, double length);

    void setReverse (bool shouldReverse);
    void setLockParams (bool shouldLock);

    /** The file a saved state names: the requested one while its load runs, otherwise the
        loaded one (empty without either). Taken under the sample lock; never looks at the disk. */
    tqk::File getFileToSave() const;

    /** The full path of getFileToSave, without copying the reference's URL. */
    juce::String getPathToSave() const;

    /** True when the loaded file's path is exactly this one (a plain comparison of the text,
        under the sample lock; never looks at the disk). */
    bool isLoadedFromPath (const juce::String& fullPath) const;

    juce::String getName() const      { const TQRenderLock::ScopedLockType sl (lock); return name; }
    bool getLockParams() const noexcept { return lockParams.load(); }

    /** The owning track's new index after a swap; renames the load job and the waveform. */
    void setIndex (std::uint8_t newIndex);

    juce::String getJobName() const   { return "LoadFileJob" + juce::String (jobIndex.load()); }

    /** Lifts the parameter lock without telling the listeners, so that a stored sound can be
        applied whatever the lock; returns the lock as it was, for restoreLockParamsQuietly. */
    bool liftLockParamsQuietly() noexcept             { return lockParams.exchange (false); }

    /** Puts the parameter lock back as liftLockParamsQuietly found it, without a notification. */
    void restoreLockParamsQuietly (bool wasLocked) noexcept   { lockParams = wasLocked; }

    /** Called on the message thread with the file of each load that was asked to report
        its end (see loadFile); set by the owner before any load, or null for none. */
    void setOnFileLoaded (std::function<void (const tqk::File&)> callback)   { onFileLoaded = std::move (callback); }

    /** Counts load requests: the same number before and after a call means it asked for none. */
    std::uint32_t getLoadGeneration() const noexcept   { return loadGeneration.load(); }

    TQWaveform& getWaveform() noexcept               { return waveform; }
    const TQWaveform& getWaveform() const noexcept   { return waveform; }

    void addListener (Listener* l)      { listeners.add (l); }
    void removeListener (Listener* l)   { listeners.remove (l); }

    /** The listeners, for a check of the room left in their queue. */
    const tqk::ListenerList<Listener>& getListeners() const noexcept   { return listeners; }

    //==============================================================================
    /** What a load job shares with its sample: the sample while it lives, and the formats the
        job opens its file with. The sample is cleared under the lock when it goes, so a job
        stuck in a file (a hung network share) past the end of its track installs nothing. */
    struct LoadLink
    {
        juce::CriticalSection lock;
        TQSample* sample = nullptr;
        std::shared_ptr<juce::AudioFormatManager> formats;
    };

    class LoadFileJob : public juce::ThreadPoolJob
    {
    public:
        LoadFileJob (TQSample& sample, const tqk::File& file, bool callOnFileLoaded, std::uint32_t generation);
        JobStatus runJob() override;

    private:
        juce::WeakReference<TQSample> sampleRef;
        const std::shared_ptr<LoadLink> link;
        tqk::File requested;
        juce::File path;
        bool callOnLoaded;
        std::uint32_t generation;
    };

    class FileLoadMessage : public juce::CallbackMessage
    {
    public:
        FileLoadMessage (juce::WeakReference<TQSample> sample, std::uint32_t generation);
        void messageCallback() override;

    private:
        juce::WeakReference<TQSample> sampleRef;
        std::uint32_t generation;
    };

private:
    std::atomic<bool> callOnFileLoaded { false };
    std::function<void (const tqk::File&)> onFileLoaded;
    std::atomic<int> jobIndex;
    Track* track;
    TQSessionServices* manager;
    juce::String name;   // under the sample lock
    tqk::File pendingFile;   // the requested file until its load ends; under the sample lock
    TQWaveform waveform;
    std::atomic<bool> lockParams { false };
    tqk::ListenerList<Listener> listeners;

    /** Counts load requests; a completion message of an older request is ignored. */
    std::atomic<std::uint32_t> loadGeneration { 0 };

    void resetTrackParameters();
    void notify (void (Listener::*method) (TQSample&));

    // A sound let go by the render: the renderer raises the flag, the message thread frees it.
    std::atomic<bool> letGoPending { false };
    void soundLetGo() noexcept override;
    void handleAsyncUpdate() override;

    juce::WeakReference<TQSample> selfRef;
    const std::shared_ptr<LoadLink> loadLink;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TQSample)
    JUCE_DECLARE_NON_COPYABLE (TQSample)
};
