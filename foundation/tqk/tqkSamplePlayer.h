#pragma once

#include "tqkFile.h"
#include "tqkListenerList.h"
#include "tqkThreadPool.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tqk
{

/** Auditions one audio file at a time, outside the tracks.

    The file is opened and decoded whole on the shared pool, so neither the message thread
    nor the audio thread ever parses or reads it: the audio thread only copies the decoded
    sound from memory, resampled from the file's own rate to the device's. A finished decode
    is handed over in one short swap under the transport's lock; the sound it replaces is
    released by the thread that replaces it (the loading job, or stop() on the message
    thread), never by the audio thread.

    Every request carries a number: stop() and every later play() make the pending ones out of
    date, and a job of an out-of-date request neither starts decoding nor publishes its sound.
    A job holds the player's shared loading state, never the player: the player can go while a
    job is still stuck in a file (a hung network share, a FIFO), and that job then publishes
    nothing. So nothing waits for a job to return.
*/
class SamplePlayer : public juce::AudioTransportSource
{
public:
    class Listener
    {
    public:
        /** Calls that can wait for the message thread at once (see tqk::ListenerList): a start
            and a stop of each preview played between two visits, for a burst of clicks through
            a list (a preview started and stopped every millisecond or so). */
        static constexpr int queuedCallCapacity = 128;

        virtual ~Listener() = default;
        virtual void playbackStarted (juce::String /*name*/) {}
        virtual void playbackStopped (juce::String /*name*/) {}
    };

    explicit SamplePlayer (float initialGain);
    ~SamplePlayer() override;

    /** Starts auditioning the file; an empty name reports the file's full path. Message thread. */
    void play (const tqk::File& file, const juce::String& name);

    /** Stops playback, calls off a preview that has not started yet and reports it, even when
        nothing was playing. Message thread. */
    void stop();

    /** Sizes the resampler for the device, also for a sound that is already loaded. */
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;

    /** Audio thread: copies from memory only, allocates and frees nothing. */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    /** The name of what is playing; empty when nothing plays. */
    juce::String getName() const;

    /** The name of this player's loading job: each player has its own, so that one player
        never cancels another one's preview. */
    const juce::String& getJobName() const noexcept   { return jobName; }

    /** The pool the loading jobs run on, shared by every player. */
    ThreadPool& getPool() const noexcept   { return *pool; }

    /** Told when a preview starts or stops (on the message thread). */
    void addListener (Listener* l)      { listeners.add (l); }
    void removeListener (Listener* l)   { listeners.remove (l); }

    /** The listener list, to read (the calls waiting for the message thread). */
    const tqk::ListenerList<Listener>& getListeners() const noexcept   { return listeners; }

    static constexpr const char* jobNamePrefix = "tqk_SamplePlayerJob";

    /** The longest file (in sample frames) that is decoded for a preview. */
    static constexpr juce::int64 maxDecodedLength = (juce::int64) 1 << 24;

    /** File rates outside this range are refused as damaged. */
    static constexpr double minFileRate = 1000.0;
    static constexpr double maxFileRate = 768000.0;

    /** What a loading job shares with its player; outlives the player while a job holds it. */
    struct LoadingState
    {
        juce::AudioFormatManager formatManager;
        std::atomic<int> currentRequest { 0 };
        juce::CriticalSection lock;       // held while a job publishes; the player is cleared under it
        SamplePlayer* player = nullptr;   // null once the player is gone
    };

    class PlaySampleJob : public juce::ThreadPoolJob
    {
    public:
        PlaySampleJob (std::shared_ptr<LoadingState> state, const juce::String& jobName, const tqk::File& file,
                       const juce::String& name, int request);
        JobStatus runJob() override;

    private:
        const std::shared_ptr<LoadingState> state;
        tqk::File requested;
        juce::File path;
        juce::String reportedName;
        const int request;
    };

private:
    std::shared_ptr<ThreadPool> pool;
    tqk::ListenerList<Listener> listeners;

    /** A file decoded into memory (at most two channels; a mono file sounds on both sides),
        played from its beginning to its end. */
    class DecodedSound : public juce::PositionableAudioSource
    {
    public:
        DecodedSound (juce::AudioBuffer<float>&& data, double fileRate);

        double getFileRate() const noexcept   { return fileRate; }

        void prepareToPlay (int, double) override {}
        void releaseResources() override {}
        void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

        void setNextReadPosition (juce::int64 newPosition) override   { position = newPosition; }
        juce::int64 getNextReadPosition() const override              { return position.load(); }
        juce::int64 getTotalLength() const override                   { return data.getNumSamples(); }
        bool isLooping() const override                               { return false; }

    private:
        const juce::AudioBuffer<float> data;
        const double fileRate;
        std::atomic<juce::int64> position { 0 };
    };

    /** Opens the file with the first format that reads its content and decodes it whole;
        null when no format reads it, it is unusable or too long, or cancelled turns true. */
    static std::unique_ptr<DecodedSound> decode (juce::AudioFormatManager& formats, const juce::File& file,
                                                 const std::function<bool()>& cancelled);

    /** Installs and starts the sound if its request is still the current one. Loading job. */
    void publish (std::unique_ptr<DecodedSound> sound, int request, const juce::String& reportedName);

    bool isCurrentRequest (int request) const noexcept   { return loading->currentRequest.load() == request; }
    int makeRequestsOutOfDate();
    void setName (const juce::String& newName);

    std::unique_ptr<DecodedSound> sound;   // written under publishLock
    const std::shared_ptr<LoadingState> loading;

    // Serialises installing and removing a sound and the transport's preparation; never taken
    // by the audio thread. Taken before the transport's own lock.
    juce::CriticalSection publishLock;

    juce::String name;
    juce::SpinLock nameLock;
    const juce::String jobName;

    JUCE_DECLARE_NON_COPYABLE (SamplePlayer)
};

} // namespace tqk
